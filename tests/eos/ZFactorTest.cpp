// Roots, root choice and fugacity coefficients against the textbook cubic of EosTestSupport.h.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "eos/CubicSolver.h"
#include "EosTestSupport.h"

using namespace eostest;

namespace {

struct StateCase {
  const char* label;
  std::vector<Compnent> components;
  std::vector<std::vector<double>> kij;  // empty: none
  std::vector<double> x;
  double T, P;
  int side;  // 0 by Gibbs energy, -1/+1 forced
};

std::vector<StateCase> stateCases() {
  const Compnent c1 = makeComponent(methane);
  const Compnent c10 = makeComponent(decane);
  const Compnent c1s = makeComponent(methane, -0.154);
  const Compnent c10s = makeComponent(decane, 0.085);
  const Compnent co2 = makeComponent(carbonDioxide, -0.04);
  const Compnent c3 = makeComponent(propane, 0.02);
  const Compnent c20 = makeComponent(eicosane, 0.21, 1.04, 0.97);
  const std::vector<std::vector<double>> k2 = {{0, 0.05}, {0.05, 0}};
  const std::vector<std::vector<double>> k3 = {{0, 0.13, -0.02}, {0.13, 0, 0.1}, {-0.02, 0.1, 0}};
  return {
      {"methane vapour", {c1}, {}, {1}, 150, 5 * bar, 0},
      {"methane liquid", {c1}, {}, {1}, 150, 40 * bar, 0},
      {"methane forced liquid", {c1}, {}, {1}, 150, 8 * bar, -1},
      {"methane forced vapour", {c1}, {}, {1}, 150, 12 * bar, +1},
      {"methane supercritical", {c1}, {}, {1}, 300, 200 * bar, 0},
      {"decane vapour", {c10}, {}, {1}, 450, 0.5 * bar, 0},
      {"decane liquid", {c10}, {}, {1}, 450, 50 * bar, 0},
      {"heavy translated liquid", {c20}, {}, {1}, 500, 20 * bar, 0},
      {"binary liquid", {c1s, c10s}, k2, {0.3, 0.7}, 380, 100 * bar, -1},
      {"binary vapour", {c1s, c10s}, k2, {0.95, 0.05}, 380, 30 * bar, +1},
      {"ternary dense", {co2, c3, c20}, k3, {0.5, 0.3, 0.2}, 340, 300 * bar, 0},
  };
}

}  // namespace

// Z-factor and ln phi of the chosen root, every working equation, to 1e-8 relative.
TEST(ZFactor, MatchesTextbookCubic) {
  for (Kind kind : workingKinds) {
    for (const StateCase& sc : stateCases()) {
      SCOPED_TRACE(std::string(kindName(kind)) + ": " + sc.label);
      auto fluid = makeFluid(kind, sc.components);
      const std::size_t n = sc.x.size();
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
          if (!sc.kij.empty()) fluid->setBIP(int(i), int(j), sc.kij[i][j]);
      Phase phase;
      openPhase(phase, *fluid, sc.T);
      solveAt(phase, sc.x, sc.P, sc.side);
      const std::vector<double> lnPhi = lnPhiOf(phase, n);

      const auto model = textbook::model(kind);
      const auto mix = textbook::parameters(model, sc.components, sc.T, sc.kij);
      const auto expected = textbook::solve(model, mix, sc.x, sc.T, sc.P, sc.side);

      const double z = phase.eos->getZFactor(*phase.record);
      EXPECT_NEAR(z, expected.z, 1e-8 * std::fabs(expected.z));
      for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(lnPhi[i], expected.lnPhi[i], 1e-8 * std::max(1.0, std::fabs(expected.lnPhi[i])))
            << "component " << i;
      EXPECT_TRUE(phase.errors.empty());
    }
  }
}

