// The tangent-plane stability tests: of the feed (which starts a split), of the two phases of a
// split together (the third-phase check, which tries the splits a negative trial suggests).

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/LinearAlgebra.h"
#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "eos/StabList.h"
#include "eos/TwoPhaseFlash.h"

using namespace flashlimits;

namespace {

// The slack for accepting a step whose distance rose: the new distance may exceed the previous one
// by tpdTol plus this fraction of their summed magnitudes before the step is halved.
constexpr double acceptanceFactor = 0.05;
// The largest rise in the spread of t that a Newton step may cause; a larger one falls back to a
// substitution step.
constexpr double newtonSpreadGrowth = 20;

// Near the tested phase itself the distance of a trial is half the ideal-solution measure
// beta = sum (w - z) ln(w / z), which vanishes there; a trial that close, with its distance
// still positive and within a fifth of half beta, is in the neighbourhood where the tested phase
// is the only stationary point ahead (Michelsen's test) and can end nowhere else.
constexpr double nearTestedPhase = 1e-3;
constexpr double quadraticRatioTolerance = 0.2;

// For example, beta = 5e-4 and tpd = 2.6e-4 give 2 tpd / beta = 1.04, within 0.2 of 1, so the
// trial counts as collapsing onto the tested phase.
bool headsForTestedPhase(double tpd, double tpdTol, double beta) {
  return tpd > tpdTol && beta < nearTestedPhase &&
         std::fabs(2 * tpd / beta - 1) < quadraticRatioTolerance;
}

// Takes the first set bit of mask in the given order, clearing it and every bit listed before
// it. 0 when no listed bit is set (the mask is then emptied).
std::int32_t takeBit(std::int32_t& mask, const std::int32_t* order, int count) {
  // With order {A, B, C} and mask A|C, the first call clears A and returns it. The next clears B,
  // then clears and returns C. A mask holding only bits outside the order returns 0.
  for (int k = 0; k < count; ++k) {
    const std::int32_t bit = order[k];
    const bool set = (mask & bit) != 0;
    mask &= ~bit;
    if (set) return bit;
  }
  mask = 0;
  return 0;
}

}  // namespace

// Two ln K vectors are taken as the same split when they are equal within the absolute tolerance,
// or when one is the negation of the other, since swapping which phase is liquid and which is
// vapour negates every ln K.
bool TwoPhaseFlash::isSameSplit(const double* a, const double* b) const {
  bool same = true, mirrored = true;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(a[i] - b[i]) > sameSplitTolerance) same = false;
    if (std::fabs(a[i] + b[i]) > sameSplitTolerance) mirrored = false;
  }
  return same || mirrored;
}

