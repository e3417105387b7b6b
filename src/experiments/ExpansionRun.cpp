// The stage loop of the expansion and depletion experiments: the initial state, the basis, the
// injection and the saturation quantities of a stage.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/BoundarySearch.h"
#include "eos/EOS.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "experiments/ExpTable.h"
#include "experiments/PVTzEXPA.h"
#include "report/DataColHead.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace {

constexpr double missing = -DBL_MAX;
// The smallest divisor of an injectant fraction x / (1 - x).
constexpr double smallestComplement = 0x1p-104;

bool has(double index) { return index >= 0; }

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

using SaturationPoint = PVTzEXPA::SaturationPoint;

double vapourLikeFlag(const PVTCell& cell) {
  return clamp01(cell.vapour.fraction) > 0.5 ? 1.0 : 0.0;
}

// A negative flash is one phase: it bounds no two-phase region.
bool twoPhases(const PVTCell& cell) { return cell.phaseState >= 2; }

// The point a saturation search of kind +1 has just left the cell at. A fluid of one component
// is saturated at its vapour pressure from either side, and the phases found there say nothing
// of its side: liquid above that pressure, gas below it.
SaturationPoint pointFound(const PVTCell& cell, bool found) {
  SaturationPoint point{cell.temperature.value, found, cell.pressure.value, vapourLikeFlag(cell)};
  if (found && EOSolver::countPresent(cell.feed->moles, cell.n) == 1) {
    point.vapourLike = 0;
    point.lowerDewPoint = point.pressure;
  }
  return point;
}

// A search about the fluid of a stage whose state is already settled: the cell is put back to
// that state afterwards, and the search's messages are not the stage's (its fatal ones stay).
template <class Search>
auto searchAside(PVTCell& cell, Search&& search) {
  const TPzSet kept(cell);
  const std::vector<double> keptK = cell.K;
  const std::int32_t keptSplits = cell.splitCount;
  ErrorList& problems = *cell.errorList;
  const bool warnings = problems.acceptWarnings, errors = problems.acceptErrors;
  problems.acceptWarnings = false;
  problems.acceptErrors = false;
  auto result = search();
  problems.acceptWarnings = warnings;
  problems.acceptErrors = errors;
  cell.loadState(kept);
  cell.K = keptK;
  cell.splitCount = keptSplits;
  return result;
}

// A point found for the fluid at its temperature, in place of any found there before.
void remember(std::vector<SaturationPoint>& points, const SaturationPoint& point) {
  for (SaturationPoint& known : points)
    if (known.temperature == point.temperature) {
      known = point;
      return;
    }
  points.push_back(point);
}

// The saturation point of the cell's fluid at the cell's temperature: one the run has found for
// this fluid, or a search.
SaturationPoint& saturationOfFluid(PVTCell& cell, std::vector<SaturationPoint>& points) {
  for (SaturationPoint& point : points)
    if (point.temperature == cell.temperature.value) return point;
  points.push_back(searchAside(cell, [&] { return pointFound(cell, cell.saturationPressure(1)); }));
  return points.back();
}

// The side of the two-phase region a single phase at the cell's pressure lies on (1 gas, 0
// liquid). Below the upper boundary of a bubble-point fluid a single phase is the gas below the
// lower dew point; one the flash found single between the two boundaries lies at the edge of
// the region and takes the kind of the nearer one.
double vapourLikeAt(PVTCell& cell, SaturationPoint& point) {
  const double P = cell.pressure.value;
  if (P >= point.pressure) return point.vapourLike;
  if (point.vapourLike == 1) return 1;
  if (point.lowerDewPoint < 0)
    point.lowerDewPoint =
        searchAside(cell, [&] { return cell.dewPointPressure() ? cell.pressure.value : 0.0; });
  return P / point.lowerDewPoint < point.pressure / P ? 1 : 0;
}

