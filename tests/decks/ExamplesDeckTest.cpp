// Every deck in examples/ is what a new user runs first: each must keep running cleanly, with no
// warning or error box, as the program grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/Readme.h"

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
  const std::string deck = readmeBlockWith("\nCCE\n");
  ASSERT_FALSE(deck.empty());
  dir.write("cce.dat", deck);
  RunResult run = runMarlovent(dir.path(), {"cce.dat", "cce.out"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string report = dir.read("cce.out");
  EXPECT_EQ(report.find("#####"), std::string::npos) << report;
  EXPECT_NE(report.find("\nExperiment 1: CCE at 250 F\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nExpt. Bubble Point Pressure =  2550.00 psia"), std::string::npos);
  EXPECT_NE(report.find("\nCalc. Bubble Point Pressure = "), std::string::npos);
  EXPECT_NE(report.find("\n  5      1000.0     2.6100  "), std::string::npos) << report;
}

// The single-phase Z-factor of the Peng-Robinson equation with zero interaction parameters,
// written out from the textbook; NaN unless the cubic has a single real root there.
double textbookPengRobinsonZ(const std::vector<std::array<double, 4>>& tcPcBarOmegaX, double T,
                             double pBar) {
  constexpr double R = 8314.46261815324;  // J/(kmol K)
  const double omegaA = 0.45723553, omegaB = 0.07779607;
  double sqrtA = 0, b = 0;  // the mixture's sqrt(a) sum and b, kij = 0
  for (const auto& [tc, pcBar, omega, x] : tcPcBarOmegaX) {
    const double pc = pcBar * 1e5;
    const double m = 0.37464 + 1.54226 * omega - 0.26992 * omega * omega;
    const double alpha = std::pow(1 + m * (1 - std::sqrt(T / tc)), 2);
    sqrtA += x * std::sqrt(omegaA * R * R * tc * tc / pc * alpha);
    b += x * omegaB * R * tc / pc;
  }
  const double P = pBar * 1e5;
  const double A = sqrtA * sqrtA * P / (R * R * T * T), B = b * P / (R * T);
  // Z^3 + c2 Z^2 + c1 Z + c0 = 0; a positive discriminant leaves one real root, which Newton
  // reaches from beyond it.
  const double c2 = -(1 - B), c1 = A - 3 * B * B - 2 * B, c0 = -(A * B - B * B - B * B * B);
  const double q = (3 * c1 - c2 * c2) / 9, r = (9 * c2 * c1 - 27 * c0 - 2 * c2 * c2 * c2) / 54;
  if (q * q * q + r * r <= 0) return std::nan("");
  double Z = 1 + 2 * B + A;
  for (int k = 0; k < 100; ++k) {
    const double f = ((Z + c2) * Z + c1) * Z + c0;
    if (f == 0) break;
    Z -= f / ((3 * Z + 2 * c2) * Z + c1);
  }
  return Z;
}

// The README's first gas condensate is complete as printed: it runs clean, its dew point lies
// between the last stage without liquid and the first with, and its Z-factor at the first stage
// is the textbook Peng-Robinson value of the library's properties (to its four printed decimals).
TEST(ExampleDecks, TheReadmeGasCondensateRunsAsPrinted) {
  const std::string deck = readmeBlockWith("ID 'Gas condensate CCE at 100 C'");
  ASSERT_FALSE(deck.empty());
  DeckRun run(deck, "gc.out");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.report.find("#####"), std::string::npos) << run.report;

  const std::string calc = "\nCalc. Dew Point Pressure  = ";
  const std::size_t at = run.report.find(calc);
  ASSERT_NE(at, std::string::npos) << run.report;
  const double dewBar = std::stod(run.report.substr(at + calc.size()));

  // Stage rows: pressure [bar], then expt and calc pairs of RV, Z and LVF.
  std::map<double, std::vector<std::string>> stages;
  for (const std::string& line : lines(run.report.substr(at))) {
    std::istringstream in(line);
    int stage = 0;
    double p = 0;
    if (!(in >> stage >> p)) continue;
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    stages[p] = fields;
  }
  ASSERT_EQ(stages.size(), 7u) << run.report;
  const double lastDry = 250, firstWet = 200;
  EXPECT_EQ(std::stod(stages[lastDry].back()), 0.0) << run.report;
  EXPECT_GT(std::stod(stages[firstWet].back()), 0.0) << run.report;
  EXPECT_GT(dewBar, firstWet);
  EXPECT_LT(dewBar, lastDry);

  const double T = 373.15;
  const double zTextbook = textbookPengRobinsonZ({{190.56, 45.99, 0.011, 0.82},
                                                  {369.83, 42.48, 0.152, 0.10},
                                                  {540.2, 27.4, 0.35, 0.05},
                                                  {617.7, 21.1, 0.49, 0.03}},
                                                 T, 400);
  // Stage 1 has its measured RV and Z and no LVF: RV expt, RV calc, Z expt, Z calc, LVF calc.
  ASSERT_EQ(stages[400].size(), 5u) << run.report;
  EXPECT_NEAR(std::stod(stages[400][3]), zTextbook, 0.6e-4) << run.report;
}

