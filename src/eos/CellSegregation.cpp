// The cell's walks through a gravitationally segregated column: a move over any distance, which
// crosses gas-oil contacts on the way, and the search for the contact from a sample taken at a
// known depth. Each runs one solver for the whole operation.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "base/Units.h"
#include "eos/CriticalCrossing.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"

namespace {

const char* const nonphysicalReference = "The reference pressure was nonphysical";
const char* const noContact =
    "No gas-oil contact could be found from the given reference conditions";
const char* const segregationStalled =
    "The segregation could not continue past a gas-oil contact";

// A move re-fed at a contact that travels nothing this many times in a row has stalled.
constexpr int idlePassLimit = 4;
// Every contact crossed costs a pass; a column holds only a few.
constexpr int movePassLimit = 64;
constexpr double searchLength = 1000;   // [m]; the first step is a hundredth of it
constexpr double firstStepShare = 0.01;
constexpr double bracketLengths = 100;  // the search reaches this many search lengths away
constexpr int contactPassLimit = 1000;
constexpr double saturatedTolerance = 1.4901161193847656e-08;  // 2^-26 in ln P
// The search for a contact crossed within one move: its trials, and the width in step fractions
// at which its bracket counts as closed.
constexpr int crossingTrialLimit = 100;
constexpr double crossingBracket = 0x1p-52;
// The band's edges around a crossing through a critical point are found to this distance [m].
constexpr double crossingTolerance = 0.01;

// The policies and the third-phase message level a walk changes, put back when it ends; the
// third-phase report of the final state follows when the walk had silenced it.
class WalkGuard {
public:
  explicit WalkGuard(PVTCell& c)
      : cell(c), saved{c.INIT2, c.TEST1, c.TEST2}, thirdPhaseLevel(c.thirdPhaseLevel) {
    c.thirdPhaseLevel = 0;
  }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  ~WalkGuard() {
    cell.INIT2 = saved.INIT2;
    cell.TEST1 = saved.TEST1;
    cell.TEST2 = saved.TEST2;
    if (thirdPhaseLevel != cell.thirdPhaseLevel) {
      cell.thirdPhaseLevel = thirdPhaseLevel;
      cell.reportThirdPhase(cell.thirdPhaseKind, cell.liquid.fraction * cell.vapour.fraction);
    }
  }

private:
  PVTCell& cell;
  PVTCell::Policies saved;
  std::int32_t thirdPhaseLevel;
};

// ln(P/Psat) at a point with a saturation pressure. A point without one is as far from a contact
// as the function goes: the pressure a failed search leaves is no saturation pressure, and
// driving toward it would report a contact where the fluid has none.
double logRatio(bool found, double P, double Psat) {
  if (!found || !(Psat > 0) || !std::isfinite(Psat)) return EOSolver::maxLnK;
  return std::clamp(std::log(P / Psat), EOSolver::minLnK, EOSolver::maxLnK);
}

// A one-phase state of a graded column, as the contact search keeps it.
struct ColumnPoint {
  double depth, P;
  std::vector<double> moles, lnK;
  int state, thirdPhaseKind;
  bool gas;
};

// Where a one-phase state lies against the gas-oil contact, from the saturation point of its
// fluid: g = sign ln(P/Psat) with sign the kind of saturation point followed (it turns when the
// state lies below the point of that kind), the phases' distance there, and whether the state
// is gas (the whole reading goes into point). The cell is left at the saturation point.
struct ContactReading {
  bool found;
  double g, distance;
};

ContactReading readContact(PVTCell& cell, EOSolver& s, int& sign, ColumnPoint& point) {
  point.depth = cell.depth.value;
  point.P = cell.pressure.value;
  point.state = cell.phaseState;
  bool gasNow = false;
  if (point.state >= 1) {
    gasNow = cell.vapour.fraction > 0.5;
    point.lnK = cell.lnK;
  } else {
    cell.pressure.value *= sign > 0 ? 0.5 : 2;  // the saturation search's start
  }
  point.thirdPhaseKind = cell.thirdPhaseKind;
  point.moles.assign(cell.feed->moles, cell.feed->moles + cell.n);

  ErrorList& errors = *cell.errorList;
  auto search = [&](int kind) {
    errors.acceptWarnings = false;
    errors.acceptErrors = false;
    return s.saturationPressure(kind);
  };
  auto quietSaturation = [&](int kind) {
    return point.state <= 1 ? cell.saturationOfOnePhase(kind, point.P, search) : search(kind);
  };
  bool found = quietSaturation(sign);
  double Psat = cell.pressure.value;
  if (found && (point.P - Psat) * sign < 0) {
    sign = -sign;
    found = quietSaturation(sign);
    Psat = cell.pressure.value;
  }
  const bool oneOrMore = point.state >= 1 && gasNow;
  point.gas = found ? oneOrMore || (point.state == 0 && cell.vapour.fraction > 0.5)
                    : oneOrMore || point.state == 0;
  return {found, sign * logRatio(found, point.P, Psat), found ? cell.contactDistance() : 0};
}

// The trial of a crossing search (CriticalCrossing) at the state a move of the change x reached,
// having travelled moved: the contact function there, positive in the oil, read into point; or a
// contact when the move met two phases on the way, ended saturated, or ended at a saturation point.
CriticalCrossing::Trial crossingTrial(PVTCell& cell, EOSolver& s, double x, double moved,
                                      int& sign, ColumnPoint& point) {
  if (moved != x || (cell.phaseState >= 2 && cell.liquid.fraction * cell.vapour.fraction == 0))
    return {moved, 0, true};
  const ContactReading reading = readContact(cell, s, sign, point);
  if (std::fabs(reading.g) <= saturatedTolerance) return {moved, 0, true};
  const double value = reading.found ? reading.g * reading.distance : reading.g;
  return {moved, point.gas ? -value : value, false};
}

// The moves of a stopping move's search, each made afresh from the move's start, with the
// cell's K-values and the solver's records following the state loaded.
class MovesFrom {
public:
  MovesFrom(PVTCell& c, EOSolver& solver, const TPzSet& from, double d)
      : cell(c), s(solver), start(from), damping(d) {}
  void load(const TPzSet& set) const {
    cell.loadState(set);
    std::transform(cell.lnK.begin(), cell.lnK.end(), cell.K.begin(),
                   [](double v) { return std::exp(v); });
    s.loadFeed(nullptr, 1, 0);
    s.overall.record = cell.overall;
    s.liquid.record = cell.liquid;
    s.vapour.record = cell.vapour;
  }
  // The state the move by the change x [m] from the start reaches; the change travelled, short
  // of x when the move met two phases on the way.
  double by(double x) const {
    load(start);
    double step = x;
    s.segregate(&step, true, damping);
    return step;
  }

