// The hand-over of a finished black-oil table to its writers: the plots, then the Eclipse and
// the Sensor tables, each side file opened at the first table that asks for it.
#include "surface/BlackOilWriters.h"

#include <memory>

#include "base/Program.h"
#include "base/Writer.h"
#include "surface/BlackOilEclipseText.h"
#include "workspace/ProblemScope.h"

namespace {

constexpr const char* eclipseExtension = "ecl";
constexpr const char* sensorExtension = "ssr";
// A report named like a side file would be moved onto it at the end of the run.
const bool sideFileNamesTaken =
    Program::registerReportSibling({eclipseExtension, 0, "Eclipse file", ""}) &&
    Program::registerReportSibling({sensorExtension, 0, "Sensor file", ""});

// A side file that failed to open is tried again by the next table, and that table's set goes
// into it once it opens.
std::unique_ptr<OutFile> eclipseFile;
std::unique_ptr<OutFile> sensorFile;

OutFile* sideFile(Writer& writer, std::unique_ptr<OutFile>& slot, const char* kind,
                  const char* extension) {
  if (!slot) {
    OutFile* opened = nullptr;
    openBlackOilFile(writer, opened, kind, extension);
    slot.reset(opened);
  }
  return slot.get();
}

void writeTableSet(BlackOilTable& table) {
  BlackOil_Data& data = *table.data;
  ProblemScope& scope = *table.scope;
  Writer& writer = *scope.writer;
  writeBlackOilPlots(data, scope, *table.entries, table.oilOk, table.gasOk);
  const std::string origin = scope.command->originText("Problem for ", ".");
  if (data.eclipse) {
    OutputSet eclipse(sideFile(writer, eclipseFile, "Eclipse", eclipseExtension));
    ErrorList problems;
    writeEclipseTables(data, eclipse, *table.entries, problems, table.oilSurfaceDensity,
                       table.gasSurfaceDensity);
    problems.flush(writer, "Eclipse black oil tables", origin);
  }
  if (data.sensor) {
    OutputSet sensor(sideFile(writer, sensorFile, "Sensor", sensorExtension));
    ErrorList problems;
    writeSensorTables(data, sensor, *table.entries, *table.pressureList, problems,
                      table.oilSurfaceDensity, table.gasSurfaceDensity);
    problems.flush(writer, "Sensor black oil tables", origin);
  }
}

const bool writersInstalled = (blackOilTableWriters = &writeTableSet, true);

}  // namespace

void closeBlackOilSideFiles() {
  if (eclipseFile) Program::finishRunFile(*eclipseFile, "Eclipse file");
  if (sensorFile) Program::finishRunFile(*sensorFile, "Sensor file");
  eclipseFile.reset();
  sensorFile.reset();
  resetEclipseTableCount();
  resetSensorTableCount();
}
