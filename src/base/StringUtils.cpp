/*
 * Byte-level text helpers: case-insensitive comparison and case conversion through the <cctype>
 * functions of the current locale, NUL escaping, and UTF-8 stepping. characterLength is the one
 * decoder. characterCount and leadingCharacterBytes advance by its result, which is at least 1
 * while bytes remain, so each byte falls in exactly one character.
 */
#include "base/StringUtils.h"

#include <cctype>

int compareNoCase(const char* a, const char* b) {
  // Equal pointers, two nulls included, compare equal before either is dereferenced.
  if (a == b) return 0;
  if (!a) return -256;
  if (!b) return 256;
  for (;; ++a, ++b) {
    // The cast to unsigned char comes first because toupper on a negative char other than EOF is
    // undefined.
    const int ca = std::toupper(static_cast<unsigned char>(*a));
    const int cb = std::toupper(static_cast<unsigned char>(*b));
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

namespace {
template <int (*convert)(int)>
void convertCase(std::string& s, std::size_t pos, std::size_t count) {
  if (count == 0 || pos >= s.size()) return;
  // Testing count > size - pos avoids the overflow of pos + count when count is npos; for example
  // size 5, pos 2, count npos gives end 5.
  const std::size_t end = count > s.size() - pos ? s.size() : pos + count;
  for (std::size_t i = pos; i < end; ++i)
    s[i] = static_cast<char>(convert(static_cast<unsigned char>(s[i])));
}

int upper(int c) { return std::toupper(c); }
int lower(int c) { return std::tolower(c); }
}  // namespace

void toUpperCase(std::string& s, std::size_t pos, std::size_t count) {
  convertCase<upper>(s, pos, count);
}

void toLowerCase(std::string& s, std::size_t pos, std::size_t count) {
  convertCase<lower>(s, pos, count);
}

std::string visibleText(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return shown;
}

std::string leadingText(const std::string& text, std::size_t maximumBytes) {
  if (text.size() <= maximumBytes) return text;
  std::size_t cut = maximumBytes;
  // A continuation byte (10xxxxxx) at the cut belongs to the character before it; a character
  // has at most three of them.
  for (int back = 0; back < 3 && cut > 0 &&
                     (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++back)
    --cut;
  // A continuation byte still under the cut after three steps back has no lead byte to belong to,
  // so the cut returns to maximumBytes as for any non-UTF-8 byte.
  if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut = maximumBytes;
  return text.substr(0, cut);
}

std::size_t characterLength(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  const auto byte = [&](std::size_t k) {
    // Reading past the end as 0 fails every range and continuation test, so a sequence cut short
    // by the end of the text counts as 1.
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const unsigned lead = byte(0);
  // 0xC0 and 0xC1 lead only overlong forms, and leads above 0xF4 would pass U+10FFFF, so each of
  // them is a character of one byte.
  if (lead < 0xC2 || lead > 0xF4) return 1;
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (byte(1) < low || byte(1) > high) return 1;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(k) & 0xC0) != 0x80) return 1;
  return length;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += characterLength(text, i)) ++count;
  return count;
}

std::size_t leadingCharacterBytes(std::string_view text, std::size_t count) {
  std::size_t bytes = 0;
  for (; bytes < text.size() && count > 0; --count) bytes += characterLength(text, bytes);
  return bytes;
}
