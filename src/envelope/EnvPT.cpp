#include "envelope/EnvPT.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "base/Messages.h"
#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"
#include "workspace/EOSLab.h"

namespace {

// A saturation pressure this close to the end of a continuation is the same point.
constexpr double samePointDistance = 5e-6;
// A dew-point pressure this far above the prediction leaves a gap to fill.
constexpr double gapRatio = 1.1;
// A vapour fraction that moved this much between a probe and its flash marks a change.
constexpr double vapourFractionChange = 0.01;
// The fine walk up the upper branch takes this share of the grid step.
constexpr double fineShare = 0.2;
constexpr int finePerStep = 5;

// Passes of a march or walk on the temperature grid. At 2.5 K per step this is far more than
// any temperature range the equation of state means anything over.
constexpr int marchLimit = 10000;

double shownIn(const Units* unit, double internal) {
  return unit ? unit->toShown(internal) : internal;
}

double internalOf(const Units* unit, double shown) {
  return unit ? unit->toInternal(shown) : shown;
}

void setT(PVTCell& cell, double T) { cell.setTemperature(Quantity{T, nullptr}); }
void setP(PVTCell& cell, double P) { cell.setPressure(Quantity{P, nullptr}); }

}  // namespace

EnvPT::EnvPT() = default;

EnvPT::~EnvPT() = default;

KeywordRegistry<CmdKey>& EnvPT::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> table;
  return table;
}

CmdKey* EnvPT::findKeyword(const std::string& word) {
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return Envelope::findKeyword(word);
}

std::string EnvPT::getTitle() const {
  static const std::string title = "Pressure-Temperature Phase Envelope";
  return title;
}

void EnvPT::reset(Command& command, EOSLab& workspace, Writer& writer) {
  Envelope::reset(command, workspace, writer);
  temperatures.clear();
  pressures.clear();
}

void EnvPT::addPlot(int index) { plots.push_back(index); }

bool EnvPT::recordPoint(PVTCell& cell, double x) {
  const double P = cell.pressure.value;
  if (!(P >= windowLow.value && P <= windowHigh.value)) return false;
  if (!std::isfinite(cell.temperature.value)) return false;
  if (!Envelope::recordPoint(cell, x)) return false;
  lastTemperature = cell.temperature;
  lastPressure = cell.pressure;
  temperatures.push_back(cell.temperature);
  pressures.push_back(cell.pressure);
  return true;
}

double EnvPT::gridStep(const PVTCell& cell) const {
  const Units* unit = cell.temperature.unit;
  return unit && unit->factor > 1 ? 5.0 : 2.5;
}

double EnvPT::onGrid(const PVTCell& cell, double T, bool up) const {
  const Units* unit = cell.temperature.unit;
  const double step = gridStep(cell);
  const double shown = shownIn(unit, T) / step;
  // A temperature on the grid but for the conversion's rounding stays where it is.
  const double nearest = std::round(shown);
  const double n = std::fabs(shown - nearest) <= 1e-9 ? nearest
                   : up                               ? std::ceil(shown)
                                                      : std::floor(shown);
  return internalOf(unit, n * step);
}

double EnvPT::predictPressure(double T) const {
  const std::size_t n = temperatures.size();
  if (n < 2) return windowLow.value;
  const double T0 = temperatures[n - 2].value, T1 = temperatures[n - 1].value;
  const double P0 = pressures[n - 2].value, P1 = pressures[n - 1].value;
  if (T1 == T0 || !(P0 > 0) || !(P1 > 0)) return windowLow.value;
  const double p = P1 * std::pow(P1 / P0, ((T - T1) * T0) / ((T1 - T0) * T));
  return std::isfinite(p) && p > 0 ? p : windowLow.value;
}

bool EnvPT::saturation(PVTCell& cell, int kind, SaturationScan scan) {
  ++counts.saturationSearches;
  return cell.saturationPressure(kind, scan) && !endedOnTrivialSolution(cell);
}

void EnvPT::flash(PVTCell& cell) {
  ++counts.flashes;
  cell.flash();
}

void EnvPT::restore(PVTCell& cell, const TPzSet& state) {
  ++counts.flashes;
  cell.restoreState(state);
}

void EnvPT::saveAnchor(PVTCell& cell) {
  if (anchorState)
    cell.saveState(*anchorState);
  else
    anchorState = std::make_unique<TPzSet>(cell);
}