  PVTCell& cell;
  EOSolver& s;

private:
  const TPzSet& start;
  double damping;
};

// A move of the change dh ended at end, with a change of side without a saturated state near
// the change x0 [m] from its start, or from a start that lies in the band around a crossing
// through a critical point (x0 0): the column turns from oil to gas there. The side reading
// flips somewhere in that band (CriticalCrossing), where the saturated phases cannot be told
// apart, so the crossing is located across the band, as the contact search locates it. When it
// lies within the move, beyond its start, the cell is left there, one phase of the side the
// move came from (gas when fromGas, unless the located crossing tells), and the change to it is
// returned; otherwise the cell goes back to the end and dh is returned.
double stopAtCriticalCrossing(const MovesFrom& moves, const TPzSet& end, double dh, double x0,
                              bool fromGas) {
  PVTCell& cell = moves.cell;
  int sign = 1;
  ColumnPoint point{};
  const CriticalCrossing::Evaluate at = [&](double x) {
    return crossingTrial(cell, moves.s, x, moves.by(x), sign, point);
  };
  const CriticalCrossing::Outcome o = CriticalCrossing::locate(at, x0, {}, {}, crossingTolerance);
  auto withinMove = [&](double x) { return x / dh > 0 && x / dh <= 1; };
  double x = x0;
  switch (o.kind) {
    case CriticalCrossing::Kind::touched:
      moves.load(end);
      return dh;
    case CriticalCrossing::Kind::contact:
      // A saturated contact beside the band, within the move and nearer its start.
      if (withinMove(o.x) && (x0 == 0 || std::fabs(o.x) < std::fabs(x0))) return o.x;
      break;
    case CriticalCrossing::Kind::located:
      x = o.x;
      break;
    case CriticalCrossing::Kind::unresolved:
      break;
  }
  // A crossing at the move's start (after a stop there, say) or beyond its end is not crossed.
  if (!withinMove(x) || std::fabs(x) <= crossingTolerance) {
    moves.load(end);
    return dh;
  }
  moves.by(x);
  const double startSide = dh > 0 ? o.below : o.above;  // positive in the oil
  if (startSide != 0) fromGas = startSide < 0;
  if (cell.phaseState == 0) {
    cell.vapour.fraction = fromGas ? 1 : 0;
    cell.liquid.fraction = 1 - cell.vapour.fraction;
  }
  return x;
}

// The messages of a list as they stand, to go back to when what was tried after is undone.
class MessageMark {
public:
  explicit MessageMark(const ErrorList& list)
      : size(list.messages.size()),
        level(list.level),
        acceptWarnings(list.acceptWarnings),
        acceptErrors(list.acceptErrors) {
    counts.reserve(size);
    for (const DynPtr<ErrorMsg>& message : list.messages) counts.push_back(message->count);
  }
  void rewind(ErrorList& list) const {
    while (list.messages.size() > size) list.messages.pop_back();
    for (std::size_t i = 0; i < size; ++i) list.messages[i]->count = counts[i];
    list.level = level;
    list.acceptWarnings = acceptWarnings;
    list.acceptErrors = acceptErrors;
  }

private:
  std::size_t size;
  int level;
  bool acceptWarnings, acceptErrors;
  std::vector<std::int32_t> counts;
};

// A depth the program can hold: a finite number, also as shown in its unit.
bool depthInRange(const Quantity& depth) {
  return std::isfinite(depth.value) && std::isfinite(depth.shown());
}

// Why the state a move reached lies outside the program's range, with the depth it moved to;
// empty when it lies inside. The pressures are those the solver accepts at all; a composition
// must be finite numbers.
std::string outsideRange(const PVTCell& cell, const Quantity& newDepth, double dh) {
  std::ostringstream text;
  if (!depthInRange(newDepth)) {
    text << "The move by " << formatShown(Quantity{dh, newDepth.unit}.shown()) << " "
         << (newDepth.unit ? newDepth.unit->name() : "")
         << " was refused: the depth it would end at\nlies beyond the program's range";
    return text.str();
  }
  text << "The move to the depth of " << formatShown(newDepth.shown()) << " "
       << (newDepth.unit ? newDepth.unit->name() : "") << " was refused: ";
  const double P = cell.pressure.value;
  if (!std::isfinite(P)) {
    text << "it would end at a pressure\nthat is not a finite number";
    return text.str();
  }
  if (P < SolverLimits::minPressure || P > SolverLimits::maxPressure) {
    const Units* atm = unitNamed("atm");
    text << "it would end at a pressure\nof " << formatShown(cell.pressure.shown()) << " "
         << (cell.pressure.unit ? cell.pressure.unit->name() : "")
         << ", outside the program's range of " << atm->toShown(SolverLimits::minPressure)
         << " to " << atm->toShown(SolverLimits::maxPressure) << " atm";
    return text.str();
  }
  const Tank& feed = *cell.feed;
  for (int i = 0; i < feed.count; ++i)
    if (!std::isfinite(feed.moles[i])) {
      text << "the composition there\nwould not be finite numbers";
      return text.str();
    }
  return {};
}

}  // namespace

