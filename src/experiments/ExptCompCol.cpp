/*
 * Builds the per-component columns of the experiment tables. make fills a three-entry name
 * template by putting the component or lump name in place of "?", keeps the texts and the
 * five-entry name list in class-wide containers of PVTzExpt, then constructs the column, keeps it
 * in that shared state and adds it to the working dictionary. The constructor passes the list to
 * VecTableHead with a fixed compared group and fixed digit settings.
 */
#include "experiments/ExptCompCol.h"

#include <string>

#include "experiments/PVTzExpt.h"

namespace {

// Per-component quantities are always measured against calculated values.
constexpr int comparedGroup = -2;

// Only the first "?" is replaced, so "Z-?" with "C1" gives "Z-C1". A null pattern gives empty
// text, and a null name removes the mark.
std::string filled(const char* pattern, const char* name) {
  std::string text = pattern ? pattern : "";
  const std::size_t mark = text.find('?');
  if (mark != std::string::npos) text.replace(mark, 1, name ? name : "");
  return text;
}

}  // namespace

// A negative entry is taken as element 0.
ExptCompCol::ExptCompCol(const char* const* list, const UnitList* units, double lower,
                         double upper, Member member, int entry)
    : VecTableHead(member, static_cast<std::size_t>(entry < 0 ? 0 : entry), list, units, lower,
                   upper, comparedGroup, 4, 7, 5) {}

ExptCompCol::~ExptCompCol() = default;

ExptCompCol* ExptCompCol::make(int entry, const char* name, const char* keywordName,
                               const char* const* nameTemplate, Member member,
                               const UnitList* units, double lower, double upper) {
  PVTzExpt::ClassState& state = PVTzExpt::shared();
  auto keep = [&state](const std::string& text) {
    return state.columnNameStore.emplace_back(text).c_str();
  };
  const char* longName = keep(filled(nameTemplate[0], name));
  const char* shortName = keep(filled(nameTemplate[1], name));
  // The keyword is filled from keywordName, while the long name and the heading use name.
  const char* keyword = keep(filled(nameTemplate[2], keywordName));
  const std::array<const char*, 5>& list =
      state.columnNameLists.emplace_back(std::array<const char*, 5>{longName, shortName, nullptr,
                                                                    keyword, nullptr});
  ExptCompCol* column = new ExptCompCol(list.data(), units, lower, upper, member, entry);
  state.componentColumns.emplace_back(column);
  state.workingDictionary.add(column, 3, false);
  return column;
}
