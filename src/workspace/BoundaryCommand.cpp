// BOUND: the phase boundary between the cell's state and a target that differs in temperature,
// pressure or feed, printed as the two states on either side of it:
//   BOUND [TO] limit { [AND] limit }
// where a limit is a temperature or a pressure with its unit, TEMP or PRES followed by one or by
// the name of a stored condition, or MIX followed by a mixture or a component. The search goes on
// from boundary to boundary until the phase state really changes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/Units.h"
#include "base/Writer.h"
#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

struct Bound_Data {
  Quantity temperature;  // [K]
  Quantity pressure;     // [Pa]
  std::string temperatureName;
  std::string pressureName;
  std::string mixtureName;
  bool temperatureByName = false;
  bool pressureByName = false;
  bool mixture = false;
};
struct Bound_T_Data {};
struct Bound_P_Data {};
struct Bound_M_Data {};

using BoundCommand = UserCmd<EOSLab, Bound_Data>;

namespace {

// The running number of the BOUND commands in one evaluation, zeroed by every reset.
unsigned boundCounter = 0;

// A quantity of the kind, or the name of a stored one: the name is checked now, among the
// conditions saved above this point of the input.
void readLimit(Reader& reader, EOSLab& lab, UnitKind kind, const UnitList& units,
               Quantity* (EOSLab::*findStored)(const std::string&), const char* variableWord,
               Quantity& value, std::string& name, bool& byName) {
  Quantity q;
  if (readQuantity(q, reader, unitKindName[kind], units) >= 0) {
    value = q;
    byName = false;
    return;
  }
  std::string word;
  {
    const LineBudget thisLine(reader, 0);
    if (reader.readWord(word) <= 0) word.clear();
  }
  byName = (lab.*findStored)(word) != nullptr;
  if (byName)
    name = word;
  else
    reader.reportProblemHere(std::string(variableWord) + " variable \"" + word + "\" undefined.");
}

}  // namespace

template <>
void UserCmd<EOSLab, Bound_Data>::readArguments(Reader& reader, std::string& word) {
  static const std::string kinds[] = {unitKindName[temperatureKind], unitKindName[pressureKind]};
  const UnitList* lists[] = {&temperatureUnits, &pressureUnits};
  data.temperatureByName = data.pressureByName = data.mixture = false;
  int defaultKind = 0;
  bool limitExpected = true, firstWord = true;
  // A sub-keyword limit stands on the line the command has read up to. A look for a quantity or
  // for TO that went on to the next line put the word it found back there: that word begins the
  // next command, even when it is TEMP, PRES or MIX, which are commands as well as limits.
  Reader::LinePlace readUpTo = reader.linePlace();
  const auto consumed = [&] { readUpTo = reader.linePlace(); };
  for (;;) {
    Quantity q;
    const int kind = readQuantity(q, reader, kinds, lists, 2, defaultKind);
    if (kind >= 0) {
      (kind == 0 ? data.temperature : data.pressure) = q;
      defaultKind = 1 - kind;
      limitExpected = firstWord = false;
      consumed();
      continue;
    }
    std::string next;
    if (firstWord) {
      firstWord = false;
      if (reader.readWord(next) > 0) {
        if (keywordCompare(next, "TO") == 0) {
          consumed();
          continue;
        }
        reader.unreadToken();
      }
    }
    if (limitExpected) {
      if (reader.linePlace() == readUpTo && readSubKeyword(reader, word) > 0) {
        limitExpected = false;
        consumed();
        continue;
      }
      reader.reportIncomplete(keyword, "A limit was expected but not found.");
      return;
    }
    if (reader.readWord(next) > 0) {
      if (keywordCompare(next, "AND") == 0) {
        limitExpected = true;
        consumed();
        continue;
      }
      reader.unreadToken();
    }
    return;
  }
}

template <>
void UserCmd<BoundCommand, Bound_T_Data>::readArguments(Reader& reader, std::string&) {
  Bound_Data& d = owner->data;
  readLimit(reader, *owner->owner, temperatureKind, temperatureUnits,
            &EOSLab::findStoredTemperature, "Temperature", d.temperature, d.temperatureName,
            d.temperatureByName);
}

template <>
void UserCmd<BoundCommand, Bound_P_Data>::readArguments(Reader& reader, std::string&) {
  Bound_Data& d = owner->data;
  readLimit(reader, *owner->owner, pressureKind, pressureUnits, &EOSLab::findStoredPressure,
            "Pressure", d.pressure, d.pressureName, d.pressureByName);
}

