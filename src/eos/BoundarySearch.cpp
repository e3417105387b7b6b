// Boundary searches of the cell: the classifiers that tell whether a trial state lies on the
// near or the far side of a phase boundary, the bisection between the cell and a snapshot, the
// walk that crosses boundaries until one of interest, and the saturation temperature.

#include "eos/BoundarySearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

#include "base/Messages.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"

namespace boundary {

// Equal values give 0, even when both are 0 or infinite. Otherwise any nonpositive, NaN or
// infinite argument gives DBL_MAX. For example, 100 and 1000 are 2.303 apart.
double logDistance(double a, double b) {
  if (a == b) return 0;
  if (!(a > 0 && b > 0 && a <= DBL_MAX && b <= DBL_MAX)) return DBL_MAX;
  return std::fabs(std::log(a) - std::log(b));
}

// Returns the largest log distance over the components both tanks share. Amounts are floored at
// EOSolver::traceFloor, so two trace values compare as close.
double compositionDistance(const Tank& a, const Tank& b) {
  const int n = std::min(a.count, b.count);
  double d = 0;
  for (int i = 0; i < n; ++i) {
    const double x = std::max(a.moles[i], EOSolver::traceFloor);
    const double y = std::max(b.moles[i], EOSolver::traceFloor);
    d = std::max(d, logDistance(x, y));
  }
  return d;
}

// An unset target takes the cell's value. A target unit, if present, is imposed on the cell;
// otherwise the target takes the cell's unit.
void exchangeUnits(Quantity& cell, Quantity& target) {
  if (!target.isSet()) target.value = cell.value;
  if (!target.unit)
    target.unit = cell.unit;
  else
    cell.unit = target.unit;
}

// Taking the product of square roots avoids the overflow that forming a*b could cause.
double geometricMean(double a, double b) { return std::sqrt(a) * std::sqrt(b); }

std::string shownWithUnit(const Quantity& q) {
  std::ostringstream text;
  text << q.shown() << " " << (q.unit ? q.unit->name() : "");
  return text.str();
}

// Restores the saved third-phase level. The third-phase report is reissued only when asked for and
// a nonzero level had been saved.
void ThirdPhaseSilence::end(bool reissue) {
  cell.thirdPhaseLevel = saved;
  if (reissue && saved != 0)
    cell.reportThirdPhase(cell.thirdPhaseKind, cell.liquid.fraction * cell.vapour.fraction);
}

EOSolver& SearchSolver::current() {
  EOSolver& s = *solver;
  // If any of the solver's array pointers no longer matches the cell's buffers, a fresh solver is
  // made. Otherwise only the phase records are copied over.
  const bool moved = s.lnK != cell.lnK.data() || s.K != cell.K.data() ||
                     s.overall.composition != cell.overallComposition.data() ||
                     (s.liquid.composition && s.liquid.composition != cell.nfl->moles) ||
                     (s.vapour.composition && s.vapour.composition != cell.nfv->moles);
  if (moved) {
    solver = cell.makeSolver();
    return *solver;
  }
  s.overall.record = cell.overall;
  s.liquid.record = cell.liquid;
  s.vapour.record = cell.vapour;
  // The phases' composition records hold the temperature they were made at, and an entry only
  // makes them when they are missing.
  s.liquid.cParms = PtrTo<EOS_C_Parms>();
  s.vapour.cParms = PtrTo<EOS_C_Parms>();
  return s;
}

void SearchSolver::flash() {
  ++searchFlashes;
  current().flash();
}

bool SearchSolver::saturationPressure(int kind) {
  return current().saturationPressure(kind, SaturationScan::never);
}

void SearchSolver::reloadFeed() { current().loadFeed(nullptr, 1, 0); }

}  // namespace boundary

using namespace boundary;

