/*
 * Holds the state and helpers shared by the envelope tracers and their reports. The run method
 * prints the heading, then calls generate and report, which are empty here. prepare snapshots the
 * cell, switches it to the tracing's stability policies and sets the pressure window; restoreState
 * puts the policies and snapshot back, so the two calls are paired around a trace. recordPoint
 * appends one point to the parallel per-point vectors, and recordCriticalPoint overwrites one of
 * them later. The predicates below and criticalWeights read those vectors by index to classify
 * steps between points.
 */
#include "envelope/Envelope.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"
#include "fluid/Tank.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

// Counts envelopes read or run; reset sets it back to zero, and report numbers figure stems with
// it.
int Envelope::envelopeCount = 0;

namespace {

// The square root of the smallest normal double, raised by a few roundings: below it a
// component counts as absent from the mixture.
constexpr double presentAmount = 1.4916681462400427e-154;

// The tracing's own policies: stability tests started from Newton-updated K-values, single-phase
// results always tested, and the two-phase results tested too.
constexpr int tracingINIT2 = 4;
constexpr int tracingTEST1 = 2;
constexpr int tracingTEST2 = 3;

// Two phases count as distinct when their K-values spread this far (in ln K) or their
// Z-factors this far (in ln Z).
constexpr double kSpread = 0.009998400933003996;
// Compared with the absolute ln of a Z ratio: Z-factors of 0.5 and 0.56 give ln 1.12 ≈ 0.113 and
// differ.
constexpr double zRatio = 0.1;
// kValuesInverted needs each extreme at one point to be the negated opposite extreme at the other:
// ln K in [-0.3, 0.2], then [-0.2, 0.3], sums to 0 both ways.
constexpr double inversionTolerance = 0.0001;

// Near the critical point a saturation search converges its K-values slowly, and those of the
// points at the edge of the stretch it cannot split are not settled: only split points whose
// ln K spread reaches this are interpolated over, up to the largest spread below.
constexpr double resolvedSpread = 0.02;
constexpr double largestSpread = 0.5;
// The two points next to an unsplit one are used alone up to this spread.
constexpr double nearSpread = 0.05;
// Two points lie on opposite sides (dew and bubble) when (x0 - 0.5)(x1 - 0.5) is below this.
constexpr double oppositeSides = -0.01;

// The window's top is kept a hair below the solver's largest pressure, which it may not reach.
constexpr double windowTopFactor = 0.9999999999999996;

// Display names only: the envelope tables are made by the program, never read.
const char* const temperatureList[] = {"Temperature", "Temp", nullptr, nullptr};
const char* const moleInjList[] = {"Mole Fraction Injectant", "Mole Frac Inj", nullptr, nullptr};
const char* const massInjList[] = {"Mass Fraction Injectant", "Mass Frac Inj", nullptr, nullptr};
const char* const moleFeedList[] = {"Mole Fraction Feed", "Mole Frac Feed", nullptr, nullptr};
const char* const massFeedList[] = {"Mass Fraction Feed", "Mass Frac Feed", nullptr, nullptr};
const char* const pressureList[] = {"Saturation Pressure", "Sat Pres", nullptr, nullptr};
const char* const liquidFractionList[] = {"Liquid Mole Fraction", "Liq Mole Frac", nullptr,
                                          nullptr};
const char* const liquidZList[] = {"Liquid Phase Z-Factor", "Liq Z-Factor", nullptr, nullptr};
const char* const gasZList[] = {"Gas Phase Z-Factor", "Gas Z-Factor", nullptr, nullptr};
const char* const liquidMWList[] = {"Liquid Phase Molecular Weight", "Liq MW", nullptr, nullptr};
const char* const gasMWList[] = {"Gas Phase Molecular Weight", "Gas MW", nullptr, nullptr};
const char* const liquidDensityList[] = {"Liquid Phase Density", "Liq Den", nullptr, nullptr};
const char* const gasDensityList[] = {"Gas Phase Density", "Gas Den", nullptr, nullptr};
const char* const kRatioList[] = {"Kmin/Kmax", nullptr, nullptr};
const char* const phasesList[] = {"Phases", nullptr, nullptr};

EnvCol<double> realColumn(double EnvRow::*field, const char* const* names, const UnitList* units,
                          int p, int m, int q) {
  return EnvCol<double>(field, names, units, -DBL_MAX, -DBL_MAX, 0, p, m, q);
}

// A bound shown in the unit, rounded down to a power of ten and converted back. A shown value
// within a few roundings of a power of ten counts as that power, so that 1e5 atm stays 1e5 atm
// and does not drop to 1e4 atm when the conversion lands a hair below it.
double roundedBound(double internal, const Units* unit) {
  const double shown = unit ? unit->toShown(internal) : internal;
  const double slack = 1 + 8 * DBL_EPSILON;
  double e = std::floor(std::log10(shown));
  if (std::pow(10.0, e + 1) <= shown * slack) e += 1;
  for (int i = 0; i < 2 && std::pow(10.0, e) > shown * slack; ++i) e -= 1;
  const double power = std::pow(10.0, e);
  return unit ? (power - unit->offset) / unit->factor : power;
}

}  // namespace

