// MCM, MMP and MME in whole runs: the report texts of each test, cell counts from the command
// line and the block, measurements with their weights, the input errors of MME, and a
// regression of an interaction parameter against a minimum miscibility pressure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// Methane, n-butane and n-decane; the C1-NC10 interaction parameter comes after the table.
std::string ternary(const std::string& bip = "") {
  return "CHAR OIL\n"
         "  COMP  MW      Tc K     Pc bar   AF\n"
         "  C1    16.043  190.56   45.99    0.0115\n"
         "  NC4   58.123  425.12   37.96    0.2002\n"
         "  NC10  142.285 617.7    21.1     0.4923\n"
         "\n" +
         bip +
         "END\n"
         "MIX FEED 0.2 0.2 0.6\n"
         "MIX INJ 1 0 0\n"
         "TEMP 160 F\n"
         "PRES 4000 psia\n";
}

const std::string nineComponents =
    "CHAR OIL\n" + nineComponentTable +
    "END\n"
    "MIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n"
    "MIX INJ 0 0 0.9 0.07 0.03 0 0 0 0\n"
    "TEMP 200 F\n"
    "PRES 3500 psia\n";

bool hasLine(const std::string& report, const std::string& line) {
  for (const std::string& l : lines(report))
    if (l == line) return true;
  return false;
}

int countLines(const std::string& report, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines(report)) n += l == line;
  return n;
}

