#include "workspace/EOSLab.h"

#include <cmath>
#include <cstdio>

#include "base/File.h"
#include "base/Program.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "workspace/RegressionCommands.h"

namespace {

std::string plural(const std::string& word, int count) { return count == 1 ? word : word + "s"; }

void writeNote(OutputSet& set, const std::string& text) { set.writeNote({text}, Writer::boxWidth); }

std::string fourDigits(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", x);
  return text;
}

}  // namespace

EOSLab::EOSLab() {
  immediate = false;
  reset();
}

EOSLab::~EOSLab() { clearCommands(); }

KeywordRegistry<CmdKey>& EOSLab::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey>* table = nullptr;
  if (!table) table = new KeywordRegistry<CmdKey>();
  return *table;
}

CmdKey* EOSLab::findKeyword(const std::string& word) {
  if (CmdKey* own = ensureKeywordRegistry().find(word)) return own;
  // The characterisation owner's, equation-of-state owner's and report settings' tables are
  // searched here, in that order, once those bases exist.
  return nullptr;
}

void EOSLab::run(Reader& reader, Writer& writer) {
  ErrorCounts& counts = *writer.errorCounts;
  // Anything start-up left behind (a fatal message, an error, 50 warnings) stops the run now.
  counts.errorLimit = 1;
  counts.warningLimit = readingWarningLimit;
  counts.checkLimits();

  counts.errorLimit = readingErrorLimit;
  readCommands(reader);

  // Any error while reading stops the run at the first evaluation's check.
  counts.errorLimit = 1;
  counts.warningLimit = ErrorCounts::unlimited;

  if (freeCount() > 0) {
    writeNote(writer.all, "Start of regression.");
    solve(writer, regressionMessages);
    regressionMessages.flush(writer, "regression", "", formatOutcomeHeading);
    int iterations = std::min(iterationLimit(), iterationCount());
    int evaluations = evaluationCount();
    writeNote(writer.all, "Regression finished after " + std::to_string(iterations) + " " +
                              plural("iteration", iterations) + " (" +
                              std::to_string(evaluations) + " " +
                              plural("evaluation", evaluations) + ").");
  }
  runEvaluation(writer, regressionMessages, finalEvaluation);
}

void EOSLab::setOutputLevels(Writer& writer, int console, int output) {
  if (writer.console) writer.console->level = console;
  if (writer.output) writer.output->level = output;
}

void EOSLab::evaluate(Writer& writer, ErrorList&, int mode) {
  ErrorCounts& counts = *writer.errorCounts;
  counts.checkLimits();
  counts.errorLimit = counts.errors + evaluationErrorAllowance;

  if (writer.console) writer.console->threshold = consoleLevel;
  if (writer.output) writer.output->threshold = outputLevel;
  // Only the first and the final evaluation of a regression print.
  bool printing = mode == initialEvaluation || mode == finalEvaluation;
  int console = printing ? consoleLevel : 0;
  int output = printing ? outputLevel : 0;
  // The variable table and the error summary are written in every mode but the Jacobian's.
  bool summary = mode != jacobianEvaluation;
  setOutputLevels(writer, console, output);

  reset();
  resetCommands(writer);

  setOutputLevels(writer, summary ? consoleLevel : 0, summary ? outputLevel : 0);
  printVariables(writer.outputOnly);
  setOutputLevels(writer, console, output);

  executeCommands(writer);
  setOutputLevels(writer, summary ? consoleLevel : 0, summary ? outputLevel : 0);

  auto measurements = static_cast<int>(residualCount());
  if (measurements > 0) {
    double rms = weightSum() > 0 ? std::sqrt(weightedSumOfSquares() / weightSum()) : 0.0;
    writeNote(writer.all, fourDigits(rms) + " % RMS average weighted error for " +
                              std::to_string(measurements) + " " +
                              plural("measurement", measurements) + ".");
    writer.all.flush();
  }
}

void EOSLab::reset() {
  // The characterisations, stored conditions, mixtures (with the six standard ones), separators,
  // processes, collectors, the calculation cell and the default viscosity and tension models are
  // rebuilt here once their subsystems exist. The titles, the message lists, the regression
  // state and the recorded commands survive a reset.
}

void EOSLab::printVariables(OutputSet& out) { printVariableTable(*this, out); }

void EOSLab::printTitles(Writer& writer) {
  if (titles.empty() || !writer.all.isActive()) return;
  writer.all.requestBlankLines(2);
  printBannerBox(writer.all, titles, 40, 80, 3, '*');
  writer.all.requestBlankLines(2);
}
