#include "fluid/GammaDis.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "base/Messages.h"

namespace {

constexpr int betaRoundLimit = 100;
// Relative tolerance of the scale iteration on the mean above the bound (about 1000 epsilons).
constexpr double betaTolerance = 2.220446049250313e-13;
constexpr int seriesTermLimit = 10000;
constexpr int fractionTermLimit = 10000;
// Relative convergence of the continued fraction (ten epsilons).
constexpr double fractionTolerance = 2.220446049250313e-15;
// Density reported at the origin when alpha < 1, where the true density is infinite: 2^52.
constexpr double densityAtPole = 4503599627370496.0;
// -ln of the smallest normal double: e^(-x) underflows beyond it.
constexpr double underflowExponent = 708.3964185322641;
// A cumulative fraction this close to 1 takes everything down to the lowest bound.
constexpr double wholeFraction = 0.9999999900000001;
constexpr int boundStepLimit = 50;
constexpr double boundResidualTolerance = 1e-8;
constexpr double boundBracketWidth = 1e-6;

void warn(ErrorList* errors, const std::string& text) {
  if (errors) errors->addWarning(text);
}

}  // namespace

double logGamma(double x) { return std::lgamma(x); }

GammaDis::GammaDis(ErrorList* errors, double shape, double average, double bound, double origin)
    : alpha(shape), beta(0), averageMW(average), boundMW(bound), originMW(origin),
      lnGammaAlpha(0), alphaBeta(0) {
  // Written so that a NaN fails.
  if (!(alpha > 0 && averageMW > 0 && averageMW > originMW && averageMW > boundMW))
    throw BadGamma();
  lnGammaAlpha = logGamma(alpha);

  if (boundMW <= originMW) {
    // The bound cuts nothing off: the mean of the whole distribution is the average.
    beta = (averageMW - originMW) / alpha;
    integrate(atBound, errors, boundMW);
  } else if (alpha == 1) {
    // Exponential: memoryless, so the part above the bound has the mean bound + beta.
    beta = averageMW - boundMW;
    integrate(atBound, errors, boundMW);
  } else {
    beta = (averageMW - boundMW) / alpha;
    integrate(atBound, errors, boundMW);
    const double target = averageMW - originMW;
    const double tolerance = betaTolerance * target;
    bool converged = false;
    for (int round = 0; round < betaRoundLimit; ++round) {
      const double q0 = atBound.upperMoles;
      const double q1 = atBound.upperMoment;
      if (q0 <= 0 || q1 <= 0) {
        beta *= 2;  // nothing left above the bound: the scale is far too small
      } else {
        // g * beta is the mean of M - originMW above the bound.
        const double g = alpha * q1 / q0;
        const double residual = g * beta - target;
        if (std::fabs(residual) <= tolerance) {
          converged = true;
          break;
        }
        const double slope = g * ((atBound.upperMomentSlope / q1 - atBound.upperMolesSlope / q0) *
                                      (boundMW - originMW) -
                                  1);
        const double step = residual / slope;
        beta += std::max(-beta / 2, std::min(step, beta));
      }
      integrate(atBound, errors, boundMW);
    }
    if (!converged) {
      std::ostringstream text;
      text << "\"Beta\" parameter iterations failed to converge (alpha = " << alpha
           << ", ZMW = " << originMW << ", BMW = " << boundMW << ", AMW = " << averageMW << ")";
      warn(errors, text.str());
    }
  }

  alphaBeta = alpha * beta;
  if (atBound.upperMoles != 0) inverseMolesAboveBound = 1 / atBound.upperMoles;
  const double mass = massAbove(atBound);
  if (mass != 0) inverseMassAboveBound = 1 / mass;
}

void GammaDis::integrate(GammaIntegrals& out, ErrorList* errors, double M) const {
  const double t = M - originMW;
  if (t <= 0) {
    out.lowerMoles = out.lowerMoment = 0;
    out.upperMoles = out.upperMoment = 1;
    out.lowerMomentSlope = 0;
    out.upperMomentSlope = -0.0;
    out.lowerMolesSlope = alpha > 1 ? 0 : alpha == 1 ? 1 / beta : densityAtPole;
    out.upperMolesSlope = -out.lowerMolesSlope;
    return;
  }

  const double x = t / beta;
  double f;
  if (alpha == 1) {
    const double e = std::exp(-x);
    out.upperMoles = e;
    out.upperMoment = (1 + x) * e;
    out.lowerMoles = 1 - out.upperMoles;
    out.lowerMoment = 1 - out.upperMoment;
    f = e / beta;
  } else {
    const double g = std::exp(alpha * std::log(x) - lnGammaAlpha - x);
    bool failed = false;
    if (x < alpha + 1) {
      // Series of P(alpha + 1, x) / g; terms go in pairs so that the test for an unchanged sum
      // is not fooled by one term that happens to round away.
      double term = x / (alpha * (alpha + 1));
      double sum = term;
      for (int k = 2;; k += 2) {
        if (k > seriesTermLimit) {
          failed = true;
          break;
        }
        const double before = sum;
        term *= x / (alpha + k);
        sum += term;
        term *= x / (alpha + k + 1);
        sum += term;
        if (sum == before) break;
      }
      out.lowerMoment = g * sum;
      out.lowerMoles = g / alpha + out.lowerMoment;
      out.upperMoles = 1 - out.lowerMoles;
      out.upperMoment = 1 - out.lowerMoment;
    } else {
      // Continued fraction of Q(alpha, x) / g by renormalised three-term recurrences.
      double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, G = 0;
      failed = true;
      for (int n = 1; n <= fractionTermLimit; ++n) {
        const double an = n - alpha;
        a0 = (a1 + an * a0) * fac;
        b0 = (b1 + an * b0) * fac;
        const double anf = n * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0) {
          fac = 1 / a1;
          const double next = b1 * fac;
          const bool done = std::fabs(next - G) <= fractionTolerance * std::fabs(next);
          G = next;
          if (done) {
            failed = false;
            break;
          }
        }
      }
      out.upperMoles = g * G;
      out.upperMoment = out.upperMoles + g / alpha;
      out.lowerMoles = 1 - out.upperMoles;
      out.lowerMoment = 1 - out.upperMoment;
    }
    if (failed) warn(errors, "Gamma function integration failed to converge");
    f = g / t;
  }
  out.lowerMolesSlope = f;
  out.upperMolesSlope = -f;
  out.lowerMomentSlope = x / alpha * f;
  out.upperMomentSlope = -(x / alpha * f);
}