void EnvPT::updateFlags(PVTCell& cell) {
  if (isSinglePhase(cell)) {
    singlePhaseSinceAnchor = lastRecordSinglePhase = true;
  } else {
    saveAnchor(cell);
    singlePhaseSinceAnchor = lastRecordSinglePhase = false;
  }
}

void EnvPT::criticalPair(std::size_t i, Quantity& T, Quantity& P) const {
  T = temperatures[i];
  P = pressures[i];
  const CriticalWeights w = criticalWeights(i);
  if (w.count == 0) return;
  T.value = P.value = 0;
  for (int m = 0; m < w.count; ++m) {
    T.value += w.weight[m] * temperatures[w.index[m]].value;
    P.value += w.weight[m] * pressures[w.index[m]].value;
  }
}

void EnvPT::settleCriticalPoints(PVTCell& cell) {
  for (std::size_t i = 1; i + 1 < temperatures.size(); ++i) {
    if (!unsplit(i) || criticalWeights(i).count == 0) continue;
    Quantity T, P;
    criticalPair(i, T, P);
    setT(cell, T.value);
    setP(cell, P.value);
    recordCriticalPoint(i, cell);
    temperatures[i].value = T.value;
    pressures[i].value = P.value;
  }
}

void EnvPT::generate(Command& command, EOSLab& workspace, Writer& writer) {
  trace(*workspace.cell, command, writer);
}

void EnvPT::trace(PVTCell& cell, Command& command, Writer& writer) {
  vaporPressureCurve = false;
  cutShortReasons.clear();
  lowestTraced = FloorEnd();
  counts = Counts();
  if (!prepare(cell, command, writer)) return;
  if (traceVaporPressure(cell)) {
    restoreState(cell);
    vaporPressureCurve = true;
    return;
  }
  anchorState.reset();
  singlePhaseSinceAnchor = lastRecordSinglePhase = false;

  // The start of the dew branch, at the window bottom.
  cell.pseudoCriticalTemperature();
  const double startT = 0.25 * cell.temperature.value;
  // Below a quarter of the pseudo-critical temperature the equation of state means nothing for
  // a reservoir fluid, yet the bubble curve of a methane-rich oil stays inside the window far
  // below it: the walks stop there (or at the dew branch's start when that lies lower).
  floorTemperature = startT;
  setT(cell, startT);
  setP(cell, windowLow.value);
  ++counts.saturationSearches;
  if (cell.saturationTemperature(-1)) {
    setP(cell, windowLow.value);
    recordPoint(cell, 0.5);
    floorTemperature = std::min(floorTemperature, cell.temperature.value);
  }

  const double step = gridStep(cell) / (cell.temperature.unit ? cell.temperature.unit->factor : 1);
  const double g = onGrid(cell, cell.temperature.value, true);
  const double T = cell.temperature.value < g ? g : g + step;
  double lastLower = cell.temperature.value;
  traceLowerBranch(cell, T, step, lastLower);
  if (findUpperBranch(cell, lastLower, step)) traceUpperBranch(cell, step);
  settleCriticalPoints(cell);
  restoreState(cell);
}

void EnvPT::traceLowerBranch(PVTCell& cell, double T, double step, double& lastLower) {
  // Stage 1: up the dew branch on the grid.
  double predicted = windowLow.value;
  int pass = 0;
  for (;; ++pass) {
    if (pass >= marchLimit) {
      cutShort("the dew-point branch did not end within its step limit");
      break;
    }
    setT(cell, T);
    setP(cell, 0);
    if (!saturation(cell, -1, SaturationScan::never)) {
      setP(cell, predicted);
      if (!saturation(cell, -1, SaturationScan::whenMissed)) break;
    }
    if (predicted > windowLow.value && cell.pressure.value > gapRatio * predicted)
      addPointFilled(cell);
    else
      recordPoint(cell, 0.5);
    lastLower = T;
    T += step;
    predicted = predictPressure(T);
  }

  // Stage 2: around the end of the dew branch.
  if (!lastPointState) return;
  const TPzSet stop(cell);
  TPzSet target(cell);
  restore(cell, *lastPointState);
  for (int i = 0;; ++i) {
    if (i >= boundary::walkLimit) {
      cutShort("the end of the dew-point branch was not reached within its step limit");
      break;
    }
    bool startSaturated = true, targetSaturated = false;
    if (!cell.continueBoundary(target, &startSaturated, &targetSaturated, Quantity(), -1, nullptr,
                               nullptr) ||
        !targetSaturated)
      break;
    restore(cell, target);
    target = stop;
  }
  if (isSinglePhase(cell))
    recordPoint(cell, 1.0);
  else
    addPointFilled(cell);
}

