#include "eos/CubicSolver.h"

#include <limits>

#include "base/Messages.h"
#include "eos/EOSConstants.h"

double Cubic::roundOff(double x) const {
  const double ax = std::fabs(x);
  return (((ax + std::fabs(c2)) * ax + std::fabs(c1)) * ax + std::fabs(c0)) * eos::roundOff;
}

double Cubic::rootError(double r) const {
  const double eF = roundOff(r);
  const double dF = std::fabs(slope(r));
  const double e1 = eF < dF ? eF / dF : 1;
  // Near a double root the quadratic term, near a triple root the cubic term bounds the error.
  const double curvature = std::fabs(3 * r + c2);
  double e = eF < e1 * e1 * curvature ? std::sqrt(eF / curvature) : e1;
  if (eF < e * e * e) e = std::cbrt(eF);
  return r != 0 ? e / std::fabs(r) : e;
}

bool solveCubicBracketed(const Cubic& cubic, double lo, double hi, double start, ErrorList* errors,
                         CubicRoot& root) {
  if (!(lo <= hi)) return false;  // also refuses a bracket made of NaNs
  double x = start < lo ? lo : (start > hi ? hi : start);
  const double ac2 = std::fabs(cubic.c2);
  const double ac1 = std::fabs(cubic.c1);
  // Two iterates back: a Halley or Newton sequence that cycles between two values has converged
  // as far as round-off lets it.
  double previous = std::numeric_limits<double>::quiet_NaN();
  double beforePrevious = previous;
  double s = 1;
  for (int k = 0;; ++k) {
    const double F = cubic.value(x);
    const double ax = std::fabs(x);
    s = std::fabs(cubic.slope(x)) + ((6 * ax + 3 * ac2) * ax + ac1) * eos::roundOff;
    if (std::fabs(F) <= cubic.roundOff(x) || x == beforePrevious) break;
    if (F < 0)
      lo = x;
    else
      hi = x;
    if (hi - lo <= (hi + lo) * eos::roundOff) break;
    if (k == eos::cubicIterationLimit) {
      if (errors) errors->addWarning("Convergence failed in cubic equation solver");
      break;
    }
    double next = x - F * s / (s * s - (3 * x + cubic.c2) * F);
    if (!(next >= lo && next <= hi)) {
      next = x - F / s;
      if (!(next >= lo && next <= hi)) next = 0.5 * (lo + hi);
    }
    if (next == x) break;
    beforePrevious = previous;
    previous = x;
    x = next;
  }
  root.x = x;
  root.slope = s;
  root.error = cubic.rootError(x);
  return true;
}