// The lines starting with the prefix, in order.
std::vector<std::string> linesStarting(const std::string& report, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines(report))
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The report from the heading line of the calculation to the next calculation's heading.
std::string section(const std::string& report, const std::string& heading) {
  const std::size_t start = report.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  // Headings and mixture tables follow two blank lines; nothing inside a test's report does.
  const std::size_t end = report.find("\n\n\n", start + 1);
  return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(MiscibilityDeck, MultipleContactTables) {
  const DeckRun run(nineComponents + "MCM 12\n  ID \"lean gas\"\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(hasLine(run.report, "MCM Calculation 1: lean gas"));
  EXPECT_TRUE(hasLine(run.report, "============================"));
  EXPECT_TRUE(hasLine(run.report, "Temperature = 200 F"));
  EXPECT_TRUE(hasLine(run.report, "Pressure    = 3500 psia"));
  for (const char* title : {"VGD Miscibility Test:", "CGD Miscibility Test:"}) {
    const std::vector<std::string> head = block(run.report, title, 4);
    ASSERT_EQ(head.size(), 4u) << title << run.report;
    EXPECT_EQ(head[2], " Contact      Immiscibility");
    EXPECT_EQ(head[3], "---------    ---------------");
  }
  EXPECT_EQ(block(run.report, "C/V Miscibility Test:", 4)[3],
            "-------   -----------   ---------------   --------------");
  EXPECT_EQ(linesStarting(run.report, "   12         ").size(), 1u) << run.report;
}

TEST(MiscibilityDeck, PressureResultsAndMeasurements) {
  const DeckRun run(ternary() +
                    "MMP\nEND\n"
                    "MMP 1\nEND\n"
                    "MMP\n  DATUM 0 psia\nEND\n"
                    "MMP\n  DATUM 3000 psia WT 2\nEND\n"
                    "MMP\n  DATUM 3000 psia END\n"
                    "MMP\n  MEASURED 300 bar WEIGHT 1\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string& r = run.report;
  EXPECT_TRUE(hasLine(r, "Results of MMP Calculation 1 at 160 F (using 50 stages):"));
  EXPECT_TRUE(hasLine(r, "Results of MMP Calculation 2 at 160 F (using 1 stage):"));
  for (const char* heading : {"MMP Calculation 1", "MMP Calculation 3"}) {
    const std::string s = section(r, heading);
    EXPECT_EQ(linesStarting(s, "Minimum Miscibility Pressure = ").size(), 1u) << s;
    EXPECT_EQ(s.find("Expt."), std::string::npos) << s;
    EXPECT_TRUE(hasLine(s, "Predicted Mechanism = Vaporizing Gas Drive Miscibility")) << s;
    EXPECT_EQ(s.find("C/V"), std::string::npos) << s;
  }
  const std::string s1 = section(r, "MMP Calculation 1");
  const std::string value = linesStarting(s1, "Minimum Miscibility Pressure = ").at(0);
  const double mmp = std::atof(value.substr(31).c_str());
  EXPECT_NEAR(mmp, 4258, 20) << value;
  EXPECT_NE(value.find(" psia"), std::string::npos);

  const std::string s4 = section(r, "MMP Calculation 4");
  EXPECT_EQ(linesStarting(s4, "Expt. Minimum Miscibility Pressure = ").size(), 1u) << s4;
  EXPECT_EQ(linesStarting(s4, "Calc. Minimum Miscibility Pressure = ").size(), 1u) << s4;
  const std::vector<std::string> error4 = linesStarting(s4, "Percent Error = ");
  ASSERT_EQ(error4.size(), 1u);
  EXPECT_NE(error4[0].find(", Weight Factor = 2"), std::string::npos) << error4[0];
  const double e = std::atof(error4[0].substr(16).c_str());
  EXPECT_NEAR(e, mmp * 100 / 3000 - 100, 0.05);
  // END on the DATUM line closes the block: the next MMP is read and runs.
  const std::string s5 = section(r, "MMP Calculation 5");
  ASSERT_EQ(linesStarting(s5, "Percent Error = ").size(), 1u) << s5;
  EXPECT_EQ(linesStarting(s5, "Percent Error = ")[0].find("Weight"), std::string::npos);
  // A measurement in bar is reported in bar; a weight of 1 is not printed.
  const std::string s6 = section(r, "MMP Calculation 6");
  EXPECT_EQ(linesStarting(s6, "Expt. Minimum Miscibility Pressure = ").at(0).substr(37),
            "300.000 bar")
      << s6;
  EXPECT_EQ(linesStarting(s6, "Percent Error = ").at(0).find("Weight"), std::string::npos);
  EXPECT_NE(r.find("RMS average weighted error for 3 measurements"), std::string::npos);
}

TEST(MiscibilityDeck, CellsFromTheBlockWithoutCombinedSearch) {
  const DeckRun run(nineComponents + "MMP 20\n  CELLS -30\nEND\nMMP 4\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string first = section(run.report, "MMP Calculation 1");
  EXPECT_NE(first.find("(using 30 stages):"), std::string::npos) << first;
  EXPECT_EQ(first.find("C/V Miscibility Test:"), std::string::npos) << first;
  // Four components or more and a positive count: the combined search runs.
  const std::string second = section(run.report, "MMP Calculation 2");
  EXPECT_NE(second.find("C/V Miscibility Test:"), std::string::npos) << second;
}

TEST(MiscibilityDeck, CellCountsAreBounded) {
  const DeckRun run(ternary() + "MCM -2147483648\nEND\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.console.find("WARNING"), std::string::npos) << run.console;
  EXPECT_NE(run.report.find("-1000"), std::string::npos) << run.report;
}

TEST(MiscibilityDeck, EnrichmentResults) {
  const DeckRun run(ternary() +
                    "PRES 2500 psia\n"
                    "MIX RICH 0 1 0\n"
                    "MME C1 RICH\n  DATUM 0.2 WT 3\nEND\n"
                    "MIX BLEND 1 INJ\n"
                    "MME C1 NC4\n  DATUM 1.5\nEND\n"
                    "PRES 4400 psia\n"
                    "MME C1 NC4\nEND\n"
                    "PRES 1000 psia\n"
                    "MIX LEAN 0.999 0 0.001\n"
                    "MME LEAN C1 -10\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string& r = run.report;
  EXPECT_TRUE(hasLine(r, "Results of MME Calculation 1 at 160 F and 2500 psia (using 50 stages):"));
  const std::string s1 = section(r, "MME Calculation 1");
  const std::vector<std::string> expt =
      linesStarting(s1, "Expt. Minimum Miscibility Enrichment = ");
  ASSERT_EQ(expt.size(), 1u) << s1;
  EXPECT_EQ(expt[0], "Expt. Minimum Miscibility Enrichment = 20.00% \"RICH\" (with 80.00% \"C1\")");
  const std::vector<std::string> calc =
      linesStarting(s1, "Calc. Minimum Miscibility Enrichment = ");
  ASSERT_EQ(calc.size(), 1u) << s1;
  const double e = std::atof(calc[0].substr(39).c_str());
  EXPECT_NEAR(e, 18.5, 1.0) << calc[0];
  const std::vector<std::string> error = linesStarting(s1, "Percent Error = ");
  ASSERT_EQ(error.size(), 1u);
  EXPECT_NE(error[0].find(", Weight Factor = 3"), std::string::npos);
  // INJ holds the blend afterwards.
  const std::vector<std::string> blend = block(r, "Mixture \"BLEND\" Compositions", 7);
  ASSERT_EQ(blend.size(), 7u) << r;
  EXPECT_NEAR(std::atof(blend[6].substr(15).c_str()), e / 100, 1e-4) << blend[6];

  // A measured enrichment outside [0, 1]: no comparison.
  const std::string s2 = section(r, "MME Calculation 2");
  EXPECT_EQ(s2.find("Expt."), std::string::npos) << s2;
  EXPECT_EQ(s2.find("Percent Error"), std::string::npos) << s2;
  EXPECT_EQ(linesStarting(s2, "Minimum Miscibility Enrichment = ").size(), 1u) << s2;

  // Above the vaporizing MMP the lean gas alone is miscible.
  const std::string s3 = section(r, "MME Calculation 3");
  EXPECT_EQ(linesStarting(s3, "Minimum Miscibility Enrichment < ").size(), 1u) << s3;
  // Methane cannot enrich an almost pure methane to miscibility with the oil at 1000 psia.
  const std::string s4 = section(r, "MME Calculation 4");
  const std::vector<std::string> above = linesStarting(s4, "Minimum Miscibility Enrichment > ");
  ASSERT_EQ(above.size(), 1u) << s4;
  EXPECT_TRUE(above[0].find("0.00% \"C1\"") != std::string::npos ||
              above[0].find("100.00% \"C1\"") != std::string::npos)
      << above[0];
  EXPECT_TRUE(hasLine(s4, "Predicted Mechanism = Immiscibility")) << s4;
  EXPECT_NE(r.find("RMS average weighted error for 1 measurement"), std::string::npos);
}

TEST(MiscibilityDeck, EnrichmentInputErrors) {
  {
    const DeckRun run(ternary() + "MME C1\n");
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> box =
        block(run.report, "######  ERROR: Not enough input for \"MME\" command 1  ######", 4);
    ASSERT_EQ(box.size(), 4u) << run.report;
    EXPECT_EQ(box[1], "Problem for keyword \"MME\" (line 12, column 1, file \"deck.dat\").");
    EXPECT_EQ(box[2],
              "The \"MME\" command requires the names of two injectants (one lean, one rich).");
    EXPECT_EQ(box[3], "These can be mixture or component names. Only one such name was supplied.");
  }
  {
    const DeckRun run(ternary() + "MME C1 X\nEND\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.report.find("Injectant \"X\" is not a properly defined mixture or component."),
              std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("ERROR: Invalid input for \"MME\" command 1"), std::string::npos);
  }
}

// Without any miscible trial below the solver's ceiling no MMP or mechanism is claimed: with a
// large methane-decane interaction parameter the two-phase region reaches every pressure.
TEST(MiscibilityDeck, NoPressureFound) {
  const DeckRun run(ternary("  REP BIP OF C1 WITH NC10 BY 0.5\n") +
                    "MMP -5\n  DATUM 3000 psia\nEND\nFLASH\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string s = section(run.report, "MMP Calculation 1");
  EXPECT_TRUE(hasLine(s, "Predicted Mechanism = Immiscibility")) << s;
  EXPECT_EQ(linesStarting(s, "Calc. Minimum Miscibility Pressure > ").size(), 1u) << s;
  EXPECT_TRUE(hasLine(s, "Percent Error = 9999")) << s;
  EXPECT_NE(run.report.find("9999 % RMS average weighted error for 1 measurement"),
            std::string::npos);
  // The cell keeps the pressure it had.
  std::vector<std::string> flash = linesStarting(run.report, "Two Phases at ");
  for (const std::string& l : linesStarting(run.report, "One Phase at ")) flash.push_back(l);
  ASSERT_EQ(flash.size(), 1u) << run.report;
  EXPECT_NE(flash[0].find("4000 psia"), std::string::npos) << flash[0];
}

// A C1-NC10 interaction parameter fitted to the MMP the program computes with 0.03 recovers it;
// the second MMP, without a measurement, keeps the residual count constant.
TEST(MiscibilityDeck, RegressionRecoversInteractionParameter) {
  const DeckRun reference(ternary("  REP BIP OF C1 WITH NC10 BY 0.03\n") + "MMP\nEND\n");
  ASSERT_EQ(reference.status, 0) << reference.report;
  const std::string value =
      linesStarting(reference.report, "Minimum Miscibility Pressure = ").at(0).substr(31);
  const DeckRun run("VAR KC1 0.0 -0.05 0.1\n" + ternary("  REP BIP OF C1 WITH NC10 BY KC1\n") +
                    "MMP\n  DATUM " + value + "\nEND\nMMP\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::vector<std::string> block =
      mlvtest::block(run.report, "Final Variable Definitions", 6);
  ASSERT_EQ(block.size(), 6u) << run.report;
  int number = 0, used = 0;
  char name[16] = {};
  double fitted = 0;
  ASSERT_EQ(std::sscanf(block[5].c_str(), "%d %d %15s %lf", &number, &used, name, &fitted), 4);
  EXPECT_NEAR(fitted, 0.03, 2e-4) << block[5];
  // Printed in the initial and the final evaluation only, numbered afresh in each.
  EXPECT_EQ(countLines(run.report, "MMP Calculation 1"), 2);
  EXPECT_EQ(countLines(run.report, "MMP Calculation 2"), 2);
  EXPECT_EQ(run.report.find("MMP Calculation 3"), std::string::npos);
}
