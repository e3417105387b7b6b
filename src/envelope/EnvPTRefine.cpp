// The refinement of a traced pressure-temperature boundary: gaps in pressure between
// neighbouring points are filled with boundary points at evenly spaced log-pressures, and a
// stretch where the phase state changed gets a point of its own.
#include <algorithm>
#include <cmath>

#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "envelope/EnvPT.h"

namespace {

// Changes of pressure smaller than the solver's tolerance are no gap.
constexpr double smallestChange = 1.4901161193847656e-08;  // 2^-26
// The allowed ratio between neighbouring pressures is least at the reference pressure (1000
// bar) and grows with the distance from it in ln P: u = (ln P - ln Pref) * slope, clamped, and
// the allowed ln P step is u^2 + ln 1.05.
const double logReference = std::log(1e8);
const double logSmallRatio = std::log(1.05);
const double slope = std::sqrt(std::log(1.5) - std::log(1.05)) / (2 * std::log(10.0));
const double lowerClamp = -std::sqrt(std::log(4.0) - std::log(1.05));
const double upperClamp = std::sqrt(std::log(1.5) - std::log(1.05));
constexpr int mostSteps = 25;
// The temperature window of a gap step: its slope in ln T per ln P with a margin, and a floor.
constexpr double slopeMargin = 1.1;
constexpr double slopeFloor = 0.15;

// The midpoint insertion brackets between the middle temperature lowered and raised by 1 %.
constexpr double midpointRaised = 0.505;
constexpr double midpointLowered = 0.49504950495049505;

// The refinement steps the pressure up by the solver's tolerance until the cell leaves the
// two-phase region; past these steps it widens the step and bisects instead.
constexpr double refineFactor = 1 + 1.4901161193847656e-08;
constexpr int refineSmallSteps = 8;
constexpr int refineWideningLimit = 64;
constexpr int refineBisectionLimit = 64;

void setT(PVTCell& cell, double T) { cell.setTemperature(Quantity{T, nullptr}); }
void setP(PVTCell& cell, double P) { cell.setPressure(Quantity{P, nullptr}); }

}  // namespace

void EnvPT::addPointFilled(PVTCell& cell) {
  const double Pnew = cell.pressure.value;
  if (!lastPointState || !(Pnew > 0) || !(lastPointState->pressure.value > 0) ||
      std::fabs(Pnew / lastPointState->pressure.value - 1) <= smallestChange) {
    recordPoint(cell, 0.5);
    return;
  }
  const double lnLast = std::log(lastPointState->pressure.value), lnNew = std::log(Pnew);
  const double u =
      std::clamp((std::max(lnLast, lnNew) - logReference) * slope, lowerClamp, upperClamp);
  const double allowed = u * u + logSmallRatio;
  const double n = std::ceil(std::fabs(lnNew - lnLast) / allowed);
  if (!(n > 1)) {
    recordPoint(cell, 0.5);
    return;
  }
  const int m = static_cast<int>(std::min(n, static_cast<double>(mostSteps)));

  const TPzSet newPoint(cell);
  const double Tlast = lastPointState->temperature.value;
  const double r = std::max(
      slopeMargin * std::fabs(std::log(cell.temperature.value / Tlast) / (lnNew - lnLast)),
      slopeFloor);
  const double delta = (lnNew - lnLast) / m;
  const double f = std::exp(r * delta);
  if (!std::isfinite(f)) {
    recordPoint(cell, 0.5);
    return;
  }

  restore(cell, *lastPointState);
  TPzSet work(cell), intermediate(cell);
  saveAnchor(cell);
  lastRecordSinglePhase = !phaseCodes.empty() && phaseCodes.back() == 0;
  singlePhaseSinceAnchor = isSinglePhase(cell);

  for (int i = 1; i <= m; ++i) {
    double Thigh = cell.temperature.value * f;
    const double Tlow = cell.temperature.value / f;
    if (i < m || newPoint.pressure.value >= windowHigh.value) {
      cell.saveState(work);
      intermediate.temperature.value = Thigh;
      const double P = i < m ? std::exp(lnLast + i * delta)
                             : std::min(windowHigh.value, newPoint.pressure.value);
      intermediate.pressure.value = P;
      setT(cell, Tlow);
      setP(cell, P);
      flash(cell);
      cell.bracketBoundary(intermediate, nullptr, nullptr);
      cell.saveState(intermediate);
      restore(cell, work);
    } else {
      intermediate = newPoint;
    }

    const TPzSet intermediateCopy(intermediate);
    for (int pass = 0; pass < boundary::walkLimit; ++pass) {
      ++counts.saturationSearches;
      if (!cell.saturationTemperatureBetween(intermediate, &Thigh)) break;
      const bool changed = cell.hasChangedFrom(intermediate);
      if (!isSinglePhase(cell) || changed) {
        recordPoint(cell, 0.5);
        updateFlags(cell);
      }
      restore(cell, intermediate);
      if (isSinglePhase(cell) && !changed) {
        singlePhaseSinceAnchor = true;
      } else {
        if (!isSinglePhase(cell) && singlePhaseSinceAnchor && !lastRecordSinglePhase) {
          insertMidpoint(cell, *anchorState);
          restore(cell, intermediate);
        }
        recordPoint(cell, 0.5);
        updateFlags(cell);
      }
      intermediate = intermediateCopy;
    }
    restore(cell, intermediate);

    if (i == m) {
      recordPoint(cell, 0.5);
      return;
    }
    if (isSinglePhase(cell)) {
      singlePhaseSinceAnchor = true;
    } else {
      if (singlePhaseSinceAnchor && !lastRecordSinglePhase) {
        insertMidpoint(cell, *anchorState);
        restore(cell, intermediate);
      }
      recordPoint(cell, 0.5);
      saveAnchor(cell);
      singlePhaseSinceAnchor = lastRecordSinglePhase = false;
    }
  }
}

