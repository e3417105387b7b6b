// The flash: one phase or a liquid-vapour split at the cell's temperature and pressure, steered
// by the cell's policies (how a split starts, how far results are tested for stability).

#include "eos/TwoPhaseFlash.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "eos/StabList.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

using namespace flashlimits;

namespace {

// Work vectors and packed matrices a flash can hold at once (third-phase check over a phase
// split over Rachford-Rice), with room to spare.
constexpr std::size_t workVectors = 48;
constexpr std::size_t workMatrices = 5;
constexpr double labelTolerance = 1.4901161193847656e-08;  // 2^-26
// Every trial is one stationary point at most, so a flash cannot ask for more retries than the
// trial starts it has; this bounds the loop should a list never drain.
constexpr int flashPassLimit = 64;

}  // namespace

TwoPhaseFlash::TwoPhaseFlash(EOSolver& solver) : s(solver), n(solver.n) {
  const std::size_t m = static_cast<std::size_t>(std::max(n, 0));
  size = workVectors * m + workMatrices * (m * (m + 1) / 2 + 1);
  block.reset(new double[size]);
}

TwoPhaseFlash::~TwoPhaseFlash() = default;

double* TwoPhaseFlash::take(std::size_t count) {
  if (count > size - top) throw LogicError("flash work block exhausted");
  double* v = block.get() + top;
  top += count;
  return v;
}

void TwoPhaseFlash::bindWorkPhase(SolverPhase& phase, double* store) const {
  phase.eos = s.eos;
  phase.n = n;
  phase.composition = store;
  phase.lnPhi = store + n;
}

void TwoPhaseFlash::ensureRecord(SolverPhase& phase) {
  if (!phase.cParms) phase.cParms = s.eos->makeCParms(s.tParms.get(), s.errors);
  PhaseRecord::copyRootsTo(phase.record, *phase.cParms);
  s.eos->setPressure(*phase.cParms, *s.pressure);
}

void TwoPhaseFlash::raiseEffectiveLevels() {
  if (s.TEST1 > 0) s.effectiveTest1 = 3;
  if (s.TEST2 > 0) s.effectiveTest2 = 3;
}

void TwoPhaseFlash::flash() {
  s.checkTemperature();
  s.checkPressure(false);
  const bool ok = s.errors->level < 3 && s.eos && n > 0;
  if (ok) {
    s.prepareFeedRecord(true);
    splitPhases();
  }
  s.storeResults(ok);
}

bool TwoPhaseFlash::hasUsableKValues(double minSpread) const {
  const double* lnK = s.lnK;
  int imin, imax;
  EOSolver::findExtremes(lnK, n, imin, imax);
  const double hi = lnK[imax], lo = lnK[imin];
  return hi > 0 && lo < 0 && hi < EOSolver::maxLnK && lo > EOSolver::minLnK &&
         hi - lo > minSpread;
}

namespace {

// Fills one trial vector from a component property and scales it to the trial spread; false
// (marker cleared) when fewer than two components are present.
template <class Property>
bool makeTrialVector(EOSolver& s, int index, Property property) {
  if (s.trialTemperatures[index] > 0) return true;
  s.trialTemperatures[index] = *s.temperature;
  double* v = s.trialVectors[index];
  for (int i = 0; i < s.n; ++i) v[i] = property(s.characterization->components[i]);
  if (s.scaleTrialVector(v, trialSpread, trialSpread) == 0) {
    s.trialTemperatures[index] = 0;
    return false;
  }
  return true;
}

}  // namespace

bool TwoPhaseFlash::makeStartKValues() {
  return makeTrialVector(s, 1, [](const Compnent& c) { return -c.tc; });
}

bool TwoPhaseFlash::makePcTrialVector() {
  return makeTrialVector(s, 2, [](const Compnent& c) { return c.pc; });
}

bool TwoPhaseFlash::makeVaporPressureTrialVector() {
  const double T = *s.temperature;
  if (s.trialTemperatures[0] == T) return true;
  s.trialTemperatures[0] = 0;
  // Each component alone at T, in one single-component characterisation whose component is
  // replaced in turn; their messages are of no concern to the flash.
  ErrorList quiet;
  const EOS& eos = *s.eos;
  Charzation alone(1);
  alone.eosHandle = s.characterization->eosHandle;
  const double one = 1;
  return makeTrialVector(s, 0, [&](const Compnent& c) {
    if (alone.count == 0)
      alone.addComponent(c);
    else
      alone.components[0] = c;
    PtrTo<EOS_T_Parms> tp = eos.makeTParms(&alone, T);
    PtrTo<EOS_C_Parms> cp = eos.makeCParms(tp.get(), &quiet);
    eos.setComposition(*cp, &one);
    const double P = eos.computeVaporPressure(*cp);
    return P > 0 && std::isfinite(P) ? std::log(P) : eos.estimateLnVaporPressure(c, T);
  });
}

