// Targets of the verb commands that change run-wide model coefficients: one LBC viscosity
// coefficient, a Soreide or MW/SG coefficient, the Jacoby aromaticity, the Twu damping factor
// and the viscosity characterisation temperature. They are no part of the workspace, so each
// target's reset puts its coefficients back to the defaults before any command of the
// evaluation executes; a regression therefore never accumulates changes between evaluations.
//   verb LBC P0|P1|P2|P3|P4|F0 [BY] value
//   verb SOR& MW0|MW1|EXP&|SG0|SG1|CF|SLOPE|FACTOR [BY] value      verb JACOBY [BY] value
//   verb MW/SG SG_C6|SG_84|SG_C36|SG_500 [BY] value                 verb TWUM& [BY] value
//   verb TVIS&|VIST&|VISCT&|VTEMP& [BY] value unit
#include <algorithm>
#include <string>

#include "base/Modifier.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "fluid/Compnent.h"
#include "fluid/MW_SG_Correlation.h"
#include "fluid/TwuCorrelation.h"
#include "fluid/Viscometer.h"
#include "input/Reader.h"
#include "workspace/RegressionCommands.h"

namespace {

// One LBC coefficient; an unrecognised coefficient word leaves it without one.
class Mod_LBC : public Modifier {
public:
  Mod_LBC(Reader& reader, ModifyCommand* command)
      : Modifier(regressionOf(*command), command->data.verb), command(command) {
    const LineBudget thisLine(reader, 0);
    std::string word;
    reader.readWord(word);
    for (int i = 0; i < lbcCoefficientCount; ++i)
      if (keywordCompare(word, lbcCoefficientNames[i]) == 0) {
        index = i;
        break;
      }
    if (index < 0) reader.reportUnknownKeyword(word);
    readValue(reader, "LBC " + word, nullptr);
  }

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    if (index < 0) return;
    if (!operate(lbcCoefficients[index]))
      reportUndefined(writer, command->originText("Problem for ", "."), 1);
    // A changed coefficient is checked as the LBC command checks its own.
    viscosityModel->checkConsistency(writer);
  }

  ModifyCommand* command;
  int index = -1;
};

void restoreStandardLBC() {
  std::copy(standardLBCCoefficients, standardLBCCoefficients + lbcCoefficientCount,
            lbcCoefficients);
}

struct LBCMod_Data {
  DynPtr<Modifier> modifier;
};

// A correlation coefficient chosen by a further keyword of the target.
struct CoefficientMod_Data {
  DynPtr<Modifier> modifier;
  int slot = -1;
};
struct SorMod_Data : CoefficientMod_Data {};
struct MWSGMod_Data : CoefficientMod_Data {};
struct Slot_Data {};
struct SorMW0_Data : Slot_Data {};
struct SorExp_Data : Slot_Data {};
struct SorSG0_Data : Slot_Data {};
struct SorSG1_Data : Slot_Data {};
struct SG84_Data : Slot_Data {};
struct SG500_Data : Slot_Data {};

struct JacobyMod_Data {
  DynPtr<Modifier> modifier;
};
struct TwuMod_Data {
  DynPtr<Modifier> modifier;
};
struct OrrickMod_Data {
  DynPtr<Modifier> modifier;
};

using SorModCommand = UserCmd<ModifyCommand, SorMod_Data>;
using MWSGModCommand = UserCmd<ModifyCommand, MWSGMod_Data>;

// Soreide slots [MW0, n, SG1, SG0]; MW/SG slots [SG84, SG500].
constexpr int sorMW0 = 0, sorExponent = 1, sorSG1 = 2, sorSG0 = 3;
constexpr int anchor84 = 0, anchor500 = 1;

// Reads the further keyword of a coefficient target and makes its modifier.
template <class Cmd>
void readCoefficientTarget(Cmd& target, Reader& reader, std::string& word) {
  const std::string keyword = word;
  if (target.readSubKeyword(reader, word) <= 0) {
    const LineBudget thisLine(reader, 0);
    std::string unknown;  // stays empty when there is no word
    reader.readWord(unknown);
    reader.reportUnknownKeyword(unknown);
    return;
  }
  const LineBudget thisLine(reader, 0);
  target.data.modifier =
      DynPtr<Modifier>(new Modifier(regressionOf(*target.owner), target.owner->data.verb));
  target.data.modifier->readValue(reader, keyword + " " + word, nullptr);
}

// Announces the change and makes it; false, after the message, when the result is undefined.
template <class Cmd>
bool applyTo(Cmd& target, Writer& writer, double& value) {
  Modifier* modifier = target.data.modifier.get();
  modifier->apply(writer);
  if (modifier->operate(value)) return true;
  modifier->reportUndefined(writer, target.owner->originText("Problem for ", "."), 1);
  return false;
}

template <class Cmd>
void applyToCoefficient(Cmd& target, Writer& writer, std::vector<double>& coefficients) {
  if (!target.data.modifier || target.data.slot < 0) return;
  applyTo(target, writer, coefficients[static_cast<std::size_t>(target.data.slot)]);
}

// A target whose only argument is its value.
template <class Cmd>
void readPlainTarget(Cmd& target, Reader& reader, const std::string& word, const UnitList* units) {
  const LineBudget thisLine(reader, 0);
  target.data.modifier =
      DynPtr<Modifier>(new Modifier(regressionOf(*target.owner), target.owner->data.verb));
  target.data.modifier->readValue(reader, word, units);
}

}  // namespace

// LBC -----------------------------------------------------------------------------------------

template <>
void UserCmd<ModifyCommand, LBCMod_Data>::readArguments(Reader& reader, std::string&) {
  data.modifier = DynPtr<Modifier>(new Mod_LBC(reader, owner));
}
template <>
void UserCmd<ModifyCommand, LBCMod_Data>::reset(Writer&) {
  restoreStandardLBC();
}
template <>
void UserCmd<ModifyCommand, LBCMod_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

