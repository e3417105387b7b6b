// The segregation experiment's run: the upward and the downward sweep over the sampled depths,
// the moves between them, the saturation point of every depth, the contact where the saturation
// type changes, and the report.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "eos/BoundarySearch.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "experiments/ExpTable.h"
#include "experiments/PVTzGSEG.h"
#include "fluid/Tank.h"
#include "workspace/Damping.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace {

constexpr double missing = -DBL_MAX;
// Relative pressure margin of a saturation pressure above the depth's pressure.
constexpr double pressureMargin = 0x1p-26;
// A contact between two depths is located to this distance [m].
constexpr double contactTolerance = 0.01;
// Passes of one move between two depths, repeated visits of one target after contacts, and
// trials of the search for a change of saturation type.
constexpr int movePassLimit = 64;
constexpr int targetVisitLimit = 32;
constexpr int contactTrialLimit = 200;
// The contact function of a state without a saturation point.
constexpr double noSaturation = -5;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

bool criticalLike(const PVTCell& cell) {
  return cell.phaseState == 0 && cell.liquid.rootCode * cell.vapour.rootCode >= -1;
}

// The saturated phases that the last saturation search found cannot be told apart: the fluid
// lies in the band around a crossing through a critical point (CriticalCrossing), where the kind
// of its saturation point says nothing of its side.
bool phasesAlike(const PVTCell& cell) { return cell.contactDistance() == 0; }

double splitProduct(const PVTCell& cell) { return cell.vapour.fraction * cell.liquid.fraction; }

void putBack(PVTCell& cell, const PVTCell::Policies& kept) {
  cell.INIT2 = kept.INIT2;
  cell.TEST1 = kept.TEST1;
  cell.TEST2 = kept.TEST2;
}

void silence(ErrorList& problems, bool keepMessages) {
  if (keepMessages) return;
  problems.acceptWarnings = false;
  problems.acceptErrors = false;
}

}  // namespace

double PVTzGSEG::segregateStep(PVTCell& cell, double dh, int initPolicy,
                               const PVTCell::Policies& kept) {
  cell.suspendStabilityTests();
  double step = dh;
  cell.segregate(&step, true, initPolicy, dampingFactor, false);
  putBack(cell, kept);
  ++segregationCalls;
  return step;
}

