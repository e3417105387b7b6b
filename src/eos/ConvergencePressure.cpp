// The vapour pressure of a one-component feed and the convergence pressure: the pressure at
// which the equilibrium phase compositions of the feed would become one.

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Messages.h"
#include "base/Units.h"
#include "eos/PVTCell.h"
#include "eos/SaturationSolver.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

namespace {

// The march's own bounds: pressure trials up the two-phase region, and halvings of a trial
// that came out single-phase. Each halving halves the distance in ln P to the last two-phase
// pressure, so 100 reach the relative tolerance from any pair of pressures.
constexpr int marchStepLimit = 500;
constexpr int halvingLimit = 100;
// The extrapolation's reference distance is at least this much above the distance at the
// trial, so that it never divides by 0 and always steps up.
constexpr double distanceGrowth = 1.0625;
// The equilibrium phases count as converged when no |ln K| exceeds this. The flash takes a split
// whose ln K spread is below its start-test spread for the trivial solution, so the march ends
// just above that spread, and every |ln K| is at most the spread; a larger ln K at its end means
// that the march stopped short.
constexpr double convergedLnK = 2 * flashlimits::startSpread;

}  // namespace

double SaturationSolver::phaseDistance() const {
  double sum = 0;
  for (int i = 0; i < s.n; ++i) sum += std::fabs(s.nfv->moles[i] - s.nfl->moles[i]);
  return sum * sum;
}

void SaturationSolver::solveVaporPressure(int kind) {
  const EOS& eos = *s.eos;
  EOS_C_Parms& record = *s.overall.cParms;
  const double before = *s.pressure;
  const double P = eos.computeVaporPressure(record);
  *s.pressure = P;

  double z1 = 0, z2 = 0, r1 = 0, r2 = 0;
  eos.getZFactors(record, &z1, &z2);
  eos.getRoots(record, &r1, &r2);
  s.liquid.record.zFactor = z1;
  s.liquid.record.selectedRoot = r1;
  s.vapour.record.zFactor = z2;
  s.vapour.record.selectedRoot = r2;
  *s.phaseState = 0;
  const bool vapourSide = kind == -1 || (kind == 0 && before < P);
  const double vapourFraction = vapourSide ? 1 : 0;

  if (z1 == z2) {
    s.overall.record.rootCode = eos.selectRoot(record, 0, s.overall.record.rootCode);
    s.overall.record.phaseClass = eos.classifyPhase(record);
    s.overall.record.zFactor = z1;
    flash.finishSplit(false);
    s.vapour.record.rootCode = 1;
    s.liquid.record.rootCode = -1;
  } else {
    const int n = s.n;
    std::copy(s.overall.composition, s.overall.composition + n, s.nfl->moles);
    std::copy(s.overall.composition, s.overall.composition + n, s.nfv->moles);
    std::fill(s.K, s.K + n, 1.0);
    std::fill(s.lnK, s.lnK + n, 0.0);
    // Each phase is the feed on its own root.
    for (SolverPhase* phase : {&s.liquid, &s.vapour}) {
      const bool vapour = phase == &s.vapour;
      if (!phase->cParms) phase->cParms = eos.makeCParms(s.tParms.get(), s.errors);
      *phase->cParms = record;
      phase->cParms->selectedRoot = vapour ? r2 : r1;
      phase->cParms->selectedRootError = vapour ? record.rootError2 : record.rootError1;
      phase->record.rootCode = phase->record.phaseClass = vapour ? 2 : -2;
    }
    record.selectedRoot = vapourSide ? r2 : r1;
    record.selectedRootError = vapourSide ? record.rootError2 : record.rootError1;
    s.overall.record.zFactor = vapourSide ? z2 : z1;
    s.vapour.record.fraction = vapourFraction;
    s.liquid.record.fraction = 1 - vapourFraction;
    flash.finishSplit(true);
  }
  s.vapour.record.fraction = vapourFraction;
  s.liquid.record.fraction = 1 - vapourFraction;
  const PhaseRecord& side = vapourSide ? s.vapour.record : s.liquid.record;
  s.overall.record.rootCode = side.rootCode;
  s.overall.record.phaseClass = side.phaseClass;
}

void EOSolver::vaporPressure() {
  checkTemperature();
  const bool ok = errors->level < 3 && eos && n > 0;
  if (ok) {
    prepareFeedRecord(false);
    SaturationSolver(*this).solveVaporPressure(0);
  }
  storeResults(ok);
}

