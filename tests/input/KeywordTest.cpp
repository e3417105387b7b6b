/*
 * Tests the keyword-matching rules with no reader involved. keywordCompare lets a form ending in
 * '&' accept any continuation. Heading separates display names from keyword forms. KeywordRegistry
 * finds entries by any of their forms and handles clashing forms. UserWord matches names by at
 * most nine characters, counted as characters and not as bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "input/Keyword.h"
#include "input/KeywordRegistry.h"

namespace {

// Only the sign of a comparison is checked: (x > 0) - (x < 0) gives -5 → 0 - 1 = -1.
int sign(int x) { return (x > 0) - (x < 0); }

TEST(KeywordCompare, AmpersandAcceptsAnyContinuationIncludingNone) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of keywordCompare(a, b)
  };
  // A form ending in '&' matches its stem with any tail, or none, in any case. A word shorter than
  // the stem sorts before it ("SAT" against "SATP&" gives -1). The byte 0xE9 compares above 'A'.
  const Case cases[] = {
      {"SATP&", "SATP", 0},      {"SATP&", "satpres", 0}, {"SATP&", "SatP", 0},
      {"SATP&", "SAT", 1},       {"SAT", "SATP&", -1},    {"NO&", "NO", 0},
      {"NO&", "NONE", 0},        {"NO&", "not", 0},       {"NONE", "NO&", 0},
      {"NO&", "N", 1},           {"flash", "FLASH", 0},   {"FLASH", "FLASHES", -1},
      {"A&B", "AXB", -1},        {"A&", "A&", 0},         {"TEMP&", "TEMPERATURE", 0},
      {"", "&", 0},              {"ABC", "ABD", -1},      {"\xE9", "A", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sign(keywordCompare(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
  // Two null pointers compare equal, and a null pointer sorts below the empty string.
  const char* same = nullptr;
  EXPECT_EQ(keywordCompare(same, same), 0);
  EXPECT_LT(keywordCompare(nullptr, ""), 0);
  EXPECT_GT(keywordCompare("", nullptr), 0);
}

TEST(Heading, SplitsDisplayNamesFromFormsAndFitsNamesToWidth) {
  // Display names run up to the first nullptr and keyword forms up to the second.
  static const char* const list[] = {"Temperature", "Temp", "T", nullptr, "TEMP&", "T", nullptr};
  Heading heading(list);
  EXPECT_STREQ(heading.names()[0], "Temperature");
  EXPECT_STREQ(heading.keywords()[0], "TEMP&");
  EXPECT_EQ(heading.keywords()[2], nullptr);
  // nameFitting picks the longest name within the width, and "T" for a width of 0 shows that the
  // last name is given even when it is too wide. matches uses the forms, so "temperature" matches
  // TEMP& while "TE" does not.
  EXPECT_STREQ(heading.nameFitting(100), "Temperature");
  EXPECT_STREQ(heading.nameFitting(4), "Temp");
  EXPECT_STREQ(heading.nameFitting(0), "T");
  EXPECT_TRUE(heading.matches("temperature"));
  EXPECT_FALSE(heading.matches("TE"));

  Heading none(nullptr);
  EXPECT_EQ(none.names(), nullptr);
  EXPECT_EQ(none.keywords(), nullptr);
  EXPECT_EQ(none.nameFitting(10), nullptr);
  EXPECT_FALSE(none.matches("T"));
}

// Entry is the smallest concrete Keyword that can be built from a list of forms.
struct Entry : Keyword {
  explicit Entry(const char* const* forms) : Keyword(forms) {}
};

TEST(KeywordRegistry, FindsEveryFormAndDefaultsToTheFirstEntry) {
  static const char* const satForms[] = {"SATP&", "BUBP&", nullptr};
  static const char* const satTForms[] = {"SATT&", nullptr};
  static const char* const satForm[] = {"SAT", nullptr};
  Entry satP(satForms), satT(satTForms), sat(satForm);
  Entry* list[] = {&satP, &satT, &sat, nullptr};
  KeywordRegistry<Entry> table(list);
  EXPECT_EQ(table.defaultEntry(), &satP);
  // The size counts forms, not entries: SATP&, BUBP&, SATT& and SAT make 4.
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.find("satpres"), &satP);
  EXPECT_EQ(table.find("BUBPOINT"), &satP);
  EXPECT_EQ(table.find("SatT"), &satT);
  EXPECT_EQ(table.find("sat"), &sat);
  EXPECT_EQ(table.find("SA"), nullptr);
  EXPECT_EQ(table.find("SATX"), nullptr);
  EXPECT_EQ(table.find(nullptr), nullptr);

  // The second argument names the default instead of the first entry.
  KeywordRegistry<Entry> explicitDefault(list, &sat);
  EXPECT_EQ(explicitDefault.defaultEntry(), &sat);
}

TEST(KeywordRegistry, AFormThatAcceptsAnotherClashesWithIt) {
  // Level 0 keeps the first binding quietly; replace rebinds. (Any other level is fatal, which
  // the duplicate-keyword program shows.)
  static const char* const tempAmp[] = {"TEMP&", nullptr};
  static const char* const temperature[] = {"TEMPERATURE", nullptr};
  Entry first(tempAmp), second(temperature);
  KeywordRegistry<Entry> table;
  // At level 0 without replace, TEMPERATURE clashes with TEMP& and the first binding stays, so the
  // size remains 1.
  table.add(&first, 0, false);
  table.add(&second, 0, false);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.find("TEMPERATURE"), &first);
  // With replace, the key TEMP& is rebound to the second entry. TEMPO, which only TEMP& accepts,
  // now finds the second entry.
  table.add(&second, 0, true);
  EXPECT_EQ(table.find("TEMPERATURE"), &second);
  EXPECT_EQ(table.find("TEMPO"), &second);  // the key is still the first form, TEMP&
}

// A name longer than nine characters is cut to nine and gets the form "PSEUDO-C7&", so any word
// starting with those nine matches. A shorter name matches only itself, in any case. An empty name
// has no names and matches nothing.
TEST(UserWord, NamesOfNineOrMoreCharactersMatchByTheirFirstNine) {
  UserWord longName("PSEUDO-C7PLUS");  // 13 characters
  EXPECT_EQ(longName.name(), "PSEUDO-C7");
  EXPECT_STREQ(longName.names()[0], "PSEUDO-C7");
  EXPECT_TRUE(longName.matches("pseudo-c7"));
  EXPECT_TRUE(longName.matches("PSEUDO-C7PLUS"));
  EXPECT_TRUE(longName.matches("PSEUDO-C7-HEAVY"));
  EXPECT_FALSE(longName.matches("PSEUDO-C"));

  UserWord shortName("PSEUDO-C");  // 8 characters
  EXPECT_TRUE(shortName.matches("pseudo-c"));
  EXPECT_FALSE(shortName.matches("PSEUDO-C7"));
  EXPECT_FALSE(shortName.matches("PSEUDO"));

  UserWord empty("");
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.names()[0], nullptr);
  EXPECT_FALSE(empty.matches(""));

  // Copies own their text: the original may change or go.
  UserWord copy(longName);
  longName.assign("METHANE");
  UserWord assigned;
  assigned = copy;
  EXPECT_STREQ(copy.keywords()[0], "PSEUDO-C7&");
  EXPECT_STREQ(assigned.names()[0], "PSEUDO-C7");
  EXPECT_TRUE(longName.matches("methane"));
  // Assignment to itself, through a second name so that no compiler warns about it.
  const UserWord& same = assigned;
  // Assigning a UserWord to itself keeps its text and its match.
  assigned = same;
  EXPECT_TRUE(assigned.matches("PSEUDO-C7X"));
}

// Nine characters, not nine bytes: ÄÄÄÄÄA and ÄÄÄÄÄB were once both cut to ÄÄÄÄ, and a table
// that named them stopped with "Two or more components were given the same name".
TEST(UserWord, NamesCountCharactersNotBytes) {
  const auto times = [](int n, const std::string& text) {
    std::string all;
    for (int i = 0; i < n; ++i) all += text;
    return all;
  };
  // Ä is two bytes and € is three.
  const std::string A = "\xC3\x84", euro = "\xE2\x82\xAC";  // Ä €
  // Six characters in 11 bytes are under nine characters, so the name is kept whole and matched
  // exactly.
  const UserWord six(times(5, A) + "A");
  EXPECT_EQ(six.name(), times(5, A) + "A");
  EXPECT_TRUE(six.matches(times(5, A) + "a"));
  EXPECT_FALSE(six.matches(times(5, A) + "B"));
  EXPECT_FALSE(six.matches(times(5, A) + "AB"));

  // Ten euro signs are cut to nine (27 bytes). Nine of them followed by anything match, and eight
  // do not.
  const UserWord long_(times(9, euro) + "X");
  EXPECT_EQ(long_.name(), times(9, euro));
  EXPECT_TRUE(long_.matches(times(9, euro) + "Y"));
  EXPECT_FALSE(long_.matches(times(8, euro)));

  // A byte that starts no UTF-8 sequence is a character of its own.
  const UserWord bytes(std::string(12, '\x80'));
  EXPECT_EQ(bytes.name(), std::string(9, '\x80'));
}

}  // namespace
