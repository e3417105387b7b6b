#pragma once
// Sets of byte values that drive the input tokeniser. They are constant expressions, so any
// static initialiser may use them.

#include <cstdint>

class CharSet {
public:
  constexpr CharSet() = default;

  constexpr bool contains(unsigned char c) const noexcept {
    return (words[c / 64] >> (c % 64)) & 1u;
  }
  constexpr bool contains(char c) const noexcept {
    return contains(static_cast<unsigned char>(c));
  }
  // A character as the stream buffers return it; end of file (or anything outside 0-255) is
  // in no set.
  constexpr bool contains(int c) const noexcept {
    return c >= 0 && c < 256 && contains(static_cast<unsigned char>(c));
  }
  constexpr CharSet& add(unsigned char c) noexcept {
    words[c / 64] |= std::uint64_t{1} << (c % 64);
    return *this;
  }
  constexpr CharSet& remove(unsigned char c) noexcept {
    words[c / 64] &= ~(std::uint64_t{1} << (c % 64));
    return *this;
  }
  // Adds or removes every byte of a text.
  constexpr CharSet& add(const char* text) noexcept {
    for (; *text; ++text) add(static_cast<unsigned char>(*text));
    return *this;
  }
  constexpr CharSet& remove(const char* text) noexcept {
    for (; *text; ++text) remove(static_cast<unsigned char>(*text));
    return *this;
  }
  constexpr bool operator==(const CharSet&) const = default;

  std::uint64_t words[4] = {0, 0, 0, 0};
};

// The six sets of the tokeniser, as the C library classifies bytes in the default locale
// (bytes 128-255 are in none of the first five).
struct CharClassSets {
  // Space and control characters: 0-32 and 127. Skipped between tokens.
  static const CharSet whitespaceChars;
  // Whitespace and punctuation except % + - . ? _ ~ : skipped before a word or number.
  static const CharSet wordSeparatorChars;
  // wordSeparatorChars without TAB and both quotes: skipped before a string.
  static const CharSet stringSeparatorChars;
  // wordSeparatorChars without # * / : end a word.
  static const CharSet wordTerminatorChars;
  // Whitespace and punctuation except * + - . : end a number.
  static const CharSet numberTerminatorChars;
  // & , : = @ | : one of them after a token counts as a field separator.
  static const CharSet fieldSeparatorChars;
};
