// The segregation experiment in whole runs: GOC with its weight and alone, DAMP as a number and
// as a regression variable, the basis and damping lines, the contact-depth error scale, a
// measured contact the column does not have, the headings each experiment does not know, and a
// sample depth beyond the program's range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

const std::string oil = "CHAR OIL\n" + threeComponentTable +
                        "END\n"
                        "MIX FEED 0.5 0.2 0.3\n"
                        "TEMP 200 F\n"
                        "PRES 5000 psia\n"
                        "DEPTH 2500 m\n";

bool has(const std::string& report, const std::string& text) {
  return report.find(text) != std::string::npos;
}

}  // namespace

// A measured contact with its weight, a contact asked for without a depth, and the damping
// named with its variable in the basis message.
TEST(SegregationDeck, ContactAndDampingLines) {
  const DeckRun run(oil +
                    "VAR DAMPV 0.5\n"
                    "SEG\n"
                    "  GOC 2500 m WT 2\n"
                    "  DAMP DAMPV\n"
                    "  DEPTH\n"
                    "  m\n"
                    "  2400\n"
                    "  2600\n"
                    "END\n"
                    "DEPTH 2500 m\n"
                    "PRES 5000 psia\n"
                    "SEG\n"
                    "  GOC\n"
                    "  DEPTH\n"
                    "  m\n"
                    "  2400\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(has(run.report,
                  "\nBasis: 1 mol, 2500 m deep, at 200 F and 5000 psia\n"
                  "Compositional damping factor: 0.5 (variable 1, DAMPV)\n\n"
                  "Expt. Gas-Oil Contact Depth =  2500.00 m,  Weight Factor =     2\n"))
      << run.report;
  // Damping 1 has no damping line; GOC alone reports the contact without comparing it.
  const std::vector<std::string> second =
      block(run.report, "Experiment 2: Gravitational Segregation", 8);
  std::string text;
  for (const std::string& l : second) text += l + "\n";
  EXPECT_TRUE(has(text, "\nBasis: 1 mol, 2500 m deep, at 200 F and 5000 psia\n\n"
                        "Calc. Gas-Oil Contact Depth = "))
      << text;
  EXPECT_FALSE(has(text, "Compositional damping factor")) << text;
  EXPECT_FALSE(has(text, "Expt. Gas-Oil Contact Depth")) << text;
}

// DAMP 1.2 is the reader's 1; a damping variable at 1.2 is brought to 1 with the warning in the
// experiment's problem box.
TEST(SegregationDeck, DampingAboveOne) {
  const DeckRun run(oil +
                    "VAR DAMPX 1.2\n"
                    "SEG\n"
                    "  DAMP 1.2\n"
                    "  DEPTH\n"
                    "  m\n"
                    "  2400\n"
                    "END\n"
                    "DEPTH 2500 m\n"
                    "PRES 5000 psia\n"
                    "SEG\n"
                    "  DAMP DAMPX\n"
                    "  DEPTH\n"
                    "  m\n"
                    "  2400\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(has(run.report, "######  WARNING: Input value too large  ######\n"))
      << run.report;
  EXPECT_TRUE(has(run.report, "Most recent line: \"  DAMP 1.2\".\n"
                              "Most recent word: \"DAMP\".\n"
                              "The input value 1.2 was replaced by 1.\n"))
      << run.report;
  EXPECT_TRUE(has(run.report, "######  WARNING: Uncertain results from experiment 2  ######\n"
                              "Problem for keyword \"SEG\" (line 20, column 1, file "))
      << run.report;
  EXPECT_TRUE(
      has(run.report, "The requested damping factor (1.2) was changed to the upper limit of 1.\n"))
      << run.report;
  EXPECT_FALSE(has(run.report, "Compositional damping factor")) << run.report;
}

// The contact error is taken over at least 1000 m: 500 m measured, 510 m calculated (a
// two-phase reference is its own contact) is 1 %.
TEST(SegregationDeck, ContactErrorScale) {
  const DeckRun run(oil +
                    "PRES 1000 psia\n"
                    "DEPTH 510 m\n"
                    "SEG\n"
                    "  GOC 500 m\n"
                    "  DEPTH\n"
                    "  m\n"
                    "  520\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(has(run.report, "Expt. Gas-Oil Contact Depth =  500.000 m,  Weight Factor =  1\n"
                              "Calc. Gas-Oil Contact Depth =  510.000 m,  Percent Error =  1\n"))
      << run.report;
}

