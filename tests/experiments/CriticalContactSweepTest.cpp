// A slice of the sweep of gas-oil contacts through a critical point and their neighbours with a
// saturated contact (tests/tools/critical_contact_sweep.cpp runs the whole of it): GOC and the
// segregation experiment against the textbook column.
#include <gtest/gtest.h>

#include "CriticalContactSweep.h"

using namespace critsweep;

// A gas whose column is saturated on the way down and one whose column turns to oil through a
// critical point, each contact within 600 m of the reference. Within 2 cm, as in
// SegregationReference.ContactThroughACriticalPoint.
TEST(CriticalContactSweep, Slice) {
  const ColumnCase cases[] = {{0.0, 380, 300 * bar}, {0.1, 395, 480 * bar}};
  for (const ColumnCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "oil share " << k.oilShare << " at " << k.T << " K and "
                                    << k.P / bar << " bar");
    const SweepOutcome o = sweepColumn(k, 600, 12);
    ASSERT_TRUE(o.expected.found);
    EXPECT_EQ(o.expected.critical, k.oilShare > 0);
    EXPECT_NEAR(o.goc, 0, 0.02);
    EXPECT_NEAR(o.seg, 0, 0.02);
    EXPECT_NEAR(o.segAtContact, 0, 0.02);
  }
}
