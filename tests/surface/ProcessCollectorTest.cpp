// Collectors filled where processes and black-oil tables fill them: from the workspace's cell
// after APPLY PROC (which holds the process's last stage), at a negative-flash state, and in
// every evaluation of a regression.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "eos/FlashSupport.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "surface/CollectorCommands.h"
#include "surface/ProcessCommands.h"
#include "workspace/LabDeck.h"

using namespace wstest;

namespace {

TEST(CollectorLabels, TheLongestLineNumbersKeepEveryDigit) {
  EXPECT_EQ(collectionLineLabel(Collector::eql, 42), "EQL_Line_00042");
  EXPECT_EQ(collectionLineLabel(Collector::eql, 123456), "EQL_Line_123456");
}

std::vector<double> molesOf(const Tank& tank) { return {tank.moles, tank.moles + tank.count}; }

// Phase state 1 (a rejected split): EQL keeps the whole feed, NFL the rejected split's liquid,
// which is not the feed.
TEST(CollectorStore, NegativeFlashStateKeepsTheWholeFluidOrTheRejectedSide) {
  flashtest::FlashCell c(flashtest::binary());
  c.flash(300, 50e5);
  ASSERT_EQ(c.cell.phaseState, 2);
  // The same split, as a negative flash of the feed.
  c.cell.phaseState = 1;
  Collector collector("C", nullptr);
  ASSERT_TRUE(collector.store(c.cell, Collector::eql, "a"));
  ASSERT_TRUE(collector.store(c.cell, Collector::nfl, "b"));
  ASSERT_TRUE(collector.store(c.cell, Collector::nfv, "c"));
  const auto& snaps = collector.snapshots;
  EXPECT_EQ(molesOf(snaps[0]->feed), molesOf(*c.feed));
  EXPECT_EQ(snaps[0]->phaseState, 1);
  EXPECT_EQ(molesOf(snaps[1]->feed), molesOf(*c.nfl));
  EXPECT_NE(molesOf(snaps[1]->feed), molesOf(*c.feed));
  EXPECT_EQ(snaps[1]->phaseState, 2);
  EXPECT_EQ(snaps[1]->liquid.fraction, 1);
  EXPECT_EQ(snaps[1]->vapour.fraction, 0);
  EXPECT_EQ(molesOf(snaps[2]->feed), molesOf(*c.nfv));
  EXPECT_EQ(snaps[2]->vapour.fraction, 1);
  EXPECT_EQ(snaps[1]->feed.name, "b");
}

struct ProcessCollectorDeck : LabDeck {
  Collector& collector(const std::string& name) {
    Collector* found = lab.findCollector(name);
    if (!found) throw std::runtime_error("no collector " + name);
    return *found;
  }
};

const char* const train =
    "MIX FEED 0.5 0.2 0.3\n"
    "TEMP 320 K\nPRES 30 bar\nSEP HP\nEND\n"
    "TEMP 300 K\nPRES 1 bar\nSEP LP\nEND\n"
    "PROC P\n STAGE 1\n  SEP HP\n STAGE 2\n  SEP LP\nEND\n"
    "TEMP 400 K\nPRES 100 bar\nAPPLY PROC P\n";

// After APPLY PROC the cell is the last stage: its liquid is the stock-tank oil of the default
// Oil product, its vapour the stage's gas.
TEST_F(ProcessCollectorDeck, TheStockTankOilOfAProcess) {
  install(libraryCharacterization({"C1", "C3", "N-C10"}));
  read(std::string(train) + "COLL STO\n  EQL\n  EQV\nEND\n");
  evaluate();
  ASSERT_EQ(streams.counts.errors, 0) << report();
  const SepStage& last = *lab.findProcess("P")->stages[1];
  const Collector& sto = collector("STO");
  ASSERT_EQ(sto.snapshots.size(), 2u);
  const TPzSet& oil = *sto.snapshots[0];
  const TPzSet& gas = *sto.snapshots[1];
  EXPECT_EQ(oil.temperature.value, 300.0);
  const std::vector<double> x = molesOf(last.liquid), y = molesOf(last.vapor);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(oil.feed.moles[i], x[i], 1e-10) << i;
    EXPECT_NEAR(gas.feed.moles[i], y[i], 1e-10) << i;
  }
  EXPECT_EQ(oil.feed.name, "EQL_Line_00020");
  EXPECT_EQ(gas.feed.name, "EQV_Line_00021");
}

// Under a regression every evaluation empties the collector and fills it again: after the run
// it holds one evaluation's snapshots, not the sum of them.
TEST_F(ProcessCollectorDeck, EveryEvaluationOfARegressionCollectsTheSameSnapshots) {
  install(libraryCharacterization({"C1", "C3", "N-C10"}));
  std::stringbuf input(std::string(train) + "COLL STO\n  EQL\n  EQV\nEND\nVAR X 1 0 2\n");
  InFile primary(&input);
  Reader reader(&primary, streams.writer);
  lab.run(reader, streams.writer);
  EXPECT_GE(lab.evaluationCount(), 2);
  ASSERT_EQ(collector("STO").snapshots.size(), 2u);
  EXPECT_EQ(collector("STO").snapshots[0]->feed.name, "EQL_Line_00020");
  EXPECT_EQ(collector("STO").snapshots[1]->feed.name, "EQV_Line_00021");
}

}  // namespace
