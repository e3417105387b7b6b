// The separator as read and defined: its scales, its interpolation variables, the block of
// sub-keywords that fills its table, its definition at execution and its report.
#include "surface/Sep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "base/NumberText.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "input/Reader.h"

namespace {

// Bounds of every stored value: linear values are kept within [smallest, largest] before they
// are inverted or take a logarithm, and logarithms within +-ln(largest).
constexpr double smallest = 1e-99;
constexpr double largest = 1e99;
// ln(1e99) is about 228, so the exponential of any logarithm clamped to ±logLargest stays within
// [1e-99, 1e99].
const double logLargest = std::log(largest);

// A factor not given in the input.
constexpr double missing = Quantity::unset;

// Scale codes as held in InterpVar::scale, Sep::defaultScale, valueScale and gasScale. Code 0, not
// yet fixed, falls through the linear branches of scaleName and convertScale.
constexpr int linearScale = 1;
constexpr int inverseScale = 2;
constexpr int logScale = 3;

const char* scaleName(int scale) {
  switch (scale) {
  case inverseScale: return "Inversely,";
  case logScale: return "Logarithmically,";
  default: return "Linearly,";
  }
}

bool isWord(const std::string& word, const char* form) { return keywordCompare(word, form) == 0; }

// The component's name, or nothing for an index the characterisation does not have.
std::string componentName(const Charzation* charz, int index) {
  // A null characterisation or an index of -1, which stands for the whole fluid, gives an empty
  // name, and appendName then writes nothing.
  if (!charz || index < 0 || index >= charz->count) return {};
  return charz->components[index].name.name();
}

void appendName(std::ostream& out, const Charzation* charz, const PtrTo<Lump const>& lump,
                int index) {
  // A lump's name takes precedence over the index. Whole-fluid fractions get no name, e.g. "Moles
  // per Mole".
  const std::string name = lump ? lump->name : componentName(charz, index);
  if (!name.empty()) out << " " << name;
}

}  // namespace

std::string readNameOnLine(Reader& reader) {
  std::string name;
  // The budget of 0 keeps the read on the current line, as in readScale, so a missing name yields
  // an empty string instead of a word from a later line.
  LineBudget currentLineOnly(reader, 0);
  reader.readWord(name);
  return name;
}

std::string describeConversionFailure(const Tank& tank, const std::string& subject,
                                      const Charzation& target, const std::string& reason) {
  std::string text;
  return UnconvertedTank::describe(text, tank, subject, target, reason);
}

// The same reason text that splitByTable builds for a BadMW. The index is not checked and must be
// a component of target.
std::string missingMWReason(const Charzation& target, int index) {
  return "the missing molecular weight of component \"" + target.components[index].name.name() +
         "\"";
}

std::string Sep::badLumpMessage(const BadLump& bad) const {
  return "Lumped fraction \"" + bad.name + "\" of separator \"" + name +
         "\" does not match the components of the feed stream";
}

std::vector<std::string> locatedLines(Reader& reader, const std::string& first, int detail) {
  std::vector<std::string> lines{first};
  std::string location[3];
  // describeLocation fills at most the three slots of location and returns how many it used, so
  // only those are appended after first.
  const int n = reader.describeLocation(location, detail, true, "Problem detected");
  lines.insert(lines.end(), location, location + n);
  return lines;
}

std::vector<std::string> locatedProblem(Reader& reader, const std::string& first,
                                        const std::string& last) {
  // The box readVariable reports: first, then the location of the word just read, then last.
  std::vector<std::string> lines = locatedLines(reader, first, 3);
  lines.push_back(last);
  return lines;
}

// ---------------------------------------------------------------------------------------------
// Scales

