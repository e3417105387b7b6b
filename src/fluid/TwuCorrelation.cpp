/*
 * Estimates a petroleum cut's SG, ln MW and critical properties by perturbing a reference alkane
 * state, fixed by boiling point or reference ln MW, by the cut's SG difference. Every result is
 * cached in a field, with unset meaning not yet computed. The compute methods fill these on
 * demand, while the setters clear whatever depends on what they change. setTb solves for the
 * reference ln MW by a bracketed Newton iteration, setLnMW inverts the MW relation in closed form,
 * and solveFromMW iterates the reference ln MW with an accelerated step. Values are held
 * internally in Rankine and field units and converted to SI on output.
 */
#include "fluid/TwuCorrelation.h"

#include <cfloat>
#include <cmath>

#include "fluid/FluidConstants.h"

// Multiplies the ln MW perturbation in computeLnMW only. At 1, lnMW0 (1 + 4y/(1 - y)^2) equals
// lnMW0 ((1 + y)/(1 - y))^2, which is the form setLnMW inverts.
double twuDampingFactor = 1.0;

namespace {

using fluid::unset;

// Caps the iterations of both setTb and solveFromMW.
constexpr int twuIterationLimit = 50;

// Reference-alkane boiling point [°R] at ln MW0 = theta and its derivative; false when the
// relation gives no positive boiling point.
bool referenceBoilingPoint(double theta, double& tb, double& dTb) {
  if (theta <= 0.0) return false;
  const double exponent = 5.71419 + 2.71579 * theta - 0.28659 * theta * theta - 39.8544 / theta -
                          0.122488 / (theta * theta);
  // Below ln of the smallest normal the exponential underflows, so its term is taken as 0.
  const double e = exponent < fluid::lnSmallestNormal ? 0.0 : std::exp(exponent);
  const double value = e - 24.7522 * theta + 35.3155 * theta * theta;
  if (value <= 0.0) return false;
  tb = value;
  // Derivative of value with respect to theta, term by term.
  dTb = (2.71579 - 0.57318 * theta + (39.8544 + 0.244976 / theta) / (theta * theta)) * e -
        24.7522 + 70.631 * theta;
  return true;
}

// For example, y = 0.1 gives (1.1/0.9)^2, about 1.494.
double squaredRatio(double y) {
  const double ratio = (1.0 + y) / (1.0 - y);
  return ratio * ratio;
}

}  // namespace

TwuCorrelation::TwuCorrelation() { unsetAll(); }

void TwuCorrelation::unsetAll() {
  boilingPoint = tbInvSqrt = twuAlpha = lnMW0 = sg0 = tc0 = pc0 = vc0 = unset;
  unsetFraction();
  lnMW = unset;
}

// Keeps the reference state and lnMW; clears only the SG-dependent results.
void TwuCorrelation::unsetFraction() { gravity = critT = critP = critV = critZ = unset; }

bool TwuCorrelation::setReferenceLnMW(double theta, double* dTb) {
  unsetAll();
  if (theta <= 0.0) return false;
  double tb = 0.0;
  double slope = 0.0;
  const bool ok = referenceBoilingPoint(theta, tb, slope);
  // Kept even on failure, so lnMW0 still records the requested theta.
  lnMW0 = theta;
  if (!ok) return false;
  boilingPoint = tb;
  if (dTb) *dTb = slope;
  return true;
}

bool TwuCorrelation::setTb(double tbKelvin) {
  const double tb = tbKelvin * fluid::rankinePerKelvin;
  // An unchanged boiling point keeps every cache and reports whether the reference state exists.
  if (tb == boilingPoint) return boilingPoint > 0.0 && lnMW0 > 0.0;
  unsetAll();
  if (tb <= 0.0) return false;

  double theta = std::sqrt(fluid::twuStartFactor * tb);
  double lo = 0.0;
  double hi = DBL_MAX;
  bool converged = false;
  for (int iteration = 0; iteration < twuIterationLimit; ++iteration) {
    double value = 0.0;
    double slope = 0.0;
    double candidate;
    lnMW0 = theta;
    // With no positive boiling point at theta, the root lies higher, so theta becomes the lower
    // bracket and is doubled.
    if (!referenceBoilingPoint(theta, value, slope)) {
      lo = theta;
      candidate = 2.0 * theta;
    } else {
      const double r = value - tb;
      // Converged when the residual is small against tb itself, or against the change theta ×
      // slope it implies.
      if (std::fabs(r) <= fluid::tightTolerance * tb ||
          std::fabs(r) <= fluid::tightTolerance * theta * slope) {
        converged = true;
        break;
      }
      if (r <= 0.0)
        lo = theta;
      else
        hi = theta;
      candidate = theta - r / slope;
    }
    // Any Newton step leaving the bracket falls back to bisecting it.
    theta = (lo < candidate && candidate < hi) ? candidate : (lo + hi) / 2.0;
  }
  // Set even without convergence, with lnMW0 left at the last theta.
  boilingPoint = tb;
  return converged;
}

