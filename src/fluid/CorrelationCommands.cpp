// The correlation commands: which specific-gravity correlation the property completion uses and
// its coefficients, the Twu molecular-weight damping and the viscosity characterisation
// temperature. All of it is run-wide state; each command's reset puts its part back to the
// default, so every evaluation starts from the defaults and applies the commands afresh.
//   SOR&    MW0 | MW1 | EXP& | SG0 | SG1 | CF | SLOPE | FACTOR [value]   DEF& | STAN& | STD   END
//   MW/SG   SG_C6 | SG_84 [value]   SG_C36 | SG_500 [value]   DEF& | STAN& | STD           END
//   JACOBY [aromaticity]      TWUM& [factor in -1..1]      TVIS& | VIST& | VISCT& | VTEMP& T unit
#include <cfloat>
#include <sstream>
#include <string>

#include "base/Units.h"
#include "base/Writer.h"
#include "fluid/Charz_User.h"
#include "fluid/Compnent.h"
#include "fluid/MW_SG_Correlation.h"
#include "fluid/TwuCorrelation.h"
#include "input/Key_User.h"
#include "input/Reader.h"

namespace {

// The SOR& and MW/SG blocks take no argument of their own; their empty records only select
// separate command specialisations.
struct Soreide_Data {};
struct MW_SG_Data {};
// A coefficient of a correlation block: its index and the value read.
struct Coefficient_Data {
  // Overwritten by readCoefficient on each read, first with the slot's default.
  double value = 0.0;
};
// Each coefficient sub-command gets its own empty derived record, which gives it its own UserCmd
// specialisation while sharing the value field.
struct Sor_MW0_Data : Coefficient_Data {};
struct Sor_MW1_Data : Coefficient_Data {};
struct Sor_SG0_Data : Coefficient_Data {};
struct Sor_SG1_Data : Coefficient_Data {};
// Default sub-commands read nothing; their execute restores the whole coefficient set.
struct Sor_Dflt_Data {};
struct MW_SG_C6_Data : Coefficient_Data {};
struct MW_SG_C36_Data : Coefficient_Data {};
struct MW_SG_Dflt_Data {};
struct Jacoby_Data {
  // -DBL_MAX marks that no number was read, so execute keeps the current factor. readArguments
  // sets it again before every read.
  double value = -DBL_MAX;
};
struct TwuMW_Data {
  // Same sentinel as JACOBY. A read value is limited to -1..1, so it can never equal the sentinel.
  double value = -DBL_MAX;
};
struct Orrick_Data {
  // Cleared before each read; execute then tells a full value, a unit alone and nothing apart.
  Quantity temperature;
};

using SoreideCommand = UserCmd<Charz_User, Soreide_Data>;
using MW_SGCommand = UserCmd<Charz_User, MW_SG_Data>;

// Limits of the MW/SG anchors: SG at MW 84 and at MW 500.
constexpr double sg84Lowest = 0.6, sg84Highest = 0.75;
// Ranges accepted for SG_C6/SG_84 and SG_C36/SG_500; the Soreide coefficients are read without
// bounds.
constexpr double sg500Lowest = 0.76, sg500Highest = 1.5;

// Soreide coefficient slots [MW0, n, SG1, SG0] and MW/SG slots [SG84, SG500].
constexpr int sorMW0 = 0, sorExponent = 1, sorSG1 = 2, sorSG0 = 3;
// Indices into the coefficients arrays. In the Soreide slots, SG1 sits before SG0.
constexpr int anchor84 = 0, anchor500 = 1;

// Copies a correlation's defaults over the run-wide object, undoing every coefficient sub-command
// applied to it.
void soreideDefaults() { soreideCorrelation().coefficients = Soreide::defaults; }
void mwOverSGDefaults() { mwOverSGCorrelation().coefficients = MW_over_SG::defaults; }

// A coefficient: its default, replaced by a number on the line when there is one.
void readCoefficient(Reader& reader, double& value, double fallback, double lowest, double highest) {
  // Set before reading, so a line without a number leaves the slot's default rather than whatever
  // the record held before.
  value = fallback;
  // Limits the read to the current line.
  const LineBudget thisLine(reader, 0);
  reader.readReal(value, lowest, highest);
}

}  // namespace

// SOR& ----------------------------------------------------------------------------------------

template <>
void UserCmd<Charz_User, Soreide_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, Soreide_Data>::execute(Writer& writer);

template <>
void UserCmd<Charz_User, Soreide_Data>::readArguments(Reader& reader, std::string& word) {
  // Reads and records the block's sub-commands; they are applied through Command::execute.
  readRecordedBlock(reader, word);
}

template <>
void UserCmd<Charz_User, Soreide_Data>::reset(Writer& writer) {
  // Defaults are restored before the base reset, so each evaluation starts from default Soreide
  // coefficients until its own sub-commands run again.
  soreideDefaults();
  Command::reset(writer);
}

template <>
void UserCmd<Charz_User, Soreide_Data>::execute(Writer& writer) {
  // The base runs first, so whatever it applies is already in the coefficients before the
  // correlation becomes active and is reported.
  Command::execute(writer);
  activeSGCorrelation = &soreideCorrelation();
  soreideCorrelation().report(writer);
}

