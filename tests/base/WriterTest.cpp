/*
 * Checks how Writer lays out message boxes and banners, how OutputSet sends each line once per
 * distinct buffer and skips inactive members, and how Writer counts, silences and reports
 * messages. Each test builds fresh streams, writes through the writer or one of its output sets,
 * and compares the captured text.
 */
#include "base/Writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/WriterStreams.h"

namespace {

using mlvtest::Streams;

// The fixed text is 45 characters, so a 13-letter word gives a 58-character line and a joined
// banner of 15 + 57 + 8 = 80 columns.
std::string unknownKeyword(const std::string& word) {
  return "Keyword \"" + word + "\" not recognized in current context.";
}

TEST(MessageBox, FirstLineJoinsTheHeadingWhenTheBannerFitsTheWidth) {
  // The banner line is 16 + heading + 2 + first line (without its period) wide, so an unknown
  // word of 13 characters still fits 80 columns and one of 14 does not.
  struct Case {
    std::string word;
    bool joins;
  };
  // Twelve and thirteen letters fit the 80-column limit; fourteen make an 81-column banner.
  for (const Case& c : {Case{"ABCDEFGHIJKL", true}, Case{"ABCDEFGHIJKLM", true},
                        Case{"ABCDEFGHIJKLMN", false}}) {
    Streams run;
    const std::vector<std::string> lines{unknownKeyword(c.word), "Problem detected at line 3."};
    run.writer.writeError(lines);
    // The box starts with a newline, so the first line read is blank and the banner comes second.
    std::istringstream printed(run.consoleText.str());
    std::string blank, banner, next;
    std::getline(printed, blank);
    std::getline(printed, banner);
    std::getline(printed, next);
    // When joined, the first message line moves into the banner without its period and the second
    // line follows at once; otherwise the banner holds only the heading.
    if (c.joins) {
      EXPECT_EQ(banner, "######  ERROR: " + unknownKeyword(c.word).substr(
                                               0, unknownKeyword(c.word).size() - 1) +
                            "  ######")
          << c.word;
      EXPECT_LE(banner.size(), 80u);
      EXPECT_EQ(next, lines[1]);
    } else {
      EXPECT_EQ(banner, "######  ERROR  ######") << c.word;
      EXPECT_EQ(next, lines[0]);
    }
  }
}

// The cases show the banner is tried against the narrower of the console width and the request: a
// 60-column banner fits consoles of 60 or more but not 59, and a request of 40 blocks it even on
// an unlimited console.
TEST(MessageBox, WidthComesFromTheNarrowestStream) {
  // The joined banner of this line is exactly 60 columns wide.
  const std::string line = "A message of some forty-odd characters.";
  struct Case {
    std::uint64_t consoleWidth;
    int requested;
    bool joins;
  };
  for (const Case& c : {Case{OutFile::unlimitedWidth, 1, true},
                        Case{OutFile::unlimitedWidth, 2147483647, true},
                        Case{OutFile::unlimitedWidth, 40, false}, Case{80, 1, true},
                        Case{60, 1, true}, Case{59, 1, false}, Case{59, 80, false}}) {
    Streams run;
    run.console.lineWidth = c.consoleWidth;
    run.writer.all.writeNote(&line, 1, c.requested);
    // The message line has 39 characters, so the joined banner is 14 + 38 + 8 = 60 columns.
    const std::string joined = "\n======  NOTE: " + line.substr(0, line.size() - 1) + "  ======\n";
    const std::string alone = "\n======  NOTE  ======\n" + line + "\n";
    EXPECT_EQ(run.outputText.str(), c.joins ? joined : alone)
        << c.consoleWidth << " " << c.requested;
  }
}

// The first line joins the banner by the columns it shows: 19 ideographs (57 bytes, 38 columns)
// fit a console of 60 columns, 20 do not. Bytes once kept a fitting line of them off the banner.
TEST(MessageBox, WideCharactersCountTheirDisplayColumns) {
  // Each ideograph takes two columns, so 19 give 14 + 38 + 8 = 60 columns and 20 give 62; with no
  // final period nothing is dropped.
  for (const int count : {19, 20}) {
    std::string line;
    for (int i = 0; i < count; ++i) line += "\xE6\xB2\xB9";
    Streams run;
    run.console.lineWidth = 60;
    run.writer.all.writeNote(&line, 1, 1);
    const std::string joined = "\n======  NOTE: " + line + "  ======\n";
    const std::string alone = "\n======  NOTE  ======\n" + line + "\n";
    EXPECT_EQ(run.outputText.str(), count == 19 ? joined : alone) << count;
  }
}

TEST(MessageBox, EmbeddedLineBreaksCountAndPrintUnchanged) {
  Streams run;
  // Counted with its break the line has 61 characters, too many to join an 80-column banner, and
  // the break prints as it stands.
  const std::vector<std::string> lines{std::string(30, 'x') + "\n" + std::string(30, 'y')};
  run.writer.all.writeMessageBox("UPDATE", lines, 80, '*');
  EXPECT_EQ(run.outputText.str(),
            "\n******  UPDATE  ******\n" + std::string(30, 'x') + "\n" + std::string(30, 'y') +
                "\n");
}

TEST(Banner, DropsTheFinalPeriodAndLeavesABlankLinePending) {
  Streams run;
  run.writer.all.writeBanner("Total execution time: 0.25 seconds.", nullptr, 0, '=');
  run.writer.all.writeLine("next");  // a plain line does not take the pending blank line
  // The banner's pending blank line is printed before "after", which then leaves two pending.
  run.writer.all.writeLines(std::vector<std::string>{"after"}, 0, 2);
  // The one blank line asked before "last" merges with the two still pending, giving two, not
  // three.
  run.writer.all.writeLines(std::vector<std::string>{"last"}, 1, 0);
  EXPECT_EQ(run.consoleText.str(),
            "\n======  Total execution time: 0.25 seconds  ======\nnext\n\nafter\n\n\nlast\n");
}

TEST(OutputSet, StreamsSharingABufferReceiveOnce) {
  std::ostringstream shared, other;
  // Console and output share one buffer, so the set keeps only one of them and each line reaches
  // each buffer once.
  OutFile console(shared.rdbuf()), output(shared.rdbuf()), report(other.rdbuf());
  OutputSet set(&console, &output, &report);
  ASSERT_EQ(set.members().size(), 2u);
  set.writeLine("once");
  EXPECT_EQ(shared.str(), "once\n");
  EXPECT_EQ(other.str(), "once\n");

  ErrorCounts counts;
  // Here output is the console's buffer, so the whole set has one member and nothing is left for
  // the console alone.
  Writer consoleOnlyRun(&counts, &console, &output);
  EXPECT_EQ(consoleOnlyRun.all.members().size(), 1u);
  EXPECT_TRUE(consoleOnlyRun.consoleOnly.members().empty());
  // With a separate report stream, the console alone and the report alone each form their own set.
  Writer twoStreams(&counts, &console, &report);
  EXPECT_EQ(twoStreams.all.members().size(), 2u);
  EXPECT_EQ(twoStreams.consoleOnly.members().size(), 1u);
  EXPECT_EQ(twoStreams.outputOnly.members().front(), &report);
}

TEST(OutputSet, InactiveMembersAreSkippedButLoseTheirPendingLines) {
  std::ostringstream aText, bText;
  OutFile a(aText.rdbuf()), b(bText.rdbuf());
  OutputSet set(&a, &b);
  // A level below its threshold makes b inactive.
  b.level = 0;
  b.threshold = 1;
  set.requestBlankLines(2);
  EXPECT_EQ(a.pendingBlankLines, 2);
  EXPECT_EQ(b.pendingBlankLines, 0);
  b.pendingBlankLines = 3;
  // The two lines pending on a outweigh the single break asked for; b's three are dropped rather
  // than printed.
  set.sectionBreak(1);
  EXPECT_EQ(aText.str(), "\n\n");
  EXPECT_EQ(bText.str(), "");
  EXPECT_EQ(b.pendingBlankLines, 0);

  // With every member inactive the set as a whole is inactive and prints nothing, as an empty set
  // is.
  a.level = 0;
  a.threshold = 1;
  EXPECT_FALSE(set.isActive());
  set.writeLine("silent");
  EXPECT_EQ(aText.str(), "\n\n");
  OutputSet empty;
  EXPECT_FALSE(empty.isActive());
}

// Warnings reach streams whose level is below their threshold without changing the thresholds, so
// plain lines stay silent afterwards.
TEST(Writer, BoxesReachStreamsSilencedForARegressionPass) {
  Streams run;
  run.console.level = 0;
  run.console.threshold = 1;
  run.output.level = 0;
  run.output.threshold = 3;
  run.writer.writeWarning(std::vector<std::string>{"Regression failed to converge"});
  EXPECT_EQ(run.consoleText.str(), "\n######  WARNING: Regression failed to converge  ######\n");
  EXPECT_EQ(run.outputText.str(), run.consoleText.str());
  EXPECT_EQ(run.console.threshold, 1);
  EXPECT_EQ(run.output.threshold, 3);
  run.writer.all.writeLine("quiet again");
  EXPECT_EQ(run.outputText.str().find("quiet"), std::string::npos);

  // A fatal error prints, throws FatalError and drops both thresholds to zero.
  EXPECT_THROW(run.writer.writeFatalError(std::vector<std::string>{"Could not open file \"x\"."}),
               FatalError);
  EXPECT_EQ(run.console.threshold, 0);  // forced through for the rest of the run
  EXPECT_EQ(run.output.threshold, 0);
  EXPECT_NE(run.outputText.str().find("######  FATAL ERROR: Could not open file \"x\"  ######\n"),
            std::string::npos);
}

// Messages hidden by the message level are not counted; a fatal error is always printed and
// counted both as fatal and as an error.
TEST(Writer, MessageLevelSilencesWarningsAndErrorsButNotFatalErrors) {
  Streams run;
  run.writer.messageLevel = 2;
  run.writer.writeWarning(std::vector<std::string>{"hidden"});
  run.writer.writeError(std::vector<std::string>{"shown"});
  EXPECT_EQ(run.counts.warnings, 0);
  EXPECT_EQ(run.counts.errors, 1);
  run.writer.messageLevel = 3;
  run.writer.writeError(std::vector<std::string>{"hidden too"});
  EXPECT_EQ(run.counts.errors, 1);
  EXPECT_EQ(run.consoleText.str().find("hidden"), std::string::npos);
  EXPECT_THROW(run.writer.writeFatalError(std::vector<std::string>{"fatal"}), FatalError);
  EXPECT_EQ(run.counts.fatal, 1);
  EXPECT_EQ(run.counts.errors, 2);
  EXPECT_NE(run.consoleText.str().find("FATAL ERROR: fatal"), std::string::npos);
}

// The reason is chosen in this order: fatal, error limit reached, warning limit reached, then
// normal with errors, with warnings, or plain. For example, 2 errors under a limit of 22 with 3
// warnings reads "but with errors", and the totals line uses the singular for a count of one.
TEST(Writer, ReportTerminationStatesTheReasonAndTheCounts) {
  struct Case {
    int fatal, errors, warnings, errorLimit, warningLimit;
    const char* text;
  };
  const int none = ErrorCounts::unlimited;
  const Case cases[] = {
      {0, 0, 0, none, none, "\n======  Execution terminating normally  ======\n"},
      {1, 1, 0, none, none,
       "\n######  Execution terminating due to a fatal error  ######\n"
       "Total abnormalities: 0 warnings, 1 error.\n"},
      {0, 1, 0, 1, 50,
       "\n######  Execution terminating due to excessive errors  ######\n"
       "Total abnormalities: 0 warnings, 1 error.\n"},
      {0, 0, 50, 1, 50,
       "\n######  Execution terminating due to excessive warnings  ######\n"
       "Total abnormalities: 50 warnings, 0 errors.\n"},
      {0, 0, 1, none, none,
       "\n######  Execution terminating normally, but with warnings  ######\n"
       "Total abnormalities: 1 warning, 0 errors.\n"},
      {0, 2, 3, 22, none,
       "\n######  Execution terminating normally, but with errors  ######\n"
       "Total abnormalities: 3 warnings, 2 errors.\n"},
  };
  for (const Case& c : cases) {
    Streams run;
    run.counts = ErrorCounts{c.fatal, c.errors, c.warnings, c.errorLimit, c.warningLimit};
    run.writer.reportTermination();
    EXPECT_EQ(run.consoleText.str(), c.text);
    EXPECT_EQ(run.outputText.str(), c.text);
    // Reporting leaves both limits unlimited.
    EXPECT_EQ(run.counts.errorLimit, none);
    EXPECT_EQ(run.counts.warningLimit, none);
  }
}

}  // namespace
