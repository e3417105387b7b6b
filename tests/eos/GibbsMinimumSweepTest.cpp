// A slice of the sweep of the flash under the default solver policies against the textbook
// Gibbs-energy minimum (GibbsMinimumSweep.h; the program tests/tools/gibbs_minimum_sweep runs
// the whole of it): every fluid's states in a random order on one cell, so that each flash
// starts from the K-values of a distant state, the states of two liquids of carbon dioxide
// and oil each in a fresh cell, and a carbon dioxide rich fluid in three orders. Phase
// count and vapour fraction within 1e-5; where three phases exist, the lowest split of two and
// the third-phase mark.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

#include "GibbsMinimumSweep.h"

using namespace flashtest;

namespace {

std::string lines(const SweepTally& t) {
  std::string out;
  for (const std::string& line : t.failures) out += line + "\n";
  return out;
}

void expectAgreement(const std::string& name, const SweepTally& t) {
  EXPECT_EQ(t.agree, t.compared) << name << ":\n" << lines(t);
  EXPECT_EQ(t.falseThirdPhase, 0) << name;
  // Not a vacuous comparison: the reference resolves nearly every state, and some split.
  EXPECT_LE(t.unresolved, t.states / 10) << name;
  EXPECT_GT(t.twoPhase, 0) << name;
}

TEST(GibbsMinimumSweep, StatesInARandomOrderReachTheGibbsMinimum) {
  for (const SweepFluid& f : sweepFluids) {
    const FluidSpec fluid = f.make();
    expectAgreement(f.name, flashInRandomOrder(f.name, fluid,
                                               sweepStates(fluid, sweepTlow, sweepThigh, 3,
                                                           sweepPlow, sweepPhigh, 4,
                                                           earlierBoundaryOffsets),
                                               49));
  }
}

TEST(GibbsMinimumSweep, TwoLiquidsEachAloneReachTheGibbsMinimum) {
  const FluidSpec fluid = carbonDioxideOil();
  expectAgreement("two liquids", flashEachAlone("two liquids", fluid,
                                                sweepStates(fluid, liquidsTlow, liquidsThigh, 5,
                                                            liquidsPlow, liquidsPhigh, 7,
                                                            earlierBoundaryOffsets)));
}

}  // namespace

// A carbon dioxide rich fluid in three shuffled orders on one cell: where a split from the
// state before converged on a local minimum, and where a third phase went unmarked.
TEST(GibbsMinimumSweep, CarbonDioxideRichFluidInShuffledOrdersReachesTheLowestSplit) {
  const SweepFluid& f = carbonDioxideFluids[4];
  const FluidSpec fluid = f.make();
  const std::vector<SweepState> states =
      sweepStates(fluid, carbonDioxideTlow, carbonDioxideThigh, 4, carbonDioxidePlow,
                  carbonDioxidePhigh, 6);
  for (const unsigned seed : {1u, 2u, 3u}) {
    const SweepTally t = flashInRandomOrder(f.name, fluid, states, seed);
    expectAgreement(f.name, t);
    EXPECT_EQ(t.flagged, t.threePhase) << f.name << ":\n" << lines(t);
    EXPECT_EQ(t.lowestSplit, t.threePhase) << f.name;
    EXPECT_GT(t.threePhase, 0) << f.name;
  }
}

// Carbon dioxide over an oil at low temperatures, where a liquid rich in it stands beside the
// oil: each state in a fresh cell, along a pressure path down as an expansion steps, swelling
// with the gas and a separator train's stages. Every state on the lowest split of two phases,
// and the third-phase mark exactly where that split is unstable.
TEST(GibbsMinimumSweep, AcidGasOverAnOilReachesTheLowestSplitInEveryPath) {
  const SweepFluid& f = acidGasFluids[0];
  const FluidSpec fluid = f.make();
  const std::vector<SweepState> states =
      sweepStates(fluid, acidGasTlow, acidGasThigh, 3, acidGasPlow, acidGasPhigh, 5);
  const std::pair<double, double> conditions[] = {{256, 40 * bar}, {290, 70 * bar}};
  const SweepTally tallies[] = {
      flashEachAlone(f.name, fluid, states),
      flashAlongPressures(f.name, fluid, states, true, 2),
      swellingPaths(f.name, fluid, {std::begin(conditions), std::end(conditions)}, 7),
      separatorTrains(f.name, fluid, {{250, 20 * bar}, {260, 40 * bar}}),
  };
  SweepTally all;
  for (const SweepTally& t : tallies) {
    expectAgreement(f.name, t);
    EXPECT_EQ(t.flagged, t.threePhase) << f.name << ":\n" << lines(t);
    EXPECT_EQ(t.lowestSplit, t.threePhase) << f.name << ":\n" << lines(t);
    all.add(t);
  }
  EXPECT_GT(all.threePhase, 0);
}
