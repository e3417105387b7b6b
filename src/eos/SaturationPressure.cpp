// The saturation and dew-point pressure: a bracketing search on the pressure whose trial points
// come from stability tests of the feed, each best trial refined by a Newton iteration that
// moves ln K and ln P together onto the boundary.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/LinearAlgebra.h"
#include "base/Messages.h"
#include "base/Units.h"
#include "eos/EOSConstants.h"
#include "eos/PVTCell.h"
#include "eos/SaturationSolver.h"
#include "eos/StabList.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"

using namespace flashlimits;

namespace {

// The Newton iteration's tolerances: half the flash's Gibbs scale for the sum condition, 0.8
// of its convergence scale for the residuals.
constexpr double sumScale = 6.2450045135165055e-15;
constexpr double residualScale = 1.9984014443252818e-14;
constexpr double newtonResidualFraction = 0.01;  // Newton steps once residuals are this small
constexpr double substitutionResidualLimit = 10;
constexpr int substitutionRun = 4;
constexpr int newtonStepLimit = 200;
constexpr int backtrackBudget = 3;
constexpr double lnPStepDown = -5, lnPStepUp = 2;
constexpr double lnKStepLimit = 100;
constexpr double minStepFactor = 0.1;
// Bracket steps while an end is missing.
constexpr double upStep = 4, downStep = 4, blindDownStep = 16;
// Feed tests, Newton iterations and bracket steps of one search. A search that closes its
// bracket by bisection over the whole pressure range needs fewer than 200.
constexpr int searchStepLimit = 2000;
// The scan for a two-phase pressure after a search that found none: a geometric grid of this
// ratio from this pressure [Pa] up to the upper search limit.
constexpr double scanLowestPressure = 1e3;
constexpr double scanRatio = 1.0905077326652577;  // 2^(1/8)
// The grid points the scan tests first, outward from the Wilson estimate: every eighth, a
// factor of 2 apart. A two-phase window lies inside a wider band of pressures where the feed's
// test takes a trial phase (of positive distance outside the window); near the cricondentherm,
// where the window closes, the band still spans ten grid steps or more in the fluids tried, so
// these points land in it, and the Newton iteration from its trial finds the window however
// narrow it is.
constexpr int coarseStride = 8;
// Beside a critical point the incipient phase at the boundary lies within the trivial spread of
// the feed, so a Newton iteration from a two-phase pressure collapses onto the feed as it
// reaches the boundary, a little past it: in oils of 40 to 80 components, mostly 1e-7 to 3e-7
// of the pressure (at most 1e-6) past the last pressure at which the feed's test still finds the
// incipient phase. A bisection locates that boundary no better: the test loses the incipient
// phase in the same trivial band, and its ends scatter over it. A collapse with the feed
// two-phase this far inside it is that boundary, to the six digits a report carries; one further
// out is bisected.
constexpr double collapseResolution = 1e-6;

const char* kindWord(int kind) { return kind >= 0 ? "saturation" : "dew-point"; }
const char* kindHead(int kind) { return kind >= 0 ? "A saturation" : "A dew-point"; }

}  // namespace

std::string SaturationSolver::noTwoPhasePressure(const char* head) {
  return std::string(head) +
         " pressure (if one exists) could not be found\n"
         "because no two-phase pressure could be found";
}

bool SaturationSolver::saturateOneComponent(int kind) {
  solveVaporPressure(kind);
  const bool found = std::abs(s.overall.record.rootCode) == 2;
  if (!found) s.errors->addWarning(noTwoPhasePressure(kindHead(kind)));
  return found;
}

SaturationSolver::SaturationSolver(EOSolver& solver) : s(solver), flash(solver) {}

void SaturationSolver::setPressure(double P) {
  const EOS& eos = *s.eos;
  for (SolverPhase* phase : {&s.liquid, &s.vapour, &s.overall})
    if (phase->cParms) eos.setPressure(*phase->cParms, P);
}

bool SaturationSolver::testFeed(StabList& list, double* tpd, double* spread) {
  ++stabilityTests;
  return flash.testStability(list, tpd, spread);
}

bool SaturationSolver::testFeedAt(double P, int hint, StabList& list, double* tpd) {
  setPressure(P);
  solveFeed(hint);
  s.eos->computeLnPhi(*s.overall.cParms, s.overall.lnPhi);
  list.restart(trialbits::feedLiquidMask, trialbits::feedVapourMask);
  double spread = 0;
  return testFeed(list, tpd, &spread);
}