// SOR& and MW/SG ------------------------------------------------------------------------------

template <>
void UserCmd<ModifyCommand, SorMod_Data>::readArguments(Reader& reader, std::string& word) {
  readCoefficientTarget(*this, reader, word);
}
template <>
void UserCmd<ModifyCommand, SorMod_Data>::reset(Writer&) {
  soreideCorrelation().coefficients = Soreide::defaults;
}
template <>
void UserCmd<ModifyCommand, SorMod_Data>::execute(Writer& writer) {
  applyToCoefficient(*this, writer, soreideCorrelation().coefficients);
}

template <>
void UserCmd<ModifyCommand, MWSGMod_Data>::readArguments(Reader& reader, std::string& word) {
  readCoefficientTarget(*this, reader, word);
}
template <>
void UserCmd<ModifyCommand, MWSGMod_Data>::reset(Writer&) {
  mwOverSGCorrelation().coefficients = MW_over_SG::defaults;
}
template <>
void UserCmd<ModifyCommand, MWSGMod_Data>::execute(Writer& writer) {
  applyToCoefficient(*this, writer, mwOverSGCorrelation().coefficients);
}

#define COEFFICIENT_SLOT(Target, Record, slotIndex)                          \
  template <>                                                               \
  void UserCmd<Target, Record>::readArguments(Reader&, std::string&) {      \
    owner->data.slot = slotIndex;                                           \
  }                                                                         \
  template <>                                                               \
  void UserCmd<Target, Record>::execute(Writer&) {}

COEFFICIENT_SLOT(SorModCommand, SorMW0_Data, sorMW0)
COEFFICIENT_SLOT(SorModCommand, SorExp_Data, sorExponent)
COEFFICIENT_SLOT(SorModCommand, SorSG0_Data, sorSG0)
COEFFICIENT_SLOT(SorModCommand, SorSG1_Data, sorSG1)
COEFFICIENT_SLOT(MWSGModCommand, SG84_Data, anchor84)
COEFFICIENT_SLOT(MWSGModCommand, SG500_Data, anchor500)

#undef COEFFICIENT_SLOT

// JACOBY --------------------------------------------------------------------------------------

template <>
void UserCmd<ModifyCommand, JacobyMod_Data>::readArguments(Reader& reader, std::string& word) {
  readPlainTarget(*this, reader, word, nullptr);
}
template <>
void UserCmd<ModifyCommand, JacobyMod_Data>::reset(Writer&) {
  jacobyFactor = 0.0;
  soreideCorrelation().coefficients = Soreide::defaults;
}
template <>
void UserCmd<ModifyCommand, JacobyMod_Data>::execute(Writer& writer) {
  applyTo(*this, writer, jacobyFactor);
  soreideCorrelation().setJacoby(jacobyFactor);
}

// TWUM& ---------------------------------------------------------------------------------------

template <>
void UserCmd<ModifyCommand, TwuMod_Data>::readArguments(Reader& reader, std::string& word) {
  readPlainTarget(*this, reader, word, nullptr);
}
template <>
void UserCmd<ModifyCommand, TwuMod_Data>::reset(Writer&) {
  twuDampingFactor = 1.0;
}
template <>
void UserCmd<ModifyCommand, TwuMod_Data>::execute(Writer& writer) {
  double d = twuDampingFactor;
  applyTo(*this, writer, d);
  twuDampingFactor = std::clamp(d, -1.0, 1.0);
}

// TVIS& ---------------------------------------------------------------------------------------

template <>
void UserCmd<ModifyCommand, OrrickMod_Data>::readArguments(Reader& reader, std::string& word) {
  readPlainTarget(*this, reader, word, &temperatureUnits);
}
template <>
void UserCmd<ModifyCommand, OrrickMod_Data>::reset(Writer&) {
  viscosityCharacterizationTemperature = Quantity();
}
template <>
void UserCmd<ModifyCommand, OrrickMod_Data>::execute(Writer& writer) {
  Quantity T = viscosityCharacterizationTemperature;
  if (!applyTo(*this, writer, T.value)) return;
  if (!T.unit) T.unit = const_cast<Units*>(data.modifier->unit);
  viscosityCharacterizationTemperature = T;
}

// Registration --------------------------------------------------------------------------------

namespace {

UserKey<ModifyCommand, LBCMod_Data> lbcModKey({"LBC"});
UserKey<ModifyCommand, SorMod_Data> sorModKey({"SOR&"});
UserKey<SorModCommand, SorMW0_Data> sorMW0ModKey({"MW0"});
UserKey<SorModCommand, SorExp_Data> sorExpModKey({"MW1", "EXP&"});
UserKey<SorModCommand, SorSG0_Data> sorSG0ModKey({"SG0"});
UserKey<SorModCommand, SorSG1_Data> sorSG1ModKey({"SG1", "CF", "SLOPE", "FACTOR"});
UserKey<ModifyCommand, JacobyMod_Data> jacobyModKey({"JACOBY"});
UserKey<ModifyCommand, MWSGMod_Data> mwsgModKey({"MW/SG"});
UserKey<MWSGModCommand, SG84_Data> sg84ModKey({"SG_C6", "SG_84"});
UserKey<MWSGModCommand, SG500_Data> sg500ModKey({"SG_C36", "SG_500"});
UserKey<ModifyCommand, TwuMod_Data> twuModKey({"TWUM&"});
UserKey<ModifyCommand, OrrickMod_Data> orrickModKey({"TVIS&", "VIST&", "VISCT&", "VTEMP&"});

}  // namespace
