// MIX in whole runs, as far as a deck can go without a characterisation: the standard mixtures
// as ingredients, a failure while adding one, and input errors that stop the run before any
// mixture is made. Mixtures of real components are covered in-process by the workspace tests.
#include <gtest/gtest.h>

#include <string>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

struct Reports {
  int status;
  std::string output;
};

Reports runDeck(const std::string& deck) {
  TempDir dir;
  dir.write("deck.dat", deck);
  RunResult run = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  return {run.status, maskSeconds(dir.read("out.txt"))};
}

std::string readingNote() { return bannerLine("NOTE: Now reading file \"deck.dat\"", '='); }

// Two blank lines before the title, and two pending after the totals.
std::string emptyTable(const std::string& name) {
  const std::string title = "Mixture \"" + name + "\" Compositions";
  const std::string dashes =
      "----------     ----------     ----------     ----------     ----------\n";
  return "\n\n" + title + "\n" + std::string(title.size(), '=') + "\n\n" +
         "Component         Moles       Mole Fracs        Mass        Mass Fracs\n" + dashes +
         dashes + "Totals:         0.000000       0.000000       0.000000       0.000000\n";
}

std::string errorBox(const std::string& first, const std::string& second,
                     const std::string& third) {
  return "\n" + bannerLine("ERROR: " + first, '#') + second + "\n" + third + "\n";
}

TEST(MixDeck, StandardMixturesAsIngredients) {
  // The feed is empty: a multiple of it adds nothing, a mole of it cannot be had; QMIX is quiet.
  Reports run = runDeck("MIX G 1 FEED\nQMIX H 2 TANK FEED\nMIX K\nmix L MOLE 1 FEED\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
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
  Reports run = runDeck("MIX FEED 0 0\n  MIX 12 0.5\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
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