PVTCell& PVTCell::segregate(double* dh, bool stopAtContact, int initPolicy, double damping,
                            bool stopsAtCriticalPoints) {
  if (!prepareStreams()) {
    *dh = 0;
    return *this;
  }
  DynPtr<EOSolver> solver = makeSolver();
  EOSolver& s = *solver;
  s.flash();
  if (pressure.value == 0) errorList->addFatal(nonphysicalReference);
  if (errorList->level >= 3) {
    *dh = 0;
    return *this;
  }

  // A move that ends outside the program's range is not made: the cell stays at the reference,
  // with the messages it had there and the reason.
  const TPzSet reference(*this);
  const MessageMark referenceMessages(*errorList);
  {
    const WalkGuard guard(*this);
    double remaining = *dh;
    *dh = 0;
    int idle = 0;
    for (int pass = 0;; ++pass) {
      INIT2 = initPolicy;
      double step = remaining;
      s.segregate(&step, stopAtContact, damping);
      if (stopAtContact && step == remaining)
        step = stopAtCrossedContact(s, reference, step, damping, stopsAtCriticalPoints);
      *dh += step;
      if (stopAtContact) break;
      remaining -= step;
      if (remaining == 0) break;
      idle = step == 0 ? idle + 1 : 0;
      if (idle == idlePassLimit || pass + 1 == movePassLimit) {
        errorList->addWarning(segregationStalled);
        break;
      }
      // Short of the goal at a contact: the far side's saturated phase goes on (gas upward).
      *feed = remaining > 0 ? *nfv : *nfl;
      INIT2 = 3;
      s.loadFeed(nullptr, 1, 0);
      s.flash();
    }
    const Quantity newDepth{depth.value - *dh, depth.unit};
    const std::string refusal = *dh == 0 ? std::string() : outsideRange(*this, newDepth, *dh);
    if (refusal.empty()) {
      depth.value = newDepth.value;
    } else {
      loadState(reference);
      referenceMessages.rewind(*errorList);
      errorList->addFatal(refusal);
      *dh = 0;
    }
  }
  return *this;
}