// One coefficient sub-command: reads its value (the default without a number) and stores it
// into its slot of the run's correlation object.
#define CORRELATION_COEFFICIENT(Owner, Record, Class, object, slot, lowest, highest)      \
  template <>                                                                           \
  void UserCmd<Owner, Record>::readArguments(Reader& reader, std::string&) {            \
    readCoefficient(reader, data.value, Class::defaults[slot], lowest, highest);        \
  }                                                                                     \
  template <>                                                                           \
  void UserCmd<Owner, Record>::execute(Writer&) {                                       \
    object().coefficients[slot] = data.value;                                           \
  }

// Each expansion reads into data.value, with the class default for its slot as fallback, and
// writes that value to the slot on execute. For example, MW1 3.5 puts 3.5 in slot 1, the exponent,
// while MW1 alone puts back Soreide::defaults[1].
CORRELATION_COEFFICIENT(SoreideCommand, Sor_MW0_Data, Soreide, soreideCorrelation, sorMW0,
                        -DBL_MAX, DBL_MAX)
CORRELATION_COEFFICIENT(SoreideCommand, Sor_MW1_Data, Soreide, soreideCorrelation, sorExponent,
                        -DBL_MAX, DBL_MAX)
CORRELATION_COEFFICIENT(SoreideCommand, Sor_SG0_Data, Soreide, soreideCorrelation, sorSG0,
                        -DBL_MAX, DBL_MAX)
CORRELATION_COEFFICIENT(SoreideCommand, Sor_SG1_Data, Soreide, soreideCorrelation, sorSG1,
                        -DBL_MAX, DBL_MAX)
CORRELATION_COEFFICIENT(MW_SGCommand, MW_SG_C6_Data, MW_over_SG, mwOverSGCorrelation, anchor84,
                        sg84Lowest, sg84Highest)
CORRELATION_COEFFICIENT(MW_SGCommand, MW_SG_C36_Data, MW_over_SG, mwOverSGCorrelation, anchor500,
                        sg500Lowest, sg500Highest)

#undef CORRELATION_COEFFICIENT

template <>
void UserCmd<SoreideCommand, Sor_Dflt_Data>::readArguments(Reader&, std::string&) {}
template <>
void UserCmd<SoreideCommand, Sor_Dflt_Data>::execute(Writer&) {
  // Restores all four Soreide coefficients at once; a bare coefficient sub-command restores only
  // its own slot.
  soreideDefaults();
}

// MW/SG ---------------------------------------------------------------------------------------

template <>
void UserCmd<Charz_User, MW_SG_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, MW_SG_Data>::execute(Writer& writer);

template <>
void UserCmd<Charz_User, MW_SG_Data>::readArguments(Reader& reader, std::string& word) {
  readRecordedBlock(reader, word);
}

template <>
void UserCmd<Charz_User, MW_SG_Data>::reset(Writer& writer) {
  mwOverSGDefaults();
  // The MW/SG reset also reselects Soreide, so Soreide is the selected correlation in each
  // evaluation until a command selects otherwise. The SOR& reset leaves the selection alone.
  activeSGCorrelation = &soreideCorrelation();
  Command::reset(writer);
}

template <>
void UserCmd<Charz_User, MW_SG_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // This selection is undone by a later SOR& or JACOBY, since both select Soreide again.
  activeSGCorrelation = &mwOverSGCorrelation();
  mwOverSGCorrelation().report(writer);
}

template <>
void UserCmd<MW_SGCommand, MW_SG_Dflt_Data>::readArguments(Reader&, std::string&) {}
template <>
void UserCmd<MW_SGCommand, MW_SG_Dflt_Data>::execute(Writer&) {
  // Restores both anchors to their defaults.
  mwOverSGDefaults();
}

// JACOBY --------------------------------------------------------------------------------------

template <>
void UserCmd<Charz_User, Jacoby_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, Jacoby_Data>::execute(Writer& writer);

template <>
void UserCmd<Charz_User, Jacoby_Data>::readArguments(Reader& reader, std::string&) {
  // Cleared first so that JACOBY with no number keeps the factor already set.
  data.value = -DBL_MAX;
  {
    const LineBudget thisLine(reader, 0);
    reader.readReal(data.value, -DBL_MAX, DBL_MAX);
  }
  // With immediate set, the factor also takes effect while the input is read, not only when the
  // command is executed.
  if (immediate) execute(reader);
}

template <>
void UserCmd<Charz_User, Jacoby_Data>::reset(Writer&) {
  // The reset also restores the Soreide coefficients, the same as the SOR& reset.
  jacobyFactor = 0.0;
  soreideDefaults();
}

template <>
void UserCmd<Charz_User, Jacoby_Data>::execute(Writer& writer) {
  // A bare JACOBY reapplies the current factor, which is 0 right after a reset.
  if (data.value != -DBL_MAX) jacobyFactor = data.value;
  soreideCorrelation().setJacoby(jacobyFactor);
  // JACOBY selects Soreide too, overriding an earlier MW/SG block in the same evaluation.
  activeSGCorrelation = &soreideCorrelation();
  soreideCorrelation().report(writer);
}

