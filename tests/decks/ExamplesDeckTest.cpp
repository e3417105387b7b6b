// Every deck in examples/ is what a new user runs first: each must keep running cleanly, with no
// warning or error box, as the program grows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

std::vector<std::filesystem::path> exampleDecks() {
  std::vector<std::filesystem::path> decks;
  for (const auto& entry : std::filesystem::directory_iterator(testSourceDir() / ".." / "examples"))
    if (entry.path().extension() == ".dat") decks.push_back(entry.path());
  return decks;
}

TEST(ExampleDecks, EveryExampleRunsCleanly) {
  const auto decks = exampleDecks();
  ASSERT_GE(decks.size(), 2u);
  for (const auto& deck : decks) {
    SCOPED_TRACE(deck.filename().string());
    TempDir dir;
    std::filesystem::copy_file(deck, dir.path() / deck.filename());
    RunResult run = runMarlovent(dir.path(), {deck.filename().string(), "example.out"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string report = dir.read("example.out");
    EXPECT_EQ(report.find("#####"), std::string::npos) << report;
    EXPECT_NE(report.find("Execution terminating normally"), std::string::npos) << report;
    // Every table lists each of its points once.
    const std::vector<std::string> repeated = repeatedTableRows(report);
    EXPECT_TRUE(repeated.empty()) << repeated.size() << " repeated rows, the first:\n"
                                  << repeated.front();
  }
}

// The volatile-oil example is consistent with itself: its bubble point lies between the
// one-phase flash above it and the two-phase flash below it.
TEST(ExampleDecks, VolatileOilBubblePointSitsBetweenItsFlashes) {
  TempDir dir;
  std::filesystem::copy_file(testSourceDir() / ".." / "examples" / "volatile_oil.dat",
                             dir.path() / "oil.dat");
  RunResult run = runMarlovent(dir.path(), {"oil.dat", "oil.out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = dir.read("oil.out");
  EXPECT_NE(report.find("One Phase at Temperature = 220 F, Pressure = 3000 psia:"), std::string::npos);
  EXPECT_NE(report.find("Two Phases at Temperature = 220 F, Pressure = 1500 psia:"), std::string::npos);
  const std::string lead = "Saturation Pressure Calculation 1";
  const auto at = report.find(lead);
  ASSERT_NE(at, std::string::npos) << report;
  const auto pressureAt = report.find("Pressure = ", report.find("Phase at Temperature = 220 F", at));
  ASSERT_NE(pressureAt, std::string::npos);
  const double bubblePsia = std::stod(report.substr(pressureAt + 11));
  EXPECT_GT(bubblePsia, 1500.0);
  EXPECT_LT(bubblePsia, 3000.0);
}

// The gamma-fit example fills the report folder a newcomer builds: the characterisation's table
// and the fit's figure line for LaTeX, the fit's plot for gnuplot, and the build script turns
// them into the figure and the PDF.
TEST(ExampleDecks, GammaFitBuildsFiguresAndTablesIntoTheReportFolder) {
  TempDir dir;
  std::filesystem::copy_file(testSourceDir() / ".." / "examples" / "gamma_fit.dat",
                             dir.path() / "gamma_fit.dat");
  RunResult run = runMarlovent(dir.path(), {"gamma_fit.dat", "gamma_fit.out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = dir.read("gamma_fit.out");
  EXPECT_NE(report.find("Gamma Distribution 1: Fit of FEED MWs"), std::string::npos) << report;
  EXPECT_NE(report.find("Two Phases at Temperature = 200 F, Pressure = 1500 psia:"),
            std::string::npos);

  const std::filesystem::path folder = dir.path() / "gamma_fit report";
  EXPECT_NE(dir.read("gamma_fit report/tables.tex")
                .find("\\caption{Essential Properties for Characterization ``OIL''}"),
            std::string::npos);
  EXPECT_NE(dir.read("gamma_fit report/figures.tex").find("\\newfig{Figures/Gamma_001_Moles_1}"),
            std::string::npos);
  EXPECT_NE(dir.read("gamma_fit report/gnuplot_file.plt")
                .find("set output \"Figures/Gamma_001_Moles_1.pdf\""),
            std::string::npos);

  for (const char* tool : {"/usr/bin/zsh", "/usr/bin/gnuplot", "/usr/bin/pdflatex"})
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is needed: scripts/deps.sh installs it";
  RunResult build = runTool(folder, {"/usr/bin/zsh", "make_report.command"});
  EXPECT_EQ(build.status, 0) << build.out << build.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "Figures" / "Gamma_001_Moles_1.pdf"));
  EXPECT_TRUE(std::filesystem::exists(folder / "gamma_fit report.pdf"));
}

}  // namespace