bool PVTzGSEG::findContact(double target, double vprev, double prodPrev, PVTCell& cell,
                           States& states, double& vflag, bool detect) {
  TPzSet &st0 = states.st[0], &st1 = states.st[1], &st2 = states.st[2], &st3 = states.st[3];
  const double d0 = st0.depth.value, d2 = st2.depth.value;
  const bool d2Set = st2.depth.isSet();
  const TPzSet* start = &st0;
  if (d2Set && target != d0 && (d0 - d2) * (d0 - target) >= 0) {
    if (prodPrev <= 0 && (d2 - target) * (d0 - target) >= 0)
      start = &st2;
    else if ((st1.depth.value - target) * (d0 - target) >= 0)
      start = &st1;
  }
  if (start != &st1) st1 = *start;
  cell.loadState(st1);

  double remaining = st1.depth.value - target;
  const bool crossing = detect && d2Set && d2 != target;
  bool contactMet = false;
  const PVTCell::Policies kept{cell.INIT2, cell.TEST1, cell.TEST2};

  auto feedFarSide = [&] {
    cell.suspendStabilityTests();
    for (int feeding = 0; feeding < 4; ++feeding) {
      cell.liquid.fraction = 1 - vflag;
      cell.vapour.fraction = vflag;
      *cell.feed = vflag > 0.5 ? *cell.nfv : *cell.nfl;
      if (feeding == 3) break;
      const TPzSet before(cell);
      cell.flash();
      if (cell.phaseState >= 2 && splitProduct(cell) == 0) {
        cell.loadState(before);
        break;
      }
    }
    putBack(cell, kept);
  };

  bool ended = false;
  for (int pass = 0; pass < movePassLimit && !ended; ++pass) {
    const double step = segregateStep(cell, remaining, kept.INIT2, kept);
    // A move refused or failed for good: the run stops here (the caller sees the level).
    if (cell.errorList->level > 2) return false;
    const double left = remaining - step;
    const double q = d2Set ? d2 - cell.depth.value : 0;
    bool met = false;
    if (left == 0) {
      const double vl = splitProduct(cell);
      met = crossing && cell.phaseState >= 2 && (vl == 0 || (step == 0 && vl > 0));
      ended = true;
    } else if (crossing && left * q >= 0) {
      met = true;
      ended = true;
    } else {
      vflag = remaining > 0 ? 1 : 0;
      feedFarSide();
      remaining = left;
    }
    if (met) {
      contactMet = true;
      const double L01 = clamp01(cell.liquid.fraction);
      if ((L01 - 0.5) * remaining >= 0)
        vflag = (d2 - target >= 0 ? q <= 0 : q < 0) ? 1 : 0;
      else
        vflag = L01 <= 0.5 ? 1 : 0;
      feedFarSide();
    }
  }
  if (!ended)
    cell.errorList->addWarning(std::string("The segregation could not reach the depth of ")
                                   .append(boundary::shownWithUnit({target, cell.depth.unit})));

  if (!contactMet) cell.setDepth(Quantity{target, cell.depth.unit});

  if (crossing) {
    const double prod = splitProduct(cell);
    auto repeatToward = [&](double dh) {
      segregateStep(cell, dh, kept.INIT2, kept);
      contactMet = true;
    };
    if (criticalLike(cell) && prodPrev > 0) {
      repeatToward(cell.depth.value - d2);
    } else if (prodPrev * prod < 0) {
      if (prod >= 0) {
        const double dh = d2 - cell.depth.value;
        cell.loadState(st2);
        repeatToward(dh);
      } else {
        repeatToward(cell.depth.value - d2);
      }
    }
  }
  if (criticalLike(cell)) {
    cell.liquid.fraction = 1 - vprev;
    cell.vapour.fraction = vprev;
  }
  cell.saveState(st3);
  vflag = clamp01(st3.vapour.fraction);
  return !contactMet;
}

bool PVTzGSEG::solveSaturationBracketed(PVTCell& cell, Quantity& psat, Quantity& pdew,
                                        double& flag, double& satflag, States* states,
                                        bool keepMessages) {
  ErrorList& problems = *cell.errorList;
  const Quantity P = cell.pressure;
  const bool trivial = P.value <= 0 || criticalLike(cell);
  const bool loose =
      trivial || clamp01(cell.vapour.fraction) * clamp01(cell.liquid.fraction) == 0;

  double start = psat.value > 0 ? 0.9 * psat.value : 0.5 * P.value;
  if (P.value > 0) start = std::min(start, 0.5 * P.value);
  if (guessPressure.value > 0) start = std::min(start, guessPressure.value);
  pdew = P;
  if (trivial) pdew.value *= 3;
  pdew.value = std::max(pdew.value, guessPressure.value);

  auto markGas = [&] {
    satflag = 1;
    cell.liquid.fraction = 0;
    cell.vapour.fraction = 1;
  };

  auto search = [&](int kind) {
    silence(problems, keepMessages);
    ++saturationSearches;
    return cell.saturationPressure(kind);
  };
  cell.setPressure(Quantity{start, P.unit});
  bool found = false;
  if (loose && P.value > 0) {
    // One phase at the depth: a point above the depth's pressure that the search could not
    // tell from the fluid is no saturation point of it.
    found = cell.saturationOfOnePhase(1, P.value, search);
  } else {
    found = search(1);
    if (!found && !trivial && problems.level <= 2) {
      cell.setPressure(P);
      found = search(1);
    }
  }
  if (problems.level > 2) return found;
  // The pressure a failed search ends at is no saturation pressure: the depth has none.
  psat = Quantity{found ? cell.pressure.value : missing, P.unit};
  if (!found) {
    markGas();
  } else {
    if (phasesAlike(cell)) {
      satflag = flag;
      cell.liquid.fraction = 1 - flag;
      cell.vapour.fraction = flag;
    } else {
      satflag = clamp01(cell.vapour.fraction);
    }
  }
  if (states) cell.saveState(states->st[4]);

  if (found && P.value > 0 && loose && P.value * (1 + pressureMargin) < psat.value) {
    pdew.value = std::min(psat.value, pdew.value);
    cell.setPressure(pdew);
    const bool dewFound = search(-1) && !phasesAlike(cell);
    pdew = cell.pressure;
    if (dewFound && P.value / (1 + pressureMargin) <= pdew.value)
      satflag = clamp01(cell.vapour.fraction);
  }
  satflag = satflag > 0.5 ? 1.0 : 0.0;
  if (trivial) flag = satflag;
  cell.setPressure(P);
  return found;
}

