// The display columns of characters: the columns an editor or a terminal with a fixed-width font
// gives them, whatever the locale.
#include <gtest/gtest.h>

#include <string>

#include "base/NumberText.h"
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
      {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 2, "a Hangul syllable of three conjoining jamo"},
      {"\xE3\x81\x8B\xE3\x82\x99", 2, "U+304B and U+3099, a combining voiced mark"},
      {"\xF0\x9D\x84\x9E", 1, "U+1D11E, four bytes, narrow"},
      {"\xFF\x80 ", 3, "bytes that are no UTF-8, one column each"},
      {"\xE6\xB2", 2, "an ideograph cut short: two stray bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text), c.columns) << c.what;
}

TEST(DisplayWidth, LeadingColumnsKeepWholeCharactersAndTheirMarks) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string expected;
  };
  const std::string oil = "\xE6\xB2\xB9";  // two columns
  const std::string acute = "\xCC\x81";    // none
  const Case cases[] = {
      {oil + oil + "A", 3, oil},
      {oil + oil + "A", 4, oil + oil},
      {oil + oil + "A", 5, oil + oil + "A"},
      {"A" + oil, 2, "A"},
      {"e" + acute + "x", 1, "e" + acute},
      {"plain", 9, "plain"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text.substr(0, leadingColumnBytes(c.text, c.columns)), c.expected)
        << c.text << " " << c.columns;
}

// Fields of names line up on screen: a name of wide characters is padded by the columns it
// shows, not by its characters or bytes.
TEST(DisplayWidth, AlignedTextIsPaddedByDisplayColumns) {
  struct Case {
    std::string text;
    bool left;
    std::string expected;
  };
  const Case cases[] = {
      {"\xE6\xB2\xB9\xE6\xB2\xB9", true, "\xE6\xB2\xB9\xE6\xB2\xB9  |"},
      {"\xE6\xB2\xB9\xE6\xB2\xB9", false, "  \xE6\xB2\xB9\xE6\xB2\xB9|"},
      {"e\xCC\x81t\xC3\xA9", true, "e\xCC\x81t\xC3\xA9   |"},
      {"C1", true, "C1    |"},
  };
  for (const Case& c : cases) {
    std::string line;
    appendAligned(line, c.text, 6, c.left);
    EXPECT_EQ(line + "|", c.expected) << c.text;
  }
}

}  // namespace
