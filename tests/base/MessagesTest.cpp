/*
 * Checks the message machinery through a Streams harness that pairs a Writer with captured console
 * and output text and an ErrorCounts. Messages gather in an ErrorList, where equal texts merge
 * into one counted entry and the list's level rises to the worst severity added. A flush then
 * prints one box headed by the outcome sentence for that level, raises that level's count once,
 * and empties the list. ErrorCounts::checkLimits, also reached through Writer::writeError, throws
 * FatalError once a count reaches its limit.
 */
#include "base/Messages.h"
#include "base/Writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/WriterStreams.h"

namespace {

using mlvtest::Streams;

// composeLine adds a period and, from a count of 2, a repeat note: 2 reads "(twice)", and 3 and
// above read "(N times)".
TEST(ErrorMsg, ComposeLineCountsRepeats) {
  struct Case {
    int count;
    const char* line;
  };
  for (const Case& c : {Case{1, "Lost phase."}, Case{2, "Lost phase (twice)."},
                        Case{3, "Lost phase (3 times)."}, Case{12, "Lost phase (12 times)."}}) {
    ErrorMsg message("Lost phase");
    message.count = c.count;
    EXPECT_EQ(ErrorMsg::composeLine(message), c.line);
  }
}

TEST(ErrorList, EqualTextsMergeIntoOneCountedLine) {
  Streams run;
  ErrorList list;
  list.addWarning("Flash failed to converge");
  list.addWarning("Flash failed to converge");
  list.addWarning("Flash failed to converge.");  // differs by one byte: a message of its own
  list.addWarning("Flash failed to converge");
  // The three identical texts share one entry; the text with its own period is the second entry.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.level, 1);
  list.flush(run.writer, "Flash Calculation 1");
  // Entries print in the order they were first added, and composeLine still adds its period, so
  // the text that already ends in one prints with two.
  EXPECT_EQ(run.consoleText.str(),
            "\n######  WARNING: Uncertain results from Flash Calculation 1  ######\n"
            "Flash failed to converge (3 times).\n"
            "Flash failed to converge..\n");
  EXPECT_EQ(run.outputText.str(), run.consoleText.str());
  // Four warnings in one list count as a single warning, because the count rises once per flushed
  // list.
  EXPECT_EQ(run.counts.warnings, 1);
  // A flush that prints leaves the list empty and its level at 0.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.level, 0);
}

TEST(ErrorList, WarningThenErrorOfTheSameTextIsOneMessageInAnErrorBox) {
  Streams run;
  ErrorList list;
  list.addWarning("Negative pressure");
  list.addError("Negative pressure");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.level, 2);
  // An empty subject drops "from ..." from the heading, and the third argument prints on its own
  // line under the banner.
  list.flush(run.writer, "", "Stage 3");
  EXPECT_EQ(run.consoleText.str(),
            "\n######  ERROR: Doubtful results  ######\nStage 3\nNegative pressure (twice).\n");
  // The merged message is counted once, at the list's level 2, so its warning half adds no
  // warning.
  EXPECT_EQ(run.counts.errors, 1);
  EXPECT_EQ(run.counts.warnings, 0);
}

TEST(ErrorList, ListBelowTheWriterLevelIsKept) {
  Streams run;
  // A writer at message level 2 holds back lists below level 2, so this level-1 list is neither
  // printed nor counted, and it is not emptied.
  run.writer.messageLevel = 2;
  ErrorList list;
  list.addWarning("Trial phase unstable");
  list.acceptWarnings = false;
  list.flush(run.writer, "Envelope");
  EXPECT_EQ(run.consoleText.str(), "");
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.level, 1);
  EXPECT_FALSE(list.acceptWarnings);  // a withheld list keeps its flags
  EXPECT_EQ(run.counts.warnings, 0);
}