template <>
void UserCmd<BoundCommand, Bound_M_Data>::readArguments(Reader& reader, std::string&) {
  Bound_Data& d = owner->data;
  EOSLab& lab = *owner->owner;
  {
    const LineBudget thisLine(reader, 0);
    if (reader.readWord(d.mixtureName) <= 0) d.mixtureName.clear();
  }
  const Charzation* current = lab.setCurrentCharacterization(nullptr);
  d.mixture = lab.findMixture(d.mixtureName) ||
              (current && current->findComponent(d.mixtureName) >= 0);
  if (!d.mixture) reader.reportProblemHere("Mixture \"" + d.mixtureName + "\" undefined.");
}

template <>
void UserCmd<EOSLab, Bound_Data>::reset(Writer& writer) {
  Command::reset(writer);
  boundCounter = 0;
}

template <>
void UserCmd<EOSLab, Bound_Data>::execute(Writer& writer) {
  Command::execute(writer);
  const int number = static_cast<int>(++boundCounter);
  ProblemScope scope(*this, *owner, writer, "Boundary Calculation", "boundary calculation",
                     number, 2);
  PVTCell& cell = *owner->cell;
  boundary::ThirdPhaseSilence silence(cell);
  if (!(cell.pressure.value > 0)) cell.pressure.value = SolverLimits::minPressure;

  TPzSet target(cell);
  if (data.temperature.unit) {
    target.temperature = data.temperature;
  } else if (data.temperatureByName) {
    if (const Quantity* stored = owner->findStoredTemperature(data.temperatureName))
      target.temperature = *stored;
  }
  if (data.pressure.unit) {
    target.pressure = data.pressure;
  } else if (data.pressureByName) {
    if (const Quantity* stored = owner->findStoredPressure(data.pressureName))
      target.pressure = *stored;
  }
  // Only the value: the search gives a target without a unit the cell's.
  if (!(target.pressure.value > 0)) target.pressure.value = SolverLimits::minPressure;

  if (data.mixture) {
    // A component named alone is a mixture of its own, one mole of it, kept by this command.
    Tank pure(data.mixtureName);
    const Tank* source = owner->findMixture(data.mixtureName).get();
    if (!source) {
      Charzation* current = owner->setCurrentCharacterization(nullptr);
      const int i = current ? current->findComponent(data.mixtureName) : -1;
      if (i >= 0) {
        pure.reset(current);
        pure.setComponentMoles(i, 1);
        source = &pure;
      }
    }
    if (source) target.feed = *source;
  }

  cell.flash();
  const TPzSet start(cell);
  TPzSet goal(target);
  goal.phaseState = 0;
  bool moved = false;
  for (int pass = 0;; ++pass) {
    if (pass >= boundary::walkLimit) {
      cell.errorList->addWarning(std::string("No boundary could be found\n") +
                                 boundary::stepLimitReason);
      if (moved) cell.restoreState(start);
      break;
    }
    if (cell.findBoundary(goal, target, nullptr, nullptr) == 0) {
      if (moved) cell.restoreState(start);
      break;
    }
    const int s = cell.phaseState, t = target.phaseState;
    const bool oneLiquidOneVapour =
        s == 0 && t == 0 &&
        std::clamp(cell.liquid.fraction, 0.0, 1.0) + target.liquid.fraction == 1;
    const bool changed = (s != t && s + t >= 2) || oneLiquidOneVapour;
    if (changed && (s < 3 || t < 3 || goal.phaseState > 2)) break;
    cell.restoreState(target);
    moved = true;
  }
  silence.end(true);

  cell.printFlash(writer.outputOnly, scope.title + "-A (Near Boundary)", 0, '=');
  if (owner->problemMessages.level < 3) {
    scope.report();
    owner->problemMessages.clear();
    cell.restoreState(target);
    cell.printFlash(writer.outputOnly, scope.title + "-B (Far Boundary)", 0, '=');
  }
}

namespace {

UserKey<EOSLab, Bound_Data> boundKey({"BOUND&"});
UserKey<BoundCommand, Bound_T_Data> boundTemperatureKey({"TEMP&"});
UserKey<BoundCommand, Bound_P_Data> boundPressureKey({"PRES&"});
UserKey<BoundCommand, Bound_M_Data> boundMixtureKey({"MIX&"});

}  // namespace
