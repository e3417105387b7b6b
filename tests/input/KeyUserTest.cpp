/*
 * Tests how a non-immediate owner records commands, resets them and replays them, and how
 * readSwitch reads on/off words. TestOwner has its own table and sets immediate = false. The ITEM,
 * BLOCK and SUB handlers log to events() when they reset and execute, so each expectation reads as
 * the order of calls. A Session reads its whole input in its constructor. replay() then calls
 * resetCommands before executeCommands, and the log shows every reset, nested ones included,
 * before any execute.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "input/Key_User.h"
#include "input/Reader.h"
#include "InputHarness.h"

namespace {

using inputtest::Input;

// This is the same kind of shared log as the handlers need in the other tests, cleared by each
// Session.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// to_string prints six decimals. Trailing zeros are cut, then a bare point: "2.500000" gives "2.5"
// and "3.000000" gives "3".
std::string shown(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// An owner with a table of its own, as the workspace and the characterisations have.
class TestOwner : public virtual Key_User {
public:
  // With immediate false, readCommands keeps every command in commands for a later replay; an
  // immediate owner records none.
  TestOwner() { immediate = false; }
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry() {
    static KeywordRegistry<CmdKey> table;
    return table;
  }
  CmdKey* findKeyword(const std::string& word) override {
    return ensureKeywordRegistry().find(word);
  }
};

// 1.5 is what a fresh record holds. itemKey is built with 2.5, and the replay shows that a command
// starts from the key's record.
struct Item_Data {
  double value = 1.5;
};
struct Block_Data {};
struct Sub_Data {
  std::string name;
};

using BlockCmd = UserCmd<TestOwner, Block_Data>;

}  // namespace

// ITEM [value]: one optional number on its line.
template <>
void UserCmd<TestOwner, Item_Data>::readArguments(Reader& reader, std::string&) {
  // Only a number on ITEM's own line is taken. On the "items" line none follows, so the value
  // stays 2.5.
  LineBudget currentLineOnly(reader, 0);
  reader.readReal(data.value, 0, 100);
}
template <>
void UserCmd<TestOwner, Item_Data>::reset(Writer&) {
  events().push_back("reset ITEM");
}
template <>
void UserCmd<TestOwner, Item_Data>::execute(Writer&) {
  events().push_back("ITEM " + shown(data.value));
}

// BLOCK [SUB name]...: options on its line, then a block of SUB lines; general keywords allowed.
template <>
void BlockCmd::readArguments(Reader& reader, std::string& word) {
  // Sub keywords are taken from BLOCK's own line while readSubKeyword returns a positive result
  // ("SUB a SUB b"). readBlock then takes the lines that follow.
  while (readSubKeyword(reader, word) > 0) {
  }
  readBlock(reader, word, true);
}
template <>
void BlockCmd::execute(Writer& writer) {
  events().push_back("BLOCK");
  // Command::execute runs the nested commands, which is why "SUB a" to "SUB c" follow "BLOCK" in
  // the log.
  Command::execute(writer);
}

template <>
void UserCmd<BlockCmd, Sub_Data>::readArguments(Reader& reader, std::string&) {
  LineBudget currentLineOnly(reader, 0);
  reader.readWord(data.name);
}
template <>
void UserCmd<BlockCmd, Sub_Data>::reset(Writer&) {
  events().push_back("reset SUB " + data.name);
}
template <>
void UserCmd<BlockCmd, Sub_Data>::execute(Writer&) {
  events().push_back("SUB " + data.name);
}

namespace {

// The form ITEM& accepts "items", which then reads as a second ITEM.
UserKey<TestOwner, Item_Data> itemKey({"ITEM&"}, Item_Data{2.5});
UserKey<TestOwner, Block_Data> blockKey({"BLOCK"});
UserKey<BlockCmd, Sub_Data> subKey({"SUB"});

struct Session {
  explicit Session(const std::string& text) : input(text) {
    events().clear();
    owner.readCommands(*input.reader);
  }
  // Resets must come before executes: the expected log puts all six resets first.
  void replay() {
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }
  Input input;
  TestOwner owner;
};

TEST(Commands, AreRecordedInInputOrderAndReplayedWithTheirBlocks) {
  Session run("ITEM 3\nitems\nBLOCK SUB a SUB b\n  SUB c\n  end\nITEM 4");
  // The four top-level commands are ITEM, ITEM (from "items"), BLOCK and ITEM. The block holds two
  // SUBs from its own line and one from the block, and the lowercase "end" closes it.
  ASSERT_EQ(run.owner.commands.size(), 4u);
  auto* block = dynamic_cast<BlockCmd*>(run.owner.commands[2].get());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->commands.size(), 3u);
  EXPECT_FALSE(block->immediate);
  run.replay();
  // The second ITEM starts from the key's default record (2.5), not from a fresh one (1.5).
  const std::vector<std::string> expected{
      "reset ITEM", "reset ITEM", "reset SUB a", "reset SUB b", "reset SUB c", "reset ITEM",
      "ITEM 3",     "ITEM 2.5",   "BLOCK",       "SUB a",       "SUB b",       "SUB c",
      "ITEM 4"};
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(run.input.counts.errors, 0);
}

TEST(Commands, BlockWithoutEndStopsAtTheFirstWordItsOwnerDoesNotKnow) {
  // TABS is a general keyword, so it is recorded in the block and also applied while the block is
  // read. ITEM is unknown to BlockCmd, so the block ends there and ITEM is recorded at the top
  // level.
  Session run("BLOCK\n  SUB a\n  TABS 8\n  SUB b\nITEM 7\nSUB 3");
  ASSERT_EQ(run.owner.commands.size(), 2u);
  EXPECT_EQ(run.owner.commands[0]->commands.size(), 3u);  // SUB a, TABS, SUB b
  EXPECT_EQ(run.input.file().tabWidth(), 8);
  run.replay();
  // The three entries dropped are the resets of SUB a, SUB b and ITEM 7; TABS and BLOCK log no
  // reset.
  events().erase(events().begin(), events().begin() + 3);
  EXPECT_EQ(events(), (std::vector<std::string>{"BLOCK", "SUB a", "SUB b", "ITEM 7"}));
  // SUB is no keyword of the top level: the enclosing loop reports it.
  EXPECT_EQ(run.input.counts.errors, 1) << run.input.consoleText.str();
  EXPECT_NE(run.input.consoleText.str().find("Keyword \"SUB\" not recognized"),
            std::string::npos);
}

TEST(Commands, UnknownKeywordIsReportedWhereItStandsAndItsNumbersSkipped) {
  // The numbers after FOO are skipped, including "4*" on the next line, so ITEM 5 is the only
  // command recorded. The box gives column 3, where FOO starts.
  Session run("  FOO 1 2, 3\n 4*\nITEM 5");
  ASSERT_EQ(run.owner.commands.size(), 1u);
  EXPECT_EQ(run.input.counts.errors, 1);
  EXPECT_EQ(run.input.consoleText.str(),
            "\n######  ERROR: Keyword \"FOO\" not recognized in current context  ######\n"
            "Problem detected at column 3 of line 1 of the standard input.\n"
            "Most recent line: \"  FOO 1 2, 3\".\n");
  EXPECT_EQ(run.input.outputText.str(), run.input.consoleText.str());
}

TEST(Commands, KnowWhereTheyWereRead) {
  Session run("\n  ITEM 1");
  ASSERT_EQ(run.owner.commands.size(), 1u);
  EXPECT_EQ(run.owner.commands[0]->originText("Problem for ", "."),
            "Problem for keyword \"ITEM\" (line 2, column 3, standard input).");
  struct Plain : Command {
    using Command::Command;
    void readArguments(Reader&, std::string&) override {}
  } fromFile("FLASH", "deck.dat", 12, 5);
  EXPECT_EQ(fromFile.originText("", ""), "keyword \"FLASH\" (line 12, column 5, file \"deck.dat\")");
}

// The same input for a non-immediate owner would record ITEM and BLOCK.
TEST(Commands, AnImmediateOwnerRecordsNothing) {
  Input input("ITEM 3 BLOCK SUB a");
  TestOwner owner;
  owner.immediate = true;
  owner.readCommands(*input.reader);
  EXPECT_TRUE(owner.commands.empty());
}

// itemKey is keyed to TestOwner and a plain Key_User is not one, so handleMatch throws
// std::bad_cast.
TEST(Commands, AKeyMatchedForAnOwnerOfTheWrongTypeIsAProgramFault) {
  Input input("ITEM 3");
  Key_User plain;
  std::string word = "ITEM";
  EXPECT_THROW(itemKey.handleMatch(*input.reader, word, &plain), std::bad_cast);
}

TEST(ReadSwitch, TakesOnAndOffWordsOfTheCurrentLineOnly) {
  struct Case {
    const char* text;
    bool start;
    int result;
    bool flag;
    const char* next;  // the word read after the switch
  };
  // Each spelling of ON, YES, TRUE, OFF, NO, NONE, NOT and FALSE, as well as the letters Y, T, N
  // and F, sets the flag and returns 1, in any case. YE is none of them: the result is 0, the flag
  // keeps its start value and YE is the next word read. A switch on the next line is not taken.
  const Case cases[] = {
      {"K ON x", false, 1, true, "x"},   {"K y x", false, 1, true, "x"},
      {"K Yes x", false, 1, true, "x"},  {"K T x", false, 1, true, "x"},
      {"K true x", false, 1, true, "x"}, {"K OFF x", true, 1, false, "x"},
      {"K n x", true, 1, false, "x"},    {"K NO x", true, 1, false, "x"},
      {"K NONE x", true, 1, false, "x"}, {"K not x", true, 1, false, "x"},
      {"K F x", true, 1, false, "x"},    {"K FALSE x", true, 1, false, "x"},
      {"K YE x", false, 0, false, "YE"}, {"K YE x", true, 0, true, "YE"},
      {"K\nON", false, 0, false, "ON"},
  };
  for (const Case& c : cases) {
    Input input(c.text);
    Key_User owner;
    std::string word;
    bool flag = c.start;
    ASSERT_EQ(input.reader->readWord(word), 1);
    EXPECT_EQ(owner.readSwitch(*input.reader, word, flag), c.result) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
    ASSERT_EQ(input.reader->readWord(word), 1) << c.text;
    EXPECT_EQ(word, c.next) << c.text;
  }
}

}  // namespace
