#include "envelope/EnvPX.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

#include "base/Messages.h"
#include "base/Writer.h"
#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "fluid/Tank.h"
#include "workspace/EOSLab.h"

namespace {

// A pass of the trace follows the boundary over the schedule forwards and back, turning a few
// times: this many cycles is far more than any closed boundary takes.
constexpr int cyclesPerPass = 4 * EnvPX::scheduleLength;
// Repeats of one continuation: each crosses one change of phase behaviour.
constexpr int continuationLimit = 100;
// Pressure steps of a reversal, and their relative size.
constexpr int reversalSteps = 20;
constexpr double reversalStep = 0.005;
// A continuation whose pressure moved less than this (in ln P) to a saturated target is steady.
constexpr double steadyStep = 0.01;
// The second pass closes within the solver's tolerance of its start.
constexpr double closingDistance = 1.4901161193847656e-08;  // 2^-26
constexpr double closingFraction = 100 * DBL_EPSILON;
// A point this close to a recorded one, in relative fractions and in ln P, on the same side
// of the boundary, is that point: the trace's own points differ far more.
constexpr double retraceFraction = 1e-6;
constexpr double retracePressure = 1e-6;
// Steps of the fractions below this share of the smaller fraction are rounding.
constexpr double stepNoise = 1e-9;
// A point within this distance in ln P of the straight line between two recorded points of
// the same side, between their fractions, lies on that stretch; the two legs of a nose are
// farther apart, by the reversal's pressure steps at least.
constexpr double stretchDistance = 1e-3;
// Golden sections of the search for the highest saturation pressure between two mixtures of
// the scan: the bracket narrows to a millionth of its width.
constexpr int cricondenbarSections = 30;
// Neighbouring points of one side at one composition whose pressures differ by more than this
// (in ln P) are not both on the boundary: a reversal's pressure steps stay within a tenth.
constexpr double jumpDistance = 0.2;
// How far (in ln P) into the two-phase region a stop of a continuation is probed for the
// boundary going on beyond it: a few of a reversal's pressure steps.
constexpr double branchProbe = 0.02;
// The narrowest two-phase stretch (in ln P) a stop's probe is fitted into.
constexpr double narrowestProbe = 1e-10;
// Saturation searches of one check that a step of a continuation stays on its branch.
constexpr int joinSearches = 400;
// Halvings of a step between the two sides of the boundary down to the critical point between
// them: enough to bring the mixtures within rounding of each other.
constexpr int criticalHalvings = 60;

// A step's gain of injectant, from the smaller fraction, which carries the digits.
double step(double f0, double i0, double f1, double i1) {
  return std::min(i0, i1) <= 0.5 ? i1 - i0 : f0 - f1;
}

}  // namespace

double mixtureMolecularWeight(const Tank& mixture) {
  return mixture.totalMoles != 0 ? mixture.totalMass / mixture.totalMoles : 0;
}

const char* const EnvPX::plotNames[16] = {
    "P_vs_Xi",       "P_vs_Wi",       "P_vs_Xf",       "P_vs_Wf",
    "LogP_vs_Xi",    "LogP_vs_Wi",    "LogP_vs_Xf",    "LogP_vs_Wf",
    "P_vs_LogXi",    "P_vs_LogWi",    "P_vs_LogXf",    "P_vs_LogWf",
    "LogP_vs_LogXi", "LogP_vs_LogWi", "LogP_vs_LogXf", "LogP_vs_LogWf"};

EnvPX::EnvPX() = default;

EnvPX::~EnvPX() = default;

KeywordRegistry<CmdKey>& EnvPX::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> table;
  return table;
}

CmdKey* EnvPX::findKeyword(const std::string& word) {
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return Envelope::findKeyword(word);
}

std::string EnvPX::getTitle() const {
  static const std::string title = "Pressure-Composition Phase Envelope";
  return title;
}

void EnvPX::reset(Command& command, EOSLab& workspace, Writer& writer) {
  Envelope::reset(command, workspace, writer);
  pressures.clear();
  feedFractions.clear();
  injectantFractions.clear();
}

bool EnvPX::prepareStreams(PVTCell& cell) {
  if (!injectant) return false;
  return cell.cleanStream(*injectant, "injection", nullptr);
}

void EnvPX::nextFraction(double* a, double* b, int* counter) {
  if (*b < 0.4999) {
    if (*counter < 0 || *b > 0.00999) {
      *b += 0.01;
      *counter = 0;
    } else if (*b != 0) {
      *b *= *counter % 3 == 1 ? 2.5 : 2;
      ++*counter;
    } else {
      *b = 1e-12;
      *counter = 0;
    }
    *a = 1 - *b;
  } else {
    if (*counter < 0 || *a > 0.01001) {
      *a -= 0.01;
      *counter = 0;
    } else if (*a >= 1.001e-12) {
      *a *= *counter % 3 == 1 ? 0.4 : 0.5;
      ++*counter;
    } else {
      *a = 0;
      *counter = 0;
    }
    *b = 1 - *a;
  }
}

void EnvPX::advanceFractionTo(double* a, double* b, int* counter) {
  double x = 1, y = 0;
  int c = 0;
  // The schedule ends at x = 0 within its length; the bound only guards the comparison with a
  // value that is not a number.
  for (int k = 0; k <= scheduleLength && !(y >= *a || x <= *b || x <= 0); ++k)
    nextFraction(&x, &y, &c);
  *a = y;
  *b = x;
  *counter = 30 - c;
}

bool EnvPX::mixAtFraction(Tank& target, const Tank& A, const Tank& B, double a, double b) {
  try {
    if (moleBasis) {
      target.assignMoles(A, a);
      target.addMoles(B, b);
    } else {
      target.assignMass(A, a);
      target.addMass(B, b);
    }
    return target.normalizeMoles(0);
  } catch (const BadTank&) {
    return false;
  } catch (const BadMW&) {
    return false;
  }
}

void EnvPX::massToMoleFraction(double* w, double M1, double M2) const {
  if (moleBasis) return;
  const double x = (*w / M2) / ((1 - *w) / M1 + *w / M2);
  if (std::isfinite(x)) *w = x;
}

void EnvPX::moleToMassFraction(double* x, double M1, double M2) const {
  if (moleBasis) return;
  const double w = M2 * *x / ((1 - *x) * M1 + M2 * *x);
  if (std::isfinite(w)) *x = w;
}

bool EnvPX::recordFractionPoint(PVTCell& cell, double f, double i, double x) {
  const double P = cell.pressure.value;
  if (!(P >= windowLow.value && P <= windowHigh.value)) return false;
  if (!std::isfinite(f) || !std::isfinite(i)) return false;
  // A point already recorded: the last one again is dropped; an earlier one, or a step back
  // along the stretch just recorded, means the trace has come back onto its own points, which
  // it would only follow again.
  if (tracing && !closingLoop) {
    const double L = isSinglePhase(cell) ? 1 - x : cell.liquid.fraction;
    const std::size_t n = pressures.size();
    // A one-phase point (the critical point the trace could not split) is never the split one
    // next to it.
    const int code = isSinglePhase(cell) ? (x * (1 - x) == 0 ? 1 : 0) : cell.phaseState;
    if (n >= 1 && phaseCodes.back() == code && samePoint(n - 1, f, i, P, L)) {
      // Dropped, the point still starts what follows, as one the base does not record does.
      if (lastPointState) cell.saveState(*lastPointState);
      return false;
    }
    if (backOnTrace(f, i, P, L)) {
      // A point of the chord filling there lies on another leg of a winding branch, which
      // the trace follows by itself: the filling leaves it out.
      if (fillingChord) return false;
      if (!retraced) {
        retraced = true;
        retracedFeedFraction = f;
        retracedInjectantFraction = i;
      }
      return false;
    }
  }
  // The plot joins the points of a branch by straight lines: a saturation point that follows
  // one of the same branch comes after the points that keep the line on the boundary.
  if (!fillingChord && !steepStretch && lastBranch == branch && !pressures.empty() &&
      phaseCodes.back() == 2 && cell.phaseState == 2 &&
      (liquidFractions.back() < 0.5) == (cell.liquid.fraction < 0.5) && P < windowHigh.value &&
      pressures.back().value < windowHigh.value && injectantFractions.back() != i) {
    const TPzSet point(cell);
    fillingChord = true;
    fillChord(cell, feedFractions.back(), injectantFractions.back(), pressures.back().value, f,
              i, P, 0);
    fillingChord = false;
    cell.loadState(point);
  }
  if (!Envelope::recordPoint(cell, x)) return false;
  lastBranch = branch;
  lastFeedFraction = f;
  feedFractions.push_back(f);
  lastInjectantFraction = i;
  injectantFractions.push_back(i);
  lastPressure = cell.pressure;
  pressures.push_back(cell.pressure);
  if (!cricondenbar.isSet() || P > cricondenbar.value) cricondenbar = lastPressure;
  return true;
}

