// MIX in whole runs: mixtures of library components in moles, mass and totals, of other
// mixtures and of themselves, the quiet and LaTeX forms with a report that builds, and without
// a characterisation the standard mixtures as ingredients and input errors that stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

// C1, C2 and C3 with the library's molecular weights (the MW column keeps them).
const std::string libraryCharacterization = "CHAR LIB\nCOMP  MW\nC1\nC2\nC3\nEND\n";

const std::string headings =
    "Component         Moles       Mole Fracs        Mass        Mass Fracs";
const std::string dashes =
    "----------     ----------     ----------     ----------     ----------";

std::string readingNote() { return bannerLine("NOTE: Now reading file \"deck.dat\"", '='); }

// Two blank lines before the title, and two pending after the totals.
std::string emptyTable(const std::string& name) {
  const std::string title = "Mixture \"" + name + "\" Compositions";
  return "\n\n" + title + "\n" + std::string(title.size(), '=') + "\n\n" + headings + "\n" +
         dashes + "\n" + dashes + "\n" +
         "Totals:         0.000000       0.000000       0.000000       0.000000\n";
}

std::string errorBox(const std::string& first, const std::string& second,
                     const std::string& third) {
  return std::string("\n").append(bannerLine("ERROR: " + first, '#')).append(second) + "\n" +
         third + "\n";
}

TEST(MixDeck, AmountsOfLibraryComponents) {
  // A fourth amount of 0 names no component and is dropped without a word.
  DeckRun run(libraryCharacterization + "MIX A 0.2 0.3 0.5 0\n");
  EXPECT_EQ(run.status, 0);
  // Masses are moles x MW (16.043, 30.07, 44.097): 3.2086, 9.021 and 22.0485 of 34.2781.
  EXPECT_EQ(block(run.report, "Mixture \"A\" Compositions", 13),
            (std::vector<std::string>{
                "Mixture \"A\" Compositions", "========================", "", headings, dashes,
                "C1              0.200000       0.200000        3.20860       0.093605",
                "C2              0.300000       0.300000        9.02100       0.263171",
                "C3              0.500000       0.500000       22.04850       0.643224", dashes,
                "Totals:         1.000000       1.000000       34.27810       1.000000", "", "",
                "======  Execution terminating normally  ======"}));

  // A fourth amount that is not 0 is an input error.
  run = DeckRun(libraryCharacterization + "MIX A 0.2 0.3 0.5 0.1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  ERROR: Invalid ingredient for mixture \"A\"  ######", 3),
            (std::vector<std::string>{
                "######  ERROR: Invalid ingredient for mixture \"A\"  ######",
                "Problem for keyword \"MIX\" (line 7, column 1, file \"deck.dat\").",
                "Undefined component 4 cannot be added to the final mixture."}));
  EXPECT_EQ(run.report.find("Compositions"), std::string::npos);
}

TEST(MixDeck, IngredientForms) {
  DeckRun run(libraryCharacterization +
                        "MIX M C1 0.5 MASS C2 0.3\n"
                        "MIX G 0.5 1.5\n"
                        "MIX W 0.1 C3 TMOLE 100 G\n"
                        "MIX E\n"
                        "MIX Y 1 C1 MOLE 1 E\n"
                        "MIX FEED 0.2 0.8\n"
                        "MIX FEED 0.5 FEED\n"
                        "QMIX Q 1\n");
  EXPECT_EQ(run.status, 0);
  // Masses 0.5 and 0.3: moles 0.5 / 16.043 = 0.0311662 and 0.3 / 30.07 = 0.00997672.
  EXPECT_EQ(block(run.report, "Mixture \"M\" Compositions", 10),
            (std::vector<std::string>{
                "Mixture \"M\" Compositions", "========================", "", headings, dashes,
                "C1              0.031166       0.757511       0.500000       0.625000",
                "C2              0.009977       0.242489       0.300000       0.375000", dashes,
                "Totals:         0.041143       1.000000       0.800000       1.000000", ""}));
  // 0.1 of C3, then 99.9 moles of G (a quarter C1, three quarters C2) make 100.
  EXPECT_EQ(block(run.report, "Mixture \"W\" Compositions", 10),
            (std::vector<std::string>{
                "Mixture \"W\" Compositions", "========================", "", headings, dashes,
                "C1               24.9750       0.249750        400.674       0.150738",
                "C2               74.9250       0.749250       2252.995       0.847603",
                "C3                0.1000       0.001000          4.410       0.001659", dashes,
                "Totals:         100.0000       1.000000       2658.078       1.000000"}));
  EXPECT_EQ(block(run.report, "######  ERROR: Could not add an ingredient to mixture \"Y\"  ######",
                  3)
                .back(),
            "Ingredient \"E\" was void of total moles, total mass, or both.");
  EXPECT_EQ(block(run.report, "Mixture \"Y\" Compositions", 8).back(),
            "Totals:         1.000000       1.000000       16.04300       1.000000");
  // The feed made of half of itself.
  EXPECT_EQ(block(run.report, "Mixture \"FEED\" Compositions", 9, 1),
            (std::vector<std::string>{
                "Mixture \"FEED\" Compositions", "===========================", "", headings,
                dashes, "C1              0.100000       0.200000        1.60430       0.117684",
                "C2              0.400000       0.800000       12.02800       0.882316", dashes,
                "Totals:         0.500000       1.000000       13.63230       1.000000"}));
  EXPECT_EQ(run.report.find("\"Q\""), std::string::npos);
}

