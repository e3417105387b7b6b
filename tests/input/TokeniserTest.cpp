#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <streambuf>
#include <string>
#include <vector>

#include "input/FileReader.h"
#include "input/Reader.h"
#include "InputHarness.h"

namespace {

using inputtest::Input;

// Runs reads over a text: w readWord, s readString, r readReal (default 7 each time), k
// readKeyword; u puts the last token back and shows nothing. Each read shows as [text] or a
// number; a read without a value shows its result as <0> or <-1>, and "/" after it when a record
// end was met.
std::string readsIn(Input& input, const std::string& kinds) {
  Reader& reader = *input.reader;
  std::string shown;
  for (char kind : kinds) {
    if (kind == 'u') {
      reader.unreadToken();
      continue;
    }
    std::string value;
    double number = 7;
    int result = 0;
    switch (kind) {
      case 'w': result = reader.readWord(value); break;
      case 's': result = reader.readString(value); break;
      case 'k': result = reader.readKeyword(value); break;
      case 'r': result = reader.readReal(number, -1e300, 1e300); break;
      default: ADD_FAILURE() << "unknown read " << kind;
    }
    if (!shown.empty()) shown += ' ';
    if (result <= 0) {
      shown.append("<").append(std::to_string(result)).append(">");
      if (reader.current().status & FileReader::recordEnded) shown += "/";
    } else if (kind == 'r') {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", number);
      shown += buffer;
    } else {
      shown += "[" + value + "]";
    }
  }
  return shown;
}

std::string reads(const std::string& text, const std::string& kinds) {
  Input input(text);
  return readsIn(input, kinds);
}

struct TokenCase {
  const char* text;
  const char* kinds;
  const char* expected;
};

TEST(Tokeniser, SplitsFieldsAsTheInputLanguageSays) {
  const TokenCase cases[] = {
      // Separators: a second comma makes an empty field; a line break counts like a comma.
      {"a,,b", "www", "[a] [] [b]"},
      {"a, ,b", "www", "[a] [] [b]"},
      {"a,\n,b", "www", "[a] [] [b]"},
      {"a,,,b", "wwww", "[a] [] [] [b]"},
      {"a,\nb", "ww", "[a] [b]"},
      {"a = b", "ww", "[a] [b]"},
      {"a:b", "ww", "[a] [b]"},
      {"a & = b", "ww", "[a] [b]"},
      // Words keep - . # * /; ( and a quote end them.
      {"N2/CO2 C7-PLUS n-C10 A(B)", "wwwww", "[N2/CO2] [C7-PLUS] [n-C10] [A] [B]"},
      {"\"Hello\" x", "ww", "[Hello] [x]"},
      // A word a quote opens runs to the closing quote: "&", blanks and all, a doubled quote
      // standing for one. A quote inside a word still ends it.
      {"'%#&' x", "ww", "[%#&] [x]"},
      {"'my oil' \"it''s\" 'a''b'", "www", "[my oil] [it''s] [a'b]"},
      {"x='a&b',c", "www", "[x] [a&b] [c]"},
      {"'open & on", "w", "[open & on]"},
      {"O'Brien x", "www", "[O] [Brien] [x]"},
      {"\xE9t\xE9 x", "ww", "[\xE9t\xE9] [x]"},
      // Record ends, comments to the end of a line, comment lines.
      {"x / y\nz", "www", "[x] <0>/ [z]"},
      {"x ; note\ny", "ww", "[x] [y]"},
      {"; only a comment\ny", "w", "[y]"},
      {"! c\n# c\n* c\n: c\n-- c\n== c\n-x\n=y", "ww", "[-x] [y]"},
      {"x", "ww", "[x] <-1>"},
      // Keywords skip record ends between commands.
      {"/\n/ x\n y", "k", "[y]"},
      // Strings: quotes keep blanks and commas, a doubled quote stands for one.
      {"'it''s, here' next", "ss", "[it's, here] [next]"},
      {"\"a b\",c", "ss", "[a b] [c]"},
      {"\"open to the end", "s", "[open to the end]"},
      {"a,b;c", "s", "[a,b;c]"},
      // TAB fields: up to the next TAB; open double quotes keep a TAB.
      {"\tone\t\"two\tthree\"\t\tfour", "ssss", "[one] [two\tthree] [] [four]"},
      {"\t\"say \"\"hi\"\"\"\tx", "ss", "[say \"hi\"] [x]"},
      // Numbers, repeats and empty fields.
      {"1 -2.5 +3e2 1.5d-3 1.5D+1 5. .5", "rrrrrrr", "1 -2.5 300 0.0015 15 5 0.5"},
      {"3*2.5 9", "rrrr", "2.5 2.5 2.5 9"},
      {"2* 9", "rrr", "7 7 9"},
      {"1,,3", "rrr", "1 7 3"},
      {"1,2,\n,4", "rrrr", "1 2 7 4"},
      {"1 2 / 9\n4", "rrrr", "1 2 <0>/ 4"},
      {"12%", "rw", "12 [%]"},
      // Not numbers: they stay to be read as words.
      {"0*5", "rw", "<0> [0*5]"},
      {"2**3", "rw", "<0> [2**3]"},
      {"NAN", "rw", "<0> [NAN]"},
      {"INF", "rw", "<0> [INF]"},
      {"infinity", "rw", "<0> [infinity]"},
      {"0x1A", "rw", "<0> [0x1A]"},
      {"1e999", "rw", "<0> [1e999]"},
      {"1e", "rw", "<0> [1e]"},
      {"1.2.3", "rw", "<0> [1.2.3]"},
      {"3*abc", "rw", "<0> [3*abc]"},
      {"-", "rw", "<0> [-]"},
  };
  for (const TokenCase& c : cases)
    EXPECT_EQ(reads(c.text, c.kinds), c.expected) << "input: " << c.text;
}

TEST(Tokeniser, TwelveEmptyFieldsLeaveTwelveDefaults) {
  Input input("12* 5");
  double values[13];
  for (double& v : values) v = -1;
  EXPECT_EQ(input.reader->readReals(values, 13, -10, 10), 13);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(values[i], -1) << i;
  EXPECT_EQ(values[12], 5);
}

TEST(Tokeniser, HugeRepeatCountIsSkippedAtOnce) {
  // Drained one value at a time, this would take hours.
  Input input("KEY 99999999999*1.5 99999999999999999999999* 2 NEXT");
  std::string word;
  ASSERT_EQ(input.reader->readWord(word), 1);
  input.reader->skipNumbers();
  ASSERT_EQ(input.reader->readWord(word), 1);
  EXPECT_EQ(word, "NEXT");
}

TEST(Tokeniser, ARunIsReadWithItsCountInOneRead) {
  struct Case {
    std::string text;
    double value;
    std::int64_t count;
  };
  const Case cases[] = {
      {"2.5 NEXT", 2.5, 1},
      {"3*2.5 NEXT", 2.5, 3},
      {"1000000000000000000*0 NEXT", 0, 1000000000000000000},
      // Beyond 64 bits the count saturates.
      {"99999999999999999999999*1 NEXT", 1, INT64_MAX},
      // Empty fields keep the value passed in.
      {"4* NEXT", -7, 4},
      {"9223372036854775807* NEXT", -7, INT64_MAX},
  };
  for (const Case& c : cases) {
    Input input(c.text);
    double value = -7;
    std::int64_t count = 0;
    ASSERT_EQ(input.reader->readRealRun(value, count, -10, 10), 1) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(input.nextWord(), "NEXT") << c.text;
  }
  // After one value of a repeat has been read, the run is what is left of it.
  Input input("5*1");
  double value = 0;
  std::int64_t count = 0;
  ASSERT_EQ(input.reader->readReal(value, 0, 10), 1);
  ASSERT_EQ(input.reader->readRealRun(value, count, 0, 10), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(input.reader->readRealRun(value, count, 0, 10), -1);
  EXPECT_EQ(count, 0);
}

TEST(Tokeniser, SkipNumbersCrossesLinesAndRecordEndsButNotWords) {
  Input input("1 2 /\n3, ,4\n5*\nWORD 6");
  input.reader->skipNumbers();
  std::string word;
  ASSERT_EQ(input.reader->readWord(word), 1);
  EXPECT_EQ(word, "WORD");
}

TEST(Tokeniser, UnreadTokenGivesTheSameTokenAgain) {
  Input input("alpha,\n,beta 3*4");
  Reader& reader = *input.reader;
  std::string word;
  ASSERT_EQ(reader.readWord(word), 1);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "");  // the line break and the comma make an empty field
  reader.unreadToken();
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "");
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "beta");
  reader.unreadToken();
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "beta");
  double value = 0;
  ASSERT_EQ(reader.readReal(value, 0, 10), 1);
  reader.unreadToken();
  int delivered = 0;
  while (reader.readReal(value, 0, 10) > 0) ++delivered;
  EXPECT_EQ(delivered, 3);
}

