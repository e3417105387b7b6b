// BLACK& with its sub-keywords, and the run's black-oil report file.
#include "surface/BlackOilCommands.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "base/Fitter.h"
#include "base/Program.h"
#include "base/Units.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "surface/BlackOilWriters.h"
#include "surface/Collector.h"
#include "surface/Process.h"
#include "workspace/ProblemScope.h"

namespace {

// The report file's extension, also registered as a report sibling just below.
constexpr const char* reportExtension = "bot";
// A report named like the table file would be moved onto it at the end of the run.
const bool reportNameTaken =
    Program::registerReportSibling({reportExtension, 0, "black oil table file", ""});

// readArguments increments this while reading so that error boxes can name a table. reset zeroes
// it, and execute increments it again. Tables therefore number from 1 in the final evaluation only
// when reset runs between reading and execution.
int blackOilTableCount = 0;
// Opened by the first table of the run that executes; every later table of the run goes there.
std::unique_ptr<OutFile> reportFile;

// The underline is as long as displayWidth of the heading, not its byte count.
void writeTitleLines(OutputSet& set, const std::string& heading, int blanksBefore) {
  set.writeLines({heading}, blanksBefore, 0);
  set.writeLines({std::string(displayWidth(heading), '=')}, 0, 1);
}

}  // namespace

// Null until a final-evaluation execute opens the file, and null again after closeBlackOilFiles.
OutFile* blackOilReportFile() { return reportFile.get(); }

int blackOilTableNumber() { return blackOilTableCount; }

// The file is finished before the pointer is dropped. The counter is zeroed so that the next run
// numbers its tables from 1.
void closeBlackOilFiles() {
  if (reportFile) Program::finishRunFile(*reportFile, "black oil table file");
  reportFile.reset();
  blackOilTableCount = 0;
  closeBlackOilSideFiles();
}

namespace {
// The comma expression installs closeBlackOilFiles in Program at static initialisation and yields
// true for the constant.
const bool filesClosedByTheFrame = (Program::closeLayerFiles = &closeBlackOilFiles, true);
}  // namespace

// ---------------------------------------------------------------------------------------------
// BLACK&

template <>
void UserCmd<EOSLab, BlackOil_Data>::readArguments(Reader& reader, std::string& word) {
  ++blackOilTableCount;
  // The sub-keywords do all their work here.
  immediate = true;
  readBlock(reader, word, true);
  // When either the collector or the process is missing, one error list collects an entry for each
  // missing item and is flushed under the table's number.
  if (data.collector && data.process) return;
  ErrorList missing;
  if (!data.collector) missing.addError("No collector was specified");
  if (!data.process) missing.addError("No surface process was specified");
  missing.flush(reader, "black oil table " + std::to_string(blackOilTableCount),
                originText("Problem for ", "."), formatInputCheckHeading);
}

template <>
void UserCmd<EOSLab, BlackOil_Data>::reset(Writer&) {
  // Zeroes the count kept during reading, so that execute numbers tables from 1.
  blackOilTableCount = 0;
}

template <>
void UserCmd<EOSLab, BlackOil_Data>::execute(Writer& writer) {
  // Earlier fitter passes skip the command, so they open no file and use no table number.
  if (owner->mode() != Fitter::finalEvaluation) return;
  // When opening fails, openBlackOilFile leaves opened null, so the next table tries again. Until
  // then the report OutputSet below is built on a null file.
  if (!reportFile) {
    OutFile* opened = nullptr;
    openBlackOilFile(writer, opened, "black oil table", reportExtension);
    reportFile.reset(opened);
    // A desktop creator code for the spreadsheet.
    if (reportFile) reportFile->setCreatorAndType(0x5843454C);
  }
  const int number = ++blackOilTableCount;
  ProblemScope scope(*this, *owner, writer, "Black Oil Table", "black oil table", number, 2);
  OutputSet report(reportFile.get());
  std::string heading = scope.title;
  if (!data.ID.empty()) heading += ": " + data.ID;
  writeTitleLines(writer.outputOnly, heading, 2);
  writeTitleLines(report, heading, 0);
  // A command read from standard input has no file name, so "stdin" is written instead.
  report.writeLines({"Input File:\t" + (fileName.empty() ? std::string("stdin") : fileName),
                     "Input Line:\t" + std::to_string(line)},
                    1, 0);
  generateBlackOilTables(data, scope, report);
}

// ---------------------------------------------------------------------------------------------
// The sub-keywords

template <>
void UserCmd<BlackOilCommand, BO_ID_Data>::readArguments(Reader& reader, std::string&) {
  std::string text;
  LineBudget currentLineOnly(reader, 0);
  reader.readString(text);
  // A later ID replaces an earlier one.
  owner->data.ID = text;
}

namespace {

// The name may stand on a later line; an unknown one leaves the slot as it was.
template <class Target>
void readRegisteredName(Reader& reader, EOSLab& lab, Target*& slot,
                        Target* (EOSLab::*find)(const std::string&) const, const char* what) {
  std::string name;
  reader.readWord(name);
  // find is a member-function pointer, so the same helper serves both collectors and processes. On
  // a miss the slot keeps its earlier value: a bad name typed after a good one leaves the good one
  // in place.
  if (Target* found = (lab.*find)(name))
    slot = found;
  else
    reader.writeError({std::string("Bad ") + what + " name \"" + name + "\"."});
}

}  // namespace

template <>
void UserCmd<BlackOilCommand, BO_Coll_Data>::readArguments(Reader& reader, std::string&) {
  // owner is the BLACK& command, and its owner is the EOSLab that holds the registered names.
  readRegisteredName(reader, *owner->owner, owner->data.collector, &EOSLab::findCollector,
                     "collector");
}