double PVTzGSEG::contactFunction(PVTCell& cell, bool& found) {
  ErrorList& problems = *cell.errorList;
  const double P = cell.pressure.value;
  const bool onePhase = cell.phaseState == 0 || splitProduct(cell) <= 0;
  auto search = [&](int kind) {
    problems.acceptWarnings = false;
    problems.acceptErrors = false;
    ++saturationSearches;
    return cell.saturationPressure(kind);
  };
  cell.setPressure(Quantity{0, cell.pressure.unit});
  found = onePhase ? cell.saturationOfOnePhase(1, P, search) : search(1);
  if (!found) return noSaturation;
  // A fluid of one component is saturated at its vapour pressure from either side, and the kind
  // of point found there says nothing of its side: it is gas below that pressure and oil above,
  // and at it the contact.
  if (EOSolver::countPresent(cell.feed->moles, cell.n) == 1)
    return std::log(P / cell.pressure.value);
  const double distance = cell.contactDistance();
  return clamp01(cell.vapour.fraction) > 0.5 ? -distance : distance;
}

CriticalCrossing::Outcome PVTzGSEG::crossingFrom(PVTCell& cell, const TPzSet& from,
                                                 TPzSet& reached, double x0,
                                                 CriticalCrossing::Point lower,
                                                 CriticalCrossing::Point upper, double& value,
                                                 bool& found) {
  const PVTCell::Policies kept{cell.INIT2, cell.TEST1, cell.TEST2};
  const CriticalCrossing::Evaluate at = [&](double x) -> CriticalCrossing::Trial {
    cell.loadState(from);
    const double moved = segregateStep(cell, x, kept.INIT2, kept);
    cell.saveState(reached);
    value = contactFunction(cell, found);
    return {moved, value, moved != x};
  };
  return CriticalCrossing::locate(at, x0, lower, upper, contactTolerance);
}