bool TwoPhaseFlash::beginSplit() {
  const EOS& eos = *s.eos;
  SolverPhase& overall = s.overall;
  int code = 0, cls = 0;
  eos.solveZFactor(*overall.cParms, &code, &cls, overall.record.rootCode);
  overall.record.rootCode = code;
  overall.record.phaseClass = cls;
  overall.record.zFactor = eos.getZFactor(*overall.cParms);
  *s.phaseState = 0;
  if (s.initMode < 1) {
    finishSplit(false);
    return false;
  }
  return true;
}

void TwoPhaseFlash::splitPhases() {
  if (!beginSplit()) return;
  const EOS& eos = *s.eos;
  SolverPhase& overall = s.overall;

  s.initMode = s.defaultInitMode;
  ensureRecord(s.liquid);
  ensureRecord(s.vapour);
  eos.computeLnPhi(*overall.cParms, overall.lnPhi);
  ++*s.splitCount;
  resetEffectiveLevels();

  if (s.initMode == 2) {
    if (makeStartKValues())
      std::copy(s.trialVectors[1], s.trialVectors[1] + n, s.lnK);
    else
      s.initMode = 1;
  }
  bool usable = false;
  if (s.initMode >= 2) {
    const bool feedTwoRoots = std::abs(overall.record.rootCode) == 2;
    usable = hasUsableKValues(feedTwoRoots ? smallestNormal : startSpread);
    if (!usable) s.initMode = 1;
  }

  SplitResult result = searchSplit(usable);
  if (result.positive()) result = settleOnLowestSplit(result);
  finishSplit(result.split && result.tried);
}

TwoPhaseFlash::SplitResult TwoPhaseFlash::settleOnLowestSplit(SplitResult result) {
  // A split converges on a local minimum of the Gibbs energy as readily from the feed's first
  // negative trial as from K-values another state left, so under any testing policy it stands
  // only when the tangent-plane test at its phases finds nothing lower. One from carried
  // K-values is searched again as a fresh cell searches it, and the lower kept; whichever
  // stands, the third-phase check then tries the splits the test suggests, and reports a third
  // phase only where the lowest split found is itself unstable.
  if (s.TEST2 > 0 && s.effectiveTest2 != 3) {
    if (splitIsStable()) return result;
    if (result.carried) result = searchAgainFromFeed(result);
    raiseEffectiveLevels();
  }
  if (result.positive() && s.effectiveTest2 == 3) checkThirdPhase(result.G, result.Gtol);
  return result;
}

void TwoPhaseFlash::resetEffectiveLevels() {
  s.effectiveTest1 = s.TEST1;
  s.effectiveTest2 = s.TEST2;
  if (std::abs(s.overall.record.rootCode) == 2) raiseEffectiveLevels();
}

bool TwoPhaseFlash::SplitResult::positive() const { return split && LV >= 0; }

TwoPhaseFlash::SplitResult TwoPhaseFlash::searchSplit(bool usable) {
  StabList list(n, trialbits::feedLiquidMask, trialbits::feedVapourMask);
  std::optional<EOSolver::Solution> kept;
  SplitResult r;
  bool negative = true, firstPass = true;
  for (int pass = 0; pass < flashPassLimit; ++pass) {
    if (!usable) {
      double tpd = 0, spread = 0;
      if (!testStability(list, &tpd, &spread)) break;
    }
    if (firstPass && s.initMode >= 2) {
      s.liquid.record.rootCode = 0;
      s.vapour.record.rootCode = 0;
    } else {
      s.liquid = s.overall;
      s.liquid.record.fraction = 1;
      s.vapour.record.fraction = 0;
    }
    r.tried = true;
    r.carried = firstPass && s.initMode >= 3;
    r.split = splitTwoPhase(&r.G, &r.Gtol);
    r.LV = s.liquid.record.fraction * s.vapour.record.fraction;
    negative = !r.split || r.LV < 0;
    if (s.initMode < 2) {
      usable = false;
      firstPass = false;
      if (!r.split) continue;
      break;
    }
    // A split from K-values another state left that collapses to the feed, or ends in a
    // negative flash, leaves a second phase suspected, and the feed is tested (the negative
    // flash kept aside, taken again when the test finds no better split). A start from the
    // components' properties alone is tested so only under the higher policies.
    const bool suspected = s.initMode >= 3;
    if (!r.split) {
      if (s.effectiveTest1 < 2 && !(suspected && s.TEST1 > 0)) break;
    } else if (r.LV >= 0) {
      break;
    } else {
      if (s.effectiveTest2 != 3 && !(suspected && s.TEST2 > 0)) break;
      if (!kept) kept.emplace(n, s.eos);
      kept->save(s);
    }
    s.initMode = 1;
    usable = false;
    firstPass = false;
  }
  if (negative && kept) {
    kept->restore(s);
    r.split = splitTwoPhase(&r.G, &r.Gtol);
    r.LV = s.liquid.record.fraction * s.vapour.record.fraction;
    r.carried = false;
  }
  return r;
}

