// SEP and APPLY SEP in the workspace's evaluation, over characterisations built in the test:
// the keyword tables, the registry across resets, the characterisation put back after a
// separator of another one, and the failures APPLY must survive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "surface/SepCommands.h"
#include "workspace/LabDeck.h"

using namespace wstest;

namespace {

TEST(SepKeywords, EveryFormIsRegistered) {
  EXPECT_NE(EOSLab::ensureKeywordRegistry().find("SEPARATOR"), nullptr);
  EXPECT_NE(EOSLab::ensureKeywordRegistry().find("APPLY"), nullptr);
  EXPECT_EQ(EOSLab::ensureKeywordRegistry().find("APPL"), nullptr);  // no "&": in full only
  EXPECT_NE(ApplyCommand::ensureKeywordRegistry().find("SEP"), nullptr);
  for (const char* form : {"MOLES", "MASS", "MW", "KVALUES", "K-VAL", "OIL", "LIQUID", "RECOVERY",
                           "GAS", "VAPOR", "REMOVAL", "INTERPOLATION"})
    EXPECT_NE(Sep::ensureKeywordRegistry().find(form), nullptr) << form;
}

struct SepDeck : LabDeck {
  std::vector<std::string> problems() const {
    std::vector<std::string> texts;
    for (const auto& m : lab.problemMessages.messages) texts.push_back(m->text);
    return texts;
  }
};

TEST_F(SepDeck, TheRegistryIsFilledAgainAtEveryEvaluation) {
  install(libraryCharacterization({"C1", "C3"}));
  read("SEP Sep1\nEND\n");
  Sep* sep = lab.findSeparator("sep1");
  ASSERT_NE(sep, nullptr);
  EXPECT_EQ(sep->name, "Sep1");

  lab.reset();
  EXPECT_EQ(lab.findSeparator("SEP1"), nullptr);
  lab.resetCommands(streams.writer);
  // The characterisation it was read with is gone with the reset.
  EXPECT_EQ(sep->charz, nullptr);

  evaluate();
  EXPECT_EQ(lab.findSeparator("SEP1"), sep);
  EXPECT_EQ(sep->charz, lab.setCurrentCharacterization(nullptr));
}

// A separator of another characterisation: the cell shows its split, then the workspace's
// characterisation is current again.
TEST_F(SepDeck, TheCharacterizationIsPutBack) {
  install(libraryCharacterization({"C1", "C2", "C3"}));
  read("TEMP 300 K\nPRES 10 bar\nSEP S\nKVAL 5 0.8 0.1\nEND\n");
  install(libraryCharacterization({"C1", "C3"}));
  read("MIX FEED 0.5 0.5\nAPPLY SEP S\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 0) << report();
  const std::string text = report();
  const std::size_t at = text.find("Separation 1 (Separator: \"S\")\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("Two Phases at Temperature = 300 K, Pressure = 10 bar:", at),
            std::string::npos);
  // The feed in the separator's components.
  EXPECT_NE(text.find("C2               0.00000000", at), std::string::npos) << text.substr(at);
  EXPECT_NE(text.find("C3               0.50000000", at), std::string::npos) << text.substr(at);
  Charzation* current = lab.setCurrentCharacterization(nullptr);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->count, 2);
  EXPECT_EQ(lab.cell->characterization, current);
}

// A lump whose weights do not fit the feed: APPLY reports it at level 3 in its own scope
// instead of letting it end the run as an unexpected termination. The writer keeps the list
// unprinted here, so that the level-3 box does not end the test program.
TEST_F(SepDeck, ALumpOfTheWrongSizeIsReportedBySeparation) {
  Charzation c = libraryCharacterization({"C1", "C3", "NC4"});
  c.addLump(PtrTo<Lump const>(DynPtr<Lump>(new Lump{"L", {1}})));
  install(c);
  read("MIX FEED 0.5 0.3 0.2\n"
       "SEP S\n  MOL L 0.1\n  KVAL 5 0.8 0.1\n  MOL L 0.5\n  KVAL 6 0.9 0.2\nEND\n"
       "APPLY SEP S\n");
  streams.writer.messageLevel = 4;
  EXPECT_NO_THROW(evaluate());
  EXPECT_EQ(problems(), std::vector<std::string>{
                            "Lumped fraction \"L\" of separator \"S\" does not match the "
                            "components of the feed stream"});
  EXPECT_EQ(lab.problemMessages.level, 3);
  EXPECT_EQ(lab.cell->phaseState, 0);
  EXPECT_EQ(lab.cell->INIT2, 4);
}

// The table was read while a characterisation of three components was current; at execution
// the separator is defined on one of two.
TEST_F(SepDeck, ATableReadForAnotherComponentCount) {
  lab.newCharacterization(libraryCharacterization({"C1", "C3", "NC4"}));
  lab.queueCommand(DynPtr<Command>(new Install(lab, libraryCharacterization({"C1", "C3"}))));
  read("MIX FEED 0.5 0.5\nSEP S\n  KVAL 5 0.8 0.1\nEND\n");
  evaluate();
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_NE(report().find("######  ERROR: Separator \"S\" does not fit its fluid characterization  "
                          "######\n"
                          "Its table was read for 3 components, but the \"LIB\" characterization "
                          "has 2.\n"),
            std::string::npos)
      << report();

  read("APPLY SEP S\n");
  streams.writer.messageLevel = 4;
  evaluate();
  EXPECT_EQ(problems(), std::vector<std::string>{"Separator \"S\" was read for 3 components, not "
                                                 "the 2 of its fluid characterization"});
}

}  // namespace
