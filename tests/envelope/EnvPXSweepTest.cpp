// P-X and P-W envelopes of random feeds and injectants made of the oil's components, at random
// temperatures, drawn with a fixed seed: each ends, its points lie in the window with fractions
// that add up to one, sampled points lie on the textbook boundary, and its rows and report hold
// no NaN or infinity and no row that repeats the one before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EnvPXSupport.h"
#include "support/DeckRun.h"

using namespace envtest;

TEST(EnvPXSweep, RandomFeedsAndInjectants) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> amount(0.0, 1.0);
  std::uniform_real_distribution<double> temperature(250.0, 550.0);
  const FluidSpec base = volatileOil();
  const std::size_t n = base.z.size();
  for (int draw = 0; draw < 12; ++draw) {
    FluidSpec fluidSpec = base;
    for (double& z : fluidSpec.z) z = std::pow(amount(random), 2);
    // Injectants of one to three components, mostly light ones.
    std::vector<double> injection(n, 0.0);
    const int parts = 1 + draw % 3;
    for (int k = 0; k < parts; ++k)
      injection[static_cast<std::size_t>(amount(random) * (k == 0 ? 4 : n)) % n] += amount(random);
    const double T = temperature(random);
    const bool moles = draw % 2 == 0;
    SCOPED_TRACE("draw " + std::to_string(draw) + " T " + std::to_string(T));
    TracedPX t(fluidSpec, injection, T, moles);
    t.trace();
    const EnvPX& e = t.envelope;
    ASSERT_EQ(e.feedFractions.size(), e.pressures.size());
    ASSERT_EQ(e.injectantFractions.size(), e.pressures.size());
    ASSERT_EQ(e.phaseCodes.size(), e.pressures.size());
    for (std::size_t i = 0; i < e.pressures.size(); ++i) {
      ASSERT_TRUE(std::isfinite(e.pressures[i].value));
      ASSERT_GE(e.pressures[i].value, e.windowLow.value);
      ASSERT_LE(e.pressures[i].value, e.windowHigh.value);
      EXPECT_NEAR(e.feedFractions[i] + e.injectantFractions[i], 1, 1e-9);
    }
    for (const auto* v : {&e.liquidFractions, &e.liquidZFactors, &e.gasZFactors, &e.lnKMin,
                          &e.lnKMax})
      for (double x : *v) ASSERT_TRUE(std::isfinite(x));
    const std::string report = t.report();
    // Every seventh point off the window's ends and away from the critical point lies on the
    // textbook boundary of its mixture.
    for (std::size_t k = 0; k < e.pressures.size(); k += 7) {
      const double P = e.pressures[k].value;
      if (P >= e.windowHigh.value || P < 1.0) continue;
      if (std::fabs(std::log(e.gasZFactors[k] / e.liquidZFactors[k])) < 0.05) continue;
      const FluidSpec m = t.mixture(e.feedFractions[k], e.injectantFractions[k]);
      std::vector<double> K = wilson(m, T, P);
      EXPECT_TRUE(bracketsSaturation(m, T, P, 1e-6, K, e.liquidFractions[k] >= 0.5, 20000))
          << "point " << k << " injectant " << e.injectantFractions[k] << " P " << P;
    }
    EXPECT_EQ(report.find("nan"), std::string::npos) << report;
    EXPECT_EQ(report.find("inf"), std::string::npos) << report;
    EXPECT_EQ(mlvtest::repeatedTableRows(report), std::vector<std::string>{});
  }
}