bool EnvPT::findUpperBranch(PVTCell& cell, double T, double step) {
  // Stage 3: down from the end of the dew branch to the upper branch.
  for (;;) {
    setT(cell, T);
    setP(cell, 0);
    if (saturation(cell, +1, SaturationScan::whenMissed)) return true;
    T -= step;
    if (T < floorTemperature) {
      const Quantity floor{floorTemperature, cell.temperature.unit};
      cutShort("no upper saturation pressure was found above " + boundary::shownWithUnit(floor));
      return false;
    }
  }
}

void EnvPT::traceUpperBranch(PVTCell& cell, double step) {
  // Stage 4: a fine walk up to the end of the upper branch, then a continuation around it.
  const double fine = fineShare * step;
  TPzSet previous(cell);
  int count = 0;
  for (;;) {
    if (count >= marchLimit) {
      cutShort("the upper saturation branch did not end within its step limit");
      return;
    }
    cell.saveState(previous);
    setT(cell, cell.temperature.value + fine);
    ++count;
    if (!saturation(cell, +1, SaturationScan::never)) break;
  }
  const TPzSet stop(cell);
  const double failedT = cell.temperature.value;
  restore(cell, previous);
  TPzSet target(stop);
  bool startSaturated = true, targetSaturated = false;
  for (int i = 0;; ++i) {
    if (i >= boundary::walkLimit) {
      cutShort("the end of the upper saturation branch was not reached within its step "
                     "limit");
      break;
    }
    target = stop;
    startSaturated = true;
    targetSaturated = false;
    if (!cell.continueBoundary(target, &startSaturated, &targetSaturated, Quantity(), +1, nullptr,
                               nullptr) ||
        !targetSaturated)
      break;
    restore(cell, target);
  }
  saveAnchor(cell);
  addPointFilled(cell);

  // Stage 5: down the upper branch until the pressure leaves the window.
  const int rest = count % finePerStep;
  double T = onGrid(cell, failedT - fine * (rest == 0 ? finePerStep : rest), false);
  bool rising = true;
  singlePhaseSinceAnchor = lastRecordSinglePhase = isSinglePhase(cell);
  TPzSet before(cell), after(cell);
  for (int pass = 0;; ++pass) {
    if (pass >= marchLimit || T < floorTemperature) {
      // Below the floor the walk ends as it does below the window: with the temperature at
      // which the upper saturation pressure reaches the window bottom, when there is one.
      const double lastT = cell.temperature.value;
      setP(cell, windowLow.value);
      ++counts.saturationSearches;
      if (cell.saturationTemperature(+1) && cell.temperature.value < lastT) {
        setP(cell, windowLow.value);
        if (recordPoint(cell, 0.5)) return;
      }
      // The floor ends the walk by design; only the step limit ends it short.
      if (pass >= marchLimit)
        cutShort("the upper saturation branch was followed only down to " +
                 boundary::shownWithUnit(Quantity{T + step, cell.temperature.unit}));
      else
        lowestTraced = {lastTemperature, lastPressure};
      return;
    }
    cell.saveState(before);
    if (!rising) setP(cell, 0);
    setT(cell, T);
    const bool found = saturation(cell, +1, SaturationScan::never);
    cell.saveState(after);
    restore(cell, before);
    if (after.pressure.value < SolverLimits::maxPressure)
      rising = !(before.pressure.value > after.pressure.value);
    target = after;
    targetSaturated = found;

    for (int i = 0;; ++i) {
      if (i >= boundary::walkLimit) {
        cutShort("a continuation along the upper saturation branch reached its step limit");
        break;
      }
      if (!cell.continueBoundary(target, &startSaturated, &targetSaturated,
                                 rising ? Quantity() : Quantity{0, nullptr}, +1, nullptr, nullptr))
        break;
      const double Pb = cell.pressure.value;
      const double d = boundary::logDistance(target.pressure.value, Pb);
      const bool changed = cell.hasChangedFrom(target);
      const bool far = d > samePointDistance;
      // A continuation that stops short of any change, where the pressure has moved far enough
      // for a point of its own, hands back that one state as both sides.
      const bool oneState =
          target.temperature.value == cell.temperature.value && target.pressure.value == Pb;
      const bool nearRecorded = !isSinglePhase(cell) || changed || far;
      if (nearRecorded) {
        addPointFilled(cell);
        updateFlags(cell);
      }
      if (far) {
        const TPzSet probe(cell);
        restore(cell, target);
        setP(cell, Pb);
        flash(cell);
        if (cell.phaseState >= 2 &&
            (cell.hasChangedFrom(probe) ||
             std::fabs(cell.vapour.fraction - probe.vapour.fraction) > vapourFractionChange)) {
          recordPoint(cell, 0.5);
          singlePhaseSinceAnchor = lastRecordSinglePhase = isSinglePhase(cell);
        }
        if (target.pressure.value >= windowHigh.value) {
          restore(cell, target);
          if (cell.pressure.value != windowHigh.value) {
            setP(cell, windowHigh.value);
            flash(cell);
          }
          addPointFilled(cell);
          break;
        }
      }
      restore(cell, target);
      startSaturated = targetSaturated;
      if (isSinglePhase(cell) && !changed && !far) {
        singlePhaseSinceAnchor = true;
      } else {
        if (!isSinglePhase(cell) && singlePhaseSinceAnchor && !lastRecordSinglePhase &&
            anchorState) {
          refineBoundary(cell, *anchorState);
          restore(cell, target);
        }
        if (far)
          addPointFilled(cell);
        else if (!(oneState && nearRecorded))
          recordPoint(cell, 0.5);
        updateFlags(cell);
      }
      target = after;
      targetSaturated = found;
    }

    restore(cell, target);
    startSaturated = targetSaturated;
    if (cell.pressure.value >= windowHigh.value) {
      if (lastPressure.value < windowHigh.value) {
        setP(cell, windowHigh.value);
        flash(cell);
        addPointFilled(cell);
      }
      return;
    }
    if (cell.pressure.value < windowLow.value) {
      setT(cell, T + step);
      setP(cell, windowLow.value);
      ++counts.saturationSearches;
      if (cell.saturationTemperature(+1)) {
        setP(cell, windowLow.value);
        recordPoint(cell, 0.5);
      }
      return;
    }
    if (!isSinglePhase(cell)) {
      if (singlePhaseSinceAnchor && !lastRecordSinglePhase && anchorState) {
        refineBoundary(cell, *anchorState);
        restore(cell, target);
      }
      addPointFilled(cell);
      saveAnchor(cell);
      singlePhaseSinceAnchor = lastRecordSinglePhase = false;
    } else {
      singlePhaseSinceAnchor = true;
    }
    T -= step;
  }
}

