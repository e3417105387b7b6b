// Sweep: the flash over a grid of temperatures and pressures on both sides of the envelopes of
// a volatile oil and a gas condensate, through their critical regions. Every point returns
// finite results with a closed mass balance, and every two-phase point has equal fugacities by
// the textbook cubic.

#include <gtest/gtest.h>

#include <cmath>

#include "FlashSupport.h"

using namespace flashtest;

namespace {

void sweep(const FluidSpec& fluidSpec, double Tlow, double Thigh, double Plow, double Phigh) {
  constexpr int steps = 40;
  const textbook::Model model = textbook::model(Kind::PR79);
  FlashCell c(fluidSpec);
  const int n = c.cell.n;
  int twoPhase = 0;
  for (int it = 0; it < steps; ++it) {
    const double T = Tlow + (Thigh - Tlow) * it / (steps - 1);
    const textbook::Mixture mix = textbook::parameters(model, fluidSpec.components, T, fluidSpec.kij);
    for (int ip = 0; ip < steps; ++ip) {
      // Each row from a fresh start, then along the row from the previous K-values.
      const double P = Plow * std::pow(Phigh / Plow, double(ip) / (steps - 1));
      if (ip == 0) c.cell.lnK.assign(n, 0.0);
      c.flash(T, P);
      SCOPED_TRACE(testing::Message() << "T " << T << " K, P " << P << " Pa");
      const double L = c.cell.liquid.fraction, V = c.cell.vapour.fraction;
      ASSERT_TRUE(std::isfinite(L) && std::isfinite(V));
      ASSERT_TRUE(std::isfinite(c.cell.liquid.zFactor) && std::isfinite(c.cell.vapour.zFactor));
      ASSERT_TRUE(std::isfinite(c.cell.liquid.density) && std::isfinite(c.cell.vapour.density));
      const auto x = c.x(), y = c.y();
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(c.cell.K[i]));
        if (c.cell.phaseState > 0) {
          ASSERT_NEAR(L * x[i] + V * y[i], fluidSpec.z[i], 1e-12) << "component " << i;
        }
      }
      ASSERT_LT(c.errors->level, 2);
      c.errors->clear();
      if (c.cell.phaseState < 2) continue;
      ++twoPhase;
      const textbook::State liquid =
          textbook::solve(model, mix, x, T, P, c.cell.liquid.rootCode < 0 ? -1 : 1);
      const textbook::State vapour =
          textbook::solve(model, mix, y, T, P, c.cell.vapour.rootCode < 0 ? -1 : 1);
      for (int i = 0; i < n; ++i)
        ASSERT_NEAR(std::log(x[i]) + liquid.lnPhi[i], std::log(y[i]) + vapour.lnPhi[i], 1e-9)
            << "component " << i;
    }
  }
  EXPECT_GT(twoPhase, steps * steps / 8);
}

TEST(FlashSweep, VolatileOil) { sweep(volatileOil(), 250, 700, 1e5, 500e5); }

TEST(FlashSweep, GasCondensate) { sweep(gasCondensate(), 200, 650, 1e5, 400e5); }

}  // namespace
