/*
 * Converts values between the internal SI units and the units they are typed and shown in, reads a
 * number and its unit word from the input, and keeps the standard conditions and gauge zero that
 * some units depend on. readQuantity reads the number and the unit in either order through the
 * Reader, falls back to a default unit with an ERROR box, and passes the value to
 * internalFromInput, which reports a value beyond the input range and returns the unset marker
 * instead. setStandardConditions and setGaugeZero rewrite the factor or offset of the sm3-based
 * units and the gauge units in place, so every conversion made after them sees the new values.
 */
#include "base/Units.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/Writer.h"
#include "input/Reader.h"

namespace {

// 2^-51: a shown value below |offset| times this is what is left of the offset after rounding.
constexpr double offsetResidue = 0x1p-51;

// +DBL_MAX and -DBL_MAX are the failed and unset markers; the conversions pass them through
// untouched so that a factor or offset never turns them into ordinary numbers.
bool isMarker(double value) { return value == DBL_MAX || value == -DBL_MAX; }

// The shortest text that reads back as the value: a value as it was typed (1e-320, not the
// 9.99988867182683e-321 it is held as).
std::string shortestText(double value) {
  char text[32];
  // to_chars with no format or precision gives the shortest round-trip form, and any double fits
  // in the 32 chars.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Reads a word from the current line only, so that a unit missing at the end of a line never
// takes the next line's command; the budget is put back afterwards.
int readWordOnLine(Reader& reader, std::string& word) {
  LineBudget onThisLine(reader, 0);
  return reader.readWord(word);
}

// The unit that the word names in the first list that knows it, or null.
Units* findInLists(const std::string& word, const UnitList* const* lists, int n, int& index) {
  // Null lists are skipped, and when two lists share a word the earlier one wins; index is written
  // only on a match.
  for (int i = 0; i < n; ++i) {
    if (!lists[i]) continue;
    if (Units* u = lists[i]->find(word)) {
      index = i;
      return u;
    }
  }
  return nullptr;
}

}  // namespace

Units::Units(const char* const* list, double factor, double offset)
    : Heading(list), factor(factor), offset(offset), tolerance(std::fabs(offset) * offsetResidue) {}

Units::~Units() = default;

const char* Units::name() const {
  const char* const* list = names();
  // A null name list or a null first entry gives "".
  return list && list[0] ? list[0] : "";
}

double Units::toShown(double internal) const {
  if (isMarker(internal)) return internal;
  double shown = internal * factor + offset;
  return std::fabs(shown) < tolerance ? 0.0 : shown;
}

double Units::toInternal(double shown) const {
  if (isMarker(shown)) return shown;
  return (shown - offset) / factor;
}

UnitList::UnitList(Units* const* members, Units* defaultUnit)
    : KeywordRegistry<Units>(members, defaultUnit) {
  // A copy of the array keeps the listing order for members() and unitNames; a null members
  // pointer leaves the list empty.
  for (; members && *members; ++members) memberList.push_back(*members);
}

std::string unitNames(const UnitList& list) {
  std::string names;
  bool plain = false;
  for (const Units* unit : list.members()) {
    const std::string name = unit->name();
    // The unnamed unit is left out of the text and only adds the suffix: members "a", "", "b" give
    // "a, b (or none)".
    if (name.empty()) {
      plain = true;
      continue;
    }
    names += (names.empty() ? "" : ", ") + name;
  }
  return plain ? names + " (or none)" : names;
}

int readQuantity(Quantity& out, Reader& reader, const std::string* kindNames,
                 const UnitList* const* lists, int n, int defaultKind, bool* refused) {
  out = Quantity{};
  if (refused) *refused = false;
  // On bad arguments out is already reset and nothing has been read.
  if (!lists || !kindNames || n < 1) return -1;

  double value = Quantity::unset;
  Units* unit = nullptr;
  int kind = -1;
  std::string word;
  std::uint32_t valueColumn = 0;
  // The column is taken before the unit word is read, so that an error points at the number; an
  // unknown word after the number is put back for the next read.
  if (reader.readReal(value, -DBL_MAX, DBL_MAX) > 0) {
    valueColumn = reader.current().tokenStart;
    if (readWordOnLine(reader, word) > 0) {
      unit = findInLists(word, lists, n, kind);
      if (!unit) reader.unreadToken();
    }
  } else if (reader.readWord(word) > 0) {
    unit = findInLists(word, lists, n, kind);
    if (!unit) {
      reader.unreadToken();
      return -1;
    }
    if (reader.readReal(value, -DBL_MAX, DBL_MAX) > 0) valueColumn = reader.current().tokenStart;
  }

  // A number with no unit: defaultKind 5 with n 2 clamps to list 1. Only a named default unit gets
  // the ERROR, and a null list at that index leaves no unit, so -1 is returned although a number
  // was read.
  if (value != Quantity::unset && !unit) {
    kind = std::clamp(defaultKind, 0, n - 1);
    unit = lists[kind] ? lists[kind]->defaultUnit() : nullptr;
    if (unit && *unit->name()) {
      std::string lines[4];
      lines[0] = "No " + kindNames[kind] + " units specified.";
      reader.describeLocation(lines + 1, 2, true, "Problem detected");
      lines[3] = std::string("To allow further input, units of \"") + unit->name() +
                 "\" will be assumed.";
      reader.writeError(lines, 4, Writer::boxWidth);
    }
  }
  if (!unit) return -1;
  out.unit = unit;
  // A unit given alone (TEMP F) sets no value, so there is none to hold to the range.
  if (value == Quantity::unset) return kind;
  out.value = internalFromInput(reader, unit, value, valueColumn);
  if (refused) *refused = !out.isSet();
  return kind;
}

bool isTemperatureUnit(const Units* unit) {
  const auto& members = temperatureUnits.members();
  return unit && std::find(members.begin(), members.end(), unit) != members.end();
}

int inputRangeExcess(double internal, bool absoluteTemperature) {
  // Written as a negated <= so that NaN also counts as out of range; NaN is not > 0, so it gives
  // -1.
  if (!(std::fabs(internal) <= largestInputMagnitude)) return internal > 0 ? 1 : -1;
  // An absolute temperature of 1e-60 K gives -1; 0 K and below give 0.
  return absoluteTemperature && internal > 0 && internal < smallestAbsoluteTemperature ? -1 : 0;
}

double internalFromInput(Reader& reader, const Units* unit, double typed,
                         std::uint32_t valueColumn, bool difference) {
  const double internal = unit ? unit->toInternal(typed) : typed;
  const int excess = inputRangeExcess(internal, !difference && isTemperatureUnit(unit));
  if (excess == 0) return internal;
  FileReader& file = reader.current();
  const std::uint32_t tokenStart = file.tokenStart;
  // tokenStart is moved to the number only while the location is described, then put back so that
  // later reads are unaffected.
  file.tokenStart = valueColumn;
  std::vector<std::string> lines{excess > 0 ? "Input value too large." : "Input value too small."};
  std::string location[3];
  const int count = reader.describeLocation(location, 3, true, "Problem detected");
  file.tokenStart = tokenStart;
  lines.insert(lines.end(), location, location + count);
  std::string shown = shortestText(typed);
  if (unit && *unit->name()) shown += std::string(" ") + unit->name();
  lines.push_back("The input value " + shown + " is beyond the range of the program's internal");
  lines.push_back("units and was not used.");
  reader.writeError(lines);
  return Quantity::unset;
}

int readQuantity(Quantity& out, Reader& reader, const std::string& kindName,
                 const UnitList& list) {
  // A single list, with kind 0 as its default.
  const UnitList* lists[] = {&list};
  return readQuantity(out, reader, &kindName, lists, 1, 0);
}

void readTemperatureAndPressure(Reader& reader, Quantity& temperature, Quantity& pressure) {
  static const std::string kinds[] = {unitKindName[temperatureKind], unitKindName[pressureKind]};
  const UnitList* lists[] = {&temperatureUnits, &pressureUnits};
  bool read[2] = {false, false};
  int defaultKind = 0;
  // Each quantity read makes the other kind the default, so "300 1e5" takes 300 as a temperature
  // and 1e5 as a pressure, each with its missing-unit ERROR.
  while (!(read[0] && read[1])) {
    Quantity q;
    const int kind = readQuantity(q, reader, kinds, lists, 2, defaultKind);
    if (kind < 0) break;
    (kind == 0 ? temperature : pressure) = q;
    read[kind] = true;
    defaultKind = 1 - kind;
  }
}

Units* readUnit(Reader& reader, const UnitList* list) {
  if (!list) return nullptr;
  std::string word;
  if (readWordOnLine(reader, word) > 0) {
    if (Units* u = list->find(word)) return u;
    reader.unreadToken();
  }
  // No unit word, or one not in the list, gives the unit named "", or null when the list has none.
  return list->find("");
}

void setStandardConditions(Quantity temperature, Quantity pressure) {
  // The negated test also replaces unset, zero, negative and NaN values; the replacement brings
  // the reference unit with it.
  if (!(temperature.value > 0.0)) temperature = StandardConditions::referenceTemperature;
  if (!(pressure.value > 0.0)) pressure = StandardConditions::referencePressure;
  if (!temperature.unit) temperature.unit = unitNamed("K");
  if (!pressure.unit) pressure.unit = unitNamed("Pa");
  StandardConditions::temperature = temperature;
  StandardConditions::pressure = pressure;

  // At 60 F (288.706 K) and 101325 Pa this is about 23.69 m3/kmol.
  standardMolarVolume = temperature.value * gasConstant / pressure.value;
  inverseStandardMolarVolume = 1.0 / standardMolarVolume;
  const double v = standardMolarVolume;
  const double inverseV = inverseStandardMolarVolume;

  // Looked up once on the first call; later calls only rewrite their factors.
  static Units* const sm3 = unitNamed("sm3");
  static Units* const sm3PerM3 = unitNamed("sm3/m3");
  static Units* const sm3PerCm3 = unitNamed("sm3/cm3");
  static Units* const sm3PerDm3 = unitNamed("sm3/dm3");
  static Units* const sm3PerL = unitNamed("sm3/l");
  static Units* const m3PerSm3 = unitNamed("m3/sm3");
  static Units* const cm3PerSm3 = unitNamed("cm3/sm3");
  static Units* const dm3PerSm3 = unitNamed("dm3/sm3");
  static Units* const lPerSm3 = unitNamed("l/sm3");
  sm3->factor = v;
  sm3PerM3->factor = v;
  sm3PerCm3->factor = v * 1e-06;
  sm3PerDm3->factor = v * 0.001;
  sm3PerL->factor = 0.001 * v;
  m3PerSm3->factor = inverseV;
  cm3PerSm3->factor = inverseV * 1e6;
  dm3PerSm3->factor = 1000.0 * inverseV;
  lPerSm3->factor = 1000.0 * inverseV;
}

void setGaugeZero(Writer& writer, Quantity zero) {
  Quantity& current = StandardConditions::gaugeZero;
  Units* unit = zero.unit ? zero.unit : current.unit;
  // Gauge offsets stay as they are here, so the gauge units go on showing against the old zero.
  if (!zero.isSet() || zero.value == current.value) {
    current.unit = unit;
    return;
  }
  // shown = (internal - zero) * factor: with a zero of 101325 Pa, a gauge unit of factor 1 shows
  // 201325 Pa as 100000.
  for (Units* const* g = gaugeUnits; *g; ++g) (*g)->offset = -zero.value * (*g)->factor;
  // The old and new zeros are both shown in the chosen unit, and the note is written only while
  // writer.all is active.
  if (writer.all.isActive()) {
    const std::string line = "Zero gauge pressure reset from " +
                             formatShown(unit->toShown(current.value)) + " to " +
                             formatShown(unit->toShown(zero.value)) + " " + unit->name() + ".";
    writer.all.writeNote(&line, 1, Writer::boxWidth);
  }
  current.value = zero.value;
  current.unit = unit;
}

void resetGaugeZero(Writer& writer) {
  setGaugeZero(writer, StandardConditions::referencePressure);
}

std::string formatShown(double shown) {
  std::ostringstream text;
  // No more digits than the value holds: a subnormal one may hold fewer than six, and 1e-320
  // would show as 9.99989e-321.
  if (shown != 0.0 && std::fabs(shown) < DBL_MIN) {
    // 1e-320 / DBL_TRUE_MIN is about 2024, whose log10 floors to 3, so three significant digits
    // print "1e-320".
    const double digits = std::floor(std::log10(std::fabs(shown) / DBL_TRUE_MIN));
    text.precision(static_cast<std::streamsize>(std::clamp(digits, 1.0, 6.0)));
  }
  text << (shown == 0.0 ? 0.0 : shown);  // never "-0"
  return text.str();
}
