// The phase split: the K-values of a liquid-vapour equilibrium from a start vector. Runs of plain
// substitution with an accelerated step after every fourth, extrapolation while a phase's Gibbs
// curvature along the split is not positive, Newton steps near the solution; every point must
// not raise the Gibbs energy (else the step is halved), and a split that converges to a higher
// Gibbs energy than the feed's is restarted from the feed with one phase dropped.

#include <algorithm>
#include <cmath>

#include "base/LinearAlgebra.h"
#include "base/Messages.h"
#include "eos/TwoPhaseFlash.h"

using namespace flashlimits;

namespace {

constexpr double amountFloor = 1.4916681462400413e-154;  // 2^-511
constexpr double newtonGrowth = 25;                      // an extreme ln K may grow 26-fold
constexpr double newtonReversal = 5;                     // or change sign to 4 times its size
constexpr double capLimit = 0.0070693687709366;          // sqrt(trivial x start spread)

enum class StepKind { substitution, extrapolation, newton };

double dot(const double* a, const double* b, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// y = A x for a packed symmetric A.
void packedMultiply(const double* a, const double* x, double* y, int n) {
  // The lower triangle is stored by rows, with row i starting at i(i+1)/2. Each off-diagonal entry
  // is used twice: once for row i and once for the mirrored row j.
  for (int i = 0; i < n; ++i) y[i] = 0;
  for (int i = 0; i < n; ++i) {
    const double* row = a + static_cast<std::size_t>(i) * (i + 1) / 2;
    double sum = 0;
    for (int j = 0; j < i; ++j) {
      sum += row[j] * x[j];
      y[j] += row[j] * x[i];
    }
    y[i] += sum + row[i] * x[i];
  }
}

// A component the feed lacks keeps its trace amount in both phases whatever its K-value, so the
// K-value is no unknown of the split: it is the ratio of its fugacity coefficients in the two
// phases, bounded as Rachford-Rice bounds the others. Left to the steps, the Newton step's
// material-balance terms (which assume y = K x) once drove its ln K into the millions, the split
// off its solution and a K-value of "inf" into the report.
void followAbsentComponents(const double* z, const double* lnPhiL, const double* lnPhiV,
                            double* lnK, double* K, int n) {
  for (int i = 0; i < n; ++i) {
    if (EOSolver::isPresent(z[i])) continue;
    lnK[i] = std::clamp(lnPhiL[i] - lnPhiV[i], EOSolver::minLnK, EOSolver::maxLnK);
    K[i] = std::exp(lnK[i]);
  }
}

}  // namespace

// Returns true for a non-trivial split. gibbsChange then gets its Gibbs energy G (otherwise 0),
// and gibbsTolerance gets T. Each pass of the loop evaluates a point, accepts or halves it, forms
// residuals, may restart, then chooses, limits and applies a step.
bool TwoPhaseFlash::splitTwoPhase(double* gibbsChange, double* gibbsTolerance) {
  Mark mark(*this);
  const std::size_t packed = static_cast<std::size_t>(n) * (n + 1) / 2;
  double* step = mark.take(n);
  // The three residual buffers are the current one and the two before it, which the accelerated
  // substitution needs.
  double* residual[3] = {mark.take(n), mark.take(n), mark.take(n)};
  double* ratio = mark.take(n);
  double* lnx = mark.take(n);
  double* lny = mark.take(n);
  double* d = mark.take(n);
  double* u = mark.take(n);
  double* v = mark.take(n);
  double* sol = mark.take(n);
  double* uh = mark.take(n);
  double* vh = mark.take(n);
  double* ev = mark.take(n);
  double* fv = mark.take(n);
  double* cd = mark.take(n);
  double* phiL = mark.take(packed);
  double* phiV = mark.take(packed);
  double* H = mark.take(packed);
  std::fill(step, step + n, 0.0);
  for (double* r : residual) std::fill(r, r + n, 0.0);

  *gibbsChange = 0;
  *gibbsTolerance = gibbsScale;
  const EOS& eos = *s.eos;
  double* lnK = s.lnK;
  double* K = s.K;
  const double* z = s.overall.composition;
  double& L = s.liquid.record.fraction;
  double& V = s.vapour.record.fraction;
  const double* x = s.liquid.composition;
  const double* y = s.vapour.composition;
  const double* lnPhiF = s.overall.lnPhi;
  const int overallCode = s.overall.record.rootCode;
  // The overall root code goes to the larger phase and its negation to the other.
  const int hintL = L >= V ? overallCode : -overallCode;
  const int hintV = -hintL;

  bool useStart = true;
  int halvings = 0, points = 0, runs = 0, extrapolationsLeft = 3, restartsLeft = 2;
  double G0 = sentinel, m0 = 0, tau = convergenceScale, previousMax = 0;
  StepKind last = StepKind::substitution;
  // Once set, twoRoots stays set, and at the end it raises the effective levels.
  bool twoRoots = std::abs(overallCode) == 2;
  bool firstPoint = true;
  bool converged = false, endedInvalid = false, lastRRBad = false;
  double G = 0, T = gibbsScale, m = 0, capL = sentinel, capV = sentinel, spread = 0;
  double gmax = 0, mumax = 0, R = 1, Sx = 0, Sy = 0, Mx = 0, My = 0;
  bool positive = false;
  RRResult rr;
  rr.ratio = ratio;

  AbsLnRoot lnRhoFeed, lnRhoLiquid, lnRhoVapour;

  auto solvePhase = [&](SolverPhase& phase, int entry, int previous) {
    int code = entry, cls = 0;
    eos.solveZFactor(*phase.cParms, &code, &cls, previous);
    phase.record.rootCode = code;
    phase.record.phaseClass = cls;
  };
  // Only the pointers are cycled, so the oldest buffer becomes residual[0] and is overwritten by
  // the next residual.
  auto rotate = [&] {
    double* oldest = residual[2];
    residual[2] = residual[1];
    residual[1] = residual[0];
    residual[0] = oldest;
  };

  for (;;) {
    // --- evaluate the point
    rachfordRice(rr, useStart, trivialSpread, 0);
    spread = lnK[rr.imax] - lnK[rr.imin];
    // A bad Rachford-Rice result gives G = m = sentinel, while a merely trivial one gives 0; both
    // end the loop once the point is accepted.
    lastRRBad = !rr.twoSided || !rr.inBounds;
    const bool invalid = lastRRBad || rr.trivial;
    positive = false;
    if (invalid) {
      G = m = lastRRBad ? sentinel : 0;
      if (firstPoint) s.effectiveTest1 = 3;
    } else {
      positive = V * L > 0;
      eos.setComposition(*s.liquid.cParms, x);
      eos.setComposition(*s.vapour.cParms, y);
      solvePhase(s.liquid, 0, hintL);
      solvePhase(s.vapour, 0, hintV);
      const int cl = s.liquid.record.rootCode, cv = s.vapour.record.rootCode;
      // When both codes are positive and sum to at least 3, one phase is solved again with entry
      // -1 and no hint. That is the vapour if the liquid has one root (codes 1 and 2), or if both
      // have two roots and L > V; otherwise it is the liquid.
      if (cl > 0 && cv > 0 && cl + cv >= 3) {
        if (cl == 1 || (cl == cv && L > V))
          solvePhase(s.vapour, -1, 0);
        else
          solvePhase(s.liquid, -1, 0);
      }
      eos.computeLnPhi(*s.liquid.cParms, s.liquid.lnPhi);
      eos.computeLnPhi(*s.vapour.cParms, s.vapour.lnPhi);
      followAbsentComponents(z, s.liquid.lnPhi, s.vapour.lnPhi, lnK, K, n);
      *s.splitCount += 2;
      if (std::abs(s.liquid.record.rootCode) == 2 || std::abs(s.vapour.record.rootCode) == 2)
        twoRoots = true;

      // The logs are taken on whichever side spans the smaller range between the extreme
      // components, and the other side is derived through ln K.
      const double a = std::log(ratio[rr.imin] / ratio[rr.imax]);
      const bool fromLiquid = std::fabs(a) <= std::fabs(spread - a);
      for (int i = 0; i < n; ++i) {
        if (fromLiquid) {
          lnx[i] = std::log(ratio[i]);
          lny[i] = lnK[i] + lnx[i];
        } else {
          lny[i] = std::log(K[i] * ratio[i]);
          lnx[i] = lny[i] - lnK[i];
        }
      }
      const double lnRhoF = lnRhoFeed(s.overall.cParms->selectedRoot);
      double tpdL = 0, tpdV = 0, sumL = 0, sumV = 0;
      const double* lpL = s.liquid.lnPhi;
      const double* lpV = s.vapour.lnPhi;
      for (int i = 0; i < n; ++i) {
        tpdL += x[i] * (lnx[i] + lpL[i] - lnPhiF[i]);
        tpdV += y[i] * (lny[i] + lpV[i] - lnPhiF[i]);
        sumL += x[i] * (std::fabs(lpL[i]) + std::fabs(lnPhiF[i]) + std::fabs(lnx[i]));
        sumV += y[i] * (std::fabs(lpV[i]) + std::fabs(lnPhiF[i]) + std::fabs(lny[i]));
      }
      const double lnRhoL = lnRhoLiquid(s.liquid.cParms->selectedRoot);
      const double lnRhoV = lnRhoVapour(s.vapour.cParms->selectedRoot);
      const double tolL = gibbsScale * (lnRhoL + lnRhoF + 1 + sumL);
      const double tolV = gibbsScale * (lnRhoV + lnRhoF + 1 + sumV);
      // The form !(|tpd| > tol) also zeroes a NaN tpd.
      if (!(std::fabs(tpdL) > tolL)) tpdL = 0;
      if (!(std::fabs(tpdV) > tolV)) tpdV = 0;
      // G is formed only when both fractions are nonzero and of the same sign.
      G = positive ? (L * tpdL - smallestNormal) + V * tpdV : 0;
      T = std::fabs(L) * tolL + std::fabs(V) * tolV;
      m = std::min(tpdL, tpdV);
      // A cap keeps its tpd only when that phase's log span exceeds capLimit; otherwise the
      // sentinel leaves it out of minCap.
      capL = std::fabs(a) > capLimit ? tpdL : sentinel;
      capV = std::fabs(spread - a) > capLimit ? tpdV : sentinel;
    }
    firstPoint = false;

    // --- acceptance
    bool accepted = true;
    if (halvings > 0) {
      --halvings;
      // After a step, up to three evaluations are tested. For example, with G0 = -0.01 and T ≈ 0,
      // the bound is -0.01 + 0.01 × 0.0195 = -0.009805, so G = -0.0095 is rejected.
      accepted = (G0 >= -smallestNormal || positive) && (m <= 0 || m0 >= 0) &&
                 G <= T + G0 + 0.01 * (std::fabs(G) + std::fabs(G0));
    }
    // Each rejection halves the step and moves lnK back by that half. After three rejections the
    // point at 1/8 of the step is accepted untested.
    if (!accepted) {
      for (int i = 0; i < n; ++i) {
        step[i] *= 0.5;
        lnK[i] -= step[i];
      }
      ++points;
      runs = 0;
      useStart = false;
      continue;
    }
    // G0 records G only for same-sign points.
    G0 = positive ? G : sentinel;
    if (invalid) {
      if (!rr.inBounds)
        s.errors->addError("K-Values went out of bounds during phase split calculations");
      endedInvalid = true;
      break;
    }

    // --- residuals and convergence
    double* g = residual[0];
    const double* lpL = s.liquid.lnPhi;
    const double* lpV = s.vapour.lnPhi;
    Sx = Sy = Mx = My = gmax = mumax = 0;
    for (int i = 0; i < n; ++i) {
      // This is the equal-fugacity residual. Absent components get a residual but stay out of the
      // sums and maxima; their g is zero unless their ln K was clamped.
      g[i] = lpL[i] - lpV[i] - lnK[i];
      if (!EOSolver::isPresent(z[i])) continue;
      const double mu = std::fabs(lpL[i]) + std::fabs(lpV[i]) + std::fabs(lnK[i]);
      Sx += x[i] * g[i];
      Sy += y[i] * g[i];
      Mx += x[i] * mu;
      My += y[i] * mu;
      gmax = std::max(gmax, std::fabs(g[i]));
      mumax = std::max(mumax, mu);
    }
    R = lnRhoLiquid(s.liquid.cParms->selectedRoot) +
        lnRhoVapour(s.vapour.cParms->selectedRoot) + 1;
    const double minLV = std::min(L, V);
    const double minCap = std::min(capL, capV);
    // Convergence also needs both fractions positive or no negative cap.
    converged = gmax <= convergenceScale * (mumax + R) + eos.getRootError(*s.liquid.cParms) +
                            eos.getRootError(*s.vapour.cParms) &&
                (minLV > 0 || minCap >= 0);

    // --- restart from the feed
    if (restartsLeft > 0 && G >= 0 && minLV != 0 &&
        ((minLV > 0 && converged) || (minCap < 0 && (minLV < 0 || converged)))) {
      double D = std::fabs(V) * capV - std::fabs(L) * capL;
      if (D == 0) D = V - L;
      if (D > 0) {
        for (int i = 0; i < n; ++i) lnK[i] = -std::log(ratio[i]);
        L = 0;
        V = 1;
        s.vapour.record.rootCode = overallCode;
      } else {
        for (int i = 0; i < n; ++i) lnK[i] += std::log(ratio[i]);
        L = 1;
        V = 0;
        s.liquid.record.rootCode = overallCode;
      }
      --restartsLeft;
      halvings = 0;
      runs = 0;
      ++points;
      useStart = true;
      converged = false;
      m0 = m;
      previousMax = gmax;
      // Clearing the step with halvings at 0 keeps the restart point from being tested against the
      // Gibbs energy from before the restart.
      std::fill(step, step + n, 0.0);
      rotate();
      continue;
    }

    // The points count includes halvings and restarts.
    if (converged || points >= splitPointLimit) break;

    // --- choose the step
    bool curvature;
    // Curvature is forced after an extrapolation and skipped inside a substitution run. Otherwise
    // it is tested when a cap is negative or the residual is already small.
    if (last == StepKind::extrapolation)
      curvature = true;
    else if (runs > 0)
      curvature = false;
    else
      curvature = minCap < 0 || gmax <= 0.001 * (mumax + R);

    bool newton = false, substitution = !curvature;
    if (curvature) {
      eos.computeDLnPhiDN(*s.liquid.cParms, phiL);
      eos.computeDLnPhiDN(*s.vapour.cParms, phiV);
      for (int i = 0; i < n; ++i) d[i] = y[i] - x[i];
      packedMultiply(phiL, d, u, n);
      packedMultiply(phiV, d, v, n);
      for (int i = 0; i < n; ++i) {
        // Using expm1 keeps K - 1 accurate near K = 1. QL and QV are the curvatures of the liquid
        // and vapour along d = y - x.
        const double km1 = std::expm1(lnK[i]);
        u[i] += km1;
        v[i] += km1 / K[i];
      }
      const double QL = dot(d, u, n), QV = dot(d, v, n);
      // Positive curvature in both phases leads to Newton. Once extrapolations are used up, a
      // non-positive curvature falls back to substitution.
      if (extrapolationsLeft == 0 || (QL > 0 && QV > 0)) {
        if (last == StepKind::extrapolation) --extrapolationsLeft;
        if (QL > 0 && QV > 0)
          newton = true;
        else
          substitution = true;
      } else {
        // a and b move y and x along d. Each is 1 where its curvature is not positive and 0 where
        // its Sx or Sy is within tolerance; they are then clamped and capped so no amount falls
        // below half. For example, xi = 0.1, di = 0.4 and b = 2 gives b = 0.125, so xi - b·di =
        // 0.05.
        double a = !(QV > 0) ? 1 : (std::fabs(Sx) > gibbsScale * (Mx + R) ? -Sx : 0) / QV;
        double b = !(QL > 0) ? 1 : (std::fabs(Sy) > gibbsScale * (My + R) ? Sy : 0) / QL;
        a = std::clamp(a, -0.5, 2.0);
        b = std::clamp(b, -0.5, 2.0);
        for (int i = 0; i < n; ++i) {
          const double xi = std::max(x[i], amountFloor), yi = std::max(y[i], amountFloor);
          const double di = yi - xi;
          if (0.5 * xi < b * di) b = 0.5 * xi / di;
          if (0.5 * yi < -a * di) a = -0.5 * yi / di;
        }
        // When both factors are negligible, the Newton step is used instead.
        if (std::max(std::fabs(a), std::fabs(b)) > relativeTolerance) {
          for (int i = 0; i < n; ++i) {
            const double xi = std::max(x[i], amountFloor), yi = std::max(y[i], amountFloor);
            const double di = yi - xi;
            step[i] = std::log((yi + a * di) / (xi - b * di)) - lnK[i];
          }
          runs = 0;
          last = StepKind::extrapolation;
        } else {
          if (last == StepKind::extrapolation) --extrapolationsLeft;
          newton = true;
        }
      }
    }

    if (newton) {
      newton = false;
      const double VL = V * L;
      // Row i's diagonal sits at i(i+1)/2 + i = i(i+3)/2; for example i = 2 gives index 5.
      for (std::size_t k = 0; k < packed; ++k) H[k] = V * phiL[k] + L * phiV[k];
      for (int i = 0; i < n; ++i) {
        cd[i] = 1 / (y[i] * ratio[i]);
        H[static_cast<std::size_t>(i) * (i + 3) / 2] += cd[i];
      }
      double minPivot = 0, minAbsPivot = 0;
      factorPackedSymmetric(H, &minPivot, &minAbsPivot, n);
      // Newton is skipped when the smallest absolute pivot is below pivotFloor, or when V·L ≥ 0
      // and the most negative pivot exceeds the smallest absolute one in size.
      if (minAbsPivot > pivotFloor && !(VL >= 0 && minPivot < -minAbsPivot)) {
        int P = 0;
        for (int i = 0; i < n; ++i) {
          ev[i] = d[i] * x[i] / z[i];
          fv[i] = d[i] * y[i] / z[i];
          // P counts the components held mostly by the vapour. It decides which of the two
          // correction right-hand sides must be solved.
          P += std::fabs(V * y[i]) > std::fabs(L * x[i]) ? 1 : 0;
        }
        // The right-hand sides share one sweep of the factor.
        double* rhs[3] = {sol, nullptr, nullptr};
        int count = 1;
        std::copy(g, g + n, sol);
        if (P < n) {
          std::copy(u, u + n, uh);
          rhs[count++] = uh;
        }
        if (P > 0) {
          std::copy(v, v + n, vh);
          rhs[count++] = vh;
        }
        solvePackedSymmetric(H, rhs, count, n);
        double S = 0;
        for (int i = 0; i < n; ++i) S += sol[i];
        double su = 1, sv = -1;
        if (P < n) {
          su = 0;
          for (int i = 0; i < n; ++i) {
            su += uh[i];
            fv[i] -= uh[i];
          }
        }
        if (P > 0) {
          sv = 0;
          for (int i = 0; i < n; ++i) {
            sv += vh[i];
            ev[i] -= vh[i];
          }
        }
        if (VL >= 0) {
          su = std::fabs(su);
          sv = -std::fabs(sv);
        }
        double cu = 0, cv = 0;
        // A near-zero S drops both corrections and halves tau, tightening the next test; any
        // larger S resets tau.
        if (std::fabs(S) <= tau) {
          tau *= 0.5;
        } else {
          cu = std::fabs(su) > tau ? S / su : 0;
          cv = std::fabs(sv) > tau ? S / sv : 0;
          tau = convergenceScale;
        }
        for (int i = 0; i < n; ++i) {
          const bool mostlyVapour = std::fabs(V * y[i]) > std::fabs(L * x[i]);
          step[i] = cd[i] * (sol[i] + (mostlyVapour ? ev[i] * cv : fv[i] * cu));
        }
        const double hiK = lnK[rr.imax], loK = lnK[rr.imin];
        const double sHi = step[rr.imax], sLo = step[rr.imin];
        // Newton is kept only if the extreme components' steps stay in range; for hiK = 2, sHi
        // must lie in [-10, 50]. Otherwise substitution is used.
        if (-newtonReversal * hiK <= sHi && sHi <= newtonGrowth * hiK &&
            newtonGrowth * loK <= sLo && sLo <= -newtonReversal * loK) {
          runs = 0;
          last = StepKind::newton;
          newton = true;
        }
      }
      substitution = !newton;
    }

    if (substitution) {
      // Four plain steps with step = g are followed by one accelerated step built from the current
      // and two previous residuals, weighted by x + y.
      if (runs < 4) {
        std::copy(g, g + n, step);
        ++runs;
      } else {
        runs = 0;
        const double* p = residual[1];
        const double* q = residual[2];
        double Sgg = 0, Sgp = 0, Sgq = 0, Spp = 0, Spq = 0, Sqq = 0;
        for (int i = 0; i < n; ++i) {
          const double w = x[i] + y[i];
          Sgg += w * g[i] * g[i];
          Sgp += w * g[i] * p[i];
          Sgq += w * g[i] * q[i];
          Spp += w * p[i] * p[i];
          Spq += w * p[i] * q[i];
          Sqq += w * q[i] * q[i];
        }
        double Egg = -1, Egp = 0;
        // The E terms are formed only for same-sign points; otherwise Egg = -1 and Egp = 0.
        if (positive) {
          double wg = 0, wp = 0, wgg = 0, wgp = 0;
          for (int i = 0; i < n; ++i) {
            const double omega = y[i] * ratio[i];
            wg += omega * g[i];
            wp += omega * p[i];
            wgg += omega * g[i] * g[i];
            wgp += omega * g[i] * p[i];
          }
          const double kappa = V * L * rr.slope;
          Egg = -wg * wg - kappa * wgg;
          Egp = -wg * wp - kappa * wgp;
        }
        const double Delta = Sqq * Spp - Spq * Spq;
        const double N = Sgp * Spq - Sgq * Spp;
        const double M = (Spq - Sgq) * (Spp - Spq) + (Sqq - Spq) * (Spp - Sgp);
        if (Spp > Sgg && Delta > convergenceScale * Sqq * Spp && Delta > std::fabs(N) &&
            Egp * N > Egg * Delta && M > 0.01 * Delta) {
          // The combination of g and the previous residual is used only when every condition above
          // holds.
          for (int i = 0; i < n; ++i) step[i] = (Delta / M) * g[i] - (N / M) * p[i];
        } else {
          // For example, gmax = 0.01 gives lambda = 50 / 0.01 = 5000. Fc caps the change in spread
          // at half the spread, but never below 1.
          const double lambda = 100000 * gmax > 50 ? 50 / gmax : 100000;
          const double delta = std::fabs(g[rr.imax] - g[rr.imin]);
          const double Fc =
              lambda * delta > 0.5 * spread ? std::max(1.0, 0.5 * spread / delta) : lambda;
          double alpha;
          if (Fc * (Spp - Sgp) > Spp)
            alpha = Spp / std::fabs(Spp - Sgp);
          else
            alpha = gmax < Fc * (previousMax - gmax) ? gmax / (previousMax - gmax) : Fc;
          for (int i = 0; i < n; ++i) step[i] = alpha * g[i];
        }
      }
      last = StepKind::substitution;
    }

    // --- step control
    for (int i = 0; i < n; ++i)
      if (!EOSolver::isPresent(z[i])) step[i] = 0;
    const double Delta = step[rr.imax] - step[rr.imin];
    double f = 1;
    // The step is shrunk when it would reverse the spread. For spread = 2 and Delta = -3, spread +
    // Delta = -1 ≤ -0.4, so f = 1/3 and the spread becomes 1.
    if (spread + Delta < 0)
      f = spread + Delta <= -0.2 * spread ? -0.5 * spread / Delta : -3.5 * spread / Delta - 2.5;
    if (std::fabs(Delta) > 50) f = std::min(f, 50 / std::fabs(Delta));
    // The factor never goes below 0.1, and any scaling ends the substitution run.
    f = std::max(f, 0.1);
    if (f != 1) {
      for (int i = 0; i < n; ++i) step[i] *= f;
      runs = 0;
    }
    for (int i = 0; i < n; ++i) lnK[i] += step[i];
    // Setting halvings arms the acceptance test for the next evaluations.
    halvings = 3;
    ++points;
    useStart = false;
    m0 = m;
    previousMax = gmax;
    rotate();
  }

  // --- end
  bool trivial;
  if (endedInvalid) {
    trivial = true;
  } else {
    if (!converged && points >= splitPointLimit)
      s.errors->addWarning("K-value convergence failed during phase split calculations");
    const int product = s.liquid.record.rootCode * s.vapour.record.rootCode;
    // A wide spread is trivial only if G > 0. A narrow one also needs codes of opposite sign with
    // one of them having two roots: the product -1 (codes -1 and 1) is trivial, while -2 is not.
    trivial = spread > startSpread ? G > 0 : (product > -2 || G > 0);
  }
  if (twoRoots) raiseEffectiveLevels();
  // The effective TEST1 is raised if the last Rachford-Rice result was bad, even when it ended a
  // non-trivial run.
  if (lastRRBad) s.effectiveTest1 = 3;
  if (s.liquid.cParms) s.liquid.record.zFactor = eos.getZFactor(*s.liquid.cParms);
  if (s.vapour.cParms) s.vapour.record.zFactor = eos.getZFactor(*s.vapour.cParms);
  *gibbsChange = trivial ? 0 : G;
  *gibbsTolerance = T;
  return !trivial;
}