// Drives t (ln w/z against the tested phase) to a stationary point of the tangent-plane distance,
// using plain, accelerated and Newton steps with halving. On return t holds that point, tpdOut its
// distance (zero within tolerance), and the result is false when the trial ran onto the tested or
// second phase or its ln ratios overflowed.
bool TwoPhaseFlash::stabilityTest(SolverPhase& testedPhase, SolverPhase& secondPhase,
                                  const double* secondVector, SolverPhase& trial, double* t,
                                  double* tpdOut, bool allowSwap, bool* twoRootsOut) {
  Mark mark(*this);
  // H holds the symmetric Hessian in packed triangular form with n(n+1)/2 entries, for example 6
  // when n = 3.
  const std::size_t packed = static_cast<std::size_t>(n) * (n + 1) / 2;
  double* step = mark.take(n);
  double* sv = secondVector ? mark.take(n) : nullptr;
  double* d = mark.take(n);
  double* p = mark.take(n);
  double* sol = mark.take(n);
  double* H = mark.take(packed);
  std::fill(step, step + n, 0.0);
  std::fill(p, p + n, 0.0);
  // The second vector is copied because a swap negates it in place; the caller's array is left as
  // given.
  if (sv) std::copy(secondVector, secondVector + n, sv);

  const EOS& eos = *s.eos;
  SolverPhase* tested = &testedPhase;
  SolverPhase* second = &secondPhase;
  double* w = trial.composition;
  double* lnPhiW = trial.lnPhi;
  // The requested root is restored before each evaluation until some composition has shown two
  // roots; after that the solver's last choice carries over.
  const int requested = trial.record.rootCode;

  int halvings = 0, count = 0, runs = 0, acceptedCode = 0, largestCode = 0;
  double prev = sentinel, f = acceptanceFactor, carry = 0, tpd = 0;
  bool swapped = false;
  bool overflow = false, trivialPoint = false, converged = false, trivialEnd = false;
  int imin = 0, imax = 0, jmin = 0, jmax = 0;
  double sT = 0, sS = 0, dmax = 0, mumax = 0, tpdTol = 0;
  AbsLnRoot absLnTrialRoot, absLnTestedRoot;

  for (;;) {
    // --- evaluate
    EOSolver::findExtremes(t, n, imin, imax);
    // sT is the spread of the ln ratios against the tested phase and sS the same against the
    // second phase; both of them steer trivial detection and step control.
    sT = t[imax] - t[imin];
    if (sv) {
      jmin = jmax = 0;
      // If sv holds ln of the second composition over the tested one, then t - sv is the trial's
      // ln ratio against the second phase.
      double lowest = t[0] - sv[0], highest = lowest;
      for (int i = 1; i < n; ++i) {
        const double di = t[i] - sv[i];
        if (di < lowest) {
          jmin = i;
          lowest = di;
        }
        if (di > highest) {
          jmax = i;
          highest = di;
        }
      }
      sS = highest - lowest;
      // The trial is re-referred to the phase it is closer to. For example, sv = (1, -1) and t =
      // (1.2, -0.8) give spreads 2.0 and 0.4, so t becomes (0.2, 0.2), sv becomes (-1, 1), and the
      // extreme indices follow.
      if (allowSwap && sS < sT) {
        std::swap(tested, second);
        for (int i = 0; i < n; ++i) {
          t[i] -= sv[i];
          sv[i] = -sv[i];
        }
        swapped = !swapped;
        std::swap(sT, sS);
        std::swap(imin, jmin);
        std::swap(imax, jmax);
      }
    } else {
      sS = sT;
      jmin = imin;
      jmax = imax;
    }
    const double* z = tested->composition;
    const double* lnPhiZ = tested->lnPhi;
    // The negated comparison counts a NaN spread as overflow as well.
    overflow = !(sT < EOSolver::maxLnK);
    trivialPoint = false;
    int code = acceptedCode;
    if (overflow) {
      tpd = sentinel;
    } else {
      double S = 0, excess = 0;
      for (int i = 0; i < n; ++i) {
        // For |t| up to ln 2, w is formed as z + z·expm1(t), which keeps it close to z for small
        // t. excess sums w - z, which equals S - 1 when z sums to one.
        const double Wi = std::fabs(t[i]) <= ln2 ? z[i] + z[i] * std::expm1(t[i])
                                                 : z[i] * std::exp(t[i]);
        w[i] = Wi;
        S += Wi;
        excess += Wi - z[i];
      }
      // Above one half, ln S comes from log1p of the excess, which stays accurate when S is near
      // one.
      const double lnS = S > 0.5 ? std::log1p(excess) : std::log(S);
      for (int i = 0; i < n; ++i) w[i] /= S;
      double beta = 0;
      // t - lnS is ln of the normalized w over z, so this beta is the measure that
      // headsForTestedPhase tests.
      for (int i = 0; i < n; ++i) beta += (w[i] - z[i]) * (t[i] - lnS);
      // On the first evaluation the normalization is folded into t. After that it goes into carry,
      // from which the distance is built and which is taken off t at the end.
      if (count == 0) {
        for (int i = 0; i < n; ++i) t[i] -= lnS;
      } else {
        carry = lnS;
      }
      eos.setComposition(*trial.cParms, w);
      if (largestCode <= 1) trial.record.rootCode = requested;
      code = trial.record.rootCode;
      int cls = 0;
      eos.solveZFactor(*trial.cParms, &code, &cls, 0);
      trial.record.rootCode = code;
      trial.record.phaseClass = cls;
      largestCode = std::max(largestCode, std::abs(code));
      // A product below -1 means the root flipped sign with a magnitude of 2 involved, for example
      // -2 after 1. The reference distance and the run count are then reset.
      if (code * acceptedCode < -1) {
        prev = sentinel;
        runs = 0;
      }
      // The trial is taken as the tested or the second phase once its ln ratios against that phase
      // have collapsed below trivialSpread and the two root codes are not of opposite kinds.
      if ((sT <= trivialSpread && code * tested->record.rootCode >= -1) ||
          (sS <= trivialSpread && code * second->record.rootCode >= -1)) {
        trivialPoint = true;
        tpd = 0;
      } else {
        eos.computeLnPhi(*trial.cParms, lnPhiW);
        ++*s.splitCount;
        double mean = 0;
        for (int i = 0; i < n; ++i) {
          // d is the substitution residual ln z + ln phi_z - ln w - ln phi_w. Its w-weighted mean
          // is moved into t and step, which leaves d with zero mean under w; that mean builds up
          // in carry, and the negative of carry is the distance.
          d[i] = lnPhiZ[i] - lnPhiW[i] - t[i];
          mean += w[i] * d[i];
        }
        for (int i = 0; i < n; ++i) {
          t[i] += mean;
          step[i] += mean;
          d[i] -= mean;
        }
        carry += mean;
        tpd = -carry;
        double sumMu = 0;
        mumax = dmax = 0;
        for (int i = 0; i < n; ++i) {
          const double mu = std::fabs(t[i]) + std::fabs(lnPhiW[i]) + std::fabs(lnPhiZ[i]);
          mumax = std::max(mumax, mu);
          dmax = std::max(dmax, std::fabs(d[i]));
          sumMu += w[i] * mu;
        }
        const double R = absLnTrialRoot(trial.cParms->selectedRoot) +
                         absLnTestedRoot(tested->cParms->selectedRoot) + 1;
        // The tolerance scales with the magnitudes of the terms that make up d and with the root
        // errors of both phases, so it grows with large ln values.
        const double convTol = convergenceScale * (R + mumax) +
                               eos.getRootError(*trial.cParms) +
                               eos.getRootError(*tested->cParms);
        tpdTol = gibbsScale * (R + sumMu);
        converged = dmax <= convTol;
        // This applies only while the last accepted distance is not negative, so a trial that has
        // been below zero is never dropped as heading for the tested phase.
        if (!converged && !(prev < 0) && headsForTestedPhase(tpd, tpdTol, beta) &&
            code * tested->record.rootCode >= -1) {
          trivialPoint = true;
          tpd = 0;
        }
      }
    }

    // --- acceptance
    if (!overflow && !trivialPoint && converged) break;
    // After each step up to three halvings are allowed. A step that overflowed, rose too far, or
    // turned a negative distance positive is halved and half of it undone: a step of 0.4 pulls t
    // back by 0.2 to the midpoint, and the evaluation repeats.
    if (halvings > 0) {
      --halvings;
      if (overflow || tpd > prev + tpdTol + f * (std::fabs(prev) + std::fabs(tpd)) ||
          (tpd > 0 && prev < 0)) {
        for (int i = 0; i < n; ++i) {
          step[i] *= 0.5;
          t[i] -= step[i];
        }
        runs = 0;
        continue;
      }
    }
    // Once no halvings are left, an overflowed or trivial point ends the test as trivial.
    if (overflow || trivialPoint) {
      if (overflow)
        s.errors->addWarning("K-Values went out of bounds during stability test calculations");
      trivialEnd = true;
      break;
    }
    // A distance within tolerance is stored as zero, so round-off near zero cannot trigger the
    // negative-to-positive check on the next step.
    prev = std::fabs(tpd) > tpdTol ? tpd : 0;
    if (count >= stabilityStepLimit) {
      s.errors->addWarning("K-value convergence failed during stability test calculations");
      break;
    }
    acceptedCode = code;

    // --- step
    bool newton = dmax <= 0.01 * mumax || tpd < -tpdTol;
    if (newton) {
      newton = false;
      eos.computeDLnPhiDN(*trial.cParms, H);
      // In packed rows the diagonal of row i sits at i(i+3)/2, which gives 0, 2 and 5 for rows 0,
      // 1 and 2.
      for (int i = 0; i < n; ++i) H[static_cast<std::size_t>(i) * (i + 3) / 2] += 1 / w[i];
      double minPivot = 0, minAbsPivot = 0;
      factorPackedSymmetric(H, &minPivot, &minAbsPivot, n);
      if (minAbsPivot > pivotFloor) {
        std::copy(d, d + n, sol);
        solvePackedSymmetric(H, sol, n);
        // Dividing by w converts the solution into a change of t, and lo and hi give the spread
        // that the full Newton step would produce.
        double lo = t[0] + sol[0] / w[0], hi = lo, sd = 0, wdd = 0;
        for (int i = 0; i < n; ++i) {
          const double ti = t[i] + sol[i] / w[i];
          lo = std::min(lo, ti);
          hi = std::max(hi, ti);
          sd += sol[i] * d[i];
          wdd += w[i] * d[i] * d[i];
        }
        const double newSpread = hi - lo;
        if (newSpread < EOSolver::maxLnK && newSpread - sT < newtonSpreadGrowth) {
          double sign = 0;
          // The Newton direction is kept when it agrees with the residual (sd ≥ 0). It is reversed
          // only when w·d² + sd > 0; otherwise Newton is dropped for this step.
          if (sd >= 0)
            sign = 1;
          else if (wdd + sd > 0)
            sign = -1;
          if (sign != 0) {
            for (int i = 0; i < n; ++i) step[i] = sign * sol[i] / w[i];
            runs = 0;
            // With a negative pivot the acceptance slack widens to the full magnitude, so the
            // indefinite step may raise the distance further before it is halved.
            f = minPivot < 0 ? 1.0 : acceptanceFactor;
            newton = true;
          }
        }
      }
    }
    if (!newton) {
      // The first four substitution steps are plain, as is any step while the largest residual is
      // at least twice the spread. Later steps scale d by an extrapolation factor built from the
      // last two residuals.
      if (runs < 4 || dmax >= 2 * sT) {
        std::copy(d, d + n, step);
        ++runs;
      } else {
        double pp = 0, pd = 0;
        for (int i = 0; i < n; ++i) {
          pp += p[i] * p[i];
          pd += (p[i] - d[i]) * p[i];
        }
        // alpha = p·p / |(p - d)·p|, capped at 100000 when the change is tiny. For example, p·p =
        // 1 and (p - d)·p = 0.25 give 4.
        const double alpha = 100000 * std::fabs(pd) > pp ? pp / std::fabs(pd) : 100000;
        const double Delta = alpha * (d[imax] - d[imin]);
        const double lim = std::min(5 * sT, 20.0);
        double mu;
        // alpha times the residual difference at the extreme entries of t must move the spread by
        // between -sT/2 and min(5 sT, 20); otherwise it is scaled to the violated bound. For
        // example, sT = 2, alpha = 10 and a difference of 3 give Delta 30 > 10, so mu = 100/30 ≈
        // 3.33. A scaled value below one becomes min(alpha, 1).
        if (-0.5 * sT <= Delta && Delta <= lim) {
          mu = alpha;
        } else {
          const double mu1 = (Delta > 0 ? lim : -0.5 * sT) * alpha / Delta;
          mu = mu1 >= 1 ? mu1 : std::min(alpha, 1.0);
        }
        for (int i = 0; i < n; ++i) step[i] = mu * d[i];
        // Only unit steps extend the run; an accelerated step resets it, so four plain steps come
        // before the next acceleration.
        runs = mu == 1 ? runs + 1 : 0;
      }
      f = acceptanceFactor;
    }
    // p keeps this residual for the next extrapolation.
    std::copy(d, d + n, p);

    // --- step control
    const double DT = step[imax] - step[imin];
    const double DS = sv ? (step[jmax] - step[jmin]) : DT;
    double g = 1;
    // When the step shrinks the spread to one phase while growing it to the other, g stops at 90%
    // of the way to where the two spreads meet. For example, sT = 1, sS = 3, DT = 1 and DS = -1
    // give g = 0.9. After that neither spread may go below zero, and g never drops under 0.1.
    if ((DT < 0 && DS > 0) || (DT > 0 && DS < 0)) {
      g = 0.9 * (sS - sT) / (DT - DS);
      if (g < 0) g = 1;
    }
    if (sT + g * DT < 0) g = -sT / DT;
    if (sS + g * DS < 0) g = -sS / DS;
    g = std::max(g, 0.1);
    if (g < 1) {
      for (int i = 0; i < n; ++i) step[i] *= g;
      runs = 0;
    }
    ++count;
    // Each full step grants a fresh set of three halvings.
    halvings = 3;
    for (int i = 0; i < n; ++i) t[i] += step[i];
  }

  if (trivialEnd) tpd = 0;
  // After an odd number of swaps, t is referred back to the phase the caller passed as tested.
  if (swapped)
    for (int i = 0; i < n; ++i) t[i] -= sv[i];
  // Because t already includes the last mean, removing carry leaves ln of the normalized w over z
  // at the last evaluation.
  for (int i = 0; i < n; ++i) t[i] -= carry;
  if (!(std::fabs(tpd) > tpdTol)) tpd = 0;
  *tpdOut = tpd;
  const bool twoRoots = largestCode == 2;
  if (twoRootsOut) *twoRootsOut = twoRoots;
  if (twoRoots) raiseEffectiveLevels();
  return !trivialEnd;
}