bool EnvPT::traceVaporPressure(PVTCell& cell) {
  if (countDistinctComponents(Tank(*cell.feed)) != 1) return false;
  cell.pseudoCriticalTemperature();
  cell.vaporPressure();
  cell.liquid.fraction = cell.vapour.fraction = 0.5;
  recordPoint(cell, 0.5);

  const double step = gridStep(cell) / (cell.temperature.unit ? cell.temperature.unit->factor : 1);
  double T = onGrid(cell, cell.temperature.value, false);
  for (int pass = 0;; ++pass) {
    if (pass >= marchLimit || !(T > step)) {
      cutShort("the vapour-pressure curve did not leave the window above " +
               boundary::shownWithUnit(Quantity{T, cell.temperature.unit}));
      return true;
    }
    setT(cell, T);
    cell.vaporPressure();
    cell.liquid.fraction = cell.vapour.fraction = 0.5;
    if (!(cell.pressure.value >= windowLow.value)) break;
    recordPoint(cell, 0.5);
    T -= step;
  }

  if (lastPressure.value > windowLow.value) {
    // The window bottom between the last point and the first temperature below it.
    setP(cell, windowLow.value);
    TPzSet crossing(cell);
    crossing.temperature = lastTemperature;
    const TPzSet crossingCopy(crossing);
    flash(cell);
    for (int i = 0; i < boundary::walkLimit; ++i) {
      if (cell.bracketBoundary(crossing, nullptr, nullptr) == 0) break;
      if (!isSinglePhase(cell) && !isSinglePhase(crossing)) {
        setT(cell, crossing.temperature.value);
        saturation(cell, -1, SaturationScan::whenMissed);
        setP(cell, windowLow.value);
        recordPoint(cell, 0.5);
        break;
      }
      restore(cell, crossing);
      crossing = crossingCopy;
    }
  }
  return true;
}