TEST(Tokeniser, LineBudgetLimitsReadsToTheLinesAllowed) {
  Input input("A B\nC\nD");
  Reader& reader = *input.reader;
  std::string word;
  ASSERT_EQ(reader.readWord(word), 1);
  reader.setLineBudget(0);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "B");
  EXPECT_EQ(reader.readWord(word), 0);
  EXPECT_EQ(word, "");
  EXPECT_TRUE(reader.current().status & FileReader::budgetExhausted);
  EXPECT_EQ(reader.readKeyword(word), 0);
  reader.setLineBudget(1);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "C");
  EXPECT_EQ(reader.readWord(word), 0);
  reader.setLineBudget(-1);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "D");
}

TEST(Tokeniser, ColumnsCountTabStopsAndLinesCountFromOne) {
  Input input("\n\tX\n  YZ");
  Reader& reader = *input.reader;
  std::string word;
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(reader.current().lineNo, 2);
  EXPECT_EQ(reader.current().tokenStart, 101u);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(reader.current().lineNo, 3);
  EXPECT_EQ(reader.current().tokenStart, 3u);
  EXPECT_EQ(reader.current().tokenEnd, 4u);
}

TEST(Tokeniser, TabWidthAppliesToLinesReadAfterItChanges) {
  Input input("A\n\tB\tC");
  Reader& reader = *input.reader;
  std::string word;
  ASSERT_EQ(reader.readWord(word), 1);
  reader.current().setTabWidth(8);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(reader.current().tokenStart, 9u);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(reader.current().tokenStart, 17u);
}