bool EnvPX::backOnTrace(double f, double i, double P, double L) const {
  const std::size_t n = pressures.size();
  // No stretch joins the points on either side of the gap.
  bool back = n >= 2 && n - 1 != gapRow && stepsBack(n - 2, n - 1, f, i, P, L);
  for (std::size_t k = 0; k + 1 < n && !back; ++k) back = samePoint(k, f, i, P, L);
  // The stretches before the last two steps, which the new point may still be turning from;
  // not those of the edge beside which the trace turned at a lens's end, along which the other
  // edge runs nearer than their band.
  for (std::size_t k = 0; k + 3 < n && !back; ++k)
    back = k + 1 != gapRow && !(k >= lensEdgeFirst && k + 1 < lensEdgeEnd) &&
           onStretch(k, f, i, P, L) && !turningFrom(k, f, i, P);
  return back;
}

std::size_t EnvPX::bandRunStart(std::size_t end, bool liquid, double P) const {
  std::size_t k = end;
  while (k > 0 && k - 1 != gapRow && (liquidFractions[k - 1] >= 0.5) == liquid &&
         boundary::logDistance(pressures[k - 1].value, P) <= stretchDistance)
    --k;
  return k;
}

bool EnvPX::turningFrom(std::size_t k, double f, double i, double P) const {
  // At the tip of a thin tongue, or the end of a thin lens, the trace turns in a few short
  // steps, and the boundary's other side leaves the turn within the band of the stretch that
  // came in: a point there is the turn going on, unless it heads back down that stretch.
  const std::size_t n = pressures.size();
  const double dx = step(feedFractions[k], injectantFractions[k], feedFractions[k + 1],
                         injectantFractions[k + 1]);
  const double ln1 = std::log(pressures[k + 1].value);
  for (std::size_t m = k + 2; m < n; ++m)
    if (std::fabs(step(feedFractions[k + 1], injectantFractions[k + 1], feedFractions[m],
                       injectantFractions[m])) > std::fabs(dx) ||
        std::fabs(std::log(pressures[m].value) - ln1) > stretchDistance)
      return false;
  const double dp = ln1 - std::log(pressures[k].value);
  const double ex = step(feedFractions[n - 1], injectantFractions[n - 1], f, i);
  const double ep = std::log(P / pressures[n - 1].value);
  return !(ex * dx < 0 && ep * dp < 0);
}

bool EnvPX::bridgesSteepStretch(const TPzSet& from, const TPzSet& target, bool saturated) const {
  const int side = boundarySide(from);
  return saturated && side != 0 && boundarySide(target) == side &&
         target.pressure.value < windowHigh.value && target.pressure.value > windowLow.value;
}

bool EnvPX::samePoint(std::size_t k, double f, double i, double P, double L) const {
  auto close = [](double a, double b) {
    return std::fabs(a - b) <= retraceFraction * std::max(std::fabs(a), std::fabs(b));
  };
  return close(f, feedFractions[k]) && close(i, injectantFractions[k]) &&
         boundary::logDistance(P, pressures[k].value) <= retracePressure &&
         (L >= 0.5) == (liquidFractions[k] >= 0.5);
}

std::string EnvPX::placeOnLine(double f, double i) const {
  std::ostringstream text;
  text << "near " << (i <= f ? i : f) << ' ' << (moleBasis ? "mole" : "mass") << " fraction "
       << (i <= f ? "injectant" : "feed");
  return text.str();
}

void EnvPX::noteRetrace() {
  const double f = retracedFeedFraction, i = retracedInjectantFraction;
  const std::string text = "the boundary could not be followed " + placeOnLine(f, i) +
                           ",\nwhere it may enclose three phases";
  for (const std::string& known : cutShortReasons)
    if (known.find(text) != std::string::npos) return;
  cutShort(text);
}

void EnvPX::noteMissedMixtures(const std::vector<double>& splitting) {
  if (pressures.empty()) return;
  const auto [lo, hi] = std::minmax_element(injectantFractions.begin(), injectantFractions.end());
  for (const double i : splitting) {
    if (i >= *lo && i <= *hi) continue;
    cutShort("the boundary was not followed to the two-phase mixtures " + placeOnLine(1 - i, i));
    return;
  }
}

void EnvPX::noteJumps() {
  for (std::size_t k = 1; k < pressures.size(); ++k) {
    const double P0 = pressures[k - 1].value, P1 = pressures[k].value;
    if ((liquidFractions[k - 1] >= 0.5) != (liquidFractions[k] >= 0.5) ||
        P0 >= windowHigh.value || P1 >= windowHigh.value ||
        boundary::logDistance(P0, P1) <= jumpDistance)
      continue;
    const double f = feedFractions[k], i = injectantFractions[k];
    const double scale = std::min({f, i, feedFractions[k - 1], injectantFractions[k - 1]});
    // The ends of the mixing line have both their saturation points.
    if (scale == 0 || std::fabs(step(feedFractions[k - 1], injectantFractions[k - 1], f, i)) >
        stepNoise * scale)
      continue;
    cutShortReasons.push_back("The phase envelope is uncertain " + placeOnLine(f, i) +
                              "\nbecause its pressure jumps there at one composition");
    return;
  }
}

void EnvPX::reverseRecords(std::size_t from) {
  if (from >= pressures.size()) return;
  auto turn = [from](auto& v) {
    std::reverse(v.begin() + static_cast<std::ptrdiff_t>(from), v.end());
  };
  turn(pressures);
  turn(feedFractions);
  turn(injectantFractions);
  turn(liquidFractions);
  turn(vaporFractions);
  turn(liquidZFactors);
  turn(gasZFactors);
  turn(liquidMolecularWeights);
  turn(gasMolecularWeights);
  turn(lnKMin);
  turn(lnKMax);
  turn(phaseCodes);
  gapRow = from;
}

bool EnvPX::onStretch(std::size_t k, double f, double i, double P, double L) const {
  if ((liquidFractions[k] >= 0.5) != (L >= 0.5) || (liquidFractions[k + 1] >= 0.5) != (L >= 0.5))
    return false;
  const double P0 = pressures[k].value, P1 = pressures[k + 1].value;
  if (!(P0 > 0 && P1 > 0 && P > 0) || P0 >= windowHigh.value || P1 >= windowHigh.value)
    return false;
  const double span = step(feedFractions[k], injectantFractions[k], feedFractions[k + 1],
                           injectantFractions[k + 1]);
  const double part = step(feedFractions[k], injectantFractions[k], f, i);
  const double lnP = std::log(P), ln0 = std::log(P0), ln1 = std::log(P1);
  const double scale = std::min({f, i, feedFractions[k], injectantFractions[k]});
  if (std::fabs(span) <= stepNoise * scale) {
    // A stretch at one composition.
    return std::fabs(part) <= stepNoise * scale && lnP >= std::min(ln0, ln1) &&
           lnP <= std::max(ln0, ln1);
  }
  const double t = part / span;
  if (!(t >= 0 && t <= 1)) return false;
  return std::fabs(lnP - (ln0 + t * (ln1 - ln0))) <= stretchDistance;
}