double convertScale(int from, int to, double x) {
  if (from == to) return x;
  // A logarithm is clamped to ±ln(1e99) before exp, so the result is finite and nonzero; e.g. x =
  // ln 0.5 gives 0.5 linear or 2 inverse.
  if (from == logScale) {
    const double c = std::clamp(x, -logLargest, logLargest);
    return to == inverseScale ? std::exp(-c) : std::exp(c);
  }
  // From inverse, the linear value is 1/x with x floored at 1e-99; e.g. inverse 4 is linear 0.25,
  // which is logarithm -1.386.
  const double linear = from == inverseScale ? 1 / std::max(x, smallest) : x;
  if (to == inverseScale) return 1 / std::max(linear, smallest);
  // A linear 0 gives ln(1e-99), about -228, instead of minus infinity.
  if (to == logScale) return std::log(std::min(std::max(linear, smallest), largest));
  return linear;
}

double complementScale(int from, int to, double x) {
  if (from == logScale) {
    // ln L <= -smallest keeps L below 1, so that the complement stays positive.
    const double y = std::clamp(x, -logLargest, -smallest);
    // -1/expm1(y) is 1/(1-L), and -expm1(y) below is 1-L, without forming 1 - e^y.
    if (to == inverseScale) return -1 / std::expm1(y);
    if (to == logScale)
      return std::fabs(y) >= std::numbers::ln2 ? std::log1p(-std::exp(y)) : std::log(-std::expm1(y));
    return -std::expm1(y);
  }
  // From an inverse value v the complement is (v - 1) / v, which keeps the digits that
  // 1 - 1 / v would cancel when v is close to 1.
  const double v = std::max(x, 1.0);
  const double L = from == inverseScale ? 1 / v : x;
  const double c = from == inverseScale ? (v - 1) / v : 1 - L;
  if (to == inverseScale) return 1 / std::max(c, smallest);
  // Above 0.5 the complement c is taken directly; smaller L uses log1p(-L). E.g. L = 1e-20 gives
  // -1e-20, where 1 - L would round to 1 and the log to 0. A linear x of 1 or more drives c to 0
  // and is floored at 1e-99.
  if (to == logScale) return L > 0.5 ? std::log(std::max(c, smallest)) : std::log1p(-std::max(L, 0.0));
  return c;
}

// ---------------------------------------------------------------------------------------------
// Interpolation variables

void InterpVar::read(Reader& reader, const Charzation* charz, int basis, int keyScale) {
  *this = InterpVar();
  // Both bases start as the keyword's. Without PER, the denominator is the whole fluid on the same
  // basis, so "MOL C1" is the mole fraction of C1.
  numBasis = denBasis = basis;
  scale = keyScale;

  // A name that is neither a component nor a lump is left for the next read.
  auto readName = [&](int& index, PtrTo<Lump const>& lump) {
    std::string word;
    if (reader.readWord(word) <= 0) return false;
    index = charz ? charz->findComponent(word) : -1;
    if (index < 0) {
      if (charz) lump = charz->findLump(word);
      if (!lump) reader.unreadToken();
    }
    return true;
  };

  std::string word;
  // A word after the name that is not PER is put back, so that readVariable can read it as the
  // variable's value.
  if (readName(numIndex, numLump) && reader.readWord(word) > 0) {
    if (isWord(word, "PER")) {
      // denBasis stays 0, meaning no denominator, when nothing follows PER.
      denBasis = 0;
      if (reader.readWord(word) <= 0) return;
      // MOL and MASS denominators pair only with mole or mass numerators, and MW only with MW.
      // E.g. "MW C7+ PER MOL" reports MOL as an unknown keyword.
      if (isWord(word, "MOL&") && numBasis != 3)
        denBasis = 1;
      else if (isWord(word, "MASS&") && numBasis != 3)
        denBasis = 2;
      else if (isWord(word, "MW&") && numBasis == 3)
        denBasis = 3;
      else {
        reader.reportUnknownKeyword(word);
        return;
      }
      // The denominator name is optional. A missing or unknown name means the whole fluid, so "MOL
      // C1 PER MOL" reads like "MOL C1".
      readName(denIndex, denLump);
      return;
    }
    reader.unreadToken();
  }
  // Without PER: fractions of the whole fluid, or the molecular weight itself.
  if (numBasis == 3) denBasis = 0;
}

