// The workspace's side of the gamma machinery: the verb target GAMMA, which changes one current
// gamma parameter, and the lookup through which the gamma fits of the GAMMA block find the
// mixtures the workspace defines.
//   verb GAMMA SHAPE | AVE& | BOUND& | ORIG& [BY] value
#include <sstream>
#include <string>

#include "base/Modifier.h"
#include "base/Writer.h"
#include "fluid/GammaFitCommands.h"
#include "fluid/GammaParms.h"
#include "fluid/Tank.h"
#include "input/Reader.h"
#include "workspace/RegressionCommands.h"

namespace {

const char* const parameterForms[] = {"SHAPE", "AVE&", "BOUND&", "ORIG&"};

// One gamma parameter; an unrecognised parameter word leaves it without one.
class Mod_Gamma : public Modifier {
public:
  Mod_Gamma(Reader& reader, ModifyCommand* command)
      : Modifier(regressionOf(*command), command->data.verb), command(command) {
    const LineBudget thisLine(reader, 0);
    std::string word;
    reader.readWord(word);
    for (int i = 0; i < GammaParms::count; ++i)
      if (keywordCompare(word, parameterForms[i]) == 0) {
        parameterIndex = i;
        break;
      }
    if (parameterIndex < 0) reader.reportUnknownKeyword(word);
    readValue(reader, "Gamma " + word, nullptr);
  }

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    if (parameterIndex < 0) return;
    const std::string origin = command->originText("Problem for ", ".");
    double v = gammaParms.values[static_cast<std::size_t>(parameterIndex)];
    if (!operate(v)) reportUndefined(writer, origin, 1);
    const double limited = GammaParms::limit(parameterIndex, v);
    gammaParms.values[static_cast<std::size_t>(parameterIndex)] = limited;
    if (limited != v) {
      std::ostringstream stored;
      stored << limited;
      writer.writeWarning(std::vector<std::string>{
          std::string("Illegal modification of Gamma ") + gammaParmLowerNames[parameterIndex] + ".",
          origin, "The parameter went out of bounds and was reset to " + stored.str() + "."});
    }
  }

  ModifyCommand* command;
  int parameterIndex = -1;
};

struct Mod_Gamma_Data {
  DynPtr<Modifier> modifier;
};

PtrTo<Tank> workspaceMixture(Charz_User& owner, const std::string& name) {
  auto* lab = dynamic_cast<EOSLab*>(&owner);
  return lab ? lab->findMixture(name) : PtrTo<Tank>();
}

}  // namespace

template <>
void UserCmd<ModifyCommand, Mod_Gamma_Data>::readArguments(Reader& reader, std::string&) {
  data.modifier = DynPtr<Modifier>(new Mod_Gamma(reader, owner));
}

// Every evaluation starts from the default parameters, which the GAMMA commands then set again.
template <>
void UserCmd<ModifyCommand, Mod_Gamma_Data>::reset(Writer&) {
  gammaParms = GammaParms();
}

template <>
void UserCmd<ModifyCommand, Mod_Gamma_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

namespace {

UserKey<ModifyCommand, Mod_Gamma_Data> gammaModKey({"GAMMA"});

const bool lookupInstalled = (gammaMixtureLookup = &workspaceMixture, true);

}  // namespace