template <>
void UserCmd<BlackOilCommand, BO_Proc_Data>::readArguments(Reader& reader, std::string&) {
  readRegisteredName(reader, *owner->owner, owner->data.process, &EOSLab::findProcess, "process");
}

template <>
void UserCmd<BlackOilCommand, BO_Pres_Data>::readArguments(Reader& reader, std::string&) {
  Units* unit = readUnit(reader, pressureUnits);
  // When no unit is recognised, the error box is written and the default pressure unit is used, so
  // the values that follow are still read.
  if (!unit) {
    unit = pressureUnits.defaultUnit();
    std::string lines[4];
    lines[0] = "No pressure units specified.";
    reader.describeLocation(lines + 1, 2, true, "Problem detected");
    lines[3] = std::string("To allow further input, units of \"") + unit->name() +
               "\" will be assumed.";
    reader.writeError(lines, 4, Writer::boxWidth);
  }
  owner->data.units.pressureUnit = unit;
  // Zero absolute pressure as shown in the unit (a gauge unit shows it below 0).
  const double lower = std::fabs(unit->offset) >= unit->tolerance ? unit->offset : 0.0;
  double value = Quantity::unset;
  std::int64_t count = 0;
  // The input range first, as for every other value: -1e300 psia is refused, not taken as 0.
  while (reader.readRealRun(value, count, -DBL_MAX, DBL_MAX) > 0) {
    // Unset values, and values the conversion rejects, are skipped. The converted result is thrown
    // away, so value stays in the typed unit, as the pressure set holds it.
    if (value == Quantity::unset ||
        internalFromInput(reader, unit, value, reader.current().tokenStart) == Quantity::unset)
      continue;
    reader.clampToRange(value, lower, DBL_MAX);
    // TolerantSet drops a value level with one already held, so the first one typed stays.
    owner->data.pressures.insert(value);
  }
}

template <>
void UserCmd<BlackOilCommand, BO_Version_Data>::readArguments(Reader& reader, std::string&) {
  int version = 2;
  LineBudget currentLineOnly(reader, 0);
  // version starts at 2, and VER& always stores whatever version holds after reading.
  reader.readInteger(version, 1, 2);
  owner->data.units.version = version;
}

namespace {

// On without a switch word; a word that is none is left for the block.
void readSwitchInto(Key_User& command, Reader& reader, std::string& word, bool& flag) {
  // on starts true, so the keyword on its own turns the flag on.
  bool on = true;
  command.readSwitch(reader, word, on);
  flag = on;
}

}  // namespace

template <>
void UserCmd<BlackOilCommand, BO_Plot_Data>::readArguments(Reader& reader, std::string& word) {
  readSwitchInto(*this, reader, word, owner->data.plot);
}

template <>
void UserCmd<BlackOilCommand, BO_Eclipse_Data>::readArguments(Reader& reader, std::string& word) {
  readSwitchInto(*this, reader, word, owner->data.eclipse);
}

template <>
void UserCmd<BlackOilCommand, BO_Sensor_Data>::readArguments(Reader& reader, std::string& word) {
  readSwitchInto(*this, reader, word, owner->data.sensor);
}

template <>
void UserCmd<BlackOilCommand, BO_Units_Data>::readArguments(Reader& reader, std::string& word) {
  immediate = true;
  readSubKeyword(reader, word);
  // Without METRIC, FIELD or LAB&, the metric preset applies. The preset is applied when UNIT& is
  // read, not at the end of the block.
  void (BlackOil_Data::*preset)() = data.preset ? data.preset : &BlackOil_Data::setMetricUnits;
  (owner->data.*preset)();
}

template <>
void UserCmd<BlackOilUnitsCommand, Metric_Data>::readArguments(Reader&, std::string&) {
  // These keywords only record the choice. UNIT& applies it after readSubKeyword returns.
  owner->data.preset = &BlackOil_Data::setMetricUnits;
}

template <>
void UserCmd<BlackOilUnitsCommand, Field_Data>::readArguments(Reader&, std::string&) {
  owner->data.preset = &BlackOil_Data::setFieldUnits;
}

template <>
void UserCmd<BlackOilUnitsCommand, Lab_Data>::readArguments(Reader&, std::string&) {
  owner->data.preset = &BlackOil_Data::setLabUnits;
}

namespace {

// DEFAULT is a second word for METRIC.
UserKey<EOSLab, BlackOil_Data> blackOilKey({"BLACK&"});
UserKey<BlackOilCommand, BO_ID_Data> blackOilIdKey({"ID"});
UserKey<BlackOilCommand, BO_Coll_Data> blackOilCollectorKey({"COLL&"});
UserKey<BlackOilCommand, BO_Proc_Data> blackOilProcessKey({"PROC&"});
UserKey<BlackOilCommand, BO_Pres_Data> blackOilPressureKey({"PRES&"});
UserKey<BlackOilCommand, BO_Version_Data> blackOilVersionKey({"VER&"});
UserKey<BlackOilCommand, BO_Plot_Data> blackOilPlotKey({"PLOT&"});
UserKey<BlackOilCommand, BO_Eclipse_Data> blackOilEclipseKey({"ECLIPSE"});
UserKey<BlackOilCommand, BO_Sensor_Data> blackOilSensorKey({"SENSOR"});
UserKey<BlackOilCommand, BO_Units_Data> blackOilUnitsKey({"UNIT&"});
UserKey<BlackOilUnitsCommand, Metric_Data> metricKey({"METRIC", "DEFAULT"});
UserKey<BlackOilUnitsCommand, Field_Data> fieldKey({"FIELD"});
UserKey<BlackOilUnitsCommand, Lab_Data> labKey({"LAB&"});

}  // namespace
