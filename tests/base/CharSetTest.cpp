/*
 * Checks the CharClassSets byte sets against the C library's classification for all 256 byte
 * values, the token ends that the word and number sets give, compareNoCase, ranged case
 * conversion, the UTF-8-safe cut of leadingText, and the machine constants. wordAt and numberAt
 * scan with the sets the way a tokeniser would.
 */
#include "base/CharSet.h"
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

using Sets = CharClassSets;

// The sets against the C library's classification in the default locale.
TEST(CharClassSets, MatchTheLibraryClassification) {
  const std::string notWordSeparators = "%+-.?_~";
  const std::string notNumberTerminators = "*+-.";
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters count as whitespace here, as well as the characters isspace accepts.
    const bool space = std::isspace(c) || std::iscntrl(c);
    const bool punct = std::ispunct(c) != 0;
    const char ch = static_cast<char>(c);
    const bool inList = c != 0;  // find would match the terminating zero
    // Word separators are whitespace and all punctuation except the characters in
    // notWordSeparators, so "C7-PLUS" and "N-C10" stay whole words.
    const bool wordSep = space || (punct && !(inList && notWordSeparators.find(ch) != std::string::npos));
    EXPECT_EQ(Sets::whitespaceChars.contains(byte), space) << c;
    EXPECT_EQ(Sets::wordSeparatorChars.contains(byte), wordSep) << c;
    // String separators are the word separators less tab and the two quote characters.
    EXPECT_EQ(Sets::stringSeparatorChars.contains(byte),
              wordSep && c != '\t' && c != '"' && c != '\'')
        << c;
    // Word terminators are the word separators less '#', '*' and '/', which can therefore appear
    // inside a word, as in "a#b*c/d".
    EXPECT_EQ(Sets::wordTerminatorChars.contains(byte),
              wordSep && c != '#' && c != '*' && c != '/')
        << c;
    // Number terminators leave out '*', '+', '-' and '.', so a repeat count such as "3*2.5" and an
    // exponent such as "1.5e+3" each read as one number.
    EXPECT_EQ(Sets::numberTerminatorChars.contains(byte),
              space || (punct && !(inList && notNumberTerminators.find(ch) != std::string::npos)))
        << c;
    EXPECT_EQ(Sets::fieldSeparatorChars.contains(byte),
              inList && std::string("&,:=@|").find(ch) != std::string::npos)
        << c;
  }
}

// Where a token stops, as the tokeniser will use the sets.
std::string wordAt(const std::string& text) {
  std::size_t end = 0;
  // Stops at the first whitespace or word terminator; for "FLASH(1)" that is the '(' at index 5.
  while (end < text.size() && !Sets::whitespaceChars.contains(text[end]) &&
         !Sets::wordTerminatorChars.contains(text[end]))
    ++end;
  return text.substr(0, end);
}

std::string numberAt(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && !Sets::numberTerminatorChars.contains(text[end])) ++end;
  return text.substr(0, end);
}

TEST(CharClassSets, TokenBoundaries) {
  EXPECT_EQ(wordAt("C7-PLUS rest"), "C7-PLUS");
  EXPECT_EQ(wordAt("N-C10,"), "N-C10");
  EXPECT_EQ(wordAt("FLASH(1)"), "FLASH");
  EXPECT_EQ(wordAt("a#b*c/d e"), "a#b*c/d");
  EXPECT_EQ(wordAt("caf\xc3\xa9 x"), "caf\xc3\xa9");  // bytes 128-255 are word characters
  EXPECT_EQ(numberAt("1.5e+3 psia"), "1.5e+3");
  EXPECT_EQ(numberAt("3*2.5/"), "3*2.5");
  EXPECT_EQ(numberAt("12%"), "12");
  EXPECT_EQ(numberAt("7_"), "7");
  // -1 as an int, the value a stream buffer returns at end of input, is in no set.
  EXPECT_FALSE(Sets::whitespaceChars.contains(-1));  // end of file from a stream buffer
  EXPECT_TRUE(Sets::whitespaceChars.contains(int{'\n'}));
}