TEST(ErrorList, SwitchedOffLevelsAreDroppedUntilAFlush) {
  Streams run;
  ErrorList list;
  // With both switches off, warnings and errors are dropped when added and leave the level at 0; a
  // fatal message is still taken.
  list.acceptWarnings = false;
  list.acceptErrors = false;
  list.addWarning("dropped");
  list.addError("dropped too");
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.level, 0);
  list.addFatal("Temperature was nonphysical");
  EXPECT_EQ(list.level, 3);
  // A level-3 flush prints its box and then throws FatalError.
  EXPECT_THROW(list.flush(run.writer, "Saturation Pressure"), FatalError);
  // Emptied before the box, so nothing is left to print twice.
  EXPECT_TRUE(list.empty());
  // Unlike the withheld flush above, the throwing flush turns both accept switches back on.
  EXPECT_TRUE(list.acceptWarnings);
  EXPECT_TRUE(list.acceptErrors);
  EXPECT_NE(run.consoleText.str().find(
                "######  FATAL ERROR: Unable to perform Saturation Pressure  ######\n"
                "Temperature was nonphysical.\n"),
            std::string::npos);
  EXPECT_EQ(run.counts.fatal, 1);
  // The fatal flush also counts one error.
  EXPECT_EQ(run.counts.errors, 1);
}

TEST(Headings, OutcomeAndInputCheckSentences) {
  struct Case {
    int level;
    const char* withSubject;
    const char* without;
  };
  for (const Case& c : {Case{0, "No surprises from Flash.", "No surprises."},
                        Case{1, "Uncertain results from Flash.", "Uncertain results."},
                        Case{2, "Doubtful results from Flash.", "Doubtful results."},
                        Case{3, "Unable to perform Flash.", "Unable to continue."},
                        Case{7, "Unexpected results from Flash.", "Unexpected results."}}) {
    EXPECT_EQ(formatOutcomeHeading("Flash", c.level), c.withSubject);
    // Level 3 without a subject reads "Unable to continue." instead of naming an action, and a
    // level with no sentence of its own, such as 7, falls back to "Unexpected results".
    EXPECT_EQ(formatOutcomeHeading("", c.level), c.without);
  }
  // Any level above 0 makes the input check read "not valid".
  EXPECT_EQ(formatInputCheckHeading("CCE", 0), "Input valid for CCE.");
  EXPECT_EQ(formatInputCheckHeading("CCE", 2), "Input not valid for CCE.");
  EXPECT_EQ(formatInputCheckHeading("", 0), "Input valid.");
  EXPECT_EQ(formatInputCheckHeading("", 1), "Input not valid.");
}

// A check throws as soon as a count equals its limit: 1 error against a limit of 1 throws, while
// 49 warnings against 50 pass and 50 throw. Any fatal count above 0 throws even with default
// limits.
TEST(ErrorCounts, LimitsThrowWhenReached) {
  ErrorCounts counts;
  EXPECT_NO_THROW(counts.checkLimits());
  counts.errorLimit = 1;
  EXPECT_NO_THROW(counts.checkLimits());
  counts.errors = 1;
  EXPECT_THROW(counts.checkLimits(), FatalError);
  counts = ErrorCounts();
  counts.warningLimit = 50;
  counts.warnings = 49;
  EXPECT_NO_THROW(counts.checkLimits());
  counts.warnings = 50;
  EXPECT_THROW(counts.checkLimits(), FatalError);
  counts = ErrorCounts();
  counts.fatal = 1;
  EXPECT_THROW(counts.checkLimits(), FatalError);
}

TEST(ErrorCounts, TwentiethErrorWhileReadingStopsTheRun) {
  Streams run;
  run.counts.errorLimit = 20;
  run.counts.warningLimit = 50;
  const std::string line = "Keyword \"BOGUS\" not recognized in current context.";
  // Each writeError counts one error and then checks the limit, so calls 1 to 19 pass and the
  // twentieth throws after counting itself.
  for (int i = 1; i < 20; ++i) ASSERT_NO_THROW(run.writer.writeError(&line, 1, 80)) << i;
  EXPECT_THROW(run.writer.writeError(&line, 1, 80), FatalError);
  EXPECT_EQ(run.counts.errors, 20);

  // The 19 errors of a read that did not stop stop the first evaluation's check.
  Streams other;
  other.counts.errorLimit = 20;
  for (int i = 1; i < 20; ++i) other.writer.writeError(&line, 1, 80);
  // Lowering the limit below the count already gathered makes the next check throw.
  other.counts.errorLimit = 1;
  EXPECT_THROW(other.counts.checkLimits(), FatalError);
  // reportTermination prints the termination banner and the totals taken from the writer's counts.
  other.writer.reportTermination();
  EXPECT_NE(other.consoleText.str().find(
                "\n######  Execution terminating due to excessive errors  ######\n"
                "Total abnormalities: 0 warnings, 19 errors.\n"),
            std::string::npos);
}

}  // namespace
