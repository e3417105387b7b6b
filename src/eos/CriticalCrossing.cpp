#include "eos/CriticalCrossing.h"

#include <algorithm>

namespace {

// The outward steps from the band start at a metre, about the band's half-width in a strongly
// graded column, and end beyond a kilometre, longer than any band.
constexpr double firstProbe = 1;    // [m]
constexpr double probeReach = 1024;  // [m]
// Probes double up to the reach and each bisection halves a gap from there to the tolerance:
// a few dozen trials; the rest is margin.
constexpr int trialLimit = 200;

}  // namespace

CriticalCrossing::Outcome CriticalCrossing::locate(const Evaluate& at, double x0, Point lower,
                                                   Point upper, double tolerance) {
  double bandLow = x0, bandHigh = x0;
  // False once a point outside the band lands between the band and the end of its own side: the
  // crossing is then between two points outside the band, and a plain bisection finds it.
  bool bandInside = true;
  int trials = 0;
  Trial t{};
  auto evaluate = [&](double x) {
    ++trials;
    t = at(x);
    return !t.contact;
  };

  for (int direction : {-1, +1}) {
    Point& side = direction < 0 ? lower : upper;
    double& edge = direction < 0 ? bandLow : bandHigh;
    for (double step = firstProbe; side.value == 0; step *= 2) {
      if (step > probeReach) return {Kind::unresolved, x0};
      const double x = edge + direction * step;
      if (!evaluate(x)) return {Kind::contact, t.travelled, lower.value, upper.value};
      if (t.value == 0)
        edge = x;
      else
        side = {x, t.value};
    }
  }
  if ((lower.value > 0) == (upper.value > 0)) return {Kind::touched, x0};

  for (;;) {
    if (trials == trialLimit) return {Kind::unresolved, x0};
    double x;
    if (bandInside) {
      const double gapLow = bandLow - lower.x, gapHigh = upper.x - bandHigh;
      if (gapLow <= tolerance && gapHigh <= tolerance) break;
      x = gapLow >= gapHigh ? 0.5 * (lower.x + bandLow) : 0.5 * (bandHigh + upper.x);
    } else {
      if (upper.x - lower.x <= tolerance) break;
      x = 0.5 * (lower.x + upper.x);
    }
    if (!evaluate(x)) return {Kind::contact, t.travelled, lower.value, upper.value};
    if (t.value == 0) {
      if (!bandInside) bandLow = bandHigh = x;
      bandInside = true;
      bandLow = std::min(bandLow, x);
      bandHigh = std::max(bandHigh, x);
    } else if ((t.value > 0) == (lower.value > 0)) {
      lower = {x, t.value};
      bandInside = bandInside && x < bandLow;
    } else {
      upper = {x, t.value};
      bandInside = bandInside && x > bandHigh;
    }
  }
  const double x = lower.x - lower.value * (upper.x - lower.x) / (upper.value - lower.value);
  if (!evaluate(x)) return {Kind::contact, t.travelled, lower.value, upper.value};
  return {Kind::located, x, lower.value, upper.value};
}