bool TwuCorrelation::setSG(double sg) {
  if (sg != gravity) {
    unsetFraction();
    lnMW = unset;
  }
  // A positive sg is taken as given; otherwise the cut is the reference alkane itself, at lnMW0
  // and SG0.
  if (sg > 0.0) {
    gravity = sg;
    return true;
  }
  lnMW = lnMW0;
  if (computeReferenceSG()) {
    gravity = sg0;
    return gravity > 0.0;
  }
  return false;
}

bool TwuCorrelation::setTbSG(double tbKelvin, double sg) {
  // Both setters run before combining, so a failed setTb still lets setSG record sg.
  const bool tbKnown = setTb(tbKelvin);
  const bool sgKnown = setSG(sg);
  return tbKnown && sgKnown;
}

bool TwuCorrelation::setLnMW(double x) {
  // A non-positive x means the reference ln MW.
  if (x <= 0.0) x = lnMW0;
  if (x == lnMW && gravity > 0.0) return true;
  unsetFraction();
  lnMW = x;
  // Must come first: it sets tbInvSqrt, which beta and gamma below read.
  if (!computeReferenceSG()) return false;
  double sg = unset;
  if (x == lnMW0) {
    sg = sg0;
  } else if (lnMW0 > 0.0 && x > 0.0) {
    // Inverts the undamped relation: ln MW = lnMW0 ((1 + 2f)/(1 - 2f))^2 with f quadratic in
    // dSG = exp(5 (SG0 - SG)) - 1.
    const double r = std::sqrt(x / lnMW0);
    const double y = (r - 1.0) / (r + 1.0);
    const double beta = 0.012342 - 0.328086 * tbInvSqrt;
    const double gamma = 0.0351382 - 0.386336 * tbInvSqrt;
    const double d = beta * beta - gamma * y;
    bool found = true;
    double delta = 0.0;
    if (d > 0.0)
      delta = y / (std::sqrt(d) + std::fabs(beta));
    else if (gamma != 0.0)
      delta = std::fabs(beta) / gamma;
    else
      found = false;
    // Inverts dSG = exp(5 (SG0 - SG)) - 1.
    if (found && 1.0 + delta > 0.0) sg = sg0 - std::log(1.0 + delta) / 5.0;
  }
  if (sg > 0.0) {
    gravity = sg;
    return true;
  }
  gravity = unset;
  return false;
}

bool TwuCorrelation::setTbLnMW(double x, double tbKelvin) {
  const bool tbKnown = setTb(tbKelvin);
  const bool lnMWKnown = setLnMW(x);
  return tbKnown && lnMWKnown;
}

bool TwuCorrelation::evaluateSolve(double theta, double sg, double& lnMWOut) {
  // Each evaluation rebuilds the reference state from theta, clearing all caches.
  setReferenceLnMW(theta, nullptr);
  setSG(sg);
  lnMWOut = computeLnMW();
  return lnMWOut > 0.0;
}

bool TwuCorrelation::solveFromMW(double targetLnMW, double sg) {
  if (targetLnMW == lnMW && sg == gravity) return boilingPoint > 0.0;
  unsetAll();
  if (targetLnMW <= 0.0 && sg <= 0.0) return false;

  // Without a target MW, the iteration seeks the reference whose SG0 gives ln MW equal to its own
  // lnMW0, starting at 5.
  double theta = targetLnMW > 0.0 ? targetLnMW : 5.0;
  double l = 0.0;
  if (!evaluateSolve(theta, sg, l)) return false;
  double previous = 0.0;
  double step = 1.0;
  for (int evaluation = 1;; ++evaluation) {
    const double target = targetLnMW > 0.0 ? targetLnMW : lnMW0;
    const double r = l - target;
    if (std::fabs(r) <= fluid::tightTolerance * theta) return boilingPoint > 0.0;
    if (evaluation == twuIterationLimit) return false;
    const double q = previous / r;
    // When the residual shrinks by a ratio q > 1, the step is extrapolated by q/(q - 1). For
    // example, previous 0.2 and r 0.1 give q 2 and double the step. Otherwise the step returns to
    // 1.
    step = q > 1.0 ? step * q / (q - 1.0) : 1.0;
    theta -= step * r;
    previous = r;
    if (!evaluateSolve(theta, sg, l)) return false;
  }
}

double TwuCorrelation::getTb() const {
  // A non-positive value is returned unchanged rather than converted.
  return boilingPoint > 0.0 ? boilingPoint / fluid::rankinePerKelvin : boilingPoint;
}