bool EnvPX::stepsBack(std::size_t a, std::size_t b, double f, double i, double P,
                      double L) const {
  if ((liquidFractions[a] >= 0.5) != (L >= 0.5) || (liquidFractions[b] >= 0.5) != (L >= 0.5))
    return false;
  const double dx1 = step(feedFractions[a], injectantFractions[a], feedFractions[b],
                          injectantFractions[b]);
  const double dx2 = step(feedFractions[b], injectantFractions[b], f, i);
  const double scale = std::min(std::min(f, i), std::min(feedFractions[b], injectantFractions[b]));
  const double P0 = pressures[a].value, P1 = pressures[b].value;
  if (!(P0 > 0 && P1 > 0 && P > 0)) return false;
  const double dp1 = std::log(P1 / P0), dp2 = std::log(P / P1);
  auto moved = [&](double dx, double dp) {
    return std::fabs(dx) > stepNoise * scale && std::fabs(dp) > closingDistance;
  };
  return moved(dx1, dp1) && moved(dx2, dp2) && dx1 * dx2 < 0 && dp1 * dp2 < 0;
}

bool EnvPX::atLastPoint(double f, double i, double P) const {
  return !pressures.empty() && std::fabs(f - feedFractions.back()) <= closingFraction &&
         std::fabs(i - injectantFractions.back()) <= closingFraction &&
         boundary::logDistance(P, pressures.back().value) <= closingDistance;
}

bool EnvPX::saturation(PVTCell& cell, int kind, SaturationScan scan) {
  ++counts.saturationSearches;
  return cell.saturationPressure(kind, scan) && !endedOnTrivialSolution(cell);
}

bool EnvPX::dewPoint(PVTCell& cell, SaturationScan scan) {
  ++counts.saturationSearches;
  return cell.dewPointPressure(scan) && !endedOnTrivialSolution(cell);
}

void EnvPX::flash(PVTCell& cell) {
  ++counts.flashes;
  cell.flash();
}

void EnvPX::setP(PVTCell& cell, double P) { cell.setPressure(Quantity{P, nullptr}); }

bool EnvPX::mix(PVTCell& cell, double f, double i) {
  return mixAtFraction(*cell.feed, *feed, *injectant, f, i);
}

void EnvPX::criticalMixture(std::size_t i, double& f, double& j, Quantity& P) const {
  f = feedFractions[i];
  j = injectantFractions[i];
  P = pressures[i];
  const CriticalWeights w = criticalWeights(i);
  if (w.count == 0) return;
  f = j = P.value = 0;
  for (int m = 0; m < w.count; ++m) {
    f += w.weight[m] * feedFractions[w.index[m]];
    j += w.weight[m] * injectantFractions[w.index[m]];
    P.value += w.weight[m] * pressures[w.index[m]].value;
  }
}

void EnvPX::settleCriticalPoints(PVTCell& cell) {
  for (std::size_t i = 1; i + 1 < pressures.size(); ++i) {
    if (!unsplit(i) || criticalWeights(i).count == 0) continue;
    double f, j;
    Quantity P;
    criticalMixture(i, f, j, P);
    mix(cell, f, j);
    setP(cell, P.value);
    recordCriticalPoint(i, cell);
    feedFractions[i] = f;
    injectantFractions[i] = j;
    pressures[i].value = P.value;
    if (P.value > cricondenbar.value) cricondenbar = pressures[i];
  }
}

void EnvPX::generate(Command& command, EOSLab& workspace, Writer& writer) {
  trace(*workspace.cell, workspace.INJ, command, writer);
}

