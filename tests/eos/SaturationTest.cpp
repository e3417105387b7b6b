// Saturation and dew-point pressures of the cell against a textbook solver written in the test,
// vapour pressures of pure components, and the search's failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SaturationStartSweep.h"
#include "SaturationSupport.h"
#include "fluid/Tank.h"

using namespace sattest;

namespace {

struct SatCase {
  const char* name;
  FluidSpec fluidSpec;
  double T;     // [K]
  int kind;     // +1 saturation, -1 dew point
  bool bubble;  // the incipient phase is a vapour
};

std::vector<std::string> texts(const ErrorList& list) {
  std::vector<std::string> out;
  for (const auto& m : list.messages) out.push_back(m->text);
  return out;
}

FluidSpec leanGas() {
  FluidSpec f = gasCondensate();
  f.z = {0.02, 0.03, 0.85, 0.06, 0.02, 0.01, 0.007, 0.002, 0.001};
  return f;
}

}  // namespace

// The pressure found, and the incipient phase there, agree with a plain bubble/dew-point
// iteration on the textbook cubic to 1e-7 relative (pressure) and 1e-7 absolute (fractions).
TEST(Saturation, AgreesWithTextbookSolver) {
  const SatCase cases[] = {
      {"binary bubble point", binary(), 350, +1, true},
      {"oil bubble point", volatileOil(), 360, +1, true},
      {"shifted oil with BIPs", shiftedOilWithBIPs(), 380, +1, true},
      {"condensate upper dew point", gasCondensate(), 360, +1, false},
      {"condensate lower dew point", gasCondensate(), 360, -1, false},
      {"lean gas lower dew point", leanGas(), 300, -1, false},
  };
  for (const SatCase& c : cases) {
    SCOPED_TRACE(c.name);
    FlashCell f(c.fluidSpec);
    f.cell.temperature.value = c.T;
    f.cell.pressure.value = 0;
    ASSERT_TRUE(f.cell.saturationPressure(c.kind)) << ::testing::PrintToString(texts(*f.errors));
    const double P = f.cell.pressure.value;
    const SatPoint ref =
        textbookSaturation(c.fluidSpec, c.T, P * 1.001, wilson(c.fluidSpec, c.T, P / 3), c.bubble);
    ASSERT_TRUE(ref.converged);
    EXPECT_NEAR(P / ref.P, 1, 1e-7) << P << " vs " << ref.P;
    // The feed is one phase of the pair, the incipient phase the other, of zero amount.
    const std::vector<double> incipient = c.bubble ? f.y() : f.x();
    const std::vector<double> existing = c.bubble ? f.x() : f.y();
    EXPECT_EQ(c.bubble ? f.cell.vapour.fraction : f.cell.liquid.fraction, 0);
    for (std::size_t i = 0; i < c.fluidSpec.z.size(); ++i) {
      EXPECT_NEAR(incipient[i], ref.incipient[i], 1e-7) << i;
      EXPECT_NEAR(existing[i], c.fluidSpec.z[i], 1e-12) << i;
    }
  }
}

// Methane and decane made strongly immiscible by their interaction parameter stay two-phase at
// any pressure: the search ends at the upper search limit, says so, and still reports the
// split there, whose phases have equal fugacities on the textbook cubic.
TEST(Saturation, TwoPhaseAtTheUpperSearchLimit) {
  FluidSpec fluidSpec{{makeComponent(methane), makeComponent(decane)}, {0.5, 0.5}, {{0, 0.3}, {0.3, 0}}};
  FlashCell f(fluidSpec);
  f.cell.temperature.value = 300;
  f.cell.pressure.value = 10e5;
  EXPECT_TRUE(f.cell.saturationPressure(1));
  EXPECT_EQ(f.cell.pressure.value, SolverLimits::maxPressure);
  EXPECT_GE(f.cell.phaseState, 2);
  const std::vector<std::string> got = texts(*f.errors);
  EXPECT_NE(std::find(got.begin(), got.end(),
                      "A saturation pressure (if one exists) could not be found\n"
                      "because the upper search limit was still two-phase"),
            got.end())
      << ::testing::PrintToString(got);
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, 300, fluidSpec.kij);
  const std::vector<double> x = f.x(), y = f.y();
  const textbook::State L = textbook::solve(m, mix, x, 300, SolverLimits::maxPressure, -1);
  const textbook::State V = textbook::solve(m, mix, y, 300, SolverLimits::maxPressure, +1);
  EXPECT_GT(std::fabs(x[0] - y[0]), 0.01);
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(std::log(x[i]) + L.lnPhi[i], std::log(y[i]) + V.lnPhi[i], 1e-9) << i;
}

