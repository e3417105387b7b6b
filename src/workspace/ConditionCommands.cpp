// Setting commands that change what later calculations start from: TITLE (the run's title
// lines, printed in a framed box), KVAL (the cell's K-values, the start of flashes initialised
// from previous K-values), and TEMP, PRES and DEPTH (the cell's conditions, saved under a name
// and restored wholly or part of the way, linearly or for temperature and pressure
// logarithmically). A SAV also acts while it is read, so that a later RES can check its name.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/Units.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "input/Key_User.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

struct Title_Data {
  std::vector<std::string> lines;
};
struct SubTitle_Data {};

struct KValues_Data {
  std::vector<double> lnK;
};

struct Temp_Data {
  Quantity value;  // [K]
};
struct Pres_Data {
  Quantity value;  // [Pa]
};
struct Depth_Data {
  Quantity value;  // [m]
};

struct TempSave_Data {
  std::string name;
};
struct PresSave_Data {
  std::string name;
};
struct DepthSave_Data {
  std::string name;
};

struct TempRest_Data {
  std::string name;
  double fraction = 1;
  int logarithmic = 0;
};
struct PresRest_Data {
  std::string name;
  double fraction = 1;
  int logarithmic = 0;
};
struct DepthRest_Data {
  std::string name;
  double fraction = 1;
};

using TitleCommand = UserCmd<EOSLab, Title_Data>;
using TempCommand = UserCmd<EOSLab, Temp_Data>;
using PresCommand = UserCmd<EOSLab, Pres_Data>;
using DepthCommand = UserCmd<EOSLab, Depth_Data>;

namespace {

// ln of twice the smallest normal double, and ln of a quarter of the largest double.
constexpr double lowestLogarithm = -707.7032713517042;
constexpr double highestLogarithm = 708.3964185322642;

// What differs between the three stored conditions.
struct ConditionKind {
  const char* word;  // "temperature", "pressure", "depth"
  UnitKind unitKind;
  const UnitList* units;
  EOSLab::QuantityMap EOSLab::*table;
  Quantity PVTCell::*cellValue;
  PVTCell& (PVTCell::*set)(const Quantity&);
};

const ConditionKind temperatureCondition{"temperature", temperatureKind, &temperatureUnits,
                                         &EOSLab::storedTemperatures, &PVTCell::temperature,
                                         &PVTCell::setTemperature};
const ConditionKind pressureCondition{"pressure", pressureKind, &pressureUnits,
                                      &EOSLab::storedPressures, &PVTCell::pressure,
                                      &PVTCell::setPressure};
const ConditionKind depthCondition{"depth", distanceKind, &distanceUnits, &EOSLab::storedDepths,
                                   &PVTCell::depth, &PVTCell::setDepth};

// The condition's value, then the sub-keywords on the same line.
template <class Data>
void readCondition(UserCmd<EOSLab, Data>& command, Reader& reader, std::string& word,
                   const ConditionKind& kind) {
  {
    const LineBudget thisLine(reader, 0);
    readQuantity(command.data.value, reader, unitKindName[kind.unitKind], *kind.units);
  }
  while (command.readSubKeyword(reader, word) > 0) {
  }
}

template <class Data>
void executeCondition(UserCmd<EOSLab, Data>& command, Writer& writer, const ConditionKind& kind) {
  (command.owner->cell.get()->*kind.set)(command.data.value);
  command.Command::execute(writer);  // then SAV and RES in input order
}

void save(EOSLab& lab, const std::string& name, const ConditionKind& kind) {
  (lab.*kind.table)[name] = lab.cell.get()->*kind.cellValue;
}

// SAV's name. One given as empty ('') is refused: no RES could name it apart from no name.
void readSaveName(Reader& reader, const ConditionKind& kind, std::string& name) {
  if (reader.readWord(name) > 0 && name.empty())
    reader.reportProblemHere(std::string("Stored ") + kind.word + " names cannot appear empty.");
}

const Quantity* findStored(EOSLab& lab, const std::string& name, const ConditionKind& kind) {
  const EOSLab::QuantityMap& table = lab.*kind.table;
  const auto found = table.find(name);
  return found == table.end() ? nullptr : &found->second;
}

// RES name [fraction [LOG|LIN]]: the name must have been saved above this point of the input.
void readRestore(Reader& reader, EOSLab& lab, const ConditionKind& kind, std::string& name,
                 double& fraction, int* logarithmic) {
  reader.readWord(name);
  if (!findStored(lab, name, kind))
    reader.reportProblemHere(std::string("Cannot restore undefined ") + kind.word +
                             " variable \"" + name + "\".");
  fraction = 1;
  if (logarithmic) *logarithmic = 0;
  if (reader.readReal(fraction, -DBL_MAX, DBL_MAX) <= 0 || !logarithmic) return;
  std::string word;
  if (reader.readWord(word) <= 0) return;
  if (keywordCompare(word, "LOG&") == 0)
    *logarithmic = 1;
  else if (keywordCompare(word, "LIN&") == 0)
    *logarithmic = 0;
  else
    reader.unreadToken();
}

// A restore whose result no typed value may have (a temperature of 2e-146 K, a pressure of
// 6e301 bar: the equation of state prints negative or infinite densities there) is refused as
// such a typed value is, and the cell keeps its own. A temperature that its unit cannot tell
// from absolute zero (1e-60 K is -459.67 F) is named in kelvin.
void refuseBeyondRange(Writer& writer, const Command& command, const ConditionKind& kind,
                       const Quantity& restored, int excess) {
  const double shown = restored.shown();
  const bool inKelvin = restored.unit && restored.unit->toInternal(shown) == 0;
  std::string value = formatShown(inKelvin ? restored.value : shown);
  if (inKelvin)
    value += " K";
  else if (restored.unit && *restored.unit->name())
    value += std::string(" ") + restored.unit->name();
  writer.writeError(std::vector<std::string>{
      excess > 0 ? "Input value too large." : "Input value too small.",
      command.originText("Problem for ", "."),
      std::string("The restored ") + kind.word + " " + value + " is beyond the range of the",
      "program's internal units and was not used."});
}

void restore(Writer& writer, const Command& command, EOSLab& lab, const ConditionKind& kind,
             const std::string& name, double f, bool logarithmic) {
  if (f == 0) return;
  const Quantity* stored = findStored(lab, name, kind);
  if (!stored) return;
  PVTCell& cell = *lab.cell;
  const Quantity S = *stored;
  const double C = (cell.*kind.cellValue).value;
  double result;
  if (f == 1 || S.value == C) {
    result = S.value;
  } else if (!logarithmic) {
    result = C + f * (S.value - C);
  } else if (C > 0 && S.value > 0) {
    const double x = std::log(C) + f * (std::log(S.value) - std::log(C));
    if (x < lowestLogarithm)
      result = 0;
    else if (x < highestLogarithm)
      result = std::exp(x);
    else
      result = NAN;
  } else {
    result = (f < 1 && C <= 0) || (f > 1 && S.value <= 0) ? 0 : NAN;
  }
  if (std::isnan(result)) {
    const std::vector<std::string> lines{
        std::string("Could not restore ") + kind.word + " \"" + name + "\" logarithmically.",
        command.originText("Problem for ", "."),
        std::string("The current, stored, or resulting ") + kind.word +
            " was found to be nonphysical."};
    writer.writeFatalError(lines);
  }
  const Quantity restored{result, S.unit};
  const int excess = inputRangeExcess(result, kind.units == &temperatureUnits);
  if (restored.isSet() && excess != 0) {
    refuseBeyondRange(writer, command, kind, restored, excess);
    return;
  }
  (cell.*kind.set)(restored);
}

}  // namespace