void EnvPX::trace(PVTCell& cell, const PtrTo<Tank>& injection, Command& command,
                  Writer& writer) {
  injectant = injection;
  vaporPressureCurve = false;
  cutShortReasons.clear();
  counts = Counts();
  lastPressure = cricondenbar = Quantity();
  branch = -1;
  lastBranch = 0;
  retraced = closingLoop = tracing = false;
  gapRow = 0;
  lensEdgeFirst = lensEdgeEnd = 0;
  if (!prepare(cell, command, writer)) {
    // The streams' preparation may have cleaned FEED before it failed.
    if (preparedState) cell.loadState(*preparedState);
    return;
  }
  const Quantity none{Quantity::unset, cell.pressure.unit};
  const double top = windowHigh.value;
  feed = DynPtr<Tank>(new Tank(*cell.feed));

  // The feed end-member.
  setP(cell, 0);
  // A search whose point the trace records or starts from scans for a window it missed; the
  // searches of walks and continuations, which fail by design past the end of a branch, do not.
  constexpr SaturationScan needed = SaturationScan::whenMissed;
  double Sf = saturation(cell, 1, needed) ? cell.pressure.value : Quantity::unset;
  const double SfFirst = Sf;
  dewPoint(cell, needed);
  setP(cell, top);
  if (dewPoint(cell, needed) && cell.pressure.value > Sf && saturation(cell, 1, needed))
    Sf = cell.pressure.value;
  const double Pfeed = Sf;

  // The injectant end-member.
  *cell.feed = *injectant;
  setP(cell, 0);
  double Si = saturation(cell, 1, needed) ? cell.pressure.value : Quantity::unset;
  const double Di = dewPoint(cell, needed) ? cell.pressure.value : Quantity::unset;
  setP(cell, top);
  if (dewPoint(cell, needed) && Si < cell.pressure.value && saturation(cell, 1, needed))
    Si = cell.pressure.value;

  // The scan from the feed to the injectant.
  double f = 1, i = 0;
  int counter = 0;
  bool found = false;
  double fFirst = 1, iFirst = 0;
  Quantity Pfirst = none;
  double highest = 0, iTop = 0, iTie = -1, iStart2 = 2;
  bool inInfinite = false, twoPhaseAtTop = false, secondRegion = false;
  // The schedule's neighbours of the mixture with the highest saturation pressure.
  double iBelowTop = 0, iAboveTop = 1, iLast = 0;
  // The mixtures of the schedule that split below the window's top, each of which a whole
  // boundary encloses.
  std::vector<double> splitting;
  bool topJustFound = false;
  for (int k = 0; k <= scheduleLength; ++k) {
    if (topJustFound) iAboveTop = i;
    topJustFound = false;
    mix(cell, f, i);
    setP(cell, 0);
    // A mixture whose window the search steps over would start the trace too late.
    if (saturation(cell, 1, needed)) {
      const double P = cell.pressure.value;
      if (P < top) splitting.push_back(i);
      if (!found) {
        fFirst = f;
        iFirst = i;
        Pfirst = cell.pressure;
        found = true;
      }
      if (P == highest) {
        iTie = i;
      } else if (P > highest) {
        highest = P;
        iTop = i;
        iBelowTop = iLast;
        iAboveTop = 1;
        topJustFound = true;
      }
      if (P >= SolverLimits::maxPressure) {
        if (twoPhaseAtTop) secondRegion = true;
        twoPhaseAtTop = false;
        inInfinite = true;
      } else if (secondRegion) {
        inInfinite = false;
      } else {
        setP(cell, top);
        flash(cell);
        if (cell.phaseState >= 2) {
          if (inInfinite) {
            iStart2 = i;
            twoPhaseAtTop = true;
          }
          inInfinite = false;
        } else {
          twoPhaseAtTop = false;
          inInfinite = false;
          iStart2 = 2;
        }
      }
    }
    if (f == 0) break;
    iLast = i;
    nextFraction(&f, &i, &counter);
  }

  if (!found) {
    writer.messageLevel = 1;
    ErrorList& problems = *cell.errorList;
    if (problems.level < 2) problems.clear();
    problems.addWarning("A phase envelope could not be generated\n"
                        "because no two-phase mixture could be found");
    restoreState(cell);
    return;
  }
  cricondenbarInjectantFraction = (std::max(iTie, iTop) + iTop) / 2;
  cricondenbarFeedFraction = 1 - cricondenbarInjectantFraction;
  passCount = 0;

  // The start of the trace at the first mixture that has a saturation pressure.
  f = fFirst;
  i = iFirst;
  mix(cell, f, i);
  cell.setPressure(Pfirst);
  bool startSaturated = dewPoint(cell, SaturationScan::never);
  if (!startSaturated) {
    // A mixture whose only two-phase region is a thin lens (just above the critical
    // temperature of the feed, nearly pure) may have no dew point the search reaches from
    // there: the trace starts at the saturation point the scan found.
    cell.setPressure(Pfirst);
    startSaturated = saturation(cell, 1, SaturationScan::never);
  }
  TPzSet firstState(cell), anchorState(cell), targetState(cell);
  recordFractionPoint(cell, f, i, 0.5);
  if (i == 0) {
    // The pure feed is two-phase: the first search's saturation point closes the loop.
    cell.setPressure(Quantity{SfFirst, nullptr});
    saturation(cell, 1, needed);
    cell.saveState(firstState);
    cell.restoreState(targetState);
  }
  reverseUpward = !(Di > 0 && Di < cell.pressure.value);
  advanceFractionTo(&f, &i, &counter);
  double anchorF = f, anchorI = i;
  singlePhaseSinceAnchor = lastRecordSinglePhase = isSinglePhase(cell);
  // The branch the continuations follow.
  int& d = branch;
  d = -1;
  bool reversed = false;
  const double iClose = iFirst * (1 + closingFraction);

  auto setFlags = [&](bool single) { singlePhaseSinceAnchor = lastRecordSinglePhase = single; };
  // Records the cell's saturation point at (f1, i1) beyond a stop where the branch goes on.
  auto recordGoingOn = [&](double f1, double i1) {
    addPointFilled(cell, f1, i1);
    setFlags(isSinglePhase(cell));
    if (!isSinglePhase(cell)) {
      cell.saveState(anchorState);
      anchorF = f1;
      anchorI = i1;
    }
  };
  // The second pass counts its returns to its start; the trace finishes at the third.
  auto secondPassClosed = [&] {
    if (std::fabs(i - iStart2) > closingDistance) return false;
    return passCount++ > 2;
  };

  // Where the trace comes back onto its own points it cannot follow the boundary any further
  // that way: the rest of the loop is traced from its start along the other branch, up to the
  // same trouble; at the finish that stretch is turned round, so that the points run round the
  // loop with one gap.
  bool fromStart = false, pastStart = false;
  std::size_t gapAt = 0;
  auto traceFromStart = [&] {
    fromStart = true;
    gapAt = gapRow = pressures.size();
    cell.restoreState(firstState);
    f = fFirst;
    i = iFirst;
    lastBranch = 0;
    const double L = isSinglePhase(cell) ? 0.5 : cell.liquid.fraction;
    if (pressures.empty() || !samePoint(0, f, i, cell.pressure.value, L)) {
      recordFractionPoint(cell, f, i, 0.5);
    } else {
      lastFeedFraction = f;
      lastInjectantFraction = i;
      lastPressure = cell.pressure;
      if (lastPointState) cell.saveState(*lastPointState);
    }
    cell.saveState(anchorState);
    anchorF = f;
    anchorI = i;
    setFlags(isSinglePhase(cell));
    advanceFractionTo(&f, &i, &counter);
    startSaturated = true;
    d = 1;
    reversed = false;
    reverseUpward = false;
  };

  TPzSet startState(cell), targetCopy(cell);
  int cycles = 0, pass = passCount;
  tracing = true;
  for (;;) {
    const double fFrom = f, iFrom = i;
    const int counterFrom = counter;
    if (passCount != pass) {
      pass = passCount;
      cycles = 0;
    }
    if (retraced) {
      retraced = false;
      // Followed on past the first mixture, the loop closes where it comes back to its first
      // point.
      if (pastStart && std::fabs(retracedInjectantFraction - iFirst) <= closingFraction &&
          boundary::logDistance(cell.pressure.value, firstState.pressure.value) <= branchProbe)
        break;
      noteRetrace();
      if (passCount != 0 || fromStart) break;
      traceFromStart();
      continue;
    }
    if (++cycles > cyclesPerPass) {
      cutShort("the trace did not close within its step limit");
      break;
    }
    cell.saveState(startState);
    if (!reversed)
      nextFraction(&f, &i, &counter);
    else
      nextFraction(&i, &f, &counter);
    mix(cell, f, i);
    bool targetSaturated = stepPressureToTwoPhase(cell, d);
    cell.saveState(targetState);
    cell.restoreState(startState);
    double Mprev = mixtureMolecularWeight(*cell.feed);
    const double Mnew = mixtureMolecularWeight(targetState.feed);
    targetCopy = targetState;

    enum class Outcome { endOfDirection, infinite, reversal, steepStretch, retraced, limit };
    Outcome outcome = Outcome::limit;
    double Af = f, Ai = i, Bf = f, Pc = 0;
    for (int rep = 0; rep < continuationLimit; ++rep) {
      double ua = 0, ub = 1;
      const TPzSet from(cell);
      if (!cell.continueBoundary(targetState, &startSaturated, &targetSaturated, none, d, &ua,
                                 &ub)) {
        outcome = Outcome::endOfDirection;
        break;
      }
      moleToMassFraction(&ua, Mprev, Mnew);
      moleToMassFraction(&ub, Mprev, Mnew);
      const double f0 = lastFeedFraction, i0 = lastInjectantFraction;
      Af = f0 + ua * (f - f0);
      Ai = i0 + ua * (i - i0);
      // The trials of a continuation, each searched from the pressure of the last one kept,
      // may step over a turn of a winding branch onto another leg of the same side, which it
      // cannot tell from its own within its bound on a pressure step: a near side away from
      // the start in pressure is on the start's branch only where the boundary runs there
      // without a break. The branch ends at the break, where it turns.
      bool cut = false;
      if (ua > 0 &&
          boundary::logDistance(from.pressure.value, cell.pressure.value) > branchProbe) {
        double fL = f0, iL = i0;
        if (!joinsBranch(cell, from, f0, i0, Af, Ai, d, &fL, &iL)) {
          ua = ub = step(f0, i0, fL, iL) / step(f0, i0, f, i);
          cut = true;
          Af = fL;
          Ai = iL;
        }
      }
      Bf = f0 + ub * (f - f0);
      double Bi = i0 + ub * (i - i0);
      Pc = cell.pressure.value;
      const double Pt = targetState.pressure.value;
      const bool small = boundary::logDistance(Pt, Pc) <= steadyStep;
      // The two sides meet at one mixture only at a critical point, at one pressure: sides
      // handed back at one mixture further apart in pressure than the trace tells stretches
      // apart are the two edges of a two-phase stretch across which the boundary does not run
      // (the tip of a one-phase tongue, where it turns).
      const bool across = std::fabs(step(Af, Ai, Bf, Bi)) <=
                              retraceFraction * std::min({Af, Ai, Bf, Bi}) &&
                          boundarySide(cell) != boundarySide(targetState) &&
                          boundary::logDistance(Pt, Pc) > stretchDistance &&
                          !isSinglePhase(cell) && !isSinglePhase(targetState);
      // A branch cut at a break stops there, however near the target lies in pressure.
      const bool steady = small && targetSaturated && !cut && !across;
      // A single-phase side across from a split one is a change too (the critical point
      // between them, where the K-values of both sides agree): its near side must be kept.
      const bool changed = cell.hasChangedFrom(targetState) ||
                           isSinglePhase(cell) != isSinglePhase(targetState);

      // A continuation that stops short of any change hands back one state as both sides.
      const bool oneState = ua == ub && targetState.pressure.value == Pc;
      // At an end of the mixing line the other stream's components are gone: the end
      // member's K-values differ from those of every mixture next to it however close, so
      // the continuation sees a change it cannot place short of the end and hands back a
      // mixture part way there, again and again. The end itself is the next point.
      if (oneState && ua < 1 && (f == 0 || i == 0)) {
        targetState = targetCopy;
        outcome = Outcome::endOfDirection;
        break;
      }
      bool nearRecorded = false;
      if (ua > 0) {
        if (!(isSinglePhase(cell) && steady) || changed) {
          addPointFilled(cell, Af, Ai);
          nearRecorded = true;
        }
        if (!isSinglePhase(cell)) {
          cell.saveState(anchorState);
          anchorF = Af;
          anchorI = Ai;
          setFlags(false);
        } else {
          setFlags(true);
        }
      }
      // A continuation that stops next to the target's own state, split on its branch, has
      // reached the target's mixture there: the target's search, whose pressure steps from
      // the start may pass over a narrow two-phase stretch of a winding branch, found another
      // saturation point of the same mixture. The target is its saturation point next to
      // the branch.
      bool reachedTarget = false;
      if (!steady && ub == 1 && Pc < top && !isSinglePhase(cell)) {
        const int side = boundarySide(cell);
        const TPzSet nearState(cell);
        mix(cell, f, i);
        reachedTarget = saturatedNear(cell, d, side, Pc);
        if (reachedTarget) {
          cell.saveState(targetState);
          targetCopy = targetState;
          targetSaturated = true;
        }
        cell.restoreState(nearState);
      }
      if (!steady && !reachedTarget) {
        if (Pt >= top && Si < top && passCount == 0) {
          outcome = Outcome::infinite;
          break;
        }
        // A stop beside which the boundary of the two-phase region goes on is no turn: the
        // saturation search of a trial beyond it found another saturation point of the same
        // mixture, as it may on a steep or winding branch. The trace goes on from there.
        double Gf = 0, Gi = 0;
        if (Pc < top && !retraced &&
            branchGoesOn(cell, Af, Ai, f, i, d, branchProbe, &Gf, &Gi)) {
          recordGoingOn(Gf, Gi);
          if (retraced) {
            outcome = Outcome::retraced;
            break;
          }
          // The target's saturation search began at the pressure of the step's start, which
          // beyond a steep stretch may lie clear of the branch at the target, so that the
          // search missed it there: it searches again from the point just found.
          const TPzSet beyond(cell);
          mix(cell, f, i);
          targetSaturated = stepPressureToTwoPhase(cell, d);
          cell.saveState(targetState);
          targetCopy = targetState;
          cell.restoreState(beyond);
          Mprev = mixtureMolecularWeight(*cell.feed);
          startSaturated = true;
          continue;
        }
        // Just past a mixture critical point a trial's saturation search can miss a branch that
        // falls steeply there, and the continuation then stops short of a target whose own
        // search found its saturation point on the near point's side. Where the boundary runs
        // from the near point to that point without a break, the stop is no turn: the target
        // is reached. So too where the target's search found the edge of a two-phase stretch
        // across from the near point (inside a one-phase tongue a mixture has saturation
        // points of both sides), or a point of the near side on another branch far away in
        // pressure (beside a tongue, the dew points of traces far below): the target's point
        // of the near side, near the near point's pressure, is reached where the boundary runs
        // there. And where the target's search left it one phase, having stepped past a lens of
        // it thinner than its steps (0.01 bar thick, just above CO2's critical temperature).
        const bool farTarget = targetSaturated && boundarySide(targetCopy) == boundarySide(cell) &&
                               boundary::logDistance(targetCopy.pressure.value, Pc) > branchProbe;
        const bool missedTarget = boundarySide(targetCopy) == 0;
        if (ub < 1 && Pc < top && !retraced && !isSinglePhase(cell) &&
            ((!targetSaturated && boundarySide(targetCopy) == boundarySide(cell)) || across ||
             farTarget || missedTarget)) {
          const TPzSet nearState(cell);
          cell.restoreState(targetCopy);
          double fL = f, iL = i;
          // The target is recorded as the saturation point the search confirmed, not as the
          // state its own search left; from another branch, that search starts at the near
          // point's pressure.
          if (farTarget || missedTarget) setP(cell, Pc);
          reachedTarget = saturatedNear(cell, d, boundarySide(nearState),
                                        across || farTarget || missedTarget
                                            ? Pc
                                            : targetCopy.pressure.value);
          if (!reachedTarget && missedTarget) {
            cell.restoreState(targetCopy);
            reachedTarget = lensEdgeNear(cell, boundarySide(nearState), Pc);
          }
          if (reachedTarget) {
            cell.saveState(targetState);
            reachedTarget = joinsBranch(cell, nearState, Af, Ai, f, i, d, &fL, &iL);
          }
          cell.restoreState(nearState);
          if (reachedTarget) {
            targetCopy = targetState;
            targetSaturated = true;
            Bf = f;
            Bi = i;
          } else {
            targetState = targetCopy;
          }
        }
        if (!reachedTarget && Pc < top) {
          // A stop whose near point lies on the trace already (refused by the recording) is no
          // turn of the boundary: the branch goes on to the target beyond a steep stretch.
          outcome = retraced && lastPointState &&
                            bridgesSteepStretch(*lastPointState, targetCopy, targetSaturated)
                        ? Outcome::steepStretch
                        : Outcome::reversal;
          break;
        }
      }

      cell.restoreState(targetState);
      if (isSinglePhase(cell) && !changed && steady) {
        lastFeedFraction = Bf;
        lastInjectantFraction = Bi;
        singlePhaseSinceAnchor = true;
      } else if (!(oneState && nearRecorded)) {
        if (!isSinglePhase(cell) && singlePhaseSinceAnchor && !lastRecordSinglePhase) {
          refineBoundary(cell, anchorState, Bf, Bi, anchorF, anchorI);
          cell.restoreState(targetState);
        }
        addPointFilled(cell, Bf, Bi);
        if (!isSinglePhase(cell)) {
          cell.saveState(anchorState);
          setFlags(false);
        } else {
          setFlags(true);
        }
      }
      if (retraced) {
        outcome = Outcome::retraced;
        break;
      }
      targetState = targetCopy;
      Mprev = mixtureMolecularWeight(*cell.feed);
      startSaturated = targetSaturated;
    }
    if (outcome == Outcome::retraced) continue;

    if (outcome == Outcome::limit) {
      cutShort("a continuation did not end within its step limit");
      break;
    }

    if (outcome == Outcome::steepStretch) {
      retraced = false;
      cell.restoreState(targetCopy);
      steepStretch = true;
      addPointFilled(cell, f, i);
      steepStretch = false;
      cell.saveState(anchorState);
      anchorF = f;
      anchorI = i;
      setFlags(false);
      startSaturated = targetSaturated;
      continue;
    }

    if (outcome == Outcome::reversal) {
      const double fT = f, iT = i;
      f = Af;
      i = Ai;
      d = -d;
      const TPzSet stop(cell);
      // From the stop, the new branch of its mixture beyond it in pressure on the side given.
      auto reverseToward = [&](double side) {
        double P = Pc;
        bool beyond = false;
        for (int k = 0; k < reversalSteps && !beyond; ++k) {
          P *= 1 + reversalStep * side;
          setP(cell, P);
          saturation(cell, d, SaturationScan::never);
          beyond = side * cell.pressure.value >= side * Pc;
        }
        // A saturation point farther away than a jump lies on another branch.
        return beyond && boundary::logDistance(cell.pressure.value, Pc) <= jumpDistance;
      };
      const double s = reverseUpward ? 1 : -1;
      bool reached = reverseToward(s);
      // At the tip of a thin two-phase lens the stop's mixture has no boundary of the new
      // branch: it starts a little way back along the trace, crossed there just inside the
      // lens at pressures ever nearer the stop's.
      // Nor where the point found lies on the other side of the boundary: away from a
      // critical point a turn keeps its side (a dew branch turns into a dew branch), and that
      // point belongs to another branch of the mixture, a lens above or below the stop.
      // Nor where it lies on the trace already: at the tip of a one-phase tongue below a thin
      // lens the way up leads back to the lens's upper side, while the branch goes on across
      // the tongue.
      const std::size_t n = pressures.size();
      auto onTrace = [&](double fP, double iP) {
        return backOnTrace(fP, iP, cell.pressure.value,
                           isSinglePhase(cell) ? 0.5 : cell.liquid.fraction);
      };
      // A continuation that ran along a thin lens to its end hands back the lens's closing
      // point, which has no side: the boundary turns there onto the lens's other edge, and
      // nothing else is looked for.
      const bool atLensEnd = boundarySide(stop) == 0;
      if ((!reached || boundarySide(cell) != boundarySide(stop) || onTrace(f, i) || atLensEnd) &&
          n >= 2) {
        const TPzSet missed(cell);
        // Unless the stop lies beside a thin lens of its own mixture, narrower than the probe
        // of a branch going on, inside which that probe finds the branch going on: the trace
        // follows it to the same target.
        cell.restoreState(stop);
        double Gf = 0, Gi = 0, probe = 0;
        if (!atLensEnd && besideThinLens(cell, -d, &probe) &&
            branchGoesOn(cell, Af, Ai, fT, iT, -d, probe, &Gf, &Gi)) {
          d = -d;
          recordGoingOn(Gf, Gi);
          f = fFrom;
          i = iFrom;
          counter = counterFrom;
          startSaturated = true;
          continue;
        }
        const double fB = feedFractions[n - 2], iB = injectantFractions[n - 2];
        bool found = false;
        // First on the reversal's side of the stop in pressure, then on the other: at the tip
        // of a one-phase tongue the trace came up one side and the branch goes back along
        // the other.
        for (int way = 0; way < 2 && !found && !atLensEnd; ++way) {
          for (double size = reversalStep; !found && size > reversalStep / 100; size /= 2) {
            cell.restoreState(stop);
            const double Pt = Pc * (1 + size * (way == 0 ? d : -d));
            setP(cell, Pt);
            flash(cell);
            TPzSet back(cell);
            mixAtFraction(back.feed, *feed, *injectant, fB, iB);
            double t = 0;
            found = bracketSide(cell, back, 0, &t) && t > 0 && t < 1 &&
                    saturation(cell, d, SaturationScan::never) && boundarySide(cell) != 0 &&
                    boundary::logDistance(cell.pressure.value, Pt) <= branchProbe;
            if (found) {
              moleToMassFraction(&t, mixtureMolecularWeight(stop.feed),
                                 mixtureMolecularWeight(back.feed));
              const double fC = f + t * (fB - f), iC = i + t * (iB - i);
              found = !onTrace(fC, iC);
              if (found) {
                f = fC;
                i = iC;
              }
            }
          }
        }
        // Where the stop is the end of a thin lens, the search from it ends on the lens's
        // closing point, which splits into no two phases (or, from the closing point itself,
        // on a branch far away): the boundary turns there onto the lens's other edge, which
        // starts back at the trace's last mixture next to the stop's pressure.
        if (!found && (atLensEnd || boundarySide(missed) == 0)) {
          // Reached from the lens's end, the other edge runs beside the one the trace came
          // along, on the same side of the boundary, closer than any stretch of the trace
          // tells apart from its own points: it is taken up where the edge the trace came along
          // has changed sides (at its critical point), within the band of the turn.
          const bool liquid = liquidFractions[n - 2] >= 0.5;
          const std::size_t edgeFirst = bandRunStart(n - 1, liquid, Pc);
          std::size_t from = n - 2;
          if (atLensEnd && edgeFirst > 0 &&
              (liquidFractions[edgeFirst - 1] >= 0.5) != liquid &&
              boundary::logDistance(pressures[edgeFirst - 1].value, Pc) <= stretchDistance)
            from = edgeFirst - 1;
          const double fE = feedFractions[from], iE = injectantFractions[from];
          // That mixture at the stop's pressure, and whether the cell ends on an edge of it
          // next to that pressure that the trace has not followed.
          auto atLastMixture = [&] {
            cell.restoreState(stop);
            mix(cell, fE, iE);
            setP(cell, Pc);
          };
          auto otherEdge = [&] {
            return boundarySide(cell) != 0 &&
                   boundary::logDistance(cell.pressure.value, Pc) <= branchProbe &&
                   !onTrace(fE, iE);
          };
          atLastMixture();
          found = saturation(cell, d, SaturationScan::never) && otherEdge();
          // Where the stop's pressure lies inside the lens at that mixture, the search from it
          // may end on the edge the trace came along: the other lies beyond probes below or
          // above.
          for (const int way : {-1, 1}) {
            if (found) break;
            atLastMixture();
            flash(cell);
            found = cell.phaseState >= 2 && lensEdgeFrom(cell, way, Pc) && otherEdge();
          }
          if (found) {
            f = fE;
            i = iE;
            lensEdgeFirst = edgeFirst;
            lensEdgeEnd = n;
          }
        }
        // At the nose of a branch that turns in composition the new branch may lie on the
        // other side of the stop in pressure than the alternation of reversals expects; it
        // still keeps the stop's side of the boundary.
        if (!found && !atLensEnd) {
          cell.restoreState(stop);
          found = reverseToward(-s) && boundarySide(cell) == boundarySide(stop) && !onTrace(f, i);
        }
        if (found)
          reached = true;
        else
          cell.restoreState(missed);
      }
      if (reached) addPointFilled(cell, f, i);
      if (!reversed)
        advanceFractionTo(&i, &f, &counter);
      else
        advanceFractionTo(&f, &i, &counter);
      if (passCount != 0) reverseUpward = !reverseUpward;
      reversed = !reversed;
      continue;
    }

    if (outcome == Outcome::infinite) {
      if (fromStart) break;
      cell.restoreState(targetState);
      setP(cell, top);
      flash(cell);
      double t = 0;
      enrichToTwoPhase(cell, *injectant, &t, nullptr);
      f = (1 - t) * Bf;
      i = 1 - f;
      addPointFilled(cell, f, i);
      if (Pfeed >= top) {
        if (iFirst == 0 && firstState.pressure.value >= top) {
          if (!secondRegion) break;
          // As at the end of a direction.
        } else {
          *cell.feed = *feed;
          flash(cell);
          recordFractionPoint(cell, 1, 0, 0.5);
          dewPoint(cell, needed);
          d = -1;
          recordFractionPoint(cell, 1, 0, 0.5);
          reversed = false;
          reverseUpward = false;
          continue;
        }
      } else {
        enrichToTwoPhase(cell, *feed, &t, nullptr);
        i = (1 - t) * i;
        f = 1 - i;
        recordFractionPoint(cell, f, i, 0.5);
        setP(cell, 0.9 * top);
        flash(cell);
        if (cell.phaseState >= 2) {
          advanceFractionTo(&i, &f, &counter);
          reversed = true;
          d = 1;
        } else {
          advanceFractionTo(&f, &i, &counter);
          reversed = false;
          d = -1;
        }
        cell.restoreState(*lastPointState);
        reverseUpward = false;
        continue;
      }
    }

    // The end of a direction: the continuation failed, or nothing changed up to the target.
    cell.restoreState(targetState);
    startSaturated = targetSaturated;
    if (d < 0 && f == 0) {
      recordFractionPoint(cell, 0, i, 0.5);
      saturation(cell, 1, needed);
      d = 1;
      if (cell.pressure.value < top) {
        // A one-component injectant splits only at its vapour pressure, where both branches
        // meet: the end is one point.
        if (!atLastPoint(0, i, cell.pressure.value)) recordFractionPoint(cell, 0, i, 0.5);
        setFlags(isSinglePhase(cell));
        reverseUpward = true;
      } else {
        setP(cell, top);
        flash(cell);
        recordFractionPoint(cell, 0, i, 0.5);
        enrichToTwoPhase(cell, *feed, &f, nullptr);
        i = 1 - f;
        recordFractionPoint(cell, f, i, 0.5);
        advanceFractionTo(&i, &f, &counter);
        reverseUpward = false;
      }
      reversed = true;
    } else if (cell.pressure.value < top) {
      // A target whose search ended on neither side of the boundary, on a state that neither
      // splits nor is one phase, stepped past a two-phase sliver thinner than its steps (just
      // below CO2's critical temperature, 3e-5 bar thick at 5e-8 of oil): it is searched next to
      // the last point's pressure, and probed for nearer still.
      const int anchorSide = boundarySide(anchorState);
      if (boundarySide(cell) == 0 && !isSinglePhase(cell) && anchorSide != 0) {
        const TPzSet missed(cell);
        const double P = lastPressure.value;
        setP(cell, P);
        bool near = saturatedNear(cell, d, anchorSide, P);
        if (!near) {
          cell.restoreState(missed);
          near = lensEdgeNear(cell, anchorSide, P);
        }
        // Where the mixture splits at that pressure, the sliver's edge of the branch's side lies
        // beyond probes below or above it.
        for (const int way : {-1, 1}) {
          if (near) break;
          cell.restoreState(missed);
          setP(cell, P);
          flash(cell);
          near = cell.phaseState >= 2 && lensEdgeFrom(cell, way, P) &&
                 boundarySide(cell) == anchorSide &&
                 boundary::logDistance(cell.pressure.value, P) <= branchProbe;
        }
        if (!near) cell.restoreState(missed);
      }
      if (isSinglePhase(cell)) {
        lastFeedFraction = f;
        lastInjectantFraction = i;
        singlePhaseSinceAnchor = true;
      } else {
        if (singlePhaseSinceAnchor && !lastRecordSinglePhase) {
          refineBoundary(cell, anchorState, f, i, anchorF, anchorI);
          cell.restoreState(targetState);
        }
        addPointFilled(cell, f, i);
        setFlags(false);
      }
    }

    // Traced from the start, the other branch ends at the injectant.
    if (fromStart && f == 0) break;

    // The closing test.
    if (passCount != 0) {
      if (secondPassClosed()) break;
      continue;
    }
    if (pastStart || !(reversed && i <= iClose)) continue;
    // Back at the first mixture far from its first point, on another leg, the boundary goes on
    // beyond that mixture round a nose to the first point: the trace follows it there, which
    // a gap filling up the first mixture may not.
    if (!secondRegion && iFirst > 0 && lastBranch != 0 &&
        std::fabs(iFirst - lastInjectantFraction) <= closingFraction &&
        boundary::logDistance(firstState.pressure.value, lastPressure.value) > jumpDistance) {
      pastStart = true;
      continue;
    }
    // A step onto the first point itself, refused as a return onto the trace, has closed the
    // loop there.
    const bool reachedFirst =
        retraced && std::fabs(retracedInjectantFraction - iFirst) <= closingFraction;
    if (reachedFirst) retraced = false;
    if (!reachedFirst &&
        (std::fabs(iFirst - lastInjectantFraction) > closingFraction ||
         boundary::logDistance(firstState.pressure.value, lastPressure.value) > closingDistance)) {
      cell.restoreState(firstState);
      closingLoop = true;
      addPointFilled(cell, fFirst, iFirst);
      closingLoop = false;
    }
    if (!secondRegion) break;
    passCount = 1;
    f = 1 - iStart2;
    i = iStart2;
    mix(cell, f, i);
    setP(cell, 0);
    saturation(cell, 1, needed);
    d = 1;
    // The second region's boundary does not continue the first's.
    lastBranch = 0;
    recordFractionPoint(cell, f, i, 0.5);
    advanceFractionTo(&f, &i, &counter);
    reverseUpward = true;
    reversed = false;
    if (secondPassClosed()) break;
  }
  // Points recorded after the trace have no branch to continue, nor a trace to come back.
  lastBranch = 0;
  tracing = false;
  if (retraced) noteRetrace();
  noteMissedMixtures(splitting);
  if (fromStart) reverseRecords(gapAt);
  noteJumps();
  settleCriticalPoints(cell);
  completeCricondenbar(cell, highest, iBelowTop, iAboveTop);
  restoreState(cell);
}