// A few kelvin below the oil's cricondentherm the two-phase region is a narrow band of
// pressures between its lower and upper dew points, which the search's steps of 4 and 16 pass
// over. From a fresh cell and from starts on either side of the band, both dew points are still
// found and agree with the textbook solver; a little above the cricondentherm no pressure is
// two-phase, and the search says so.
TEST(Saturation, NarrowWindowBelowTheCricondentherm) {
  const FluidSpec oil = volatileOil();
  const double T = 665;
  double dew[2] = {0, 0};  // lower, upper
  for (const int kind : {-1, +1}) {
    SCOPED_TRACE(kind);
    for (const double bar : {0.0, 1.0, 10.0, 30.0, 100.0, 300.0}) {
      SCOPED_TRACE(bar);
      FlashCell f(oil);
      f.cell.temperature.value = T;
      f.cell.pressure.value = bar * 1e5;
      ASSERT_TRUE(f.cell.saturationPressure(kind)) << ::testing::PrintToString(texts(*f.errors));
      EXPECT_TRUE(texts(*f.errors).empty()) << ::testing::PrintToString(texts(*f.errors));
      const double P = f.cell.pressure.value;
      const SatPoint ref = textbookSaturation(oil, T, P * 1.001, wilson(oil, T, P / 3), false);
      ASSERT_TRUE(ref.converged);
      EXPECT_NEAR(P / ref.P, 1, 1e-7) << P << " vs " << ref.P;
      EXPECT_EQ(f.cell.liquid.fraction, 0);
      for (std::size_t i = 0; i < oil.z.size(); ++i) {
        EXPECT_NEAR(f.x()[i], ref.incipient[i], 1e-7) << i;
        EXPECT_NEAR(f.y()[i], oil.z[i], 1e-12) << i;
      }
      if (bar == 0) dew[kind > 0] = P;
      EXPECT_NEAR(P / dew[kind > 0], 1, 1e-9);
    }
  }
  EXPECT_LT(dew[0], dew[1]);
  EXPECT_LT(dew[1], 2 * dew[0]);

  // A caller that expects the search to fail there (a trace past the end of a branch) has the
  // search give up where its own steps found nothing.
  for (const int kind : {-1, +1}) {
    FlashCell f(oil);
    f.cell.temperature.value = T;
    f.cell.pressure.value = 0;
    EXPECT_FALSE(f.cell.saturationPressure(kind, SaturationScan::never));
    const std::string head = kind > 0 ? "A saturation" : "A dew-point";
    EXPECT_EQ(texts(*f.errors), std::vector<std::string>{head +
                                                         " pressure (if one exists) could not be "
                                                         "found\nbecause no two-phase pressure "
                                                         "could be found"});
  }

  // Closer to the cricondentherm the window is narrower than a factor of 2^(1/8), the finest
  // step the scan takes: the Newton iteration from the trial phase beside the window finds it.
  {
    constexpr double nearer = 668.2;
    double P[2] = {0, 0};  // lower, upper
    for (const int kind : {-1, +1}) {
      SCOPED_TRACE(kind);
      FlashCell f(oil);
      f.cell.temperature.value = nearer;
      f.cell.pressure.value = 0;
      ASSERT_TRUE(f.cell.saturationPressure(kind)) << ::testing::PrintToString(texts(*f.errors));
      P[kind > 0] = f.cell.pressure.value;
      // The textbook iteration starts just inside the window.
      const SatPoint ref = textbookSaturation(oil, nearer, P[kind > 0] * (1 - kind * 1e-3),
                                              wilson(oil, nearer, P[kind > 0] / 3), false);
      ASSERT_TRUE(ref.converged);
      EXPECT_NEAR(P[kind > 0] / ref.P, 1, 1e-7) << P[kind > 0] << " vs " << ref.P;
    }
    EXPECT_LT(P[0], P[1]);
    EXPECT_LT(P[1], 1.0905077326652577 * P[0]);
  }

  for (const int kind : {-1, +1}) {
    FlashCell f(oil);
    f.cell.temperature.value = 675;
    f.cell.pressure.value = 0;
    EXPECT_FALSE(f.cell.saturationPressure(kind));
    const std::string head = kind > 0 ? "A saturation" : "A dew-point";
    EXPECT_EQ(texts(*f.errors), std::vector<std::string>{head +
                                                         " pressure (if one exists) could not be "
                                                         "found\nbecause no two-phase pressure "
                                                         "could be found"});
    EXPECT_EQ(f.cell.phaseState, 0);
  }
}

// A degree or two from a binary's critical point, a search started inside the two-phase region
// (well below the bubble point) has its Newton iteration collapse onto the feed far above the
// boundary, where the feed is stable. That end is one side of the bracket, not a saturation
// point: from there, as from any other start, the search ends at the textbook boundary with an
// incipient phase distinct from the feed.
TEST(Saturation, CollapseOntoTheFeedIsNoSaturationPoint) {
  struct Case {
    const char* fluid;
    double dT;                   // [K] from the textbook critical temperature
    std::vector<double> starts;  // start pressures over the textbook saturation pressure
  };
  const Case cases[] = {
      {"C1/NC4", -1, {0.6, 0.9, 1.5}},
      {"C1/NC4", +0.3, {0.6}},
      {"C1/C3", -1, {0.6, 1.1}},
      {"C1/C3", +1, {0.6}},
      {"C2/NC7", -2, {0.6, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fluid) + " " + std::to_string(c.dT) + " K");
    satstart::Fluid fluid;
    for (const satstart::Fluid& f : satstart::fluids())
      if (f.name == c.fluid) fluid = f;
    const double T = satstart::criticalTemperature(fluid.mixture) + c.dT;
    const double reference = satstart::textbookBoundary(fluid.mixture, T, +1);
    ASSERT_TRUE(std::isfinite(reference));
    const double tolerance = satstart::toleranceAt(c.dT);
    for (const double factor : c.starts) {
      SCOPED_TRACE(factor);
      const satstart::Outcome o =
          satstart::searchFrom(fluid.mixture, T, +1, factor * reference, reference, tolerance);
      EXPECT_TRUE(o.found);
      EXPECT_NEAR(o.P / reference, 1, tolerance) << o.P << " vs " << reference;
      EXPECT_FALSE(o.alike);
    }
  }
}