const EnvelopeColumns& EnvelopeColumns::get() {
  // Built once on first use; each column is tied to one EnvRow field by member pointer.
  static const EnvelopeColumns columns{
      realColumn(&EnvRow::temperature, temperatureList, &temperatureUnits, 5, 8, 6),
      realColumn(&EnvRow::moleFractionInjectant, moleInjList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::massFractionInjectant, massInjList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::moleFractionFeed, moleFeedList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::massFractionFeed, massFeedList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::saturationPressure, pressureList, &pressureUnits, 5, 8, 6),
      realColumn(&EnvRow::liquidMoleFraction, liquidFractionList, &fractionUnits, 0, 6, 5),
      realColumn(&EnvRow::liquidZFactor, liquidZList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::gasZFactor, gasZList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::liquidMolecularWeight, liquidMWList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::gasMolecularWeight, gasMWList, nullptr, 5, 8, 6),
      realColumn(&EnvRow::liquidDensity, liquidDensityList, &densityUnits, 5, 8, 6),
      realColumn(&EnvRow::gasDensity, gasDensityList, &densityUnits, 5, 8, 6),
      realColumn(&EnvRow::kRatio, kRatioList, nullptr, 5, 8, 6),
      EnvCol<int>(&EnvRow::phases, phasesList, nullptr, INT_MIN, INT_MIN, 0, 5, 8, 6)};
  return columns;
}

Envelope::Envelope() { immediate = true; }

Envelope::~Envelope() = default;

KeywordRegistry<CmdKey>& Envelope::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> table;
  return table;
}

CmdKey* Envelope::findKeyword(const std::string& word) {
  return ensureKeywordRegistry().find(word);
}

std::string Envelope::getTitle() const { return id; }

void Envelope::read(Command&, EOSLab&, Reader& reader) {
  ++envelopeCount;
  std::string word;
  readBlock(reader, word, true);
}

void Envelope::clearResults() {
  liquidFractions.clear();
  vaporFractions.clear();
  liquidZFactors.clear();
  gasZFactors.clear();
  liquidMolecularWeights.clear();
  gasMolecularWeights.clear();
  lnKMin.clear();
  lnKMax.clear();
  phaseCodes.clear();
}

void Envelope::reset(Command&, EOSLab&, Writer& writer) {
  envelopeCount = 0;
  resetCommands(writer);
  clearResults();
}

