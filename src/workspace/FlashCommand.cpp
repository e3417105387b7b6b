// FLASH: the two-phase flash of the workspace's FEED at the given temperature and pressure (an
// unset value keeps the cell's), reported with the flash report. The cell keeps the result, so
// that the next calculation starts from it.
#include <string>

#include "base/Units.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

struct Flash_Data {
  Quantity temperature;  // [K]
  Quantity pressure;     // [Pa]
};

namespace {

// The running number of the FLASH commands in one evaluation: every reset zeroes it before any
// command executes, so the commands are numbered 1, 2, 3 ... afresh in each evaluation.
unsigned flashCounter = 0;

}  // namespace

// A temperature and a pressure in either order; a later one of the same kind replaces the
// earlier, and reading stops once both are in or no quantity follows.
template <>
void UserCmd<EOSLab, Flash_Data>::readArguments(Reader& reader, std::string&) {
  static const std::string kinds[] = {unitKindName[temperatureKind], unitKindName[pressureKind]};
  const UnitList* lists[] = {&temperatureUnits, &pressureUnits};
  bool read[2] = {false, false};
  int defaultKind = 0;
  while (!(read[0] && read[1])) {
    Quantity q;
    const int kind = readQuantity(q, reader, kinds, lists, 2, defaultKind);
    if (kind < 0) break;
    (kind == 0 ? data.temperature : data.pressure) = q;
    read[kind] = true;
    defaultKind = 1 - kind;
  }
}

template <>
void UserCmd<EOSLab, Flash_Data>::reset(Writer& writer) {
  Command::reset(writer);
  flashCounter = 0;
}

template <>
void UserCmd<EOSLab, Flash_Data>::execute(Writer& writer) {
  Command::execute(writer);
  const int number = static_cast<int>(++flashCounter);
  ProblemScope scope(*this, *owner, writer, "Flash Calculation", "flash calculation", number, 1);
  PVTCell& cell = *owner->cell;
  cell.setTemperature(data.temperature);
  cell.setPressure(data.pressure);
  cell.flash();
  cell.printFlash(writer.outputOnly, scope.title, 0, '=');
}

namespace {

const char* const flashForms[] = {"FLASH", nullptr};
UserKey<EOSLab, Flash_Data> flashKey(flashForms);

}  // namespace
