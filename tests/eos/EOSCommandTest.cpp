// The EOS | EQUA& command: every spelling selects its equation while the input is read; an
// unknown word is handed back to the owner as its next keyword.

#include <gtest/gtest.h>

#include <string>

#include "eos/EOSCommand.h"
#include "eos/EOSMembers.h"
#include "fluid/EOS_User.h"
#include "input/InputHarness.h"

namespace {

struct Owner : EOS_User {};

// Reads the text as the owner's commands; returns the console text.
std::string readAll(Owner& owner, const std::string& text) {
  inputtest::Input input(text);
  owner.readCommands(*input.reader);
  return input.consoleText.str();
}

}  // namespace

TEST(EOSCommand, SpellingsSelectTheirEquation) {
  struct Row {
    const char* line;
    const char* name;
  };
  for (const Row& row : {Row{"EOS PENG-ROBINSON", "Peng-Robinson (1979)"},
                         Row{"eos peng", "Peng-Robinson (1979)"},
                         Row{"EOS PR", "Peng-Robinson (1979)"},
                         Row{"EOS pr79", "Peng-Robinson (1979)"},
                         Row{"EOS PR77", "Peng-Robinson (1977)"},
                         Row{"EQUATION SRK", "Soave-Redlich-Kwong"},
                         Row{"equa Soave", "Soave-Redlich-Kwong"},
                         Row{"EOS RK", "Redlich-Kwong"},
                         Row{"EOS REDLICH-KWONG", "Redlich-Kwong"},
                         Row{"EOS ZJ", "Zudkevich-Joffe"},
                         Row{"EOS Zudkevich", "Zudkevich-Joffe"},
                         Row{"EOS SW", "Schmidt-Wenzel"},
                         Row{"EOS SCHMIDT-WENZEL", "Schmidt-Wenzel"}}) {
    Owner owner;
    const std::string console = readAll(owner, std::string(row.line) + "\n");
    ASSERT_TRUE(owner.eosHandle) << row.line;
    EXPECT_EQ(owner.eosHandle->getName(), row.name) << row.line;
    EXPECT_EQ(console.find("not recognized"), std::string::npos) << row.line << console;
  }
}

// No name on the line (or one that is no equation) leaves the owner without an equation, so it
// installs Peng-Robinson (1979) on first use; the word is read next as the owner's keyword.
TEST(EOSCommand, UnknownOrMissingNameFallsBackToTheDefault) {
  for (const char* text : {"EOS FOO\n", "EOS\nSRK\n", "EOS PR7\n"}) {
    Owner owner;
    owner.eosHandle = DynPtr<EOS>(new RK_EOS());
    const std::string console = readAll(owner, text);
    EXPECT_FALSE(owner.eosHandle) << text;
    EXPECT_NE(console.find("not recognized in current context"), std::string::npos) << text;
    EXPECT_EQ(owner.eos()->getName(), "Peng-Robinson (1979)") << text;
  }
  Owner quiet;
  readAll(quiet, "EOS");
  EXPECT_FALSE(quiet.eosHandle);
}

// The last choice wins; an equation still held elsewhere outlives its replacement; an owner that
// records its commands still has the choice applied while reading.
TEST(EOSCommand, LastChoiceWinsAndEarlierObjectsStayAlive) {
  Owner owner;
  owner.immediate = false;
  readAll(owner, "EOS SRK\n");
  const PtrTo<EOS> held = owner.eosPtr();
  readAll(owner, "EOS RK\n");
  EXPECT_EQ(owner.eos()->getName(), "Redlich-Kwong");
  EXPECT_EQ(held->getName(), "Soave-Redlich-Kwong");
  EXPECT_EQ(owner.commands.size(), 2u);
}
