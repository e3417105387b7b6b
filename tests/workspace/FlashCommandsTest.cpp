// The flash-related commands read from a small deck and run in the workspace's evaluation:
// FLASH numbering across evaluations, the policy commands' effect on the cell, KVAL with a
// characterisation that changed, and the mixture targets of the verb commands (ranges, mass,
// a component without a molecular weight).

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "LabDeck.h"
#include "WorkspaceProbe.h"
#include "base/Fitter.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

using namespace wstest;

namespace {

struct FlashCommands : LabDeck {
  std::vector<double> moles(const std::string& name) {
    const Tank& t = *lab.findMixture(name);
    return std::vector<double>(t.moles, t.moles + t.count);
  }
};

TEST_F(FlashCommands, FlashesAreNumberedAfreshInEveryEvaluation) {
  install(libraryCharacterization({"C1", "C3"}));
  read("MIX FEED 0.6 0.4\nFLASH 300 K 20 bar\nFLASH\nFLASH 30 bar\n");
  evaluate();
  evaluate();
  const std::string text = report();
  for (const char* title : {"Flash Calculation 1\n", "Flash Calculation 2\n",
                            "Flash Calculation 3\n"})
    EXPECT_EQ(occurrences(text, title), 2) << title;
  EXPECT_EQ(occurrences(text, "Flash Calculation 4"), 0);
  // "FLASH 30 bar" kept the temperature of the first flash.
  EXPECT_NE(text.find("Temperature = 300 K, Pressure = 30 bar:"), std::string::npos);
}

TEST_F(FlashCommands, PoliciesReachTheCell) {
  struct Case {
    const char* deck;
    int init2, test1, test2;
  };
  const Case cases[] = {
      {"STAB\n", 1, 3, 3},
      {"STAB OFF\n", 4, 1, 1},
      {"INIT2 WILSON\nTEST1 ALWAYS\nTEST2 TRIVIAL\n", 2, 3, 2},
      {"INIT2\nSTAB\n", 1, 1, 1},  // the option is read from the next line: STAB is "ST&"
      {"INIT2 OFF\nTEST1 MIN\nTEST2 NEVER\n", 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.deck);
    EOSLab fresh;
    readDeck(fresh, k.deck, streams.writer);
    ErrorList messages;
    fresh.runEvaluation(streams.writer, messages, Fitter::finalEvaluation);
    EXPECT_EQ(fresh.cell->INIT2, k.init2);
    EXPECT_EQ(fresh.cell->TEST1, k.test1);
    EXPECT_EQ(fresh.cell->TEST2, k.test2);
  }
}

TEST_F(FlashCommands, KValuesReadUnderAnotherCharacterizationStayWithinTheCell) {
  // Read with three components, executed with two: the extra value is ignored.
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("KVAL 3 2\n");
  ASSERT_EQ(lab.commands.size(), 2U);
  lab.commands = {lab.commands[0],
                  DynPtr<Command>(new Install(lab, libraryCharacterization({"C1", "C3"}))),
                  lab.commands[1]};
  evaluate();
  ASSERT_EQ(lab.cell->n, 2);
  EXPECT_EQ(lab.cell->lnK, (std::vector<double>{std::log(3.0), std::log(2.0)}));
  EXPECT_EQ(lab.cell->maxKIndex, 0);
  EXPECT_EQ(lab.cell->minKIndex, 1);
}

TEST_F(FlashCommands, RangesOfComponentsInEitherOrder) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("MIX A 1 2 3\nMIX B 1 2 3\nMUL MOLE C3 THROUGH C2 IN A 0\nMUL MOLES OF C2 - C3 B 0\n");
  evaluate();
  EXPECT_EQ(moles("A"), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(moles("B"), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(lab.findMixture("A")->totalMoles, 1.0);
}

TEST_F(FlashCommands, AMassChangeOfAComponentWithoutMolecularWeightLeavesTheMixture) {
  Charzation odd("ODD", 0);
  for (const auto& [name, mw] : {std::pair<const char*, double>{"X", 10}, {"Y", 0}}) {
    Compnent k;
    k.name.assign(name);
    k.mw = mw;
    odd.addComponent(k);
  }
  install(odd);
  read("MIX A 1 2\nMUL MASS OF X IN A 2\n");
  evaluate();
  EXPECT_EQ(moles("A"), (std::vector<double>{1, 2}));
  EXPECT_NE(report().find("Could not modify mixture \"A\""), std::string::npos);
  EXPECT_EQ(streams.counts.errors, 1);
}

TEST_F(FlashCommands, UnknownComponentsAndMixturesAreInputErrors) {
  install(libraryCharacterization({"C1", "C3"}));
  read("MUL MOLE C9 IN NOSUCH 2\n");
  const std::string text = report();
  EXPECT_NE(text.find("ERROR: \"C9\" not recognized as a component  #"), std::string::npos)
      << text;
  EXPECT_NE(text.find("ERROR: \"NOSUCH\" not recognized as a mixture name  #"),
            std::string::npos);
  EXPECT_EQ(streams.counts.errors, 2);
}

}  // namespace