// Below its pseudo-critical temperature the feed's cubic has a loop, and its one root lies on
// the liquid or the vapour side of it.
bool belowPseudoCritical(PVTCell& cell) {
  Charzation* fluid = cell.characterization;
  EOS* eos = fluid ? fluid->eos() : nullptr;
  if (!eos) return false;
  PtrTo<EOS_T_Parms> t = fluid->temperatureParms(cell.temperature.value);
  if (!t) return false;
  ErrorList ignored;
  PtrTo<EOS_C_Parms> record = eos->makeCParms(t.get(), &ignored);
  if (!record) return false;
  eos->setComposition(*record, cell.feed->moles);
  return eos->isSubcritical(*record);
}

// A single phase is what its own saturation point at its temperature makes it: liquid above a
// bubble point, gas above a dew point and below a lower dew point, whatever state came before
// it. The flash's own label cannot tell: its one root only compares the volume with a
// pseudo-critical one, which calls a dense gas condensate a liquid, and a negative flash names
// its single phase by the side of its split, whose phases are named by mass density (beside a
// denser carbon dioxide rich liquid the oil is that split's vapour). A negative flash whose side
// already agrees keeps its own fractions. Without a saturation point the fluid is a gas, but
// below its pseudo-critical temperature, where its one root tells its side.
void labelOnePhase(PVTCell& cell, std::vector<SaturationPoint>& points) {
  SaturationPoint& point = saturationOfFluid(cell, points);
  double vapourLike = 1;
  if (point.found)
    vapourLike = vapourLikeAt(cell, point);
  else if (cell.phaseState == 0 && belowPseudoCritical(cell))
    return;
  if (cell.phaseState != 0 && vapourLikeFlag(cell) == vapourLike) return;
  cell.liquid.fraction = 1 - vapourLike;
  cell.vapour.fraction = vapourLike;
}

// The kind of the initial state after a saturation search (stateKindNames).
int initialStateKind(PVTCell& cell, bool found) {
  if (!found) {
    cell.liquid.fraction = 0;
    cell.vapour.fraction = 1;
    return 5;
  }
  if (cell.phaseState == 0 && cell.liquid.rootCode * cell.vapour.rootCode > -2) return 4;
  return clamp01(cell.vapour.fraction) > 0.5 ? 3 : 2;
}

}  // namespace

int PVTzEXPA::computeBasisFactors(PVTCell& cell) {
  const double mFeed = cell.feed->totalMass;
  const double bV = clamp01(cell.vapour.fraction), bL = clamp01(cell.liquid.fraction);
  const bool split = cell.phaseState >= 2;
  const double zMix = bV * (split ? cell.vapour.zFactor : cell.overall.zFactor) +
                      bL * (split ? cell.liquid.zFactor : cell.overall.zFactor);
  const double v = gasConstant * cell.temperature.value * zMix / cell.pressure.value;
  double b = basis.value;
  if (basisKind == 2) b = basis.value / v;
  if (basisKind == 1) b = basis.value / mFeed;
  referenceMoles = b;
  referenceVolume = v * b;
  referenceMass = mFeed * b;
  inverseReferenceMoles = 1 / referenceMoles;
  inverseReferenceMass = 1 / referenceMass;
  inverseReferenceVolume = 1 / referenceVolume;
  return basisKind;
}

void PVTzEXPA::computeInjection(const ExptData& row, const ExptData& columnIndex, double& moles,
                                double& mass) {
  moles = 0;
  mass = 0;
  double best = DBL_MAX;
  auto consider = [&](double value, double index, double n, double m) {
    if (value == missing || !has(index) || index >= best) return;
    moles = n;
    mass = m;
    best = index;
  };
  const double nRef = referenceMoles, mRef = referenceMass, vRef = referenceVolume;
  consider(row.injectedMoles, columnIndex.injectedMoles, row.injectedMoles, 0);
  consider(row.injectedMolesPerVolume, columnIndex.injectedMolesPerVolume,
           row.injectedMolesPerVolume * vRef, 0);
  consider(row.injectedRelativeMoles, columnIndex.injectedRelativeMoles,
           row.injectedRelativeMoles * nRef, 0);
  const double x = row.injectantMoleFraction;
  consider(x, columnIndex.injectantMoleFraction,
           nRef * x / std::max(1 - x, smallestComplement), 0);
  consider(row.injectedMass, columnIndex.injectedMass, 0, row.injectedMass);
  consider(row.injectedMassPerVolume, columnIndex.injectedMassPerVolume, 0,
           vRef * row.injectedMassPerVolume);
  consider(row.injectedRelativeMass, columnIndex.injectedRelativeMass, 0,
           mRef * row.injectedRelativeMass);
  const double w = row.injectantMassFraction;
  consider(w, columnIndex.injectantMassFraction, 0,
           mRef * w / std::max(1 - w, smallestComplement));
}

