// SEP and APPLY SEP in whole runs: the separator report and the split it prints, numbering, a
// separator redefined under the same name, and the messages of every input error, with the
// exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

const std::string oil = "CHAR OIL\n" + threeComponentTable + "END\nMIX FEED 0.5 0.2 0.3\n";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The K-value column of the three component rows of the flash report under the heading.
std::vector<std::string> kColumn(const std::string& report, const std::string& heading) {
  const std::vector<std::string> rows = block(report, heading, 10);
  std::vector<std::string> k;
  for (std::size_t i = 7; i < rows.size(); ++i)
    k.push_back(rows[i].size() > 11 ? rows[i].substr(rows[i].size() - 11) : rows[i]);
  return k;
}

// A K-value separator applied to a feed without methane: methane's K-value, the largest,
// bounds nothing; the split is the Rachford-Rice root over the components present (worked out
// here by bisection between their poles), a subcooled liquid, and methane is in no phase.
TEST(SeparatorDeck, AComponentTheFeedLacksBoundsNoSplit) {
  const std::vector<double> z = {0.01, 0.02, 0, 0.08, 0.06, 0.04, 0.04, 0.45, 0.3};
  const std::vector<double> K = {3.0, 2.5, 4.0, 1.5, 0.8, 0.4, 0.1, 0.01, 0.001};
  auto F = [&](double V) {
    double sum = 0;
    for (std::size_t i = 0; i < z.size(); ++i) sum += z[i] * (K[i] - 1) / (1 + V * (K[i] - 1));
    return sum;
  };
  double lo = -1 / (3.0 - 1), hi = 1 / (1 - 0.001);  // the poles of nitrogen and C20
  for (int i = 0; i < 200; ++i) (F(0.5 * (lo + hi)) > 0 ? lo : hi) = 0.5 * (lo + hi);
  const double V = 0.5 * (lo + hi);
  const DeckRun run("CHAR OIL\n" + nineComponentTable +
                    "END\n"
                    "MIX FEED 0.01 0.02 0 0.08 0.06 0.04 0.04 0.45 0.3\n"
                    "TEMP 100 F\nPRES 50 psia\n"
                    "SEP S\n"
                    "  KVAL 3.0 2.5 4.0 1.5 0.8 0.4 0.1 0.01 0.001\n"
                    "END\n"
                    "APPLY SEP S\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::vector<std::string> rows = block(run.report, "Separation 1 (Separator: \"S\")", 18);
  ASSERT_EQ(rows.size(), 18u) << run.report;
  EXPECT_EQ(rows[3], "One Phase at Temperature = 100 F, Pressure = 50 psia:");
  for (std::size_t i = 0; i < z.size(); ++i) {
    SCOPED_TRACE(i);
    std::istringstream words(rows[7 + i]);
    std::string name;
    double overall = 0, x = 0, y = 0;
    words >> name >> overall >> x >> y;
    const double expected = z[i] / (1 + V * (K[i] - 1));
    EXPECT_NEAR(x, expected, 1e-8);
    EXPECT_NEAR(y, K[i] * expected, 1e-8);
  }
  std::istringstream amounts(rows[17].substr(rows[17].find(':') + 1));
  double feed = 0, liquid = 0, vapour = 0;
  amounts >> feed >> liquid >> vapour;
  EXPECT_NEAR(liquid, 1 - V, 1e-4);
  EXPECT_NEAR(vapour, V, 1e-4);
}

TEST(SeparatorDeck, SeparatorReportAndTwoSeparations) {
  const DeckRun run(oil +
                    "TEMP 300 K\nPRES 10 bar\n"
                    "SEP S\n"
                    "  KVAL 20 2 0.01\n"
                    "END\n"
                    "APPLY SEP S\n"
                    "APPLY\n"
                    "APPLY SEP S\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(block(run.report, "Separator \"S\"", 6),
            (std::vector<std::string>{"Separator \"S\"", "=============", "",
                                      "Temperature = 300 K, Pressure = 10 bar", "",
                                      "K-Values =  2.00000e+01  2.00000e+00  1.00000e-02"}));
  // APPLY alone read nothing and did nothing.
  EXPECT_EQ(count(run.report, "(Separator: \"S\")\n"), 2u);
  for (const char* heading : {"Separation 1 (Separator: \"S\")", "Separation 2 (Separator: \"S\")"}) {
    SCOPED_TRACE(heading);
    const std::vector<std::string> head = block(run.report, heading, 4);
    ASSERT_EQ(head.size(), 4u);
    EXPECT_EQ(head[1], std::string(head[0].size(), '='));
    EXPECT_EQ(head[3], "Two Phases at Temperature = 300 K, Pressure = 10 bar:");
    EXPECT_EQ(kColumn(run.report, heading),
              (std::vector<std::string>{"2.00000e+01", "2.00000e+00", "1.00000e-02"}));
  }
}