// The LaTeX table goes to the report folder, and the report script builds the PDF with the
// real tools.
TEST(MixDeck, LaTeXTableBuildsIntoTheReport) {
  for (const char* tool : {"/usr/bin/pdflatex", "/usr/bin/zsh", "/usr/bin/env"})
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is needed: scripts/deps.sh installs it";
  TempDir dir;
  const DeckRun run(dir, "LATEX ON\n" + libraryCharacterization + "LMIX A%1 0.2 0.3 0.5\n");
  EXPECT_EQ(run.status, 0);
  const std::string tables = dir.read("out report/tables.tex");
  EXPECT_NE(tables.find("\\caption{Mixture ``A\\%1'' Compositions}\n\\label{tab:MIX_A-1_1}\n"),
            std::string::npos)
      << tables;
  EXPECT_NE(tables.find("\\textbf{C3}\t& ;0.500000;\t& ;0.643224;\t\\tabularnewline\n"),
            std::string::npos);
  EXPECT_NE(tables.find("\\textbf{MW}\t& \t& \\textbf{;34.28;}\t\\tabularnewline\n"),
            std::string::npos);

  RunResult build = runTool(dir.path() / "out report", {"/usr/bin/zsh", "make_report.command"});
  EXPECT_EQ(build.status, 0) << build.out << build.err;
  EXPECT_EQ(build.out.find("\n! "), std::string::npos) << build.out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out report" / "out report.pdf"));
}

TEST(MixDeck, StandardMixturesAsIngredients) {
  // The feed is empty: a multiple of it adds nothing, a mole of it cannot be had; QMIX is quiet.
  DeckRun run("MIX G 1 FEED\nQMIX H 2 TANK FEED\nMIX K\nmix L MOLE 1 FEED\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report,
            startOfRun() + readingNote() + emptyTable("G") + emptyTable("K") + "\n" +
                errorBox("Could not add an ingredient to mixture \"L\"",
                         "Problem for keyword \"mix\" (line 4, column 1, file \"deck.dat\").",
                         "Ingredient \"FEED\" was void of total moles, total mass, or both.") +
                emptyTable("L") + "\n" +
                abnormalEnd("Execution terminating normally, but with errors",
                            "Total abnormalities: 0 warnings, 1 error."));
}

TEST(MixDeck, InputErrorsStopTheRunBeforeAnyMixtureIsMade) {
  // Without a characterisation every amount names a component that does not exist.
  DeckRun run("MIX FEED 0 0\n  MIX 12 0.5\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.report,
            startOfRun() + readingNote() +
                "\n" + bannerLine("ERROR: Mixture \"12\" cannot be defined", '#') +
                "Problem detected at column 7 of line 2 of the file \"deck.dat\".\n"
                "Most recent line: \"  MIX 12 0.5\".\n"
                "Most recent word: \"12\".\n"
                "Mixture names cannot appear empty or numerical.\n" +
                errorBox("Invalid ingredient for mixture \"12\"",
                         "Problem for keyword \"MIX\" (line 2, column 3, file \"deck.dat\").",
                         "Undefined component 1 cannot be added to the final mixture.") +
                abnormalEnd("Execution terminating due to excessive errors",
                            "Total abnormalities: 0 warnings, 2 errors."));
}

}  // namespace
