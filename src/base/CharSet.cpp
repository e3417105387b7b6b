/*
 * Builds the tokeniser's six byte sets at compile time. Two helpers mark every byte 0-255 that the
 * default locale counts as space, control or punctuation, and each set starts from one of them and
 * takes out the characters it lets through.
 */
#include "base/CharSet.h"

namespace {
// The default ("C") locale's classes, so that the sets are fixed before any code runs.
constexpr bool isSpaceOrControl(int c) { return c <= 32 || c == 127; }
constexpr bool isPunctuation(int c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

constexpr CharSet whitespace() {
  CharSet set;
  for (int c = 0; c < 256; ++c)
    if (isSpaceOrControl(c)) set.add(static_cast<unsigned char>(c));
  return set;
}

constexpr CharSet spaceControlOrPunctuation() {
  CharSet set;
  for (int c = 0; c < 256; ++c)
    if (isSpaceOrControl(c) || isPunctuation(c)) set.add(static_cast<unsigned char>(c));
  return set;
}
}  // namespace

constexpr CharSet CharClassSets::whitespaceChars = whitespace();
constexpr CharSet CharClassSets::wordSeparatorChars =
    spaceControlOrPunctuation().remove("%+-.?_~");
// Both this set and the one below copy wordSeparatorChars, so that set must stay defined above
// them.
constexpr CharSet CharClassSets::stringSeparatorChars =
    CharSet(wordSeparatorChars).remove("\t\"'");
constexpr CharSet CharClassSets::wordTerminatorChars = CharSet(wordSeparatorChars).remove("#*/");
// Example: '*' separates words but is taken out here, so it does not end a number.
constexpr CharSet CharClassSets::numberTerminatorChars =
    spaceControlOrPunctuation().remove("*+-.");
constexpr CharSet CharClassSets::fieldSeparatorChars = CharSet().add("&,:=@|");