namespace {

// Only strictly opposite signs count, so zero is opposite to nothing.
bool opposite(int a, int b) { return a * b < 0; }

// ln K of component i of a snapshot; a missing or exactly zero value is replaced by the cell's.
double snapshotLnK(const TPzSet& set, int i, double cellValue) {
  const double v = i < static_cast<int>(set.lnK.size()) ? set.lnK[static_cast<std::size_t>(i)] : 0;
  return v == 0 ? cellValue : v;
}

double lnKAt(const std::vector<double>& lnK, int i) {
  return i >= 0 && i < static_cast<int>(lnK.size()) ? lnK[static_cast<std::size_t>(i)] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Classifiers

bool PVTCell::hasFlippedPhases(const TPzSet& snapshot) const {
  // True when any of the six root codes or phase classes has changed sign.
  return opposite(snapshot.overall.rootCode, overall.rootCode) ||
         opposite(snapshot.overall.phaseClass, overall.phaseClass) ||
         opposite(snapshot.liquid.rootCode, liquid.rootCode) ||
         opposite(snapshot.liquid.phaseClass, liquid.phaseClass) ||
         opposite(snapshot.vapour.rootCode, vapour.rootCode) ||
         opposite(snapshot.vapour.phaseClass, vapour.phaseClass);
}

// Both states nonzero: a different state, or a different third-phase kind with three phases,
// counts as a change. Both zero: only a root flip counts. States 0 and 1: never a change. Any
// other pair falls through to the lnK spread test below.
bool PVTCell::hasChangedFrom(const TPzSet& snapshot) const {
  const int s = snapshot.phaseState, c = phaseState;
  const bool rootFlip = opposite(snapshot.overall.rootCode, overall.rootCode);
  if (s != 0 && c != 0) {
    if (s != c) return true;
    if (s >= 3 && snapshot.thirdPhaseKind != thirdPhaseKind) return true;
  } else if (s == 0 && c == 0) {
    return rootFlip;
  } else if (s + c == 1) {
    return false;
  }
  const double spread =
      std::fabs(lnKAt(snapshot.lnK, snapshot.maxKIndex) - lnKAt(lnK, maxKIndex)) +
      std::fabs(lnKAt(snapshot.lnK, snapshot.minKIndex) - lnKAt(lnK, minKIndex));
  if (spread > spreadTolerance) return true;
  // With two or more phases on either side, only the spread can signal a change.
  if (s >= 2 || c >= 2) return false;
  return rootFlip;
}

// Sets which end the cell's branch matches. With three phases everywhere, this is decided by the
// third-phase kind; only two-phase states get the further tests.
void PVTCell::compareBranches(const TPzSet& nearEnd, const TPzSet& farEnd, bool& sameAsNear,
                              bool& sameAsFar) const {
  sameAsNear = sameAsFar = true;
  if (phaseState >= 3 && nearEnd.phaseState >= 3 && farEnd.phaseState >= 3) {
    sameAsNear = nearEnd.thirdPhaseKind == thirdPhaseKind;
    sameAsFar = farEnd.thirdPhaseKind == thirdPhaseKind;
    return;
  }
  if (phaseState != 2) return;
  auto sameClasses = [this](const TPzSet& end) {
    // A product of phase classes below -1 marks a different branch. Opposite unit classes, with a
    // product of -1, still pass.
    return end.vapour.phaseClass * vapour.phaseClass >= -1 &&
           end.liquid.phaseClass * liquid.phaseClass >= -1;
  };
  sameAsNear = sameClasses(nearEnd);
  sameAsFar = sameClasses(farEnd);
  if (!sameAsNear || !sameAsFar) return;

  const double max1 = lnKAt(lnK, maxKIndex), min1 = lnKAt(lnK, minKIndex);
  // Missing or zero snapshot values take the cell's own value, so they add nothing to d1 or d2.
  const double max0 = snapshotLnK(nearEnd, maxKIndex, max1);
  const double min0 = snapshotLnK(nearEnd, minKIndex, min1);
  const double max2 = snapshotLnK(farEnd, maxKIndex, max1);
  const double min2 = snapshotLnK(farEnd, minKIndex, min1);
  const double d1 = std::fabs(max1 - max0) + std::fabs(min1 - min0);
  const double d2 = std::fabs(max1 - max2) + std::fabs(min1 - min2);
  const double apart =
      logDistance(farEnd.temperature.value, nearEnd.temperature.value) +
      logDistance(farEnd.pressure.value, nearEnd.pressure.value) +
      compositionDistance(nearEnd.feed, farEnd.feed);
  // g grows with the separation of the ends in T, P and feed, up to 1. For example, apart = 0.05
  // and M = 5 give g = 0.5 and a limit of 0.75 + spreadTolerance.
  const double g = std::min(1.0, 10 * std::min(apart, 1.0));
  const double M = std::max(std::max({max0, max1, max2}), -std::min({min0, min1, min2}));
  const double limit = g + spreadTolerance + 0.1 * g * M;
  // The end farther in lnK loses its match when beyond the limit, or when more than twice as far
  // as the nearer end while the nearer end is outside spreadTolerance.
  if (d1 < d2)
    sameAsFar = !(d2 > limit || (d2 > 2 * d1 && d1 > spreadTolerance));
  else if (d2 < d1)
    sameAsNear = !(d1 > limit || (d1 > 2 * d2 && d2 > spreadTolerance));
}

bool PVTCell::stopsContinuation(const TPzSet& snapshot, int classNear, int classFar) const {
  if (classNear != classFar) return true;
  if (onOppositeSides(snapshot.vapour.fraction, vapour.fraction)) return true;
  if (hasChangedFrom(snapshot)) return true;
  const double top = SolverLimits::maxPressure;
  // Crossing SolverLimits::maxPressure stops the continuation, as does a pressure step larger than
  // largePressureStep.
  if ((snapshot.pressure.value >= top) != (pressure.value >= top)) return true;
  return logDistance(snapshot.pressure.value, pressure.value) > largePressureStep;
}

// ---------------------------------------------------------------------------------------------
// Saturation temperature

bool PVTCell::saturationTemperature(int kind) {
  const Quantity P0 = pressure;
  if (!(P0.value > 0)) return false;
  // A non-negative kind searches for a saturation temperature, and a negative kind for a dew
  // point.
  const int which = kind >= 0 ? 1 : -1;
  const double lnP0 = std::log(P0.value);
  const char* const head = which > 0 ? "A saturation temperature (if one exists) could not be found\n"
                                     : "A dew-point temperature (if one exists) could not be found\n";

  // ln Psat at the cell's temperature; false when the search failed.
  auto lnSaturation = [&](double& L) {
    // saturationPressure overwrites the cell's pressure with Psat, which is why P0 is restored
    // before each evaluation.
    if (!saturationPressure(which) || !(pressure.value > 0)) return false;
    L = std::log(pressure.value);
    return true;
  };
  double L;
  if (!lnSaturation(L)) return false;
  double f = L - lnP0;
  if (std::fabs(f) <= tolLoose) return true;

  // Secant on x = 1/T for ln Psat(T) = ln P0, with b and Lp holding the previous point. The first
  // step raises 1/T by 1%: for example, 300 K becomes 297.03 K.
  double x = 1 / temperature.value, b = x, Lp = L;
  for (int step = 0; step < secantLimit; ++step) {
    double next;
    if (L == Lp) {
      next = 1.01 * b;
    } else {
      next = x - f * (x - b) / (L - Lp);
      b = x;
    }
    // A step to 1/T <= 0 would be a nonphysical temperature, which ends the whole run.
    if (!(next > 0) || !std::isfinite(next) || !std::isfinite(1 / next)) {
      errorList->addWarning(std::string(head) + "because the secant stepped to a nonphysical "
                                                "temperature");
      return false;
    }
    x = next;
    Lp = L;
    pressure = P0;
    temperature.value = 1 / x;
    if (!lnSaturation(L)) return false;
    f = L - lnP0;
    if (std::fabs(f) <= tolLoose) return true;
  }
  errorList->addWarning(std::string(head) + stepLimitReason);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Boundary bisection

int PVTCell::findBoundary(TPzSet& far, TPzSet& bound, double* fracNear, double* fracFar) {
  // S0 is the near end, the state on entry. bound starts as the far end, and the two close in as
  // the bisection proceeds.
  TPzSet S0(*this);
  bound = far;
  if (!prepareStreams() || !cleanStream(bound.feed, "bounding", nullptr)) return 0;
  exchangeUnits(temperature, bound.temperature);
  exchangeUnits(pressure, bound.pressure);
  // dTP halves on each bisection, matching the log distance between geometric midpoints.
  const double dz = compositionDistance(*feed, bound.feed);
  double dTP = std::max(logDistance(temperature.value, bound.temperature.value),
                        logDistance(pressure.value, bound.pressure.value));

  // Third-phase reports stay silenced until end is called below.
  ThirdPhaseSilence silence(*this);
  SearchSolver solver(*this);
  // The first trial is the far end itself.
  temperature.value = bound.temperature.value;
  pressure.value = bound.pressure.value;
  if (dz > tolTight) {
    *feed = bound.feed;
    solver.reloadFeed();
  }

  double nearFraction = 0, farFraction = 1, fraction = 1;
  int result = 0;
  bool lastWasNear = false, failed = false;
  for (int trial = 0;; ++trial) {
    if (trial >= bisectionLimit) {
      errorList->addWarning(std::string("The phase boundary could not be found\n") +
                            stepLimitReason);
      result = 0;
      break;
    }
    // Starts from the near end's K values unless the near end is single-phase and the far end has
    // two or more phases.
    setLnKValues(S0.phaseState >= 2 || bound.phaseState < 2 ? S0.lnK : bound.lnK);
    solver.flash();
    // An error level of 3 or more aborts the search.
    if (errorList->level >= 3) {
      failed = true;
      result = 0;
      break;
    }
    if (trial == 0) {
      saveState(far);
      saveState(bound);
    }

    bool sameAsNear, sameAsFar;
    compareBranches(S0, bound, sameAsNear, sameAsFar);
    // One phase on the liquid side of a split and one on the vapour side lie on either side of
    // the two-phase region, however their phase states read: a fluid of one component never
    // splits, and its neighbours' negative flashes find their tie lines.
    auto acrossFrom = [this](const TPzSet& end) {
      return phaseState <= 1 && end.phaseState <= 1 &&
             onOppositeSides(end.vapour.fraction, vapour.fraction);
    };
    // side 1 means the trial differs from the near end and becomes the new far end. side -1 means
    // it matches the near end and replaces it. The tests run in priority order.
    int side = 0;
    if (!sameAsNear || phaseState != S0.phaseState || acrossFrom(S0))
      side = 1;
    else if (!sameAsFar || phaseState != bound.phaseState || acrossFrom(bound))
      side = -1;
    else if (thirdPhaseKind != S0.thirdPhaseKind)
      side = 1;
    else if (thirdPhaseKind != bound.thirdPhaseKind)
      side = -1;
    else if (hasFlippedPhases(S0))
      side = 1;
    else if (hasFlippedPhases(bound))
      side = -1;

    if (trial > 0) {
      if (side >= 0) {
        saveState(bound);
        farFraction = fraction;
      }
      if (side <= 0) {
        saveState(S0);
        nearFraction = fraction;
      }
    }
    lastWasNear = side < 0;
    // With no difference on the first trial, both ends are alike and no boundary exists between
    // them.
    if (side == 0) {
      if (trial == 0) errorList->addWarning("No boundary could be found");
      result = trial == 0 ? 0 : 1;
      break;
    }

    const bool oppositeHeld = side > 0 ? sameAsNear : sameAsFar;
    // The tolerance is loose only when neither end has three phases and the end on the other side
    // still matched.
    const double tolerance =
        S0.phaseState < 3 && bound.phaseState < 3 && oppositeHeld ? tolLoose : tolTight;
    if (dTP <= tolerance &&
        (dz <= tolTight || compositionDistance(bound.feed, S0.feed) <= tolerance)) {
      result = 1;
      break;
    }

    if (bound.temperature.value != S0.temperature.value)
      temperature.value = geometricMean(bound.temperature.value, S0.temperature.value);
    if (bound.pressure.value != S0.pressure.value)
      pressure.value = geometricMean(bound.pressure.value, S0.pressure.value);
    // The feed midpoint is arithmetic, while T and P use geometric midpoints.
    if (dz > tolTight) {
      feed->assignScaled(S0.feed, 0.5);
      feed->addScaled(bound.feed, 0.5);
      solver.reloadFeed();
    }
    // fraction is the position along the original path, from 0 at the near end to 1 at the far
    // end.
    fraction = (nearFraction + farFraction) / 2;
    dTP /= 2;
  }

  if (failed) {
    silence.end(false);
  } else if (lastWasNear) {
    silence.end(true);
  } else {
    silence.end(false);
    restoreState(S0);
  }
  if (fracNear) *fracNear = nearFraction;
  if (fracFar) *fracFar = farFraction;
  return result;
}

// Repeats findBoundary from the far side of each boundary found, until one changes the phase count
// or flips a one-phase root. a and b map each segment's fractions onto the whole path. For
// example, before = 0.4 with f1 = 0.5 and f2 = 0.6 gives 0.7 and 0.76.
int PVTCell::bracketBoundary(TPzSet& target, double* fracA, double* fracB) {
  TPzSet entry(*this);
  TPzSet W(target);
  ThirdPhaseSilence silence(*this);
  double a = 0, b = 0;
  int result = 0;
  bool failed = false;
  for (int walk = 0;; ++walk) {
    if (walk >= walkLimit) {
      errorList->addWarning(std::string("The phase boundary could not be found\n") +
                            stepLimitReason);
      break;
    }
    double f1 = 0, f2 = 1;
    if (findBoundary(W, target, &f1, &f2) == 0) {
      failed = errorList->level >= 3;
      break;
    }
    const double before = b;
    a = before + (1 - before) * f1;
    b = before + (1 - before) * f2;
    const int s = phaseState, t = target.phaseState;
    // Result 2 means two or more phases went to one, 1 means one went to two or more, and -1 means
    // a root flip between one-phase states.
    if (s >= 2 && t < 2)
      result = 2;
    else if (s < 2 && t >= 2)
      result = 1;
    else if (s < 2 && t < 2 && opposite(overall.rootCode, target.overall.rootCode))
      result = -1;
    // The walk also ends when f2 is 1, because the far end of the segment never moved.
    if (result != 0 || f2 == 1) break;
    // Moves the cell to the far side of the uninteresting boundary and walks on from there toward
    // W.
    restoreState(target);
    if (errorList->level >= 3) {
      failed = true;
      break;
    }
  }
  // When nothing was found, the entry state is restored if the walk had progressed, and the whole
  // range 0 to 1 is reported.
  if (result == 0) {
    silence.end(false);
    if (a > 0 && !failed) restoreState(entry);
    a = 0;
    b = 1;
  } else {
    silence.end(true);
  }
  if (fracA) *fracA = a;
  if (fracB) *fracB = b;
  return result;
}
