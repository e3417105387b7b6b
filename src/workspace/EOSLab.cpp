/*
 * Implements the workspace. The constructor starts it in the reset state. A keyword is looked up
 * in three tables in turn. run reads the whole input, runs the regression when any variable is
 * free and then always runs the final evaluation. Each evaluation calls reset(), which empties
 * every name-matched registry and rebuilds the standard mixtures and the calculation cell, then
 * replays the commands and reports a weighted RMS error. reportObservation adds each
 * measured-versus-calculated percent error to the Fitter as a residual and prints the two values
 * as aligned lines.
 */
#include "workspace/EOSLab.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/File.h"
#include "base/NumberText.h"
#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "fluid/Tension.h"
#include "input/Reader.h"
#include "report/DataColumn.h"
#include "report/Row.h"
#include "report/TableHead.h"
#include "workspace/RegressionCommands.h"

namespace {

// Adds "s" unless count is exactly 1, so a count of 0 also gives the plural.
std::string plural(const std::string& word, int count) { return count == 1 ? word : word + "s"; }

void writeNote(OutputSet& set, const std::string& text) { set.writeNote({text}, Writer::boxWidth); }

// "%.4g" keeps four significant digits, so 12.3456 prints as 12.35 and 123456 as 1.235e+05; 32
// bytes hold any such result.
std::string fourDigits(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", unsignedZero(x, false, 4));
  return text;
}

}  // namespace

// reset() builds the standard mixtures and the cell here, so the workspace has them before the
// first evaluation.
EOSLab::EOSLab() {
  immediate = false;
  reset();
}

EOSLab::~EOSLab() {
  // The fluid the commands refer to goes before the commands themselves.
  cell = DynPtr<PVTCell>();
  mixtures.clear();
  FEED = EQL = EQV = NFL = NFV = INJ = PtrTo<Tank>();
  Charz_User::reset();
  clearCommands();
}

KeywordRegistry<CmdKey>& EOSLab::ensureKeywordRegistry() {
  // A function-local pointer that is never deleted lets keyword objects register from other static
  // initialisers, whatever order those run in.
  static KeywordRegistry<CmdKey>* table = nullptr;
  if (!table) table = new KeywordRegistry<CmdKey>();
  return *table;
}

// The first table that matches wins, so a workspace keyword hides a characterisation or report
// keyword of the same name.
CmdKey* EOSLab::findKeyword(const std::string& word) {
  if (CmdKey* own = ensureKeywordRegistry().find(word)) return own;
  if (CmdKey* fluid = Charz_User::findKeyword(word)) return fluid;
  return Reporter::findKeyword(word);
}

void EOSLab::run(Reader& reader, Writer& writer) {
  ErrorCounts& counts = *writer.errorCounts;
  // Anything start-up left behind (a fatal message, an error, 50 warnings) stops the run now.
  counts.errorLimit = 1;
  counts.warningLimit = readingWarningLimit;
  counts.checkLimits();

  // Reading tolerates errors up to readingErrorLimit, so a single pass can report several input
  // mistakes.
  counts.errorLimit = readingErrorLimit;
  readCommands(reader);
  Program::inputRead();

  // Any error while reading stops the run at the first evaluation's check.
  counts.errorLimit = 1;
  // Once reading is over, warnings no longer stop the run.
  counts.warningLimit = ErrorCounts::unlimited;

  // With no free variable there is no regression, and only the final evaluation below runs.
  if (freeCount() > 0) {
    writeNote(writer.all, "Start of regression.");
    solve(writer, regressionMessages);
    regressionMessages.flush(writer, "regression", "", formatOutcomeHeading);
    // The reported iteration count never exceeds iterationLimit(); a limit of 30 with a count of
    // 31 prints 30.
    int iterations = std::min(iterationLimit(), iterationCount());
    int evaluations = evaluationCount();
    writeNote(writer.all, "Regression finished after " + std::to_string(iterations) + " " +
                              plural("iteration", iterations) + " (" +
                              std::to_string(evaluations) + " " +
                              plural("evaluation", evaluations) + ").");
  }
  // Runs in every case, either after the regression or on its own.
  runEvaluation(writer, regressionMessages, finalEvaluation);
}