// Columns count characters, not bytes: a name typed with Ä or € once moved every value after
// it one or two columns to the right. A byte that starts no well-formed UTF-8 sequence (a lone
// continuation byte, a sequence cut short, an overlong form, a surrogate, a code point past
// U+10FFFF) is a character of its own, as a Latin-1 editor shows it; no byte is skipped. Text
// put in by a definition still stands at its name's columns.
TEST(Tokeniser, ColumnsCountCharactersNotBytes) {
  struct Case {
    const char* line;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columns;  // first and last, per word
  };
  const Case cases[] = {
      {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84  100", {{1, 4}, {7, 9}}},  // ÄÄÄÄ
      {"\xE2\x82\xAC\xE2\x82\xAC 1", {{1, 2}, {4, 4}}},              // €€
      {"\xF0\x9D\x84\x9Ex 1", {{1, 2}, {4, 4}}},                      // a 4-byte character
      {"\xC3\x84\tX \xE2\x82\xAC\tY", {{1, 1}, {9, 9}, {11, 11}, {17, 17}}},  // tabs after
      {"\x80\xBF 1", {{1, 2}, {4, 4}}},              // lone continuation bytes
      {"\xE2\x82 1", {{1, 2}, {4, 4}}},              // cut short before a blank
      {"A \xE2\x82", {{1, 1}, {3, 4}}},              // cut short by the end of the line
      {"\xF0\x9F\x98x 1", {{1, 4}, {6, 6}}},          // 4-byte sequence cut short
      {"\xC3\xA9\xA9 1", {{1, 2}, {4, 4}}},           // é and a stray continuation byte
      {"\xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xF5 1",
       {{1, 2}, {4, 6}, {8, 11}, {13, 13}, {15, 15}}},  // overlong, surrogate, too large, F5
  };
  const auto columnsOf = [](Input& input) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columns;
    std::string word;
    while (input.reader->readWord(word) > 0)
      columns.emplace_back(input.file().tokenStart, input.file().tokenEnd);
    return columns;
  };
  for (const Case& c : cases) {
    Input input(c.line);
    input.file().setTabWidth(8);
    EXPECT_EQ(columnsOf(input), c.columns) << c.line;
  }
  Input input("\xE2\x82\xAC ?N? 7");
  input.reader->input.define("n", "\xC3\x84\xC3\x84 5");
  EXPECT_EQ(columnsOf(input), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                  {1, 1}, {3, 5}, {3, 5}, {7, 7}}));
}

