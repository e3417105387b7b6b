// The two-phase flash against a textbook flash written in the test, its policies, and the
// Rachford-Rice solver at its poles.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>

#include "FlashSupport.h"
#include "eos/TPzSet.h"

using namespace flashtest;

namespace {

// Phase fractions, compositions and Z-factors agree with the textbook flash to about 1e-8
// relative.
void expectTextbookSplit(FlashCell& c, const FluidSpec& fluidSpec, double T, double P) {
  const TextbookResult ref = textbookFlash(fluidSpec, T, P);
  ASSERT_TRUE(ref.split) << "reference found no split at " << T << " K, " << P << " Pa";
  ASSERT_EQ(c.cell.phaseState, 2) << T << " K, " << P << " Pa";
  constexpr double tol = 1e-8;
  EXPECT_NEAR(c.cell.vapour.fraction, ref.V, tol * std::max(1.0, ref.V));
  EXPECT_NEAR(c.cell.liquid.fraction, 1 - ref.V, tol);
  const auto x = c.x(), y = c.y();
  for (std::size_t i = 0; i < fluidSpec.z.size(); ++i) {
    EXPECT_NEAR(x[i], ref.x[i], tol * ref.x[i]) << "x of component " << i;
    EXPECT_NEAR(y[i], ref.y[i], tol * ref.y[i]) << "y of component " << i;
  }
  EXPECT_NEAR(c.cell.liquid.zFactor, ref.zL, tol * ref.zL);
  EXPECT_NEAR(c.cell.vapour.zFactor, ref.zV, tol * ref.zV);
  for (int i = 0; i < c.cell.n; ++i) EXPECT_NEAR(c.cell.K[i], y[i] / x[i], 1e-12 * c.cell.K[i]);
}

struct SplitCase {
  const char* name;
  FluidSpec (*fluid)();
  double T, P;  // K, Pa
};

const SplitCase splitCases[] = {
    {"binary", binary, 310.0, 100e5},
    {"binary, low pressure", binary, 400.0, 5e5},
    {"volatile oil", volatileOil, 360.0, 150e5},
    {"volatile oil, near bubble point", volatileOil, 380.0, 175e5},
    {"gas condensate", gasCondensate, 330.0, 80e5},
    {"oil with BIPs and shifts", shiftedOilWithBIPs, 350.0, 120e5},
};

TEST(TwoPhaseFlash, MatchesTheTextbookFlashFromAFreshCellAndFromPreviousKValues) {
  for (const SplitCase& k : splitCases) {
    SCOPED_TRACE(k.name);
    const FluidSpec fluidSpec = k.fluid();
    FlashCell c(fluidSpec);
    c.flash(k.T, k.P);  // fresh cell: ln K all 0, so the stability test starts the split
    expectTextbookSplit(c, fluidSpec, k.T, k.P);
    EXPECT_EQ(c.errors->level, 0);
    c.flash(k.T, k.P);  // INIT2 4 from the K-values just found
    expectTextbookSplit(c, fluidSpec, k.T, k.P);
  }
}

TEST(TwoPhaseFlash, PoliciesReachTheSameSplit) {
  const FluidSpec fluidSpec = volatileOil();
  const double T = 360, P = 150e5;
  struct Policy {
    int init2, test1, test2;
  };
  const Policy policies[] = {{1, 3, 3}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 0, 0}, {2, 3, 3}};
  for (const Policy& p : policies) {
    SCOPED_TRACE(testing::Message() << "INIT2 " << p.init2 << " TEST1 " << p.test1 << " TEST2 "
                                    << p.test2);
    FlashCell c(fluidSpec);
    c.cell.INIT2 = p.init2;
    c.cell.TEST1 = p.test1;
    c.cell.TEST2 = p.test2;
    c.flash(T, P);
    expectTextbookSplit(c, fluidSpec, T, P);
  }
}

TEST(TwoPhaseFlash, PreviousKValuesThatAreNotTwoSidedFallBackOnTheStabilityTest) {
  const FluidSpec fluidSpec = volatileOil();
  FlashCell c(fluidSpec);
  c.cell.INIT2 = 3;
  c.cell.lnK.assign(c.cell.n, 0.5);
  c.flash(360, 150e5);
  expectTextbookSplit(c, fluidSpec, 360, 150e5);
}