void EOSLab::setOutputLevels(Writer& writer, int console, int output) {
  if (writer.console) writer.console->level = console;
  if (writer.output) writer.output->level = output;
}

void EOSLab::evaluate(Writer& writer, ErrorList&, int mode) {
  ErrorCounts& counts = *writer.errorCounts;
  counts.checkLimits();
  // checkLimits first stops the run if the previous evaluation went over its limit; then the new
  // limit allows evaluationErrorAllowance more errors, so 3 earlier errors give a limit of 23.
  counts.errorLimit = counts.errors + evaluationErrorAllowance;

  if (writer.console) writer.console->threshold = consoleLevel;
  if (writer.output) writer.output->threshold = outputLevel;
  // Only the first and the final evaluation of a regression print.
  bool printing = mode == initialEvaluation || mode == finalEvaluation;
  int console = printing ? consoleLevel : 0;
  int output = printing ? outputLevel : 0;
  // The variable table and the error summary are written in every mode but the Jacobian's.
  bool summary = mode != jacobianEvaluation;
  // Messages written while resetting follow the printing mode.
  setOutputLevels(writer, console, output);

  // The workspace is reset before the commands' own resets, so those resets act on the fresh
  // state; both happen before the replay.
  reset();
  resetCommands(writer);

  // The variable table is written in every mode except the Jacobian's, even when the evaluation is
  // otherwise silent; the levels then go back to the printing mode for the replay.
  setOutputLevels(writer, summary ? consoleLevel : 0, summary ? outputLevel : 0);
  printVariables(writer.outputOnly);
  setOutputLevels(writer, console, output);

  executeCommands(writer);
  // After the replay, the RMS note follows the summary setting instead of the printing one.
  setOutputLevels(writer, summary ? consoleLevel : 0, summary ? outputLevel : 0);

  auto measurements = static_cast<int>(residualCount());
  if (measurements > 0) {
    // The RMS is sqrt(weightedSumOfSquares / weightSum); with 25 and 2 the note shows 3.536. A
    // zero weight sum gives 0 instead of dividing by zero.
    double rms = weightSum() > 0 ? std::sqrt(weightedSumOfSquares() / weightSum()) : 0.0;
    writeNote(writer.all, fourDigits(rms) + " % RMS average weighted error for " +
                              std::to_string(measurements) + " " +
                              plural("measurement", measurements) + ".");
    writer.all.flush();
  }
}

void EOSLab::reset() {
  Charz_User::reset();
  storedTemperatures.clear();
  storedPressures.clear();
  storedDepths.clear();
  mixtures.clear();
  separators.clear();
  collectors.clear();
  processes.clear();
  // The standard mixtures are made again after mixtures.clear(), each bound to the current
  // characterisation; the tank name drops the trailing "&", so the EQL& entry holds a tank named
  // EQL.
  FEED = defineMixture("FEED");
  EQL = defineMixture("EQL&");
  EQV = defineMixture("EQV&");
  NFL = defineMixture("NFL&");
  NFV = defineMixture("NFV&");
  INJ = defineMixture("INJ&");
  // The cell is rebuilt over the new tanks and reports its problems into problemMessages.
  cell = DynPtr<PVTCell>(
      new PVTCell(FEED, EQL, EQV, NFL, NFV, PtrTo<ErrorList>(&problemMessages)));
  installDefaultPropertyModels();
}