void InterpVar::label(const Charzation* charz, std::ostream& out) const {
  static const char* const amounts[] = {"", "Moles", "Mass", "MW"};
  static const char* const perAmounts[] = {"", " Mole", " Mass", " MW"};
  // Indexed by basis 0 to 3; the clamp keeps an out-of-range basis inside the arrays.
  out << amounts[std::clamp(numBasis, 0, 3)];
  appendName(out, charz, numLump, numIndex);
  if (denBasis == 0) return;
  out << " per" << perAmounts[std::clamp(denBasis, 0, 3)];
  appendName(out, charz, denLump, denIndex);
}

bool InterpVar::sameAs(const InterpVar& other) const {
  // Lumps are compared by pointer, not by name. The scale is left out so that a variable repeated
  // after an INTERP change still matches its column.
  return numLump.get() == other.numLump.get() && denLump.get() == other.denLump.get() &&
         numIndex == other.numIndex && denIndex == other.denIndex &&
         numBasis == other.numBasis && denBasis == other.denBasis;
}

// ---------------------------------------------------------------------------------------------
// The separator's sub-keywords: they act while they are read.

struct Sep_Mole_Data {};
struct Sep_Mass_Data {};
struct Sep_MW_Data {};
struct Sep_KVal_Data {};
struct Sep_Oil_Data {};
struct Sep_Gas_Data {};
struct Sep_Int_Data {};

template <>
void UserCmd<Sep, Sep_Mole_Data>::readArguments(Reader& reader, std::string&) {
  // Each sub-keyword acts on its owning separator as soon as its arguments are read. Basis 1 is
  // moles, 2 mass and 3 molecular weight.
  owner->readVariable(reader, 1);
}

template <>
void UserCmd<Sep, Sep_Mass_Data>::readArguments(Reader& reader, std::string&) {
  owner->readVariable(reader, 2);
}

template <>
void UserCmd<Sep, Sep_MW_Data>::readArguments(Reader& reader, std::string&) {
  owner->readVariable(reader, 3);
}

template <>
void UserCmd<Sep, Sep_KVal_Data>::readArguments(Reader& reader, std::string&) {
  owner->readKValues(reader);
}

template <>
void UserCmd<Sep, Sep_Oil_Data>::readArguments(Reader& reader, std::string&) {
  owner->readOilFactors(reader);
}

template <>
void UserCmd<Sep, Sep_Gas_Data>::readArguments(Reader& reader, std::string&) {
  owner->readGasFactors(reader);
}

template <>
void UserCmd<Sep, Sep_Int_Data>::readArguments(Reader& reader, std::string&) {
  owner->readScale(reader);
}

