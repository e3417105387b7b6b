// GAMMA is recorded and replayed at every evaluation: its reset starts the run's parameters from
// the defaults, and its execution sets them again in input order. Stores and restores also act
// while the input is read, so that a restore can be checked against what was stored before it.
#include "fluid/GammaCommands.h"

#include <algorithm>
#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringUtils.h"
#include "base/Writer.h"
#include "fluid/GammaParms.h"
#include "input/Reader.h"

namespace {

using ParmCommand = UserCmd<GammaCommand, Gam_Parm_Data>;

const char* const gammaForms[] = {"GAMMA", nullptr};
// The position of each form is the parameter index: SHAPE 0, AVE& 1, BOUND& 2 and ORIG& 3.
const char* const parmForms[] = {"SHAPE", "AVE&", "BOUND&", "ORIG&", nullptr};
const char* const storeForms[] = {"STO&", "SAV&", nullptr};
const char* const restoreForms[] = {"RES&", nullptr};
const char* const splitForms[] = {"SPLIT&", nullptr};
// FIX& is read here only as an option word after a parameter keyword.
const char* const fixForms[] = {"FIX&", nullptr};

// keywordCompare returns 0 on a match.
bool isWord(const std::string& word, const char* form) { return keywordCompare(word, form) == 0; }

// The five-line ERROR of a restore that names no stored set.
void reportUnknownSet(Reader& reader, const std::string& firstLine, const std::string& name) {
  std::vector<std::string> lines(1, firstLine);
  std::string location[3];
  // n is the number of location lines filled, at most three, and only those are added.
  const int n = reader.describeLocation(location, 3, true, "Problem detected");
  lines.insert(lines.end(), location, location + n);
  lines.push_back("Gamma parameters have never been stored under the name \"" + name + "\".");
  reader.writeError(lines, Writer::boxWidth);
}

void printGammaParms(Writer& writer) {
  OutputSet& out = writer.outputOnly;
  // Nothing is printed when the output is inactive or no split target is set.
  if (!out.isActive() || gammaParms.splitInto.empty()) return;
  const std::string title = "Gamma Parameters (for splitting " + gammaParms.splitFrom +
                            " and heavier into " + gammaParms.splitInto + " and heavier)";
  std::ostringstream values;
  // Each value is written as name, colon and value, and consecutive values are separated by a
  // comma and two spaces.
  for (int i = 0; i < GammaParms::count; ++i)
    values << (i ? ",  " : "") << gammaParmNames[i] << ":  " << gammaParms.values[i];
  // The underline of '=' is as wide as the title's display width.
  const std::string heading[] = {title, std::string(displayWidth(title), '=')};
  out.writeLines(heading, 2, 2, 0);
  const std::string line = values.str();
  out.writeLines(&line, 1, 1, 2);
}

}  // namespace

template <>
void UserCmd<Charz_User, Gamma_Data>::readArguments(Reader& reader, std::string& word) {
  readRecordedBlock(reader, word);
}

template <>
void UserCmd<Charz_User, Gamma_Data>::reset(Writer& writer) {
  // Defaults are restored before the recorded sub-commands are reset.
  gammaParms = GammaParms();
  Command::reset(writer);
}

template <>
void UserCmd<Charz_User, Gamma_Data>::execute(Writer& writer) {
  // resetBounds runs before the sub-commands, and printing comes after them, so the printout shows
  // the final values.
  gammaParms.resetBounds();
  Command::execute(writer);
  printGammaParms(writer);
}

