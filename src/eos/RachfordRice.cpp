// Rachford-Rice: the vapour fraction and the phase compositions for fixed K-values. The
// iteration runs on the distance of V from the nearer pole, so that a vapour fraction close to a
// pole (a phase in trace amount, or a deep negative flash) keeps its precision; the bracket
// between the poles is never left. A component the feed lacks (a trace amount) sets no pole and
// takes no part: it keeps its trace amount in both phases.

#include <algorithm>
#include <cmath>

#include "base/Messages.h"
#include "eos/TwoPhaseFlash.h"
#include "fluid/Tank.h"

using namespace flashlimits;

namespace {

constexpr double epsilonHalf = 1.1102230246251565e-16;  // 2^-53
constexpr double guardFloor = 2.1095373229726e-154;
constexpr int guardLimit = 64;  // frame switches and guards within one step

}  // namespace

// Returns 0 and leaves fractions and compositions untouched when the present K-values are trivial,
// one-sided or out of bounds; 1 when an accepted boundary start ends the solve; the count of
// function evaluations on convergence; and -rachfordRiceLimit with a warning on failure.
int TwoPhaseFlash::rachfordRice(RRResult& out, bool useStart, double trivialSpreadGiven,
                                double tolerance) {
  const double tol = std::max(tolerance, tightTolerance);
  // With no spread given, a tolerance of 1e-12 gives a trivial spread of 1e-4.
  const double sTrivial = trivialSpreadGiven > 0 ? trivialSpreadGiven : std::cbrt(tol);
  double* lnK = s.lnK;
  double* K = s.K;
  const double* z = s.overall.composition;
  double& L = s.liquid.record.fraction;
  double& V = s.vapour.record.fraction;

  auto present = [z](int i) { return EOSolver::isPresent(z[i]); };
  int imin, imax;
  EOSolver::findPresentExtremes(lnK, z, n, imin, imax);
  out.imin = imin;
  out.imax = imax;
  // A spread that is not a number also counts as trivial, because the comparison is negated.
  out.trivial = !(lnK[imax] - lnK[imin] > sTrivial);
  // The shift is applied only when the set's value nearest 0 lies within the trivial spread. For
  // example, if all values are positive and lnK[imin] = 3e-5, subtracting 3e-5 + 2^-53 puts that
  // value at -2^-53, which makes the set two-sided. A set farther off one side returns 0 below.
  if (!out.trivial && (lnK[imin] >= 0 || lnK[imax] <= 0)) {
    // One-sided: move the set so that the value nearest 0 just crosses it.
    const bool positive = lnK[imax] > 0;
    const double nearest = positive ? lnK[imin] : lnK[imax];
    if (std::fabs(nearest) <= sTrivial) {
      const double shift = (positive ? -epsilonHalf : epsilonHalf) - nearest;
      for (int i = 0; i < n; ++i) lnK[i] += shift;
    }
  }
  const double lo = lnK[imin], hi = lnK[imax];
  out.twoSided = (hi > 0 && lo < 0) || (std::fabs(hi) <= sTrivial && std::fabs(lo) <= sTrivial);
  out.inBounds = lo >= EOSolver::minLnK && hi <= EOSolver::maxLnK;
  if (!(out.twoSided && out.inBounds && !out.trivial)) return 0;

  Mark mark(*this);
  double* e = mark.take(n);
  double* invK = mark.take(n);
  double* cFrame[2] = {mark.take(n), mark.take(n)};
  for (int i = 0; i < n; ++i) {
    K[i] = std::exp(lnK[i]);
    invK[i] = 1 / K[i];
    // expm1 keeps K - 1 accurate when ln K is near 0, and every pole and frame offset is built
    // from it.
    e[i] = std::expm1(lnK[i]);
  }
  double* r = out.ratio;
  double* x = s.liquid.composition;
  double* y = s.vapour.composition;

  // Evaluates the Rachford-Rice function at V = 0 (sum z(K-1)) or V = 1 (sum z(K-1)/K). It returns
  // that value with the sum of its term magnitudes (at least 1) as the scale. The slope is -sum
  // z(K-1)^2 at V = 0, and the same with each K-1 divided by K at V = 1.
  auto boundaryCheck = [&](bool atZero, double& slope) {
    double F = 0, A = 0, dF = 0;
    for (int i = 0; i < n; ++i) {
      if (!present(i)) continue;
      const double term = atZero ? z[i] * e[i] : z[i] * e[i] * invK[i];
      const double q = atZero ? e[i] : e[i] * invK[i];
      F += term;
      A += std::fabs(term);
      dF -= z[i] * q * q;
    }
    slope = dF;
    return std::pair<double, double>(F, std::max(A, 1.0));
  };
  auto boundaryResult = [&](bool atZero, double dF) {
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      if (!present(i)) {
        r[i] = 1;
        x[i] = y[i] = z[i];
      } else if (atZero) {
        r[i] = 1;
        x[i] = z[i];
        y[i] = z[i] * K[i];
        sum += y[i];
      } else {
        r[i] = invK[i];
        y[i] = z[i];
        x[i] = z[i] * invK[i];
        sum += x[i];
      }
    }
    double* incipient = atZero ? y : x;
    for (int i = 0; i < n; ++i)
      if (present(i)) incipient[i] /= sum;
    out.slope = -dF;
  };

  int count = 0;
  // A start on a boundary is accepted when the function there is zero within tolerance. Otherwise
  // one Newton step is taken from it, only while the slope is negative, and that step counts as
  // one evaluation.
  if (useStart && L * V == 0) {
    const bool atZero = !(V != 0);
    double dF = 0;
    const auto [F, scale] = boundaryCheck(atZero, dF);
    if (std::fabs(F) <= scale * tol) {
      V = atZero ? 0 : 1;
      L = 1 - V;
      boundaryResult(atZero, dF);
      return 1;
    }
    count = 1;
    if (dF < 0) {
      const double dV = -F / dF;
      V += dV;
      L -= dV;
    }
  }

  // The poles are the V where 1 + V(K-1) = 0. For ln K = ln 3 and ln 0.5, e is 2 and -0.5, so
  // pLeft = -0.5, pRight = 2 and W = 2.5.
  const double pLeft = -1 / e[imax];
  const double pRight = -1 / e[imin];
  const double W = pRight - pLeft;
  const int poles[2] = {imax, imin};
  bool cMade[2] = {false, false};
  bool estimated[2] = {false, false};
  // Frame 0 measures t = V - pLeft in [0, W]; frame 1 measures t = V - pRight in [-W, 0].
  double recLo[2] = {0, -W};
  double recHi[2] = {W, 0};
  // c is built so that 1 + V e_i equals e_i t + c_i in the frame. The pole's own c is exactly 0,
  // so its term is 1/t without cancellation. K_i - K_p equals e_i - e_p and is used when the
  // pole's K is far from 1.
  auto makeC = [&](int frame) {
    if (cMade[frame]) return;
    const int p = poles[frame];
    const double f = -1 / e[p];
    double* c = cFrame[frame];
    if (std::fabs(lnK[p]) < ln2)
      for (int i = 0; i < n; ++i) c[i] = (e[i] - e[p]) * f;
    else
      for (int i = 0; i < n; ++i) c[i] = (K[i] - K[p]) * f;
    c[p] = 0;
    cMade[frame] = true;
  };

  int frame;
  double sigma, t;
  if (V <= (pLeft + pRight) / 2) {
    frame = 0;
    sigma = 1;
    t = V - pLeft;
  } else {
    frame = 1;
    sigma = -1;
    // Algebraically this is V - pRight, computed through L so that precision is kept when L is
    // small.
    t = -pRight * K[imin] - L;
  }
  makeC(frame);
  double bLo = recLo[frame], bHi = recHi[frame];
  auto nearEnd = [&] { return sigma > 0 ? bLo : bHi; };
  auto farEnd = [&] { return sigma > 0 ? bHi : bLo; };

  double F = 0, dF = -1;
  bool converged = false;
  for (;;) {
    for (int guard = 0; guard < guardLimit; ++guard) {
      // A t past slightly more than half of W is nearer the other pole. It is re-expressed there,
      // and the bracket is intersected with the one recorded for that frame.
      if (sigma * t > 0.501 * W) {
        const double shift = sigma * W;  // the other pole in this frame
        recLo[frame] = bLo;
        recHi[frame] = bHi;
        t -= shift;
        double newLo = bLo - shift, newHi = bHi - shift;
        frame = 1 - frame;
        sigma = -sigma;
        newLo = std::max(newLo, recLo[frame]);
        newHi = std::min(newHi, recHi[frame]);
        bLo = newLo;
        bHi = newHi;
        makeC(frame);
      }
      const double* c = cFrame[frame];
      // On first reaching the pole side, F is approximated as S0/t - S1: the pole terms exactly,
      // the others at t = 0. Its root S0/S1 is used when it falls within the bracket; otherwise
      // the far end is used.
      if (!estimated[frame] && sigma * (t - nearEnd()) <= 0) {
        estimated[frame] = true;
        double S0 = 0, S1 = 0;
        for (int i = 0; i < n; ++i) {
          if (!present(i)) continue;
          if (c[i] == 0)
            S0 += z[i];
          else
            S1 -= z[i] * e[i] / c[i];
        }
        const double far = farEnd();
        t = sigma * (S1 - S0 / far) > 0 ? S0 / S1 : far;
      }
      const double nearV = nearEnd(), farV = farEnd();
      // A t outside the open bracket is replaced by the geometric mean of the ends. When the near
      // end is 0, a far end of 0.1 gives t = ±0.01, and a far end above 4 gives its square root.
      if (sigma * (t - nearV) <= 0 || sigma * (t - farV) >= 0) {
        if (nearV != 0) {
          t = sigma * std::sqrt(std::fabs(nearV)) * std::sqrt(std::fabs(farV));
        } else {
          const double a = std::fabs(farV);
          if (a > 4)
            t = sigma * std::sqrt(a);
          else if (a > guardFloor && a < 0.5)
            t = a * farV;
          else
            t = 0.5 * farV;
        }
      }
      if (!(sigma * t > 0.501 * W)) break;
    }

    const double* c = cFrame[frame];
    double A = 0;
    F = 0;
    dF = 0;
    for (int i = 0; i < n; ++i) {
      if (!present(i)) continue;
      const double q = e[i] / (e[i] * t + c[i]);
      const double zq = z[i] * q;
      F += zq;
      A += std::fabs(zq);
      dF -= zq * q;
    }
    ++count;
    // Convergence is relative to the sum of the term magnitudes, so a large cancelling sum is not
    // judged against 1.
    if (std::fabs(F) <= A * tol) {
      converged = true;
      break;
    }
    if (count >= rachfordRiceLimit) break;
    // F falls as t rises, so a positive F puts the root above t. F = 0 closes both ends.
    if (F >= 0) bLo = t;
    if (F <= 0) bHi = t;
    recLo[frame] = bLo;
    recHi[frame] = bHi;

    // The Newton step is applied as a ratio to t. A step of at least t's size jumps to a bracket
    // end. A step away from the pole is shrunk using the distance to the other pole, t2, and to
    // first order equals t - step.
    const double step = F / dF;
    const double ratio = step / t;
    if (ratio == 0 || !std::isfinite(ratio)) {
      t = nearEnd();
    } else if (std::fabs(ratio) >= 1) {
      t = ratio < 0 ? farEnd() : nearEnd();
    } else if (ratio > 0) {
      t = (1 - ratio) * t;
    } else {
      const double t2 = sigma * W;
      t = t / (1 + ratio / (1 + step / (t - t2)));
    }
  }

  int result = count;
  if (!converged) {
    s.errors->addWarning("Rachford-Rice convergence failed during phase split calculations");
    result = -rachfordRiceLimit;
  }
  const int p = poles[frame];
  const double pole = frame == 0 ? pLeft : pRight;
  V = t + pole;
  // This equals 1 - V, computed from t so that a small L keeps its digits.
  L = -pole * K[p] - t;
  out.slope = -dF;
  // With tol = 1e-10, a product below -1e10 is flagged trivial and no compositions are written.
  if (L * V < -1 / tol) {
    out.trivial = true;
    return result;
  }
  // A converged point within relativeTolerance of a boundary snaps to the nearer end, V = 0 when V
  // < L, if the function vanishes there within tolerance.
  if (useStart && L * V != 0 && std::fabs(L * V) <= relativeTolerance) {
    const bool atZero = !(V >= L);
    double slopeEnd = 0;
    const auto [Fend, scale] = boundaryCheck(atZero, slopeEnd);
    if (std::fabs(Fend) <= scale * tol) {
      V = atZero ? 0 : 1;
      L = 1 - V;
      out.slope = -slopeEnd;
    }
  }

  const double* c = cFrame[frame];
  double sumX = 0, sumY = 0;
  for (int i = 0; i < n; ++i) {
    if (!present(i)) {
      r[i] = 1;
      x[i] = y[i] = z[i];
    } else if (V == 0) {
      r[i] = 1;
      x[i] = z[i];
      y[i] = z[i] * K[i];
    } else if (L == 0) {
      r[i] = invK[i];
      y[i] = z[i];
      x[i] = z[i] * invK[i];
    } else {
      r[i] = 1 / (e[i] * t + c[i]);
      x[i] = r[i] * z[i];
      y[i] = K[i] * x[i];
    }
    // The negated test also clamps a composition that is not a number, and it marks the result out
    // of bounds.
    if (!(x[i] > compositionFloor) || !(y[i] > compositionFloor)) {
      x[i] = std::max(x[i], compositionFloor);
      y[i] = std::max(y[i], compositionFloor);
      out.inBounds = false;
    }
    sumX += x[i];
    sumY += y[i];
  }
  // Each phase is renormalised only when its sum is off by more than tightTolerance.
  if (std::fabs(sumX - 1) > tightTolerance)
    for (int i = 0; i < n; ++i) x[i] /= sumX;
  if (std::fabs(sumY - 1) > tightTolerance)
    for (int i = 0; i < n; ++i) y[i] /= sumY;
  return result;
}
