/*
 * Tests of the workspace's evaluation and reading loops, using a Probe command queued on the lab
 * to count its resets and executions. runEvaluation's mode picks what is printed and to which
 * stream, and it checks the error limit before resetting anything. run reads the whole deck, then
 * regresses when a variable is free, then evaluates once more in final mode. The rest covers the
 * keyword and mixture tables, reset, conversion of the feed between characterisations, and
 * residuals with their printed lines.
 */
#include "workspace/EOSLab.h"

#include <gtest/gtest.h>

#include <sstream>

#include "WorkspaceProbe.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "fluid/Tension.h"
#include "fluid/Viscometer.h"
#include "input/Reader.h"

using namespace wstest;

namespace {

// The error summary the evaluations below expect, with its leading newline.
const std::string rmsNote =
    "\n======  NOTE: 3.536 % RMS average weighted error for 2 measurements  ======\n";

// Each test starts with the probe queued as the lab's only command; the raw pointer is kept so its
// counters can be read after the lab holds the command.
struct Evaluation : ::testing::Test {
  Evaluation() {
    lab.queueCommand(DynPtr<Command>(probe = new Probe(lab)));
  }
  EOSLab lab;
  Probe* probe = nullptr;
  Streams streams;
  ErrorList messages;
};

// Final mode resets once before executing. The probe's line and the summary reach both streams,
// and the console's and report's thresholds end at 1 and 3.
TEST_F(Evaluation, FinalModeResetsThenExecutesAndPrintsEverywhere) {
  lab.runEvaluation(streams.writer, messages, Fitter::finalEvaluation);
  EXPECT_EQ(probe->resets, 1);
  EXPECT_TRUE(probe->executedAfterReset);
  EXPECT_EQ(streams.console.text(), "probe\n" + rmsNote);
  EXPECT_EQ(streams.output.text(), "probe\n" + rmsNote);
  EXPECT_EQ(streams.console.file.threshold, 1);
  EXPECT_EQ(streams.output.file.threshold, 3);
}

// The Jacobian run still executes the probe, which is why the step run leaves executes at 2 and
// its table header says evaluation 2.
TEST_F(Evaluation, SilentModesPrintOnlyTheSummaryOrNothing) {
  lab.addVariable("X", 1.0, 0.0, 2.0);
  // A Jacobian column prints nothing at all and leaves both streams silenced.
  lab.runEvaluation(streams.writer, messages, Fitter::jacobianEvaluation);
  EXPECT_EQ(streams.console.text(), "");
  EXPECT_EQ(streams.output.text(), "");
  EXPECT_EQ(streams.console.file.level, 0);
  EXPECT_EQ(streams.output.file.level, 0);

  // A step prints the variable table (report only) and the error summary, but no command output.
  lab.runEvaluation(streams.writer, messages, Fitter::stepEvaluation);
  EXPECT_EQ(probe->executes, 2);
  EXPECT_EQ(streams.console.text(), rmsNote);
  std::string report = streams.output.text();
  EXPECT_EQ(report.find("probe"), std::string::npos);
  EXPECT_NE(report.find("Variable Definitions (for iteration 0, evaluation 2)"), std::string::npos);
  EXPECT_NE(report.find(rmsNote), std::string::npos);
}

// With 3 errors against a limit of 1, the run throws before any reset. With a limit of 4 it runs,
// and the limit becomes the 3 errors so far plus 20, that is 23.
TEST_F(Evaluation, AnErrorLeftBeforeItStopsTheRunAndEachEvaluationAllowsTwentyMore) {
  streams.counts.errors = 3;
  streams.counts.errorLimit = 1;
  EXPECT_THROW(lab.runEvaluation(streams.writer, messages, Fitter::finalEvaluation), FatalError);
  EXPECT_EQ(probe->resets, 0);

  streams.counts.errorLimit = 4;
  lab.runEvaluation(streams.writer, messages, Fitter::finalEvaluation);
  EXPECT_EQ(streams.counts.errorLimit, 23);
}

// read passes the deck through an InFile and a Reader into run, so each test sees the whole
// read-then-evaluate sequence.
struct Run : ::testing::Test {
  void read(const std::string& deck) {
    input.str(deck);
    InFile primary(&input);
    Reader reader(&primary, streams.writer);
    lab.run(reader, streams.writer);
  }
  std::stringbuf input;
  EOSLab lab;
  Streams streams;
};

// Warnings left from start-up are checked before any line is read, so VAR never defines X.
TEST_F(Run, FiftyWarningsLeftByStartUpStopTheRunBeforeReading) {
  streams.counts.warnings = 50;
  EXPECT_THROW(read("VAR X 1 0 2\n"), FatalError);
  EXPECT_EQ(lab.variableCount(), 0);
}

// Once reading is done, the error limit is reset to 20 and warnings become unlimited for the
// evaluation.
TEST_F(Run, ReadsEverythingThenLiftsTheWarningLimit) {
  read("NOTE 'a'\nTIM\n");
  EXPECT_EQ(lab.commands.size(), 2u);
  EXPECT_EQ(lab.evaluationCount(), 1);
  EXPECT_EQ(lab.mode(), Fitter::finalEvaluation);
  EXPECT_EQ(streams.counts.errorLimit, 20);
  EXPECT_EQ(streams.counts.warningLimit, ErrorCounts::unlimited);
}

// Two evaluations: the one the regression made, then the final one after the finish line.
TEST_F(Run, FreeVariableRunsTheRegressionBeforeTheFinalEvaluation) {
  read("VAR X 1 0 2\n");
  std::string console = streams.console.text();
  std::size_t start = console.find("======  NOTE: Start of regression  ======");
  std::size_t end =
      console.find("======  NOTE: Regression finished after 0 iterations (1 evaluation)  ======");
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  EXPECT_LT(start, end);
  EXPECT_EQ(lab.evaluationCount(), 2);
  EXPECT_EQ(lab.mode(), Fitter::finalEvaluation);
}

// Keyword lookup ignores case, and aliases share one entry. ECHO belongs to the reader's general
// keywords, not the lab's table.
TEST(Workspace, RecordsCommandsAndPrintsTitles) {
  EOSLab lab;
  EXPECT_FALSE(lab.immediate);
  EXPECT_NE(lab.findKeyword("note"), nullptr);
  EXPECT_EQ(lab.findKeyword("NOTE"), lab.findKeyword("COMMENTS"));
  EXPECT_NE(lab.findKeyword("TIMING"), nullptr);
  // The bases' tables: equation of state, report settings.
  EXPECT_NE(lab.findKeyword("EQUATION"), nullptr);
  EXPECT_NE(lab.findKeyword("LATEX"), nullptr);
  EXPECT_EQ(lab.findKeyword("ECHO"), nullptr);  // a general keyword: found by the reader later

  Streams streams;
  lab.printTitles(streams.writer);
  EXPECT_EQ(streams.output.text(), "");
  lab.titles = {"Field X", "Well 7"};
  // Empty titles print nothing at all; with titles, the 40-column box is indented 20 spaces, that
  // is (80 - 40) / 2.
  lab.printTitles(streams.writer);
  // The box is at least 40 columns wide and centred on 80.
  const std::string indent(20, ' ');
  const std::string border = indent + std::string(40, '*') + "\n";
  const std::string empty = indent + "*" + std::string(38, ' ') + "*\n";
  EXPECT_EQ(streams.output.text(), "\n\n" + border + empty + indent + "*               Field X                *\n" +
                                       indent + "*                Well 7                *\n" + empty + border);
  // The box leaves two blank lines pending before the next output.
  EXPECT_EQ(streams.output.file.pendingBlankLines, 2);
}

// A component with only a name and a molecular weight of 16, enough for the mixture and conversion
// tests.
Compnent named(const std::string& name) {
  Compnent c;
  c.name.assign(name);
  c.mw = 16.0;
  return c;
}

TEST(Workspace, StandardMixturesExistFromTheStartAndMatchLikeKeywords) {
  EOSLab lab;
  const char* const standard[] = {"FEED", "EQL", "EQV", "NFL", "NFV", "INJ"};
  for (const char* name : standard) {
    PtrTo<Tank> tank = lab.findMixture(name);
    ASSERT_TRUE(tank) << name;
    EXPECT_EQ(tank->name, name);
  }
  // Mixture names match like keywords: "eqvapor" finds EQV, but the longer "FEEDS" matches
  // nothing.
  EXPECT_EQ(lab.findMixture("eqvapor"), lab.EQV);
  EXPECT_EQ(lab.findMixture("FEEDS"), nullptr);

  // The trailing & is dropped from the stored name, yet longer words such as "gascap" still find
  // it.
  PtrTo<Tank> gas = lab.defineMixture("GAS&");
  EXPECT_EQ(gas->name, "GAS");
  EXPECT_EQ(lab.findMixture("gascap"), gas);

  // Defining it again empties the same tank and binds it to the current characterisation.
  Charzation oil("OIL", 0);
  oil.addComponent(named("C1"));
  lab.setCurrentCharacterization(lab.newCharacterization(oil));
  EXPECT_EQ(lab.defineMixture("GAS"), gas);
  EXPECT_EQ(gas->charzation, lab.current);
  EXPECT_EQ(gas->count, 1);
  EXPECT_EQ(lab.cell->characterization, lab.current);

  // Stored temperatures use the same matching as mixtures.
  lab.storedTemperatures["RES&"] = Quantity();
  EXPECT_NE(lab.findStoredTemperature("reservoir"), nullptr);
  PtrTo<Viscometer> viscometer = viscosityModel;
  lab.titles = {"kept"};
  // reset drops user mixtures, characterisations and stored temperatures, and replaces the
  // viscosity model. The standard mixtures come back as new tanks and the titles survive.
  lab.reset();
  EXPECT_EQ(lab.findMixture("GAS"), nullptr);
  EXPECT_NE(lab.findMixture("FEED"), gas);
  EXPECT_TRUE(lab.characterizations.empty());
  EXPECT_EQ(lab.current, nullptr);
  EXPECT_EQ(lab.cell->characterization, nullptr);
  EXPECT_EQ(lab.findStoredTemperature("RES"), nullptr);
  EXPECT_NE(viscosityModel, viscometer);
  EXPECT_EQ(lab.titles, std::vector<std::string>{"kept"});
}

TEST(Workspace, FeedCompositionInAnyCharacterisation) {
  EOSLab lab;
  Charzation first("A", 0);
  first.addComponent(named("C1"));
  first.addComponent(named("C2"));
  Charzation second("B", 0);
  second.addComponent(named("C2"));
  second.addComponent(named("C1"));
  Charzation* a = lab.newCharacterization(first);
  Charzation* b = lab.newCharacterization(second);
  // With no target characterisation, the result is empty.
  EXPECT_EQ(lab.feedComposition(nullptr, nullptr), std::vector<double>{});
  lab.FEED->reset(a);
  const double moles[] = {0.7, 0.3};
  lab.FEED->setMoles(moles, 1.0);
  ErrorList errors;
  EXPECT_EQ(lab.feedComposition(a, &errors), (std::vector<double>{0.7, 0.3}));
  // The conversion goes by component name: 0.7 C1 and 0.3 C2 under A become 0.3 and 0.7 under B's
  // order of C2, C1.
  std::vector<double> converted = lab.feedComposition(b, &errors);
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_DOUBLE_EQ(converted[0], 0.3);
  EXPECT_DOUBLE_EQ(converted[1], 0.7);
  EXPECT_TRUE(errors.empty());
  // FEED itself is not converted.
  EXPECT_EQ(lab.FEED->charzation, a);
}

TEST(Workspace, ObservationsAddLimitedPercentErrorsAndLineUp) {
  EOSLab lab;
  Streams streams;
  Units* bar = unitNamed("bar");
  ASSERT_NE(bar, nullptr);
  const Quantity measured{100e5, bar};
  Quantity calculated{200e5, nullptr};
  double scale = 100e5;
  // Percent error is (200 - 100) bar over the 100 bar scale, that is 100 %, times weight 2, giving
  // a residual of 200. The calculated value takes the measured unit.
  lab.reportObservation(streams.writer.outputOnly, "Psat", "Psat calc", measured, calculated,
                        &scale, 2.0);
  EXPECT_EQ(calculated.unit, bar);
  ASSERT_EQ(lab.residualCount(), 1u);
  EXPECT_DOUBLE_EQ(lab.residuals()[0], 200.0);  // 100 % times the weight

  std::vector<std::string> shown;
  std::istringstream text(streams.output.text());
  for (std::string line; std::getline(text, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "");
  EXPECT_EQ(shown[1].rfind("Expt. Psat      =  ", 0), 0u) << shown[1];
  EXPECT_EQ(shown[2].rfind("Calc. Psat calc =  ", 0), 0u) << shown[2];
  EXPECT_EQ(shown[1].substr(shown[1].find(" bar,")), " bar,  Weight Factor =    2");
  EXPECT_EQ(shown[2].substr(shown[2].find(" bar,")), " bar,  Percent Error =  100");
  // The commas line up, so the two values share one column width.
  EXPECT_EQ(shown[1].find(','), shown[2].find(','));
  EXPECT_EQ(streams.output.file.pendingBlankLines, 1);

  // A tiny scale hits the limit; an unset measurement adds nothing and shows the calculation.
  scale = 0.001;
  // A scale of 0.001 gives an enormous percentage, which is capped at 9999.
  lab.reportObservation(streams.writer.outputOnly, "P", "P", measured, calculated, &scale, 1.0);
  EXPECT_DOUBLE_EQ(lab.residuals()[1], 9999.0);
  StringStream alone;
  OutputSet set(&alone.file);
  // With no measurement, no residual is added and only the calculated line is printed.
  lab.reportObservation(set, "P", "Psat", Quantity{}, calculated, &scale, 1.0);
  EXPECT_EQ(lab.residualCount(), 2u);
  EXPECT_EQ(alone.text(), "\nCalc. Psat = 200 bar\n");
}

}  // namespace