// The APPLY commands take the separator registered under the name when they are read.
TEST(SeparatorDeck, ALaterSeparatorOfTheSameNameServesTheApplicationsAfterIt) {
  const DeckRun run(oil +
                    "TEMP 300 K\nPRES 10 bar\n"
                    "SEP S\n  KVAL 20 2 0.01\nEND\n"
                    "APPLY SEP S\n"
                    "SEP s\n  KVAL 30 3 0.001\nEND\n"
                    "APPLY SEP S\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(kColumn(run.report, "Separation 1 (Separator: \"S\")"),
            (std::vector<std::string>{"2.00000e+01", "2.00000e+00", "1.00000e-02"}));
  EXPECT_EQ(kColumn(run.report, "Separation 2 (Separator: \"s\")"),
            (std::vector<std::string>{"3.00000e+01", "3.00000e+00", "1.00000e-03"}));
}

TEST(SeparatorDeck, ASeparatorBeforeAnyCharacterization) {
  const DeckRun run("SEP S\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  FATAL ERROR: Illegal \"SEP\" command  ######", 5),
            (std::vector<std::string>{
                "######  FATAL ERROR: Illegal \"SEP\" command  ######",
                "Problem detected at column 1 of line 1 of the file \"deck.dat\".",
                "Most recent line: \"SEP S\".",
                "Most recent word: \"SEP\".",
                "Separators cannot be defined without a prior fluid characterization."}))
      << run.report;
}

TEST(SeparatorDeck, InputErrorsOfTheBlock) {
  struct Case {
    std::string block;
    std::vector<std::string> box;
  };
  const Case cases[] = {
      {"  MOL C1 0.3\n  KVAL 3*1\n  MOL C1 0.5\n  KVAL 3*2\n  MASS C3 0.1\n",
       {"######  ERROR: Illegal interpolation variable for separator \"S\"  ######",
        "Problem detected at column 11 of line 13 of the file \"deck.dat\".",
        "Most recent line: \"  MASS C3 0.1\".",
        "Most recent word: \"0.1\".",
        "New interpolation variables cannot be defined after the first table entry."}},
      {"  OIL 0.5\n  KVAL 1 2 3\n",
       {"######  FATAL ERROR: K-values not allowed for separator \"S\"  ######"}},
      {"  KVAL 1 2 3\n  OIL 0.5\n",
       {"######  FATAL ERROR: Oil factors not allowed for separator \"S\"  ######"}},
      {"  LIQ 0.5\n  MOL C1 0.5\n  K-VAL 1 2 3\n",
       {"######  FATAL ERROR: K-values not allowed for separator \"S\"  ######"}},
      {"  KVAL 1 2 3\n  VAP 0.5\n",
       {"######  FATAL ERROR: Gas factors not allowed for separator \"S\"  ######"}},
      {"  MW NC10 PER MOL 150\n",
       {"######  ERROR: Keyword \"MOL\" not recognized in current context  ######",
        "Problem detected at column 15 of line 9 of the file \"deck.dat\".",
        "Most recent line: \"  MW NC10 PER MOL 150\"."}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.block);
    const DeckRun run(oil + "SEP S\n" + k.block + "END\nFLASH 300 K 10 bar\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(block(run.report, k.box.front(), static_cast<int>(k.box.size())), k.box)
        << run.report;
    EXPECT_EQ(run.report.find("Flash Calculation"), std::string::npos);
  }
}

TEST(SeparatorDeck, ApplyingASeparatorDefinedOnlyLater) {
  const DeckRun run(oil + "APPLY SEP S\nSEP S\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  ERROR: Cannot apply undefined separator \"S\"  ######", 3),
            (std::vector<std::string>{
                "######  ERROR: Cannot apply undefined separator \"S\"  ######",
                "Problem detected at column 11 of line 8 of the file \"deck.dat\".",
                "Most recent line: \"APPLY SEP S\"."}))
      << run.report;
  EXPECT_EQ(run.report.find("Separator \"S\"\n"), std::string::npos);
}