double PVTCell::contactDistance() const {
  int present = 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    if (!EOSolver::isPresent(feed->moles[i])) continue;
    ++present;
    sum += std::fabs(nfv->moles[i] - nfl->moles[i]);
  }
  return present >= 2 ? sum : 1;
}

double PVTCell::stopAtCrossedContact(EOSolver& s, const TPzSet& start, double dh,
                                     double damping, bool criticalPoints) {
  auto onePhase = [](const TPzSet& set) {
    return set.phaseState == 0 || set.liquid.fraction * set.vapour.fraction < 0;
  };
  // The ends' sides come from their saturation points: the phase a flash labels a state of one
  // root with says nothing of where the column's contact lies. A move of the segregation
  // experiment (criticalPoints false) reads them only where the labels differ: the experiment
  // finds the change of side between its samples itself, from their saturation points.
  const TPzSet end(*this);
  if (!onePhase(start) || !onePhase(end)) return dh;
  if (!criticalPoints && (start.vapour.fraction > 0.5) == (end.vapour.fraction > 0.5)) return dh;

  const MovesFrom moves(*this, s, start, damping);
  auto load = [&](const TPzSet& set) { moves.load(set); };
  // ln(P/Psat) at the state the cell holds, positive in the oil and negative in the gas; the
  // cell is left at the saturation point.
  ColumnPoint point{};
  auto side = [&](ContactReading& reading) {
    int sign = 1;
    reading = readContact(*this, s, sign, point);
    return point.gas ? -reading.g : reading.g;
  };
  auto moveBy = [&](double x) { return moves.by(x); };

  ContactReading reading{};
  load(start);
  double fa = side(reading);
  const bool startSaturated = std::fabs(reading.g) <= saturatedTolerance;
  // A start whose saturated phases cannot be told apart has no side to read.
  if (criticalPoints && reading.found && reading.distance == 0)
    return stopAtCriticalCrossing(moves, end, dh, 0, start.vapour.fraction > 0.5);
  load(end);
  double fb = side(reading);
  // A move that starts at a contact (after a stop there, say) crosses none.
  if (startSaturated || !(fa * fb < 0)) {
    load(end);
    return dh;
  }
  // A regula falsi on the step fraction (the Illinois form, which halves the value kept at an
  // end that stays): the contact is the zero of ln(P/Psat), where the column is saturated.
  double a = 0, b = 1;
  int kept = 0;
  bool contactSeen = false;
  for (int trial = 0; trial < crossingTrialLimit && b - a > crossingBracket; ++trial) {
    double x = a - fa * (b - a) / (fb - fa);
    if (!(x > a && x < b)) x = (a + b) / 2;
    const double travelled = moveBy(x * dh);
    // Two phases on the way: the move itself stopped at the contact.
    if (travelled != x * dh) return travelled;
    const double f = side(reading);
    const bool saturated = std::fabs(reading.g) <= saturatedTolerance;
    if (f * fa > 0) {
      // The side the move came from: at the contact its saturated fluid is where the move ends.
      if (saturated) return x * dh;
      a = x;
      fa = f;
      if (kept < 0) fb /= 2;
      kept = -1;
    } else {
      contactSeen = contactSeen || saturated;
      b = x;
      fb = f;
      if (kept > 0) fa /= 2;
      kept = 1;
    }
  }
  // Closed with no state saturated on the start's side: the contact is the last such state
  // when one beyond it was saturated; otherwise the sign changed without a saturation point,
  // where the column turns from oil to gas through a critical point.
  if (!contactSeen) {
    if (criticalPoints) return stopAtCriticalCrossing(moves, end, dh, b * dh, fa < 0);
    load(end);
    return dh;
  }
  moveBy(a * dh);
  side(reading);
  return a * dh;
}