// Retries from base scaled to 20% and then 80%, each with root code -1 requested. It returns on
// the first result that is not trivial, and tpd holds the last attempt's distance.
bool TwoPhaseFlash::retryStabilityTest(SolverPhase& tested, SolverPhase& second,
                                       const double* base, SolverPhase& trial, double* work,
                                       double* tpd, bool allowSwap) {
  for (const double factor : {0.2, 0.8}) {
    for (int i = 0; i < n; ++i) work[i] = factor * base[i];
    trial.record.rootCode = -1;
    bool twoRoots = false;
    if (stabilityTest(tested, second, nullptr, trial, work, tpd, allowSwap, &twoRoots))
      return true;
  }
  return false;
}

// Runs the feed's trial starts against the feed, keeping each distinct stationary point in the
// list. The lowest one is then handed to the split as s.lnK and s.vapour; the result is false when
// no kept point is active.
bool TwoPhaseFlash::testStability(StabList& list, double* tpd, double* spread) {
  *tpd = 0;
  s.liquid.record.fraction = 1;
  s.vapour.record.fraction = 0;
  // A feed on a positive root skips the positive-code trials: their mask is cleared and the loop
  // below starts at code -1.
  if (s.overall.record.rootCode > 0) list.masks[1] = 0;
  // The vapour-pressure vector costs a vapour-pressure search per component: it is made when a
  // trial first asks for it.
  makeStartKValues();
  makePcTrialVector();
  {
    Mark mark(*this);
    double* trialVector = mark.take(n);
    double* second = mark.take(n);
    static constexpr std::int32_t order[] = {
        trialbits::tcDenser,   trialbits::negTcLighter, trialbits::pcDenser,
        trialbits::negPcLighter, trialbits::psDenser,   trialbits::negPsLighter};
    const int codes[2] = {1, -1};
    const int first = s.overall.record.rootCode < 1 ? 0 : 1;
    for (int k = first; k < 2; ++k) {
      const int c = codes[k];
      std::int32_t& M = list.masks[c > 0 ? 1 : 0];
      std::int32_t& other = list.masks[c > 0 ? 0 : 1];
      while (M) {
        // Bits outside the six listed are cleared without being run.
        const std::int32_t bit = takeBit(M, order, 6);
        if (!bit) break;
        const double* base;
        double sign = 1;
        switch (bit) {
          case trialbits::tcDenser: base = s.trialVectors[1]; break;
          case trialbits::negTcLighter: base = s.trialVectors[1]; sign = -1; break;
          case trialbits::pcDenser: base = s.trialVectors[2]; break;
          case trialbits::negPcLighter: base = s.trialVectors[2]; sign = -1; break;
          case trialbits::psDenser: base = s.trialVectors[0]; break;
          default: base = s.trialVectors[0]; sign = -1; break;
        }
        if (base == s.trialVectors[0]) makeVaporPressureTrialVector();
        for (int i = 0; i < n; ++i) trialVector[i] = sign * base[i];
        s.vapour.record.rootCode = c;
        double found = 0;
        bool twoRoots = false;
        if (stabilityTest(s.overall, s.overall, nullptr, s.vapour, trialVector, &found, false,
                          &twoRoots)) {
          const bool added = list.add(trialVector, s.vapour, found);
          // A new non-negative point, when effectiveTest2 is 3, is followed by retries from the
          // same vector shrunk onto the liquid record, and that result is kept too if it is
          // distinct.
          if (added && found >= 0 && s.effectiveTest2 == 3) {
            double again = 0;
            if (retryStabilityTest(s.overall, s.overall, trialVector, s.liquid, second, &again,
                                   false))
              list.add(second, s.liquid, again);
          }
        }
        // Unless the trial met two roots, the same start is struck from the other code's mask, so
        // it does not run again.
        if (!twoRoots) other &= ~bit;
      }
      // Only a negative distance proves the feed unstable: a stationary point at a
      // non-negative one may be a local minimum beside an unstable region, so the trials go on.
      // Once one is negative, the test still ends the trials of that kind of trial phase (from
      // the light end and from the heavy end), so that the split starts from the lowest of
      // them: near two liquids the first negative point can be a vapour whose split is only a
      // local minimum of the Gibbs energy.
      if (list.minTangentDistance() < 0) break;
    }
  }
  if (list.solutions.size() >= 2) raiseEffectiveLevels();
  // The best point is written into s.lnK and s.vapour and marked taken.
  return list.takeBest(s.lnK, s.vapour, tpd, spread);
}

