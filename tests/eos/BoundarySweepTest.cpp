// Robustness of the boundary searches: findBoundary and bracketBoundary between random pairs of
// states of the oil and the condensate, temperature, pressure and feed all differing. Every
// call returns one of its results within its bounds, leaves finite numbers in the cell and the
// far snapshot, and puts the third-phase message level back.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "FlashSupport.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"

using namespace flashtest;

namespace {

bool finite(const PhaseRecord& r) {
  return std::isfinite(r.fraction) && std::isfinite(r.zFactor) && std::isfinite(r.density) &&
         std::isfinite(r.selectedRoot) && std::isfinite(r.root1) && std::isfinite(r.root2);
}

bool finite(const Tank& t) {
  for (int i = 0; i < t.count; ++i)
    if (!std::isfinite(t.moles[i]) || !std::isfinite(t.masses[i])) return false;
  return std::isfinite(t.totalMoles) && std::isfinite(t.totalMass);
}

template <class State>
bool finiteState(const State& s) {
  return finite(s.overall) && finite(s.liquid) && finite(s.vapour) &&
         std::isfinite(s.temperature.value) && std::isfinite(s.pressure.value);
}

}  // namespace

TEST(BoundarySweep, RandomPairsOfOilAndCondensateStates) {
  const std::vector<double> oil = volatileOil().z, gas = gasCondensate().z;
  std::mt19937 random(20261212);
  std::uniform_real_distribution<double> lnT(std::log(250.0), std::log(550.0));
  std::uniform_real_distribution<double> lnP(std::log(2e5), std::log(500e5));
  std::uniform_real_distribution<double> share(0, 1);
  auto feedAt = [&](double f) {
    std::vector<double> z(oil.size());
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = (1 - f) * oil[i] + f * gas[i];
    return z;
  };
  FlashCell f(volatileOil());
  for (int pair = 0; pair < 200; ++pair) {
    SCOPED_TRACE(pair);
    f.errors->clear();
    f.setFeed(feedAt(share(random)));
    f.cell.thirdPhaseLevel = 2;
    f.flash(std::exp(lnT(random)), std::exp(lnP(random)));
    TPzSet far(f.cell);
    far.temperature.value = std::exp(lnT(random));
    far.pressure.value = std::exp(lnP(random));
    far.feed.setMoles(feedAt(share(random)).data(), 1);
    const TPzSet farCopy(far);

    TPzSet bound(f.cell);
    double a = -1, b = -1;
    const int found = f.cell.findBoundary(far, bound, &a, &b);
    EXPECT_TRUE(found == 0 || found == 1);
    EXPECT_EQ(f.cell.thirdPhaseLevel, 2);
    EXPECT_TRUE(finiteState(f.cell) && finite(*f.feed) && finiteState(bound));
    EXPECT_LT(f.errors->level, 3);
    if (found == 1) {
      EXPECT_TRUE(0 <= a && a <= b && b <= 1) << a << " " << b;
    }

    TPzSet target(farCopy);
    const int kind = f.cell.bracketBoundary(target, &a, &b);
    EXPECT_TRUE(kind >= -1 && kind <= 2);
    EXPECT_EQ(f.cell.thirdPhaseLevel, 2);
    EXPECT_TRUE(finiteState(f.cell) && finite(*f.feed) && finiteState(target));
    EXPECT_TRUE(0 <= a && a <= b && b <= 1) << a << " " << b;
    EXPECT_LT(f.errors->level, 3);
  }
}