// Columns count what an editor shows: an East Asian wide or full-width character takes two, a
// combining mark or a zero-width joiner none (it shows on the character before it and takes
// that character's column). A name of four "油" once moved its row's values four columns left,
// where the molecular weight was read as part of the name.
TEST(Tokeniser, ColumnsCountDisplayWidths) {
  struct Case {
    const char* line;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columns;  // first and last, per word
  };
  const Case cases[] = {
      {"\xE6\xB2\xB9\xE6\xB2\xB9\xE6\xB2\xB9\xE6\xB2\xB9  120", {{1, 7}, {11, 13}}},
      {"\xEF\xBC\xAE\xEF\xBC\xA3\xEF\xBC\x91 1", {{1, 5}, {8, 8}}},  // ＮＣ１
      {"\xED\x95\x9C\xEA\xB5\xAD 1", {{1, 3}, {6, 6}}},                  // 한국
      {"\xF0\x9F\x98\x80 1", {{1, 1}, {4, 4}}},                            // an emoji
      {"e\xCC\x81 x", {{1, 1}, {3, 3}}},                  // e and a combining acute
      {"a\xE2\x80\x8D" "b 1", {{1, 2}, {4, 4}}},          // a zero-width joiner
      {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB 1", {{1, 1}, {4, 4}}},  // conjoining jamo
      {"\xE6\xB2\xB9\tX \xE6\xB2\xB9\tY", {{1, 1}, {9, 9}, {11, 11}, {17, 17}}},  // tabs
      // Format controls take no column: a bidirectional override inside a word, an isolate
      // that starts one (the word stands where its letters show), a flag's tag characters.
      {"a\xE2\x80\xAE" "bc\xE2\x80\xAC 1", {{1, 3}, {5, 5}}},
      {"x \xE2\x81\xA6" "ab\xE2\x81\xA9 1", {{1, 1}, {3, 4}, {6, 6}}},
      {"\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xBF 1",
       {{1, 1}, {4, 4}}},
  };
  for (const Case& c : cases) {
    Input input(c.line);
    input.file().setTabWidth(8);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columns;
    std::string word;
    while (input.reader->readWord(word) > 0)
      columns.emplace_back(input.file().tokenStart, input.file().tokenEnd);
    EXPECT_EQ(columns, c.columns) << c.line;
  }
}

// A quote not closed on its line is an error at the quote; the text is still taken up to the end
// of the line, and a look ahead that meets the same quote again does not repeat the box. It once
// passed without a word: MIX 'FEED 0.5 0.2 0.3 defined a mixture of that name and no amounts.
// An empty quoted word is a word, where its quotes once vanished as two separators and the next
// word took its place.
TEST(Tokeniser, QuotesNotClosedOnTheirLineAreErrorsAndEmptyQuotesAWord) {
  struct Case {
    const char* text;
    const char* kinds;
    const char* expected;
    const char* box;  // the console's text, empty for none
  };
  const Case cases[] = {
      {"MIX 'FEED 0.5 0.2\nX", "ww", "[MIX] [FEED 0.5 0.2]",
       "\n######  ERROR: Quote not closed on its line  ######\n"
       "Problem detected at column 5 of line 1 of the standard input.\n"
       "Most recent line: \"MIX 'FEED 0.5 0.2\".\n"
       "The text after it was taken up to the end of the line.\n"},
      {"A\nTITLE \"open x", "rwws", "<0> [A] [TITLE] [open x]",
       "\n######  ERROR: Quote not closed on its line  ######\n"
       "Problem detected at column 7 of line 2 of the standard input.\n"
       "Most recent line: \"TITLE \"open x\".\n"
       "The text after it was taken up to the end of the line.\n"},
      {"\t'one two", "s", "[one two]",
       "\n######  ERROR: Quote not closed on its line  ######\n"
       "Problem detected at column 101 of line 1 of the standard input.\n"
       "Most recent line: \"\t'one two\".\n"
       "The text after it was taken up to the end of the line.\n"},
      // Read again after a look ahead: one box.
      {"'open", "wuw", "[open] [open]",
       "\n######  ERROR: Quote not closed on its line  ######\n"
       "Problem detected at column 1 of line 1 of the standard input.\n"
       "Most recent line: \"'open\".\n"
       "The text after it was taken up to the end of the line.\n"},
      {"'' x", "ww", "[] [x]", ""},
      {"a,'',b", "www", "[a] [] [b]", ""},
      {"MIX \"\"\nFEED", "www", "[MIX] [] [FEED]", ""},
      {"'a' ''", "www", "[a] [] <-1>", ""},
      // Nor does a number pass over one, where it would vanish (MIX FEED 1 '' lost its name):
      // it is no number, and stays to be read as a word. A doubled quote inside a word is no
      // empty word.
      {"'' 5", "rwr", "<0> [] 5", ""},
      {"'it''s' ''''", "ww", "[it's] <-1>", ""},
  };
  for (const Case& c : cases) {
    Input input(c.text);
    EXPECT_EQ(readsIn(input, c.kinds), c.expected) << c.text;
    EXPECT_EQ(input.consoleText.str(), c.box) << c.text;
  }
}

// A line has a bound far above any deck: a line past it is an error at its line that quotes only
// its start, and nothing more of that input is read, however much of it there is. A line just
// at the bound is read whole.
TEST(Tokeniser, ALineLongerThanTheBoundEndsItsInput) {
  const std::size_t limit = LineScanner::maximumLineLength;
  {
    Input input("A\n" + std::string(limit - 1, 'b') + "c\nD");
    EXPECT_EQ(input.nextWord(), "A");
    EXPECT_EQ(input.nextWord(), std::string(limit - 1, 'b') + "c");
    EXPECT_EQ(input.nextWord(), "D");
    EXPECT_EQ(input.consoleText.str(), "");
  }
  Input input("A\n" + std::string(limit, 'b') + "c\nD");
  EXPECT_EQ(input.nextWord(), "A");
  std::string word;
  EXPECT_EQ(input.reader->readWord(word), -1);
  EXPECT_EQ(input.consoleText.str(),
            "\n######  ERROR: Input line longer than 1048576 characters  ######\n"
            "Problem detected at line 2 of the standard input.\n"
            "The line begins \"" + std::string(LineScanner::shownStartLength, 'b') + "\".\n"
            "The rest of the standard input was not read.\n");
  EXPECT_EQ(input.counts.errors, 1);
}

// An input that never ends its line (a device such as /dev/zero): it is read no further than the
// bound, where it was once read until memory ran out.
TEST(Tokeniser, AnEndlessLineIsReadOnlyUpToTheBound) {
  // Endless as far as a bounded reader can tell; it does end far beyond the bound, so that a
  // reader without one fails the test instead of taking all memory.
  class EndlessLine : public std::streambuf {
  public:
    std::size_t handedOut = 0;

  protected:
    int_type underflow() override {
      if (handedOut >= 64 * LineScanner::maximumLineLength) return traits_type::eof();
      std::fill(std::begin(block), std::end(block), '\0');
      setg(block, block, std::end(block));
      handedOut += sizeof block;
      return traits_type::to_int_type(block[0]);
    }

  private:
    char block[4096];
  };
  mlvtest::Streams streams;
  EndlessLine source;
  InFile in(&source);
  Reader reader(&in, streams.writer);
  std::string word;
  EXPECT_EQ(reader.readWord(word), -1);
  EXPECT_LE(source.handedOut, LineScanner::maximumLineLength + 2 * 4096);
  std::string nuls;
  for (std::size_t i = 0; i < LineScanner::shownStartLength; ++i) nuls += "\\0";
  EXPECT_NE(streams.consoleText.str().find("The line begins \"" + nuls + "\"."),
            std::string::npos)
      << streams.consoleText.str();
  EXPECT_EQ(reader.readWord(word), -1);
  EXPECT_LE(source.handedOut, LineScanner::maximumLineLength + 2 * 4096);
}

TEST(Substitution, DefinedNamesAreReplacedPassByPass) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> definitions;
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {{{"B", "bee"}}, "?A?B?", "?Abee"},
      {{{"b", "bee"}}, "x?b?y ?B?", "xbeey bee"},
      {{{"A", "?B?"}, {"B", "done"}}, "?a?", "done"},
      // One definition, one pass: a value naming itself grows once.
      {{{"X", "?X?x"}}, "?X?", "?X?x"},
      {{{"X", "?X?x"}, {"Y", "y"}}, "?X?", "?X?xx"},
      {{{"E", ""}}, "a?E?b", "ab"},
      {{}, "?A? stays", "?A? stays"},
  };
  for (const Case& c : cases) {
    DefineMap defines;
    for (const auto& [name, value] : c.definitions) {
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      defines[upper] = value;
    }
    LineScanner scanner(&defines);
    scanner.setLine(c.line);
    EXPECT_EQ(scanner.line, c.expected) << c.line;
    EXPECT_EQ(scanner.rawLine, c.line);
    EXPECT_EQ(scanner.startColumns.size(), scanner.line.size() + 1);
  }
}