void SaturationSolver::solveFeed(int hint) {
  int code = 0, cls = 0;
  s.eos->solveZFactor(*s.overall.cParms, &code, &cls, hint);
  s.overall.record.rootCode = code;
  s.overall.record.phaseClass = cls;
}

void SaturationSolver::trivialNewtonEnd(SolverPhase& incipient, double* lnK, double* tpd) {
  std::fill(lnK, lnK + s.n, 0.0);
  incipient = s.overall;
  incipient.record.fraction = 0;
  *tpd = 0;
}

int SaturationSolver::saturationNewton(SolverPhase& incipient, double* lnK, double* tpd,
                                       int kind) {
  const EOS& eos = *s.eos;
  const int n = s.n;
  const double sign = kind >= 0 ? 1 : -1;
  const int feedHint = kind >= 0 ? -1 : 1;
  const double Pmax = SolverLimits::maxPressure;
  const double lnPmax = SolverLimits::logMaxPressure;

  EOSolver::WorkMark mark(s);
  double* step = mark.take(n);
  double* H = mark.take(static_cast<std::size_t>(n) * (n + 1) / 2);
  double* inverseW = mark.take(n);
  double* d = s.scratch[0];
  double* r = s.scratch[1];
  const double* z = s.overall.composition;
  double* w = incipient.composition;
  EOS_C_Parms& feedRecord = *s.overall.cParms;
  EOS_C_Parms& trialRecord = *incipient.cParms;

  double lnP = std::log(*s.pressure);
  int c = 0, steps = 0, budget = 0;
  int savedFeedCode = 0, savedFeedClass = 0, savedCode = 0, savedClass = 0;
  int request = incipient.record.rootCode;
  double lastDP = 0;
  std::fill(step, step + n, 0.0);
  int startCode = -1;
  bool firstPoint = true;
  double S = 0, gz = 0;

  for (;;) {
    int imin = 0, imax = 0;
    EOSolver::findExtremes(lnK, n, imin, imax);
    const double spread = lnK[imax] - lnK[imin];
    if (!(spread < EOSolver::maxLnK) || !(lnP < EOSolver::maxLnK) ||
        !(lnP > EOSolver::minLnK)) {
      s.errors->addWarning(std::string("K-Values went out of bounds during ") + kindWord(kind) +
                           " pressure calculations");
      trivialNewtonEnd(incipient, lnK, tpd);
      return 0;
    }

    // The incipient phase, scaled so that sum z_i exp(ln K_i) = 1 at every point.
    double sumW = 0, sumExcess = 0;
    for (int i = 0; i < n; ++i) {
      const double W = std::fabs(lnK[i]) <= ln2 ? z[i] + z[i] * std::expm1(lnK[i])
                                                : z[i] * std::exp(lnK[i]);
      w[i] = W;
      sumW += W;
      sumExcess += W - z[i];
    }
    const double lnS = sumW > 0.5 ? std::log1p(sumExcess) : std::log(sumW);
    for (int i = 0; i < n; ++i) {
      w[i] /= sumW;
      lnK[i] -= lnS;
      step[i] -= lnS;
    }

    const double P = *s.pressure;
    eos.setComposition(trialRecord, w);
    eos.setPressure(trialRecord, P);
    eos.setPressure(feedRecord, P);
    int feedCode = 0, feedClass = 0;
    eos.solveZFactor(feedRecord, &feedCode, &feedClass, feedHint);
    // The incipient phase takes, within the Gibbs tolerance, the root opposite the feed's.
    int code = feedCode > 0 ? -1 : request, cls = 0;
    eos.solveZFactor(trialRecord, &code, &cls, -feedCode);
    if (feedCode < 0) request = code;
    s.overall.record.rootCode = feedCode;
    s.overall.record.phaseClass = feedClass;
    incipient.record.rootCode = code;
    incipient.record.phaseClass = cls;

    const bool smallSpread = spread <= trivialSpread;
    const bool trivial = smallSpread && code * feedCode >= -1;
    if (code * savedCode < -1 || feedCode * savedFeedCode < -1) c = 0;

    eos.computeLnPhi(feedRecord, s.overall.lnPhi);
    eos.computeLnPhi(trialRecord, incipient.lnPhi);
    eos.computeDLnPhiDP(trialRecord, d, false);
    eos.computeDLnPhiDP(feedRecord, d, true);
    const double* lnPhiZ = s.overall.lnPhi;
    const double* lnPhiW = incipient.lnPhi;
    S = 0;
    double g = 0, maxR = 0, maxM = 0, sumWM = 0;
    for (int i = 0; i < n; ++i) {
      S += w[i] * d[i];
      r[i] = lnPhiZ[i] - lnPhiW[i] - lnK[i];
      g += w[i] * r[i];
      maxR = std::max(maxR, std::fabs(r[i]));
      const double mi = std::fabs(lnPhiZ[i]) + std::fabs(lnPhiW[i]) + std::fabs(lnK[i]);
      maxM = std::max(maxM, mi);
      sumWM += w[i] * mi;
    }
    const double R = 1 + std::fabs(std::log(trialRecord.selectedRoot)) +
                     std::fabs(std::log(feedRecord.selectedRoot));
    const double tolG = std::max(tightTolerance * std::fabs(S * lnP), sumScale * (R + sumWM));
    const double tolR = eos.getRootError(trialRecord) + eos.getRootError(feedRecord) +
                        residualScale * (R + maxM);
    gz = std::fabs(g) > tolG ? g : 0;
    *tpd = -gz;

    // A step that carried either phase onto its other root is taken back by halves.
    if (budget > 0 && !(smallSpread && code * feedCode < -1) && S * sign > 0 &&
        (feedCode * savedFeedCode < -1 || feedClass * savedFeedClass < -1 ||
         code * savedCode < -1 || cls * savedClass < -1)) {
      --budget;
      lastDP /= 2;
      lnP -= lastDP;
      if (lastDP != 0) *s.pressure = std::exp(lnP);
      for (int i = 0; i < n; ++i) {
        step[i] /= 2;
        lnK[i] -= step[i];
      }
      c = 0;
      continue;
    }

    if (firstPoint) {
      const double q = gz >= 0 ? sign : (S != 0 ? -S : sign);
      startCode = q > 0 ? -1 : -2;
      firstPoint = false;
    }

    if (trivial) {
      trivialNewtonEnd(incipient, lnK, tpd);
      return 0;
    }
    const bool converged = maxR <= tolR && std::fabs(g) <= tolG;
    if (converged || !(S * sign > 0) || (*s.pressure >= Pmax && gz * S > 0)) break;
    if (steps >= newtonStepLimit) {
      s.errors->addWarning(std::string("K-value convergence failed during ") + kindWord(kind) +
                           " pressure calculations");
      break;
    }

    savedFeedCode = feedCode;
    savedFeedClass = feedClass;
    savedCode = code;
    savedClass = cls;
    double dP = std::clamp(gz / S, lnPStepDown, lnPStepUp);
    dP = std::min(dP, std::max(lnPmax - lnP, 0.0));

    bool newton = false;
    if (c == 0 && maxR <= newtonResidualFraction * (R + maxM)) {
      eos.computeDLnPhiDN(trialRecord, H);
      for (int i = 0; i < n; ++i) H[static_cast<std::size_t>(i) * (i + 1) / 2 + i] += 1 / w[i];
      double minPivot = 0, minAbsPivot = 0;
      factorPackedSymmetric(H, &minPivot, &minAbsPivot, n);
      if (minAbsPivot > pivotFloor) {
        std::copy(r, r + n, step);
        std::copy(d, d + n, inverseW);
        solvePackedSymmetric(H, step, n);
        solvePackedSymmetric(H, inverseW, n);
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (int i = 0; i < n; ++i) {
          step[i] = (step[i] - inverseW[i] * dP) / w[i];
          lo = std::min(lo, lnK[i] + step[i]);
          hi = std::max(hi, lnK[i] + step[i]);
        }
        c = hi - lo > EOSolver::maxLnK ? 1 : 0;
        newton = true;
      }
    }
    if (!newton) {
      for (int i = 0; i < n; ++i) step[i] = r[i] - d[i] * dP;
      const int before = c++;
      if (before >= substitutionRun && maxR < substitutionResidualLimit) c = 0;
    }

    const double change = step[imax] - step[imin];
    double f = spread + change < 0 ? -spread / change : 1;
    if (std::fabs(f * change) > lnKStepLimit) f = lnKStepLimit / std::fabs(change);
    f = std::max(f, minStepFactor);
    if (f != 1) {
      for (int i = 0; i < n; ++i) step[i] *= f;
      c = 0;
    }

    if (dP >= lnPmax - lnP) {
      lastDP = lnPmax - lnP;
      lnP = lnPmax;
      *s.pressure = Pmax;
    } else {
      lastDP = dP;
      lnP += dP;
      *s.pressure = std::exp(lnP);
    }
    for (int i = 0; i < n; ++i) lnK[i] += step[i];
    budget = backtrackBudget;
    ++steps;
  }

  const double D = S * sign;
  const bool atLimit = *s.pressure >= Pmax;
  if (D > 0) return atLimit && gz * S > 0 ? static_cast<int>(2 * sign) : 1;
  if (kind >= 0 && atLimit && gz >= 0) return 2;
  if (atLimit && gz * S > 0) return -2;
  return startCode;
}

