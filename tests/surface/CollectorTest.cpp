// Collectors filled by COLL in the workspace's evaluation: what each store kind keeps at one and
// two phases, labels, RESET, names shared without regard to case, a second characterisation,
// and the input errors of the command.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "surface/CollectorCommands.h"
#include "workspace/LabDeck.h"

using namespace wstest;

namespace {

TEST(CollectorKeywords, EveryFormIsRegistered) {
  EXPECT_NE(EOSLab::ensureKeywordRegistry().find("COLLECTOR"), nullptr);
  for (const char* form : {"EQL", "EQLIQ", "NFL", "NFLIQUID", "EQV", "EQVAP", "NFV", "RESET"})
    EXPECT_NE(CollectCommand::ensureKeywordRegistry().find(form), nullptr) << form;
  EXPECT_EQ(CollectCommand::ensureKeywordRegistry().find("RESETS"), nullptr);
}

TEST(CollectorLabels, LineNumbersTakeAtLeastFiveDigits) {
  EXPECT_EQ(collectionLineLabel(Collector::eql, 42), "EQL_Line_00042");
  EXPECT_EQ(collectionLineLabel(Collector::nfv, 123456), "NFV_Line_123456");
}

struct CollectorDeck : LabDeck {
  // Methane and propane at 250 K: two phases at 20 bar, one (vapour) at 2 bar.
  void methanePropane(const std::string& name = "LIB") {
    Charzation c = libraryCharacterization({"C1", "C3"});
    c.name = name;
    install(c);
    read("MIX FEED 0.5 0.5\nTEMP 250 K\n");
  }
  Collector& collector(const std::string& name) {
    Collector* found = lab.findCollector(name);
    if (!found) throw std::runtime_error("no collector " + name);
    return *found;
  }
  std::vector<std::string> labels(const std::string& name) {
    std::vector<std::string> names;
    for (const auto& s : collector(name).snapshots) names.push_back(s->feed.name);
    return names;
  }
};

// A two-phase state: EQL/NFL keep the liquid, EQV/NFV the vapour, with phase fractions 1/0 and
// the phase state 2; the label uses the canonical type name, never the word as typed.
TEST_F(CollectorDeck, TwoPhasesStoreThePhaseOfTheKind) {
  methanePropane();
  read("PRES 20 bar\nCOLL Oils\n  EQLIQ\n  EQVAP\n  NFL\n  NFV\nEND\n");
  evaluate();
  ASSERT_EQ(labels("OILS"), (std::vector<std::string>{"EQL_Line_00003", "EQV_Line_00004",
                                                      "NFL_Line_00005", "NFV_Line_00006"}));
  const PVTCell& cell = *lab.cell;
  ASSERT_EQ(cell.phaseState, 2);
  const auto& snaps = collector("Oils").snapshots;
  for (std::size_t i = 0; i < snaps.size(); ++i) {
    SCOPED_TRACE(i);
    const bool liquid = i == 0 || i == 2;
    const Tank& phase = liquid ? *cell.nfl : *cell.nfv;
    EXPECT_EQ(snaps[i]->phaseState, 2);
    EXPECT_EQ(snaps[i]->liquid.fraction, liquid ? 1 : 0);
    EXPECT_EQ(snaps[i]->vapour.fraction, liquid ? 0 : 1);
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(snaps[i]->feed.moles[k], phase.moles[k]);
    EXPECT_GT(std::fabs(snaps[i]->feed.moles[0] - cell.feed->moles[0]), 1e-3);
  }
}

// One phase whose trial phases have one root each: the whole fluid for every kind.
TEST_F(CollectorDeck, OnePhaseStoresTheWholeFluidForEveryKind) {
  methanePropane();
  read("MIX FEED 0.9 0.1\nTEMP 400 K\nPRES 100 bar\nCOLL C\n  EQL\n  NFL\n  EQV\n  NFV\nEND\n");
  evaluate();
  ASSERT_EQ(lab.cell->phaseState, 0);
  ASSERT_GT(lab.cell->liquid.phaseClass * lab.cell->vapour.phaseClass, -2);
  ASSERT_EQ(collector("C").snapshots.size(), 4u);
  for (const auto& snap : collector("C").snapshots) {
    EXPECT_EQ(snap->phaseState, 0);
    EXPECT_DOUBLE_EQ(snap->feed.moles[0], lab.cell->feed->moles[0]);
    EXPECT_DOUBLE_EQ(snap->feed.moles[1], lab.cell->feed->moles[1]);
  }
}

// One phase whose trial phases found two roots: EQL and EQV keep the whole fluid, NFL and NFV
// the side of the rejected split.
TEST_F(CollectorDeck, OnePhaseWithTwoRootsGivesTheNegativeFlashSides) {
  methanePropane();
  read("PRES 1 bar\nCOLL C\n  EQL\n  EQV\n  NFL\n  NFV\nEND\n");
  evaluate();
  const PVTCell& cell = *lab.cell;
  ASSERT_EQ(cell.phaseState, 0);
  ASSERT_LE(cell.liquid.phaseClass * cell.vapour.phaseClass, -2);
  const auto& snaps = collector("C").snapshots;
  ASSERT_EQ(snaps.size(), 4u);
  const Tank* expected[] = {cell.feed.get(), cell.feed.get(), cell.nfl.get(), cell.nfv.get()};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(snaps[i]->phaseState, i < 2 ? 0 : 2);
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(snaps[i]->feed.moles[k], expected[i]->moles[k]);
  }
}

