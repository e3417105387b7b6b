// Slices of the sweeps of gas-oil contacts (tests/tools/critical_contact_sweep.cpp runs the whole
// of them): columns through a critical point and their neighbours with a saturated contact, GOC,
// the segregation experiment and ELEV ... STOP against the textbook column; two-component columns
// around their critical point, also every row's zone and saturation pressure; and one-component
// columns close to their critical temperature, the experiment and STOP against the hydrostatic
// integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BinaryContactSweep.h"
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

// Methane and n-butane 1 K below the mixture's critical temperature, sampled 12.3 m below the
// depth where the column turns from gas to oil through a critical point. A saturation search
// of a row's fluid started below its bubble point collapsed onto the fluid at 439 bar: the rows
// within 6 m of the crossing printed that as their saturation pressure and were taken for gas,
// the row 200 m up printed where a failed search gave up, and GOC found no contact. Every row's
// saturation pressure is the textbook's within 0.05 bar beyond its printed rounding (none where
// the textbook finds none), every row lies in its zone, and GOC, the experiment's contact and
// ELEV ... STOP (from the sample, over 5 km, and from 200 m beyond) find the textbook crossing
// within 5 cm. The column is sampled at the sweep's reference depth, the rows at the same
// distances from the sample.
TEST(BinaryContactSweep, MethaneButaneThroughItsCriticalPoint) {
  const double sampleDepth = 13.317;  // [m], as the column was sampled
  ColumnCase k{0, 373.043, 119.165 * bar,
               binsweep::binaryOf("C1/NC4", methane, butane, 0.5, 0.02).fluid};
  k.fluid.components[0].acentric = 0.011;
  k.fluid.components[1].acentric = 0.2;
  const TextbookContact expected = columnContact(k, 50, 10);
  ASSERT_TRUE(expected.found);
  ASSERT_TRUE(expected.critical);
  const double c = expected.depth;
  EXPECT_NEAR(c - referenceDepth + sampleDepth, 1.0, 0.05);
  std::vector<double> depths;
  for (double d : {-199.0, -49.0, -4.0, 0.0, 2.0, 6.0, 51.0, 201.0})
    depths.push_back(referenceDepth - sampleDepth + d);
  const binsweep::RowsOutcome rows = binsweep::checkRows(k, c, depths);
  EXPECT_EQ(rows.rows, 8);
  EXPECT_EQ(rows.wrongZones, 0);
  EXPECT_EQ(rows.wrongSaturations, 0);
  EXPECT_NEAR(rows.contact, c, 0.05);
  EXPECT_NEAR(contactByGOC(k), c, 0.05);
  EXPECT_NEAR(contactByStop(k, 2 * (referenceDepth - c)), c, 0.05);
  EXPECT_NEAR(contactByStop(k, 5000), c, 0.05);
  EXPECT_NEAR(binsweep::stopFrom(k, c - 200), c, 0.05);
}

// Columns of methane with propane and of ethane with n-heptane, 5 K below and 2 K above the
// mixture's critical temperature, sampled 20 bar above its critical pressure, where GOC found no
// contact, STOP ran on by tens of metres or its whole length, and rows took a collapsed search's
// pressure and the wrong zone. Within 10 cm of the textbook crossing (the straight line across
// the band where the saturated phases cannot be told apart, metres wide here, leaves a few
// centimetres), every row in its zone with its own saturation pressure.
TEST(BinaryContactSweep, Slice) {
  const std::vector<binsweep::Binary> all = binsweep::binaries();
  const std::vector<binsweep::Binary> fluids{all[0], all[4]};
  int cases = 0;
  for (const binsweep::BinaryCase& b : binsweep::binaryCases(fluids, {-5, 2}, {20})) {
    SCOPED_TRACE(testing::Message() << b.name << " at Tc " << std::showpos << b.dT << " K, Pc "
                                    << b.dP / bar << " bar");
    const binsweep::BinaryOutcome o = binsweep::sweepBinary(b.column, 1000, 20);
    ASSERT_TRUE(o.expected.found);
    EXPECT_TRUE(o.expected.critical);
    EXPECT_NEAR(o.goc, 0, 0.1);
    EXPECT_NEAR(o.seg, 0, 0.1);
    EXPECT_LE(o.stop, 0.1);
    EXPECT_EQ(o.rows, 8);
    EXPECT_EQ(o.wrongZones, 0);
    EXPECT_EQ(o.wrongSaturations, 0);
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}
