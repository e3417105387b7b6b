// The display columns of characters: the columns an editor or a terminal with a fixed-width font
// gives them, whatever the locale.
#include <gtest/gtest.h>

#include <string>

#include "base/StringUtils.h"

namespace {

// East Asian Width W and F take two columns, combining marks and zero-width characters none,
// everything else (a byte that is no UTF-8 too) one: a table typed with "油" once lost a column
// per character, and a name with a combining accent gained one.
TEST(DisplayWidth, CountsTheColumnsAnEditorShows) {
  struct Case {
    const char* text;
    std::size_t columns;
    const char* what;
  };
  const Case cases[] = {
      {"", 0, "nothing"},
      {"C7+", 3, "ASCII"},
      {"\xC3\x84than", 5, "a Latin letter of two bytes"},
      {"\xE2\x82\xAC", 1, "the euro sign, three bytes, narrow"},
      {"\xE6\xB2\xB9", 2, "U+6CB9, a CJK ideograph"},
      {"\xE6\xB2\xB9\xE7\x94\xB0", 4, "two ideographs"},
      {"\xEF\xBC\xA3\xEF\xBC\x91", 4, "U+FF23 U+FF11, full-width forms"},
      {"\xEF\xBD\xA1", 1, "U+FF61, a half-width form"},
      {"\xED\x95\x9C\xEA\xB5\xAD", 4, "U+D55C U+AD6D, Hangul syllables"},
      {"\xE3\x81\x82", 2, "U+3042, hiragana"},
      {"\xE3\x80\x80", 2, "U+3000, the ideographic space"},
      {"\xF0\x9F\x98\x80", 2, "U+1F600, an emoji"},
      {"\xF0\xA0\x80\x80", 2, "U+20000, an ideograph beyond the BMP"},
      {"e\xCC\x81", 1, "e and U+0301, a combining acute accent"},
      {"a\xE2\x80\x8D" "b", 2, "a zero-width joiner"},
      {"\xEF\xBB\xBF", 0, "U+FEFF inside a line"},
      // Format controls take no column, as in a terminal: they once took one each, and a NOTE
      // frame around eight of them came out eight columns short.
      {"a\xE2\x80\xAE" "b\xE2\x80\xAC", 2, "U+202E and U+202C, a bidirectional override"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAD", 0, "U+202A, U+202B, U+202D, embeddings"},
      {"\xE2\x81\xA6" "ab\xE2\x81\xA9", 2, "U+2066 and U+2069, an isolate"},
      {"\xE2\x81\xA7\xE2\x81\xA8", 0, "U+2067 and U+2068, isolates"},
      {"\xD8\x9C" "1", 1, "U+061C, the Arabic letter mark"},
      {"\xE2\x81\xA2\xE2\x81\xA4", 0, "U+2062 and U+2064, invisible operators"},
      {"\xE2\x80\x8B\xE2\x80\x8E", 0, "U+200B and U+200E, a zero-width space and a mark"},
      {"\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5"
       "\xF3\xA0\x81\xAE\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF",
       2, "a flag emoji: U+1F3F4 and six tag characters (U+E0020 to U+E007F)"},
      {"\xF3\xA0\x80\x81", 0, "U+E0001, the language tag"},
      {"\xEF\xBF\xB9", 0, "U+FFF9, an interlinear annotation anchor"},
      // As glibc's wcwidth and terminals show them: the soft hyphen and the signs that span the
      // digits after them take a column.
      {"\xC2\xAD", 1, "U+00AD, the soft hyphen"},
      {"\xD8\x80" "12", 3, "U+0600, the Arabic number sign"},
      {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2, "a Hangul syllable of three conjoining jamo"},
      {"\xE3\x81\x8B\xE3\x82\x99", 2, "U+304B and U+3099, a combining voiced mark"},
      {"\xF0\x9D\x84\x9E", 1, "U+1D11E, four bytes, narrow"},
      {"\xFF\x80 ", 3, "bytes that are no UTF-8, one column each"},
      {"\xE6\xB2", 2, "an ideograph cut short: two stray bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text), c.columns) << c.what;
}

// A name is cut between two characters, never inside one and never through half of a wide one,
// so that a report cut to its columns stays valid UTF-8 with every column accounted for.
TEST(DisplayWidth, CutsKeepWholeCharactersAndTheirMarks) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string expected;
  };
  const std::string oil = "\xE6\xB2\xB9";  // two columns
  const std::string acute = "\xCC\x81";    // none
  const std::string pop = "\xE2\x80\xAC";  // U+202C, none
  const std::string han = "\xED\x95\x9C";  // U+D55C, a Hangul syllable, two columns
  const Case cases[] = {
      {oil + oil + "A", 3, oil},
      {oil + oil + "A", 4, oil + oil},
      {oil + oil + "A", 5, oil + oil + "A"},
      {"A" + oil, 2, "A"},
      {"e" + acute + "x", 1, "e" + acute},
      {"ab" + pop + "c", 2, "ab" + pop},
      {"plain", 9, "plain"},
      {"", 3, ""},
      {oil, 0, ""},
      {han + han + han + han + han + han + han + han + han, 9, han + han + han + han},
      {han + han + han + han + han + han + han + han + han, 15,
       han + han + han + han + han + han + han},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutToColumns(c.text, c.columns), c.expected) << c.text << " " << c.columns;
    EXPECT_EQ(c.text.substr(0, leadingColumnBytes(c.text, c.columns)), c.expected)
        << c.text << " " << c.columns;
  }
}

// Fields of names line up on screen: a name of wide characters is padded by the columns it
// shows, not by its characters or bytes; a text wider than its field is never cut by padding.
TEST(DisplayWidth, PaddingFillsTheFieldByDisplayColumns) {
  struct Case {
    std::string text;
    std::size_t columns;
    Alignment alignment;
    std::string expected;
  };
  const std::string oil = "\xE6\xB2\xB9";
  const Case cases[] = {
      {oil + oil, 6, Alignment::left, oil + oil + "  "},
      {oil + oil, 6, Alignment::right, "  " + oil + oil},
      {oil + oil, 7, Alignment::centre, "  " + oil + oil + " "},
      {"e\xCC\x81t\xC3\xA9", 6, Alignment::left, "e\xCC\x81t\xC3\xA9   "},
      {"a\xE2\x80\xAE" "b", 4, Alignment::right, "  a\xE2\x80\xAE" "b"},
      {"C1", 6, Alignment::left, "C1    "},
      {"ab", 5, Alignment::centre, "  ab "},
      {"longer than the field", 3, Alignment::right, "longer than the field"},
      {oil + oil, 3, Alignment::left, oil + oil},
      {"", 2, Alignment::centre, "  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(padToColumns(c.text, c.columns, c.alignment), c.expected) << c.text;
    std::string line = "N2";
    appendPadded(line, c.text, c.columns, c.alignment);
    EXPECT_EQ(line, "N2" + c.expected) << c.text;
  }
  std::string line;
  appendPadded(line, "7", 3, Alignment::right, ';');
  EXPECT_EQ(line, ";;7");
}

}  // namespace
