#pragma once
// Case-insensitive comparison and in-place case conversion of user-given names, and the
// machine-dependent floating-point constants.

#include <cstddef>
#include <string>
#include <string_view>

// 0 when equal ignoring case (or the same pointer, null included); -256 when only a is null,
// +256 when only b is null; otherwise the difference of the first upper-cased pair that differs.
int compareNoCase(const char* a, const char* b);

// Converts in place from pos on, at most count characters and not past the end.
void toUpperCase(std::string& s, std::size_t pos = 0, std::size_t count = std::string::npos);
void toLowerCase(std::string& s, std::size_t pos = 0, std::size_t count = std::string::npos);

// A NUL shown as "\0", so that a message never carries one to a terminal or a file.
std::string visibleText(const std::string& text);

// The text's first bytes, at most maximumBytes of them, ending at a character boundary of UTF-8:
// a multi-byte character that would be cut is left out whole, so that text valid as UTF-8 stays
// valid when it is cut. Bytes that are no UTF-8 are cut like any byte.
std::string leadingText(const std::string& text, std::size_t maximumBytes);

// The number of bytes of the character that starts at byte i of the text: 2 to 4 for a
// well-formed UTF-8 sequence (no overlong form, surrogate or code point above U+10FFFF), else 1.
// A byte that starts no such sequence (a lone continuation byte, the start of a sequence cut
// short) is a character of its own, as an editor that reads the file as Latin-1 shows it.
std::size_t characterLength(std::string_view text, std::size_t i);
// The characters of the text, as characterLength counts them.
std::size_t characterCount(std::string_view text);
// The bytes of the text's first count characters (all of it when it has fewer).
std::size_t leadingCharacterBytes(std::string_view text, std::size_t count);

// The columns a character takes in an editor or a terminal with a fixed-width font: 2 for an
// East Asian wide or full-width character (East_Asian_Width W or F: CJK, kana, Hangul
// syllables, U+FF01 to U+FF60, ...), 0 for a combining mark (general category Mn or Me), a
// format control (general category Cf: zero-width spaces and joiners, the bidirectional controls,
// U+FEFF, the tag characters of flag emoji) or a Hangul vowel or final consonant that joins the
// syllable before it, else 1. As in a terminal, the soft hyphen and the marks that span the
// digits after them (Arabic number signs and their kin) take a column of their own.
int characterColumns(char32_t codePoint);
// The columns of the character that starts at byte i (characterLength bytes): a byte that is no
// UTF-8 takes one; 0 at the end of the text.
std::size_t characterColumnsAt(std::string_view text, std::size_t i);
// The columns of the text: what a report pads by to line it up on screen.
std::size_t displayWidth(std::string_view text);
// The bytes of the text's leading characters that fit in the columns, with the combining marks
// and format controls that follow the last of them.
std::size_t leadingColumnBytes(std::string_view text, std::size_t columns);

// Every field, heading and rule of a report is laid out with these three: displayWidth above,
// padding and cutting here, all by display columns, so that a name of wide or accented
// characters stands where an ASCII name of the same columns would.
enum class Alignment { left, right, centre };
// The text in a field of at least the given columns: fill after it (left), before it (right) or
// on both sides, the odd one before it (centre). A wider text is appended whole.
void appendPadded(std::string& line, std::string_view text, std::size_t columns,
                  Alignment alignment, char fill = ' ');
std::string padToColumns(std::string_view text, std::size_t columns, Alignment alignment);
// The text's leading characters that fit in the columns, cut between two characters and never
// inside one: a wide character that would be cut in half is left out, its column left to
// padding.
std::string cutToColumns(std::string_view text, std::size_t columns);

// Floating-point constants of IEEE double precision, held as exact values.
struct MachineConstants {
  double sqrtTwiceMin;  // sqrt(2 DBL_MIN)
  double sqrtHalfMax;   // sqrt(DBL_MAX / 2)
  double sqrtEpsilon;   // sqrt(DBL_EPSILON) = 2^-26
  double lnTwiceMin;    // ln(2 DBL_MIN)
  double lnHalfMax;     // ln(DBL_MAX / 2)
  double lnEpsilon;     // ln(DBL_EPSILON)
  double ln2;
  double invLn2;        // 1 / ln 2
  double sqrt2;
  double sqrt3;
  double goldenRatio;   // (1 + sqrt 5) / 2

  constexpr MachineConstants()
      : sqrtTwiceMin(2.1095373229726e-154),
        sqrtHalfMax(9.480751908109176e+153),
        sqrtEpsilon(1.4901161193847656e-08),
        lnTwiceMin(-707.7032713517042),
        lnHalfMax(709.0895657128241),
        lnEpsilon(-36.04365338911715),
        ln2(0.6931471805599453),
        invLn2(1.4426950408889634),
        sqrt2(1.4142135623730951),
        sqrt3(1.7320508075688772),
        goldenRatio(1.618033988749895) {}
};

// The program-wide record.
inline constexpr MachineConstants machineConstants{};