TEST(TwoPhaseFlash, OnePhaseStatesAgreeWithTheTextbookCubic) {
  struct Case {
    const char* name;
    FluidSpec (*fluid)();
    double T, P;
  };
  const Case cases[] = {
      {"compressed oil", volatileOil, 330.0, 600e5},
      {"gas above the cricondentherm", gasCondensate, 900.0, 50e5},
      {"binary liquid", binary, 300.0, 800e5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const FluidSpec fluidSpec = k.fluid();
    ASSERT_FALSE(textbookFlash(fluidSpec, k.T, k.P).split);
    FlashCell c(fluidSpec);
    c.flash(k.T, k.P);
    EXPECT_EQ(c.cell.phaseState, 0);
    for (int i = 0; i < c.cell.n; ++i) EXPECT_EQ(c.cell.K[i], 1.0);
    const double zRef = textbookFlash(fluidSpec, k.T, k.P).zFeed;
    EXPECT_NEAR(c.cell.overall.zFactor, zRef, 1e-9 * zRef);
    EXPECT_EQ(c.x(), fluidSpec.z);
    EXPECT_EQ(c.y(), fluidSpec.z);
  }
}

// A one-phase answer after a split leaves K = 1, so the cell's record of where the smallest and
// largest K-values stand must go back to its empty form (last index, first index), not keep the
// split's: a later K-value start reads it.
TEST(TwoPhaseFlash, AOnePhaseResultAfterASplitForgetsTheKValueExtremes) {
  // Heaviest first, so that the split's extremes are not the empty form by chance.
  FluidSpec fluidSpec = volatileOil();
  std::reverse(fluidSpec.components.begin(), fluidSpec.components.end());
  std::reverse(fluidSpec.z.begin(), fluidSpec.z.end());
  std::reverse(fluidSpec.kij.begin(), fluidSpec.kij.end());
  for (auto& row : fluidSpec.kij) std::reverse(row.begin(), row.end());
  FlashCell c(fluidSpec);
  c.flash(360, 150e5);
  ASSERT_EQ(c.cell.phaseState, 2);
  const auto [smallest, largest] = std::minmax_element(c.cell.K.begin(), c.cell.K.begin() + c.cell.n);
  EXPECT_EQ(c.cell.minKIndex, smallest - c.cell.K.begin());
  EXPECT_EQ(c.cell.maxKIndex, largest - c.cell.K.begin());
  ASSERT_TRUE(c.cell.minKIndex != c.cell.n - 1 || c.cell.maxKIndex != 0)
      << "the split must leave extremes that differ from the empty form";

  c.flash(330, 600e5);
  ASSERT_EQ(c.cell.phaseState, 0);
  EXPECT_EQ(c.cell.minKIndex, c.cell.n - 1);
  EXPECT_EQ(c.cell.maxKIndex, 0);
}

// Under the default policies a flash starts from whatever K-values the state before it left,
// and a fresh one from the feed's stability test; either way it must reach the Gibbs minimum
// that the textbook stability test and flash find: a split from a distant state's K-values
// that collapses to the feed or ends in a negative flash is no proof of one phase, and a
// stationary point of the feed test with a non-negative distance, or a vapour found first,
// must not hide two liquids.
TEST(TwoPhaseFlash, DefaultPoliciesReachTheGibbsMinimumAfterAnyStateBefore) {
  struct Case {
    const char* name;
    FluidSpec (*fluid)();
    double Tbefore, Pbefore;  // K, Pa of the flash before; 0: a fresh cell
    double T, P;              // K, Pa
  };
  const Case cases[] = {
      {"black oil after a two-phase flash at 500 K, 1 bar", blackOil, 500, 1e5, 337.5, 10e5},
      {"volatile oil after a negative flash", volatileOil, 300, 150e5, 450, 10e5},
      {"carbon dioxide and oil that a distant state's K-values take to a negative flash",
       leanCarbonDioxideOil, 250, 100e5, 280, 57.5e5},
      {"two liquids where a negative flash was found", carbonDioxideOil, 0, 0, 275, 50e5},
      {"two liquids where a vapour of a local minimum was found", carbonDioxideOil, 0, 0, 275,
       48e5},
      {"two liquids, the lighter the larger, where a vapour was found", carbonDioxideOil, 0, 0,
       285, 59.9e5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const FluidSpec fluidSpec = k.fluid();
    const TextbookEquilibrium ref = textbookEquilibrium(fluidSpec, k.T, k.P);
    ASSERT_EQ(ref.phases, 2);
    FlashCell c(fluidSpec);
    if (k.Tbefore > 0) c.flash(k.Tbefore, k.Pbefore);
    c.flash(k.T, k.P);
    EXPECT_EQ(c.cell.phaseState, 2);
    if (c.cell.phaseState != 2) continue;
    EXPECT_NEAR(c.cell.vapour.fraction, ref.split.V, 1e-9);
    const auto x = c.x(), y = c.y();
    for (std::size_t i = 0; i < fluidSpec.z.size(); ++i) {
      EXPECT_NEAR(x[i], ref.split.x[i], 1e-9 * ref.split.x[i] + 1e-15) << "x of " << i;
      EXPECT_NEAR(y[i], ref.split.y[i], 1e-9 * ref.split.y[i] + 1e-15) << "y of " << i;
    }
    EXPECT_EQ(c.errors->level, 0);
  }
}

TEST(TwoPhaseFlash, NoTwoPhaseCalculationGivesOnePhaseWithUnitKValues) {
  const FluidSpec fluidSpec = volatileOil();
  FlashCell c(fluidSpec);
  c.cell.INIT2 = 0;
  c.flash(360, 150e5);
  EXPECT_EQ(c.cell.phaseState, 0);
  for (int i = 0; i < c.cell.n; ++i) EXPECT_EQ(c.cell.K[i], 1.0);
  // The feed's own root decides which side it is reported on.
  EXPECT_EQ(c.cell.vapour.fraction, c.cell.overall.rootCode >= 1 ? 1.0 : 0.0);
  EXPECT_EQ(c.cell.liquid.fraction + c.cell.vapour.fraction, 1.0);

  c.cell.INIT2 = 4;
  c.flash(360, 0);  // a zero pressure is accepted and stays single-phase
  EXPECT_EQ(c.cell.phaseState, 0);
  EXPECT_EQ(c.errors->level, 0);
}

TEST(TwoPhaseFlash, ANegativeFlashKeptWithoutFurtherTestsEndsInStateOne) {
  // Just above the bubble point the split converges with a vapour fraction below 0; TEST2 1
  // keeps it. The textbook iteration, whose bisection runs between the poles, finds the same.
  const FluidSpec fluidSpec = volatileOil();
  const double T = 380, P = 190e5;
  FlashCell c(fluidSpec);
  c.flash(T, P);
  ASSERT_EQ(c.cell.phaseState, 1);
  const TextbookResult ref = textbookFlash(fluidSpec, T, P);
  ASSERT_FALSE(ref.split);
  EXPECT_LT(c.cell.vapour.fraction, 0);
  EXPECT_EQ(c.cell.liquid.fraction + c.cell.vapour.fraction, 1.0);
  EXPECT_EQ(std::vector<double>(c.eql->moles, c.eql->moles + c.cell.n), fluidSpec.z);
  EXPECT_EQ(std::vector<double>(c.eqv->moles, c.eqv->moles + c.cell.n), fluidSpec.z);
  for (int i = 0; i < c.cell.n; ++i)
    EXPECT_NEAR(c.cell.liquid.fraction * c.x()[i] + c.cell.vapour.fraction * c.y()[i], fluidSpec.z[i],
                1e-12);
  // Again from the K-values just found, and with every result tested: no better split exists,
  // so the kept negative flash is restored.
  for (int test2 : {1, 3}) {
    c.cell.TEST2 = test2;
    c.flash(T, P);
    EXPECT_EQ(c.cell.phaseState, 1) << "TEST2 " << test2;
  }
}

// Propane and decane, in a characterisation with nitrogen and in one without: from the
// K-values of a split at 10 bar, the negative flashes above the bubble point run far past
// nitrogen's pole (its K-value there is some tens). A component the feed lacks bounds no root
// and enters no phase, so the two characterisations give the same flash.
TEST(TwoPhaseFlash, AComponentTheFeedLacksBoundsNoNegativeFlash) {
  const FluidSpec lacking{
      {makeComponent(nitrogen), makeComponent(propane), makeComponent(decane)}, {0, 0.4, 0.6}, {}};
  const FluidSpec without{{makeComponent(propane), makeComponent(decane)}, {0.4, 0.6}, {}};
  const double T = 380;
  FlashCell three(lacking), two(without);
  three.flash(T, 10e5);
  two.flash(T, 10e5);
  ASSERT_EQ(three.cell.phaseState, 2);
  for (double P : {20e5, 30e5, 40e5}) {
    SCOPED_TRACE(P);
    three.flash(T, P);
    two.flash(T, P);
    ASSERT_EQ(two.cell.phaseState, 1);
    ASSERT_EQ(three.cell.phaseState, 1);
    EXPECT_NEAR(three.cell.vapour.fraction, two.cell.vapour.fraction, 1e-9);
    EXPECT_LE(std::max(three.x()[0], three.y()[0]), 1e-150);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(three.x()[i + 1], two.x()[i], 1e-9);
      EXPECT_NEAR(three.y()[i + 1], two.y()[i], 1e-9);
    }
  }
}

// A component the feed lacks keeps its trace amount in both phases, so its K-value is the ratio
// of its fugacity coefficients there (textbook cubic at the textbook phases, to 1e-6 relative:
// the phases agree to 1e-8 and a heavy trace's ln phi moves some hundred times as much), and the
// split is that of the fluid without it (1e-8). With decane absent at 150 K and 5 bar a Newton
// step once drove decane's ln K to 3.8e6: the split missed its solution (a liquid of 0.2 %
// methane for 40 %) and printed decane's K-value as "inf".
TEST(TwoPhaseFlash, AComponentTheFeedLacksTakesTheRatioOfItsFugacityCoefficients) {
  struct Case {
    std::vector<double> z;  // methane, propane, decane
    double T, P;            // K, Pa
  };
  const Case cases[] = {
      {{0.5 / 0.7, 0.2 / 0.7, 0}, 150, 5e5},
      {{0.5 / 0.7, 0.2 / 0.7, 0}, 200, 20e5},
      {{0.5, 0, 0.5}, 300, 20e5},
      {{0, 0.3, 0.7}, 420, 5e5},
  };
  const std::vector<std::vector<double>> kij{{0, 0.01, 0.04}, {0.01, 0, 0.02}, {0.04, 0.02, 0}};
  const std::vector<Compnent> all{makeComponent(methane), makeComponent(propane),
                                  makeComponent(decane)};
  const textbook::Model m = textbook::model(Kind::PR79);
  for (const Case& k : cases) {
    const std::size_t absent =
        static_cast<std::size_t>(std::find(k.z.begin(), k.z.end(), 0.0) - k.z.begin());
    SCOPED_TRACE(all[absent].name.name() + std::string(" absent at ") + std::to_string(k.T) +
                 " K");
    FluidSpec without;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i == absent) continue;
      without.components.push_back(all[i]);
      without.z.push_back(k.z[i]);
      without.kij.emplace_back();
      for (std::size_t j = 0; j < all.size(); ++j)
        if (j != absent) without.kij.back().push_back(kij[i][j]);
    }
    const TextbookResult ref = textbookFlash(without, k.T, k.P);
    ASSERT_TRUE(ref.split);

    FlashCell c(FluidSpec{all, k.z, kij});
    c.flash(k.T, k.P);
    ASSERT_EQ(c.cell.phaseState, 2);
    EXPECT_EQ(c.errors->level, 0) << ::testing::PrintToString(c.texts());
    EXPECT_NEAR(c.cell.vapour.fraction, ref.V, 1e-8);
    std::vector<double> x(all.size(), 0.0), y(all.size(), 0.0);
    for (std::size_t i = 0, r = 0; i < all.size(); ++i) {
      if (i == absent) continue;
      x[i] = ref.x[r];
      y[i] = ref.y[r++];
      EXPECT_NEAR(c.x()[i], x[i], 1e-8 * x[i]) << "x of component " << i;
      EXPECT_NEAR(c.y()[i], y[i], 1e-8 * y[i]) << "y of component " << i;
    }
    const textbook::Mixture mix = textbook::parameters(m, all, k.T, kij);
    const double K = std::exp(textbook::solve(m, mix, x, k.T, k.P).lnPhi[absent] -
                              textbook::solve(m, mix, y, k.T, k.P).lnPhi[absent]);
    EXPECT_NEAR(c.cell.K[absent], K, 1e-6 * K);
  }
}