bool EOSolver::convergencePressure() {
  checkTemperature();
  if (!(errors->level < 3 && eos && n > 0)) {
    storeResults(false);
    return false;
  }
  prepareFeedRecord(true);

  const std::int32_t savedDefault = defaultInitMode, savedTest1 = TEST1, savedTest2 = TEST2;
  auto restorePolicies = [&]() {
    defaultInitMode = savedDefault;
    TEST1 = savedTest1;
    TEST2 = savedTest2;
  };
  // A feed of fewer than two components (init mode 0) is never split, so it has no convergence
  // pressure; the default mode only takes over for feeds that may split.
  if (initMode >= 1) initMode = defaultInitMode = 4;
  TEST1 = 2;
  TEST2 = 0;

  SaturationSolver solver(*this);
  TwoPhaseFlash& flash = solver.flash;
  double d = 0;
  // A component above its critical temperature has no saturation point, as a mixture whose
  // search finds no two-phase pressure; below it, its phases never differ.
  if (countPresent(overall.composition, n) == 1 && !eos->isSubcritical(*overall.cParms))
    solver.saturateOneComponent(1);
  if (initMode >= 1) {
    flash.splitPhases();
    d = solver.phaseDistance();
    if (d == 0) {
      solver.searchSaturationPressure(1);
      d = solver.phaseDistance();
    }
  }
  if (d == 0) {
    restorePolicies();
    storeResults(true);
    return false;
  }

  TEST1 = 0;
  const double eps = SolverLimits::relativeTolerance;
  const double limit = 2 * SolverLimits::maxPressure;
  std::vector<double> savedLnK(lnK, lnK + n);
  double savedL = liquid.record.fraction, savedV = vapour.record.fraction;
  double D = d;
  double lastDistance = d;  // the distance at the last two-phase pressure
  double last = *pressure;  // the last two-phase pressure
  double trial = std::min(2 * last, limit);
  bool lastFlashAtLast = true;

  auto flashAt = [&](double P) {
    *pressure = P;
    std::copy(savedLnK.begin(), savedLnK.end(), lnK);
    liquid.record.fraction = savedL;
    vapour.record.fraction = savedV;
    eos->setPressure(*overall.cParms, P);
    flash.splitPhases();
    return solver.phaseDistance();
  };

  bool bounded = false, atLimit = false;
  for (int stepCount = 0;; ++stepCount) {
    if (stepCount >= marchStepLimit) {
      bounded = true;
      break;
    }
    double dt = flashAt(trial);
    for (int halving = 0; dt == 0 && trial > (1 + eps) * last; ++halving) {
      if (halving >= halvingLimit) {
        bounded = true;
        break;
      }
      trial = std::sqrt(trial * last);
      dt = flashAt(trial);
    }
    if (bounded) break;
      lastFlashAtLast = false;
    double next = trial;
    if (dt > 0) {
      std::copy(lnK, lnK + n, savedLnK.begin());
      savedL = liquid.record.fraction;
      savedV = vapour.record.fraction;
      // A secant through the last two two-phase points. A running maximum of the distance in
      // its place shrinks every step by a constant factor, so the march would stall at a
      // pressure that depends on where it started, well short of the converged phases.
      D = std::max(lastDistance, distanceGrowth * dt);
      lastDistance = dt;
      next = std::exp((D * std::log(trial) - dt * std::log(last)) / (D - dt));
      last = trial;
      lastFlashAtLast = true;
    }
    if (!(next > (1 + eps) * last)) break;
    if (last >= limit) {
      atLimit = true;
      errors->addWarning(
          "A convergence pressure (if one exists) could not be found\n"
          "because it would have exceeded the upper search limit");
      break;
    }
    trial = std::min(next, limit);
  }
  if (bounded)
    errors->addWarning(
        "A convergence pressure (if one exists) could not be found\n"
        "because the pressure march reached its step limit");
  // The cell holds the convergence pressure with the two-phase state last found there.
  if (!lastFlashAtLast) flashAt(last);
  bool converged = true;
  for (int i = 0; i < n; ++i) converged = converged && std::fabs(lnK[i]) <= convergedLnK;
  if (!bounded && !converged && !atLimit)
    errors->addWarning(
        "A convergence pressure (if one exists) could not be found\n"
        "because the equilibrium phases did not converge");
  restorePolicies();
  storeResults(true);
  return !bounded && (converged || atLimit);
}