void EnvPX::completeCricondenbar(PVTCell& cell, double highest, double iBelow, double iAbove) {
  const double top = windowHigh.value;
  // Only a trace that missed the highest saturation pressure of the scan searches for it: the
  // highest between the scan's neighbours of its highest mixture.
  if (!(cricondenbar.value < highest * (1 - closingDistance)) || !(iAbove > iBelow)) return;
  auto saturationAt = [&](double i) {
    mix(cell, 1 - i, i);
    setP(cell, 0);
    return saturation(cell, 1, SaturationScan::whenMissed) ? cell.pressure.value : 0.0;
  };
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = iBelow, b = iAbove, c = b - g * (b - a), d = a + g * (b - a);
  double Pc = saturationAt(c), Pd = saturationAt(d), best = std::max({highest, Pc, Pd});
  for (int k = 0; k < cricondenbarSections; ++k) {
    if (Pc > Pd) {
      b = d;
      d = c;
      Pd = Pc;
      c = b - g * (b - a);
      Pc = saturationAt(c);
      best = std::max(best, Pc);
    } else {
      a = c;
      c = d;
      Pc = Pd;
      d = a + g * (b - a);
      Pd = saturationAt(d);
      best = std::max(best, Pd);
    }
  }
  if (best > cricondenbar.value) cricondenbar.value = std::min(best, top);
}