bool SaturationSolver::searchSaturationPressure(int kind, SaturationScan scan) {
  const EOS& eos = *s.eos;
  const int n = s.n;
  const double eps = SolverLimits::relativeTolerance;
  const double Pmax = SolverLimits::maxPressure;
  const bool up = kind >= 0;
  const int feedHint = up ? -1 : 1;

  *s.phaseState = 0;
  for (SolverPhase* phase : {&s.liquid, &s.vapour}) {
    phase->cParms = eos.makeCParms(s.tParms.get(), s.errors);
    PhaseRecord::copyRootsTo(phase->record, *phase->cParms);
  }
  s.effectiveTest1 = s.TEST1;
  s.effectiveTest2 = 3;

  EOSolver::WorkMark mark(s);
  double* A = mark.take(n);
  double* B = mark.take(n);
  SolverPhase I;
  I.eos = s.eos;
  I.n = n;
  I.composition = mark.take(n);
  I.lnPhi = mark.take(n);
  std::fill(I.composition, I.composition + n, 0.0);
  std::fill(I.lnPhi, I.lnPhi + n, 0.0);

  StabList list(n, trialbits::feedLiquidMask, trialbits::feedVapourMask);
  double Lo = -1, Hi = 0, E = 0, N = 0, Q = 0;
  double V1 = 0, V2 = *s.temperature > s.averageTc ? 0 : -1;
  double Dmin = DBL_MAX, Dref = DBL_MAX;
  double lastTested = -1;
  bool U = false, restart = false, limitHit = false;
  int effort = 0;

  auto clampToBracket = [&](double v) {
    v = std::max(v, Lo);
    return Hi > 0 ? std::min(v, Hi) : v;
  };
  auto setHigh = [&](double& end, double P) { end = end <= 0 ? P : std::min(end, P); };
  // A two-phase pressure moves E and the bracket end on the searched side.
  auto twoPhaseAt = [&](double P) {
    if (up) {
      E = std::max(E, P);
      Lo = std::max(Lo, P);
    } else {
      setHigh(E, P);
      setHigh(Hi, P);
    }
  };
  // Whether the Newton point is where an iteration from a two-phase pressure collapsed onto the
  // feed (N set by a trivial end, not by a converged point), past every two-phase pressure met
  // toward the boundary searched. Such an end can lie anywhere: the collapse says only that the
  // incipient phase became the feed, not that the boundary is there.
  auto collapsedPastTwoPhase = [&] {
    return N > 0 && Dref == DBL_MAX && E > 0 && (up ? N > E : N < E);
  };
  // Whether the feed is two-phase a collapse's resolution inside the collapse point P (toward
  // the two-phase pressures), where the feed is stable: then the collapse is the boundary itself
  // and ends the search, as a converged point does; else P is one end of the bracket. One test
  // tells the two apart, where bisecting to the search's tolerance would take two a step (at
  // the midpoint, and where the iteration from its trial collapses again). The test changes
  // no effective level.
  auto twoPhaseJustInside = [&](double P) {
    const std::int32_t test1 = s.effectiveTest1, test2 = s.effectiveTest2;
    lastTested = -1;
    double tpd = 0;
    const bool twoPhase =
        testFeedAt(up ? P * (1 - collapseResolution) : P * (1 + collapseResolution), feedHint,
                   list, &tpd) &&
        tpd <= 0;
    s.effectiveTest1 = test1;
    s.effectiveTest2 = test2;
    return twoPhase;
  };
  // Restarts from the next start estimate while neither a two-phase pressure nor a Newton
  // point is known; true when the search goes on.
  auto restartsFromEstimate = [&]() {
    if (N == 0 && E == 0 && (V1 == 0 || V2 == 0)) {
      *s.pressure = 0;
      restart = true;
      return true;
    }
    return false;
  };
  // The next trial pressure from the bracket; false when the bracket has closed (the loop
  // ends with the current pressure as the Newton point).
  auto bracketStep = [&]() {
    if (std::fabs(Hi - Lo) <= (Lo + Hi) * eps / 2) {
      N = *s.pressure;
      std::copy(s.lnK, s.lnK + n, B);
      I = s.vapour;
      return false;
    }
    if (Lo * Hi > 0)
      *s.pressure = std::sqrt(Lo * Hi);
    else if (Lo > 0)
      *s.pressure = std::min(upStep * Lo, Pmax);
    else
      *s.pressure = E > 0 ? Hi / downStep : Hi / blindDownStep;
    return true;
  };

  bool found = false;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      Lo = -1;
      Hi = E = N = Q = 0;
      Dmin = Dref = DBL_MAX;
      lastTested = -1;
      U = restart = false;
      effort = 0;
    }
    for (;;) {
      if (++effort > searchStepLimit) {
        limitHit = true;
        break;
      }
      if (restart) {
        N = 0;
        lastTested = -1;
        U = false;
        restart = false;
      }

      // The trial pressure: the cell's, else the next start estimate within the bracket.
      double P = *s.pressure;
      if (!(P > 0)) {
        if (V1 == 0) {
          V1 = eos.computeVaporPressure(*s.overall.cParms);
          P = clampToBracket(V1);
        } else if (V2 == 0) {
          PtrTo<EOS_T_Parms> critical = s.characterization->temperatureParms(s.averageTc);
          PtrTo<EOS_C_Parms> record = eos.makeCParms(critical.get(), s.errors);
          PhaseRecord::copyRootsTo(s.overall.record, *record);
          eos.setComposition(*record, s.overall.composition);
          V2 = eos.computeVaporPressure(*record);
          P = clampToBracket(V2);
        } else {
          P = clampToBracket(V1);
        }
        *s.pressure = P;
      }
      if (P == lastTested) {
        if (list.masks[0] == 0 && list.masks[1] == 0) break;
      } else {
        list.restart(trialbits::feedLiquidMask, trialbits::feedVapourMask);
        Dmin = DBL_MAX;
      }
      lastTested = P;
      setPressure(P);
      solveFeed(feedHint);
      eos.computeLnPhi(*s.overall.cParms, s.overall.lnPhi);

      std::copy(s.lnK, s.lnK + n, A);
      double tpd = 0, spread = 0;
      const bool taken = testFeed(list, &tpd, &spread);
      double Pc = P;
      bool finish = false;
      if (!taken) {
        if (Q == 0) {
          if (V1 == 0 || V2 == 0) {
            *s.pressure = 0;
            restart = true;
            continue;
          }
          *s.pressure = V1;
          finish = true;
        } else if (Pc == N && Dmin == DBL_MAX && collapsedPastTwoPhase() &&
                   !twoPhaseJustInside(Pc)) {
          // The feed is stable where the iteration collapsed, and far past the boundary: that
          // pressure is the one-phase end of the bracket, and the boundary lies between it and
          // the two-phase pressures.
          N = 0;
          if (up)
            setHigh(Hi, Pc);
          else
            Lo = std::max(Lo, Pc);
          finish = !bracketStep();
        } else if ((Pc == N && Dmin == DBL_MAX) || (Lo <= 0 && Hi <= 0)) {
          finish = true;
        } else {
          if (Lo <= 0)
            Lo = Pc;
          else if (Hi <= 0)
            Hi = Pc;
          if (Pc < Q) Lo = std::max(Lo, Pc);
          if (Pc > Q) Hi = std::min(Hi, Pc);
          finish = !bracketStep();
        }
        if (finish && restartsFromEstimate()) continue;
        if (finish) break;
        continue;
      }

      if (tpd <= 0) {
        twoPhaseAt(Pc);
      } else if (E > 0) {
        if (Pc < E) Lo = std::max(Lo, Pc);
        if (Pc > E) setHigh(Hi, Pc);
      }
      Dmin = std::min(Dmin, tpd);
      if (Pc == N && Dmin > Dref) {
        if (restartsFromEstimate()) continue;
        break;
      }

      // Newton iterations from the trial, until the next pass or the end.
      bool setQ = true;
      bool nextPass = false;
      for (;;) {
        if (++effort > searchStepLimit) {
          limitHit = true;
          break;
        }
        if (setQ) Q = Pc;
        setQ = true;
        double g = 0;
        const int rc = saturationNewton(s.vapour, s.lnK, &g, kind);
        const double P2 = *s.pressure;
        if (rc != 0 && g <= 0) {
          twoPhaseAt(P2);
          Dmin = std::min(Dmin, g);
          Q = P2;
        }
        if (rc < 0 && P2 == Pc) {
          double tpd2 = 0;
          if (testFeed(list, &tpd2, &spread) && (tpd2 < 0 || Dmin > 0)) {
            tpd = tpd2;
            setQ = false;
            continue;
          }
        }
        const bool outside = P2 < (1 - 10 * eps) * Lo || (Hi > 0 && P2 > (1 + 10 * eps) * Hi);
        if (!outside && rc == 0) {
          if (tpd > 0) {
            N = 0;
          } else {
            if (up)
              N = std::max(N, P2);
            else
              setHigh(N, P2);
            if (N == P2) {
              std::copy(s.lnK, s.lnK + n, B);
              I = s.vapour;
              Dref = DBL_MAX;
            }
          }
          nextPass = true;
          break;
        }
        if (!outside && rc > 0) {
          if (up) {
            E = std::max(E, P2);
            N = std::max(N, P2);
            Lo = std::max(Lo, P2);
          } else {
            setHigh(E, P2);
            setHigh(N, P2);
            setHigh(Hi, P2);
          }
          if (N == P2) {
            std::copy(s.lnK, s.lnK + n, B);
            Dref = 0;
            I = s.vapour;
          }
          if (tpd > 0) {
            if (Pc > P2) setHigh(Hi, Pc);
            if (Pc < P2) Lo = std::max(Lo, Pc);
          }
          Q = P2;
          if (rc == 1) {
            // A saturated point may still be unstable toward a further phase.
            eos.setPressure(*s.liquid.cParms, P2);
            list.restart(trialbits::phaseLiquidMask, trialbits::phaseVapourMask);
            double tpd3 = 0;
            ++stabilityTests;
            flash.testPhaseStability(s.overall, s.vapour, s.lnK, s.liquid, A, list, &tpd3, false);
            if (!(tpd3 < 0)) break;
            std::copy(A, A + n, s.lnK);
            s.vapour = s.liquid;
            list.restart(trialbits::feedLiquidMask, trialbits::feedVapourMask);
            Dmin = std::min(Dmin, tpd3);
            tpd = tpd3;
            Pc = *s.pressure;
            continue;
          }
          s.errors->addWarning(
              "A saturation pressure (if one exists) could not be found\n"
              "because the upper search limit was still two-phase");
          U = true;
          break;
        }
        if (E > 0 && tpd > 0) {
          if (up)
            setHigh(Hi, Pc);
          else
            Lo = std::max(Lo, Pc);
        }
        if (Lo <= 0 && Hi <= 0) {
          *s.pressure = 0;
          nextPass = true;
          break;
        }
        nextPass = bracketStep();
        break;
      }
      if (limitHit) break;
      if (nextPass) continue;
      if (restartsFromEstimate()) continue;
      break;
    }

    // The final state: the feed at the last pressure, split from the Newton point when it is there.
    const double last = *s.pressure;
    setPressure(last);
    solveFeed(feedHint);
    eos.computeLnPhi(*s.overall.cParms, s.overall.lnPhi);
    found = E > 0 || (last == V1 && std::abs(s.overall.record.rootCode) == 2);
    if (found || limitHit || attempt > 0 || scan == SaturationScan::never) break;
    // The search steps by factors of 4 and 16 and so can step over a narrow two-phase window
    // (near the cricondentherm); before giving up, the search runs once more from a two-phase
    // pressure that a scan of the whole range finds, when the caller needs the point.
    const double start = findTwoPhasePressure(kind);
    if (start == 0) {
      *s.pressure = last;
      setPressure(last);
      solveFeed(feedHint);
      eos.computeLnPhi(*s.overall.cParms, s.overall.lnPhi);
      break;
    }
    *s.pressure = start;
  }
  const double P = *s.pressure;
  if (limitHit) {
    found = false;
    s.errors->addWarning(std::string(kindHead(kind)) +
                         " pressure (if one exists) could not be found\n"
                         "because the search reached its step limit");
  } else if (!found) {
    s.errors->addWarning(noTwoPhasePressure(kindHead(kind)));
  }
  bool split = false;
  if (P == N && N > 0) {
    s.liquid = s.overall;
    s.vapour = I;
    s.liquid.record.fraction = 1;
    s.vapour.record.fraction = 0;
    std::copy(B, B + n, s.lnK);
    double G = 0, Gtol = 0;
    split = flash.splitTwoPhase(&G, &Gtol);
    if (U) flash.checkThirdPhase(G, Gtol);
  }
  s.overall.record.zFactor = eos.getZFactor(*s.overall.cParms);
  flash.finishSplit(split);
  return found;
}

