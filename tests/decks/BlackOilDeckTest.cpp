// BLACK& in whole runs: the name and place of the .bot file, its structure read back as
// tab-separated values, the table made once under a regression, the warnings of an oil product
// fed by two stages, and a report file that cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// A three-component oil, a two-stage train, and a depletion at 380 K: the oil above its bubble
// point and the liquids and gases at 80 and 40 bar.
const std::string fluidAndTrain = "CHAR OIL\n" + threeComponentTable +
                                  "END\nMIX FEED 0.5 0.2 0.3\n"
                                  "TEMP 300 K\nPRES 10 bar\nSEP HP\nEND\n"
                                  "TEMP 288.7 K\nPRES 1 atm\nSEP ST\nEND\n";
const std::string train = "PROC P\n  STAGE 1\n    SEP HP\n  STAGE 2\n    SEP ST\nEND\n";
const std::string depletion =
    "TEMP 380 K\nPRES 300 bar\nCOLL C\n  EQL\nEND\n"
    "PRES 80 bar\nCOLL C\n  EQL\n  EQV\nEND\n"
    "PRES 40 bar\nCOLL C\n  EQL\n  EQV\nEND\n";

std::string deck(const std::string& block) {
  return fluidAndTrain + train + depletion + "BLACK\n  COLL C\n  PROC P\n" + block + "END\n";
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BlackOilDeck, TheFileIsNamedAfterTheStandardOutputFile) {
  struct Case {
    std::vector<std::string> args;
    const char* bot;
    std::string before = "";  // in the deck before the table
  };
  const Case cases[] = {
      {{"deck.dat", "Run1.Out"}, "Run1.bot"},
      {{"deck.dat", "CASE"}, "CASE.BOT"},
      {{}, "marlovent.bot"},
      // A deck from the standard input that plotted before the table: the table went into the
      // report folder, which the plot had left the process in.
      {{}, "marlovent.bot", plottedOil("PLOTTED")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bot + c.before);
    TempDir dir;
    const std::string text = c.before + deck("");
    dir.write("deck.dat", text);
    const RunResult run = runMarlovent(dir.path(), c.args, c.args.empty() ? text : "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / c.bot));
    const std::string report = c.args.empty() ? run.out : dir.read(c.args[1]);
    EXPECT_NE(report.find(noteLine(std::string("Now opening black oil table file \"") + c.bot +
                                   "\".")),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("#####"), std::string::npos) << report;
  }
}

TEST(BlackOilDeck, VersionTwoFileStructure) {
  TempDir dir;
  const DeckRun run(dir, deck("  ID Depletion\n  PRES bar 100 200\n"), "case.out");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.report.find("\n\n\nBlack Oil Table 1: Depletion\n"
                            "============================\n\n"
                            "Collector :  C\nProcess   :  P\n"),
            std::string::npos)
      << run.report;
  const std::vector<std::string> rows = lines(dir.read("case.bot"));
  const std::vector<std::string> head(rows.begin(), rows.begin() + 17);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "Black Oil Table 1: Depletion", "============================", "",
                      "Input File:\tdeck.dat", "Input Line:\t37", "Collector:\tC", "Process:\tP",
                      "Res Characterization:\tOIL", "Res Components:\t3",
                      "Oil Characterization:\tOIL", "Oil Components:\t3",
                      "Gas Characterization:\tOIL", "Gas Components:\t3", "",
                      rows[14], rows[15], ""}));
  EXPECT_EQ(rows[14].rfind("Surface Oil Density, Optimized:\t", 0), 0u);
  EXPECT_EQ(rows[15].rfind("Surface Gas Density, Optimized:\t", 0), 0u);
  EXPECT_EQ(tabFields(rows[14]).back(), "g/cm3");

  const std::vector<std::string> group = tabFields(rows[17]);
  const std::vector<std::string> columns = tabFields(rows[18]);
  const std::size_t n = 10 + 6 + 5 + 5 + 3 + 3 + 3;
  ASSERT_EQ(columns.size(), n);
  // The last label stands above the first reservoir component and ends the row.
  ASSERT_EQ(group.size(), n - 2);
  EXPECT_EQ(group[0], "Reservoir Fluid Properties");
  EXPECT_EQ(group[10], "Modified Black Oil Properties");
  EXPECT_EQ(group[16], "Oil Properties");
  EXPECT_EQ(group[21], "Gas Properties");
  EXPECT_EQ(group[26], "Oil Mole Fractions");
  EXPECT_EQ(group[29], "Gas Mole Fractions");
  EXPECT_EQ(group[32], "Reservoir Fluid Mole Fractions");
  EXPECT_EQ(columns[10], "Rs (sm3/stm3)");
  EXPECT_EQ(columns[13], "Rv (stm3/sm3)");
  EXPECT_EQ(columns[4], "Temperature (K)");

  // Every entry row has the heading's columns, every state row the reservoir and black-oil
  // blocks; Rs stands in column 11 of the oils' rows, Rv in column 14 of the gases'.
  int oils = 0, gases = 0, states = 0;
  bool gas = false;
  for (std::size_t i = 19; i < rows.size() && !rows[i].empty(); ++i) {
    SCOPED_TRACE(rows[i]);
    const std::vector<std::string> f = tabFields(rows[i]);
    if (!f[0].empty()) {
      ASSERT_EQ(f.size(), n);
      gas = f[1] == "DP";
      (gas ? gases : oils) += 1;
      EXPECT_EQ(f[0].rfind(gas ? "EQV_Line_" : "EQL_Line_", 0), 0u);
    } else {
      ASSERT_EQ(f.size(), 16u);
      ++states;
      for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(f[k], "");
      EXPECT_EQ(f[9], "");
    }
    for (std::size_t k : {10u, 11u, 12u}) EXPECT_EQ(f[k].empty(), gas) << k;
    for (std::size_t k : {13u, 14u, 15u}) EXPECT_EQ(f[k].empty(), !gas) << k;
  }
  EXPECT_EQ(oils, 3);
  EXPECT_EQ(gases, 2);
  EXPECT_GT(states, 10);
}