bool EnvPX::joinsBranch(PVTCell& cell, const TPzSet& from, double f0, double i0, double f1,
                        double i1, int d, double* fL, double* iL) {
  const int side = boundarySide(from);
  if (side == 0) return true;
  if (boundarySide(cell) == -side)
    return meetsAtCriticalPoint(cell, from, f0, i0, f1, i1, d, fL, iL);
  struct Point {
    double f, i;
    TPzSet state;
  };
  // The points still to be reached, the nearest last.
  std::vector<Point> ahead{{f1, i1, TPzSet(cell)}};
  Point last{f0, i0, from};
  // Next to a turn the continuation may hand back a state off the boundary, unsplit or one
  // that its mixture's own search from there leaves: the step breaks at its start.
  if (!saturatedNear(cell, d, side, cell.pressure.value)) {
    cell.restoreState(from);
    *fL = f0;
    *iL = i0;
    return false;
  }
  for (int searches = 0; !ahead.empty();) {
    const Point& next = ahead.back();
    if (boundary::logDistance(last.state.pressure.value, next.state.pressure.value) <=
        branchProbe) {
      last = next;
      ahead.pop_back();
      continue;
    }
    const double scale = std::min({last.f, last.i, next.f, next.i});
    bool broken = std::fabs(step(last.f, last.i, next.f, next.i)) <= stepNoise * scale;
    if (!broken) {
      // Past this many searches the step is left as the continuation found it.
      if (++searches > joinSearches) {
        cell.restoreState(ahead.front().state);
        return true;
      }
      const double fm = (last.f + next.f) / 2, im = (last.i + next.i) / 2;
      // From the near neighbour's pressure, and where that search passes over a two-phase
      // stretch narrower than its steps, from the middle of the two neighbours' pressures.
      const double P0 = last.state.pressure.value, P1 = next.state.pressure.value;
      for (double P : {P0, boundary::geometricMean(P0, P1)}) {
        mix(cell, fm, im);
        setP(cell, P);
        broken = !saturation(cell, d, SaturationScan::never) || boundarySide(cell) != side;
        if (!broken) break;
      }
      if (!broken) ahead.push_back({fm, im, TPzSet(cell)});
    }
    if (broken) {
      cell.restoreState(last.state);
      *fL = last.f;
      *iL = last.i;
      return false;
    }
  }
  cell.restoreState(last.state);
  return true;
}

