// Miscibility of injectants that are liquids at the pressures that matter, whatever their
// components' critical temperatures, against a textbook Peng-Robinson: the first-contact
// pressure of the dilution line, and the pressure at which the tie line through the injectant
// closes. A contact that leaves the moving phase one phase while the cell still holds its other
// phase is no miscibility: the MMP is the first-contact pressure where that tie line is still
// open there, and the pressure at which it closes where it closes first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MiscSweep.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

}  // namespace

// The rich gas C1/C2/C3/NC4 into a C1/C3/NC10 oil is a bubble-point liquid from 290 to 340 K,
// and so are methane/propane blends with 8 and 12 % methane into a dead oil at 355 K. Their
// condensing contacts dissolve the injectant in the oil's liquid while the gas the liquid split
// from stays, the tie lines 0.35 to 0.5 long up to the first-contact pressure: that is the MMP,
// on both sides of 296.3 K (the rich gas's mole-average critical temperature) and of any
// methane share. It used to be the injectant's own bubble point above that temperature.
TEST(MiscMixtureInjectant, FirstContactWhereTheInjectionTieLineStaysOpen) {
  const MMPCase cases[] = {richGasCase(296), richGasCase(297), methanePropaneCase(0.12, 355),
                           methanePropaneCase(0.08, 355)};
  std::vector<double> found;
  for (const MMPCase& c : cases) {
    const MMPOutcome o = runMMPCase(c);
    std::printf("%s: MMP %.4f bar, first contact %.4f bar, tie line closes at %.4f bar\n",
                c.name.c_str(), o.mmp / bar, o.firstContact / bar, o.tieLineClosing / bar);
    ASSERT_TRUE(firstContactIsTheAnswer(o)) << c.name;
    EXPECT_NEAR(o.mmp / o.firstContact, 1, 0.003) << c.name << "\n" << o.report;
    EXPECT_EQ(o.mechanism, "First-Contact Miscibility") << c.name;
    found.push_back(o.mmp);
  }
  EXPECT_LT(std::fabs(found[1] - found[0]), 1.5 * bar);
}

// Where the tie line through the injectant closes below the first-contact pressure, the
// condensing contacts follow it to the critical point: the rich gas at 330 K, and liquid
// propane into a volatile oil at 350 K, whose tie line through propane is the methane-propane
// one and closes at that pair's critical pressure, far below the oil's bubble point (the
// first-contact pressure, which the MMP used to be).
TEST(MiscMixtureInjectant, CondensingWhereTheInjectionTieLineClosesFirst) {
  const MMPOutcome rich = runMMPCase(richGasCase(330));
  std::printf("rich gas at 330 K: MMP %.4f bar, first contact %.4f bar, tie line closes at "
              "%.4f bar\n",
              rich.mmp / bar, rich.firstContact / bar, rich.tieLineClosing / bar);
  EXPECT_LT(rich.tieLineClosing, 0.9 * rich.firstContact);
  EXPECT_NEAR(rich.mmp / rich.tieLineClosing, 1, 0.01) << rich.report;
  EXPECT_EQ(rich.mechanism, "Condensing Gas Drive Miscibility");

  const FluidSpec oil = flashtest::volatileOil();
  const std::vector<double> propane{0, 0, 0, 0, 1, 0, 0, 0, 0};
  const double T = 350;
  MiscLab lab(oil, propane, T, 100 * bar);
  lab.cell().pressure.value = 100 * bar;
  MMP_Expt test(*lab.scope, nullptr, 20);
  test.run();
  const double mmp = lab.cell().pressure.value;
  const FluidSpec pair{{oil.components[2], oil.components[4]}, {0.3, 0.7}, {}};
  const double pairCritical = tieLineClosingPressure(pair, pair.z, T, 100 * bar);
  const double bubble = firstContactPressure(oil, propane, T, 100 * bar, 200 * bar);
  std::printf("propane into the volatile oil at 350 K: MMP %.4f bar, methane-propane critical "
              "pressure %.4f bar, first contact %.4f bar\n",
              mmp / bar, pairCritical / bar, bubble / bar);
  EXPECT_NEAR(mmp / pairCritical, 1, 0.01) << lab.report();
  EXPECT_LT(mmp, 0.5 * bubble);
}