// TITLE ---------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, Title_Data>::readArguments(Reader& reader, std::string& word) {
  std::string line;
  {
    const LineBudget thisLine(reader, 0);
    if (reader.readString(line) <= 0) line.clear();
  }
  data.lines.push_back(line);
  readBlock(reader, word, false);
  owner->titles = data.lines;
}

template <>
void UserCmd<EOSLab, Title_Data>::reset(Writer& writer) {
  Command::reset(writer);
  owner->titles.clear();
}

template <>
void UserCmd<EOSLab, Title_Data>::execute(Writer& writer) {
  Command::execute(writer);
  owner->titles = data.lines;
  owner->printTitles(writer);
}

template <>
void UserCmd<TitleCommand, SubTitle_Data>::readArguments(Reader& reader, std::string&) {
  std::string line;
  const LineBudget thisLine(reader, 0);
  if (reader.readString(line) <= 0) line.clear();
  owner->data.lines.push_back(line);
}

// KVAL ----------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, KValues_Data>::readArguments(Reader& reader, std::string&) {
  const Charzation* current = owner->setCurrentCharacterization(nullptr);
  const int n = current ? current->count : 0;
  data.lnK.assign(static_cast<std::size_t>(n), 1.0);
  if (n > 0) reader.readReals(data.lnK.data(), n, DBL_MIN, DBL_MAX);
  for (double& k : data.lnK) k = std::log(k);
}

template <>
void UserCmd<EOSLab, KValues_Data>::execute(Writer& writer) {
  Command::execute(writer);
  PVTCell& cell = *owner->cell;
  // Read under another characterisation: extra values are ignored, missing ones are K = 1.
  std::vector<double> lnK(static_cast<std::size_t>(cell.n), 0.0);
  for (std::size_t i = 0; i < lnK.size() && i < data.lnK.size(); ++i) lnK[i] = data.lnK[i];
  cell.setLnKValues(lnK);
}