// The count grows even before final evaluation, so envelope numbers stay aligned with the run.
// Messages are at level 2 during generate and report, then return to 1 after the problems are
// cleared.
void Envelope::run(Command& command, EOSLab& workspace, Writer& writer) {
  executeCommands(writer);
  ++envelopeCount;
  if (workspace.mode() < Fitter::finalEvaluation) return;

  ProblemScope scope(command, workspace, writer, "Phase Envelope", "phase envelope",
                     envelopeCount, 2);
  const std::string title = scope.title + ": " + (id.empty() ? getTitle() : id);
  writer.outputOnly.writeLines(&title, 1, 2, 0);
  // The underline matches the displayed width of the title.
  const std::string rule(displayWidth(title), '=');
  writer.outputOnly.writeLines(&rule, 1, 0, 1);

  writer.messageLevel = 2;
  generate(command, workspace, writer);
  report(command, workspace, writer);
  workspace.problemMessages.clear();
  writer.messageLevel = 1;
}

// Counts components with moles above presentAmount; a NaN amount fails the test and is skipped.
// Each component is compared only with the first present one and counts unless its critical
// properties, acentric factor, both modifiers and binary coefficient (unset read as 0) all match.
// C1, a copy of C1 and CO2 give 2.
int Envelope::countDistinctComponents(const Tank& mixture) {
  const Charzation* fluid = mixture.charzation;
  if (!fluid) return 0;
  const int n = std::min(mixture.count, fluid->count);
  int first = -1, count = 0;
  for (int i = 0; i < n; ++i) {
    if (!(mixture.moles[i] > presentAmount)) continue;
    if (first < 0) {
      first = i;
      count = 1;
      continue;
    }
    const Compnent& a = fluid->components[first];
    const Compnent& b = fluid->components[i];
    double k = fluid->bip(first, i);
    if (k == Quantity::unset) k = 0;
    const bool same = a.tc == b.tc && a.pc == b.pc && a.acentric == b.acentric &&
                      a.aMod == b.aMod && a.bMod == b.bMod && k == 0;
    if (!same) ++count;
  }
  return count;
}

// The snapshot is taken on the first call only and is what restoreState reloads. Problems at level
// 3 or above return false before the stability policies are saved or changed.
bool Envelope::prepare(PVTCell& cell, Command& command, Writer& writer) {
  if (!preparedState) preparedState = DynPtr<TPzSet>(new TPzSet(cell));
  cell.prepareStreams();
  prepareStreams(cell);
  ErrorList& problems = *cell.errorList;
  const int level = problems.level;
  if (writer.messageLevel <= level)
    problems.flush(writer, "phase envelope generation",
                   command.originText("Problem for ", "."), formatOutcomeHeading);
  if (level >= 3) return false;

  savedPolicies[0] = cell.INIT2;
  savedPolicies[1] = cell.TEST1;
  savedPolicies[2] = cell.TEST2;
  cell.INIT2 = tracingINIT2;
  cell.TEST1 = tracingTEST1;
  cell.TEST2 = tracingTEST2;

  // A pressure unit with an offset is swapped for an offset-free unit of equal factor that
  // absolutePressureUnits finds by name; if there is none, the unit is kept.
  Units* unit = cell.pressure.unit;
  if (unit && unit->offset != 0) {
    for (int i = 0; allUnits[i]; ++i) {
      Units* candidate = allUnits[i];
      if (candidate->offset == 0 && candidate->factor == unit->factor &&
          absolutePressureUnits.find(candidate->name()) == candidate) {
        unit = candidate;
        break;
      }
    }
    cell.setPressure(Quantity{cell.pressure.value, unit});
  }
  windowLow = Quantity{roundedBound(SolverLimits::minPressure, unit), unit};
  windowHigh = Quantity{roundedBound(SolverLimits::maxPressure, unit), unit};
  // If rounding left the top at or above the solver's largest pressure, the top is set just below
  // it.
  if (!(windowHigh.value < SolverLimits::maxPressure))
    windowHigh.value = SolverLimits::maxPressure * windowTopFactor;
  return true;
}

bool Envelope::prepareStreams(PVTCell&) { return true; }

void Envelope::generate(Command&, EOSLab&, Writer&) {}