TEST(CompareNoCase, EqualityOrderAndNulls) {
  const char* name = "alias";
  EXPECT_EQ(compareNoCase("ALIAS", "alias"), 0);
  EXPECT_LT(compareNoCase("abc", "abd"), 0);
  EXPECT_GT(compareNoCase("abd", "ABC"), 0);
  EXPECT_LT(compareNoCase("ab", "abc"), 0);
  EXPECT_EQ(compareNoCase(name, name), 0);
  EXPECT_EQ(compareNoCase(nullptr, nullptr), 0);
  // A null pointer sorts before any string, with -256 and 256 as the results, and two nulls
  // compare equal.
  EXPECT_EQ(compareNoCase(nullptr, "x"), -256);
  EXPECT_EQ(compareNoCase("x", nullptr), 256);
  // The result is the difference after folding to upper case, 'A' - 'B', not 'a' - 'B'.
  EXPECT_EQ(compareNoCase("a", "B"), 'A' - 'B');
}

TEST(CaseConversion, ConvertsOnlyTheGivenRange) {
  struct Case {
    std::size_t pos, count;
    const char* upper;
  };
  // A start at the end of the string (7 of 7) changes nothing, a count that runs past the end is
  // clipped, a count of 0 changes nothing, and npos converts the whole string.
  for (const Case& c : {Case{2, 3, "abCDEfg"}, Case{7, 3, "abcdefg"}, Case{5, 10, "abcdeFG"},
                        Case{0, 0, "abcdefg"}, Case{0, std::string::npos, "ABCDEFG"}}) {
    std::string s = "abcdefg";
    toUpperCase(s, c.pos, c.count);
    EXPECT_EQ(s, c.upper) << c.pos << "," << c.count;
  }
  std::string mixed = "C7-Plus";
  // Given only a start, the conversion runs from index 1 to the end, so the leading 'C' is left as
  // it is.
  toLowerCase(mixed, 1);
  EXPECT_EQ(mixed, "C7-plus");
}

// A cut never splits a UTF-8 character: names once left the report and tables.tex with half a
// character ("\xC3" alone), which pdflatex refused.
TEST(LeadingText, EndsAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t maximum;
    std::string expected;
  };
  const std::string a = "\xC3\x84";          // two bytes
  const std::string euro = "\xE2\x82\xAC";  // three
  const std::string clef = "\xF0\x9D\x84\x9E";  // four
  // Five two-byte characters make 10 bytes; a limit of 9 falls in the middle of the fifth
  // character, so the cut moves back to 8. A four-byte character with a limit of 3 leaves nothing.
  const Case cases[] = {
      {"plain text", 5, "plain"},
      {"short", 9, "short"},
      {a + a + a + a + a, 9, a + a + a + a},
      {a + a + a + a + a, 8, a + a + a + a},
      {"x" + euro + euro, 5, "x" + euro},
      {"x" + euro + euro, 4, "x" + euro},
      {"xy" + clef, 5, "xy"},
      {clef, 3, ""},
      // A run of continuation bytes longer than any character is no UTF-8: cut at the count.
      {"a\x80\x80\x80\x80\x80", 5, "a\x80\x80\x80\x80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(leadingText(c.text, c.maximum), c.expected) << c.text << " " << c.maximum;
}

TEST(MachineConstants, MatchTheirDefinitions) {
  const MachineConstants& m = machineConstants;
  EXPECT_EQ(m.sqrtTwiceMin, std::sqrt(2 * DBL_MIN));
  EXPECT_EQ(m.sqrtHalfMax, std::sqrt(DBL_MAX / 2));
  // DBL_EPSILON is 2^-52, so its square root is exactly 2^-26 and can be compared for equality.
  EXPECT_EQ(m.sqrtEpsilon, std::ldexp(1.0, -26));
  EXPECT_NEAR(m.lnTwiceMin, std::log(2 * DBL_MIN), 1e-12);
  EXPECT_NEAR(m.lnHalfMax, std::log(DBL_MAX / 2), 1e-12);
  EXPECT_NEAR(m.lnEpsilon, std::log(DBL_EPSILON), 1e-13);
  EXPECT_NEAR(m.ln2, std::log(2.0), 1e-16);
  EXPECT_NEAR(m.invLn2 * m.ln2, 1.0, 1e-15);
  EXPECT_NEAR(m.sqrt2 * m.sqrt2, 2.0, 1e-15);
  EXPECT_NEAR(m.sqrt3 * m.sqrt3, 3.0, 1e-15);
  // The golden ratio is the root of x² - x = 1, which this checks without writing out its value.
  EXPECT_NEAR(m.goldenRatio * m.goldenRatio - m.goldenRatio, 1.0, 1e-15);
}

}  // namespace
