// LBC sets the coefficients of the LBC viscosity correlation for the rest of the evaluation:
//   LBC
//     P0 | P1 | P2 | P3 | P4 | F0 [value]   (no value: that coefficient's standard value)
//     DEF& | STAN& | STD                    (all six standard)
//   END
// Its reset puts the standard coefficients back, so every evaluation starts from them.
#include <algorithm>
#include <cfloat>
#include <sstream>
#include <string>

#include "base/Writer.h"
#include "fluid/Charz_User.h"
#include "fluid/Viscometer.h"
#include "input/Key_User.h"
#include "input/Reader.h"

namespace {

// The LBC command itself carries no data; it only opens the block.
struct LBC_Data {};
struct LBC_Parm_Data {
  double value = 0;
  int index = 0;  // into lbcCoefficients
};
struct LBC_Dflt_Data {};

using LBCCommand = UserCmd<Charz_User, LBC_Data>;

void restoreStandardCoefficients() {
  std::copy(standardLBCCoefficients, standardLBCCoefficients + lbcCoefficientCount,
            lbcCoefficients);
}

}  // namespace

// Explicit specializations must be declared before any use, so no generic version is instantiated
// for them.
template <>
void UserCmd<Charz_User, LBC_Data>::reset(Writer& writer);
template <>
void UserCmd<Charz_User, LBC_Data>::execute(Writer& writer);

template <>
void UserCmd<Charz_User, LBC_Data>::readArguments(Reader& reader, std::string& word) {
  readRecordedBlock(reader, word);
}

template <>
void UserCmd<Charz_User, LBC_Data>::reset(Writer& writer) {
  // Restored before the base reset, so each evaluation starts from the standard values whatever
  // the previous one set.
  restoreStandardCoefficients();
  Command::reset(writer);
}

template <>
void UserCmd<Charz_User, LBC_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // A model of another kind is replaced by a fresh LBC, since only LBC reads lbcCoefficients.
  if (!dynamic_cast<LBC*>(viscosityModel.get())) viscosityModel = DynPtr<Viscometer>(new LBC());
  // Exact comparison: a coefficient re-entered at its standard value counts as standard.
  const bool modified =
      !std::equal(lbcCoefficients, lbcCoefficients + lbcCoefficientCount, standardLBCCoefficients);
  if (writer.outputOnly.isActive()) {
    std::ostringstream values;
    for (int i = 0; i < lbcCoefficientCount; ++i)
      values << (i ? ", " : "") << lbcCoefficientNames[i] << " = " << lbcCoefficients[i];
    const std::string lines[] = {
        std::string(modified ? "Modified" : "Standard") + " LBC correlation now used for viscosities.",
        values.str()};
    writer.outputOnly.writeNote(lines, 2, Writer::boxWidth);
  }
  // Standard coefficients pass both tests (0.1023 >= 0.1 for the bound), so only modified ones are
  // checked.
  if (modified) viscosityModel->checkConsistency(writer);
}

template <>
void UserCmd<LBCCommand, LBC_Parm_Data>::readArguments(Reader& reader, std::string& word) {
  // Index 0, P0, stays if no name matches.
  data.index = 0;
  for (int i = 0; i < lbcCoefficientCount; ++i)
    if (keywordCompare(word, lbcCoefficientNames[i]) == 0) {
      data.index = i;
      break;
    }
  // Preset so that a name given without a value sets the standard one; the read accepts any value
  // from -DBL_MAX to DBL_MAX.
  data.value = standardLBCCoefficients[data.index];
  reader.readReal(data.value, -DBL_MAX, DBL_MAX);
}

template <>
void UserCmd<LBCCommand, LBC_Parm_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Written straight into the shared table; LBC caches no coefficient, so the next viscosity uses
  // it without a cache reset.
  lbcCoefficients[data.index] = data.value;
}

template <>
void UserCmd<LBCCommand, LBC_Dflt_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<LBCCommand, LBC_Dflt_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Restores all six at once, undoing earlier coefficient lines of the same block.
  restoreStandardCoefficients();
}

namespace {

const char* const lbcForms[] = {"LBC", nullptr};
const char* const parmForms[] = {"P0", "P1", "P2", "P3", "P4", "F0", nullptr};
const char* const defaultForms[] = {"DEF&", "STAN&", "STD", nullptr};

// The LBC keyword is keyed under Charz_User; the coefficient and default forms under LBCCommand,
// so they are read as its subcommands.
UserKey<Charz_User, LBC_Data> lbcKey(lbcForms);
UserKey<LBCCommand, LBC_Parm_Data> lbcParmKey(parmForms);
UserKey<LBCCommand, LBC_Dflt_Data> lbcDefaultKey(defaultForms);

}  // namespace
