// BOUND in whole runs: the argument forms and their errors, stored conditions and mixtures as
// limits, the two reports around the boundary, a target that holds no boundary, and numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

const std::string oil = "CHAR OIL\n" + threeComponentTable + "END\nMIX FEED 0.5 0.2 0.3\n";

// The report from the first boundary heading to the end of the far-side block.
std::string boundaryBlock(const std::string& report, int number) {
  const std::string head = "Boundary Calculation " + std::to_string(number) + "-A";
  const std::size_t from = report.find(head);
  if (from == std::string::npos) return {};
  const std::size_t far = report.find("-B (Far Boundary)", from);
  if (far == std::string::npos) return report.substr(from);
  const std::size_t end = report.find("\n\n\n", report.find("Density (g/cc):", far));
  return report.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The conditions line of a report block.
std::string conditions(const std::string& block, const std::string& heading) {
  const std::vector<std::string> all = lines(block);
  for (std::size_t i = 0; i + 3 < all.size(); ++i)
    if (all[i] == heading) return all[i + 3];
  return {};
}

}  // namespace

// The three orders of the same limits set the same target: the same report, a one-phase liquid
// on the near side and two phases on the far side, at the same pressure as printed.
TEST(BoundaryDeck, LimitFormsGiveTheSameReport) {
  const char* forms[] = {"BOUND TO 250 F AND 500 psia\n", "BOUND 500 psia 250 F\n",
                         "BOUND 250 F 500 psia\n"};
  std::string first;
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    const DeckRun run(oil + "FLASH 250 F 5000 psia\n" + form);
    EXPECT_EQ(run.status, 0) << run.report;
    const std::string block = boundaryBlock(run.report, 1);
    ASSERT_FALSE(block.empty()) << run.report;
    const std::string nearLine = conditions(block, "Boundary Calculation 1-A (Near Boundary)");
    const std::string farLine = conditions(block, "Boundary Calculation 1-B (Far Boundary)");
    EXPECT_EQ(nearLine.rfind("One Phase at Temperature = 250 F, Pressure = ", 0), 0u) << nearLine;
    EXPECT_EQ(farLine.rfind("Two Phases at Temperature = 250 F, Pressure = ", 0), 0u) << farLine;
    EXPECT_EQ(nearLine.substr(nearLine.find("Pressure")), farLine.substr(farLine.find("Pressure")));
    if (first.empty())
      first = block;
    else
      EXPECT_EQ(block, first);
  }
}

TEST(BoundaryDeck, ReadingErrors) {
  {
    const DeckRun run(oil + "BOUND\nFLASH\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.report.find("######  ERROR: Incomplete \"BOUND\" command  ######\n"
                              "Problem detected at column 1 of line 8 of the file \"deck.dat\".\n"
                              "Most recent line: \"BOUND\".\n"
                              "Most recent word: \"BOUND\".\n"
                              "A limit was expected but not found.\n"),
              std::string::npos)
        << run.report;
    EXPECT_EQ(run.report.find("Flash Calculation"), std::string::npos);
  }
  {
    const DeckRun run(oil + "BOUND TEMP T1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.report.find("######  ERROR: Temperature variable \"T1\" undefined  ######\n"
                              "Problem detected at column 12 of line 8 of the file \"deck.dat\".\n"
                              "Most recent line: \"BOUND TEMP T1\".\n"),
              std::string::npos)
        << run.report;
  }
  {
    const DeckRun run(oil + "BOUND PRES P9 AND MIX GAS\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.report.find("######  ERROR: Pressure variable \"P9\" undefined  ######\n"),
              std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("######  ERROR: Mixture \"GAS\" undefined  ######\n"),
              std::string::npos)
        << run.report;
  }
}

// Stored conditions as limits give the report of the same values typed in.
TEST(BoundaryDeck, StoredConditionsAsLimits) {
  const DeckRun stored(oil +
                       "TEMP 250 F SAV HOT\n"
                       "PRES 500 psia SAV P1\n"
                       "FLASH 250 F 5000 psia\n"
                       "BOUND TEMP HOT AND PRES P1\n");
  const DeckRun typed(oil +
                      "TEMP 250 F\n"
                      "PRES 500 psia\n"
                      "FLASH 250 F 5000 psia\n"
                      "BOUND 250 F 500 psia\n");
  EXPECT_EQ(stored.status, 0) << stored.report;
  ASSERT_FALSE(boundaryBlock(stored.report, 1).empty()) << stored.report;
  EXPECT_EQ(boundaryBlock(stored.report, 1), boundaryBlock(typed.report, 1));
}

// MIX names a component: the target is one mole of it, as the far side shows when the path
// holds no boundary. A FLASH after the limits is the next command.
TEST(BoundaryDeck, ComponentTargetAndTheNextCommand) {
  const DeckRun run(oil +
                    "FLASH 250 F 5000 psia\n"
                    "BOUND MIX C1 FLASH 200 F\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::string block = boundaryBlock(run.report, 1);
  EXPECT_NE(block.find("No boundary could be found.\n"), std::string::npos) << run.report;
  const std::size_t far = block.find("Boundary Calculation 1-B (Far Boundary)");
  ASSERT_NE(far, std::string::npos) << run.report;
  EXPECT_NE(block.find("C1               1.00000000", far), std::string::npos) << block;
  EXPECT_NE(block.find("NC10             0.00000000", far), std::string::npos) << block;
  // The mixture C1 was the command's own: the FLASH after it flashes the far side's feed.
  EXPECT_NE(run.report.find("Flash Calculation 2\n"), std::string::npos) << run.report;
  EXPECT_EQ(conditions(run.report, "Flash Calculation 2").rfind("One Phase at Temperature = 200 F",
                                                               0),
            0u);
  EXPECT_EQ(run.report.find("not recognized"), std::string::npos);
}

// A target equal to the cell: the warning between the two reports, both printed; a second
// BOUND is numbered 2, and numbering restarts in every evaluation (an initial and a final one).
TEST(BoundaryDeck, NoBoundaryAndNumbering) {
  const DeckRun run(oil +
                    "VAR X 2 1\n"
                    "FLASH 250 F 5000 psia\n"
                    "BOUND 250 F 5000 psia\n"
                    "BOUND 250 F 500 psia\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::string block = boundaryBlock(run.report, 1);
  EXPECT_NE(block.find("Boundary Calculation 1-A (Near Boundary)"), std::string::npos);
  EXPECT_NE(block.find("######  WARNING: Uncertain results from boundary calculation 1  ######\n"
                       "Problem for keyword \"BOUND\" (line 10, column 1, file \"deck.dat\").\n"
                       "No boundary could be found.\n"),
            std::string::npos)
      << run.report;
  EXPECT_NE(block.find("Boundary Calculation 1-B (Far Boundary)"), std::string::npos);
  EXPECT_NE(run.report.find("Boundary Calculation 2-B (Far Boundary)"), std::string::npos);
  EXPECT_EQ(run.report.find("Boundary Calculation 3"), std::string::npos);
  EXPECT_NE(run.report.find("Final Variable Definitions"), std::string::npos);
  // The same two reports in each printed evaluation.
  const std::size_t second = run.report.find("Boundary Calculation 1-A", run.report.find(block) + 1);
  ASSERT_NE(second, std::string::npos) << run.report;
  EXPECT_EQ(boundaryBlock(run.report.substr(second), 1), block);
}