// A line, character by character with its columns, after passes of substitution made the plain
// way: every pass over the whole line, as many as there are definitions unless one replaces
// nothing.
struct Spelled {
  std::string line;
  std::vector<std::uint32_t> starts, ends;
};

Spelled substitutedPlainly(const DefineMap& defines, const std::string& raw) {
  Spelled s{raw, {}, {}};
  for (std::uint32_t i = 0; i <= raw.size(); ++i) {
    s.starts.push_back(i);
    s.ends.push_back(i);
  }
  for (std::size_t pass = 0; pass < defines.size(); ++pass) {
    Spelled next;
    bool replaced = false;
    std::size_t i = 0;
    while (i < s.line.size()) {
      const std::size_t close = s.line[i] == '?' ? s.line.find('?', i + 1) : std::string::npos;
      std::string name = close == std::string::npos ? "" : s.line.substr(i + 1, close - i - 1);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const auto found = close == std::string::npos ? defines.end() : defines.find(name);
      if (found == defines.end()) {
        next.line += s.line[i];
        next.starts.push_back(s.starts[i]);
        next.ends.push_back(s.ends[i]);
        ++i;
        continue;
      }
      for (char c : found->second) {
        next.line += c;
        next.starts.push_back(s.starts[i]);
        next.ends.push_back(s.ends[close]);
      }
      replaced = true;
      i = close + 1;
    }
    if (!replaced) break;
    next.starts.push_back(s.starts.back());
    next.ends.push_back(s.ends.back());
    s = next;
  }
  return s;
}