// A measured contact in a column that has none: the calculated line says so, and the comparison
// still counts as a failed value, so that every evaluation of a regression has its residual.
TEST(SegregationDeck, NoContactFound) {
  const DeckRun run(supercriticalGasAt1000m +
                    "SEG\n"
                    "  GOC 2000 m\n"
                    "  DEPTH\n"
                    "  m\n"
                    "  900\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(has(run.report, "Expt. Gas-Oil Contact Depth =  2000.00 m,  Weight Factor =     1\n"
                              "Calc. Gas-Oil Contact Depth =  no contact found,  Percent Error =  "
                              "9999\n"))
      << run.report;
  EXPECT_TRUE(has(run.report, "9999 % RMS average weighted error for 1 measurement")) << run.report;
}

// A table that begins with another quantity of the experiment says that it must begin with
// DEPTH (it once read as 'Keyword "P" not recognized', its units and values after it), and a
// DAMP word that names no variable says so; DAMP alone leaves the table below it alone.
TEST(SegregationDeck, TableAndDampingErrors) {
  struct Case {
    std::string block;  // after SEG on line 11
    std::string box;    // the one error box, empty for none
  };
  const Case cases[] = {
      {"  P     DEPTH\n  psia  m\n  5000  2400\nEND\n",
       bannerLine("ERROR: A segregation table must begin with the DEPTH column", '#') +
           "Problem detected at column 3 of line 12 of the file \"deck.dat\".\n"
           "Most recent line: \"  P     DEPTH\".\n"},
      // The second table, after the blank line that ends the first.
      {"  DEPTH\n  m\n  2400\n\n  P     DEPTH\n  psia  m\n  3000  2400\nFLASH\n",
       bannerLine("ERROR: A segregation table must begin with the DEPTH column", '#') +
           "Problem detected at column 3 of line 16 of the file \"deck.dat\".\n"},
      {"  DAMP XYZ\n  DEPTH\n  m\n  2400\nEND\n",
       bannerLine("ERROR: Damping variable \"XYZ\" undefined", '#') +
           "Problem detected at column 8 of line 12 of the file \"deck.dat\".\n"},
      {"  DAMP\n  DEPTH\n  m\n  2400\nEND\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const DeckRun run(oil + "SEG\n" + c.block);
    EXPECT_EQ(run.status, c.box.empty() ? 0 : 1) << run.report;
    std::size_t boxes = 0;
    for (std::size_t at = run.report.find("######  ERROR"); at != std::string::npos;
         at = run.report.find("######  ERROR", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, c.box.empty() ? 0u : 1u) << run.report;
    if (!c.box.empty()) {
      EXPECT_TRUE(has(run.report, c.box)) << run.report;
    }
  }
}

// Depth is no quantity of the expansion experiment, the removed moles none of the segregation.
TEST(SegregationDeck, HeadingsOfTheOtherExperiment) {
  struct Case {
    std::string block, word, column;
  };
  const Case cases[] = {{"CCE\n  P     DEPTH\n  psia  m\n  5000  2400\nEND\n", "DEPTH", "9"},
                        {"SEG\n  DEPTH  MR\n  m\n  2400\nEND\n", "MR", "10"},
                        // Right behind DEPTH, MI would be read as its unit, the mile.
                        {"SEG\n  DEPTH  P   MI\n  m\n  2400\nEND\n", "MI", "14"}};
  for (const Case& k : cases) {
    const DeckRun run(oil + k.block);
    EXPECT_NE(run.status, 0) << run.report;
    EXPECT_TRUE(has(run.report, "######  ERROR: Keyword \"" + k.word +
                                    "\" not recognized in current context  ######\n"
                                    "Problem detected at column " +
                                    k.column + " of line 12"))
        << run.report;
  }
}

// A sample depth that no fluid column reaches: the move there would leave the program's range,
// so the experiment stops and says where it would have ended, with no table of states never
// reached. It once ended saying that the feed stream was empty.
TEST(SegregationDeck, SampleBeyondTheRange) {
  struct Case {
    std::string typed, shown;
  };
  for (const Case& c : {Case{"1e9", "1e+09"}, Case{"-1e9", "-1e+09"}}) {
    SCOPED_TRACE(c.typed);
    const DeckRun run(oil + "SEG\n  DEPTH\n  m\n  2400\n  " + c.typed + "\nEND\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(has(run.report,
                    "Experiment 1: Gravitational Segregation\n"
                    "=======================================\n\n" +
                        bannerLine("FATAL ERROR: Unable to perform experiment 1", '#') +
                        "Problem for keyword \"SEG\" (line 11, column 1, file \"deck.dat\").\n"
                        "The move to the depth of " + c.shown +
                        " m was refused: it would end at a pressure\nof "))
        << run.report;
    EXPECT_TRUE(has(run.report, " psia, outside the program's range of 1e-13 to 100000 atm.\n\n"))
        << run.report;
    EXPECT_FALSE(has(run.report, "empty")) << run.report;
  }
}

// Propane alone at 340 K sampled as a liquid at 30 bar: the contact lies where an independent
// integration of dP/dh = -rho g with the same Peng-Robinson puts it, at 860.04 m (0.5 m to
// spare); it is a row of its own between the gas at 850 m and the oil at 900 m. The column's
// phases never differ in composition, and the contact was once reported at a sample depth.
TEST(SegregationDeck, ContactOfOneComponent) {
  std::string rows;
  for (int depth = 700; depth <= 1100; depth += 50) rows += "  " + std::to_string(depth) + "\n";
  const DeckRun run("CHAR ONE\n"
                    "  COMP  MW      Tc K     Pc bar   AF\n"
                    "  C3    44.097  369.83   42.48    0.152\n"
                    "END\n"
                    "MIX FEED 1\n"
                    "TEMP 340 K\n"
                    "PRES 30 bar\n"
                    "DEPTH 1000 m\n"
                    "SEG\n"
                    "  GOC 860 m\n"
                    "  DEPTH  P\n"
                    "  m      bar\n" +
                    rows + "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::string head = "Calc. Gas-Oil Contact Depth = ";
  const std::size_t at = run.report.find(head);
  ASSERT_NE(at, std::string::npos) << run.report;
  EXPECT_NEAR(std::atof(run.report.c_str() + at + head.size()), 860.04, 0.5) << run.report;
  // Depth and zone of every row; the contact's row has no stage number.
  struct Row {
    bool measured;
    double depth;
    std::string zone;
  };
  std::vector<Row> table;
  const std::vector<std::vector<std::string>> tables = tableRows(run.report);
  ASSERT_FALSE(tables.empty());
  for (const std::string& row : tables.back()) {
    std::istringstream words(row);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() < 3 || fields[0].find('-') != std::string::npos) continue;
    const bool measured = fields[0].find('.') == std::string::npos;
    const std::size_t d = measured ? 1 : 0;
    table.push_back({measured, std::atof(fields[d].c_str()), fields[d + 1]});
  }
  ASSERT_EQ(table.size(), 10u) << run.report;
  for (const Row& r : table) {
    if (!r.measured)
      EXPECT_NEAR(r.depth, 860.04, 0.5);
    else
      EXPECT_EQ(r.zone, r.depth < 860 ? "Gas" : "Oil") << r.depth;
  }
}
