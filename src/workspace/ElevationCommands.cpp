// ELEV (ASCEN, DESCEN) and GOC: the workspace's cell moved through a gravitationally segregated
// column, by a distance or to a depth, and the search for the column's gas-oil contact from the
// cell's state as the reference sample. The compositional damping factor may be a regression
// variable, so that the grading can be fitted to what wells show; its value is taken at each
// execution.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Key_User.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "workspace/Damping.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

struct Elevate_Data {
  Quantity change;          // [m]: a distance, or with TO the target depth
  std::string storedDepth;  // a stored depth to move to; empty when none
  double damping = 1;
  std::int32_t dampingVariable = -1;  // index of a regression variable, -1 when none
  std::int32_t direction = 1;         // +1 up (ELEV, ASCEN), -1 down (DESCEN)
  bool toDepth = false;
  bool stopAtContact = false;
};
struct El_Damp_Data {};
struct El_Stop_Data {};

struct GOC_Data {
  double damping = 1;
  std::int32_t dampingVariable = -1;
};
struct GOC_Damp_Data {};

using ElevateCommand = UserCmd<EOSLab, Elevate_Data>;
using GOCCommand = UserCmd<EOSLab, GOC_Data>;

namespace {

// Running numbers per kind within one evaluation, zeroed by every reset.
unsigned elevationCounter = 0, contactCounter = 0;

// "100 ft": the value as shown in its unit and the unit's name.
std::string shownWithUnit(const Quantity& q) {
  return formatShown(q.shown()) + " " + (q.unit ? q.unit->name() : std::string());
}

std::string dampingPart(double damping) {
  return damping != 1 ? ", damping " + formatShown(damping) : std::string();
}

}  // namespace

int readDamping(Reader& reader, EOSLab* lab, Key_User& block, double& damping,
                std::int32_t& variable) {
  const Reader::LinePlace dampLine = reader.linePlace();
  if (reader.readReal(damping, 0, 1) > 0) return 1;
  std::string name;
  if (reader.readWord(name) <= 0) return 0;
  const int index = lab ? lab->findVariable(name) : -1;
  if (index >= 0) {
    variable = index;
    return 2;
  }
  // Left unread it would fail as the next keyword, with a message that says nothing of DAMP.
  if (reader.linePlace() == dampLine && !block.knowsWord(name, lab))
    reader.reportProblemHere("Damping variable \"" + name + "\" undefined.");
  else
    reader.unreadToken();
  return 0;
}

// The factor in use: the variable's current value when one is named, brought into [0, 1] with a
// warning in the problem list (a value that is not a number becomes 1).
double chooseDamping(EOSLab& lab, double& damping, std::int32_t variable) {
  if (variable >= 0) damping = lab.value(variable);
  if (!(damping >= 0 && damping <= 1)) {
    std::ostringstream text;
    text << "The requested damping factor (" << damping << ") was changed to the "
         << (damping < 0 ? "lower limit of 0" : "upper limit of 1");
    lab.problemMessages.addWarning(text.str());
    damping = damping < 0 ? 0 : 1;
  }
  return damping;
}

// ELEV ----------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, Elevate_Data>::readArguments(Reader& reader, std::string& word) {
  data.damping = 1;
  data.dampingVariable = -1;
  data.toDepth = false;
  data.direction = keywordCompare(word, "DE&") == 0 ? -1 : 1;
  if (readQuantity(data.change, reader, unitKindName[distanceKind], distanceUnits) >= 0) {
    readBlock(reader, word, false);
    return;
  }
  // A move without its distance or depth is no move of 0: the user meant one and left it out.
  // The word found instead is left for the next read, which may be the next command.
  std::string next;
  const int result = reader.readWord(next);
  if (result <= 0 || keywordCompare(next, "TO") != 0) {
    if (result > 0) reader.unreadToken();
    reader.reportIncomplete(keyword, "A distance was expected but not found.");
  } else {
    data.toDepth = true;
    const Reader::LinePlace toLine = reader.linePlace();
    if (readQuantity(data.change, reader, unitKindName[distanceKind], distanceUnits) < 0) {
      // A name not stored above this point is no argument. On the line of TO it is meant for
      // one and said to be undefined, as BOUND says of a temperature or pressure; a keyword, or
      // a word on a later line, is left for the next command.
      const bool named = reader.readWord(next) > 0;
      if (named && owner->findStoredDepth(next)) {
        data.storedDepth = next;
      } else if (named && reader.linePlace() == toLine && !knowsWord(next, owner)) {
        reader.reportProblemHere("Depth variable \"" + next + "\" undefined.");
      } else {
        if (named) reader.unreadToken();
        reader.reportIncomplete(keyword, "A depth was expected but not found.");
      }
    }
  }
  readBlock(reader, word, false);
}