bool TwoPhaseFlash::splitIsStable() {
  Mark mark(*this);
  double* t = mark.take(n);
  double* trialStore = mark.take(2 * static_cast<std::size_t>(n));
  SolverPhase trial;
  bindWorkPhase(trial, trialStore);
  ensureRecord(trial);
  StabList list(n, trialbits::splitLiquidMask, trialbits::splitVapourMask);
  double tpd = 0;
  return testPhaseStability(s.liquid, s.vapour, s.lnK, trial, t, list, &tpd, true) == 0;
}

TwoPhaseFlash::SplitResult TwoPhaseFlash::searchAgainFromFeed(const SplitResult& carriedResult) {
  EOSolver::Solution carried(n, s.eos);
  carried.save(s);
  resetEffectiveLevels();
  s.initMode = 1;
  SplitResult fresh = searchSplit(false);
  if (fresh.positive() &&
      !(carriedResult.G - fresh.G < -(carriedResult.Gtol + fresh.Gtol)))
    return fresh;
  carried.restore(s);
  SplitResult r = carriedResult;
  r.split = splitTwoPhase(&r.G, &r.Gtol);
  r.LV = s.liquid.record.fraction * s.vapour.record.fraction;
  return r;
}

void TwoPhaseFlash::finishSplit(bool split) {
  const EOS& eos = *s.eos;
  PVTCell& cell = *s.cell;
  const double P = *s.pressure;
  const double RT = EOSolver::gasConstant * *s.temperature;
  PhaseRecord& o = s.overall.record;
  const EOS_C_Parms& oc = *s.overall.cParms;
  o.selectedRoot = oc.selectedRoot;
  o.root1 = oc.root1;
  o.root2 = oc.root2;
  o.zFactor = eos.getZFactor(oc);
  o.density = s.feed->totalMass * P / (o.zFactor * RT);

  if (!split) {
    *s.phaseState = 0;
    std::fill(s.K, s.K + n, 1.0);
    std::fill(s.lnK, s.lnK + n, 0.0);
    cell.minKIndex = n - 1;
    cell.maxKIndex = 0;
    s.liquid.record = o;
    s.vapour.record = o;
    if (std::abs(o.rootCode) == 2) {
      double z1 = 0, z2 = 0, r1 = 0, r2 = 0;
      eos.getZFactors(oc, &z1, &z2);
      eos.getRoots(oc, &r1, &r2);
      PhaseRecord& l = s.liquid.record;
      PhaseRecord& v = s.vapour.record;
      l.selectedRoot = r1;
      l.zFactor = z1;
      l.rootCode = l.phaseClass = -2;
      l.density = o.density * o.zFactor / z1;
      v.selectedRoot = r2;
      v.zFactor = z2;
      v.rootCode = v.phaseClass = 2;
      v.density = o.density * o.zFactor / z2;
    }
    s.vapour.record.fraction = o.rootCode >= 1 ? 1 : 0;
    s.liquid.record.fraction = 1 - s.vapour.record.fraction;
    for (Tank* result : {s.nfl, s.eql, s.nfv, s.eqv}) *result = *s.feed;
    return;
  }

  const double normTolerance = n * 5e-7;
  for (SolverPhase* phase : {&s.liquid, &s.vapour}) {
    Tank& tank = phase == &s.liquid ? *s.nfl : *s.nfv;
    tank.setMoles(tank.moles, 1);
    tank.normalizeMoles(normTolerance);
    const EOS_C_Parms& c = *phase->cParms;
    PhaseRecord& r = phase->record;
    r.selectedRoot = c.selectedRoot;
    r.root1 = c.root1;
    r.root2 = c.root2;
    r.zFactor = eos.getZFactor(c);
    r.density = tank.totalMass * P / (r.zFactor * RT);
  }
  const PhaseRecord& l = s.liquid.record;
  const PhaseRecord& v = s.vapour.record;
  if (!(l.density > (1 + labelTolerance) * v.density) &&
      (v.density > (1 + labelTolerance) * l.density || (l.rootCode >= 1 && v.rootCode < 0)))
    s.swapPhases();

  if (s.liquid.record.fraction * s.vapour.record.fraction >= 0) {
    *s.eql = *s.nfl;
    *s.eqv = *s.nfv;
    if (*s.phaseState != 3) *s.phaseState = 2;
  } else {
    *s.eql = *s.feed;
    *s.eqv = *s.feed;
    *s.phaseState = 1;
  }
  EOSolver::findExtremes(s.lnK, n, cell.minKIndex, cell.maxKIndex);
}

// The solver's flash entry (its placeholder in the frame is a weak definition).
void EOSolver::flash() { TwoPhaseFlash(*this).flash(); }