bool PVTzGSEG::evaluateContactFunction(PVTCell& cell, States& states, double& vflag,
                                       double& satflag) {
  TPzSet &st2 = states.st[2], &st3 = states.st[3];
  ErrorList& problems = *cell.errorList;
  const double entryDepth = cell.depth.value;
  const PVTCell::Policies kept{cell.INIT2, cell.TEST1, cell.TEST2};

  bool lastFound = false;
  // From st2 by dh into st3; the change travelled.
  auto moveFromPrevious = [&](double dh) {
    cell.loadState(st2);
    const double step = segregateStep(cell, dh, kept.INIT2, kept);
    cell.saveState(st3);
    return step;
  };

  cell.loadState(st2);
  const double fprev = contactFunction(cell, lastFound);
  const bool previousInBand = lastFound && phasesAlike(cell);
  // The crossing that the sweep located from either depth, when one lies in its band.
  const TPzSet* bandCrossing =
      crossing && (crossingBand == entryDepth || crossingBand == st2.depth.value) ? &*crossing
                                                                                  : nullptr;
  // A previous depth in the band is the change itself unless a crossing away from it was
  // located (it is then the contact just recorded, or a depth with no crossing to locate).
  if (previousInBand && (!bandCrossing || std::fabs(bandCrossing->depth.value -
                                                    st2.depth.value) <= contactTolerance)) {
    st3 = st2;
    cell.loadState(st3);
    return true;
  }
  const double dh = st2.depth.value - entryDepth;
  const double travelled = moveFromPrevious(dh);
  vflag = criticalLike(cell) ? 1 - satflag : clamp01(cell.vapour.fraction);
  const double fcur = contactFunction(cell, lastFound);
  double f = fcur;
  bool located = true;
  bool change = fprev * fcur < 0;

  if (previousInBand || (lastFound && phasesAlike(cell))) {
    // The change is the crossing when it lies between the depths (or at the current one).
    const double c = bandCrossing ? bandCrossing->depth.value : entryDepth;
    change = bandCrossing && ((c - st2.depth.value) * (entryDepth - c) > 0 || c == entryDepth);
    if (!change) {
      if (travelled == dh || travelled == 0) st3.depth.value = entryDepth;
      cell.loadState(st3);
      vflag = criticalLike(cell) ? satflag : clamp01(cell.vapour.fraction);
      return false;
    }
    st3 = *bandCrossing;
    cell.loadState(st3);
    f = contactFunction(cell, lastFound);
  } else if (!change) {
    if (travelled == dh || travelled == 0) st3.depth.value = entryDepth;
  } else {
    double a = 0, fa = fprev, b = travelled, fb = fcur, s = b;
    located = false;
    for (int trial = 0; trial < contactTrialLimit && !located; ++trial) {
      if (!(s > std::min(a, b) && s < std::max(a, b))) s = (a + b) / 2;
      const double t = moveFromPrevious(s);
      f = contactFunction(cell, lastFound);
      if (t != s) {
        located = true;
        break;
      }
      if (f * fa > 0) {
        if (f != fa) s = (a * f - fa * t) / (f - fa);
        fa = f;
        a = t;
      } else if (f * fb > 0) {
        if (f != fb) s = (b * f - fb * t) / (f - fb);
        fb = f;
        b = t;
      } else {
        // A trial in the band around a crossing through a critical point: the straight line
        // through the ends of the bracket would miss the crossing by as much as the function
        // bends between them; the one between the band's edges does not.
        const CriticalCrossing::Point ends[] = {{a, fa}, {b, fb}};
        const bool aLower = a < b;
        const CriticalCrossing::Outcome o = crossingFrom(
            cell, st2, st3, t, ends[aLower ? 0 : 1], ends[aLower ? 1 : 0], f, lastFound);
        if (o.kind == CriticalCrossing::Kind::located ||
            o.kind == CriticalCrossing::Kind::contact) {
          located = true;
          break;
        }
        s = (b * fa - a * fb) / (fa - fb);
        if (std::fabs(s - t) <= contactTolerance) located = true;
      }
      if (!located && std::fabs(b - a) <= contactTolerance) {
        a = b = a == 0 ? b : a;
        located = t == a;
      }
    }
    if (!located)
      problems.addWarning("The change of saturation type between two depths could not be "
                          "located");
  }

  // The kind the contact function gives (a state without a saturation point counts as gas);
  // in the band, where it reads 0, the state's own.
  const double v = f < 0 ? 1.0 : f > 0 ? 0.0 : vflag;
  satflag = v > 0.5 ? 1.0 : 0.0;
  cell.loadState(st3);
  vflag = criticalLike(cell) ? satflag : clamp01(cell.vapour.fraction);
  return change && located;
}

bool PVTzGSEG::crossingNear(PVTCell& cell, const TPzSet& band) {
  // Once per depth, so that the depth's row, its side and the contact row all keep to one
  // crossing however often the depth is visited.
  if (crossing && crossingBand == band.depth.value) return true;
  const TPzSet entry(cell);
  TPzSet reached(cell);
  double value = 0;
  bool found = false;
  const CriticalCrossing::Outcome o = crossingFrom(cell, band, reached, 0, {}, {}, value, found);
  cell.loadState(entry);
  if (o.kind != CriticalCrossing::Kind::located && o.kind != CriticalCrossing::Kind::contact)
    return false;
  crossing = reached;
  crossingBand = band.depth.value;
  // The depth's side is the one below a crossing above it (x > 0): gas where the contact
  // function is negative, or, when a move met a saturated contact before both sides were known,
  // when that contact lies below it.
  const double side = o.x > 0 ? o.below : o.above;
  crossingGasSide = side != 0 ? side < 0 : o.x < 0;
  return true;
}

Quantity PVTzGSEG::segregateToDepth(PVTCell& cell, const TPzSet& start) {
  cell.loadState(start);
  // Under the run's policies: with stability tests suspended a one-phase start holds one phase,
  // its saturation searches end at the start's own pressure and the start passes for the
  // contact.
  const PVTCell::Policies kept{cell.INIT2, cell.TEST1, cell.TEST2};
  const bool found = cell.findGasOilContact(dampingFactor);
  putBack(cell, kept);
  if (!found) return Quantity{Quantity::unset, cell.depth.unit};
  return cell.depth;
}