TEST(TwoPhaseFlash, ASinglePhaseWithTwoRootsReportsBoth) {
  // Pure-like propane-rich feed at a pressure where its cubic has two roots but it is stable.
  FluidSpec fluidSpec{{makeComponent(propane), makeComponent(decane)}, {0.999, 0.001}, {}};
  FlashCell c(fluidSpec);
  c.flash(300, 10.5e5);  // liquid just above its bubble point: the vapour root remains
  if (std::abs(c.cell.overall.rootCode) == 2 && c.cell.phaseState == 0) {
    EXPECT_EQ(c.cell.liquid.rootCode, -2);
    EXPECT_EQ(c.cell.vapour.rootCode, 2);
    EXPECT_LT(c.cell.liquid.zFactor, c.cell.vapour.zFactor);
    EXPECT_NEAR(c.cell.liquid.density * c.cell.liquid.zFactor,
                c.cell.overall.density * c.cell.overall.zFactor, 1e-9 * c.cell.overall.density);
  } else {
    ADD_FAILURE() << "expected a stable feed with two roots, got state " << c.cell.phaseState
                  << " and root code " << c.cell.overall.rootCode;
  }
}

TEST(TwoPhaseFlash, AThirdPhaseIsIndicatedWhereTheTextbookFindsAPhaseUnstable) {
  // Carbon dioxide with a little methane and hexadecane near the vapour pressure of carbon
  // dioxide: liquid, liquid and vapour.
  const PureData hexadecane{"C16", 222.44, 723.0, 14.0 * bar, 0.7174};
  FluidSpec fluidSpec{{makeComponent(methane), makeComponent(carbonDioxide), makeComponent(hexadecane)},
                 {0.05, 0.90, 0.05},
                 {{0, 0.1, 0}, {0.1, 0, 0.1}, {0, 0.1, 0}}};
  struct Case {
    double T, P;
    int state;
    const char* kind;
  };
  const Case cases[] = {{260, 28e5, 3, "A third, heavier phase is also due to appear"},
                        {280, 48e5, 3, "A third, lighter phase is also due to appear"},
                        {260, 60e5, 2, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.T << " K, " << k.P << " Pa");
    FlashCell c(fluidSpec);
    c.cell.TEST2 = 3;
    c.flash(k.T, k.P);
    ASSERT_EQ(c.cell.phaseState, k.state);
    const double tpdL = textbookMinimumTpd(fluidSpec, c.x(), k.T, k.P);
    const double tpdV = textbookMinimumTpd(fluidSpec, c.y(), k.T, k.P);
    if (k.state == 3) {
      EXPECT_LT(std::min(tpdL, tpdV), -1e-6);
      EXPECT_EQ(c.texts(),
                (std::vector<std::string>{"Equilibrium should exhibit at least three phases",
                                          k.kind}));
      EXPECT_EQ(c.errors->level, 1);
    } else {
      EXPECT_GT(std::min(tpdL, tpdV), -1e-9);
      EXPECT_TRUE(c.texts().empty());
    }
  }
}