bool PVTzEXPA::solveStageEquilibrium(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                     bool) {
  PVTCell& cell = *owner->cell;
  Quantity keptT = cell.temperature, keptP = cell.pressure;
  double lastT = 0, lastP = 0;
  struct Search {
    double ExptData::*field;
    int what;  // 0 saturation, 1 dew point, 2 vapour, 3 convergence pressure; 4 a temperature
  };
  static const Search searches[] = {
      {&ExptData::saturationPressure1, 0},     {&ExptData::dewPointPressure1, 1},
      {&ExptData::vaporPressure1, 2},          {&ExptData::convergencePressure1, 3},
      {&ExptData::saturationTemperature1, 4},  {&ExptData::bubblePointTemperature1, 4},
      {&ExptData::vaporTemperature1, 4},       {&ExptData::convergenceTemperature1, 4},
  };
  double cursor = -1;
  // Each pass takes a larger column index than the last.
  for (std::size_t pass = 0; pass < std::size(searches); ++pass) {
    const Search* next = nextSearchByColumn(searches, columnIndex, cursor);
    if (!next) break;
    cursor = columnIndex.*next->field;
    if (next->what < 4) {
      switch (next->what) {
        case 0: remember(fluidSaturations, pointFound(cell, cell.saturationPressure(1))); break;
        case 1: cell.dewPointPressure(); break;
        case 2: cell.vaporPressure(); break;
        default: cell.convergencePressure(); break;
      }
      record.*next->field = cell.pressure.value;
      lastP = cell.pressure.value;
      lastT = cell.temperature.value;
      if (record.pressure == missing) {
        keptP = cell.pressure;
        record.pressure = keptP.value;
      } else {
        cell.setPressure(keptP);
      }
    } else {
      cell.flash();
      record.*next->field = cell.temperature.value;
      lastT = cell.temperature.value;
      lastP = cell.pressure.value;
      if (record.temperature == missing) {
        keptT = cell.temperature;
        record.temperature = keptT.value;
      } else {
        cell.setTemperature(keptT);
      }
    }
  }
  record.temperature = keptT.value;
  record.pressure = keptP.value;
  return lastT == keptT.value && lastP == keptP.value;
}

void PVTzEXPA::computeSaturationAfterRemoval(EOSLab* owner, ExptData& record,
                                             const ExptData& columnIndex) {
  PVTCell& cell = *owner->cell;
  const Quantity keptT = cell.temperature, keptP = cell.pressure;
  auto pressureSearch = [&](double ExptData::*field, auto&& search) {
    if (!has(columnIndex.*field)) return;
    search();
    record.*field = cell.pressure.value;
    cell.setPressure(keptP);
  };
  pressureSearch(&ExptData::saturationPressure2, [&] {
    remember(fluidSaturations, pointFound(cell, cell.saturationPressure(1)));
  });
  pressureSearch(&ExptData::dewPointPressure2, [&] { cell.dewPointPressure(); });
  pressureSearch(&ExptData::vaporPressure2, [&] { cell.vaporPressure(); });
  pressureSearch(&ExptData::convergencePressure2, [&] { cell.convergencePressure(); });
  for (double ExptData::*field :
       {&ExptData::saturationTemperature2, &ExptData::bubblePointTemperature2,
        &ExptData::vaporTemperature2, &ExptData::convergenceTemperature2})
    if (has(columnIndex.*field)) {
      record.*field = cell.temperature.value;
      cell.setTemperature(keptT);
    }
}

