// Envelopes of random mixtures of the oil's components, drawn with a fixed seed, and their
// twins with a small interaction parameter between methane and the heavier components: each
// ends, its rows hold no NaN or infinity and none repeats the row before it, and sampled points
// lie on the textbook boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "EnvelopeSupport.h"
#include "support/DeckRun.h"

using namespace envtest;

namespace {

bool finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

constexpr int mixtureCount = 20;

// Mixture number draw of the fixed-seed sequence.
FluidSpec drawnMixture(int draw) {
  std::mt19937 random(20261212);
  std::uniform_real_distribution<double> amount(0.0, 1.0);
  FluidSpec fluidSpec = volatileOil();
  for (int k = 0; k <= draw; ++k) {
    double total = 0;
    for (double& z : fluidSpec.z) {
      const double u = amount(random);
      z = u * u;
      total += z;
    }
    for (double& z : fluidSpec.z) z /= total;
  }
  return fluidSpec;
}

class EnvelopeSweep : public ::testing::TestWithParam<std::tuple<int, bool>> {};

}  // namespace

// One envelope per test, a mixture or its twin: each traces in well under a second in
// release, and the sanitizer build runs them side by side.
TEST_P(EnvelopeSweep, RandomMixtureOfTheOilsComponents) {
  FluidSpec fluidSpec = drawnMixture(std::get<0>(GetParam()));
  const std::size_t n = fluidSpec.z.size();
  if (std::get<1>(GetParam())) {
    fluidSpec.kij.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 3; j < n; ++j) fluidSpec.kij[2][j] = fluidSpec.kij[j][2] = 0.02;
  }
  TracedEnvelope t(fluidSpec);
  t.trace();
  const EnvPT& e = t.envelope;
  ASSERT_FALSE(e.temperatures.empty());
  ASSERT_EQ(e.pressures.size(), e.temperatures.size());
  ASSERT_EQ(e.phaseCodes.size(), e.temperatures.size());
  for (std::size_t i = 0; i < e.temperatures.size(); ++i) {
    ASSERT_TRUE(std::isfinite(e.temperatures[i].value) && std::isfinite(e.pressures[i].value));
    ASSERT_GE(e.pressures[i].value, e.windowLow.value);
    ASSERT_LE(e.pressures[i].value, e.windowHigh.value);
  }
  for (const auto* v : {&e.liquidFractions, &e.vaporFractions, &e.liquidZFactors,
                        &e.gasZFactors, &e.liquidMolecularWeights, &e.gasMolecularWeights,
                        &e.lnKMin, &e.lnKMax})
    EXPECT_TRUE(finite(*v));
  const std::string report = t.report();
  EXPECT_EQ(report.find("nan"), std::string::npos);
  EXPECT_EQ(report.find("inf"), std::string::npos);
  EXPECT_EQ(mlvtest::repeatedTableRows(report), std::vector<std::string>{});

  // Every eleventh point of two phases whose K-values spread clearly (away from the
  // critical point, where the substitution of the check crawls), above the critical
  // temperature of methane and below 1000 bar: beyond these methane-rich liquids split into
  // two liquids, and the boundary there is not the vapour-liquid one the check describes.
  for (std::size_t i = 0; i < e.temperatures.size(); i += 11) {
    const double T = e.temperatures[i].value, P = e.pressures[i].value;
    if (P < 1.0 || P > 1e8 || e.phaseCodes[i] != 2 || T < methane.tc) continue;
    if (e.lnKMax[i] - e.lnKMin[i] < 0.2) continue;
    const bool bubble = e.liquidFractions[i] >= 0.5;
    std::vector<double> K = wilson(fluidSpec, T, P);
    const bool on = bracketsSaturation(fluidSpec, T, P, 1e-6, K, bubble, 20000);
    EXPECT_TRUE(on) << "point " << i << " T " << T << " P " << P;
  }
}

INSTANTIATE_TEST_SUITE_P(Draws, EnvelopeSweep,
                         ::testing::Combine(::testing::Range(0, mixtureCount),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                           return "draw" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "WithBIPs" : "");
                         });