// Memoised in tc0. Also fills tbInvSqrt and twuAlpha, which the other reference and fraction
// formulas read, so each calls this first. tc0 is set only for alpha in [0, 1).
bool TwuCorrelation::computeReferenceTc() {
  if (tc0 > 0.0) return true;
  if (boilingPoint <= 0.0) return false;
  const double tb = boilingPoint;
  tbInvSqrt = 1.0 / std::sqrt(tb);
  const double t = -1.91017e-4 * tb - 7.79681e-8 * tb * tb + 2.84376e-11 * tb * tb * tb -
                   9.59468e27 * std::pow(tb, -13.0);
  twuAlpha = 0.466728 + t;
  if (twuAlpha >= 0.0 && twuAlpha < 1.0) tc0 = tb / (0.533272 - t);
  return tc0 > 0.0;
}

// Memoised in sg0; a non-positive result stays uncached and is recomputed on the next call.
bool TwuCorrelation::computeReferenceSG() {
  if (sg0 > 0.0) return true;
  if (!computeReferenceTc()) return false;
  const double a = twuAlpha;
  sg0 = 0.843593 - 0.128624 * a - 3.36159 * a * a * a - 13749.5 * std::pow(a, 12.0);
  return sg0 > 0.0;
}

bool TwuCorrelation::computeReferencePc() {
  if (pc0 > 0.0) return true;
  if (!computeReferenceTc()) return false;
  const double a = twuAlpha;
  const double root = 3.83354 + 1.19629 * std::sqrt(a) + 34.8888 * a + 36.1952 * a * a +
                      104.193 * a * a * a * a;
  pc0 = root * root;
  return pc0 > 0.0;
}

bool TwuCorrelation::computeReferenceVc() {
  if (vc0 > 0.0) return true;
  if (!computeReferenceTc()) return false;
  const double a = twuAlpha;
  vc0 = std::pow(0.580131 + 0.505839 * a + 1.56436 * a * a * a + 9481.7 * std::pow(a, 14.0),
                 -8.0);
  return vc0 > 0.0;
}

double TwuCorrelation::computeLnMW() {
  if (lnMW > 0.0) return lnMW;
  // A perturbation with |y| of 1 or more leaves lnMW unset.
  if (gravity <= 0.0 || lnMW0 <= 0.0 || !computeReferenceSG()) return unset;
  const double dSG = std::exp(5.0 * (sg0 - gravity)) - 1.0;
  const double f = dSG * (std::fabs(0.328086 * tbInvSqrt - 0.012342) +
                          (0.193168 * tbInvSqrt - 0.0175691) * dSG);
  const double y = 2.0 * f;
  if (std::fabs(y) < 1.0)
    lnMW = lnMW0 * (1.0 + twuDampingFactor * 4.0 * y / ((1.0 - y) * (1.0 - y)));
  return lnMW;
}

double TwuCorrelation::computeTc() {
  // Result in Kelvin; an out-of-range perturbation leaves critT unset.
  if (critT <= 0.0 && gravity > 0.0 && computeReferenceSG()) {
    const double dSG = std::exp(5.0 * (sg0 - gravity)) - 1.0;
    const double y = 2.0 * dSG * (-0.362456 * tbInvSqrt + (0.0398285 - 0.948125 * tbInvSqrt) * dSG);
    if (std::fabs(y) < 1.0) critT = tc0 * squaredRatio(y);
  }
  return critT > 0.0 ? critT / fluid::rankinePerKelvin : unset;
}

double TwuCorrelation::computeVc() {
  if (critV <= 0.0 && gravity > 0.0 && computeReferenceSG() && computeReferenceVc()) {
    const double dSG = std::exp(4.0 * (sg0 * sg0 - gravity * gravity)) - 1.0;
    const double y = 2.0 * dSG * (0.46659 * tbInvSqrt + (-0.182421 + 3.01721 * tbInvSqrt) * dSG);
    if (std::fabs(y) < 1.0) critV = vc0 * squaredRatio(y);
  }
  return critV > 0.0 ? critV / fluid::cubicFeetPerLbmolPerCubicMetrePerKmol : unset;
}

double TwuCorrelation::computePc() {
  // Tc and Vc must be computed first, because the Pc relation scales pc0 by critT/tc0 and
  // vc0/critV.
  if (critP <= 0.0 && computeTc() > 0.0 && computeVc() > 0.0 && computeReferencePc()) {
    const double tb = boilingPoint;
    const double dSG = std::exp(0.5 * (sg0 - gravity)) - 1.0;
    const double y = 2.0 * dSG *
                     ((2.53262 - 46.1955 * tbInvSqrt - 0.00127885 * tb) +
                      (-11.4277 + 252.14 * tbInvSqrt + 0.00230535 * tb) * dSG);
    if (std::fabs(y) < 1.0) critP = pc0 * (critT / tc0) * (vc0 / critV) * squaredRatio(y);
  }
  return critP > 0.0 ? critP / fluid::psiaPerPascal : unset;
}

double TwuCorrelation::computeZc() {
  if (critZ <= 0.0) {
    const double pc = computePc();
    // Zc = Pc Vc/(R Tc), all three already converted to SI units.
    if (pc > 0.0) critZ = pc * computeVc() / (fluid::gasConstant * computeTc());
  }
  return critZ > 0.0 ? critZ : unset;
}