bool EnvPX::meetsAtCriticalPoint(PVTCell& cell, const TPzSet& from, double f0, double i0,
                                 double f1, double i1, int d, double* fL, double* iL) {
  const int side = boundarySide(from);
  const TPzSet far(cell);
  TPzSet last = from, next = far;
  double fa = f0, ia = i0, fb = f1, ib = i1;
  // The two sides meet only at a critical point: halving the step between the last point of
  // the start's side and the first of the other, their pressures close in on one. Where they
  // stay apart as their mixtures close in (the dew point at a tongue's tip and the bubble
  // point above it), the step jumped from one branch to another.
  for (int k = 0; k < criticalHalvings; ++k) {
    const double scale = std::min({fa, ia, fb, ib});
    if (std::fabs(step(fa, ia, fb, ib)) <= stepNoise * scale) break;
    const double P0 = last.pressure.value, P1 = next.pressure.value;
    if (boundary::logDistance(P0, P1) <= stretchDistance) break;
    const double fm = (fa + fb) / 2, im = (ia + ib) / 2;
    mix(cell, fm, im);
    setP(cell, boundary::geometricMean(P0, P1));
    const bool found = saturation(cell, d, SaturationScan::never);
    const int sideFound = found ? boundarySide(cell) : 0;
    const double lo = std::min(P0, P1), hi = std::max(P0, P1), P = cell.pressure.value;
    const bool between = P >= lo * (1 - branchProbe) && P <= hi * (1 + branchProbe);
    if (sideFound == side && between) {
      last = TPzSet(cell);
      fa = fm;
      ia = im;
    } else if (sideFound == -side && between) {
      next = TPzSet(cell);
      fb = fm;
      ib = im;
    } else {
      break;
    }
  }
  if (boundary::logDistance(last.pressure.value, next.pressure.value) <= stretchDistance) {
    cell.restoreState(far);
    return true;
  }
  cell.restoreState(last);
  *fL = fa;
  *iL = ia;
  return false;
}