void Envelope::report(Command&, EOSLab&, Writer&) {}

void Envelope::restoreState(PVTCell& cell) {
  cell.INIT2 = savedPolicies[0];
  cell.TEST1 = savedPolicies[1];
  cell.TEST2 = savedPolicies[2];
  if (preparedState) cell.loadState(*preparedState);
}

// Both overloads apply the same test, to a live cell or to a saved state.
bool Envelope::isSinglePhase(const PVTCell& cell) {
  return cell.phaseState == 0 && cell.liquid.phaseClass * cell.vapour.phaseClass > -2;
}

bool Envelope::isSinglePhase(const TPzSet& state) {
  return state.phaseState == 0 && state.liquid.phaseClass * state.vapour.phaseClass > -2;
}

namespace {

double molecularWeight(const Tank& mixture) {
  return mixture.totalMoles != 0 ? mixture.totalMass / mixture.totalMoles : 0;
}

}  // namespace

// Returns false, recording nothing, when this point and the previous one are both single-phase, so
// a run of single-phase points keeps only its first. The state is saved on every later call. A
// single-phase point at x = 0 or 1 gets code 1, and its saved state is marked phaseState 1 so the
// next single-phase point is still recorded.
bool Envelope::recordPoint(PVTCell& cell, double x) {
  if (!lastPointState) {
    lastPointState = DynPtr<TPzSet>(new TPzSet(cell));
  } else {
    const bool lastSingle = lastPointState->phaseState == 0;
    const int lastProduct =
        lastPointState->liquid.phaseClass * lastPointState->vapour.phaseClass;
    cell.saveState(*lastPointState);
    if (isSinglePhase(cell) && lastSingle && lastProduct > -2) return false;
  }
  int code;
  if (isSinglePhase(cell)) {
    liquidFractions.push_back(1 - x);
    vaporFractions.push_back(x);
    code = x * (1 - x) == 0 ? 1 : 0;
    if (code == 1) lastPointState->phaseState = 1;
  } else {
    code = cell.phaseState;
    liquidFractions.push_back(cell.liquid.fraction);
    vaporFractions.push_back(cell.vapour.fraction);
  }
  phaseCodes.push_back(code);
  liquidZFactors.push_back(cell.liquid.zFactor);
  gasZFactors.push_back(cell.vapour.zFactor);
  liquidMolecularWeights.push_back(molecularWeight(*cell.nfl));
  gasMolecularWeights.push_back(molecularWeight(*cell.nfv));
  // The K extremes are recorded as zeros when the larger of the two indices is not below lnK's
  // size.
  const bool haveK = static_cast<std::size_t>(std::max(cell.minKIndex, cell.maxKIndex)) <
                     cell.lnK.size();
  lnKMin.push_back(haveK ? cell.lnK[static_cast<std::size_t>(cell.minKIndex)] : 0.0);
  lnKMax.push_back(haveK ? cell.lnK[static_cast<std::size_t>(cell.maxKIndex)] : 0.0);
  return true;
}

int Envelope::gapSteps(double lnLast, double lnNew) {
  static const double logReference = std::log(1e8);  // 1000 bar [Pa]
  static const double logSmallRatio = std::log(1.05);
  static const double upperClamp = std::sqrt(std::log(1.5) - logSmallRatio);
  static const double lowerClamp = -std::sqrt(std::log(4.0) - logSmallRatio);
  static const double slope = upperClamp / (2 * std::log(10.0));
  const double c =
      std::clamp((std::max(lnLast, lnNew) - logReference) * slope, lowerClamp, upperClamp);
  const double n = std::ceil(std::fabs(lnNew - lnLast) / (logSmallRatio + c * c));
  if (!(n >= 0)) return 0;
  return n > 1e9 ? 1000000000 : static_cast<int>(n);
}