namespace {

UserKey<Sep, Sep_Mole_Data> moleKey({"MOL&"});
UserKey<Sep, Sep_Mass_Data> massKey({"MASS&"});
UserKey<Sep, Sep_MW_Data> mwKey({"MW&"});
UserKey<Sep, Sep_KVal_Data> kValKey({"KVAL&", "K-VAL&"});
// Several spellings share one handler; LIQ& and RECO& read oil factors like OIL&.
UserKey<Sep, Sep_Oil_Data> oilKey({"OIL&", "LIQ&", "RECO&"});
UserKey<Sep, Sep_Gas_Data> gasKey({"GAS&", "VAP&", "REMO&"});
UserKey<Sep, Sep_Int_Data> interpKey({"INTERP&"});

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

Sep::Sep(const std::string& separatorName, PVTCell* cell) : name(separatorName) {
  charz = cell ? cell->characterization : nullptr;
  ncomp = charz ? charz->count : 0;
  // The component count the table's entries are sized by; define compares it with the count of
  // each later characterisation.
  tableComponents = ncomp;
  immediate = true;
}

Sep::~Sep() = default;

KeywordRegistry<CmdKey>& Sep::ensureKeywordRegistry() {
  // Created on first use and never destroyed, so it exists whenever it is first asked for,
  // whatever the order of static initialisation.
  static KeywordRegistry<CmdKey>* table = nullptr;
  if (!table) table = new KeywordRegistry<CmdKey>();
  return *table;
}

CmdKey* Sep::findKeyword(const std::string& word) { return ensureKeywordRegistry().find(word); }

void Sep::readDefinition(Reader& reader, std::string& word) {
  readBlock(reader, word, true);
  // The last entry has no later key change to close it, so it is stored here.
  finishEntry();
}

void Sep::readVariable(Reader& reader, int basis) {
  InterpVar variable;
  // The variable's words are read first and then its value, which is stored converted from linear
  // into the variable's scale; e.g. 0.1 becomes -2.303 in the default logarithmic scale.
  variable.read(reader, charz, basis, defaultScale);
  double value = 0;
  reader.readReal(value, -DBL_MAX, DBL_MAX);

  for (std::size_t i = 0; i < variables.size(); ++i)
    if (variables[i].sameAs(variable)) {
      // A repeated variable starts a new entry: the values pending under the old key are stored
      // before its coordinate changes. E.g. "MOL C1 0.1, KVAL ..., MOL C1 0.2, KVAL ..." gives two
      // entries.
      finishEntry();
      workKey[i] = convertScale(1, variables[i].scale, value);
      return;
    }
  // New columns are allowed only while the table is empty, so every stored key has the same
  // length.
  if (table.empty()) {
    variables.push_back(variable);
    workKey.push_back(convertScale(1, variable.scale, value));
    return;
  }
  reader.writeError(
      locatedProblem(reader, "Illegal interpolation variable for separator \"" + name + "\".",
                     "New interpolation variables cannot be defined after the first table entry."),
      Writer::boxWidth);
}

namespace {

// The pending values, sized like the table's entries (or to the count of a new table) and
// filled when they are new; a fatal error when the entry holds the other kind of values.
void preparePending(Reader& reader, std::vector<double>& pending, const Sep::EntryMap& table,
                    std::size_t newSize, double fill, std::size_t expected, const std::string& text) {
  // An entry's first values size the pending vector: like existing entries, or newSize for the
  // first entry. K-values (n) and factors (2n) cannot mix within one entry or one table. Factors
  // start as missing, so a half not given can be completed from the other.
  if (pending.empty()) pending.assign(table.empty() ? newSize : table.begin()->second.size(), fill);
  if (pending.size() != expected) reader.writeFatalError(std::vector<std::string>{text});
}

// The values may run over several lines.
void readValues(Reader& reader, double* values, int count, double minimum, double maximum) {
  LineBudget unlimited(reader, FileReader::unlimitedBudget);
  reader.readReals(values, count, minimum, maximum);
}

}  // namespace

void Sep::readKValues(Reader& reader) {
  const auto n = static_cast<std::size_t>(ncomp);
  preparePending(reader, workValues, table, n, smallest, n,
                 "K-values not allowed for separator \"" + name + "\".");
  // The first K-values fix valueScale from the current default; later INTERP changes leave it as
  // it is.
  if (valueScale == 0) valueScale = defaultScale;
  readValues(reader, workValues.data(), ncomp, smallest, largest);
}

void Sep::readOilFactors(Reader& reader) { readFactors(reader, 0); }

void Sep::readGasFactors(Reader& reader) { readFactors(reader, 1); }

void Sep::readFactors(Reader& reader, int half) {
  const auto n = static_cast<std::size_t>(ncomp);
  preparePending(reader, workValues, table, 2 * n, missing, 2 * n,
                 std::string(half == 0 ? "Oil" : "Gas") + " factors not allowed for separator \"" +
                     name + "\".");
  int& scale = half == 0 ? valueScale : gasScale;
  // When a half's scale is fixed after entries exist, each stored value of that half is rebuilt as
  // the complement of the other half in the new scale. E.g. gas stored as ln 0.2 makes oil ln 0.8.
  if (scale == 0) {
    scale = defaultScale;
    // Every stored pair must still sum to 1 in the newly fixed scale.
    const int otherScale = half == 0 ? gasScale : valueScale;
    const std::size_t own = half == 0 ? 0 : n, other = n - own;
    for (auto& entry : table)
      for (std::size_t i = 0; i < n; ++i)
        entry.second[own + i] = complementScale(otherScale, scale, entry.second[other + i]);
  }
  // Oil fills the first n slots and gas the last n, each read within [0, 1].
  readValues(reader, workValues.data() + (half == 0 ? 0 : n), ncomp, 0, 1);
}

void Sep::readScale(Reader& reader) {
  // Limited to the current line, so INTERP without a word does not consume the next keyword. An
  // unknown word is put back unchanged.
  LineBudget currentLineOnly(reader, 0);
  std::string word;
  if (reader.readWord(word) <= 0) return;
  if (isWord(word, "LIN&"))
    defaultScale = linearScale;
  else if (isWord(word, "LOG&"))
    defaultScale = logScale;
  else if (isWord(word, "INV&"))
    defaultScale = inverseScale;
  else
    reader.unreadToken();
}

void Sep::finishEntry() {
  // Nothing is stored without pending values, e.g. when several variable lines come before the
  // first values.
  if (workValues.empty()) return;
  const auto n = static_cast<std::size_t>(ncomp);
  // n values are K-values, converted from linear into valueScale. 2n values are oil and gas
  // factors.
  if (workValues.size() != 2 * n) {
    if (valueScale != linearScale)
      for (double& v : workValues) v = convertScale(1, valueScale, v);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const double o = workValues[i], g = workValues[n + i];
      const bool oilGiven = o != missing, gasGiven = g != missing;
      // A factor not given is the complement of the other, and a component with neither goes
      // wholly to oil. E.g. gas 0.3 alone stores oil 0.7 and gas 0.3, each in its own scale.
      workValues[i] = oilGiven   ? convertScale(1, valueScale, o)
                      : gasGiven ? complementScale(1, valueScale, g)
                                 : convertScale(1, valueScale, 1);
      workValues[n + i] = gasGiven   ? convertScale(1, gasScale, g)
                          : oilGiven ? complementScale(1, gasScale, o)
                                     : convertScale(1, gasScale, 0);
    }
  }
  // A key that is already stored has its values replaced.
  table[workKey] = workValues;
  workValues.clear();
}