bool PVTCell::findGasOilContact(double damping) {
  const TPzSet start(*this);
  const MessageMark startMessages(*errorList);
  const bool found = searchGasOilContact(damping);
  // Where the search stayed at the reference there was no move to refuse.
  const bool stayed = depth.value == start.depth.value && pressure.value == start.pressure.value;
  const std::string refusal =
      stayed ? std::string() : outsideRange(*this, depth, start.depth.value - depth.value);
  if (refusal.empty()) return found;
  // Back at the reference, with its phases as the search's first flash found them.
  loadState(start);
  startMessages.rewind(*errorList);
  flash();
  errorList->addFatal(refusal);
  return false;
}

bool PVTCell::searchGasOilContact(double damping) {
  if (!prepareStreams()) return false;
  DynPtr<EOSolver> solver = makeSolver();
  EOSolver& s = *solver;
  const WalkGuard guard(*this);
  const double Pref = pressure.value;

  s.flash();
  if (Pref == 0) errorList->addFatal(nonphysicalReference);
  if (errorList->level >= 3) return false;
  const int state0 = phaseState;
  if (state0 >= 2) return true;

  auto markOnePhase = [&](bool isGas) {
    if (phaseState != 0) return;
    vapour.fraction = isGas ? 1 : 0;
    liquid.fraction = 1 - vapour.fraction;
  };

  int sign = 1;
  // The last one-phase point, where a move that lands inside the two-phase region restarts.
  ColumnPoint last{0, 0, {}, std::vector<double>(static_cast<std::size_t>(n), 0.0), 0, 0, false};
  const ContactReading reference = readContact(*this, s, sign, last);
  double f = reference.g;
  if (std::fabs(f) <= saturatedTolerance) return true;
  if (reference.found) f *= reference.distance;
  if (state0 == 1) setLnKValues(last.lnK);
  const bool gas = last.gas;
  pressure.value = Pref;
  s.flash();
  markOnePhase(gas);
  thirdPhaseKind = last.thirdPhaseKind;

  double step = firstStepShare * searchLength;
  double lo = depth.value - bracketLengths * searchLength, hi = depth.value;
  if (gas) {
    f = -f;
    step = -step;
    lo = depth.value;
    hi = depth.value + bracketLengths * searchLength;
  }
  ColumnPoint current = last;

  auto restore = [&](const ColumnPoint& point) {
    feed->setMoles(point.moles.data(), 1);
    s.loadFeed(nullptr, 1, 0);
    pressure.value = point.P;
    if (point.state >= 1) setLnKValues(point.lnK);
    s.flash();
    markOnePhase(point.gas);
    thirdPhaseKind = point.thirdPhaseKind;
  };

  // A point whose saturated phases cannot be told apart lies in the band around a crossing
  // through a critical point (CriticalCrossing), not necessarily at it: the crossing is located
  // from the origin, a one-phase point, by moves x upward from it, with the contact function
  // positive in the oil. The cell is left at the crossing, or at the band's point when there is
  // none to locate.
  auto crossingNear = [&](const ColumnPoint& origin, double x0, CriticalCrossing::Point lower,
                          CriticalCrossing::Point upper) {
    const ColumnPoint band = current;
    const CriticalCrossing::Evaluate at = [&](double x) -> CriticalCrossing::Trial {
      restore(origin);
      depth.value = origin.depth;
      INIT2 = 1;
      double moved = x;
      s.segregate(&moved, true, damping);
      depth.value -= moved;
      return crossingTrial(*this, s, x, moved, sign, current);
    };
    const CriticalCrossing::Outcome outcome =
        CriticalCrossing::locate(at, x0, lower, upper, crossingTolerance);
    switch (outcome.kind) {
      case CriticalCrossing::Kind::contact:
        return;
      case CriticalCrossing::Kind::located:
        restore(current);
        return;
      case CriticalCrossing::Kind::touched:
      case CriticalCrossing::Kind::unresolved:
        current = band;
        depth.value = band.depth;
        restore(band);
        return;
    }
  };
  if (f == 0) {
    crossingNear(last, 0, {}, {});
    return true;
  }

  for (int pass = 0; pass < contactPassLimit; ++pass) {
    INIT2 = 1;
    const double requested = step;
    s.segregate(&step, true, damping);
    depth.value -= step;
    if (step != requested ||
        (phaseState >= 2 && liquid.fraction * vapour.fraction == 0))
      return true;

    const ContactReading reading = readContact(*this, s, sign, current);
    double g = reading.g;
    if (std::fabs(g) <= saturatedTolerance) return true;
    if (reading.found) g *= reading.distance;
    if (g == 0) {
      // The origin is known on its side of the band: positive upward in the oil.
      const double x0 = last.depth - depth.value;
      const CriticalCrossing::Point origin{0, f};
      crossingNear(last, x0, x0 > 0 ? origin : CriticalCrossing::Point{},
                   x0 > 0 ? CriticalCrossing::Point{} : origin);
      return true;
    }
    if (current.gas) {
      g = -g;
      lo = depth.value;
    } else {
      hi = depth.value;
    }

    if ((f - g) * f > 0) {
      step = std::clamp(step * g / (f - g), -searchLength, searchLength);
    } else if (lo >= hi) {
      break;
    } else {
      step = current.gas ? -searchLength : searchLength;
    }

    if (current.state <= 1) {
      last = current;
      f = g;
    } else {
      step += last.depth - depth.value;
      depth.value = last.depth;
      feed->setMoles(last.moles.data(), 1);
      s.loadFeed(nullptr, 1, 0);
    }
    step = std::min(std::max(step, depth.value - hi), depth.value - lo);
    restore(last);
  }

  errorList->addWarning(noContact);
  if (damping != 1) {
    std::ostringstream text;
    text << "The compositional damping factor (" << damping << ") was probably too "
         << (damping < 1 ? "small" : "large")
         << "\nto predict a gas-oil contact for the given sample";
    errorList->addWarning(text.str());
  }
  restore(current);
  return false;
}