TEST(TwoPhaseFlash, RestoringASnapshotRebuildsKValuesAndKeepsItsPhases) {
  // Heaviest first, so that the split's extremes are not the empty form by chance.
  FluidSpec fluidSpec = volatileOil();
  std::reverse(fluidSpec.components.begin(), fluidSpec.components.end());
  std::reverse(fluidSpec.z.begin(), fluidSpec.z.end());
  std::reverse(fluidSpec.kij.begin(), fluidSpec.kij.end());
  for (auto& row : fluidSpec.kij) std::reverse(row.begin(), row.end());
  FlashCell c(fluidSpec);
  c.flash(360, 150e5);
  ASSERT_EQ(c.cell.phaseState, 2);
  const TPzSet twoPhase(c.cell);
  const PhaseRecord liquid = c.cell.liquid, vapour = c.cell.vapour;
  c.flash(330, 600e5);
  ASSERT_EQ(c.cell.phaseState, 0);
  const TPzSet onePhase(c.cell);

  c.cell.restoreState(twoPhase);
  EXPECT_EQ(c.cell.phaseState, 2);
  EXPECT_EQ(c.cell.liquid.fraction, liquid.fraction);
  EXPECT_EQ(c.cell.vapour.zFactor, vapour.zFactor);
  for (int i = 0; i < c.cell.n; ++i)
    EXPECT_NEAR(c.cell.K[i], std::exp(c.cell.lnK[i]), 1e-15 * c.cell.K[i]);
  EXPECT_EQ(c.cell.INIT2, 4);
  EXPECT_EQ(c.cell.TEST2, 1);

  // A single-phase snapshot is flashed without a split and reloaded as it was.
  c.cell.restoreState(onePhase);
  EXPECT_EQ(c.cell.phaseState, 0);
  for (int i = 0; i < c.cell.n; ++i) EXPECT_EQ(c.cell.K[i], 1.0);
  EXPECT_EQ(c.errors->level, 0);
}