TEST(BlackOilDeck, VersionOneFileStructure) {
  TempDir dir;
  // Gauge pressures below their zero are kept as typed.
  const DeckRun run(dir, deck("  VER 1\n  PRES psig -10 -10.0005 100\n"), "case.out");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.report.find("#####"), std::string::npos) << run.report;
  const std::vector<std::string> rows = lines(dir.read("case.bot"));
  EXPECT_EQ(rows[13], "");
  const std::vector<std::string> columns = tabFields(rows[15]);
  ASSERT_EQ(columns[0], "Mixture");
  EXPECT_EQ(tabFields(rows[14]).size(), 9u + 5 + 5 + 9 - 2);
  ASSERT_EQ(columns.size(), 9u + 5 + 5 + 9);
  EXPECT_EQ(columns[6], "Density (g/cm3)");
  EXPECT_EQ(columns[9], "Moles/Mole");
  EXPECT_EQ(dir.read("case.bot").find("Surface"), std::string::npos);
  for (std::size_t i = 16; i < rows.size() && !rows[i].empty(); ++i) {
    const std::vector<std::string> f = tabFields(rows[i]);
    EXPECT_EQ(f.size(), f[0].empty() ? 8u : columns.size()) << rows[i];
  }
}

TEST(BlackOilDeck, EveryTableOfTheRunGoesIntoOneFile) {
  TempDir dir;
  const DeckRun run(dir, deck("") + "BLACK\n  ID Second\n  COLL C\n  PROC P\nEND\n", "case.out");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string bot = dir.read("case.bot");
  const std::size_t second = bot.find("\n\nBlack Oil Table 2: Second\n=========================\n\n"
                                      "Input File:\tdeck.dat\nInput Line:\t41\n");
  ASSERT_NE(second, std::string::npos) << bot;
  EXPECT_EQ(bot.rfind("Black Oil Table 1\n", 0), 0u);
  EXPECT_EQ(count(run.report, "Now opening black oil table file"), 1);
}

TEST(BlackOilDeck, AFreeVariableGivesOneTableInTheFinalEvaluation) {
  TempDir dir;
  const DeckRun run(dir, "VAR X 2 1\n" + deck(""), "case.out");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(count(run.report, "Black Oil Table"), 1) << run.report;
  EXPECT_NE(run.report.find("Black Oil Table 1\n"), std::string::npos);
  EXPECT_EQ(count(dir.read("case.bot"), "Black Oil Table 1\n"), 1);
}

TEST(BlackOilDeck, AnOilProductOfTwoStagesIsQuestioned) {
  const std::string twoStageOil = "PROC P\n  STAGE 1\n    SEP HP\n  STAGE 2\n    SEP ST\n"
                                  "  PROD OIL\n    FEED 1 LIQ 0.5\n    FEED 2 LIQ\nEND\n";
  const DeckRun run(fluidAndTrain + twoStageOil + depletion + "BLACK\n  COLL C\n  PROC P\nEND\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(block(run.report, "######  WARNING: Uncertain results from black oil table 1  ######",
                  4),
            (std::vector<std::string>{
                "######  WARNING: Uncertain results from black oil table 1  ######",
                "Problem for keyword \"BLACK\" (line 40, column 1, file \"deck.dat\").",
                "The oil product comes from multiple stages of process \"P\".",
                "The assumption of additive volumes may not be entirely appropriate."}))
      << run.report;
}

// The table asked for was not written: the run fails, though it goes on to its end.
TEST(BlackOilDeck, AReportFileThatCannotBeOpenedIsRetriedByTheNextTable) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "case.bot");
  const DeckRun run(dir, deck("") + "BLACK\n  COLL C\n  PROC P\nEND\n", "case.out");
  EXPECT_EQ(run.status, 1) << run.report;
  EXPECT_EQ(count(run.report, "WARNING: Could not open black oil table file \"case.bot\""), 2)
      << run.report;
  EXPECT_NE(run.report.find("Black Oil Table 2\n"), std::string::npos);
}

// A report that is no file of its own lends the run's other outputs no name: they go beside
// the deck, named after it, as they do when the report goes to the standard output. They went
// beside the device before ("/dev/null.bot"), or failed there.
TEST(BlackOilDeck, ADeviceAsTheReportLeavesTheSideFilesBesideTheDeck) {
  TempDir dir;
  dir.write("deck.dat", "PLOT\nEND\n" + deck("  ECLIPSE\n  SENSOR\n  PLOT\n"));
  std::filesystem::create_symlink("/dev/null", dir.path() / "out.txt");
  const RunResult run = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* made : {"deck.bot", "deck.ecl", "deck.ssr", "deck report/gnuplot_file.plt"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / made)) << made;
  for (const char* notMade : {"out.bot", "out.ecl", "out.ssr", "out report"})
    EXPECT_FALSE(std::filesystem::exists(dir.path() / notMade)) << notMade;
  EXPECT_NE(run.err.find(noteLine("Now opening black oil table file \"deck.bot\".")),
            std::string::npos)
      << run.err;
}

}  // namespace