// Tests a two-phase split for a third phase. Each start sits either around the tested phase or is
// shifted by v onto the other, and the trials stop at the first negative distance. The best kept
// point is returned as kind 1 to 3 by density against the two phases, or 0 when none reaches
// unstableTpd.
int TwoPhaseFlash::testPhaseStability(SolverPhase& tested, SolverPhase& other, const double* v,
                                      SolverPhase& trial, double* t, StabList& list,
                                      double* tpd, bool allowSwap) {
  int firstCode = 1;
  // Unless both phases are on non-positive roots with the tested one below 1, the positive-code
  // trials are skipped and their mask cleared.
  if (!(tested.record.rootCode < 1 && other.record.rootCode <= 0)) {
    firstCode = -1;
    list.masks[1] = 0;
  }
  const bool testedDenser = s.eos->isDenser(*tested.cParms, *other.cParms);
  makeStartKValues();
  makePcTrialVector();
  static constexpr std::int32_t order[] = {
      trialbits::tcDenser,     trialbits::tcLighter,   trialbits::negTcLighter,
      trialbits::negTcDenser,  trialbits::pcDenser,    trialbits::pcLighter,
      trialbits::negPcLighter, trialbits::negPcDenser, trialbits::psDenser,
      trialbits::psLighter,    trialbits::negPsLighter, trialbits::negPsDenser,
      trialbits::partOfV,      trialbits::mostOfV};
  for (int c = firstCode; c >= -1; c -= 2) {
    if (c == -1 && firstCode == 1 && list.minTangentDistance() < 0) break;
    std::int32_t& M = list.masks[c > 0 ? 1 : 0];
    std::int32_t& Mother = list.masks[c > 0 ? 0 : 1];
    bool stop = false;
    while (M) {
      const std::int32_t bit = takeBit(M, order, 14);
      if (!bit) break;
      if (bit == trialbits::partOfV || bit == trialbits::mostOfV) {
        const double factor = bit == trialbits::partOfV ? 0.2 : 0.8;
        for (int i = 0; i < n; ++i) t[i] = factor * v[i];
      } else {
        int which = 0;
        double sign = 1;
        bool aroundDenser = false;
        switch (bit) {
          case trialbits::tcLighter: which = 1; break;
          case trialbits::tcDenser: which = 1; aroundDenser = true; break;
          case trialbits::negTcLighter: which = 1; sign = -1; break;
          case trialbits::negTcDenser: which = 1; sign = -1; aroundDenser = true; break;
          case trialbits::pcLighter: which = 2; break;
          case trialbits::pcDenser: which = 2; aroundDenser = true; break;
          case trialbits::negPcLighter: which = 2; sign = -1; break;
          case trialbits::negPcDenser: which = 2; sign = -1; aroundDenser = true; break;
          case trialbits::psLighter: which = 0; break;
          case trialbits::psDenser: which = 0; aroundDenser = true; break;
          case trialbits::negPsLighter: which = 0; sign = -1; break;
          default: which = 0; sign = -1; aroundDenser = true; break;
        }
        if (which == 0) makeVaporPressureTrialVector();
        // A start built around the denser phase is used as is when the tested phase is the denser
        // one; otherwise it is shifted by v. For example, tcDenser with a lighter tested phase
        // gives base + v.
        const bool aroundTested = aroundDenser == testedDenser;
        const double* base = s.trialVectors[which];
        for (int i = 0; i < n; ++i) t[i] = sign * base[i] + (aroundTested ? 0 : v[i]);
      }
      trial.record.rootCode = c;
      double found = 0;
      bool twoRoots = false;
      if (stabilityTest(tested, other, v, trial, t, &found, allowSwap, &twoRoots)) {
        list.add(t, trial, found);
        // A kept result from the 20% start drops the 80% start of the same vector.
        if (bit == trialbits::partOfV) M &= ~trialbits::mostOfV;
      }
      if (!twoRoots) Mother &= ~bit;
      // The first negative distance ends both root codes' trials.
      if (list.minTangentDistance() < 0) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  double spread = 0;
  if (!list.takeBest(t, trial, tpd, &spread) || *tpd > unstableTpd) return 0;
  // The kind of third phase: lighter than both, between them, or heavier than both.
  SolverPhase& denser = testedDenser ? tested : other;
  SolverPhase& lighter = testedDenser ? other : tested;
  int kind = 1;
  if (s.eos->isDenser(*trial.cParms, *lighter.cParms)) ++kind;
  if (s.eos->isDenser(*trial.cParms, *denser.cParms)) ++kind;
  return kind;
}

// Looks for a third phase beside the current split. For each negative trial it tries two
// re-splits, liquid with trial and then trial with vapour, and adopts one only when it lowers G0
// by more than the tolerances. An adopted split restarts the list, and a negative trial left
// unadopted is reported with its kind k.
void TwoPhaseFlash::checkThirdPhase(double G0, double T0) {
  Mark mark(*this);
  double* t = mark.take(n);
  double* lnK0 = mark.take(n);
  double* u = mark.take(n);
  double* firstSplit = mark.take(n);
  double* trialStore = mark.take(2 * static_cast<std::size_t>(n));
  double* refStore = mark.take(2 * static_cast<std::size_t>(n));

  SolverPhase reference;
  bindWorkPhase(reference, refStore);
  // reference holds the vapour of the current split, the second phase of the trial/vapour
  // re-split.
  reference = s.vapour;

  SolverPhase trial;
  bindWorkPhase(trial, trialStore);
  ensureRecord(trial);

  StabList list(n, trialbits::phaseLiquidMask, trialbits::phaseVapourMask);
  EOSolver::Solution saved(n, s.eos);
  EOSolver::Solution better(n, s.eos);
  double best = 0;
  int k = 0;
  // Each pass takes one trial start or one kept solution, and an adopted re-split (which
  // restarts the list) must lower the Gibbs energy: the bound only guards against round-off.
  for (int guard = 0; guard < 256; ++guard) {
    // The search ends once no trial start remains in either mask and no kept solution is active.
    if (!list.masks[0] && !list.masks[1] && !list.hasActive()) break;
    double tpd = 0;
    const int kind = testPhaseStability(s.liquid, s.vapour, s.lnK, trial, t, list, &tpd, true);
    if (kind == 0 || tpd > 0) continue;
    if (tpd > best) k = kind;
    // A distance of exactly zero ends the search and reports that trial's kind.
    if (tpd == 0) {
      k = kind;
      break;
    }
    saved.save(s);
    std::copy(s.lnK, s.lnK + n, lnK0);
    // If t is ln(w/x) against the liquid and lnK0 is ln(y/x), then u is ln(y/w), the start of the
    // trial/vapour split.
    for (int i = 0; i < n; ++i) u[i] = lnK0[i] - t[i];

    // Between the liquid and the trial.
    std::copy(t, t + n, s.lnK);
    s.vapour = trial;
    s.liquid.record.fraction = s.vapour.record.fraction = 0.5;
    double g1 = 0, tol1 = 0;
    const bool split1 = splitTwoPhase(&g1, &tol1);
    // A re-split counts when both fractions have the same sign and it differs from the original
    // split.
    const bool counts1 = split1 && s.liquid.record.fraction * s.vapour.record.fraction >= 0 &&
                         !isSameSplit(s.lnK, lnK0);
    // With G0 zero a negative g1 is enough; otherwise g1 must drop by more than tol1 + T0. For
    // example, G0 = -1 with both tolerances 1e-6 accepts g1 = -1.00001.
    const bool better1 = counts1 && (G0 == 0 ? g1 < 0 : g1 - G0 < -(tol1 + T0));
    if (better1) {
      better.save(s);
      G0 = g1;
      T0 = tol1;
    }
    if (counts1) {
      std::copy(s.lnK, s.lnK + n, t);
      std::copy(s.lnK, s.lnK + n, firstSplit);
    }

    // Between the trial and the vapour.
    const double Lkeep = s.liquid.record.fraction, Vkeep = s.vapour.record.fraction;
    std::copy(u, u + n, s.lnK);
    s.liquid = trial;
    s.vapour = reference;
    // The second split starts from the phase fractions that the first split left.
    s.liquid.record.fraction = Lkeep;
    s.vapour.record.fraction = Vkeep;
    double g2 = 0, tol2 = 0;
    const bool split2 = splitTwoPhase(&g2, &tol2);
    // The second re-split must also differ from the first one, and beat G0 as already lowered by
    // it.
    const bool adopt2 = split2 && s.liquid.record.fraction * s.vapour.record.fraction >= 0 &&
                        !isSameSplit(s.lnK, lnK0) &&
                        !(counts1 && isSameSplit(s.lnK, firstSplit)) &&
                        g2 - G0 < -(tol2 + T0);
    bool adopted = adopt2;
    if (adopt2) {
      G0 = g2;
      T0 = tol2;
    } else {
      double g = 0, tol = 0;
      (better1 ? better : saved).restore(s);
      // The restored split, the better first re-split or else the saved one, is run again before
      // the next pass.
      splitTwoPhase(&g, &tol);
      if (better1) {
        adopted = true;
      } else {
        // best tracks the lowest distance left unadopted, and k the kind of the latest such trial.
        best = std::min(best, tpd);
        k = kind;
      }
    }
    if (adopted) {
      // An adopted split makes every earlier trial stale, so the masks and the list are reset and
      // reference moves to the new vapour.
      list.restart(trialbits::phaseLiquidMask, trialbits::phaseVapourMask);
      reference = s.vapour;
      best = 0;
      k = 0;
    }
  }
  if (k != 0) {
    *s.phaseState = 3;
    s.cell->reportThirdPhase(k, s.liquid.record.fraction * s.vapour.record.fraction);
  }
}
