// Every deck in examples/ is what a new user runs first: each must keep running cleanly, with no
// warning or error box, as the program grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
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

// Each deck's leading comment names the command that runs it.
TEST(ExampleDecks, EveryExampleRunsCleanly) {
  const auto decks = exampleDecks();
  ASSERT_GE(decks.size(), 2u);
  for (const auto& deck : decks) {
    SCOPED_TRACE(deck.filename().string());
    TempDir dir;
    std::filesystem::copy_file(deck, dir.path() / deck.filename());
    std::string comment;
    for (const std::string& line : lines(dir.read(deck.filename().string()))) {
      if (line.empty() || line[0] != '!') break;
      comment += line + "\n";
    }
    const std::string command = "Run it with:  scripts/example.sh examples/" +
                                deck.filename().string();
    const std::size_t at = comment.find(command);
    ASSERT_NE(at, std::string::npos) << comment;
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(comment[at + command.size()])))
        << comment;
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

// The README's first experiment is complete as printed: a newcomer who copies it gets a clean
// run with the comparison it describes.
TEST(ExampleDecks, TheReadmeExperimentRunsAsPrinted) {
  TempDir dir;
  const std::string readme = dir.read((testSourceDir() / ".." / "README.md").string());
  const std::size_t cce = readme.find("\nCCE\n");
  ASSERT_NE(cce, std::string::npos);
  const std::size_t open = readme.rfind("```\n", cce), close = readme.find("```", cce);
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  dir.write("cce.dat", readme.substr(open + 4, close - open - 4));
  RunResult run = runMarlovent(dir.path(), {"cce.dat", "cce.out"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string report = dir.read("cce.out");
  EXPECT_EQ(report.find("#####"), std::string::npos) << report;
  EXPECT_NE(report.find("\nExperiment 1: CCE at 250 F\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nExpt. Bubble Point Pressure =  2550.00 psia"), std::string::npos);
  EXPECT_NE(report.find("\nCalc. Bubble Point Pressure = "), std::string::npos);
  EXPECT_NE(report.find("\n  5      1000.0     2.6100  "), std::string::npos) << report;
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

// The black-oil example reads like the volatile oil it is: its stock-tank oil weighs what the
// C7+ gravity of 0.853 makes it weigh, its saturated entries go down to 500 psia, and its
// tensions are real. The tension of the lowest pressure is checked by the Sugden parachor
// method written out here, from the .bot file's compositions, densities and molecular weights
// of the liquid and the gas that split there and the parachors of the report.
TEST(ExampleDecks, BlackOilTablesOfAVolatileOil) {
  TempDir dir;
  std::filesystem::copy_file(testSourceDir() / ".." / "examples" / "black_oil_tables.dat",
                             dir.path() / "black_oil_tables.dat");
  RunResult run = runMarlovent(dir.path(), {"black_oil_tables.dat", "black_oil_tables.out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = dir.read("black_oil_tables.out");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "black_oil_tables.ecl"));

  // The parachors, the last column of the characterisation's table.
  std::vector<double> parachors;
  {
    std::istringstream in(report.substr(report.find("------------  ---------")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && !line.empty()) {
      std::istringstream fields(line);
      std::string field, last;
      while (fields >> field) last = field;
      parachors.push_back(std::stod(last));
    }
  }
  ASSERT_EQ(parachors.size(), 11u) << report;

  const std::vector<std::string> bot = lines(dir.read("black_oil_tables.bot"));
  const double optimizedOil = std::stod(
      tabFields(*std::find_if(bot.begin(), bot.end(), [](const std::string& l) {
        return l.rfind("Surface Oil Density, Optimized:", 0) == 0;
      }))[1]);
  EXPECT_GT(optimizedOil, 48.0);
  EXPECT_LT(optimizedOil, 56.0);

  // Columns by their headings; the stock-tank oil's density follows the "Oil Properties" group
  // and the reservoir fluid's mole fractions start at their group.
  const auto heading = std::find_if(bot.begin(), bot.end(), [](const std::string& l) {
    return l.rfind("Mixture\t", 0) == 0;
  });
  ASSERT_NE(heading, bot.end());
  const std::vector<std::string> groups = tabFields(*(heading - 1));
  const std::vector<std::string> names = tabFields(*heading);
  auto column = [&](const std::string& name, std::size_t from = 0) {
    return static_cast<std::size_t>(std::find(names.begin() + static_cast<long>(from),
                                              names.end(), name) - names.begin());
  };
  auto group = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(groups.begin(), groups.end(), name) -
                                    groups.begin());
  };
  const std::size_t type = column("Psat Type"), mw = column("MW"),
                    pressure = column("Pressure (psia)"), density = column("EOS Density (lbm/ft3)"),
                    tension = column("IFT (dyn/cm)"),
                    oilDensity = column("Density (lbm/ft3)", group("Oil Properties")),
                    fractions = group("Reservoir Fluid Mole Fractions");
  ASSERT_LT(fractions + 11, names.size() + 1);

  // The entries by saturation type and pressure [psia].
  std::map<std::string, std::map<double, std::vector<std::string>>> entries;
  for (auto row = heading + 1; row != bot.end(); ++row) {
    const std::vector<std::string> f = tabFields(*row);
    if (f.size() == names.size() && !f[0].empty()) entries[f[type]][std::stod(f[pressure])] = f;
  }
  ASSERT_FALSE(entries["BP"].empty());
  for (const auto& [p, oil] : entries["BP"]) {
    EXPECT_GT(std::stod(oil[oilDensity]), 48.0) << p;
    EXPECT_LT(std::stod(oil[oilDensity]), 56.0) << p;
  }
  const double lowest = entries["BP"].begin()->first;
  EXPECT_LE(lowest, 550.0);
  ASSERT_EQ(entries["DP"].count(lowest), 1u);

  const std::vector<std::string>& liquid = entries["BP"][lowest];
  const std::vector<std::string>& gas = entries["DP"][lowest];
  const double gPerCm3 = 453.59237 / std::pow(30.48, 3);  // [g/cm3] per lbm/ft3
  const double liquidMolar = std::stod(liquid[density]) * gPerCm3 / std::stod(liquid[mw]);
  const double gasMolar = std::stod(gas[density]) * gPerCm3 / std::stod(gas[mw]);
  double difference = 0;
  for (std::size_t i = 0; i < parachors.size(); ++i)
    difference += parachors[i] * (std::stod(liquid[fractions + i]) * liquidMolar -
                                  std::stod(gas[fractions + i]) * gasMolar);
  const double sugden = std::pow(difference, 4);  // [dyn/cm]
  EXPECT_GT(sugden, 1.0);
  // Five and six printed digits of the inputs, raised to the fourth power.
  EXPECT_NEAR(std::stod(liquid[tension]) / sugden, 1.0, 1e-3);
  EXPECT_NEAR(std::stod(gas[tension]) / sugden, 1.0, 1e-3);
}

}  // namespace
