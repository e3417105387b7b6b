#pragma once
// One owner's keyword table: every accepted form of every keyword, ordered by keywordCompare,
// bound to its keyword object. Because "&" acts as a wildcard in the ordering, a form clashes
// with any registered form that accepts it or that it accepts (TEMP& and TEMPERATURE clash).
// Tables are made on first use by a function of their owner and live for the whole process.

#include <cstddef>
#include <map>
#include <string>

#include "input/Keyword.h"

// A form registered twice. Level 0 ignores it (later definitions silently lose); any other level
// is fatal: during static initialisation the FATAL ERROR box "Duplicate keyword "<form>"." goes
// to the console of a temporary Program and the process exits with status 1; during a run the
// box goes through the run's writer and its FatalError ends the run.
void reportDuplicateKeyword(const char* form, int level, bool replace);

// T is any keyword type with keywords() (CmdKey for commands, column headings, Units).
template <class T>
class KeywordRegistry {
public:
  using Map = std::map<std::string, T*, KeywordLess>;

  // list: null-terminated keyword objects, may be null. defaultEntry null: the first one added.
  explicit KeywordRegistry(T* const* list = nullptr, T* defaultEntry = nullptr)
      : defaultItem(defaultEntry) {
    addAll(list);
  }
  KeywordRegistry(const KeywordRegistry&) = default;
  KeywordRegistry& operator=(const KeywordRegistry&) = default;
  virtual ~KeywordRegistry() = default;

  // add(entry, 3, false) for each entry of a null-terminated list.
  void addAll(T* const* list) {
    if (!list) return;
    for (; *list; ++list) add(*list, 3, false);
  }

  // Registers every form of the entry; a null entry does nothing. The first entry added becomes
  // the default when there is none.
  void add(T* entry, int duplicateLevel = 3, bool replace = false) {
    if (!entry) return;
    if (!defaultItem) defaultItem = entry;
    if (const char* const* forms = entry->keywords())
      for (; *forms; ++forms) addName(*forms, entry, duplicateLevel, replace);
  }

  // Binds one form. A form already bound (by keywordCompare) is reported as a duplicate and keeps
  // its old entry unless replace is set.
  void addName(const char* form, T* entry, int duplicateLevel = 3, bool replace = false) {
    if (!form) return;
    auto found = table.find(form);
    if (found != table.end()) {
      reportDuplicateKeyword(form, duplicateLevel, replace);
      if (replace) found->second = entry;
      return;
    }
    table.emplace(form, entry);
  }

  // The keyword object a word matches, or null.
  T* find(const char* word) const {
    if (!word) return nullptr;
    auto found = table.find(word);
    return found == table.end() ? nullptr : found->second;
  }
  T* find(const std::string& word) const { return find(word.c_str()); }

  T* defaultEntry() const noexcept { return defaultItem; }
  const Map& entries() const noexcept { return table; }
  bool empty() const noexcept { return table.empty(); }
  std::size_t size() const noexcept { return table.size(); }

private:
  Map table;
  T* defaultItem;
};