double SaturationSolver::wilsonLnPressure(int kind) const {
  const double T = *s.temperature;
  const double sign = kind >= 0 ? 1 : -1;
  const double* z = s.overall.composition;
  // ln(z_i (K_i P)^sign), and the sum of these terms taken from the largest, so that none
  // overflows. An acentric factor not given is 0, as the equations of state take it.
  auto lnTerm = [&](int i) {
    const Compnent& c = s.characterization->components[i];
    const double omega = c.acentric == eos::unset ? 0 : c.acentric;
    return std::log(z[i]) +
           sign * (std::log(c.pc) + eos::wilsonConstant * (1 + omega) * (1 - c.tc / T));
  };
  double largest = -DBL_MAX;
  for (int i = 0; i < s.n; ++i)
    if (z[i] > 0) largest = std::max(largest, lnTerm(i));
  double sum = 0;
  for (int i = 0; i < s.n; ++i)
    if (z[i] > 0) sum += std::exp(lnTerm(i) - largest);
  return sign * (largest + std::log(sum));
}

double SaturationSolver::findTwoPhasePressure(int kind) {
  const int n = s.n;
  const double lo = std::log(scanLowestPressure), hi = SolverLimits::logMaxPressure;
  const int points = static_cast<int>(std::ceil((hi - lo) / std::log(scanRatio)));
  const double step = (hi - lo) / points;
  // Grid point k counts from the low end for the dew point and from the high end for the
  // saturation pressure, so that the first two-phase point in that order lies next to the
  // boundary asked for; the search runs again from that point.
  auto gridPressure = [&](int k) { return std::exp(kind >= 0 ? hi - k * step : lo + k * step); };
  // The first grid point at or past P in that order.
  auto gridIndexPast = [&](double P) {
    const double x = kind >= 0 ? (hi - std::log(P)) / step : (std::log(P) - lo) / step;
    int k = static_cast<int>(std::clamp(std::ceil(x), 0.0, double(points)));
    while (k > 0 && (kind >= 0 ? gridPressure(k - 1) <= P : gridPressure(k - 1) >= P)) --k;
    while (k < points && (kind >= 0 ? gridPressure(k) > P : gridPressure(k) < P)) ++k;
    return k;
  };

  // What the scan's stability tests and Newton iterations change, put back when it finds
  // nothing: ln K, both phases with their vectors and composition records, and the effective
  // stability levels. The trial of a test is kept aside for a second Newton iteration.
  const std::size_t count = static_cast<std::size_t>(n);
  std::vector<double> saved(8 * count);
  std::copy(s.lnK, s.lnK + n, saved.data());
  SolverPhase liquid, vapour, trial;
  liquid.composition = saved.data() + count;
  liquid.lnPhi = saved.data() + 2 * count;
  vapour.composition = saved.data() + 3 * count;
  vapour.lnPhi = saved.data() + 4 * count;
  trial.composition = saved.data() + 5 * count;
  trial.lnPhi = saved.data() + 6 * count;
  double* trialLnK = saved.data() + 7 * count;
  for (SolverPhase* copy : {&liquid, &vapour, &trial}) {
    copy->eos = s.eos;
    copy->n = n;
  }
  liquid = s.liquid;
  vapour = s.vapour;
  const std::int32_t test1 = s.effectiveTest1, test2 = s.effectiveTest2;
  StabList list(n, trialbits::feedLiquidMask, trialbits::feedVapourMask);

  // The feed test at grid point k: whether it took a trial, and its tangent-plane distance.
  int lastTested = -1;
  auto testAt = [&](int k, double& tpd) {
    lastTested = k;
    return testFeedAt(gridPressure(k), kind >= 0 ? -1 : 1, list, &tpd);
  };
  auto twoPhaseAt = [&](int k) {
    double tpd = 0;
    return testAt(k, tpd) && tpd < 0;
  };
  // The saturation point of the kind that the Newton iteration reaches from the trial the
  // last test took at P; 0 when it reaches none. Its messages are the scan's own business.
  auto saturatedFrom = [&](double P, int which) {
    std::copy(trialLnK, trialLnK + n, s.lnK);
    s.vapour = trial;
    *s.pressure = P;
    const bool warnings = s.errors->acceptWarnings;
    s.errors->acceptWarnings = false;
    double tpd = 0;
    const bool reached = saturationNewton(s.vapour, s.lnK, &tpd, which) > 0 && tpd <= 0;
    s.errors->acceptWarnings = warnings;
    return reached ? *s.pressure : 0.0;
  };
  // From two-phase grid point k, back toward the start of the order while the points stay
  // two-phase; the first of the run.
  auto firstOfRun = [&](int k) {
    while (k > 0 && twoPhaseAt(k - 1)) --k;
    return k;
  };
  // From boundary Pb of the kind asked for: the grid point just inside, when it is
  // two-phase; else (a window narrower than the grid there) Pb itself.
  auto insideOf = [&](double Pb) {
    const int k = gridIndexPast(Pb);
    return twoPhaseAt(k) ? gridPressure(k) : Pb;
  };

  // Every eighth grid point, outward from the one nearest the Wilson estimate of the
  // boundary, the start of the order first at equal distance. A point whose test takes a
  // trial lies in or beside a two-phase region: the Newton iteration from that trial finds the
  // region's boundary, and the grid is followed from there at full resolution.
  const double lnWilson = wilsonLnPressure(kind);
  const int coarse = (points + coarseStride - 1) / coarseStride;
  const double wilsonIndex =
      std::isfinite(lnWilson) ? (kind >= 0 ? hi - lnWilson : lnWilson - lo) / step : 0;
  const int first = static_cast<int>(
      std::clamp(std::round(wilsonIndex / coarseStride), 0.0, double(coarse)));
  double found = 0;
  for (int d = 0; d <= coarse && found == 0; ++d) {
    for (const int side : {-1, 1}) {
      const int c = first + side * d;
      if ((d == 0 && side > 0) || c < 0 || c > coarse) continue;
      const int k = std::min(c * coarseStride, points);
      const double P = gridPressure(k);
      double tpd = 0;
      if (!testAt(k, tpd)) continue;
      std::copy(s.lnK, s.lnK + n, trialLnK);
      trial = s.vapour;
      if (const double Pb = saturatedFrom(P, kind); Pb > 0) {
        found = insideOf(Pb);
      } else if (tpd < 0) {
        found = gridPressure(firstOfRun(k));
      } else if (const double Po = saturatedFrom(P, -kind); Po > 0) {
        const int inside = gridIndexPast(Po) - 1;
        found = inside >= 0 && twoPhaseAt(inside) ? gridPressure(firstOfRun(inside)) : Po;
      }
      if (found != 0) break;
    }
  }
  if (found == 0) {
    std::copy(saved.data(), saved.data() + n, s.lnK);
    s.liquid = liquid;
    s.vapour = vapour;
    s.effectiveTest1 = test1;
    s.effectiveTest2 = test2;
  } else if (const int k = gridIndexPast(found); gridPressure(k) == found && k != lastTested) {
    // The search runs again from the state that the test at its start pressure leaves.
    double tpd = 0;
    testAt(k, tpd);
  }
  return found;
}

// ---------------------------------------------------------------------------------------------

bool EOSolver::saturationPressure(int kind, SaturationScan scan) {
  checkTemperature();
  const bool ok = errors->level < 3 && eos && n > 0;
  bool found = false;
  if (ok) {
    prepareFeedRecord(false);
    SaturationSolver search(*this);
    if (initMode >= 1) found = search.searchSaturationPressure(kind, scan);
    if (initMode < 1) found = search.saturateOneComponent(kind);
  }
  storeResults(ok);
  return found;
}