// TEMP, PRES, DEPTH ---------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, Temp_Data>::readArguments(Reader& reader, std::string& word) {
  readCondition(*this, reader, word, temperatureCondition);
}
template <>
void UserCmd<EOSLab, Temp_Data>::execute(Writer& writer) {
  executeCondition(*this, writer, temperatureCondition);
}

template <>
void UserCmd<EOSLab, Pres_Data>::readArguments(Reader& reader, std::string& word) {
  readCondition(*this, reader, word, pressureCondition);
}
template <>
void UserCmd<EOSLab, Pres_Data>::execute(Writer& writer) {
  executeCondition(*this, writer, pressureCondition);
}

template <>
void UserCmd<EOSLab, Depth_Data>::readArguments(Reader& reader, std::string& word) {
  readCondition(*this, reader, word, depthCondition);
}
template <>
void UserCmd<EOSLab, Depth_Data>::execute(Writer& writer) {
  executeCondition(*this, writer, depthCondition);
}

// SAV: stores at once, so that the name is known to the RES commands read after it.
template <>
void UserCmd<TempCommand, TempSave_Data>::readArguments(Reader& reader, std::string&) {
  readSaveName(reader, temperatureCondition, data.name);
  save(*owner->owner, data.name, temperatureCondition);
}
template <>
void UserCmd<TempCommand, TempSave_Data>::execute(Writer&) {
  save(*owner->owner, data.name, temperatureCondition);
}
template <>
void UserCmd<PresCommand, PresSave_Data>::readArguments(Reader& reader, std::string&) {
  readSaveName(reader, pressureCondition, data.name);
  save(*owner->owner, data.name, pressureCondition);
}
template <>
void UserCmd<PresCommand, PresSave_Data>::execute(Writer&) {
  save(*owner->owner, data.name, pressureCondition);
}
template <>
void UserCmd<DepthCommand, DepthSave_Data>::readArguments(Reader& reader, std::string&) {
  readSaveName(reader, depthCondition, data.name);
  save(*owner->owner, data.name, depthCondition);
}
template <>
void UserCmd<DepthCommand, DepthSave_Data>::execute(Writer&) {
  save(*owner->owner, data.name, depthCondition);
}

template <>
void UserCmd<TempCommand, TempRest_Data>::readArguments(Reader& reader, std::string&) {
  readRestore(reader, *owner->owner, temperatureCondition, data.name, data.fraction,
              &data.logarithmic);
}
template <>
void UserCmd<TempCommand, TempRest_Data>::execute(Writer& writer) {
  restore(writer, *this, *owner->owner, temperatureCondition, data.name, data.fraction,
          data.logarithmic != 0);
}
template <>
void UserCmd<PresCommand, PresRest_Data>::readArguments(Reader& reader, std::string&) {
  readRestore(reader, *owner->owner, pressureCondition, data.name, data.fraction,
              &data.logarithmic);
}
template <>
void UserCmd<PresCommand, PresRest_Data>::execute(Writer& writer) {
  restore(writer, *this, *owner->owner, pressureCondition, data.name, data.fraction,
          data.logarithmic != 0);
}
template <>
void UserCmd<DepthCommand, DepthRest_Data>::readArguments(Reader& reader, std::string&) {
  readRestore(reader, *owner->owner, depthCondition, data.name, data.fraction, nullptr);
}
template <>
void UserCmd<DepthCommand, DepthRest_Data>::execute(Writer& writer) {
  restore(writer, *this, *owner->owner, depthCondition, data.name, data.fraction, false);
}

namespace {

UserKey<EOSLab, Title_Data> titleKey({"TITL&"});
UserKey<TitleCommand, SubTitle_Data> subTitleKey({"TITL&", "SUBT&"});
UserKey<EOSLab, KValues_Data> kValuesKey({"KVAL&", "K-VAL&"});

UserKey<EOSLab, Temp_Data> temperatureKey({"TEMP&"});
UserKey<EOSLab, Pres_Data> pressureKey({"PRES&"});
UserKey<EOSLab, Depth_Data> depthKey({"DEPTH", "DPTH"});

UserKey<TempCommand, TempSave_Data> temperatureSaveKey({"SAV&", "STO&"});
UserKey<TempCommand, TempRest_Data> temperatureRestoreKey({"RES&"});
UserKey<PresCommand, PresSave_Data> pressureSaveKey({"SAV&", "STO&"});
UserKey<PresCommand, PresRest_Data> pressureRestoreKey({"RES&"});
UserKey<DepthCommand, DepthSave_Data> depthSaveKey({"SAV&", "STO&"});
UserKey<DepthCommand, DepthRest_Data> depthRestoreKey({"RES&"});

}  // namespace
