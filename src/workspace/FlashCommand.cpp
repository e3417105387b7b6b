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

template <>
void UserCmd<EOSLab, Flash_Data>::readArguments(Reader& reader, std::string&) {
  readTemperatureAndPressure(reader, data.temperature, data.pressure);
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
