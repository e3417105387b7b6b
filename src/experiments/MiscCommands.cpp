// MCM, MMP and MME: the miscibility tests run from the input. Each reads its arguments and a
// block of sub-keywords, and at every evaluation opens its problem scope, builds its test on the
// stack and runs it. Cell counts are read within +-MiscExpt::maximumCells: the contact tables
// and the flashes of a stage test grow with the square of the count.
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Units.h"
#include "base/Writer.h"
#include "experiments/MCM_Expt.h"
#include "experiments/MME_Expt.h"
#include "experiments/MMP_Expt.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

// A cell count of 0 selects MiscExpt's default of 50. A negative count runs that many cells with
// the combined search turned off.
struct MCM_Data {
  std::string id;
  std::int32_t cells = 0;
};
struct MMP_Data {
  std::string id;
  Quantity measured;
  // The weight starts at 1 for each command, and a datum line may change it.
  double weight = 1.0;
  std::int32_t cells = 0;
};
struct MME_Data {
  std::string id;
  // The two injectant names come from the command line and are checked when read.
  std::string lean, rich;
  Quantity measured;
  double weight = 1.0;
  std::int32_t cells = 0;
};
// These sub-keyword tags carry no data; their readArguments write into the owning command's data.
struct MCM_ID_Data {};
struct MCM_Cells_Data {};
struct MMP_ID_Data {};
struct MMP_Cells_Data {};
struct MMP_Datum_Data {};
struct MME_ID_Data {};
struct MME_Cells_Data {};
struct MME_Datum_Data {};

using MCMCommand = UserCmd<EOSLab, MCM_Data>;
using MMPCommand = UserCmd<EOSLab, MMP_Data>;
using MMECommand = UserCmd<EOSLab, MME_Data>;

namespace {

// Each command kind has its own count. It rises when a command is read and again when it runs, and
// reset zeroes it. The run's value numbers the problem scope, and MME's read value numbers its
// error headings.
std::int32_t mcmCounter = 0, mmpCounter = 0, mmeCounter = 0;

void readCells(Reader& reader, std::int32_t& cells) {
  // Starts from the current count, so a missing or out-of-range integer leaves it unchanged; the
  // accepted range is ±MiscExpt::maximumCells.
  int value = cells;
  if (reader.readInteger(value, -MiscExpt::maximumCells, MiscExpt::maximumCells) > 0) cells = value;
}

void readIdentifier(Reader& reader, std::string& id) {
  // The identifier must be on the command's own line; when there is none, id keeps its earlier
  // value.
  const LineBudget thisLineOnly(reader, 0);
  std::string text;
  if (reader.readString(text) > 0) id = text;
}

// The measured value, then on the same line an optional weight after one of its keywords; any
// other word is left for the block.
void readDatum(Reader& reader, Quantity& measured, double& weight, const std::string& kindName,
               const UnitList& units) {
  Quantity q;
  // A failed read leaves the earlier measured value in place.
  if (readQuantity(q, reader, kindName, units) >= 0) measured = q;
  const LineBudget thisLineOnly(reader, 0);
  std::string word;
  if (reader.readWord(word) <= 0) return;
  // The weight may take any value. Any other word is pushed back for the block's keywords.
  if (keywordCompare(word, "WT") == 0 || keywordCompare(word, "WGT") == 0 ||
      keywordCompare(word, "WGH&") == 0 || keywordCompare(word, "WEIG&") == 0)
    reader.readReal(weight, -DBL_MAX, DBL_MAX);
  else
    reader.unreadToken();
}

template <class Test>
void runTest(Command& command, EOSLab& lab, Writer& writer, std::int32_t& counter,
             const char* title, const char* name, Test&& makeAndRun) {
  // The counter rises before the scope is built, so each run gets the next number. The scope lives
  // until the test returns.
  ++counter;
  ProblemScope scope(command, lab, writer, title, name, counter, 2);
  makeAndRun(scope);
}

}  // namespace

// MCM -------------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, MCM_Data>::readArguments(Reader& reader, std::string& word) {
  ++mcmCounter;
  // The count is reset before reading, so a command without one gets the default.
  data.cells = 0;
  readCells(reader, data.cells);
  readBlock(reader, word, false);
}

template <>
void UserCmd<EOSLab, MCM_Data>::reset(Writer& writer) {
  Command::reset(writer);
  mcmCounter = 0;
}

template <>
void UserCmd<EOSLab, MCM_Data>::execute(Writer& writer) {
  Command::execute(writer);
  runTest(*this, *owner, writer, mcmCounter, "MCM Calculation", "MCM calculation",
          [&](ProblemScope& scope) {
            MCM_Expt test(scope, &data.id, data.cells);
            test.run();
          });
}

template <>
void UserCmd<MCMCommand, MCM_ID_Data>::readArguments(Reader& reader, std::string&) {
  readIdentifier(reader, owner->data.id);
}

template <>
void UserCmd<MCMCommand, MCM_Cells_Data>::readArguments(Reader& reader, std::string&) {
  readCells(reader, owner->data.cells);
}

// MMP -------------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, MMP_Data>::readArguments(Reader& reader, std::string& word) {
  ++mmpCounter;
  data.cells = 0;
  // The weight also returns to 1 before the block is read.
  data.weight = 1.0;
  readCells(reader, data.cells);
  readBlock(reader, word, false);
}