bool PVTzGSEG::solveStageEquilibrium(EOSLab* lab, ExptData& record, const ExptData& columnIndex,
                                     States& states) {
  PVTCell& cell = *lab->cell;
  TPzSet &st2 = states.st[2], &st3 = states.st[3], &st4 = states.st[4];
  cell.loadState(st3);
  double lastP = 0, lastT = 0;
  enum What { pressure, saturation, dewPoint, vapour, convergence, temperature, temperatureKind };
  struct Search {
    double ExptData::*field;
    What what;
  };
  static const Search searches[] = {
      {&ExptData::pressure, pressure},
      {&ExptData::saturationPressure1, saturation},
      {&ExptData::dewPointPressure1, dewPoint},
      {&ExptData::vaporPressure1, vapour},
      {&ExptData::convergencePressure1, convergence},
      {&ExptData::temperature, temperature},
      {&ExptData::saturationTemperature1, temperatureKind},
      {&ExptData::bubblePointTemperature1, temperatureKind},
      {&ExptData::vaporTemperature1, temperatureKind},
      {&ExptData::convergenceTemperature1, temperatureKind},
  };
  double cursor = -1;
  // Each pass takes a larger column index than the last.
  for (std::size_t pass = 0; pass < std::size(searches); ++pass) {
    const Search* next = nextSearchByColumn(searches, columnIndex, cursor);
    if (!next) break;
    cursor = columnIndex.*next->field;
    switch (next->what) {
      case pressure:
        cell.loadState(st2);
        if (lastP == 0 && cell.temperature.value != st3.temperature.value) {
          cell.setTemperature(st3.temperature);
          cell.flash();
        }
        break;
      case saturation:
        cell.loadState(st4);
        // A depth without a saturation point shows none, not where its search gave up.
        if (record.saturationPressure1 == missing) break;
        if (cell.temperature.value != st3.temperature.value) {
          cell.setTemperature(st3.temperature);
          cell.saturationPressure(1);
          ++saturationSearches;
        }
        record.saturationPressure1 = cell.pressure.value;
        break;
      case dewPoint:
        cell.setPressure(Quantity{record.dewPointPressure1, cell.pressure.unit});
        cell.dewPointPressure();
        ++saturationSearches;
        record.dewPointPressure1 = cell.pressure.value;
        break;
      case vapour:
        cell.vaporPressure();
        record.vaporPressure1 = cell.pressure.value;
        break;
      case convergence:
        cell.convergencePressure();
        record.convergencePressure1 = cell.pressure.value;
        break;
      case temperature:
        cell.loadState(st2);
        if (lastT == 0 && cell.pressure.value != st3.pressure.value) {
          cell.setPressure(st3.pressure);
          cell.flash();
        }
        break;
      case temperatureKind:
        cell.flash();
        record.*next->field = cell.temperature.value;
        break;
    }
    if (next->what < temperature) {
      if (lastP == 0) {
        cell.saveState(st3);
        lastP = cell.pressure.value;
      } else {
        cell.loadState(st3);
      }
    } else if (lastT == 0) {
      cell.saveState(st3);
      lastT = cell.temperature.value;
    } else {
      cell.loadState(st3);
    }
  }
  record.temperature = st2.temperature.value;
  record.pressure = st2.pressure.value;
  // The row records the depth's own state, whichever search ran first.
  st3 = st2;
  return false;
}