bool EnvPX::saturatedNear(PVTCell& cell, int d, int side, double P) {
  return saturation(cell, d, SaturationScan::never) && boundarySide(cell) == side &&
         boundary::logDistance(cell.pressure.value, P) <= branchProbe;
}

bool EnvPX::lensEdgeNear(PVTCell& cell, int side, double P) {
  // Probes nearer and nearer P on either side find the lens; its edge lies between the first
  // probe that splits and P.
  setP(cell, P);
  flash(cell);
  if (cell.phaseState >= 2) return false;
  double inside = 0;
  for (double probe = branchProbe; probe >= narrowestProbe && inside == 0; probe /= 2)
    for (const double sign : {1.0, -1.0}) {
      setP(cell, P * std::exp(sign * probe));
      flash(cell);
      if (cell.phaseState >= 2) {
        inside = cell.pressure.value;
        break;
      }
    }
  return inside != 0 && edgeBetween(cell, inside, P) && boundarySide(cell) == side &&
         boundary::logDistance(cell.pressure.value, P) <= branchProbe;
}

bool EnvPX::edgeBetween(PVTCell& cell, double inside, double outside) {
  for (int k = 0; k < 60 && boundary::logDistance(inside, outside) > retracePressure; ++k) {
    const double mid = std::sqrt(inside * outside);
    setP(cell, mid);
    flash(cell);
    (cell.phaseState >= 2 ? inside : outside) = mid;
  }
  setP(cell, inside);
  flash(cell);
  setP(cell, outside);
  return saturation(cell, inside > outside ? -1 : 1, SaturationScan::never);
}

bool EnvPX::lensEdgeFrom(PVTCell& cell, int way, double P) {
  // Probes farther and farther from P find the first pressure that does not split.
  const TPzSet start(cell);
  for (double probe = narrowestProbe; probe <= branchProbe; probe *= 2) {
    setP(cell, P * std::exp(way * probe));
    flash(cell);
    if (cell.phaseState < 2) {
      const double outside = cell.pressure.value;
      cell.restoreState(start);
      return edgeBetween(cell, P, outside);
    }
  }
  return false;
}

bool EnvPX::besideThinLens(PVTCell& cell, int d, double* probe) {
  const TPzSet stop(cell);
  const double Pc = cell.pressure.value;
  *probe = branchProbe;
  for (;;) {
    setP(cell, Pc * std::exp(-d * *probe));
    flash(cell);
    if (cell.phaseState >= 2 || *probe < narrowestProbe) break;
    *probe /= 2;
  }
  bool lens = false;
  if (*probe < branchProbe && cell.phaseState >= 2) {
    *probe /= 2;
    setP(cell, Pc * std::exp(d * *probe));
    flash(cell);
    lens = cell.phaseState < 2;
  }
  cell.restoreState(stop);
  return lens;
}

bool EnvPX::branchGoesOn(PVTCell& cell, double f, double i, double fT, double iT, int d,
                         double probe, double* fB, double* iB) {
  const int side = boundarySide(cell);
  if (side == 0 || (f == fT && i == iT)) return false;
  const TPzSet nearState(cell);
  const double Pc = cell.pressure.value;
  Tank T0(*cell.feed), T1(*cell.feed);
  mixAtFraction(T0, *feed, *injectant, f, i);
  mixAtFraction(T1, *feed, *injectant, fT, iT);
  const double M0 = mixtureMolecularWeight(T0), M1 = mixtureMolecularWeight(T1);
  // A saturation point of kind d has the two-phase region on the side -d of it in pressure:
  // a probe's depth into it, the same boundary is crossed ahead where the branch goes on its
  // way, and not at all beyond a turn. A steep branch that leans the other way (its pressure
  // running on away from the two-phase side) is crossed ahead a little way out of it instead:
  // beside a turn of a winding branch, where the two-phase stretch is narrower than the probe.
  double t = 0;
  bool goesOn = false;
  for (const double depth : {probe, -probe}) {
    *cell.feed = T0;
    setP(cell, Pc * std::exp(-d * depth));
    flash(cell);
    TPzSet far(cell);
    far.feed = T1;
    goesOn = bracketSide(cell, far, side, &t) && t > 0 &&
             saturatedNear(cell, d, side, cell.pressure.value);
    if (goesOn) break;
  }
  if (!goesOn) {
    cell.restoreState(nearState);
    return false;
  }
  moleToMassFraction(&t, M0, M1);
  *fB = f + t * (fT - f);
  *iB = i + t * (iT - i);
  // A point at the stop's own mixture, as near as recorded points can be, is no way on: at
  // the tip of a thin lens, where the boundary turns, the probes fitted into the lens find
  // the tip again and again, and the trace would creep on at one mixture.
  if (std::fabs(step(f, i, *fB, *iB)) <= retraceFraction * std::min({f, i, fT, iT})) {
    cell.restoreState(nearState);
    return false;
  }
  return true;
}