// Passes stop once the line comes round to itself: 2,000 definitions and a name that names
// itself 1,000 times on a line once made 2,000 passes over it (11.5 s for 100,000 names), for
// the same line. Names that name each other come round every few passes: the passes left over
// whole rounds are made, and the line is the one all passes make.
TEST(Substitution, PassesEndWhenTheLineComesRoundAgain) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> definitions;
    std::string line;
    std::size_t maximumPasses;
  };
  std::string selfNamed;
  for (int i = 0; i < 1000; ++i) selfNamed += "?A?";
  const Case cases[] = {
      {{{"A", "?A?"}}, selfNamed, 2},
      {{{"A", "?B?"}, {"B", "?A?"}}, "x ?A? y ?B? z", 5},
      {{{"A", "?B?"}, {"B", "?C?"}, {"C", "?A?"}}, "?A?-?B?", 9},
      // A line that grows every pass never comes round: every pass is made.
      {{{"X", "?X?x"}}, "?X?", 500},
      // One that stops changing stops at once.
      {{{"A", "?B?"}, {"B", "done"}}, "?a? ?b?", 3},
  };
  for (const Case& c : cases) {
    for (const std::size_t fillers : {std::size_t{0}, std::size_t{97}, std::size_t{498}}) {
      DefineMap defines;
      for (std::size_t i = 0; i < fillers; ++i) defines.emplace(std::to_string(i) + "F", "f");
      for (const auto& [name, value] : c.definitions) defines[name] = value;
      LineScanner scanner(&defines);
      scanner.setLine(c.line);
      const Spelled expected = substitutedPlainly(defines, c.line);
      EXPECT_EQ(scanner.line, expected.line) << c.line << " with " << fillers;
      EXPECT_EQ(scanner.startColumns, expected.starts) << c.line << " with " << fillers;
      EXPECT_EQ(scanner.endColumns, expected.ends) << c.line << " with " << fillers;
      EXPECT_LE(scanner.substitutionPasses, std::min(c.maximumPasses, defines.size()))
          << c.line << " with " << fillers;
    }
  }
}

