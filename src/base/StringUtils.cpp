#include "base/StringUtils.h"

#include <cctype>

int compareNoCase(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -256;
  if (!b) return 256;
  for (;; ++a, ++b) {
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
  if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut = maximumBytes;
  return text.substr(0, cut);
}
