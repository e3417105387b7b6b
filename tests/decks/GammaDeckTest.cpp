// The GAMMA block in whole runs: its report, and a restore of a name never stored.
#include <gtest/gtest.h>

#include <string>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

const std::string readingNote = bannerLine("NOTE: Now reading file \"deck.dat\"", '=');

}  // namespace

TEST(GammaDeck, ReportWithASplit) {
  DeckRun run(
      "GAMMA\n"
      "  SHAPE 2 1 4\n"
      "  AVE 1.05\n"
      "  SPLIT C7 C10\n"
      "END\n"
      "GAMMA\n"
      "  BOUND 0.9\n"
      "END\n");
  EXPECT_EQ(run.status, 0) << run.console;
  const std::string title = "Gamma Parameters (for splitting C7 and heavier into C10 and heavier)";
  // The second block keeps the split and the values of the first.
  const std::string report = "\n\n" + title + "\n" + std::string(title.size(), '=') + "\n\n" +
                             "Shape:  2,  Average:  1.05,  Bound:  0.95,  Origin:  1\n";
  const std::string second = "\n\n" + title + "\n" + std::string(title.size(), '=') + "\n\n" +
                             "Shape:  2,  Average:  1.05,  Bound:  0.9,  Origin:  1\n";
  // Two blank lines stay pending after the report.
  EXPECT_EQ(run.report, startOfRun() + readingNote + report + second + "\n" + normalEnd());
}

TEST(GammaDeck, NoReportWithoutASplit) {
  DeckRun run("GAMMA\n  SHAPE 2\nEND\n");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.report, startOfRun() + readingNote + normalEnd());
}

// A restore is checked against what was stored before it; the error stops the run before
// anything is calculated.
TEST(GammaDeck, RestoreOfANameNeverStored) {
  DeckRun run(
      "GAMMA\n"
      "  RES B\n"
      "  SPLIT C7\n"
      "  STO B\n"
      "END\n");
  EXPECT_EQ(run.status, 1);
  const std::string box = bannerLine("ERROR: Cannot restore Gamma parameters", '#') +
                          "Problem detected at column 7 of line 2 of the file \"deck.dat\".\n"
                          "Most recent line: \"  RES B\".\n"
                          "Most recent word: \"B\".\n"
                          "Gamma parameters have never been stored under the name \"B\".\n";
  EXPECT_NE(run.report.find(box), std::string::npos) << run.report;
  EXPECT_EQ(run.report.find("Gamma Parameters (for"), std::string::npos) << run.report;
}