void PVTzEXPA::writeTitle(OutputSet& out, const std::string& scopeTitle) {
  if (!out.isActive()) return;
  const std::string title =
      std::string(scopeTitle).append(": ").append(id.empty() ? getTitle() : id);
  out.writeLines(&title, 1, 2, 0);
  const std::string rule(displayWidth(title), '=');
  out.writeLines(&rule, 1, 0, 1);
}

void PVTzEXPA::markNonFiniteFailed(ExptData& record) const {
  // A phase of nothing (a zero molecular weight or volume) leaves such a ratio.
  for (const auto& column : data.columns)
    if (const auto* heading = dynamic_cast<const DataColHead<double>*>(column->heading))
      if (double* field = heading->fieldPtr(record); field && !std::isfinite(*field))
        *field = DBL_MAX;
}

void PVTzEXPA::run(Command& cmd, EOSLab* owner, Writer& w) {
  PVTzExpt::run(cmd, owner, w);
  ClassState& state = shared();
  ProblemScope scope(cmd, *owner, w, "Experiment", "experiment", state.experimentCount, 2);
  OutputSet& out = w.outputOnly;
  writeTitle(out, scope.title);

  PVTCell& cell = *owner->cell;
  ErrorList& problems = owner->problemMessages;
  PtrTo<Tank> feed = cell.feed;
  PtrTo<Tank> injectant = owner->INJ;
  const Quantity T0 = cell.temperature;
  Quantity P0 = cell.pressure;
  Quantity stagePressure = cell.pressure;

  const std::int32_t savedTest1 = cell.TEST1;
  if (cell.TEST1 == 1) cell.TEST1 = 2;
  struct RestoreTest1 {
    PVTCell& cell;
    std::int32_t value;
    ~RestoreTest1() { cell.TEST1 = value; }
  } restoreTest1{cell, savedTest1};

  fluidSaturations.clear();
  bool search = P0.value <= 0 || saturationKind > 0;
  int stateKind = 0;
  Quantity calculatedSaturation, referenceSaturation;
  bool saturationFound = false;
  if (!search) {
    cell.flash();
    if (problems.level > 2) return;
    if (twoPhases(cell)) stateKind = 5;
  }
  if (search || stateKind == 0) {
    if (guessPressure.value > 0) cell.setPressure(guessPressure);
    if (!search) {
      problems.acceptWarnings = false;
      problems.acceptErrors = false;
    }
    // The flags come back on when the list is cleared after the initial state.
    saturationFound = cell.saturationPressure(1);
    stateKind = initialStateKind(cell, saturationFound);
    if (problems.level > 2) return;
    calculatedSaturation = cell.pressure;
    if (measuredSaturationPressure.value > 0)
      referenceSaturation = measuredSaturationPressure;
    else if (saturationKind > 0 && !measuredSaturationPressure.isSet())
      referenceSaturation = P0;
    search = true;
  }

  std::vector<double> savedLnK = cell.lnK;
  if (search) fluidSaturations.push_back(pointFound(cell, saturationFound));
  if (search && P0.value > 0) {
    cell.setPressure(P0);
    cell.flash();
    if (!twoPhases(cell)) labelOnePhase(cell, fluidSaturations);
    if (cell.phaseState != 0) savedLnK = cell.lnK;
  }
  P0 = cell.pressure;
  stagePressure = cell.pressure;
  if (!(P0.value > 0)) {
    // The basis volume would divide by this pressure.
    problems.addFatal("The initial pressure (" + boundary::shownWithUnit(P0) + ") was nonphysical");
    return;
  }
  if (problems.level > 2) return;

  cell.TEST1 = savedTest1;
  scope.report();
  problems.clear();

  if (out.isActive()) {
    const std::string line = "Basis: " + boundary::shownWithUnit(basis) + " at " +
                             boundary::shownWithUnit(T0) + " and " + boundary::shownWithUnit(P0);
    out.writeLines(&line, 1, 1, 1);
  }
  if (saturationKind > 0) {
    const std::string measuredLabel = std::string(stateKindNames[saturationKind]) + " Pressure";
    const std::string calculatedLabel = std::string(stateKindNames[stateKind]) + " Pressure";
    if (!(referenceSaturation.value > 0)) referenceSaturation.value = Quantity::unset;
    const double scale = referenceSaturation.value;
    owner->reportObservation(out, measuredLabel, calculatedLabel, referenceSaturation,
                             calculatedSaturation, &scale, saturationWeight);
  }

  computeBasisFactors(cell);
  double currentMoles = referenceMoles;

  ExptData record = emptyRecord(), columnIndex = emptyRecord(), blank = emptyRecord();
  data.indexColumns(columnIndex);
  data.clearRecord(blank);
  ExpTable table(data);
  const std::size_t rows = data.rowCount();
  std::vector<double> weights(rows, 1.0);

  double injected = 0, carriedMoles = 0, carriedMass = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const int s = static_cast<int>(r) + 1;
    record = blank;
    data.getRow(r, record);
    record.stage = s;
    if (record.stageWeight == missing) record.stageWeight = 1.0;
    weights[r] = record.stageWeight;

    if (record.temperature != missing) {
      cell.setTemperature(Quantity{record.temperature, T0.unit});
      if (!(cell.temperature.value > 0))
        problems.addFatal("The stage " + std::to_string(s) + " temperature (" +
                          boundary::shownWithUnit(cell.temperature) + ") was nonphysical");
    }
    if (record.pressure != missing) {
      cell.setPressure(Quantity{record.pressure, stagePressure.unit});
      if (!(cell.pressure.value > 0))
        problems.addFatal("The stage " + std::to_string(s) + " pressure (" +
                          boundary::shownWithUnit(cell.pressure) + ") was nonphysical");
    }
    if (problems.level > 2) return;

    double moles = 0, mass = 0;
    computeInjection(record, columnIndex, moles, mass);
    if (moles > 0 || mass > 0) {
      if (!cell.cleanStream(*injectant, "injection", nullptr)) return;
      if (mass > 0) moles = mass / injectant->totalMass;
      if (moles > injected) {
        const double increment = moles - injected;
        feed->scale(currentMoles);
        feed->addMoles(*injectant, increment);
        feed->normalizeMoles(0);
        currentMoles += increment;
        injected = moles;
        fluidSaturations.clear();
      }
    }
    const double mInj = injectant->totalMass;
    const double wInj = mInj * injected;
    record.injectedMoles = injected;
    record.injectedMolesPerVolume = injected / referenceVolume;
    record.injectedRelativeMoles = injected / referenceMoles;
    record.injectedMass = wInj;
    record.injectedMassPerVolume = injected / referenceVolume * mInj;
    record.injectedRelativeMass = wInj / referenceMass;
    record.injectantMoleFraction = injected / (referenceMoles + injected);
    record.injectantMassFraction = wInj / (referenceMass + wInj);

    if (!solveStageEquilibrium(owner, record, columnIndex, false)) {
      if (cell.phaseState == 0) cell.setLnKValues(savedLnK);
      cell.flash();
    }
    if (cell.phaseState != 0) savedLnK = cell.lnK;
    const bool split = twoPhases(cell);
    if (!split) labelOnePhase(cell, fluidSaturations);

    record.moles1 = currentMoles;
    record.removedMoles = carriedMoles;
    record.removedMass = carriedMass;
    recordBeforeRemoval(owner, record, columnIndex, false);
    computeRemovalFractions(record);
    recordAfterRemoval(owner, record, columnIndex, false);
    // Phases kept in other proportions than they formed make another fluid.
    if (split && liquidKept != gasKept) fluidSaturations.clear();
    computeSaturationAfterRemoval(owner, record, columnIndex);

    markNonFiniteFailed(record);

    currentMoles = record.moles2;
    carriedMoles = record.removedMoles;
    carriedMass = record.removedMass;
    table.setRow(record, r);
  }

  table.computeErrors(owner, weights.data());
  if (out.isActive()) {
    table.print(out, 3, 1, 0);
    out.requestBlankLines(1);
  }
  if (owner->mode() >= Fitter::finalEvaluation) {
    const std::string plotTitle = id.empty() ? getTitle() : id;
    table.writeGnuplot(plotTitle, state.experimentCount, w);
    table.writeLaTeX(table.inputLaTeXLines, plotTitle, "", state.experimentCount, w);
  }
}