// Zero pressure is the ideal gas: Z = 1 on the vapour side, and ln phi vanishes.
TEST(ZFactor, ZeroPressureIsIdealGas) {
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = makeFluid(kind, {makeComponent(methane, 0.1), makeComponent(decane)});
    Phase phase;
    openPhase(phase, *fluid, 300);
    phase.eos->setComposition(*phase.record, std::vector<double>{0.5, 0.5}.data());
    phase.eos->setPressure(*phase.record, 0);
    int code = 0, cls = 0;
    EXPECT_EQ(phase.eos->solveZFactor(*phase.record, &code, &cls, 0), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(cls, 1);
    EXPECT_EQ(phase.eos->getZFactor(*phase.record), 1.0);
    const auto lnPhi = lnPhiOf(phase, 2);
    EXPECT_EQ(lnPhi[0], 0.0);
    EXPECT_EQ(lnPhi[1], 0.0);
  }
}

// Two roots: a hint forces its side whatever the Gibbs energies say; without a hint the root
// of lower Gibbs energy wins. Methane at 150 K boils near 10.4 bar.
TEST(ZFactor, HintsForceTheSideAndGibbsEnergyChoosesWithout) {
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = makeFluid(kind, {makeComponent(methane)});
    const auto model = textbook::model(kind);
    const auto mix = textbook::parameters(model, {makeComponent(methane)}, 150);
    Phase phase;
    openPhase(phase, *fluid, 150);
    for (double P : {7 * bar, 13 * bar}) {
      const auto liquid = textbook::solve(model, mix, {1}, 150, P, -1);
      const auto vapour = textbook::solve(model, mix, {1}, 150, P, +1);
      const bool liquidStable = liquid.gibbs < vapour.gibbs;
      EXPECT_EQ(liquidStable, P > 10 * bar);

      EXPECT_EQ(solveAt(phase, {1}, P, -1), -2);
      EXPECT_NEAR(phase.eos->getZFactor(*phase.record), liquid.z, 1e-9);
      EXPECT_EQ(phase.eos->classifyPhase(*phase.record), -2);
      EXPECT_EQ(solveAt(phase, {1}, P, +1), 2);
      EXPECT_NEAR(phase.eos->getZFactor(*phase.record), vapour.z, 1e-9);
      EXPECT_EQ(phase.eos->classifyPhase(*phase.record), 2);
      EXPECT_EQ(solveAt(phase, {1}, P, 0, 0), liquidStable ? -2 : 2);
      EXPECT_EQ(solveAt(phase, {1}, P, 0, liquidStable ? 2 : -2), liquidStable ? -2 : 2);

      // Each root's Gibbs energy is the mole-fraction sum of its ln phi.
      double g1, g2;
      phase.eos->computeRootGibbs(*phase.record, &g1, &g2);
      solveAt(phase, {1}, P, -1);
      EXPECT_NEAR(g1, lnPhiOf(phase, 1)[0] - phase.cubic().B + phase.cubic().C, 1e-12);
      solveAt(phase, {1}, P, +1);
      EXPECT_NEAR(g2, lnPhiOf(phase, 1)[0] - phase.cubic().B + phase.cubic().C, 1e-12);
    }
  }
}

// At the vapour pressure the two Gibbs energies agree within round-off, and the side the phase
// was on is kept, so a phase does not flip back and forth there.
TEST(ZFactor, EqualGibbsEnergiesKeepThePreviousSide) {
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = makeFluid(kind, {makeComponent(propane)});
    Phase phase;
    openPhase(phase, *fluid, 300);
    phase.eos->setComposition(*phase.record, std::vector<double>{1}.data());
    const double P = phase.eos->computeVaporPressure(*phase.record);
    EXPECT_EQ(solveAt(phase, {1}, P, 0, 2), 2);
    EXPECT_EQ(solveAt(phase, {1}, P, 0, -1), -2);
    EXPECT_EQ(solveAt(phase, {1}, P, 0, 1), 2);
  }
}

