// Slices of the sweeps of gas-oil contacts (tests/tools/critical_contact_sweep.cpp runs the whole
// of them): columns through a critical point and their neighbours with a saturated contact, GOC,
// the segregation experiment and ELEV ... STOP against the textbook column; and one-component
// columns close to their critical temperature, the experiment and STOP against the hydrostatic
// integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CriticalContactSweep.h"
#include "PureContactSweep.h"
#include "workspace/LibraryComponents.h"

using namespace critsweep;

// A gas whose column is saturated on the way down, one whose column turns to oil through a
// critical point, each contact within 600 m of the reference, and one sampled 8 cm from its
// crossing, inside the band where the saturated phases cannot be told apart. Within 2 cm, as in
// SegregationReference.ContactThroughACriticalPoint; a move that stops at the contact ends
// within 5 cm of GOC's.
TEST(CriticalContactSweep, Slice) {
  const ColumnCase cases[] = {{0.0, 380, 300 * bar}, {0.1, 395, 480 * bar}, {0.14, 395, 320 * bar}};
  for (const ColumnCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "oil share " << k.oilShare << " at " << k.T << " K and "
                                    << k.P / bar << " bar");
    const SweepOutcome o = sweepColumn(k, 600, 12);
    ASSERT_TRUE(o.expected.found);
    EXPECT_EQ(o.expected.critical, k.oilShare > 0);
    EXPECT_NEAR(o.goc, 0, 0.02);
    EXPECT_NEAR(o.seg, 0, 0.02);
    EXPECT_NEAR(o.segAtContact, 0, 0.02);
    EXPECT_NEAR(o.stop, 0, 0.05);
  }
}

// Carbon dioxide and propane a thousandth and five thousandths below their critical
// temperature, sampled as a liquid and as a gas: the contact within a centimetre of the
// integration, every row in its zone, STOP at the contact or at a row short of it.
TEST(PureContactSweep, Slice) {
  std::vector<Compnent> components;
  for (const Compnent& c : wstest::libraryComponents())
    if (c.name.name() == "CO2" || c.name.name() == "C3") components.push_back(c);
  ASSERT_EQ(components.size(), 2u);
  int cases = 0;
  for (const puresweep::PureCase& k : puresweep::pureCases(components)) {
    const double Tr = k.T / k.component.tc;
    if (std::fabs(Tr - 0.999) > 1e-9 && std::fabs(Tr - 0.995) > 1e-9) continue;
    SCOPED_TRACE(testing::Message() << k.component.name.name() << " at Tr " << Tr << " and "
                                    << k.P / bar << " bar");
    const puresweep::PureOutcome o = puresweep::sweepPure(k);
    EXPECT_LE(o.seg, 0.01);
    EXPECT_LE(o.stop, 0.01);
    EXPECT_EQ(o.wrongZones, 0);
    EXPECT_EQ(o.rows, 16);  // eight experiments of one row and one of all eight
    ++cases;
  }
  EXPECT_EQ(cases, 8);
}
