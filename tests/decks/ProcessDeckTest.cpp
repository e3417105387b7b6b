// PROC and APPLY PROC in whole runs: the report of a process calculation, its numbering among
// the separations, and the messages of every input error and of a source that cannot be
// converted, with the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

const std::string oil = "CHAR OIL\n" + threeComponentTable +
                        "END\nMIX FEED 0.5 0.2 0.3\n"
                        "TEMP 300 K\nPRES 10 bar\nSEP SEP1\nEND\n";

// The lines of oil end at line 11; a deck's own lines start at 12.
TEST(ProcessDeck, InputErrors) {
  struct Case {
    const char* deck;
    std::vector<std::string> box;
  };
  const Case cases[] = {
      {"PROC P\n STAGE A\n  SEP SEP1\n STAGE a\n  SEP SEP1\nEND\n",
       {"######  FATAL ERROR: Duplicate process stage \"a\"  ######",
        "Problem detected at column 1 of line 17 of the file \"deck.dat\".",
        "Most recent line: \"END\"."}},
      {"PROC P\n PROD X\n PROD x\nEND\n",
       {"######  FATAL ERROR: Duplicate process product \"x\"  ######",
        "Problem detected at column 1 of line 15 of the file \"deck.dat\".",
        "Most recent line: \"END\"."}},
      // A product is no source.
      {"PROC P\n STAGE 1\n  SEP SEP1\n PROD X\n  FEED 1 LIQ\n STAGE 2\n  SEP SEP1\n  FEED X\nEND\n",
       {"######  FATAL ERROR: Process stage \"X\" not recognized  ######",
        "Problem for keyword \"FEED\" (line 19, column 3, file \"deck.dat\")."}},
      // Nor is a stage defined later.
      {"PROC P\n STAGE 1\n  SEP SEP1\n  FEED 2\n STAGE 2\n  SEP SEP1\nEND\n",
       {"######  FATAL ERROR: Process stage \"2\" not recognized  ######",
        "Problem for keyword \"FEED\" (line 15, column 3, file \"deck.dat\")."}},
      {"PROC P\n STAGE 1\nEND\n",
       {"######  FATAL ERROR: No separator for process stage \"1\"  ######",
        "Problem detected at column 1 of line 14 of the file \"deck.dat\".",
        "Most recent line: \"END\".", "Most recent word: \"END\"."}},
      {"PROC P\n STAGE 1\n  SEP X\nEND\n",
       {"######  ERROR: Separator \"X\" is undefined  ######",
        "Problem detected at column 7 of line 14 of the file \"deck.dat\".",
        "Most recent line: \"  SEP X\".", "",
        "######  FATAL ERROR: No separator for process stage \"1\"  ######",
        "Problem detected at column 1 of line 15 of the file \"deck.dat\".",
        "Most recent line: \"END\".", "Most recent word: \"END\"."}},
      {"APPLY PROC P\nPROC P\nEND\n",
       {"######  ERROR: Cannot apply undefined process \"P\"  ######",
        "Problem detected at column 12 of line 12 of the file \"deck.dat\".",
        "Most recent line: \"APPLY PROC P\"."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    const DeckRun run(oil + c.deck + "FLASH\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(block(run.report, c.box.front(), static_cast<int>(c.box.size())), c.box)
        << run.report;
    EXPECT_EQ(run.report.find("Flash Calculation"), std::string::npos);
    EXPECT_EQ(run.report.find("unexpected"), std::string::npos);
  }
}

TEST(ProcessDeck, ProcessCalculationReportAndNumbering) {
  const DeckRun run(oil +
                    "TEMP 290 K\nPRES 1 bar\nSEP SEP2\nEND\n"
                    "PROC P\n STAGE 1\n  SEP SEP1\n STAGE 2\n  SEP SEP2\nEND\n"
                    "APPLY SEP SEP1\n"
                    "TEMP 350 K\nPRES 100 bar\nAPPLY PROC P\n"
                    "APPLY SEP SEP1\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.report.find("#####"), std::string::npos) << run.report;
  const std::vector<std::string> head =
      block(run.report, "Process Calculation 1 (Process: \"P\")", 18);
  ASSERT_EQ(head.size(), 18u) << run.report;
  EXPECT_EQ(head[1], std::string(head[0].size(), '='));
  EXPECT_EQ(head[3].substr(0, 34), "Two Phases at Temperature = 350 K,");
  // The overall relative moles: the inlet's one mole.
  EXPECT_NE(std::find_if(head.begin(), head.end(),
                         [](const std::string& line) {
                           return line.rfind("Rel. Moles:      1.0000e+00", 0) == 0;
                         }),
            head.end());
  // Stages, then products, each under its own title.
  const std::size_t calculation = run.report.find("Process Calculation 1 (Process: \"P\")");
  const std::size_t stage1 = run.report.find("Process Stage \"1\" (Separator: \"SEP1\")\n-");
  const std::size_t stage2 = run.report.find("Process Stage \"2\" (Separator: \"SEP2\")\n-");
  const std::size_t oilProduct = run.report.find("Process Product \"Oil\"\n---------------------\n");
  const std::size_t gasProduct = run.report.find("Process Product \"Gas\"\n");
  EXPECT_LT(calculation, stage1);
  EXPECT_LT(stage1, stage2);
  EXPECT_LT(stage2, oilProduct);
  EXPECT_LT(oilProduct, gasProduct);
  EXPECT_NE(gasProduct, std::string::npos);
  // The separations around it are numbered on their own.
  const std::size_t separation1 = run.report.find("Separation 1 (Separator: \"SEP1\")");
  const std::size_t separation2 = run.report.find("Separation 2 (Separator: \"SEP1\")");
  EXPECT_LT(separation1, calculation);
  EXPECT_LT(gasProduct, separation2);
  EXPECT_NE(separation2, std::string::npos);
  EXPECT_EQ(run.report.find("Process Calculation 2"), std::string::npos);
}

// The stage's separator works in a characterisation the inlet's fluid cannot be converted to
// (its plus fraction's gamma split has no distribution): a level-3 problem of the stage, which
// ends the run in order.
TEST(ProcessDeck, ASourceThatCannotBeConverted) {
  const DeckRun run(oil + "CHAR GAS\n" + threeComponentTable +
                    "END\n"
                    "GAMMA\n  SPLIT NC10\n  SHAPE 1\n  AVE 200\n  BOUND 200\n  ORIG 1\nEND\n"
                    "SEP S\nEND\n"
                    "PROC p\n STAGE s\n  SEP S\nEND\n"
                    "REST OIL\n"
                    "APPLY PROC p\n");
  EXPECT_EQ(run.status, 1);
  const std::string heading =
      "######  FATAL ERROR: Unable to perform stage \"s\" of process \"p\"  ######";
  EXPECT_EQ(block(run.report, heading, 4),
            (std::vector<std::string>{
                heading, "A source fluid could not be converted from its \"OIL\" characterization",
                "to the \"GAS\" characterization because of invalid Gamma parameters",
                "(shape = 1, average = 200, bound = 200, origin = 1)."}))
      << run.report;
  // The stage is shown without a split.
  EXPECT_EQ(block(run.report, "Process Stage \"s\" (Separator: \"S\")", 4).back(),
            "One Phase at Temperature = 300 K, Pressure = 10 bar:");
  EXPECT_EQ(run.report.find("Process Product"), std::string::npos);
  EXPECT_NE(run.report.find("Execution terminating due to a fatal error"), std::string::npos);
}

}  // namespace