std::vector<double> EOSLab::feedComposition(Charzation* target, ErrorList* errors) {
  std::vector<double> amounts = Charz_User::feedComposition(target, errors);
  // Without a target or a FEED mixture, the base class's amounts are returned unchanged.
  if (!target || !FEED) return amounts;
  // When FEED already uses the target characterisation, its moles are copied directly with no
  // conversion.
  if (FEED->charzation == target) {
    FEED->copyScaledMoles(amounts, 1.0);
    return amounts;
  }
  // A copy is converted, so FEED itself keeps its characterisation; when conversion fails, the
  // error is added if there is a list and the base amounts are returned.
  Tank converted(*FEED);
  converted.name = FEED->name;
  try {
    converted.convertTo(target);
  } catch (const UnconvertedTank& failure) {
    if (errors) {
      std::string text;
      errors->addError(
          UnconvertedTank::describe(text, *FEED, "The feed stream", *target, failure.reason));
    }
    return amounts;
  }
  converted.copyScaledMoles(amounts, 1.0);
  return amounts;
}

Charzation* EOSLab::setCurrentCharacterization(Charzation* c) {
  Charzation* now = Charz_User::setCurrentCharacterization(c);
  // The cell is changed only when it exists and holds a different characterisation.
  if (cell && cell->characterization != now) cell->setCharacterization(now);
  return now;
}

Quantity EOSLab::currentTemperature() { return cell ? cell->temperature : Quantity(); }

PtrTo<Tank> EOSLab::defineMixture(const std::string& name) {
  auto found = mixtures.find(name);
  // An existing entry is reset in place and the same pointer is returned, so commands that already
  // hold it see the emptied tank.
  if (found != mixtures.end()) {
    found->second->reset(current);
    return found->second;
  }
  std::string tankName = name;
  // Only one trailing "&" is removed, and the registry key keeps it: "INJ&" is registered as
  // "INJ&" with tank name INJ.
  if (!tankName.empty() && tankName.back() == '&') tankName.pop_back();
  PtrTo<Tank> tank = DynPtr<Tank>(new Tank(tankName, current));
  mixtures.emplace(name, tank);
  return tank;
}

PtrTo<Tank> EOSLab::findMixture(const std::string& name) const {
  auto found = mixtures.find(name);
  return found == mixtures.end() ? PtrTo<Tank>() : found->second;
}

void EOSLab::addSeparator(const std::string& name, Sep* sep) {
  if (sep) separators[name] = sep;
}

Sep* EOSLab::findSeparator(const std::string& name) const {
  auto found = separators.find(name);
  return found == separators.end() ? nullptr : found->second;
}

void EOSLab::addCollector(const std::string& name, Collector* collector) {
  if (collector) collectors[name] = collector;
}

Collector* EOSLab::findCollector(const std::string& name) const {
  auto found = collectors.find(name);
  return found == collectors.end() ? nullptr : found->second;
}

void EOSLab::addProcess(const std::string& name, Process* process) {
  if (process) processes[name] = process;
}

Process* EOSLab::findProcess(const std::string& name) const {
  auto found = processes.find(name);
  return found == processes.end() ? nullptr : found->second;
}

namespace {

// The returned pointer points into the map; it stays valid until the entry is erased, which
// reset() does on every evaluation.
Quantity* findStored(EOSLab::QuantityMap& stored, const std::string& name) {
  auto found = stored.find(name);
  return found == stored.end() ? nullptr : &found->second;
}

}  // namespace

Quantity* EOSLab::findStoredTemperature(const std::string& name) {
  return findStored(storedTemperatures, name);
}

Quantity* EOSLab::findStoredPressure(const std::string& name) {
  return findStored(storedPressures, name);
}

Quantity* EOSLab::findStoredDepth(const std::string& name) { return findStored(storedDepths, name); }

void EOSLab::printVariables(OutputSet& out) { printVariableTable(*this, out); }

void EOSLab::printTitles(Writer& writer) {
  // Nothing is written when there are no titles or when writer.all is inactive.
  if (titles.empty() || !writer.all.isActive()) return;
  writer.all.requestBlankLines(2);
  printBannerBox(writer.all, titles, 40, 80, 3, '*');
  writer.all.requestBlankLines(2);
}