bool EnvPT::refineBoundary(PVTCell& cell, const TPzSet& previous) {
  setT(cell, (previous.temperature.value + cell.temperature.value) * 0.5);
  setP(cell, std::min(cell.pressure.value, previous.pressure.value));
  saturation(cell, +1, SaturationScan::never);

  // A few steps of the solver's tolerance find the single-phase side next to a converged
  // saturation pressure; otherwise the step widens until the cell is single-phase, and the
  // last two-phase and first single-phase pressures are bisected down to that tolerance.
  double P = cell.pressure.value;
  for (int i = 0; i < refineSmallSteps && !isSinglePhase(cell); ++i) {
    P *= refineFactor;
    setP(cell, P);
    flash(cell);
  }
  if (!isSinglePhase(cell) && P > 0) {
    double low = P, high = P, ratio = refineFactor;
    bool found = false;
    for (int i = 0; i < refineWideningLimit && high < SolverLimits::maxPressure; ++i) {
      ratio *= ratio;
      high = std::min(low * ratio, SolverLimits::maxPressure);
      setP(cell, high);
      flash(cell);
      if (isSinglePhase(cell)) {
        found = true;
        break;
      }
      low = high;
    }
    if (found) {
      for (int i = 0; i < refineBisectionLimit && high / low > refineFactor; ++i) {
        const double middle = std::sqrt(low * high);
        setP(cell, middle);
        flash(cell);
        if (isSinglePhase(cell))
          high = middle;
        else
          low = middle;
      }
      setP(cell, high);
      flash(cell);
    } else {
      cell.errorList->addWarning(
          "The single-phase side of a refined boundary point could not be found\n"
          "because the fluid stayed two-phase up to the largest pressure");
    }
  }
  return recordPoint(cell, 0.5);
}

bool EnvPT::insertMidpoint(PVTCell& cell, const TPzSet& previous) {
  const double sum = previous.temperature.value + cell.temperature.value;
  setP(cell, boundary::geometricMean(previous.pressure.value, cell.pressure.value));
  TPzSet target(cell);
  target.temperature.value = midpointRaised * sum;
  setT(cell, midpointLowered * sum);
  flash(cell);
  cell.bracketBoundary(target, nullptr, nullptr);
  if (!isSinglePhase(cell) && target.phaseState == 0 &&
      target.liquid.phaseClass * target.vapour.phaseClass >= -1)
    restore(cell, target);
  return recordPoint(cell, 0.5);
}

void EnvPT::continueFromShiftedPoint(PVTCell& cell) {
  const TPzSet origin(cell);
  const double shiftedP = 2.5 * cell.pressure.value;
  setT(cell, 0.95 * cell.temperature.value);
  bool targetFound = saturation(cell, -1, SaturationScan::never);
  TPzSet shifted(cell);
  TPzSet back(origin);
  setT(cell, origin.temperature.value);
  setP(cell, shiftedP);
  flash(cell);
  cell.bracketBoundary(back, nullptr, nullptr);
  bool startFound = saturation(cell, -1, SaturationScan::never);
  cell.continueBoundary(shifted, &startFound, &targetFound, Quantity(), -1, nullptr, nullptr);
  recordPoint(cell, 0.5);
}

void EnvPT::restoreLastPoint(PVTCell& cell) {
  if (temperatures.empty()) return;
  setT(cell, temperatures.back().value);
  setP(cell, pressures.back().value);
}
