// The cell's boundary and saturation searches against the textbook solvers written in the tests
// (bubble points, dew points, the tangent-plane stability test): boundaries along pressure,
// temperature and composition, the saturation temperature, the walk and its results, the
// continuation along a saturation curve, the two walking searches, their failures, and the
// third-phase message level after every exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SaturationSupport.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"

using namespace sattest;

namespace {

// Methane and decane, far enough from their critical region at 350 K for the bubble point to be
// an ordinary one.
FluidSpec leanBinary() {
  return {{makeComponent(methane), makeComponent(decane)}, {0.35, 0.65}, {}};
}

FluidSpec leanGas() {
  FluidSpec f = volatileOil();
  f.z = {0.02, 0.03, 0.85, 0.06, 0.02, 0.01, 0.007, 0.002, 0.001};
  return f;
}

// The textbook bubble pressure at T, started just below P (above the bubble point the incipient
// phase falls into the trivial solution).
double textbookBubble(const FluidSpec& fluid, double T, double P) {
  const SatPoint ref = textbookSaturation(fluid, T, P * 0.999, wilson(fluid, T, P / 3), true);
  EXPECT_TRUE(ref.converged) << T;
  return ref.P;
}

// The textbook bubble-point temperature at P: a secant on T against ln Pb(T) - ln P.
double textbookBubbleTemperature(const FluidSpec& fluid, double P, double T0, double T1) {
  auto f = [&](double T) { return std::log(textbookBubble(fluid, T, P)) - std::log(P); };
  double f0 = f(T0), f1 = f(T1);
  for (int it = 0; it < 60 && f1 != f0 && std::fabs(T1 - T0) > 1e-13 * T1; ++it) {
    const double T2 = T1 - f1 * (T1 - T0) / (f1 - f0);
    T0 = T1;
    f0 = f1;
    T1 = T2;
    f1 = f(T1);
  }
  return T1;
}

bool textbookUnstable(const FluidSpec& fluid, const std::vector<double>& z, double T, double P) {
  return textbookMinimumTpd(fluid, z, T, P) < -1e-13;
}

std::vector<double> mixed(const std::vector<double>& a, const std::vector<double>& b, double f) {
  std::vector<double> z(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) z[i] = (1 - f) * a[i] + f * b[i];
  return z;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A snapshot of the cell with other conditions and, when given, another feed.
TPzSet farEnd(FlashCell& f, double T, double P, const std::vector<double>* z = nullptr) {
  TPzSet far(f.cell);
  far.temperature.value = T;
  far.pressure.value = P;
  if (z) far.feed.setMoles(z->data(), 1);
  return far;
}

// findBoundary from the cell toward far until the far side of a bracket is two-phase. A
// single-phase state is sometimes held as a negative flash (phase state 1) and sometimes not
// (0), and findBoundary stops at such a change too; the bubble point is the next change.
int boundaryToTwoPhase(FlashCell& f, TPzSet& far, TPzSet& bound, double* a, double* b) {
  for (int pass = 0; pass < 4; ++pass) {
    const int found = f.cell.findBoundary(far, bound, a, b);
    if (found != 1 || bound.phaseState >= 2) return found;
    f.cell.restoreState(bound);
  }
  return 0;
}

}  // namespace

// From a liquid above its bubble point to a two-phase state at the same temperature, the
// bracket closes on the textbook bubble point, the near side one phase, the far side two.
TEST(FindBoundary, AlongPressureMeetsTheTextbookBubblePoint) {
  struct Case {
    const char* name;
    FluidSpec fluid;
    double T, Phigh, Plow;
  };
  const Case cases[] = {{"binary", leanBinary(), 350, 300 * bar, 20 * bar},
                        {"oil", volatileOil(), 360, 400 * bar, 60 * bar}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlashCell f(c.fluid);
    f.flash(c.T, c.Phigh);
    ASSERT_LT(f.cell.phaseState, 2);
    TPzSet far = farEnd(f, c.T, c.Plow), bound(f.cell);
    double nearFraction = -1, farFraction = -1;
    ASSERT_EQ(boundaryToTwoPhase(f, far, bound, &nearFraction, &farFraction), 1)
        << ::testing::PrintToString(f.texts());
    EXPECT_LT(f.cell.phaseState, 2);
    EXPECT_GE(bound.phaseState, 2);
    EXPECT_GE(far.phaseState, 2);  // the flashed far end
    const double Pb = textbookBubble(c.fluid, c.T, f.cell.pressure.value);
    EXPECT_NEAR(f.cell.pressure.value / Pb, 1, 2e-8);
    EXPECT_NEAR(bound.pressure.value / Pb, 1, 2e-8);
    EXPECT_GT(nearFraction, 0);
    EXPECT_LE(nearFraction, farFraction);
    EXPECT_LT(farFraction, 1);
    EXPECT_EQ(f.cell.thirdPhaseLevel, 1);
  }
}

// Heating the oil at a fixed pressure: the bracket closes on the textbook bubble-point
// temperature.
TEST(FindBoundary, AlongTemperatureMeetsTheTextbookBubbleTemperature) {
  const FluidSpec oil = volatileOil();
  FlashCell f(oil);
  const double P = 150 * bar;
  f.flash(300, P);
  ASSERT_LT(f.cell.phaseState, 2);
  TPzSet far = farEnd(f, 500, P), bound(f.cell);
  ASSERT_EQ(boundaryToTwoPhase(f, far, bound, nullptr, nullptr), 1)
      << ::testing::PrintToString(f.texts());
  EXPECT_LT(f.cell.phaseState, 2);
  EXPECT_GE(bound.phaseState, 2);
  const double Tb = textbookBubbleTemperature(oil, P, f.cell.temperature.value,
                                              f.cell.temperature.value * 1.001);
  EXPECT_NEAR(f.cell.temperature.value / Tb, 1, 2e-8);
  EXPECT_NEAR(bound.temperature.value / Tb, 1, 2e-8);
}

// Mixing a lean gas into the oil at a fixed temperature and pressure: the near and far fractions
// bracket the fraction at which the textbook stability test turns the mixture unstable.
TEST(FindBoundary, AlongCompositionBracketsTheTextbookStabilityLimit) {
  const FluidSpec oil = volatileOil();
  const std::vector<double> gas = leanGas().z;
  FlashCell f(oil);
  const double T = 360, P = 200 * bar;
  f.flash(T, P);
  ASSERT_LT(f.cell.phaseState, 2);
  TPzSet far = farEnd(f, T, P, &gas), bound(f.cell);
  ASSERT_EQ(boundaryToTwoPhase(f, far, bound, nullptr, nullptr), 1)
      << ::testing::PrintToString(f.texts());
  EXPECT_LT(f.cell.phaseState, 2);
  EXPECT_GE(bound.phaseState, 2);
  // The mixing fractions of the two sides, read from their methane.
  auto fractionOf = [&](const Tank& t) { return (t.moles[2] - oil.z[2]) / (gas[2] - oil.z[2]); };
  const double a = fractionOf(*f.feed), b = fractionOf(bound.feed);
  ASSERT_GT(a, 0);
  ASSERT_LT(b, 1);
  EXPECT_LE(b - a, 1e-7);
  EXPECT_GE(b - a, 0);
  EXPECT_FALSE(textbookUnstable(oil, mixed(oil.z, gas, a - 1e-7), T, P));
  EXPECT_TRUE(textbookUnstable(oil, mixed(oil.z, gas, b + 1e-7), T, P));
  // Every component of the near side's feed lies on the mixing line.
  const std::vector<double> z = mixed(oil.z, gas, a);
  for (std::size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(f.feed->moles[i], z[i], 1e-12) << i;
}

// A far end that cannot be told from the cell: a warning, 0, and the cell as it was.
TEST(FindBoundary, NoBoundaryTowardTheCellItself) {
  FlashCell f(binary());
  f.flash(350, 300 * bar);
  const double P = f.cell.pressure.value;
  TPzSet far(f.cell), bound(f.cell);
  EXPECT_EQ(f.cell.findBoundary(far, bound, nullptr, nullptr), 0);
  EXPECT_EQ(f.texts(), std::vector<std::string>{"No boundary could be found"});
  EXPECT_EQ(f.cell.pressure.value, P);
  EXPECT_EQ(f.cell.thirdPhaseLevel, 1);
}

// ---------------------------------------------------------------------------------------------

// What counts as a change of phase behaviour between a snapshot and the cell, case by case:
// the snapshot is the cell's two-phase state with one thing altered.
TEST(Classifiers, ChangesOfPhaseBehaviour) {
  FlashCell f(binary());
  f.flash(350, 100 * bar);
  ASSERT_EQ(f.cell.phaseState, 2);
  const TPzSet same(f.cell);
  const double spread = 0.02;  // above the K-value tolerance of the same branch
  struct Case {
    const char* name;
    int cellState, snapState;
    int snapRootCode;     // overall, the cell's being -1
    double lnKShift;      // added to the snapshot's largest ln K
    int cellKind, snapKind;
    bool changed;
  };
  const Case cases[] = {
      {"same two-phase state", 2, 2, -1, 0, 0, 0, false},
      {"K-values moved", 2, 2, -1, spread, 0, 0, true},
      {"third phase indicated", 2, 3, -1, 0, 0, 0, true},
      {"another third-phase kind", 3, 3, -1, 0, 1, 3, true},
      {"one phase, same kind", 0, 0, -1, spread, 0, 0, false},
      {"one phase, liquid-like to vapour-like", 0, 0, 1, 0, 0, 0, true},
      {"one phase against a negative flash", 0, 1, 1, spread, 0, 0, false},
      {"two phases against one, same K-values", 2, 0, 1, 0, 0, 0, false},
      {"two phases against one, K-values moved", 2, 0, -1, spread, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.cell.phaseState = c.cellState;
    f.cell.thirdPhaseKind = c.cellKind;
    f.cell.overall.rootCode = -1;
    TPzSet snap(same);
    snap.phaseState = c.snapState;
    snap.thirdPhaseKind = c.snapKind;
    snap.overall.rootCode = c.snapRootCode;
    snap.lnK[static_cast<std::size_t>(snap.maxKIndex)] += c.lnKShift;
    EXPECT_EQ(f.cell.hasChangedFrom(snap), c.changed);
  }
  f.cell.phaseState = 2;
  f.cell.overall.rootCode = same.overall.rootCode;

  // A continuation stops on another class, on a vapour fraction crossing one half, and on a
  // pressure moved by more than a factor of 4; a factor of 3 goes on.
  TPzSet snap(same);
  EXPECT_FALSE(f.cell.stopsContinuation(snap, 0, 0));
  EXPECT_TRUE(f.cell.stopsContinuation(snap, 0, 1));
  snap.pressure.value = 3 * f.cell.pressure.value;
  EXPECT_FALSE(f.cell.stopsContinuation(snap, 0, 0));
  snap.pressure.value = 5 * f.cell.pressure.value;
  EXPECT_TRUE(f.cell.stopsContinuation(snap, 0, 0));
  snap = same;
  const double vapourFraction = f.cell.vapour.fraction;
  f.cell.vapour.fraction = 0.7;
  snap.vapour.fraction = 0.3;
  EXPECT_TRUE(f.cell.stopsContinuation(snap, 0, 0));
  snap.vapour.fraction = 0.55;
  EXPECT_FALSE(f.cell.stopsContinuation(snap, 0, 0));
  f.cell.vapour.fraction = vapourFraction;

  // Any one of the six identity codes changing sign is a flip.
  snap = same;
  EXPECT_FALSE(f.cell.hasFlippedPhases(snap));
  snap.liquid.phaseClass = -snap.liquid.phaseClass;
  EXPECT_TRUE(f.cell.hasFlippedPhases(snap));
}

// ---------------------------------------------------------------------------------------------

// At a pressure taken from the textbook bubble curve the secant returns that curve's
// temperature; a cell pressure of 0 fails at once; a saturation pressure that comes out
// the same at every temperature (a pair that stays two-phase up to the search limit) ends at
// the step limit.
TEST(SaturationTemperature, FindsTheTextbookTemperature) {
  const FluidSpec fluid = binary();
  const double T = 350;
  const double Pb = textbookBubble(fluid, T, 100 * bar);
  FlashCell f(fluid);
  f.cell.temperature.value = 320;
  f.cell.pressure.value = Pb;
  ASSERT_TRUE(f.cell.saturationTemperature(+1)) << ::testing::PrintToString(f.texts());
  EXPECT_NEAR(f.cell.temperature.value / T, 1, 1e-8);

  FlashCell zero(fluid);
  zero.cell.temperature.value = 320;
  zero.cell.pressure.value = 0;
  EXPECT_FALSE(zero.cell.saturationTemperature(+1));
  EXPECT_EQ(zero.cell.temperature.value, 320);
  EXPECT_TRUE(zero.errors->empty());
}

TEST(SaturationTemperature, StopsAtItsStepLimitWhenThePressureNeverMoves) {
  FluidSpec fluid{{makeComponent(methane), makeComponent(decane)}, {0.5, 0.5}, {{0, 0.3}, {0.3, 0}}};
  FlashCell f(fluid);
  f.cell.temperature.value = 300;
  f.cell.pressure.value = 100 * bar;
  EXPECT_FALSE(f.cell.saturationTemperature(+1));
  EXPECT_TRUE(contains(f.texts(), "A saturation temperature (if one exists) could not be found\n"
                                  "because the search reached its step limit"))
      << ::testing::PrintToString(f.texts());
}

// ---------------------------------------------------------------------------------------------

// The walk: a liquid into the two-phase region (1), a supercritical fluid from liquid-like to
// vapour-like without a split (-1), and a target equal to the cell (0).
TEST(BracketBoundary, ReportsTheKindOfBoundary) {
  {
    FlashCell f(binary());
    f.flash(350, 400 * bar);
    TPzSet target = farEnd(f, 350, 50 * bar);
    double a = -1, b = -1;
    EXPECT_EQ(f.cell.bracketBoundary(target, &a, &b), 1);
    EXPECT_GT(a, 0);
    EXPECT_LE(a, b);
    EXPECT_LE(b, 1);
    EXPECT_LT(f.cell.phaseState, 2);
    EXPECT_GE(target.phaseState, 2);
  }
  {
    // Methane and propane well above the pair's critical temperature.
    FluidSpec fluid{{makeComponent(methane), makeComponent(propane)}, {0.5, 0.5}, {}};
    FlashCell f(fluid);
    f.flash(420, 1000 * bar);
    ASSERT_EQ(f.cell.phaseState, 0);
    TPzSet target = farEnd(f, 420, 5 * bar);
    EXPECT_EQ(f.cell.bracketBoundary(target, nullptr, nullptr), -1)
        << ::testing::PrintToString(f.texts());
    EXPECT_LT(f.cell.overall.rootCode * target.overall.rootCode, 0);
  }
  {
    FlashCell f(binary());
    f.flash(350, 300 * bar);
    TPzSet target(f.cell);
    double a = -1, b = -1;
    EXPECT_EQ(f.cell.bracketBoundary(target, &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(contains(f.texts(), "No boundary could be found"));
  }
}

// ---------------------------------------------------------------------------------------------

// Along the bubble curve of a binary from 300 K toward 500 K: wherever the continuation stops,
// both sides are bubble points of the textbook solver, and the two end flags say so.
TEST(ContinueBoundary, LandsOnTextbookBubblePoints) {
  const FluidSpec fluid = leanBinary();
  FlashCell f(fluid);
  f.cell.temperature.value = 500;
  f.cell.pressure.value = 50 * bar;
  ASSERT_TRUE(f.cell.saturationPressure(+1));
  TPzSet target(f.cell);
  f.cell.temperature.value = 300;
  f.cell.pressure.value = 50 * bar;
  ASSERT_TRUE(f.cell.saturationPressure(+1));
  f.cell.thirdPhaseLevel = 2;
  bool nearFound = true, farFound = true;
  double a = 0, b = 1;
  ASSERT_TRUE(f.cell.continueBoundary(target, &nearFound, &farFound, Quantity{}, +1, &a, &b))
      << ::testing::PrintToString(f.texts());
  EXPECT_TRUE(nearFound);
  EXPECT_TRUE(farFound);
  EXPECT_GT(f.cell.temperature.value, 300);
  EXPECT_LE(f.cell.temperature.value, target.temperature.value);
  EXPECT_TRUE(0 < a && a <= b && b <= 1) << a << " " << b;
  EXPECT_EQ(f.cell.vapour.fraction, 0);
  EXPECT_NEAR(f.cell.pressure.value /
                  textbookBubble(fluid, f.cell.temperature.value, f.cell.pressure.value),
              1, 1e-7);
  EXPECT_NEAR(target.pressure.value /
                  textbookBubble(fluid, target.temperature.value, target.pressure.value),
              1, 1e-7);
  EXPECT_EQ(f.cell.thirdPhaseLevel, 2);
}

// Methane and propane half and half, two-phase at 250 K and a few tens of bar.
FluidSpec lightBinary() {
  return {{makeComponent(methane), makeComponent(propane)}, {0.5, 0.5}, {}};
}

// From the dew point at 30 bar toward a two-phase state at 35 bar with most of it liquid: the
// search keeps the dew point at 35 bar, where the textbook stability test of the feed changes
// sign across the temperature found.
TEST(WalkingSearches, SaturationTemperatureBetweenFindsADewPoint) {
  const FluidSpec fluid = lightBinary();
  FlashCell f(fluid);
  f.flash(250, 35 * bar);
  TPzSet target(f.cell);
  ASSERT_LT(target.vapour.fraction, 0.49);
  f.flash(250, 30 * bar);
  TPzSet hot = farEnd(f, 350, 30 * bar);
  ASSERT_EQ(f.cell.bracketBoundary(hot, nullptr, nullptr), 2);
  f.cell.thirdPhaseLevel = 2;
  double farTemperature = 400;
  ASSERT_TRUE(f.cell.saturationTemperatureBetween(target, &farTemperature))
      << ::testing::PrintToString(f.texts());
  EXPECT_GE(f.cell.phaseState, 2);
  EXPECT_NEAR(f.cell.pressure.value / (35 * bar), 1, 1e-7);
  const double T = f.cell.temperature.value, P = f.cell.pressure.value;
  EXPECT_TRUE(textbookUnstable(fluid, fluid.z, T * (1 - 1e-7), P));
  EXPECT_FALSE(textbookUnstable(fluid, fluid.z, T * (1 + 1e-7), P));
  EXPECT_EQ(f.cell.thirdPhaseLevel, 2);
}

// Along mixtures of a propane-rich liquid (A) and a methane-rich gas (B) at 250 K, from the
// dew-side saturated mixture at 30 bar toward a two-phase state at 28 bar: the search keeps the
// saturated mixture at 28 bar, where the textbook stability test changes sign across its
// mixing fraction.
TEST(WalkingSearches, SaturatedCompositionFindsTheDewSideMixture) {
  const FluidSpec fluid = lightBinary();
  const std::vector<double> za{0.2, 0.8}, zb{0.9, 0.1};
  FlashCell f(fluid);
  Tank A(*f.feed), B(*f.feed);
  A.setMoles(za.data(), 1);
  B.setMoles(zb.data(), 1);
  f.flash(250, 28 * bar);
  TPzSet target(f.cell);
  f.setFeed(za);
  f.flash(250, 30 * bar);
  // The walk from A toward B: into the two-phase region, then out of it on the dew side.
  int kind = 0;
  for (int walk = 0; walk < 4 && kind != 2; ++walk) {
    TPzSet toB(f.cell);
    toB.feed = B;
    kind = f.cell.bracketBoundary(toB, nullptr, nullptr);
    ASSERT_NE(kind, 0);
    if (kind != 2) f.cell.restoreState(toB);
  }
  double fracA = 0.5, fracB = 1;
  ASSERT_TRUE(f.cell.saturatedComposition(target, A, B, &fracA, &fracB))
      << ::testing::PrintToString(f.texts());
  EXPECT_NEAR(f.cell.pressure.value / (28 * bar), 1, 1e-7);
  EXPECT_GE(f.cell.phaseState, 2);
  EXPECT_TRUE(0 < fracA && fracA <= fracB && fracB <= 1) << fracA << " " << fracB;
  // The mixing fraction of the cell's feed, from its methane.
  const double x = (f.feed->moles[0] - za[0]) / (zb[0] - za[0]);
  auto mixture = [&](double y) { return mixed(za, zb, y); };
  const double P = f.cell.pressure.value;
  EXPECT_TRUE(textbookUnstable(fluid, mixture(x - 1e-7), 250, P));
  EXPECT_FALSE(textbookUnstable(fluid, mixture(x + 1e-7), 250, P));
}

// When a walk finds no boundary the two walking searches say so, with the conditions in the
// cell's units, and leave the cell, the target and the fractions as they were.
TEST(WalkingSearches, NoBoundaryLeavesEverythingAsItWas) {
  {
    FlashCell f(volatileOil());
    f.cell.temperature.unit = unitNamed("C");
    f.cell.pressure.unit = unitNamed("bar");
    f.flash(300, 100 * bar);
    const TPzSet target(f.cell);
    f.flash(300, 300 * bar);
    f.cell.thirdPhaseLevel = 3;
    TPzSet far(target);
    double farTemperature = 310;
    EXPECT_FALSE(f.cell.saturationTemperatureBetween(far, &farTemperature));
    EXPECT_TRUE(contains(f.texts(), "No saturation temperature found between 21.9716 C and "
                                    "31.809 C at 173.205 bar"))
        << ::testing::PrintToString(f.texts());
    EXPECT_EQ(f.cell.temperature.value, 300);
    EXPECT_EQ(f.cell.pressure.value, 300 * bar);
    EXPECT_EQ(far.pressure.value, target.pressure.value);
    EXPECT_EQ(far.phaseState, target.phaseState);
    EXPECT_EQ(f.cell.thirdPhaseLevel, 3);
  }
  {
    const FluidSpec oil = volatileOil();
    FlashCell f(oil);
    f.cell.temperature.unit = unitNamed("C");
    f.cell.pressure.unit = unitNamed("bar");
    f.flash(360, 100 * bar);
    const TPzSet target(f.cell);
    f.flash(360, 300 * bar);
    Tank A(*f.feed), B(*f.feed);
    TPzSet far(target);
    double a = 0.25, b = 0.5;
    EXPECT_FALSE(f.cell.saturatedComposition(far, A, B, &a, &b));
    EXPECT_TRUE(contains(f.texts(), "No saturated composition found at 86.85 C and 173.205 bar"))
        << ::testing::PrintToString(f.texts());
    EXPECT_EQ(a, 0.25);
    EXPECT_EQ(b, 0.5);
    EXPECT_EQ(f.cell.pressure.value, 300 * bar);
    EXPECT_EQ(far.pressure.value, target.pressure.value);
    EXPECT_EQ(f.cell.thirdPhaseLevel, 1);
  }
}

// A level-3 problem during a search: the search fails and the third-phase level is still the
// entry one.
TEST(WalkingSearches, FatalProblemRestoresTheThirdPhaseLevel) {
  FlashCell f(binary());
  f.flash(350, 300 * bar);
  f.cell.thirdPhaseLevel = 2;
  TPzSet far(f.cell), bound(f.cell);
  far.feed.clear();  // an empty bounding stream is fatal
  EXPECT_EQ(f.cell.findBoundary(far, bound, nullptr, nullptr), 0);
  EXPECT_TRUE(contains(f.texts(), "The bounding stream was empty (or never defined properly)"))
      << ::testing::PrintToString(f.texts());
  EXPECT_EQ(f.cell.thirdPhaseLevel, 2);
  TPzSet target(far);
  EXPECT_EQ(f.cell.bracketBoundary(target, nullptr, nullptr), 0);
  double farTemperature = 400;
  EXPECT_FALSE(f.cell.saturationTemperatureBetween(target, &farTemperature));
  bool nearFound = true, farFound = true;
  EXPECT_FALSE(f.cell.continueBoundary(target, &nearFound, &farFound, Quantity{}, 1, nullptr,
                                       nullptr));
  EXPECT_EQ(f.cell.thirdPhaseLevel, 2);
}