// The feed cannot be brought into the separator's characterisation (the plus fraction's gamma
// split has no distribution): the separation is refused at level 3, which ends the run.
TEST(SeparatorDeck, AFeedThatCannotBeConverted) {
  const DeckRun run(oil + "CHAR GAS\n" + threeComponentTable +
                    "END\n"
                    "GAMMA\n  SPLIT NC10\n  SHAPE 1\n  AVE 200\n  BOUND 200\n  ORIG 1\nEND\n"
                    "SEP S\n  KVAL 20 2 0.01\nEND\n"
                    "APPLY SEP S\n");
  EXPECT_EQ(run.status, 1);
  const std::string heading = "######  FATAL ERROR: Unable to perform separation 1  ######";
  EXPECT_EQ(block(run.report, heading, 5),
            (std::vector<std::string>{
                heading,
                "Problem for keyword \"SEP\" (line 24, column 7, file \"deck.dat\").",
                "The feed stream could not be converted from its \"OIL\" characterization",
                "to the \"GAS\" characterization because of invalid Gamma parameters",
                "(shape = 1, average = 200, bound = 200, origin = 1)."}))
      << run.report;
  // No split is shown for it.
  EXPECT_EQ(block(run.report, "Separation 1 (Separator: \"S\")", 4).back(),
            "One Phase at Temperature = 0 C, Pressure = 0 bar:");
  EXPECT_NE(run.report.find("Execution terminating due to a fatal error"), std::string::npos);
}

}  // namespace

// TEMP and PRES are no separator sub-keywords: written inside a block they end it, so the
// separator keeps the conditions in force where its block stands and the line sets those of the
// commands after it (the stray END then closes nothing). A warning says so at the line.
TEST(SeparatorDeck, ConditionsInsideABlockEndItWithAWarning) {
  struct Case {
    std::string block;
    std::string warnedLine;  // the line warned of, the deck's 11th; empty: no warning
  };
  for (const Case& c : {Case{"SEP S\n  TEMP 100 F\n  PRES 500 psia\nEND\n", "  TEMP 100 F"},
                        Case{"SEP S\n  PRESSURE 500 psia\nEND\n", "  PRESSURE 500 psia"},
                        Case{"SEP S\n  temp 100 F\n  KVAL 20 2 0.01\nEND\n", "  temp 100 F"},
                        Case{"SEP S\nEND\nTEMP 100 F\n", ""},
                        Case{"SEP S\nFLASH\n", ""}}) {
    SCOPED_TRACE(c.block);
    const DeckRun run(oil + "TEMP 300 K\nPRES 10 bar\n" + c.block + "APPLY SEP S\n");
    // The separator works at the conditions before its block either way.
    EXPECT_EQ(block(run.report, "Separator \"S\"", 4).back(),
              "Temperature = 300 K, Pressure = 10 bar");
    if (c.warnedLine.empty()) {
      EXPECT_EQ(run.status, 0) << run.report;
      EXPECT_EQ(run.report.find("WARNING"), std::string::npos) << run.report;
      continue;
    }
    const std::string word = c.warnedLine.substr(2, c.warnedLine.find(' ', 2) - 2);
    const std::string heading =
        "######  WARNING: \"" + word + "\" ends the block of separator \"S\"  ######";
    EXPECT_EQ(block(run.report, heading, 5),
              (std::vector<std::string>{
                  heading, "Problem detected at column 3 of line 11 of the file \"deck.dat\".",
                  "Most recent line: \"" + c.warnedLine + "\".",
                  "A separator takes the TEMP and PRES in force where its block stands; the block",
                  "ends here, and this line sets the conditions of the commands after it."}))
        << run.report;
    EXPECT_EQ(count(run.report, "WARNING"), 1u);
  }
}