// RESET empties the collector while reading and again in every evaluation; two commands naming
// Oils and OILS fill one collector, named as first typed.
TEST_F(CollectorDeck, ResetAndNamesSharedWithoutRegardToCase) {
  methanePropane();
  read("PRES 20 bar\nCOLL Oils\n  EQL\n  RESET\n  EQV\nEND\nCOLL OILS\n  NFL\nEND\n"
       "COLL Empty\nEND\n");
  EXPECT_EQ(&collector("oils"), lab.findCollector("OILS"));
  EXPECT_EQ(collector("OILS").name, "Oils");
  EXPECT_TRUE(collector("Empty").snapshots.empty());
  for (int evaluation = 0; evaluation < 2; ++evaluation) {
    evaluate();
    EXPECT_EQ(labels("OILS"), (std::vector<std::string>{"EQV_Line_00005", "NFL_Line_00008"}));
    EXPECT_TRUE(collector("Empty").snapshots.empty());
  }
}

// A fluid of another characterisation leaves the collector as it was, at reading and in the
// evaluation, with the message naming both characterisations and the collector.
TEST_F(CollectorDeck, AnotherCharacterizationIsRefused) {
  methanePropane("OIL");
  read("PRES 20 bar\nCOLL Oils\n  EQL\nEND\n");
  install([] {
    Charzation c = libraryCharacterization({"C1", "C2"});
    c.name = "GAS";
    return c;
  }());
  read("MIX FEED 0.9 0.1\nCOLL Oils\n  EQV\nEND\n");
  const std::string illegal =
      "Illegal attempt to store a mixture of the \"GAS\" (as opposed to \"OIL\")\n"
      "fluid characterization in collector \"Oils\"";
  const std::string reading = report();
  EXPECT_NE(reading.find("ERROR: Input not valid for EQV collection  ###"), std::string::npos)
      << reading;
  EXPECT_NE(reading.find("Problem for keyword \"EQV\" (line 3, column 3, standard input)."),
            std::string::npos)
      << reading;
  EXPECT_NE(reading.find(illegal), std::string::npos);

  evaluate();
  EXPECT_EQ(labels("Oils"), (std::vector<std::string>{"EQL_Line_00003"}));
  const std::string run = report().substr(reading.size());
  EXPECT_NE(run.find("ERROR: Doubtful results from EQV collection  ###"), std::string::npos) << run;
  EXPECT_NE(run.find(illegal), std::string::npos) << run;
}

TEST_F(CollectorDeck, ACheckInACalculationWithoutCharacterizationFails) {
  Collector c("C", nullptr);
  lab.setCurrentCharacterization(nullptr);
  ASSERT_EQ(lab.cell->characterization, nullptr);
  EXPECT_FALSE(c.checkCharacterization(*lab.cell));
  EXPECT_FALSE(c.store(*lab.cell, Collector::eql, "x"));
  EXPECT_EQ(lab.problemMessages.level, 3);
  ASSERT_FALSE(lab.problemMessages.messages.empty());
  EXPECT_EQ(lab.problemMessages.messages[0]->text,
            "No fluid characterization is defined for the fluids of collector \"C\"");
  EXPECT_TRUE(c.snapshots.empty());
}

// "&" separates words, so a name typed with it is the name before it.
TEST_F(CollectorDeck, AMissingNameIsRefusedAndAnAmpersandEndsTheName) {
  methanePropane();
  read("COLL\n  EQL\nEND\nCOLL Oils&\n  EQL\nEND\n");
  const std::string text = report();
  EXPECT_EQ(occurrences(text, "ERROR: Illegal \"COLL\" command  ###"), 1) << text;
  EXPECT_EQ(occurrences(text, "Problem detected at column 1 of line 1 of the standard input."), 1);
  EXPECT_EQ(occurrences(text, "A collector name must follow the keyword on its line."), 1);
  ASSERT_EQ(lab.collectors.size(), 1u);
  EXPECT_EQ(collector("OILS").name, "Oils");
}

}  // namespace