void PVTzGSEG::run(Command& cmd, EOSLab* lab, Writer& w) {
  owner = lab;
  PVTzExpt::run(cmd, lab, w);
  ClassState& shared = PVTzExpt::shared();
  ProblemScope scope(cmd, *lab, w, "Experiment", "experiment", shared.experimentCount, 2);
  OutputSet& out = w.outputOnly;
  writeTitle(out, scope.title);
  segregationCalls = 0;
  saturationSearches = 0;
  crossing.reset();

  PVTCell& cell = *lab->cell;
  ErrorList& problems = lab->problemMessages;
  const double damping = chooseDamping(*lab, dampingFactor, dampingVariable);
  const Quantity T0 = cell.temperature, depth0 = cell.depth;
  Quantity P0 = cell.pressure;
  const PVTCell::Policies kept{cell.INIT2, cell.TEST1, cell.TEST2};
  // The run leaves the policies as it found them, also when it is abandoned.
  struct PutBack {
    PVTCell& cell;
    PVTCell::Policies kept;
    ~PutBack() { putBack(cell, kept); }
  } policiesBack{cell, kept};
  if (cell.INIT2 > 0) cell.INIT2 = 1;
  cell.TEST2 = 3;

  Quantity referenceSaturation;
  if (measuredSaturationPressure.value > 0)
    referenceSaturation = measuredSaturationPressure;
  else if (saturationKind > 0 && !measuredSaturationPressure.isSet())
    referenceSaturation = P0;

  Quantity psat0, pdew;
  double vinit = 1.0, satflag = 0.0;
  bool found = false;
  if (P0.value <= 0) {
    found = solveSaturationBracketed(cell, psat0, pdew, vinit, satflag, nullptr, true);
    // The states and the basis are taken at the saturation pressure found, not at the entry's.
    if (found && psat0.value > 0) {
      cell.setPressure(psat0);
      cell.flash();
    }
  } else {
    cell.flash();
  }
  if (problems.level > 2) return;
  if (!(cell.pressure.value > 0)) {
    problems.addFatal(std::string("The initial pressure (")
                          .append(boundary::shownWithUnit(cell.pressure))
                          .append(") was nonphysical"));
    return;
  }

  States states(cell);
  TPzSet &st0 = states.st[0], &st1 = states.st[1], &st2 = states.st[2], &st3 = states.st[3],
         &st5 = states.st[5];
  st2.depth.value = Quantity::unset;
  Quantity contact{Quantity::unset, depth0.unit};
  if (cell.phaseState >= 2) contact = depth0;
  computeBasisFactors(cell);
  if (P0.value <= 0)
    P0 = cell.pressure;
  else
    found = solveSaturationBracketed(cell, psat0, pdew, vinit, satflag, nullptr,
                                     saturationKind > 0);
  int initialKind = 5;
  if (found) {
    if (cell.pressure.value != psat0.value) {
      cell.setPressure(psat0);
      cell.flash();
    }
    initialKind = criticalLike(cell) ? 4 : clamp01(cell.vapour.fraction) > 0.5 ? 3 : 2;
  }
  Quantity psat = psat0;
  scope.report();
  problems.clear();

  ExptData record = emptyRecord(), columnIndex = emptyRecord(), blank = emptyRecord();
  data.indexColumns(columnIndex);
  data.clearRecord(blank);
  ExpTable table(data);
  const std::size_t rowCount = data.rowCount();
  DepthList list = depthList;
  for (DepthEntry& e : list)
    if (e.depth == Quantity::unset) e.depth = depth0.value;
  // A measured row the sweeps never reach still weighs as its stage.
  std::vector<double> weights(rowCount, 1.0);
  for (std::size_t r = 0; r < rowCount; ++r) {
    record = blank;
    data.getRow(r, record);
    if (record.stageWeight != missing) weights[r] = record.stageWeight;
  }

  bool everyRowHasDepth = true;
  for (const auto& [depth, row] : depthIndex)
    everyRowHasDepth = everyRowHasDepth && depth != missing;
  bool skipFirst = depthIndex.count(depth0.value) == 0 && everyRowHasDepth;
  const bool hasSat = columnIndex.saturationPressure1 >= 0 || columnIndex.saturationPressure2 >= 0;
  double vprev = vinit, vflag = vinit;

  // The rows measured at a target, in the order the sweep writes them.
  auto rowsAt = [&](double target, bool upward) {
    std::vector<std::int32_t> rows;
    const auto [first, last] = depthIndex.equal_range(target);
    for (auto it = first; it != last; ++it) rows.push_back(it->second);
    if (target == depth0.value) {
      const auto [noDepth, end] = depthIndex.equal_range(missing);
      std::vector<std::int32_t> without;
      for (auto it = noDepth; it != end; ++it) without.push_back(it->second);
      rows.insert(rows.end(), without.rbegin(), without.rend());
    } else if (upward) {
      std::reverse(rows.begin(), rows.end());
    }
    return rows;
  };

  // A fatal problem on the way to a depth (a move refused as it would leave the program's
  // range, say) ends the run without a table: the states it would show were never reached.
  bool abandoned = false;
  auto sweep = [&](bool upward) {
    std::vector<double> targets{depth0.value};
    for (const auto& [depth, row] : depthIndex) {
      if (depth == missing || depth == targets.back()) continue;
      if (upward ? depth < depth0.value : depth > depth0.value) targets.push_back(depth);
    }
    if (upward) std::reverse(targets.begin() + 1, targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    const double expected = upward ? 0.0 : 1.0;
    double prodPrev = 0;
    for (const double target : targets) {
      const std::vector<std::int32_t> rows = rowsAt(target, upward);
      std::size_t nextRow = 0;
      bool visitAgain = true;
      for (int visit = 0; visitAgain; ++visit) {
        visitAgain = false;
        if (visit == targetVisitLimit) {
          problems.addWarning(std::string("The segregation met too many gas-oil contacts on the "
                                          "way to the depth of ")
                                  .append(boundary::shownWithUnit({target, depth0.unit})));
          break;
        }
        const bool detect = out.isActive() || (contactGiven && (upward || !contact.isSet()));
        const bool arrived = findContact(target, vprev, prodPrev, cell, states, vflag, detect);
        if (problems.level > 2) {
          abandoned = true;
          return;
        }
        if ((upward || !contact.isSet()) && vflag == expected && cell.phaseState >= 2 &&
            splitProduct(cell) == 0)
          contact = cell.depth;
        const bool keep = hasSat && !skipFirst;
        found = solveSaturationBracketed(cell, psat, pdew, vflag, satflag, &states, keep);
        bool inBand = found && phasesAlike(cell);
        // A fluid of one component is one phase at its vapour pressure: a depth there is its
        // saturated contact.
        auto saturatedOnePhase = [&] {
          return found && st3.phaseState == 0 &&
                 std::fabs(std::log(st3.pressure.value / psat.value)) <= pressureMargin;
        };
        bool atContact = saturatedOnePhase();
        if ((upward || !contact.isSet()) && vflag == expected && atContact) contact = cell.depth;
        // A depth in the band around a crossing through a critical point takes the kind of its
        // side of the crossing.
        if (inBand && crossingNear(cell, st3)) {
          satflag = crossingGasSide ? 1.0 : 0.0;
          vflag = satflag;
        }
        bool contactMet = !arrived;
        if (detect && st2.depth.isSet() && st2.depth.value != cell.depth.value &&
            satflag != vprev &&
            (prodPrev < 0 ||
             (prodPrev == 0 && (st2.depth.value - cell.depth.value) * (vprev - 0.5) > 0)) &&
            evaluateContactFunction(cell, states, vflag, satflag)) {
          contact = cell.depth;
          found = solveSaturationBracketed(cell, psat, pdew, vflag, satflag, &states, keep);
          inBand = found && phasesAlike(cell);
          atContact = saturatedOnePhase();
          contactMet = true;
        }
        if (problems.level > 2) {
          abandoned = true;
          return;
        }
        vprev = satflag;
        // Only a depth whose own saturated phases cannot be told apart may be the crossing.
        if ((upward || !contact.isSet()) && satflag == expected && inBand)
          contact = crossing && crossingBand == cell.depth.value ? crossing->depth : cell.depth;
        if (st3.phaseState != 0) {
          prodPrev = st3.vapour.fraction * st3.liquid.fraction;
        } else {
          st3.vapour.fraction = vflag;
          st3.liquid.fraction = 1 - vflag;
          prodPrev = atContact ? 0 : -1;
        }
        st2 = st3;
        if (skipFirst) break;
        // Bounded by the rows of the target, and one contact row per visit.
        for (std::size_t taken = 0; taken <= rows.size(); ++taken) {
          record = blank;
          if (!contactMet) {
            if (nextRow == rows.size()) break;
            const auto row = static_cast<std::size_t>(rows[nextRow++]);
            data.getRow(row, record);
            record.stage = static_cast<int>(row) + 1;
            if (record.stageWeight == missing) record.stageWeight = 1.0;
          }
          describePhases(st3, record.fluidZone);
          record.saturationPressure1 = psat.value;
          record.dewPointPressure1 = pdew.value;
          if (!solveStageEquilibrium(lab, record, columnIndex, states)) cell.restoreState(st3);
          record.depth = cell.depth.value;
          computeBasisAmount(cell, record);
          recordBeforeRemoval(lab, record, columnIndex, true);
          computeRemovalFractions(record);
          recordAfterRemoval(lab, record, columnIndex, true);
          computeSaturationAfterRemoval(lab, record, columnIndex);
          markNonFiniteFailed(record);
          storeStageRow(record, list, table, weights, upward);
          if (contactMet) {
            skipFirst = false;
            visitAgain = true;
            break;
          }
          st3 = st2;
          if (record.stage == static_cast<int>(rowCount)) st5 = st2;
        }
      }
      skipFirst = false;
    }
  };

  sweep(true);
  if (abandoned) return;
  if (vprev == 0 && contact.value != st2.depth.value)
    contact = contactGiven ? segregateToDepth(cell, st1) : Quantity{Quantity::unset, depth0.unit};
  const bool anyDeeper = depthIndex.upper_bound(depth0.value) != depthIndex.end();
  if (!anyDeeper) {
    if (contactGiven && !contact.isSet()) contact = segregateToDepth(cell, st0);
  } else {
    st2 = st0;
    st2.depth.value = Quantity::unset;
    vprev = vinit;
    psat = psat0;
    skipFirst = true;
    sweep(false);
    if (abandoned) return;
    if (contactGiven && !contact.isSet()) contact = segregateToDepth(cell, st1);
  }

  if (out.isActive()) {
    std::string lines[2] = {std::string("Basis: ")
                                .append(boundary::shownWithUnit(basis))
                                .append(", ")
                                .append(boundary::shownWithUnit(depth0))
                                .append(" deep, at ")
                                .append(boundary::shownWithUnit(T0))
                                .append(" and ")
                                .append(boundary::shownWithUnit(P0))};
    if (damping != 1) {
      std::ostringstream text;
      text << "Compositional damping factor: " << damping;
      if (dampingVariable >= 0)
        text << " (variable " << dampingVariable + 1 << ", "
             << lab->variableName(dampingVariable) << ")";
      lines[1] = text.str();
    }
    out.writeLines(lines, damping != 1 ? 2 : 1, 1, 1);
  }
  if (saturationKind > 0) {
    const std::string measuredLabel = std::string(stateKindNames[saturationKind]) + " Pressure";
    const std::string calculatedLabel = std::string(stateKindNames[initialKind]) + " Pressure";
    if (!(referenceSaturation.value > 0)) referenceSaturation.value = Quantity::unset;
    const double scale = referenceSaturation.value;
    lab->reportObservation(out, measuredLabel, calculatedLabel, referenceSaturation, psat0,
                           &scale, saturationWeight);
  }
  if (contact.isSet() || measuredContactDepth.isSet()) {
    // Without a contact the comparison still counts, as a failed value, so that every
    // evaluation of a regression gives the same residuals.
    if (!contact.isSet()) contact.value = DBL_MAX;
    const double scale = std::max(1000.0, std::fabs(measuredContactDepth.value));
    lab->reportObservationShowingFailure(out, "Gas-Oil Contact Depth", "Gas-Oil Contact Depth",
                                         measuredContactDepth, contact, &scale, contactWeight,
                                         "no contact found");
  }
  table.computeErrors(lab, weights.data());
  if (out.isActive()) {
    labelZones(list, table);
    table.print(out, 3, 1, 0);
    out.requestBlankLines(1);
  }
  if (lab->mode() >= Fitter::finalEvaluation) {
    const std::string plotTitle = id.empty() ? getTitle() : id;
    table.writeGnuplot(plotTitle, shared.experimentCount, w);
    table.writeLaTeX(table.inputLaTeXLines, plotTitle, "", shared.experimentCount, w);
  }
  cell.restoreState(st5);
}
