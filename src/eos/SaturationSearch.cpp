// Searches that follow a saturation curve between the cell and a snapshot: continueBoundary
// computes a saturation pressure at each trial, saturationTemperatureBetween and
// saturatedComposition flash each trial and walk a stretch of the path with bracketBoundary.
// All three bisect between a near and a far snapshot that the trials replace, and continue past
// a bracket whose two sides cannot be told apart.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Messages.h"
#include "eos/BoundarySearch.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"

using namespace boundary;

namespace {

// Serves both as the convergence threshold for the halved temperature, pressure and composition
// distances and as the small offset that pushes the two trial temperatures of temperatureOnce
// apart.
constexpr double eps = tolLoose;

// The cell and its snapshots share these member names.
template <class State>
bool withoutTwoRoots(const State& s) {
  // A root-code product below -1 counts as two roots: codes 1 and -2 give -2, so such a state is
  // not "without two roots" even when single phase.
  return s.phaseState == 0 && s.liquid.rootCode * s.vapour.rootCode >= -1;
}

// A single-phase state without a two-root cubic has no meaningful phase fractions: both are
// made 0.5, so that the vapour-fraction tests compare like with like.
template <class State>
void evenFractions(State& s) {
  s.liquid.fraction = s.vapour.fraction = 0.5;
}

template <class State>
void applyFractionRule(State& s) {
  // Applied before a state takes part in a vapour-fraction comparison; two-phase or two-root
  // states keep the fractions their flash gave them.
  if (withoutTwoRoots(s)) evenFractions(s);
}

template <class State>
int walkClass(const State& s) {
  // 2 for a two-phase or two-root state, 1 otherwise; a trial whose class differs from the near
  // end's is placed on the near end's far side.
  return s.phaseState != 0 || s.liquid.rootCode * s.vapour.rootCode < -1 ? 2 : 1;
}

template <class State>
int saturationClass(const State& s, bool found) {
  // A search that found no pressure gives class 0, so it differs from any found state, whose class
  // is 1 or 2.
  if (!found) return 0;
  return s.phaseState != 0 || s.liquid.phaseClass * s.vapour.phaseClass < -1 ? 2 : 1;
}

template <class State>
void applySaturationFractionRule(State& s) {
  // A state at or above the top pressure limit also gets even fractions, even if two-phase.
  if ((s.phaseState == 0 && s.liquid.phaseClass * s.vapour.phaseClass >= -1) ||
      s.pressure.value >= SolverLimits::maxPressure)
    evenFractions(s);
}

// Lets followOnce separate a trial stopped at the pressure limit from an end that was not.
bool atTop(double P) { return P >= SolverLimits::maxPressure; }

// undecided only when the first trial, the target itself, matches both ends; limit when
// bisectionLimit trials were made.
enum class PassEnd { found, undecided, noBoundary, fatal, limit };

enum class Trial { ready, noBoundary, fatal };

// The bisection the two walking searches share. The cell holds the trial each time a side is
// decided (the first trial is the target itself); next makes the following trial and sets its
// fraction, converged says whether the ends agree.
template <class Next, class Converged>
PassEnd bisectByWalks(PVTCell& cell, TPzSet& S0, TPzSet& target, double& nearFraction,
                      double& farFraction, double& fraction, bool& lastWasNear, Next&& next,
                      Converged&& converged) {
  // At k 0 the cell holds the target itself, so its tests only decide whether the two ends can be
  // told apart at all.
  for (int k = 0;; ++k) {
    if (k >= bisectionLimit) return PassEnd::limit;
    bool sameAsNear, sameAsFar;
    // The branch comparisons are consulted only after the class and vapour-fraction tests fail to
    // decide.
    cell.compareBranches(S0, target, sameAsNear, sameAsFar);
    const int c = walkClass(cell);
    int side = 0;
    // The first test that separates the trial from one end decides: side 1 puts the boundary
    // between near end and trial, so the trial becomes the far end; -1 makes it the near end; 0
    // means no test tells it apart.
    if (c != walkClass(S0))
      side = 1;
    else if (c != walkClass(target))
      side = -1;
    else if (onOppositeSides(S0.vapour.fraction, cell.vapour.fraction))
      side = 1;
    else if (onOppositeSides(target.vapour.fraction, cell.vapour.fraction))
      side = -1;
    else if (!sameAsNear)
      side = 1;
    else if (!sameAsFar)
      side = -1;
    else if (cell.hasFlippedPhases(S0))
      side = 1;
    else if (cell.hasFlippedPhases(target))
      side = -1;

    // A side-0 trial is saved into both ends, collapsing the bracket onto it before the search
    // ends as found.
    if (k > 0) {
      if (side >= 0) {
        cell.saveState(target);
        farFraction = fraction;
      }
      if (side <= 0) {
        cell.saveState(S0);
        nearFraction = fraction;
      }
    }
    // Tells the caller whether the cell already holds the near end, so that it need not restore
    // S0.
    lastWasNear = k > 0 && side <= 0;
    if (side == 0) return k == 0 ? PassEnd::undecided : PassEnd::found;
    // Checked only after the trial is stored, so a converged bracket still keeps its last trial.
    if (converged()) return PassEnd::found;
    const Trial t = next();
    if (t == Trial::noBoundary) return PassEnd::noBoundary;
    if (t == Trial::fatal) return PassEnd::fatal;
  }
}

// The walks of one trial: from the cell toward V until the far side of the bracket is single
// phase. reset puts V's varying end back before a repeated walk.
template <class Reset>
Trial walkToSinglePhase(PVTCell& cell, TPzSet& V, double* fraction, Reset&& reset) {
  // Each walk goes from the cell toward V; when V is still two-phase the cell takes V's state and
  // walks again.
  for (int walk = 0; walk < walkLimit; ++walk) {
    const int found = cell.bracketBoundary(V, fraction, nullptr);
    // An error list at level 3 or above stops the trial as fatal, before the return code is looked
    // at.
    if (cell.errorList->level >= 3) return Trial::fatal;
    if (found == 0) return Trial::noBoundary;
    applyFractionRule(cell);
    // V below phase state 2 means the far side of this bracket is single phase, which is what a
    // trial needs.
    if (V.phaseState < 2) return Trial::ready;
    cell.restoreState(V);
    if (cell.errorList->level >= 3) return Trial::fatal;
    reset();
  }
  // walkLimit walks ended with V still two-phase, so the trial counts as finding no boundary.
  cell.errorList->addWarning(std::string("The phase boundary could not be found\n") +
                             stepLimitReason);
  return Trial::noBoundary;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// continueBoundary

namespace {

// ok when a trial was placed or the ends converged; converged only when temperature and
// composition shrank below eps; the classes are those of the final ends.
struct FollowResult {
  bool ok = false;
  bool converged = false;
  int classNear = 0, classFar = 0;
};

// One search of continueBoundary, from the cell to the target.
FollowResult followOnce(PVTCell& cell, TPzSet& target, bool& nearFound, bool& farFound,
                        const Quantity& guess, int kind, double& fracA, double& fracB) {
  FollowResult out;
  // A failure here returns ok false; continueBoundary then returns false at once on its first
  // pass.
  if (!cell.prepareStreams() || !cell.cleanStream(target.feed, "bounding", nullptr)) return out;
  exchangeUnits(cell.temperature, target.temperature);
  exchangeUnits(cell.pressure, target.pressure);
  const double dT = logDistance(target.temperature.value, cell.temperature.value);
  const double dz = compositionDistance(*cell.feed, target.feed);
  SearchSolver solver(cell);

  // The near class uses the found flag given on entry; the cell's start state becomes the near
  // snapshot, then the cell loads the target as the first trial.
  int cNear = saturationClass(cell, nearFound);
  applySaturationFractionRule(cell);
  TPzSet S0(cell);
  cell.restoreState(target);
  if (cell.errorList->level >= 3) return out;
  int cFar = saturationClass(cell, farFound);
  applySaturationFractionRule(cell);
  applySaturationFractionRule(target);

  // Fractions place the ends on the path, near at 0 and far at 1; each trial sits at their
  // midpoint.
  double nearFraction = 0, farFraction = 1, fraction = 1, dTNow = dT;
  bool lastWasNear = false, trialFound = farFound;
  int trialClass = cFar;
  for (int k = 0;; ++k) {
    if (k >= bisectionLimit) {
      cell.errorList->addWarning(std::string("The saturation boundary could not be followed\n") +
                                 stepLimitReason);
      cell.restoreState(S0);
      return out;
    }
    bool sameAsNear, sameAsFar;
    cell.compareBranches(S0, target, sameAsNear, sameAsFar);
    const double P = cell.pressure.value;
    int side = 0;
    // The second test compares the two ends, not the trial: when they differ in class but the
    // trial matches the near end, the trial replaces the near end.
    if (trialClass != cNear)
      side = 1;
    else if (cNear != cFar)
      side = -1;
    else if (onOppositeSides(S0.vapour.fraction, cell.vapour.fraction))
      side = 1;
    else if (onOppositeSides(target.vapour.fraction, cell.vapour.fraction))
      side = -1;
    else if (!sameAsNear)
      side = 1;
    else if (!sameAsFar)
      side = -1;
    else if (atTop(P) != atTop(S0.pressure.value))
      side = 1;
    else if (atTop(P) != atTop(target.pressure.value))
      side = -1;
    else if (logDistance(S0.pressure.value, P) > largePressureStep)
      side = 1;
    else if (logDistance(target.pressure.value, P) > largePressureStep)
      side = -1;
    else if (cell.hasFlippedPhases(S0))
      side = 1;
    else if (cell.hasFlippedPhases(target))
      side = -1;

    // The found flag and class move with the saved state, so later tests and the starting pressure
    // use the end the trial replaced.
    if (k > 0) {
      if (side >= 0) {
        cell.saveState(target);
        farFound = trialFound;
        cFar = trialClass;
        farFraction = fraction;
      }
      if (side <= 0) {
        cell.saveState(S0);
        nearFound = trialFound;
        cNear = trialClass;
        nearFraction = fraction;
      }
    }
    lastWasNear = k > 0 && side <= 0;
    // ok only when some trial was placed; a target matching the cell at k 0 is not.
    if (side == 0) {
      out.ok = k > 0;
      break;
    }
    // dTNow halves with each trial; composition counts as converged when it never differed or the
    // two ends' feeds have come within eps.
    if (dTNow <= eps && (dz <= eps || compositionDistance(target.feed, S0.feed) <= eps)) {
      out.ok = out.converged = true;
      break;
    }

    fraction = (nearFraction + farFraction) / 2;
    // The geometric mean is the midpoint in log temperature: ends at 300 K and 400 K give about
    // 346.4 K.
    if (dT > 0) {
      cell.temperature.value = geometricMean(target.temperature.value, S0.temperature.value);
      dTNow /= 2;
    }
    if (dz > eps) {
      // The trial feed is the equal-parts mix of the two ends' feeds.
      cell.feed->assignScaled(S0.feed, 0.5);
      cell.feed->addScaled(target.feed, 0.5);
      solver.reloadFeed();
    }
    // Starting pressure: the given guess when not negative, else the near end's pressure if it was
    // found, else the far end's, else 0.
    if (guess.value >= 0)
      cell.setPressure(guess);
    else if (nearFound)
      cell.pressure = S0.pressure;
    else if (farFound)
      cell.pressure = target.pressure;
    else
      cell.pressure.value = 0;
    // A non-negative kind asks for the saturation pressure (+1), a negative one for the dew point
    // (-1).
    trialFound = solver.saturationPressure(kind >= 0 ? 1 : -1);
    if (cell.errorList->level >= 3) return out;
    trialClass = saturationClass(cell, trialFound);
    applySaturationFractionRule(cell);
  }

  // Leaves the cell at the near end.
  if (!lastWasNear) cell.restoreState(S0);
  // The pass's fractions are mapped into the part of the whole path still left: fracA 0.4 with
  // near 0.5 and far 0.75 gives fracA 0.7 and fracB 0.85; fracB is computed first from the saved
  // a0.
  const double a0 = fracA;
  fracB = a0 + (1 - a0) * farFraction;
  fracA = a0 + (1 - a0) * nearFraction;
  out.classNear = cNear;
  out.classFar = cFar;
  return out;
}

}  // namespace

bool PVTCell::continueBoundary(TPzSet& target, bool* nearFound, bool* farFound,
                               const Quantity& pressureGuess, int kind, double* fracA,
                               double* fracB) {
  // Without pointers both ends count as found and the fractions span 0 to 1.
  bool nearLocal = true, farLocal = true;
  double aLocal = 0, bLocal = 1;
  bool& nearFlag = nearFound ? *nearFound : nearLocal;
  bool& farFlag = farFound ? *farFound : farLocal;
  double& a = fracA ? *fracA : aLocal;
  double& b = fracB ? *fracB : bLocal;
  // The entry flags are what repeatFailed and later passes go back to.
  const bool nearEntry = nearFlag, farEntry = farFlag;

  ThirdPhaseSilence silence(*this);
  TPzSet entry(*this);
  // W keeps the original target; each pass after the first restarts toward it from the end
  // reached.
  const TPzSet W(target);
  // Ends the silence with failure, puts the cell back to its entry state unless the error is
  // fatal, and resets the near flag and fractions to 0 and 1.
  auto repeatFailed = [&] {
    silence.end(false);
    if (errorList->level < 3) restoreState(entry);
    nearFlag = nearEntry;
    a = 0;
    b = 1;
    return false;
  };
  for (int pass = 0;; ++pass) {
    if (pass >= walkLimit) {
      errorList->addWarning(std::string("The saturation boundary could not be followed\n") +
                            stepLimitReason);
      return repeatFailed();
    }
    const FollowResult r = followOnce(*this, target, nearFlag, farFlag, pressureGuess, kind, a, b);
    if (!r.ok) {
      // A first-pass failure returns without restoring; only a failure after a completed pass
      // rolls back to the entry state.
      if (pass == 0) return false;
      return repeatFailed();
    }
    // An unconverged ok pass has bracketed the boundary and ends the call with true, as does a
    // converged pass that stopsContinuation accepts.
    if (!r.converged || stopsContinuation(target, r.classNear, r.classFar)) return true;
    restoreState(target);
    target = W;
    // The converged far end becomes the next pass's start: its found flag and fraction move to the
    // near side.
    nearFlag = farFlag;
    farFlag = farEntry;
    a = b;
    b = 1;
  }
}

// ---------------------------------------------------------------------------------------------
// saturationTemperatureBetween

namespace {

// One search of saturationTemperatureBetween; true when a saturated state was kept.
PassEnd temperatureOnce(PVTCell& cell, TPzSet& target, double farTemperature) {
  if (!cell.prepareStreams() || !cell.cleanStream(target.feed, "bounding", nullptr))
    return PassEnd::fatal;
  // An unset target temperature takes the cell's.
  if (!target.temperature.isSet()) target.temperature.value = cell.temperature.value;
  exchangeUnits(cell.pressure, target.pressure);
  // Compared exactly, so pressure is only bisected when the two ends differ.
  const bool pressureDiffers = target.pressure.value != cell.pressure.value;
  double dP = logDistance(target.pressure.value, cell.pressure.value);
  const double dz = compositionDistance(*cell.feed, target.feed);

  SearchSolver solver(cell);
  applyFractionRule(cell);
  TPzSet S0(cell);
  // S0c and W are the entry ends that a failed search rolls back to.
  const TPzSet S0c(S0);
  const TPzSet W(target);
  const double T0 = cell.temperature.value;
  cell.restoreState(target);
  if (cell.errorList->level >= 3) return PassEnd::fatal;
  if (withoutTwoRoots(cell)) {
    evenFractions(cell);
    evenFractions(target);
  }
  // The trial temperatures are powers of this ratio; a zero, negative, NaN or infinite ratio falls
  // back to 1.
  double r = farTemperature / T0;
  if (!(r > 0) || !std::isfinite(r)) r = 1;

  double nearFraction = 0, farFraction = 1, fraction = 1;
  bool lastWasNear = false;
  auto next = [&]() -> Trial {
    fraction = (nearFraction + farFraction) / 2;
    if (pressureDiffers) {
      cell.pressure.value = geometricMean(target.pressure.value, S0.pressure.value);
      dP /= 2;
    }
    if (dz > eps) {
      cell.feed->assignScaled(S0.feed, 0.5);
      cell.feed->addScaled(target.feed, 0.5);
      solver.reloadFeed();
    }
    TPzSet V(cell);
    // At T0 300 K, far 600 K and fraction 0.5, q is about 1.414 and the cell starts near 212 K and
    // V near 424 K, apart from eps.
    const double rf = std::pow(r, fraction);
    const double q = r >= 1 ? rf + eps : rf - eps;
    cell.temperature.value = T0 / q;
    V.temperature.value = T0 * q;
    solver.flash();
    if (cell.errorList->level >= 3) return Trial::fatal;
    const Trial t =
        walkToSinglePhase(cell, V, nullptr, [&] { V.temperature.value = T0 * q; });
    if (t == Trial::noBoundary)
      cell.errorList->addWarning("No saturation temperature found between " +
                                 shownWithUnit(cell.temperature) + " and " +
                                 shownWithUnit(Quantity{T0 * q, cell.temperature.unit}) +
                                 " at " + shownWithUnit(cell.pressure));
    return t;
  };
  auto converged = [&] {
    return dP <= eps && (dz <= eps || compositionDistance(S0.feed, target.feed) <= eps);
  };
  PassEnd end = bisectByWalks(cell, S0, target, nearFraction, farFraction, fraction, lastWasNear,
                              next, converged);
  if (end == PassEnd::limit)
    cell.errorList->addWarning(
        std::string("A saturation temperature between the two states could not be found\n") +
        stepLimitReason);
  // No boundary or the limit: both ends and the cell go back to where the pass started.
  if (end == PassEnd::noBoundary || end == PassEnd::limit) {
    S0 = S0c;
    target = W;
    cell.restoreState(S0);
    applyFractionRule(cell);
  } else if (end != PassEnd::fatal && !lastWasNear) {
    cell.restoreState(S0);
    applyFractionRule(cell);
  }
  return end;
}

// The continuation classes of the two walking searches.
int continuationClass(const TPzSet& s) { return withoutTwoRoots(s) ? 1 : 0; }
// 1 for a state without two roots, 0 otherwise, for stopsContinuation.
int continuationClass(const PVTCell& c) { return withoutTwoRoots(c) ? 1 : 0; }

}  // namespace

bool PVTCell::saturationTemperatureBetween(TPzSet& target, double* farTemperature) {
  ThirdPhaseSilence silence(*this);
  // Without a given far temperature the target's own temperature is used.
  const double far = farTemperature ? *farTemperature : target.temperature.value;
  const TPzSet W(target);
  for (int pass = 0; pass < walkLimit; ++pass) {
    // Any pass end other than found, undecided included, makes the call fail.
    if (temperatureOnce(*this, target, far) != PassEnd::found) return false;
    if (stopsContinuation(target, continuationClass(*this), continuationClass(target)))
      return true;
    // Accepted classes end the call; otherwise the cell moves to the reached target and the next
    // pass heads for W again.
    restoreState(target);
    target = W;
  }
  errorList->addWarning(
      std::string("A saturation temperature between the two states could not be found\n") +
      stepLimitReason);
  return false;
}

// ---------------------------------------------------------------------------------------------
// saturatedComposition

namespace {

// Each trial fixes temperature and pressure between the ends and walks along the mixing line from
// streamA in the cell to streamB in V; the fraction records where the walk stopped.
PassEnd compositionOnce(PVTCell& cell, TPzSet& target, const Tank& streamA, const Tank& streamB,
                        double& fracA, double& fracB) {
  if (!cell.prepareStreams() || !cell.cleanStream(target.feed, "bounding", nullptr))
    return PassEnd::fatal;
  exchangeUnits(cell.temperature, target.temperature);
  exchangeUnits(cell.pressure, target.pressure);
  const bool temperatureDiffers = target.temperature.value != cell.temperature.value;
  const bool pressureDiffers = target.pressure.value != cell.pressure.value;
  // The larger log distance is halved every trial, whether or not temperature or pressure differ.
  double dTP = std::max(logDistance(target.temperature.value, cell.temperature.value),
                        logDistance(target.pressure.value, cell.pressure.value));

  SearchSolver solver(cell);
  applyFractionRule(cell);
  TPzSet S0(cell);
  const TPzSet S0c(S0);
  const TPzSet W(target);
  const double a0 = fracA, b0 = fracB;
  cell.restoreState(target);
  if (cell.errorList->level >= 3) return PassEnd::fatal;
  if (withoutTwoRoots(cell)) {
    evenFractions(cell);
    evenFractions(target);
  }

  // The trial fraction starts at the far fraction.
  double fraction = fracB;
  bool lastWasNear = false;
  auto next = [&]() -> Trial {
    if (temperatureDiffers)
      cell.temperature.value = geometricMean(target.temperature.value, S0.temperature.value);
    if (pressureDiffers)
      cell.pressure.value = geometricMean(target.pressure.value, S0.pressure.value);
    dTP /= 2;
    *cell.feed = streamA;
    solver.reloadFeed();
    TPzSet V(cell);
    V.feed = streamB;
    solver.flash();
    if (cell.errorList->level >= 3) return Trial::fatal;
    const Trial t = walkToSinglePhase(cell, V, &fraction, [&] { V.feed = streamB; });
    if (t == Trial::noBoundary)
      cell.errorList->addWarning("No saturated composition found at " +
                                 shownWithUnit(cell.temperature) + " and " +
                                 shownWithUnit(cell.pressure));
    return t;
  };
  auto converged = [&] { return dTP <= eps; };
  // fracA and fracB are the bisection's near and far fractions, so they change in place and are
  // rolled back on failure.
  PassEnd end = bisectByWalks(cell, S0, target, fracA, fracB, fraction, lastWasNear, next,
                              converged);
  if (end == PassEnd::limit)
    cell.errorList->addWarning(std::string("A saturated composition could not be found\n") +
                               stepLimitReason);
  if (end == PassEnd::noBoundary || end == PassEnd::limit) {
    S0 = S0c;
    target = W;
    fracA = a0;
    fracB = b0;
    cell.restoreState(S0);
    applyFractionRule(cell);
  } else if (end != PassEnd::fatal && !lastWasNear) {
    cell.restoreState(S0);
    applyFractionRule(cell);
  }
  return end;
}

}  // namespace

bool PVTCell::saturatedComposition(TPzSet& target, Tank& streamA, Tank& streamB, double* fracA,
                                   double* fracB) {
  double aLocal = 0, bLocal = 1;
  double& a = fracA ? *fracA : aLocal;
  double& b = fracB ? *fracB : bLocal;
  // Each new pass starts its far fraction from this entry value.
  const double bEntry = b;
  ThirdPhaseSilence silence(*this);
  if (!prepareStreams()) return false;
  // The two ends of the mixing line as the solver reads a feed: in the cell's components, one
  // mole each.
  Tank A(streamA), B(streamB);
  // The cleaned copies, not the caller's tanks, serve as the mixing line's ends.
  if (!cleanStream(A, "feed", nullptr) || !cleanStream(B, "injection", nullptr)) return false;
  const TPzSet W(target);
  for (int pass = 0; pass < walkLimit; ++pass) {
    if (compositionOnce(*this, target, A, B, a, b) != PassEnd::found) return false;
    if (stopsContinuation(target, continuationClass(*this), continuationClass(target)))
      return true;
    restoreState(target);
    target = W;
    // The next pass starts at the fraction the previous far end reached.
    a = b;
    b = bEntry;
  }
  errorList->addWarning(std::string("A saturated composition could not be found\n") +
                        stepLimitReason);
  return false;
}
