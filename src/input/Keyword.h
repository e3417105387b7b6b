#pragma once
// Words of the input language. A keyword is a list of accepted forms; a form ending in "&"
// accepts any continuation of the text before the "&", including none, so "SATP&" accepts
// SATP and SATPRES but not SAT. Matching ignores case.

#include <cstddef>
#include <string>

class Reader;
class Key_User;

// Compares like strcmp after upper-casing (unsigned bytes). Where the texts start to differ, an
// "&" that is the last character of its text makes them equal. Identical pointers are equal;
// a null text is smaller than any other.
int keywordCompare(const char* a, const char* b);
inline int keywordCompare(const std::string& a, const std::string& b) {
  return keywordCompare(a.c_str(), b.c_str());
}
inline int keywordCompare(const std::string& a, const char* b) {
  return keywordCompare(a.c_str(), b);
}
inline int keywordCompare(const char* a, const std::string& b) {
  return keywordCompare(a, b.c_str());
}

// Orders keyword tables and name tables. Transparent, so lookups need no string copy.
struct KeywordLess {
  using is_transparent = void;
  bool operator()(const std::string& a, const std::string& b) const {
    return keywordCompare(a.c_str(), b.c_str()) < 0;
  }
  bool operator()(const std::string& a, const char* b) const {
    return keywordCompare(a.c_str(), b) < 0;
  }
  bool operator()(const char* a, const std::string& b) const {
    return keywordCompare(a, b.c_str()) < 0;
  }
};

// A null-terminated list of accepted forms. The list is kept, not copied: it must outlive the
// keyword (keyword objects are statics over static lists).
class Keyword {
public:
  explicit Keyword(const char* const* forms = nullptr) : keywordList(forms) {}
  Keyword(const Keyword&) = default;
  Keyword& operator=(const Keyword&) = default;
  virtual ~Keyword();

  // The forms, null-terminated; null when the keyword has none.
  const char* const* keywords() const noexcept { return keywordList; }
  // The first form, or null.
  const char* firstKeyword() const noexcept { return keywordList ? keywordList[0] : nullptr; }
  // True when any form matches the word (keywordCompare == 0).
  bool matches(const char* word) const;
  bool matches(const std::string& word) const { return matches(word.c_str()); }

protected:
  const char* const* keywordList;
};

// A keyword with display names. Built from one list: the display names (longest first), a null,
// the input forms, a null. A null list gives neither.
class Heading : public Keyword {
public:
  explicit Heading(const char* const* list = nullptr);
  Heading(const Heading&) = default;
  Heading& operator=(const Heading&) = default;
  ~Heading() override;

  // The display names, null-terminated; null when there are none.
  const char* const* names() const noexcept { return nameList; }
  // The first display name no longer than width, else the last one; null without names.
  const char* nameFitting(std::size_t width) const;

protected:
  const char* const* nameList;
};

// A command keyword: on a match it makes the command object, records it with the owner unless
// the owner is immediate, and lets it read its arguments. word is the reader's word buffer.
class CmdKey : public Keyword {
public:
  explicit CmdKey(const char* const* forms) : Keyword(forms) {}
  ~CmdKey() override;

  virtual void handleMatch(Reader& reader, std::string& word, Key_User* owner) = 0;
};

// A user-given name (a component, a cell of a word column) held as a one-entry keyword. Only the
// first 9 characters are kept (a UTF-8 character counts once, whatever its bytes); a name of 9 or
// more characters is matched by any word that begins with those 9, a shorter one only by itself
// (in any case). An empty text gives an empty word with no names and no forms.
class UserWord : public Heading {
public:
  static constexpr std::size_t significantLength = 9;

  UserWord() : Heading(nullptr) { bindLists(); }
  explicit UserWord(const std::string& text) : Heading(nullptr) { assign(text); }
  UserWord(const UserWord& other);
  UserWord& operator=(const UserWord& other);
  ~UserWord() override;

  void assign(const std::string& text);

  bool empty() const noexcept { return display.empty(); }
  // The stored characters (at most 9); "" for an empty word.
  const std::string& name() const noexcept { return display; }
  // The form words are matched against: the name, with "&" when the text was 9 or longer.
  const std::string& matchForm() const noexcept { return form; }

private:
  void bindLists();

  std::string display;
  std::string form;
  const char* nameStorage[2] = {nullptr, nullptr};
  const char* formStorage[2] = {nullptr, nullptr};
};