// ---------------------------------------------------------------------------------------------
// Definition at execution and the report

void Sep::define(Writer& writer, PVTCell* cell) {
  // The characterisation is fetched again at every execution, while tableComponents keeps the
  // count the table was read with.
  charz = cell ? cell->characterization : nullptr;
  ncomp = charz ? charz->count : 0;
  if (cell) {
    init2 = cell->INIT2;
    test1 = cell->TEST1;
    test2 = cell->TEST2;
    temperature = cell->temperature;
    pressure = cell->pressure;
  }
  // The fixed reference conditions, not those a standard-conditions command may have set.
  if (!(temperature.value > 0)) temperature = StandardConditions::referenceTemperature;
  if (!(pressure.value >= 0)) pressure = StandardConditions::referencePressure;

  // Only a table depends on the component count; a separator without a table fits any
  // characterisation. The error is reported here, and refusal stops each later split.
  countMismatch = !table.empty() && ncomp != tableComponents;
  if (countMismatch) {
    const std::string characterization =
        charz && !charz->name.empty() ? "the \"" + charz->name + "\" characterization"
                                      : "the current characterization";
    writer.writeError(std::vector<std::string>{
        "Separator \"" + name + "\" does not fit its fluid characterization.",
        "Its table was read for " + std::to_string(tableComponents) + " components, but " +
            characterization + " has " + std::to_string(ncomp) + ".",
        "Every separation with it will be refused."});
  }
  printReport(writer.outputOnly);
}

