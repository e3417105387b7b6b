/*
 * Matches words of the input language against keywords: a case-insensitive comparison in which a
 * final "&" accepts any continuation, a walk over a keyword's forms, the split of a heading's
 * single list into display names and input forms, and user names held as one-entry keywords. A
 * UserWord owns its strings and points its one-entry lists into them, so every change to display
 * or form must be followed by bindLists.
 */
#include "input/Keyword.h"

#include <cctype>
#include <cstring>

#include "base/StringUtils.h"

int keywordCompare(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    const int x = std::toupper(*p);
    const int y = std::toupper(*q);
    if (x == y) {
      if (x == 0) return 0;
      continue;
    }
    // Where the texts part, a final "&" on either side accepts the rest of the other.
    if ((x == '&' && p[1] == 0) || (y == '&' && q[1] == 0)) return 0;
    return x - y;
  }
}

Keyword::~Keyword() = default;

bool Keyword::matches(const char* word) const {
  if (!keywordList || !word) return false;
  for (const char* const* form = keywordList; *form; ++form)
    if (keywordCompare(*form, word) == 0) return true;
  return false;
}

namespace {
// Skips the display names up to their null and returns the entry after it, the first input form;
// for {"Temperature", "Temp", null, "TEMP&", null} that is "TEMP&".
const char* const* afterFirstNull(const char* const* list) {
  if (!list) return nullptr;
  while (*list) ++list;
  return list + 1;
}
}  // namespace

Heading::Heading(const char* const* list) : Keyword(afterFirstNull(list)), nameList(list) {}

Heading::~Heading() = default;

const char* Heading::nameFitting(std::size_t width) const {
  if (!nameList || !nameList[0]) return nullptr;
  const char* last = nullptr;
  for (const char* const* name = nameList; *name; ++name) {
    // With names "Temperature" and "Temp", width 6 gives "Temp"; width 2 fits neither and also
    // gives "Temp", the last one.
    if (displayWidth(*name) <= width) return *name;
    last = *name;
  }
  return last;
}

CmdKey::~CmdKey() = default;

// The lists are not copied from other: they must point into this object's own strings, so
// bindLists rebinds them after the strings are copied.
UserWord::UserWord(const UserWord& other)
    : Heading(nullptr), display(other.display), form(other.form) {
  bindLists();
}

UserWord& UserWord::operator=(const UserWord& other) {
  if (this == &other) return *this;
  display = other.display;
  form = other.form;
  bindLists();
  return *this;
}

UserWord::~UserWord() = default;

void UserWord::assign(const std::string& text) {
  // Characters, not bytes: "ÄÄÄÄÄA" and "ÄÄÄÄÄB" are two names of six characters.
  display = text.substr(0, leadingCharacterBytes(text, significantLength));
  form = display;
  // "abcdefghijk" keeps "abcdefghi" with form "abcdefghi&"; "abc" keeps the form "abc", which
  // matches only itself.
  if (characterCount(display) == significantLength) form += '&';
  bindLists();
}

void UserWord::bindLists() {
  // An empty word has empty lists, so it matches nothing and shows no name.
  nameStorage[0] = display.empty() ? nullptr : display.c_str();
  formStorage[0] = display.empty() ? nullptr : form.c_str();
  nameList = nameStorage;
  keywordList = formStorage;
}