template <>
void UserCmd<GammaCommand, Gam_Parm_Data>::readArguments(Reader& reader, std::string& word) {
  // index is the matched form's position in parmForms, or 0 when none matches.
  data.index = 0;
  for (int i = 0; i < GammaParms::count; ++i)
    if (isWord(word, parmForms[i])) {
      data.index = i;
      break;
    }
  // All flags start false on every read; each branch below sets at most one of them.
  data.valuesGiven = data.restore = data.fix = false;

  // Starting from the missing-value marker, so that every number typed is checked.
  double numbers[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
  // Up to three numbers are read, each checked against the limits of the chosen parameter.
  const int result = reader.readReals(numbers, 3, GammaParms::lowerLimits[data.index],
                                      GammaParms::upperLimits[data.index]);
  // A negative result carries the count read as its bitwise complement; for example, -3 means two
  // numbers were read.
  const int read = result < 0 ? ~result : result;
  if (read > 0) {
    // The first number is the value, and the bounds are the smallest and largest of all the
    // numbers typed. Example: 0.8 0.5 1.2 gives value 0.8 and bounds 0.5 to 1.2.
    data.value = data.lower = data.upper = numbers[0];
    for (int i = 1; i < read; ++i) {
      data.lower = std::min(data.lower, numbers[i]);
      data.upper = std::max(data.upper, numbers[i]);
    }
    data.valuesGiven = true;
    return;
  }
  // A negative result with no number read stops here, and no option word is looked for.
  if (result < 0) return;

  std::string option;
  // With no further word no flag is set, so execute only runs Command::execute.
  if (reader.readWord(option) <= 0) return;
  if (isWord(option, restoreForms[0])) {
    data.restore = true;
    reader.readWord(data.name);
    // The index limits the restore to this one parameter; RES& as its own sub-keyword passes -1 to
    // restore all of them.
    if (!gammaParms.restore(data.name, data.index))
      reportUnknownSet(reader, "Cannot restore Gamma \"" + keyword + "\" parameter.", data.name);
  } else if (isWord(option, fixForms[0])) {
    data.fix = true;
  } else {
    reader.unreadToken();  // the next sub-keyword, or whatever follows the block
  }
}

template <>
void UserCmd<GammaCommand, Gam_Parm_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Exactly one branch runs, following the flag set while reading, and none when no flag was set.
  if (data.valuesGiven)
    gammaParms.setParameter(data.index, data.value, data.lower, data.upper);
  else if (data.restore)
    gammaParms.restore(data.name, data.index);
  else if (data.fix)
    gammaParms.fix(data.index);
}

template <>
void UserCmd<GammaCommand, Gam_Store_Data>::readArguments(Reader& reader, std::string&) {
  reader.readWord(data.name);
  // Storing while reading lets a later RES& in the input be checked against this name.
  gammaParms.store(data.name);
}

template <>
void UserCmd<GammaCommand, Gam_Store_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // At evaluation the set is stored again, holding whatever the earlier sub-commands of this run
  // have set.
  gammaParms.store(data.name);
}

template <>
void UserCmd<GammaCommand, Gam_Restore_Data>::readArguments(Reader& reader, std::string&) {
  reader.readWord(data.name);
  if (!gammaParms.restore(data.name, -1))
    reportUnknownSet(reader, "Cannot restore Gamma parameters.", data.name);
}

template <>
void UserCmd<GammaCommand, Gam_Restore_Data>::execute(Writer& writer) {
  Command::execute(writer);
  gammaParms.restore(data.name, -1);
}

template <>
void UserCmd<GammaCommand, Gam_Split_Data>::readArguments(Reader& reader, std::string&) {
  LineBudget keywordLineOnly(reader, 0);
  data.from.clear();
  data.into.clear();
  // When both words are read they are kept; otherwise into copies from. For example, "SPLIT& C7"
  // gives C7 and C7, and no words at all leave both empty.
  if (reader.readWord(data.from) > 0 && reader.readWord(data.into) > 0) return;
  data.into = data.from;
}

template <>
void UserCmd<GammaCommand, Gam_Split_Data>::execute(Writer& writer) {
  Command::execute(writer);
  gammaParms.splitFrom = data.from;
  gammaParms.splitInto = data.into;
}

namespace {

// GAMMA is a keyword of Charz_User; the other keys belong to the GAMMA block's own table.
UserKey<Charz_User, Gamma_Data> gammaKey(gammaForms);
UserKey<GammaCommand, Gam_Parm_Data> parmKey(parmForms);
UserKey<GammaCommand, Gam_Store_Data> storeKey(storeForms);
UserKey<GammaCommand, Gam_Restore_Data> restoreKey(restoreForms);
UserKey<GammaCommand, Gam_Split_Data> splitKey(splitForms);

}  // namespace