// The README's interaction parameters run as printed: the report's matrix holds each pair given
// once, on both sides of the diagonal, and 0 for the pairs no row gives.
TEST(ExampleDecks, TheReadmeInteractionParametersRunAsPrinted) {
  const std::string deck = readmeBlockWith("  BIPS   N2      CO2     C1\n");
  ASSERT_FALSE(deck.empty());
  DeckRun run(deck, "bips.out");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.report.find("#####"), std::string::npos) << run.report;
  // The rows as typed: N2, CO2, C1 columns of the rows C1, C3, N-C10.
  const char* names[] = {"N2", "CO2", "C1", "C3", "N-C10"};
  double k[5][5] = {};
  auto set = [&](int i, int j, double v) { k[i][j] = k[j][i] = v; };
  set(2, 0, 0.025), set(2, 1, 0.105);
  set(3, 0, 0.08), set(3, 1, 0.13);
  set(4, 0, 0.11), set(4, 1, 0.11), set(4, 2, 0.04);
  const std::vector<std::string> table = block(run.report, "Binary Interaction Parameters:", 9);
  ASSERT_EQ(table.size(), 9u) << run.report;
  for (int i = 0; i < 5; ++i) {
    std::istringstream row(table[static_cast<std::size_t>(4 + i)]);
    std::string name;
    row >> name;
    EXPECT_EQ(name, names[i]);
    for (int j = 0; j < 5; ++j) {
      double value = -1;
      row >> value;
      EXPECT_EQ(value, k[i][j]) << names[i] << " with " << names[j];
    }
  }
}