template <>
void UserCmd<EOSLab, MMP_Data>::reset(Writer& writer) {
  Command::reset(writer);
  mmpCounter = 0;
}

template <>
void UserCmd<EOSLab, MMP_Data>::execute(Writer& writer) {
  Command::execute(writer);
  runTest(*this, *owner, writer, mmpCounter, "MMP Calculation", "MMP calculation",
          [&](ProblemScope& scope) {
            MMP_Expt test(scope, &data.id, data.cells);
            // runAndCompare sends the percent error to the regression only for a set, positive
            // measured value.
            test.runAndCompare(data.measured, data.weight);
          });
}

template <>
void UserCmd<MMPCommand, MMP_ID_Data>::readArguments(Reader& reader, std::string&) {
  readIdentifier(reader, owner->data.id);
}

template <>
void UserCmd<MMPCommand, MMP_Cells_Data>::readArguments(Reader& reader, std::string&) {
  readCells(reader, owner->data.cells);
}

template <>
void UserCmd<MMPCommand, MMP_Datum_Data>::readArguments(Reader& reader, std::string&) {
  readDatum(reader, owner->data.measured, owner->data.weight, unitKindName[pressureKind],
            pressureUnits);
}

// MME -------------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, MME_Data>::readArguments(Reader& reader, std::string& word) {
  ++mmeCounter;
  data.cells = 0;
  data.weight = 1.0;
  // Numbers this command's error messages by its order among MME commands.
  const std::string heading = "\"" + keyword + "\" command " + std::to_string(mmeCounter);
  std::string* names[] = {&data.lean, &data.rich};
  for (int k = 0; k < 2; ++k) {
    int result;
    {
      // Each name must be on the command's own line; the line budget ends with the inner block.
      const LineBudget thisLineOnly(reader, 0);
      result = reader.readWord(*names[k]);
    }
    // A missing name stops reading, so no cell count or block is read for this command.
    if (result <= 0) {
      reader.writeError(
          {"Not enough input for " + heading, originText("Problem for ", "."),
           "The \"" + keyword +
               "\" command requires the names of two injectants (one lean, one "
               "rich).",
           std::string("These can be mixture or component names. ") +
               (k == 0 ? "No such names were supplied." : "Only one such name was supplied.")});
      return;
    }
    const std::string& name = *names[k];
    // A name is accepted when it is a mixture or a component of the current characterization. An
    // unknown name is reported but kept, and reading goes on.
    const bool known =
        owner->findMixture(name) || (owner->current && owner->current->findComponent(name) >= 0);
    if (!known) {
      std::string where[3];
      // At most two location lines are kept.
      const int count = reader.describeLocation(where, 2, true, "Problem detected");
      std::vector<std::string> lines{"Invalid input for " + heading};
      for (int i = 0; i < count && i < 2; ++i) lines.push_back(where[i]);
      lines.push_back("Injectant \"" + name + "\" is not a properly defined mixture or component.");
      reader.writeError(lines);
    }
  }
  readCells(reader, data.cells);
  readBlock(reader, word, false);
}

template <>
void UserCmd<EOSLab, MME_Data>::reset(Writer& writer) {
  Command::reset(writer);
  mmeCounter = 0;
}

template <>
void UserCmd<EOSLab, MME_Data>::execute(Writer& writer) {
  Command::execute(writer);
  runTest(*this, *owner, writer, mmeCounter, "MME Calculation", "MME calculation",
          [&](ProblemScope& scope) {
            MME_Expt test(scope, &data.id, data.lean, data.rich, data.cells);
            test.runAndCompare(data.measured, data.weight);
          });
}

template <>
void UserCmd<MMECommand, MME_ID_Data>::readArguments(Reader& reader, std::string&) {
  readIdentifier(reader, owner->data.id);
}

template <>
void UserCmd<MMECommand, MME_Cells_Data>::readArguments(Reader& reader, std::string&) {
  readCells(reader, owner->data.cells);
}

template <>
void UserCmd<MMECommand, MME_Datum_Data>::readArguments(Reader& reader, std::string&) {
  // Enrichment is read as a fraction.
  static const std::string kindName = "enrichment";
  readDatum(reader, owner->data.measured, owner->data.weight, kindName, fractionUnits);
}

namespace {

// These are registered at static initialization: MCM, MMP and MME at the top level, each with ID
// and CELLS/STAGES. MMP and MME also take a datum keyword.
UserKey<EOSLab, MCM_Data> mcmKey({"MCM"});
UserKey<MCMCommand, MCM_ID_Data> mcmIdKey({"ID"});
UserKey<MCMCommand, MCM_Cells_Data> mcmCellsKey({"CELLS", "STAGES"});
UserKey<EOSLab, MMP_Data> mmpKey({"MMP"});
UserKey<MMPCommand, MMP_ID_Data> mmpIdKey({"ID"});
UserKey<MMPCommand, MMP_Cells_Data> mmpCellsKey({"CELLS", "STAGES"});
UserKey<MMPCommand, MMP_Datum_Data> mmpDatumKey({"DAT&", "MEAS&"});
UserKey<EOSLab, MME_Data> mmeKey({"MME"});
UserKey<MMECommand, MME_ID_Data> mmeIdKey({"ID"});
UserKey<MMECommand, MME_Cells_Data> mmeCellsKey({"CELLS", "STAGES"});
UserKey<MMECommand, MME_Datum_Data> mmeDatumKey({"DAT&", "MEAS&"});

}  // namespace