// The mantissa rounds up to 1, 1.2, a half step up to 5, then a whole step. A shown 323.6 gives
// 3.236, then ceil(6.47)/2 = 3.5, so "3.5e+02". A non-positive or non-finite value lets gnuplot
// autoscale.
std::string Envelope::axisTop(double shown) {
  if (!(shown > 0) || !std::isfinite(shown)) return "*";
  // A value a few roundings above a step of the scale (1000 bar shown in bar) is that step.
  const double slack = 1 + 8 * DBL_EPSILON;
  double e = std::floor(std::log10(shown));
  if (std::pow(10.0, e + 1) <= shown * slack) e += 1;
  if (std::pow(10.0, e) > shown * slack) e -= 1;
  double r = shown / std::pow(10.0, e) / slack;
  if (r <= 1)
    r = 1;
  else if (r <= 1.2)
    r = 1.2;
  else if (r <= 5)
    r = std::ceil(r * 2) / 2;
  else
    r = std::ceil(r);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1e", r * std::pow(10.0, e));
  return buffer;
}

// A single-phase end whose extreme ln K values are equal.
bool Envelope::endedOnTrivialSolution(const PVTCell& cell) {
  const bool haveK = static_cast<std::size_t>(std::max(cell.minKIndex, cell.maxKIndex)) <
                     cell.lnK.size();
  return isSinglePhase(cell) && haveK &&
         cell.lnK[static_cast<std::size_t>(cell.minKIndex)] ==
             cell.lnK[static_cast<std::size_t>(cell.maxKIndex)];
}

// For a critical record c between split points on opposite sides, gives weights that interpolate
// values at zero K spread. The spread is signed by side. It first tries Lagrange weights at σ = 0
// over two resolved points on each side. Otherwise it falls back to the two neighbours: spreads
// 0.02 and 0.03 give weights 0.6 and 0.4, favouring the smaller spread. With neither, count stays
// 0.
Envelope::CriticalWeights Envelope::criticalWeights(std::size_t c) const {
  CriticalWeights w;
  const std::size_t n = liquidFractions.size();
  if (c == 0 || c + 1 >= n) return w;
  auto split = [&](std::size_t k) { return phaseCodes[k] >= 2; };
  auto spread = [&](std::size_t k) { return lnKMax[k] - lnKMin[k]; };
  if (!split(c - 1) || !split(c + 1) ||
      !((liquidFractions[c - 1] - 0.5) * (liquidFractions[c + 1] - 0.5) < oppositeSides))
    return w;
  // The signed spread: positive on the side recorded before c.
  auto sigma = [&](std::size_t k) { return k < c ? spread(k) : -spread(k); };

  // The two nearest resolved split points on one side, walking away from c (step -1 or +1),
  // with spreads growing away from it.
  auto resolved = [&](long step, std::size_t* found) {
    // The walk stops at an unsplit point, a change of side, a spread above 0.5 or one that does
    // not grow. Spreads below 0.02 are passed over.
    const double side = liquidFractions[c + step] - 0.5;
    int count = 0;
    double last = 0;
    for (long k = static_cast<long>(c) + step; k >= 0 && k < static_cast<long>(n) && count < 2;
         k += step) {
      const std::size_t u = static_cast<std::size_t>(k);
      if (!split(u) || !(side * (liquidFractions[u] - 0.5) > 0)) break;
      const double a = spread(u);
      if (!(a <= largestSpread)) break;
      if (a < resolvedSpread) continue;
      if (!(a > last)) break;
      last = a;
      found[count++] = u;
    }
    return count == 2;
  };
  std::size_t before[2], after[2];
  if (resolved(-1, before) && resolved(+1, after)) {
    const std::size_t k[4] = {before[1], before[0], after[0], after[1]};
    for (int i = 0; i < 4; ++i) {
      double weight = 1;
      for (int j = 0; j < 4; ++j)
        if (j != i) weight *= (0 - sigma(k[j])) / (sigma(k[i]) - sigma(k[j]));
      w.index[i] = k[i];
      w.weight[i] = weight;
    }
    w.count = 4;
    // Non-finite weights fall through to the two-point rule.
    if (std::all_of(w.weight, w.weight + 4, [](double v) { return std::isfinite(v); })) return w;
    w = CriticalWeights();
  }
  const double a = spread(c - 1), b = spread(c + 1);
  if (a > 0 && b > 0 && a <= nearSpread && b <= nearSpread) {
    w.index[0] = c - 1;
    w.index[1] = c + 1;
    w.weight[0] = b / (a + b);
    w.weight[1] = a / (a + b);
    w.count = 2;
  }
  return w;
}

