/*
 * Tests the general keywords INCL&, CD, EOF, ECHO, TABS and DEF& by reading decks from a temporary
 * folder through Listener, a small owner whose SAY, GROUP and MEMBER handlers append to the shared
 * said() log as each line is read. A Deck writes its primary file and clears the log. Its read()
 * opens that file, calls rebaseOnOwnDirectory, builds a Reader and lets a fresh Listener read
 * every command. The console and the standard output file are captured as text, so each test can
 * check the log, the error counts and the notes or boxes written.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "support/DeckRun.h"

namespace {

// The log is a function-local static because the handlers are template specialisations outside any
// test and have no other way to reach it. Deck's constructor empties it, so each test sees only
// its own entries.
std::vector<std::string>& said() {
  static std::vector<std::string> log;
  return log;
}

// An immediate owner whose one keyword, SAY, notes the word after it and where SAY stood.
class Listener : public virtual Key_User {
public:
  // Listener keeps a table of its own, apart from Key_User's general one. findKeyword looks words
  // up here, so SAY and GROUP are only recognised while a Listener is the reading owner.
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry() {
    static KeywordRegistry<CmdKey> table;
    return table;
  }
  CmdKey* findKeyword(const std::string& word) override {
    return ensureKeywordRegistry().find(word);
  }
};

// The empty records only make each UserCmd specialisation a type of its own; none of these
// commands keeps data.
struct Say_Data {};
struct Group_Data {};
struct Member_Data {};
using GroupCmd = UserCmd<Listener, Group_Data>;

}  // namespace

// GROUP: a block of MEMBER lines, general keywords allowed.
template <>
void GroupCmd::readArguments(Reader& reader, std::string& word) {
  // With true, general keywords such as INCL& may stand among the MEMBER lines. The log entry is
  // pushed only after readBlock returns, so "end of group" marks the point where the block
  // stopped.
  readBlock(reader, word, true);
  said().push_back("end of group");
}

// MEMBER is keyed to GroupCmd, not to Listener, so it is looked up only inside a GROUP block.
template <>
void UserCmd<GroupCmd, Member_Data>::readArguments(Reader& reader, std::string& word) {
  // A budget of 0 keeps reads on the current line, so a MEMBER with no name logs "member " instead
  // of taking a word from the next line.
  LineBudget currentLineOnly(reader, 0);
  reader.readWord(word);
  said().push_back("member " + word);
}

template <>
void UserCmd<Listener, Say_Data>::readArguments(Reader& reader, std::string& word) {
  LineBudget currentLineOnly(reader, 0);
  reader.readString(word);
  // fileName and line record where SAY stood. The path is cut after its last '/': "sub
  // dir/inc.dat" gives "inc.dat", and with no '/' the npos + 1 wraps to 0 and the name is kept
  // whole.
  std::string where = fileName;
  where = where.substr(where.find_last_of('/') + 1);
  said().push_back(word + " " + where + ":" + std::to_string(line));
}

namespace {

// The keys are namespace-scope objects, so they are built before any test reads a deck.
UserKey<Listener, Say_Data> sayKey({"SAY"});
UserKey<Listener, Group_Data> groupKey({"GROUP"});
UserKey<GroupCmd, Member_Data> memberKey({"MEMBER"});

// A primary input file in a temporary folder, read as the program reads it.
struct Deck {
  // The deck file is written here. Files a test writes afterwards are in the folder before read()
  // opens anything.
  explicit Deck(const std::string& text) {
    folder.write("deck.dat", text);
    said().clear();
  }
  void read() {
    // The order matters. The file is opened and rebased first, then the Reader is built on it, and
    // building the Reader writes the first note ("Now reading file"), before the owner reads any
    // command.
    primary = std::make_unique<InFile>("deck.dat", folder.path().string() + "/");
    primary->rebaseOnOwnDirectory();
    reader = std::make_unique<Reader>(primary.get(), writer);
    // The Listener can be a local: it never sets immediate = false, so it has no recorded commands
    // to keep once readCommands returns.
    Listener owner;
    owner.readCommands(*reader);
  }
  std::string console() const { return consoleText.str(); }

  mlvtest::TempDir folder;
  std::ostringstream consoleText, outputText;
  // Members are built in declaration order, so the streams must come before the OutFiles that wrap
  // their buffers, and counts and both files must come before writer, which takes their addresses.
  OutFile consoleFile{consoleText.rdbuf()};
  OutFile outputFile{outputText.rdbuf()};
  ErrorCounts counts;
  Writer writer{&counts, &consoleFile, &outputFile};
  std::unique_ptr<InFile> primary;
  std::unique_ptr<Reader> reader;
};

// Each note is also preceded by a blank line on the console, which the expectations add as "\n".
std::string note(const std::string& text) { return "======  NOTE: " + text + "  ======\n"; }

TEST(GeneralCommands, IncludeChangeDirectoryAndEndOfFile) {
  Deck deck(
      "SAY one\n"
      "INCL& \"sub dir/inc.dat\" text after the name\n"
      "SAY three\n"
      "CD other\n"
      "incl more.dat\n"
      "SAY six\n"
      "EOF\n"
      "SAY never\n");
  // The folder name has a blank, so its INCL& name is quoted, and the words after it are ignored.
  // EOF ends only this file: reading returns to deck.dat and "not-read" is never logged.
  deck.folder.write("sub dir/inc.dat", "SAY two\nEOF\nSAY not-read\n");
  // This file is read after CD other, so "more.dat" is found under other/. Its own INCL&
  // deeper.dat is looked for there as well, which is why both notes carry the other/ prefix.
  deck.folder.write("other/more.dat", "SAY four\nINCL& deeper.dat\n");
  deck.folder.write("other/deeper.dat", "SAY five");
  deck.read();
  // "three deck.dat:3" shows that the primary file's line count resumes after the include. Nothing
  // follows "six", because EOF in deck.dat ends the whole read.
  EXPECT_EQ(said(), (std::vector<std::string>{"one deck.dat:1", "two inc.dat:1",
                                              "three deck.dat:3", "four more.dat:1",
                                              "five deeper.dat:1", "six deck.dat:6"}));
  EXPECT_EQ(deck.counts.errors, 0) << deck.console();
  EXPECT_EQ(deck.console(),
            "\n" + note("Now reading file \"deck.dat\"") +
            "\n" + note("Now including file \"sub dir/inc.dat\"") +
            "\n" + note("Now returning to file \"deck.dat\"") +
            "\n" + note("Now including file \"other/more.dat\"") +
            "\n" + note("Now including file \"other/deeper.dat\"") +
            "\n" + note("Now returning to file \"other/more.dat\"") +
            "\n" + note("Now returning to file \"deck.dat\""));
}

TEST(GeneralCommands, IncludeInsideABlockContinuesTheBlock) {
  // The included part.dat holds a blank line and a comment line. Its MEMBER lines join the GROUP
  // opened in deck.dat, and after part.dat ends the same block goes on with MEMBER d until END.
  Deck deck("GROUP\n  MEMBER a\n  INCL& part.dat\n  MEMBER d\nEND\nSAY e\n");
  deck.folder.write("part.dat", "MEMBER b\n\n; only a comment\nMEMBER c");
  deck.read();
  EXPECT_EQ(said(), (std::vector<std::string>{"member a", "member b", "member c", "member d",
                                              "end of group", "e deck.dat:6"}));
  EXPECT_EQ(deck.counts.errors, 0) << deck.console();
}

TEST(GeneralCommands, AReadRunsOnFromTheEndOfAnIncludedFile) {
  Deck deck("INCL& values.dat\n3 4\n");
  deck.folder.write("values.dat", "1\n2");
  // These steps repeat what read() does, but without an owner, so the test can drive the reader
  // call by call.
  deck.primary = std::make_unique<InFile>("deck.dat", deck.folder.path().string() + "/");
  deck.primary->rebaseOnOwnDirectory();
  deck.reader = std::make_unique<Reader>(deck.primary.get(), deck.writer);
  Reader& reader = *deck.reader;
  Key_User general;
  std::string word;
  ASSERT_EQ(reader.readKeyword(word), 1);
  // INCL& is handled from Key_User's general table with a plain Key_User as its owner, which opens
  // values.dat.
  Key_User::ensureKeywordRegistry().find(word)->handleMatch(reader, word, &general);
  double values[3] = {0, 0, 0};
  // A single readReals call takes 1 and 2 from values.dat and then, at that file's end, 3 from
  // deck.dat, writing the "returning" note along the way.
  EXPECT_EQ(reader.readReals(values, 3, 0, 10), 3);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], 3);
  EXPECT_NE(deck.console().find(note("Now returning to file \"deck.dat\"")), std::string::npos);
}

TEST(GeneralCommands, IncludeOfAMissingFileIsFatalAtItsLine) {
  Deck deck("SAY a\n  INCL& missing.dat\nSAY b\n");
  EXPECT_THROW(deck.read(), FatalError);
  EXPECT_EQ(said(), std::vector<std::string>{"a deck.dat:1"});
  // Column 9 is where the file name starts. Two blanks take columns 1 and 2, INCL& takes columns 3
  // to 7 and a blank takes column 8.
  const std::string box =
      "######  FATAL ERROR: Could not open file \"missing.dat\"  ######\n"
      "Problem detected at column 9 of line 2 of the file \"deck.dat\".\n"
      "Most recent line: \"  INCL& missing.dat\".\n"
      "Most recent word: \"INCL\".\n";  // "&" ends a word
  EXPECT_NE(deck.console().find(box), std::string::npos) << deck.console();
  EXPECT_EQ(deck.counts.fatal, 1);
}

TEST(GeneralCommands, EchoSwitchesOnOffAndLeavesOtherWords) {
  struct Case {
    const char* deck;
    const char* echoed;
    int errors;
  };
  // Bare ECHO switches echoing on from its own line, and ECHO NO is itself echoed before echoing
  // stops. MAYBE is no switch word: ECHO behaves as bare ECHO and the deck counts one error.
  const Case cases[] = {
      {"SAY a\nECHO\nSAY b\n! note\n", "00002:  ECHO\n00003:  SAY b\n00004:  ! note\n", 0},
      {"ECHO ON\nSAY b\nECHO OFF\nSAY c\n", "00001:  ECHO ON\n00002:  SAY b\n00003:  ECHO OFF\n",
       0},
      {"ECHO\nECHO NO\nSAY c\n", "00001:  ECHO\n00002:  ECHO NO\n", 0},
      {"ECHO MAYBE\nSAY c\n", "00001:  ECHO MAYBE\n00002:  SAY c\n", 1},
  };
  for (const Case& c : cases) {
    Deck deck(c.deck);
    deck.read();
    // The echo goes to the standard output file only, between the notes.
    std::string echoed;
    std::istringstream lines(deck.outputText.str());
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 5 && line[5] == ':') echoed += line + "\n";
    EXPECT_EQ(echoed, c.echoed) << c.deck;
    // No echoed line may appear on the console.
    EXPECT_EQ(deck.console().find("00001:"), std::string::npos);
    EXPECT_EQ(deck.counts.errors, c.errors) << c.deck;
  }
}

TEST(GeneralCommands, TabsTakesOneToOneHundredColumns) {
  struct Case {
    const char* deck;
    int width;
    const char* warning;  // a line of the warning box, or ""
  };
  // A width of 0 is raised to 1 and 150 is lowered to 100, each with a warning, and 2.5 is
  // truncated. A bare TABS takes its value from the next line, and when that line starts with a
  // word (SAY) the width ends up 100 with no warning.
  const Case cases[] = {
      {"TABS 8\nSAY x\n", 8, ""},
      {"TABS\n  7\nSAY x\n", 7, ""},
      {"TABS 0\n", 1, "The input value 0 was replaced by 1."},
      {"TABS 150\n", 100, "The input value 150 was replaced by 100."},
      {"TABS 2.5\n", 2, "The value 2.5 was truncated to 2."},
      {"TABS\nSAY x\n", 100, ""},
  };
  for (const Case& c : cases) {
    Deck deck(c.deck);
    deck.read();
    EXPECT_EQ(deck.reader->current().tabWidth(), c.width) << c.deck;
    EXPECT_EQ(deck.counts.warnings, *c.warning ? 1 : 0) << c.deck;
    // For the cases without a warning, find("") returns 0, so this check always holds for them.
    EXPECT_NE(deck.console().find(c.warning), std::string::npos) << deck.console();
  }
  Deck tabbed("TABS 4\n\tSAY x\n");
  tabbed.read();
  // With tabs of 4, the TAB moves to column 5. SAY then takes columns 5 to 7, a blank takes column
  // 8 and "x" starts at column 9.
  EXPECT_EQ(tabbed.reader->current().tokenStart, 9u);  // "x" after a TAB to column 4
}

// A definition applies only to lines after its own. Names match whatever their case (?Empty? finds
// EMPTY), and an empty value removes its name ("a?Empty?b" gives "ab").
TEST(GeneralCommands, DefinitionsSubstituteInLaterLinesOfEveryFile) {
  Deck deck(
      "DEF& greeting hello-?WHO?\n"
      "DEF& who \"big world\"\n"
      "DEF& EMPTY\n"
      "SAY \"?greeting?\"\n"
      "SAY a?Empty?b\n"
      "INCL& ?file?.dat\n");
  // FILE is never defined, so the INCL& name is left as written and the file is literally named
  // "?file?.dat". The DEF& inside that file replaces WHO for the lines after it.
  deck.folder.write("?file?.dat", "DEF& who again\nSAY ?who?\n");
  deck.read();
  // The greeting's value names WHO (undefined when the greeting was read, so it stayed): it is
  // expanded in the next pass.
  EXPECT_EQ(said(), (std::vector<std::string>{"hello-big world deck.dat:4", "ab deck.dat:5",
                                              "again ?file?.dat:2"}));
}

}  // namespace