// Walking up to the pressure where the vapour-like root disappears, the two roots stay ordered
// and finite and the last vapour root sits at the local minimum of the cubic (a double root).
TEST(ZFactor, VapourRootMergesAtTheSpinodal) {
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = makeFluid(kind, {makeComponent(methane)});
    Phase phase;
    openPhase(phase, *fluid, 150);
    double lo = 11 * bar, hi = 40 * bar;  // two roots at lo, one at hi
    ASSERT_EQ(std::abs(solveAt(phase, {1}, lo, 1)), 2);
    ASSERT_EQ(std::abs(solveAt(phase, {1}, hi, 1)), 1);
    for (int k = 0; k < 200 && std::nextafter(lo, hi) < hi; ++k) {
      const double mid = 0.5 * (lo + hi);
      (std::abs(solveAt(phase, {1}, mid, 1)) == 2 ? lo : hi) = mid;
    }
    solveAt(phase, {1}, lo, 1);
    const auto& rec = phase.cubic();
    const double m1 = static_cast<const A_2P_EOS*>(phase.eos)->m1;
    const double m2 = static_cast<const A_2P_EOS*>(phase.eos)->m2;
    const double c2 = (m1 + m2) * rec.B - 1;
    const double c1 = m1 * m2 * rec.B * rec.B + rec.A - (m1 + m2) * rec.B;
    const double localMin = (-c2 + std::sqrt(c2 * c2 - 3 * c1)) / 3;
    EXPECT_LT(rec.root1, rec.root2);
    EXPECT_NEAR(rec.root2, localMin, 1e-6 * localMin);
    EXPECT_GT(rec.rootError2, 1e-12);  // a double root is known to about sqrt(eps) only
    EXPECT_TRUE(phase.errors.empty());
  }
}

// A record whose parameters cannot be solved gets finite roots and the round-off error; a
// bracket without a root ends at the iteration cap with the warning and still reports a root.
TEST(ZFactor, FailurePathsLeaveFiniteResultsAndMessages) {
  auto fluid = makeFluid(Kind::PR79, {makeComponent(methane)});
  Phase phase;
  openPhase(phase, *fluid, 200);
  phase.eos->setComposition(*phase.record, std::vector<double>{1}.data());
  phase.cubic().a = std::numeric_limits<double>::quiet_NaN();
  phase.eos->setPressure(*phase.record, 50 * bar);
  int code = 0, cls = 0;
  phase.eos->solveZFactor(*phase.record, &code, &cls, 0);
  EXPECT_EQ(phase.cubic().root1, 1.0);
  EXPECT_EQ(phase.cubic().root2, 1.0);
  EXPECT_EQ(phase.cubic().selectedInverseSlope, 1.0);
  ASSERT_EQ(phase.errors.size(), 1u);
  EXPECT_EQ(phase.errors.messages[0]->text, "Z-factor algorithm failed due to round-off errors");
  EXPECT_EQ(phase.errors.level, 2);

  // F = x^3 + 1 > 0 on [0, 1]: one Newton step to 1/3, then 99 bisections towards 0.
  ErrorList errors;
  CubicRoot root;
  EXPECT_TRUE(solveCubicBracketed(Cubic{0, 0, 1}, 0, 1, 1, &errors, root));
  EXPECT_NEAR(root.x / std::ldexp(1.0, -99), 1.0 / 3, 1e-12);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.messages[0]->text, "Convergence failed in cubic equation solver");
  EXPECT_EQ(errors.level, 1);
  EXPECT_FALSE(solveCubicBracketed(Cubic{0, 0, 1}, 1, 0, 0.5, &errors, root));
}

TEST(ZFactor, DensityComparisonsAndPseudoCriticalTest) {
  auto fluid = makeFluid(Kind::PR79, {makeComponent(methane), makeComponent(decane)});
  Phase liquid, vapour;
  openPhase(liquid, *fluid, 300);
  openPhase(vapour, *fluid, 300);
  solveAt(liquid, {0.2, 0.8}, 50 * bar, -1);
  solveAt(vapour, {0.99, 0.01}, 50 * bar, +1);
  const EOS& eos = *liquid.eos;
  EXPECT_TRUE(eos.isDenser(*liquid.record, *vapour.record));
  EXPECT_FALSE(eos.isDenser(*vapour.record, *liquid.record));
  EXPECT_TRUE(eos.isMolarDenser(*liquid.record, *vapour.record));
  EXPECT_FALSE(eos.isMolarDenser(*vapour.record, *liquid.record));
  EXPECT_TRUE(eos.isSubcritical(*liquid.record));   // mixture Tc far above 300 K
  EXPECT_FALSE(eos.isSubcritical(*vapour.record));  // nearly methane, Tc near 190 K
}
