// Targets of the verb commands that change what later commands of the evaluation calculate
// with: the amount of a component, or of a range of components, in a named mixture, and the
// calculation cell's temperature and pressure.
//   verb MOLE&|MASS& [OF] component [-|TO|THR& component] [IN] mixture [BY] value
//   verb TEMP& [BY] value unit        verb PRES& [BY] value unit
#include <string>
#include <utility>
#include <vector>

#include "base/Modifier.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "workspace/RegressionCommands.h"

namespace {

// The amount of one component, or of a range, in a named mixture, by moles or by mass.
class TankMod : public Modifier {
public:
  TankMod(Reader& reader, ModifyCommand* verbCommand, const std::string& keywordWord)
      : Modifier(regressionOf(*verbCommand), verbCommand->data.verb), command(verbCommand) {
    byMass = keywordCompare(keywordWord, "MOL&") == 0 ? 0 : 1;
    std::string text = byMass ? "mass" : "moles";
    EOSLab& lab = *command->owner;
    const Charzation* current = lab.setCurrentCharacterization(nullptr);

    std::string word;
    reader.readWord(word);
    if (keywordCompare(word, "OF") == 0) reader.readWord(word);
    first = lookUp(reader, current, word);
    text += " of " + (first >= 0 ? current->components[first].name.name() : word);
    last = first;

    reader.readWord(word);
    if (keywordCompare(word, "-") == 0 || keywordCompare(word, "TO") == 0 ||
        keywordCompare(word, "THR&") == 0) {
      reader.readWord(word);
      last = lookUp(reader, current, word);
      text += " to " + (last >= 0 ? current->components[last].name.name() : word);
      if (last >= 0 && first >= 0 && last < first) std::swap(first, last);
      reader.readWord(word);
    }
    if (keywordCompare(word, "IN") == 0) reader.readWord(word);
    mixture = word;
    if (!lab.findMixture(mixture))
      reader.reportProblemHere("\"" + mixture + "\" not recognized as a mixture name.");
    text += " in " + mixture;
    readValue(reader, text, nullptr);
  }

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    if (first < 0 || last < 0) return;
    EOSLab& lab = *command->owner;
    Charzation* current = lab.setCurrentCharacterization(nullptr);
    PtrTo<Tank> tank = lab.findMixture(mixture);
    if (!tank || !current) return;
    const std::string origin = command->originText("Problem for ", ".");
    try {
      tank->convertTo(current);
    } catch (const UnconvertedTank& failure) {
      std::string reason;
      UnconvertedTank::describe(reason, *tank, "The mixture", *current, failure.reason);
      writer.writeFatalError(
          std::vector<std::string>{"Could not modify mixture \"" + mixture + "\".", origin, reason});
    }
    const int n = tank->count;
    std::vector<double> amounts(byMass ? tank->masses : tank->moles,
                                (byMass ? tank->masses : tank->moles) + n);
    for (int i = first; i <= last && i < n; ++i)
      if (!operate(amounts[static_cast<std::size_t>(i)]))
        reportUndefinedFor(writer, origin,
                           std::string(byMass ? "mass" : "moles") + " of " +
                               current->components[i].name.name() + " in " + mixture,
                           1);
    if (!byMass) {
      tank->setMoles(amounts.data(), 1);
      return;
    }
    // A component without a molecular weight cannot take a mass: the mixture stays as it was.
    const Tank before(*tank);
    try {
      tank->setMasses(amounts.data(), 1);
    } catch (const BadMW& bad) {
      *tank = before;
      writer.writeError(std::vector<std::string>{
          "Could not modify mixture \"" + mixture + "\".", origin,
          "Component " + current->components[bad.index].name.name() +
              " has no molecular weight, so its mass cannot be set."});
    }
  }

private:
  // The component's index in the current characterisation, or -1 after an ERROR box.
  static int lookUp(Reader& reader, const Charzation* current, const std::string& word) {
    const int index = current ? current->findComponent(word) : -1;
    if (index < 0) reader.reportProblemHere("\"" + word + "\" not recognized as a component.");
    return index;
  }

  ModifyCommand* command;
  std::string mixture;
  int first = -1;
  int last = -1;
  int byMass = 0;
};

// The cell's temperature or pressure, kept in the unit it is shown in.
class CellConditionMod : public Modifier {
public:
  CellConditionMod(Reader& reader, ModifyCommand* verbCommand, Command* targetCommand,
                   Quantity PVTCell::*field, PVTCell& (PVTCell::*setter)(const Quantity&),
                   const char* targetText, const UnitList* units)
      : Modifier(regressionOf(*verbCommand), verbCommand->data.verb), command(verbCommand),
        targetCommand(targetCommand), field(field), setter(setter) {
    readValue(reader, targetText, units);
  }

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    PVTCell& cell = *command->owner->cell;
    Quantity value = cell.*field;
    if (!operate(value.value))
      reportUndefined(writer, targetCommand->originText("Problem for ", "."), 1);
    (cell.*setter)(value);
  }

private:
  ModifyCommand* command;
  Command* targetCommand;
  Quantity PVTCell::*field;
  PVTCell& (PVTCell::*setter)(const Quantity&);
};

}  // namespace

struct TankMod_Data {
  DynPtr<Modifier> modifier;
};
struct TempMod_Data {
  DynPtr<Modifier> modifier;
};
struct PresMod_Data {
  DynPtr<Modifier> modifier;
};

// The mixture and the cell are rebuilt by the workspace reset, so the targets reset nothing.
template <>
void UserCmd<ModifyCommand, TankMod_Data>::readArguments(Reader& reader, std::string& word) {
  data.modifier = DynPtr<Modifier>(new TankMod(reader, owner, word));
}
template <>
void UserCmd<ModifyCommand, TankMod_Data>::reset(Writer&) {}
template <>
void UserCmd<ModifyCommand, TankMod_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

template <>
void UserCmd<ModifyCommand, TempMod_Data>::readArguments(Reader& reader, std::string&) {
  data.modifier = DynPtr<Modifier>(new CellConditionMod(reader, owner, this, &PVTCell::temperature,
                                                        &PVTCell::setTemperature, "temperature",
                                                        &temperatureUnits));
}
template <>
void UserCmd<ModifyCommand, TempMod_Data>::reset(Writer&) {}
template <>
void UserCmd<ModifyCommand, TempMod_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

template <>
void UserCmd<ModifyCommand, PresMod_Data>::readArguments(Reader& reader, std::string&) {
  data.modifier = DynPtr<Modifier>(new CellConditionMod(
      reader, owner, this, &PVTCell::pressure, &PVTCell::setPressure, "pressure", &pressureUnits));
}
template <>
void UserCmd<ModifyCommand, PresMod_Data>::reset(Writer&) {}
template <>
void UserCmd<ModifyCommand, PresMod_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

namespace {

UserKey<ModifyCommand, TankMod_Data> tankModKey({"MOLE&", "MASS&"});
UserKey<ModifyCommand, TempMod_Data> tempModKey({"TEMP&"});
UserKey<ModifyCommand, PresMod_Data> presModKey({"PRES&"});

}  // namespace