TEST(TwoPhaseFlash, ADegenerateFeedIsOnePhase) {
  const FluidSpec fluidSpec = binary();
  FlashCell c(fluidSpec);
  c.setFeed({1, 0});
  c.flash(150, 10e5);
  EXPECT_EQ(c.cell.phaseState, 0);
  EXPECT_EQ(c.cell.K[0], 1.0);
}

TEST(TwoPhaseFlash, TrialVectorsSpanFiftyAroundZero) {
  // The vapour-pressure vector is ln Psat of each component alone, centred and scaled: its
  // differences keep the proportions of the textbook vapour pressures.
  FluidSpec fluidSpec{{makeComponent(propane), makeComponent(butane), makeComponent(decane)},
                 {0.3, 0.3, 0.4},
                 {}};
  FlashCell c(fluidSpec);
  c.cell.temperature.value = 300;
  c.cell.pressure.value = 10e5;
  ASSERT_TRUE(c.cell.prepareStreams());
  DynPtr<EOSolver> solver = c.cell.makeSolver();
  TwoPhaseFlash flash(*solver);
  ASSERT_TRUE(flash.makeVaporPressureTrialVector());
  ASSERT_TRUE(flash.makeStartKValues());
  const textbook::Model m = textbook::model(Kind::PR79);
  double lnP[3];
  for (int i = 0; i < 3; ++i)
    lnP[i] = std::log(textbook::vaporPressure(m, fluidSpec.components[i], 300, 10.0));
  const double* v = solver->trialVectors[0];
  EXPECT_NEAR(v[0], 25, 1e-12);
  EXPECT_NEAR(v[2], -25, 1e-12);
  EXPECT_NEAR((v[1] - v[2]) / (v[0] - v[2]), (lnP[1] - lnP[2]) / (lnP[0] - lnP[2]), 1e-8);
  // The critical-temperature vector: the lightest component +25, the heaviest -25.
  const double* t = solver->trialVectors[1];
  EXPECT_NEAR(t[0], 25, 1e-12);
  EXPECT_NEAR(t[2], -25, 1e-12);
  EXPECT_NEAR(t[1], 25 - 50 * (butane.tc - propane.tc) / (decane.tc - propane.tc), 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Rachford-Rice

struct RRFixture {
  FlashCell c{binary()};
  DynPtr<EOSolver> solver;
  std::unique_ptr<TwoPhaseFlash> flash;
  std::vector<double> ratio;

  explicit RRFixture(const FluidSpec& fluidSpec) : c(fluidSpec) {
    c.cell.temperature.value = 350;
    c.cell.pressure.value = 50e5;
    EXPECT_TRUE(c.cell.prepareStreams());
    solver = c.cell.makeSolver();
    flash = std::make_unique<TwoPhaseFlash>(*solver);
    ratio.assign(c.cell.n, 0);
  }
};

TEST(RachfordRice, SolvesNearThePolesAndOutsideZeroToOne) {
  FluidSpec three{{makeComponent(methane), makeComponent(propane), makeComponent(decane)},
                  {0.3, 0.3, 0.4}, {}};
  struct Case {
    std::vector<double> K;
  };
  const Case cases[] = {
      {{3.0, 1.2, 0.1}},          // ordinary two-phase
      {{1e6, 1.0, 1e-6}},         // extreme K-values: V very close to a pole
      {{1.001, 0.9995, 0.9999}},  // near-trivial
      {{40, 0.99, 0.98}},         // negative flash side
      {{1.02, 1.01, 1e-3}},       // V above 1
  };
  // Started between the poles, and outside them on either side.
  for (const Case& k : cases)
    for (const double start : {0.5, -1e3, 1e3}) {
      SCOPED_TRACE(testing::Message() << "K " << k.K[0] << " " << k.K[1] << " " << k.K[2]
                                      << ", V from " << start);
      RRFixture f(three);
      for (int i = 0; i < 3; ++i) f.c.cell.lnK[i] = std::log(k.K[i]);
      f.solver->liquid.record.fraction = 1 - start;
      f.solver->vapour.record.fraction = start;
      TwoPhaseFlash::RRResult r;
      r.ratio = f.ratio.data();
      const int iterations = f.flash->rachfordRice(r, false, 0, 0);
      ASSERT_GT(iterations, 0);
      const double V = f.solver->vapour.record.fraction;
      const double Vref = rachfordRice(three.z, k.K);
      EXPECT_NEAR(V, Vref, 1e-12 * std::max(1.0, std::fabs(Vref)));
      EXPECT_NEAR(f.solver->liquid.record.fraction + V, 1.0, 1e-15 * std::max(1.0, std::fabs(V)));
      for (int i = 0; i < 3; ++i) {
        const double x = three.z[i] / (1 + Vref * (k.K[i] - 1));
        EXPECT_NEAR(f.c.nfl->moles[i], x, 1e-9 * x);
      }
    }
}

TEST(RachfordRice, RefusesOneSidedOrTrivialKValues) {
  RRFixture f(binary());
  TwoPhaseFlash::RRResult r;
  r.ratio = f.ratio.data();
  f.c.cell.lnK = {2.0, 1.0};
  EXPECT_EQ(f.flash->rachfordRice(r, false, 0, 0), 0);
  EXPECT_FALSE(r.twoSided);
  f.c.cell.lnK = {1e-6, -1e-6};
  EXPECT_EQ(f.flash->rachfordRice(r, false, 0, 0), 0);
  EXPECT_TRUE(r.trivial);
  f.c.cell.lnK = {800.0, -1.0};
  EXPECT_EQ(f.flash->rachfordRice(r, false, 0, 0), 0);
  EXPECT_FALSE(r.inBounds);
}

TEST(RachfordRice, AStartOnAPhaseBoundaryIsKept) {
  // K chosen so that sum z K = 1: the feed is exactly at its bubble point.
  RRFixture f(binary());
  const double z0 = 0.6, z1 = 0.4;
  const double K0 = 1.5, K1 = (1 - z0 * K0) / z1;
  f.c.cell.lnK = {std::log(K0), std::log(K1)};
  f.solver->liquid.record.fraction = 1;
  f.solver->vapour.record.fraction = 0;
  TwoPhaseFlash::RRResult r;
  r.ratio = f.ratio.data();
  EXPECT_EQ(f.flash->rachfordRice(r, true, 0, 0), 1);
  EXPECT_EQ(f.solver->vapour.record.fraction, 0.0);
  EXPECT_NEAR(f.c.nfv->moles[0], z0 * K0, 1e-15);
  EXPECT_EQ(f.c.nfl->moles[0], z0);
}

}  // namespace