void Sep::forgetCharacterization() { charz = nullptr; }

namespace {

std::string conditionText(const Quantity& q) {
  // A quantity without a unit is printed without a unit name.
  return formatShown(q.shown()) + " " + (q.unit ? q.unit->name() : "");
}

}  // namespace

void Sep::printReport(OutputSet& out) const {
  if (!out.isActive()) return;
  const std::string heading = "Separator \"" + name + "\"";
  out.writeLines(&heading, 1, 2, 0);
  const std::string rule(displayWidth(heading), '=');
  out.writeLines(&rule, 1, 0, 1);
  const std::string conditions =
      "Temperature = " + conditionText(temperature) + ", Pressure = " + conditionText(pressure);
  out.writeLines(&conditions, 1, 1, 1);

  // A single entry is printed without its key and with blank lines in place of the scale headings.
  // With more entries, only the first names the scales. Entries follow ascending stored keys, so
  // an inverse-scale column runs from high to low linear values.
  if (table.size() == 1) {
    printValues(out, table.begin()->second, false);
  } else {
    bool first = true;
    for (const auto& [key, values] : table) {
      printVariables(out, key, first);
      printValues(out, values, first);
      first = false;
    }
  }
  out.requestBlankLines(2);
}

void Sep::printVariables(OutputSet& out, const Key& key, bool first) const {
  // The prefix is padded to 31 columns so that the labels line up. Keys are shown converted back
  // to linear.
  constexpr std::size_t prefixWidth = 31;
  out.requestBlankLines(1);
  for (std::size_t i = 0; i < variables.size() && i < key.size(); ++i) {
    const InterpVar& variable = variables[i];
    std::string prefix = first ? std::string("Interpolated ") + scaleName(variable.scale) : "";
    prefix.resize(prefixWidth, ' ');
    std::ostringstream line;
    line << prefix;
    variable.label(charz, line);
    line << " = " << formatShown(convertScale(variable.scale, 1, key[i]));
    const std::string text = line.str();
    out.writeLines(&text, 1, 0, 0);
  }
}

void Sep::printValues(OutputSet& out, const Values& values, bool first) const {
  if (values.empty()) return;
  constexpr int perLine = 5;
  // Split at the count the table was read with, not the current ncomp, so a report after a
  // mismatch still shows the entries as read.
  const auto n = static_cast<std::size_t>(tableComponents);
  for (int half = 0; half < 2; ++half) {
    const int scale = half == 0 ? valueScale : gasScale;
    // A scale still 0 means that half was never given: K-value tables and gas-only tables print
    // one group.
    if (scale == 0) continue;
    if (first) {
      const std::string line = std::string("Interpolated ") + scaleName(scale);
      out.writeLines(&line, 1, 0, 0);
    } else {
      out.requestBlankLines(1);
    }
    // Half 0 holding more than n values is the oil half of a factor entry.
    const std::string label = half == 1          ? "Gas-Factors ="
                              : values.size() > n ? "Oil-Factors ="
                                                  : "K-Values =";
    const std::size_t begin = half == 0 ? 0 : n;
    const std::size_t end = std::min(values.size(), begin + n);
    std::string line = label;
    for (std::size_t i = begin; i < end; ++i) {
      char field[32];
      std::snprintf(field, sizeof field, "%13.5e",
                    unsignedZero(convertScale(scale, 1, values[i]), false, 5));
      line += field;
      // Five fields per line; continuation lines are indented to the label's width. E.g. 7
      // components print 5 values, then 2.
      const bool lineFull = (i - begin) % perLine == perLine - 1;
      if (lineFull || i + 1 == end) {
        out.writeLines(&line, 1, 0, 0);
        line.assign(label.size(), ' ');
      }
    }
  }
}
