/*
 * The value-less column keeps the whole cell interface as no-ops: no data, size zero, every row
 * missing. An ignored heading word therefore reads, stores and prints nothing. Units are looked up
 * in the heading's unit list. The two error methods build multi-line boxes through the Reader and
 * add the reader's description of where in the input the problem stands.
 */
#include "report/AnyColumn.h"

#include "input/Reader.h"
#include "report/AnyColHead.h"
#include "report/UnitView.h"

AnyColumn::AnyColumn(const AnyColHead* heading_, int position_)
    : heading(heading_ ? heading_ : &genericHeading()), position(position_) {}

AnyColumn::~AnyColumn() = default;

void AnyColumn::clearValues() {}
bool AnyColumn::hasData() const { return false; }
bool AnyColumn::isNumeric() const { return false; }
std::size_t AnyColumn::size() const { return 0; }
int AnyColumn::readCell(Reader&, std::size_t) { return 0; }
void AnyColumn::writeCell(std::size_t, std::ostream&) const {}
void AnyColumn::loadFromRecord(const Row&, std::size_t) {}
void AnyColumn::storeToRecord(std::size_t, Row&) const {}
void AnyColumn::insertCell(std::size_t) {}
void AnyColumn::insertFromRecord(const Row&, std::size_t) {}
void AnyColumn::eraseCell(std::size_t) {}
bool AnyColumn::isMissing(std::size_t) const { return true; }
void AnyColumn::copyCell(const AnyColumn*, std::size_t, std::size_t) {}
bool AnyColumn::cellEquals(const AnyColumn&, std::size_t, std::size_t) const { return true; }
std::size_t AnyColumn::fitFormat() { return 0; }
std::size_t AnyColumn::width() const { return fieldWidth; }

std::string AnyColumn::plotRange(int scaleMode) const {
  return heading->plotRange(units, scaleMode);
}

const Units* AnyColumn::setUnitsByName(const std::string& word) {
  const Units* found = findUnit(heading->unitList, word);
  // A word that is not in the list leaves any unit already set in place and returns null.
  if (found) units = found;
  return found;
}

int AnyColumn::checkUnits(Reader& reader) {
  // When a unit is already set or the quantity is dimensionless, there is nothing to assume, and 0
  // tells the caller that no default was taken.
  if (units || !heading->unitList) return 0;
  units = defaultUnitOf(heading->unitList);
  if (!units) return 0;
  const std::string name = unitName(units);
  // A default unit with an empty name is taken silently but still counts as taken and returns 1.
  if (!name.empty()) {
    std::vector<std::string> lines{"No units assigned to \"" + heading->firstName() + "\" column."};
    std::string location[3];
    const int count = reader.describeLocation(location, 1, false, "Problem detected");
    lines.insert(lines.end(), location, location + count);
    lines.push_back("To allow further input, units of \"" + name + "\" will be assumed.");
    reader.writeError(lines, 80);
  }
  return 1;
}

void AnyColumn::reportForeignUnit(Reader& reader, const std::string& word) const {
  std::vector<std::string> lines{"\"" + word + "\" is not a unit of the \"" + heading->firstName() +
                                 "\" column."};
  std::string location[3];
  const int count = reader.describeLocation(location, 2, true, "Problem detected");
  lines.insert(lines.end(), location, location + count);
  if (!heading->unitList) {
    lines.push_back("It takes no unit.");
    reader.writeError(lines, 80);
    return;
  }
  // The names, broken after a comma so that each line stays inside the box.
  constexpr std::size_t lineWidth = 76;
  std::string line = "Its units:";
  const std::string names = unitNames(*heading->unitList);
  // Example with names "m, cm, mm": the items are "m," (at 0 to 2), then "cm," (at 3), then "mm"
  // (at 7, no comma left). The last step sets at to 10, which ends the loop, and the output is
  // "Its units: m, cm, mm.".
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t comma = names.find(", ", at);
    const std::size_t end = comma == std::string::npos ? names.size() : comma + 1;
    const std::string item = names.substr(at, end - at);  // with its comma
    // An item that would push the line past 76 characters first sends the line out. The new line
    // then starts with the item and no leading blank.
    if (line.size() + 1 + item.size() > lineWidth) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
    at = end + 1;  // past the blank
  }
  lines.push_back(line + ".");
  reader.writeError(lines, 80);
}