TEST(Substitution, SubstitutedTextTakesTheColumnsOfTheName) {
  Input input("DEF& N \"1 2\"\nX ?N? Y");
  Reader& reader = *input.reader;
  reader.input.define("n", "1 2");
  std::string word;
  ASSERT_EQ(reader.readWord(word), 1);  // DEF& (the line was read before the definition)
  reader.current().dropRestOfLine();
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "X");
  double value = 0;
  ASSERT_EQ(reader.readReal(value, 0, 10), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(reader.current().tokenStart, 3u);  // the first "?"
  ASSERT_EQ(reader.readReal(value, 0, 10), 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(reader.current().tokenStart, 3u);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "Y");
  EXPECT_EQ(reader.current().tokenStart, 7u);
}

TEST(Substitution, ALineLongerThanTheLimitIsDropped) {
  const std::size_t limit = LineScanner::maximumExpandedLength;
  DefineMap defines{{"X", std::string(limit - 2, 'a')}, {"Y", "?X??X?"}};
  LineScanner scanner(&defines);
  // Exactly at the limit: kept, every character of the value at the columns of the name.
  scanner.setLine("b?X?c");
  EXPECT_TRUE(scanner.overlongName.empty());
  ASSERT_EQ(scanner.line.size(), limit);
  ASSERT_EQ(scanner.startColumns.size(), limit + 1);
  EXPECT_EQ(scanner.startColumns[1], 1u);
  EXPECT_EQ(scanner.endColumns[limit - 2], 3u);
  EXPECT_EQ(scanner.startColumns[limit - 1], 4u);
  EXPECT_EQ(scanner.startColumns[limit], 5u);
  // One character more, or a second pass that doubles the line, and the line is gone.
  for (const std::string line : {"b?X?cd", "?Y?"}) {
    scanner.setLine(line);
    EXPECT_EQ(scanner.overlongName, "X") << line;
    EXPECT_TRUE(scanner.line.empty()) << line;
    EXPECT_EQ(scanner.rawLine, line);
    EXPECT_EQ(scanner.startColumns.size(), 1u) << line;
  }
  scanner.setLine("short again");
  EXPECT_TRUE(scanner.overlongName.empty());
  EXPECT_EQ(scanner.line, "short again");
}

TEST(Echo, LinesGoToTheStandardOutputFileWithTheirNumbers) {
  Input input("A\nB\n! comment\nC\nD");
  Reader& reader = *input.reader;
  std::string word;
  ASSERT_EQ(reader.readWord(word), 1);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(reader.current().setEcho(1), 0);  // echoes line 2 at once
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(word, "C");
  reader.current().setEcho(0);
  ASSERT_EQ(reader.readWord(word), 1);
  EXPECT_EQ(input.outputText.str(), "00002:  B\n00003:  ! comment\n00004:  C\n");
  EXPECT_EQ(input.consoleText.str(), "");
}

}  // namespace