template <>
void UserCmd<EOSLab, Elevate_Data>::reset(Writer& writer) {
  Command::reset(writer);
  elevationCounter = 0;
}

template <>
void UserCmd<EOSLab, Elevate_Data>::execute(Writer& writer) {
  Command::execute(writer);
  const int number = static_cast<int>(++elevationCounter);
  ProblemScope scope(*this, *owner, writer, "Elevation Change", "elevation change", number, 1);
  PVTCell& cell = *owner->cell;

  Quantity change{0, nullptr};
  if (!data.storedDepth.empty()) {
    if (const Quantity* stored = owner->findStoredDepth(data.storedDepth))
      change = Quantity{cell.depth.value - stored->value, stored->unit};
  } else if (data.change.isSet()) {
    change.unit = data.change.unit;
    change.value = data.toDepth ? cell.depth.value - data.change.value
                                : data.change.value * data.direction;
  }
  Units* const depthUnit = cell.depth.unit;
  if (change.unit)
    cell.setDepth(Quantity{Quantity::unset, change.unit});
  else
    change.unit = cell.depth.unit;

  const double damping = chooseDamping(*owner, data.damping, data.dampingVariable);
  const std::int32_t test1 = cell.TEST1, test2 = cell.TEST2;
  cell.TEST1 = 2;
  cell.TEST2 = 3;
  cell.segregate(&change.value, data.stopAtContact, cell.INIT2, damping);
  cell.TEST1 = test1;
  cell.TEST2 = test2;
  // A move that was not made can leave a depth that the new unit cannot show.
  if (!std::isfinite(cell.depth.shown())) cell.depth.unit = depthUnit;

  if (writer.outputOnly.isActive()) {
    const std::string title = scope.title + " (" + shownWithUnit(change) + ", to depth of " +
                              shownWithUnit(cell.depth) + dampingPart(damping) + ")";
    cell.printFlash(writer.outputOnly, title, 0, '=');
  }
}

template <>
void UserCmd<ElevateCommand, El_Damp_Data>::readArguments(Reader& reader, std::string&) {
  owner->data.damping = 1;
  owner->data.dampingVariable = -1;
  readDamping(reader, owner->owner, *owner, owner->data.damping, owner->data.dampingVariable);
}

template <>
void UserCmd<ElevateCommand, El_Stop_Data>::readArguments(Reader&, std::string&) {
  owner->data.stopAtContact = true;
}

// GOC -----------------------------------------------------------------------------------------

template <>
void UserCmd<EOSLab, GOC_Data>::readArguments(Reader& reader, std::string& word) {
  data.damping = 1;
  data.dampingVariable = -1;
  readBlock(reader, word, false);
}

template <>
void UserCmd<EOSLab, GOC_Data>::reset(Writer& writer) {
  Command::reset(writer);
  contactCounter = 0;
}

template <>
void UserCmd<EOSLab, GOC_Data>::execute(Writer& writer) {
  Command::execute(writer);
  const int number = static_cast<int>(++contactCounter);
  ProblemScope scope(*this, *owner, writer, "Gas-Oil Contact Calculation",
                     "gas-oil contact calculation", number, 1);
  PVTCell& cell = *owner->cell;
  const double damping = chooseDamping(*owner, data.damping, data.dampingVariable);
  cell.findGasOilContact(damping);
  if (writer.outputOnly.isActive()) {
    const std::string title = scope.title + " (Depth = " + shownWithUnit(cell.depth) +
                              dampingPart(damping) + ")";
    cell.printFlash(writer.outputOnly, title, 0, '=');
  }
}

template <>
void UserCmd<GOCCommand, GOC_Damp_Data>::readArguments(Reader& reader, std::string&) {
  owner->data.damping = 1;
  owner->data.dampingVariable = -1;
  readDamping(reader, owner->owner, *owner, owner->data.damping, owner->data.dampingVariable);
}

namespace {

UserKey<EOSLab, Elevate_Data> elevateKey({"ELEV&", "ASCEN&", "DESCEN&"});
UserKey<ElevateCommand, El_Damp_Data> elevateDampKey({"DAMP&"});
UserKey<ElevateCommand, El_Stop_Data> elevateStopKey({"STOP&"});
UserKey<EOSLab, GOC_Data> contactKey({"GOC"});
UserKey<GOCCommand, GOC_Damp_Data> contactDampKey({"DAMP&"});

}  // namespace
