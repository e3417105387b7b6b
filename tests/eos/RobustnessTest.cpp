// Sweeps over fluids a user could type (random but fixed): the roots satisfy the equation, every
// result is finite, no message is raised, and vapour pressures equalise the fugacities.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EosTestSupport.h"

using namespace eostest;

namespace {

// A component anywhere from a light gas to a heavy pseudo-component, with modifiers.
Compnent randomComponent(std::mt19937& rng, bool withShift) {
  std::uniform_real_distribution<double> u(0, 1);
  const double f = u(rng);
  return makeComponent(PureData{"X", 16 + 600 * f, 33 + 900 * f, (1 + 80 * u(rng)) * bar, -0.2 + 1.7 * f},
                       withShift ? -0.3 + 0.6 * u(rng) : 0, 0.7 + 0.6 * u(rng), 0.7 + 0.6 * u(rng));
}

}  // namespace

// Temperatures 80 K to 2000 K, pressures 1e-6 Pa to 1e10 Pa, interaction parameters -0.3 to 0.5.
TEST(Robustness, RootsSatisfyTheEquationEverywhere) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  for (Kind kind : workingKinds) {
    for (int trial = 0; trial < 60; ++trial) {
      const int n = 1 + int(u(rng) * 8);
      std::vector<Compnent> comps;
      for (int i = 0; i < n; ++i) comps.push_back(randomComponent(rng, true));
      auto fluid = makeFluid(kind, comps);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) fluid->setBIP(i, j, -0.3 + 0.8 * u(rng) * u(rng));
      const double T = 80 * std::pow(25, u(rng));
      Phase phase;
      openPhase(phase, *fluid, T);
      std::vector<double> x(n);
      double sum = 0;
      for (double& v : x) sum += v = u(rng) + 1e-12;
      for (double& v : x) v /= sum;
      const auto& eq = static_cast<const A_2P_EOS&>(*phase.eos);
      for (int k = 0; k < 10; ++k) {
        const double P = 1e-6 * std::pow(1e16, u(rng));
        solveAt(phase, x, P, int(u(rng) * 3) - 1);
        const auto& rec = phase.cubic();
        SCOPED_TRACE(std::string(kindName(kind)) + " T " + std::to_string(T) + " P " + std::to_string(P));
        std::vector<double> lnPhi(n), dP(n), dN(n * (n + 1) / 2);
        phase.eos->computeLnPhi(*phase.record, lnPhi.data());
        phase.eos->computeDLnPhiDP(*phase.record, dP.data(), false);
        phase.eos->computeDLnPhiDN(*phase.record, dN.data());
        bool finite = std::isfinite(phase.eos->getZFactor(*phase.record));
        for (const auto* v : {&lnPhi, &dP, &dN})
          for (double value : *v) finite = finite && std::isfinite(value);
        EXPECT_TRUE(finite);
        EXPECT_GT(rec.root1, 0);
        EXPECT_GE(rec.root2, rec.root1);
        // 1 = 1/r - A/((r + m1 B)(r + m2 B)) to round-off of its terms.
        for (double r : {rec.root1, rec.root2}) {
          const double attraction = rec.A / ((r + eq.m1 * rec.B) * (r + eq.m2 * rec.B));
          EXPECT_NEAR(1 / r - attraction, 1, 1e-9 * (1 / r + std::fabs(attraction)));
        }
        EXPECT_TRUE(phase.errors.empty());
      }
    }
  }
}

// Below the modified critical temperature a vapour pressure with two distinct roots and equal
// fugacities is found without warnings; above it there is none.
TEST(Robustness, VaporPressureEqualisesFugacitiesEverywhere) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (Kind kind : workingKinds) {
    for (int trial = 0; trial < 100; ++trial) {
      const Compnent c = randomComponent(rng, false);
      auto fluid = makeFluid(kind, {c});
      const double Tr = 0.15 + 0.9 * u(rng);
      const double T = Tr * fluid->components[0].tcScale * c.tc;
      SCOPED_TRACE(std::string(kindName(kind)) + " Tr " + std::to_string(Tr));
      Phase phase;
      openPhase(phase, *fluid, T);
      const double one = 1;
      phase.eos->setComposition(*phase.record, &one);
      const double P = phase.eos->computeVaporPressure(*phase.record);
      EXPECT_TRUE(phase.errors.empty());
      if (Tr >= 1) {
        EXPECT_EQ(phase.cubic().root1, phase.cubic().root2);
        continue;
      }
      if (Tr < 0.999) {
        EXPECT_LT(phase.cubic().root1, phase.cubic().root2);
      }
      if (phase.cubic().root1 == phase.cubic().root2) continue;
      solveAt(phase, {1}, P, -1);
      const double liquid = lnPhiOf(phase, 1)[0];
      solveAt(phase, {1}, P, +1);
      const double vapour = lnPhiOf(phase, 1)[0];
      EXPECT_NEAR(liquid, vapour, 1e-11 * std::max(1.0, std::fabs(liquid)));
    }
  }
}