// Flashes with all three policies at 0, then restores them. The record then takes overall values
// with equal Z, code 0 and lnK 0, which is exactly what unsplit recognises.
void Envelope::recordCriticalPoint(std::size_t i, PVTCell& cell) {
  const int policies[3] = {cell.INIT2, cell.TEST1, cell.TEST2};
  cell.INIT2 = cell.TEST1 = cell.TEST2 = 0;
  cell.phaseState = 0;
  cell.flash();
  cell.INIT2 = policies[0];
  cell.TEST1 = policies[1];
  cell.TEST2 = policies[2];
  liquidFractions[i] = vaporFractions[i] = 0.5;
  phaseCodes[i] = 0;
  liquidZFactors[i] = gasZFactors[i] = cell.overall.zFactor;
  liquidMolecularWeights[i] = gasMolecularWeights[i] = molecularWeight(*cell.feed);
  lnKMin[i] = lnKMax[i] = 0;
}

void Envelope::cutShort(const std::string& reason) {
  cutShortReasons.push_back("The phase envelope is incomplete\nbecause " + reason);
}

// When the trace was cut short and earlier problems are below level 2, those problems are dropped
// and the level is lowered to at most 1 so the warnings print. The caller's level is restored
// afterwards.
void Envelope::reportProblems(Command& command, EOSLab& workspace, Writer& writer,
                              const std::string& subject) {
  ErrorList& problems = workspace.problemMessages;
  const int level = writer.messageLevel;
  if (!cutShortReasons.empty()) {
    if (problems.level < 2) {
      problems.clear();
      writer.messageLevel = std::min(level, 1);
    }
    for (const std::string& reason : cutShortReasons) problems.addWarning(reason);
  }
  if (writer.messageLevel <= problems.level)
    problems.flush(writer, subject, command.originText("Problem for ", "."),
                   formatOutcomeHeading);
  writer.messageLevel = level;
}

bool Envelope::unsplit(std::size_t i) const {
  return phaseCodes[i] == 0 && gasZFactors[i] == liquidZFactors[i];
}

// Distinct phases need either a ln K spread above kSpread or a ln Z ratio above zRatio; a
// non-positive ratio fails the Z test.
bool Envelope::distinctPhases(std::size_t i) const {
  if (lnKMax[i] - lnKMin[i] > kSpread) return true;
  const double r = gasZFactors[i] / liquidZFactors[i];
  return r > 0 && std::fabs(std::log(r)) > zRatio;
}

// Blends the two Z-factors linearly in the liquid fraction, giving liquid Z at 0 and gas Z at 1.
// It then compares the blend at both points by the absolute ln of their ratio.
bool Envelope::mixedZChanged(std::size_t k, std::size_t i) const {
  auto mixed = [&](std::size_t p) {
    return (gasZFactors[p] - liquidZFactors[p]) * liquidFractions[p] + liquidZFactors[p];
  };
  const double r = mixed(i) / mixed(k);
  return r > 0 && std::fabs(std::log(r)) > zRatio;
}

bool Envelope::kValuesInverted(std::size_t k, std::size_t i) const {
  return phaseCodes[k] == 2 && phaseCodes[i] == 2 &&
         std::fabs(lnKMax[k] + lnKMin[i]) <= inversionTolerance &&
         std::fabs(lnKMin[k] + lnKMax[i]) <= inversionTolerance;
}
