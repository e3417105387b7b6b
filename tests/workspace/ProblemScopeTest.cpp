/*
 * Tests ProblemScope, which empties the workspace's problem list on entry and may print a NOTE
 * heading on the console. On exit it writes the problems gathered inside as one ERROR or WARNING
 * box that names the probe command's keyword and position. The tests also cover merging duplicate
 * messages, counting errors, and leaving problems below the writer's message level in the list.
 * When the error limit is reached, the process ends, or Program::runEndHandler is called if one is
 * installed.
 */
#include "workspace/ProblemScope.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "base/Program.h"
#include "WorkspaceProbe.h"

using namespace wstest;

namespace {

// Each test gets a fresh workspace, streams and error counts. problems aliases the list that the
// scope drains.
struct Scope : ::testing::Test {
  EOSLab lab;
  Probe command{lab};
  Streams streams;
  ErrorList& problems = lab.problemMessages;
};

TEST_F(Scope, HeadingOnTheConsoleOnlyAndNothingWhenNoProblems) {
  {
    // A nonzero index, here 3, is appended to both the heading and the scope's name. The last
    // argument, 1, sends the heading to the console only.
    ProblemScope scope(command, lab, streams.writer, "Flash Calculation", "flash calculation", 3, 1);
    EXPECT_EQ(scope.name, "flash calculation 3");
  }
  EXPECT_EQ(streams.console.text(), "\n======  NOTE: Flash Calculation 3  ======\n");
  EXPECT_EQ(streams.output.text(), "");
  // Nothing is written to the output, yet two blank lines are left pending before whatever
  // follows.
  EXPECT_EQ(streams.output.file.pendingBlankLines, 2);
}

TEST_F(Scope, ProblemsCollectedInsideArePrintedOnceAtTheEnd) {
  problems.addError("Left from before");
  {
    ProblemScope scope(command, lab, streams.writer, "Flash Calculation", "flash calculation", 0, 1);
    // Entering the scope dropped the earlier error, so it never reaches this box.
    EXPECT_TRUE(problems.empty());
    problems.addError("K-value convergence failed during phase split calculations");
    problems.addWarning("K-value convergence failed during phase split calculations");
    problems.addWarning("Trace component");
  }
  // One error in the list makes the box an ERROR. The same text given as an error and as a warning
  // is merged with "(twice)", and each message gains a period.
  const std::string box =
      "\n######  ERROR: Doubtful results from flash calculation  ######\n"
      "Problem for keyword \"FLASH\" (line 4, column 1, file \"deck.dat\").\n"
      "K-value convergence failed during phase split calculations (twice).\n"
      "Trace component.\n";
  EXPECT_EQ(streams.output.text(), box);
  EXPECT_EQ(streams.console.text(), "\n======  NOTE: Flash Calculation  ======\n" + box);
  // The whole box counts as a single error, not one per message.
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_TRUE(problems.empty());
}

TEST_F(Scope, SilentScopeStillEmptiesAndReports) {
  problems.addWarning("Left from before");
  {
    ProblemScope scope(command, lab, streams.writer, "Experiment", "experiment", 0, 0);
    problems.addWarning("Uncertain stage");
  }
  EXPECT_EQ(streams.console.text(), streams.output.text());
  EXPECT_EQ(streams.output.text(),
            "\n######  WARNING: Uncertain results from experiment  ######\n"
            "Problem for keyword \"FLASH\" (line 4, column 1, file \"deck.dat\").\n"
            "Uncertain stage.\n");
  EXPECT_EQ(streams.output.file.pendingBlankLines, 1);
}

TEST_F(Scope, ProblemsBelowTheMessageLevelStayInTheList) {
  // With the message level at 2, a level-2 scope neither prints nor counts its warning. The
  // warning stays in the list.
  streams.writer.messageLevel = 2;
  {
    ProblemScope scope(command, lab, streams.writer, "Phase Envelope", "phase envelope", 0, 2);
    problems.addWarning("Uncertain point");
  }
  EXPECT_EQ(streams.output.text(), "");
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(streams.counts.warnings, 0);
}

using ScopeDeathTest = Scope;

TEST_F(ScopeDeathTest, ReachingTheErrorLimitEndsTheProcess) {
  // The box's error brings the count from 19 to the limit of 20, and with no handler installed the
  // process exits with code 1.
  streams.counts.errors = 19;
  streams.counts.errorLimit = 20;
  EXPECT_EXIT(
      {
        ProblemScope scope(command, lab, streams.writer, "Flash Calculation", "flash calculation",
                           1, 1);
        problems.addError("Bad");
      },
      ::testing::ExitedWithCode(1), "");
}

// A host that runs many decks in one process ends the run by an exception of its own; when
// another exception is already leaving the scope, that one ends the run.
struct RunEnded {};

TEST_F(Scope, AnInstalledRunEndHandlerEndsTheRunInsteadOfTheProcess) {
  streams.counts.errors = 19;
  streams.counts.errorLimit = 20;
  Program::runEndHandler = [] {
    // Throwing only when no other exception is in flight avoids std::terminate while a destructor
    // runs during unwinding.
    if (std::uncaught_exceptions() == 0) throw RunEnded();
  };
  EXPECT_THROW(
      {
        ProblemScope scope(command, lab, streams.writer, "Flash Calculation", "flash calculation",
                           1, 1);
        problems.addError("Bad");
      },
      RunEnded);
  // The box is written before the run is ended.
  EXPECT_NE(streams.output.text().find("Bad."), std::string::npos);

  // Here the runtime_error is already leaving the scope, so the handler returns and that exception
  // is what arrives.
  EXPECT_THROW(
      {
        ProblemScope scope(command, lab, streams.writer, "Flash Calculation", "flash calculation",
                           2, 1);
        problems.addError("Worse");
        throw std::runtime_error("calculation failed");
      },
      std::runtime_error);
  // Clearing the handler keeps later tests on the process-exit path.
  Program::runEndHandler = nullptr;
}

}  // namespace