// TWUM& ---------------------------------------------------------------------------------------

template <>
void UserCmd<Charz_User, TwuMW_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, TwuMW_Data>::execute(Writer& writer);

template <>
void UserCmd<Charz_User, TwuMW_Data>::readArguments(Reader& reader, std::string&) {
  data.value = -DBL_MAX;
  {
    const LineBudget thisLine(reader, 0);
    // Only factors from -1 to 1 are accepted.
    reader.readReal(data.value, -1.0, 1.0);
  }
  if (immediate) execute(reader);
}

template <>
void UserCmd<Charz_User, TwuMW_Data>::reset(Writer&) {
  // 1.0 is the factor every evaluation begins with.
  twuDampingFactor = 1.0;
}

template <>
void UserCmd<Charz_User, TwuMW_Data>::execute(Writer& writer) {
  if (data.value != -DBL_MAX) twuDampingFactor = data.value;
  // The factor is already stored at this point; only the note depends on the output being active.
  if (!writer.outputOnly.isActive()) return;
  std::ostringstream text;
  text << "Twu MW damping factor is now " << twuDampingFactor;
  const std::string line = text.str();
  writer.outputOnly.writeNote(&line, 1, Writer::boxWidth);
}

// TVIS& ---------------------------------------------------------------------------------------

template <>
void UserCmd<Charz_User, Orrick_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, Orrick_Data>::execute(Writer& writer);

template <>
void UserCmd<Charz_User, Orrick_Data>::readArguments(Reader& reader, std::string&) {
  // An empty Quantity, with no value and no unit until readQuantity fills one or both.
  data.temperature = Quantity();
  {
    const LineBudget thisLine(reader, 0);
    readQuantity(data.temperature, reader, "temperature", temperatureUnits);
  }
  if (immediate) execute(reader);
}

template <>
void UserCmd<Charz_User, Orrick_Data>::reset(Writer&) {
  // Returns to the unset Quantity at the start of each evaluation.
  viscosityCharacterizationTemperature = Quantity();
}

template <>
void UserCmd<Charz_User, Orrick_Data>::execute(Writer& writer) {
  // A value replaces the whole stored quantity. A unit alone changes only the unit and keeps the
  // stored value, which covers input that gave just a unit.
  if (data.temperature.isSet()) viscosityCharacterizationTemperature = data.temperature;
  else if (data.temperature.unit) viscosityCharacterizationTemperature.unit = data.temperature.unit;
  if (!writer.outputOnly.isActive()) return;
  const Quantity& T = viscosityCharacterizationTemperature;
  std::ostringstream text;
  text << "correlations and calculations will now be ";
  // Written as !(value > 0), so zero, negative and NaN values are all reported as the current
  // temperature.
  if (!(T.value > 0.0)) {
    text << "the current temperature";
  } else {
    text << T.shown();
    if (T.unit) text << ' ' << T.unit->name();
  }
  // A two-line note: a fixed title line, then the sentence built above.
  const std::string lines[] = {"The characterization temperature for atmospheric liquid viscosity",
                               text.str()};
  writer.outputOnly.writeNote(lines, 2, Writer::boxWidth);
}

// Registration --------------------------------------------------------------------------------

namespace {

// The first template argument is the owner, so each sub-command key is tied to its block, and
// DEF&, STAN& and STD name a different command in SOR& than in MW/SG.
UserKey<Charz_User, Soreide_Data> soreideKey({"SOR&"});
UserKey<SoreideCommand, Sor_MW0_Data> sorMW0Key({"MW0"});
// MW1 and EXP& are two spellings for the exponent slot; SG1, CF, SLOPE and FACTOR are four
// spellings for slot 2.
UserKey<SoreideCommand, Sor_MW1_Data> sorMW1Key({"MW1", "EXP&"});
UserKey<SoreideCommand, Sor_SG0_Data> sorSG0Key({"SG0"});
UserKey<SoreideCommand, Sor_SG1_Data> sorSG1Key({"SG1", "CF", "SLOPE", "FACTOR"});
UserKey<SoreideCommand, Sor_Dflt_Data> sorDefaultKey({"DEF&", "STAN&", "STD"});
UserKey<Charz_User, MW_SG_Data> mwsgKey({"MW/SG"});
UserKey<MW_SGCommand, MW_SG_C6_Data> sg84Key({"SG_C6", "SG_84"});
UserKey<MW_SGCommand, MW_SG_C36_Data> sg500Key({"SG_C36", "SG_500"});
UserKey<MW_SGCommand, MW_SG_Dflt_Data> mwsgDefaultKey({"DEF&", "STAN&", "STD"});
UserKey<Charz_User, Jacoby_Data> jacobyKey({"JACOBY"});
UserKey<Charz_User, TwuMW_Data> twuKey({"TWUM&"});
// Four interchangeable keywords for the viscosity characterisation temperature.
UserKey<Charz_User, Orrick_Data> orrickKey({"TVIS&", "VIST&", "VISCT&", "VTEMP&"});

}  // namespace