void GammaDis::split(const double* lowerMWs, double* moleFractions, double* MWs, int n,
                     ErrorList* errors) const {
  auto boundOf = [&](int k) { return std::max(lowerMWs[k], boundMW); };
  GammaIntegrals prev = atBound;
  if (boundOf(0) > boundMW) integrate(prev, errors, boundOf(0));
  GammaIntegrals cur;
  for (int k = 0; k + 1 < n; ++k) {
    integrate(cur, errors, boundOf(k + 1));
    // Differences are taken on the side of the smaller shares, where they keep their digits.
    const double dN = cur.upperMoles < 0.5 ? prev.upperMoles - cur.upperMoles
                                           : cur.lowerMoles - prev.lowerMoles;
    const double dM = cur.upperMoment < 0.5 ? prev.upperMoment - cur.upperMoment
                                            : cur.lowerMoment - prev.lowerMoment;
    moleFractions[k] = dN * inverseMolesAboveBound;
    MWs[k] = dN != 0 ? originMW + alphaBeta * dM / dN : (lowerMWs[k] + lowerMWs[k + 1]) / 2;
    prev = cur;
  }
  const int last = n - 1;
  moleFractions[last] = prev.upperMoles * inverseMolesAboveBound;
  MWs[last] = prev.upperMoles != 0 ? originMW + alphaBeta * prev.upperMoment / prev.upperMoles
                                   : boundOf(last);
}

void GammaDis::findBoundsForAmounts(const double* amounts, double* otherAmounts,
                                    double* lowerMWs, double* MWs, int n, bool massBasis,
                                    ErrorList* errors) const {
  const double topMW = originMW + underflowExponent * beta;
  const double lowest = std::max({originMW, boundMW, 0.0});

  auto share = [&](double moles, double mass) {
    return massBasis ? mass * inverseMassAboveBound : moles * inverseMolesAboveBound;
  };
  auto otherShare = [&](double moles, double mass) {
    return massBasis ? moles * inverseMolesAboveBound : mass * inverseMassAboveBound;
  };

  GammaIntegrals at;
  double atMW = 0;
  bool evaluated = false;
  auto evaluate = [&](double M) {
    if (evaluated && M == atMW) return;
    integrate(at, errors, M);
    atMW = M;
    evaluated = true;
  };

  double cumulative = 0;
  double prevBound = topMW, prevMoles = 0, prevMass = 0;
  for (int k = n - 1; k >= 1; --k) {
    cumulative += amounts[k];
    double B, moles, mass;
    if (cumulative >= wholeFraction) {
      B = lowest;
      moles = atBound.upperMoles;
      mass = massAbove(atBound);
    } else if (cumulative <= 0) {
      B = topMW;
      evaluate(topMW);
      moles = at.upperMoles;
      mass = massAbove(at);
    } else {
      // Newton on r(M) = ln(F(M) / C), F the share above M, kept inside a shrinking bracket.
      double lower = lowest, upper = prevBound, M = prevBound;
      bool stopped = false;
      for (int step = 0; step < boundStepLimit; ++step) {
        evaluate(M);
        const double F = share(at.upperMoles, massAbove(at));
        const double slope =
            share(at.upperMolesSlope, originMW * at.upperMolesSlope + alphaBeta * at.upperMomentSlope);
        const double r = std::log(F / cumulative);
        if (std::fabs(r) <= boundResidualTolerance || upper - lower <= boundBracketWidth) {
          stopped = true;
          break;
        }
        double next = M - F * r / slope;
        if (next >= upper)
          next = (M + upper) / 2;
        else if (!(next > lower))  // also when F underflowed and the step is not a number
          next = (M + lower) / 2;
        if (r > 0)
          lower = M;
        else
          upper = M;
        if (step + 1 < boundStepLimit) M = next;
      }
      if (!stopped) warn(errors, "MW boundary iterations failed to converge");
      B = atMW;
      moles = at.upperMoles;
      mass = massAbove(at);
    }
    const double dN = moles - prevMoles;
    const double dM = mass - prevMass;
    otherAmounts[k] = otherShare(dN, dM);
    lowerMWs[k] = B;
    MWs[k] = dN != 0 ? dM / dN : (prevBound + B) / 2;
    prevBound = B;
    prevMoles = moles;
    prevMass = mass;
  }
  const double dN = atBound.upperMoles - prevMoles;
  const double dM = massAbove(atBound) - prevMass;
  otherAmounts[0] = otherShare(dN, dM);
  lowerMWs[0] = boundMW;
  MWs[0] = dN != 0 ? dM / dN : prevBound;
}