// The README's way from a DL to black-oil tables runs as printed: the DL's stage oils and
// gases reach the table, each at its saturation pressure, which is the pressure of the stage
// that left it saturated; the oil collected at the bubble point keeps the report's bubble
// point; Rs and Bo rise with the saturation pressure.
TEST(ExampleDecks, TheReadmeDifferentialLiberationFeedsBlackOilTables) {
  const std::string deck = readmeBlockWith("  COLL FLUIDS\n  PROC STOCK\n");
  ASSERT_FALSE(deck.empty());
  TempDir dir;
  DeckRun run(dir, deck, "dl.out");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.report.find("#####"), std::string::npos) << run.report;
  // The cell's pressures are in psia since the PRES before the separator.
  const std::string satp = "One Phase at Temperature = 250 F, Pressure = ";
  const std::size_t at = run.report.find(satp);
  ASSERT_NE(at, std::string::npos) << run.report;
  const double bubblePsia = std::stod(run.report.substr(at + satp.size()));

  // Saturated rows: mixture, type, ... pressure [psia] in the sixth field, Rs and Bo in the
  // eleventh and twelfth.
  std::map<std::string, std::vector<double>> oils, gases;
  for (const std::string& line : lines(dir.read("dl.bot"))) {
    const std::vector<std::string> f = tabFields(line);
    if (f.size() < 12 || f[0].empty()) continue;
    if (f[1] == "BP") oils[f[0]] = {std::stod(f[5]), std::stod(f[10]), std::stod(f[11])};
    if (f[1] == "DP") gases[f[0]] = {std::stod(f[5])};
  }
  const double stagePsia[] = {2000, 1500, 1000, 500};
  for (int s = 1; s <= 4; ++s) {
    const std::string stage = "_Expt_001_Stg_00" + std::to_string(s);
    ASSERT_EQ(oils.count("EQL" + stage), 1u) << stage;
    ASSERT_EQ(gases.count("EQV" + stage), 1u) << stage;
    EXPECT_NEAR(oils["EQL" + stage][0], stagePsia[s - 1], 1e-4 * stagePsia[s - 1]);
    EXPECT_NEAR(gases["EQV" + stage][0], stagePsia[s - 1], 1e-4 * stagePsia[s - 1]);
  }
  ASSERT_EQ(oils.size(), 5u);
  const auto collected = std::find_if(oils.begin(), oils.end(), [](const auto& oil) {
    return oil.first.rfind("EQL_Line_", 0) == 0;
  });
  ASSERT_NE(collected, oils.end());
  // The report prints six digits, the table five.
  EXPECT_NEAR(collected->second[0], bubblePsia, 1e-5 * bubblePsia);
  std::vector<std::vector<double>> byPressure;
  for (const auto& [name, values] : oils) byPressure.push_back(values);
  std::sort(byPressure.begin(), byPressure.end());
  for (std::size_t i = 1; i < byPressure.size(); ++i) {
    EXPECT_GT(byPressure[i][1], byPressure[i - 1][1]);  // Rs
    EXPECT_GT(byPressure[i][2], byPressure[i - 1][2]);  // Bo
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

// scripts/example.sh installs what the step it prints runs: after a run that wrote a report
// folder, the report packages of scripts/deps.sh, before the step is printed; after a run
// without one, nothing more. It runs in a copy of the tree whose deps.sh and cmake only say
// that they were called, with the built program in place of the build.
TEST(ExampleDecks, ExampleScriptInstallsWhatTheReportFolderBuildRuns) {
  TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  for (const char* sub : {"scripts", "build/release", "examples", "stubs"})
    std::filesystem::create_directories(root / sub);
  std::filesystem::copy_file(testSourceDir() / ".." / "scripts" / "example.sh",
                             root / "scripts" / "example.sh");
  dir.write("root/scripts/deps.sh", "echo \"deps.sh $*\"\n");
  dir.write("root/stubs/cmake", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(root / "stubs" / "cmake", std::filesystem::perms::owner_all);
  std::filesystem::create_symlink(binaryPath(), root / "build" / "release" / "marlovent");
  const char* path = std::getenv("PATH");
  const std::string searchPath = "PATH=" + (root / "stubs").string() + ":" + (path ? path : "");
  struct Case {
    const char* deck;
    bool folder;  // the run writes a report folder
  };
  for (const Case& c : {Case{"gamma_fit.dat", true}, Case{"first.dat", false}}) {
    SCOPED_TRACE(c.deck);
    std::filesystem::copy_file(testSourceDir() / ".." / "examples" / c.deck,
                               root / "examples" / c.deck);
    const RunResult run =
        runProgram("/usr/bin/env", root,
                   {searchPath, "bash", "scripts/example.sh", std::string("examples/") + c.deck});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::size_t build = run.out.find("deps.sh \n");
    const std::size_t report = run.out.find("deps.sh report\n");
    const std::size_t step = run.out.find("zsh \"");
    EXPECT_NE(build, std::string::npos) << run.out;
    if (c.folder) {
      ASSERT_NE(report, std::string::npos) << run.out;
      ASSERT_NE(step, std::string::npos) << run.out;
      EXPECT_LT(report, step) << run.out;
    } else {
      EXPECT_EQ(report, std::string::npos) << run.out;
      EXPECT_EQ(step, std::string::npos) << run.out;
    }
  }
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