namespace {

std::string unitSuffix(const Quantity& q) {
  return q.unit ? std::string(" ").append(q.unit->name()) : std::string();
}

// The narrower text padded (at its end, or at its start with leadingBlanks) to the wider.
void padToSameLength(std::string& a, std::string& b, bool leadingBlanks) {
  // Widths come from displayWidth rather than from the byte count.
  const std::size_t columns = std::max(displayWidth(a), displayWidth(b));
  const Alignment alignment = leadingBlanks ? Alignment::right : Alignment::left;
  a = padToColumns(a, columns, alignment);
  b = padToColumns(b, columns, alignment);
}

}  // namespace

void EOSLab::reportObservation(OutputSet& out, const std::string& measuredLabel,
                               const std::string& calculatedLabel, const Quantity& measured,
                               Quantity& calculated, const double* scale, double weight) {
  reportObservationShowingFailure(out, measuredLabel, calculatedLabel, measured, calculated, scale,
                                  weight, std::string());
}

void EOSLab::reportObservationShowingFailure(OutputSet& out, const std::string& measuredLabel,
                                             const std::string& calculatedLabel,
                                             const Quantity& measured, Quantity& calculated,
                                             const double* scale, double weight,
                                             const std::string& failedText) {
  // The calculated quantity takes the measured unit only when the measured quantity has one.
  if (measured.unit) calculated.unit = measured.unit;
  // failedText replaces the value only when the text is non-empty and the value is exactly
  // +DBL_MAX or -DBL_MAX.
  const bool showFailure =
      !failedText.empty() && (calculated.value == DBL_MAX || calculated.value == -DBL_MAX);
  double error = 0.0;
  if (measured.isSet()) {
    // The error is a percent of *scale, clamped to plus or minus errorCap: calculated 105,
    // measured 100 and scale 100 give 5, while 300000 gives 299900, clamped to 9999. The residual
    // is added even when nothing prints.
    error = (calculated.value - measured.value) * 100.0 / *scale;
    error = std::clamp(error, -errorCap, errorCap);
    addResidual(error, weight);
  }
  if (!out.isActive()) return;

  // With no measured value, only the "Calc." line is written and no residual is added.
  if (!measured.isSet()) {
    std::ostringstream line;
    line << "Calc. " << calculatedLabel << " = ";
    if (showFailure)
      line << failedText;
    else
      line << calculated.shown() << unitSuffix(calculated);
    out.writeLines(std::vector<std::string>{line.str()}, 1, 1);
    return;
  }

  // One column for both values, so that they share a format and line up.
  static const TableHead<double> valueHeading(&DoubleRow::value, nullptr, nullptr, -DBL_MAX,
                                              DBL_MAX, 0, 4, 8, 6);
  // The column is static and reused across calls; clearValues() stops values from one observation
  // reaching the next.
  static DataColumn<double> values(&valueHeading, 0);
  values.clearValues();
  values.setValue(measured.shown(), 0);
  values.setValue(calculated.shown(), 1);
  values.fitFormat();
  std::ostringstream measuredCell, calculatedCell;
  values.writeCell(0, measuredCell);
  values.writeCell(1, calculatedCell);

  std::string expt = measuredLabel, calc = calculatedLabel;
  // Labels are padded at their end and numbers at their start, so the "=" signs and the figures
  // line up across the two lines.
  padToSameLength(expt, calc, false);
  std::string weightText = fourDigits(weight), errorText = fourDigits(error);
  padToSameLength(weightText, errorText, true);

  out.writeLines(std::vector<std::string>{"Expt. " + expt + " =  " + measuredCell.str() +
                                              unitSuffix(measured) + ",  Weight Factor =  " +
                                              weightText,
                                          "Calc. " + calc + " =  " +
                                              (showFailure ? failedText
                                                           : calculatedCell.str() +
                                                                 unitSuffix(calculated)) +
                                              ",  Percent Error =  " + errorText},
                 1, 1);
}
