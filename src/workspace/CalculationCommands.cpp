// The single calculations of the workspace's cell besides FLASH: saturation, dew-point, vapour
// and convergence pressures, the Gibbs-energy and tangent-distance scans, and the two critical
// temperature estimates. Each puts its conditions into the cell, runs one calculation on FEED
// and reports; the cell keeps what the calculation found, so that a FLASH without arguments
// after a SATP flashes at the saturation pressure just found.
#include <string>

#include "base/Units.h"
#include "base/Writer.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/SaturationSolver.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

struct SatP_Data {
  Quantity temperature;  // [K]
};
struct DewP_Data {
  Quantity temperature;  // [K]
};
struct VapP_Data {
  Quantity temperature;  // [K]
};
struct ConP_Data {
  Quantity temperature;  // [K]
};
struct Gibbs_Data {
  std::int32_t points = defaultPoints;
  static constexpr std::int32_t defaultPoints = 100;
};
struct Tangent_Data {
  std::int32_t points = Gibbs_Data::defaultPoints;
};
struct TCrit_Data {};
struct TcAve_Data {};

namespace {

constexpr int maximumPoints = 10000;

// Running numbers per kind within one evaluation: every reset zeroes them before any command
// executes, so the commands of a kind are numbered 1, 2, 3 ... afresh in each evaluation.
unsigned satpCounter = 0, dewpCounter = 0, vappCounter = 0, conpCounter = 0, gibbCounter = 0,
         tanCounter = 0;

void readTemperature(Reader& reader, Quantity& temperature) {
  Quantity q;
  if (readQuantity(q, reader, unitKindName[temperatureKind], temperatureUnits) >= 0)
    temperature = q;
}

void readPoints(Reader& reader, std::int32_t& points) {
  int value = Gibbs_Data::defaultPoints;
  reader.readInteger(value, 1, maximumPoints);
  points = value;
}

// A calculation at the command's temperature (unset keeps the cell's), reported with the flash
// report whether or not it found its pressure.
template <class Calculation>
void pressureCalculation(const Command& command, EOSLab& lab, Writer& writer, unsigned& counter,
                         const char* title, const char* name, const Quantity& temperature,
                         Calculation&& calculate) {
  const int number = static_cast<int>(++counter);
  ProblemScope scope(command, lab, writer, title, name, number, 1);
  PVTCell& cell = *lab.cell;
  cell.setTemperature(temperature);
  calculate(cell);
  cell.printFlash(writer.outputOnly, scope.title, 0, '=');
}

// A scan along the line from FEED to INJ, which prints its own table.
template <class Scan>
void scanCalculation(const Command& command, EOSLab& lab, Writer& writer, unsigned& counter,
                     const char* title, const char* name, int points, Scan&& scan) {
  const int number = static_cast<int>(++counter);
  ProblemScope scope(command, lab, writer, title, name, number, 2);
  PtrTo<Tank> injectant = lab.INJ;
  scan(*lab.cell, scope.title, injectant.get(), points);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SATP

template <>
void UserCmd<EOSLab, SatP_Data>::readArguments(Reader& reader, std::string&) {
  readTemperature(reader, data.temperature);
}

template <>
void UserCmd<EOSLab, SatP_Data>::reset(Writer& writer) {
  Command::reset(writer);
  satpCounter = 0;
}

template <>
void UserCmd<EOSLab, SatP_Data>::execute(Writer& writer) {
  Command::execute(writer);
  pressureCalculation(*this, *owner, writer, satpCounter, "Saturation Pressure Calculation",
                      "saturation pressure calculation", data.temperature,
                      [](PVTCell& cell) { cell.saturationPressure(1); });
}

// ---------------------------------------------------------------------------------------------
// DEWP

template <>
void UserCmd<EOSLab, DewP_Data>::readArguments(Reader& reader, std::string&) {
  readTemperature(reader, data.temperature);
}

template <>
void UserCmd<EOSLab, DewP_Data>::reset(Writer& writer) {
  Command::reset(writer);
  dewpCounter = 0;
}

template <>
void UserCmd<EOSLab, DewP_Data>::execute(Writer& writer) {
  Command::execute(writer);
  pressureCalculation(*this, *owner, writer, dewpCounter, "Dew-Point Pressure Calculation",
                      "dew-point pressure calculation", data.temperature,
                      [](PVTCell& cell) { cell.dewPointPressure(); });
}

// ---------------------------------------------------------------------------------------------
// VAPP

template <>
void UserCmd<EOSLab, VapP_Data>::readArguments(Reader& reader, std::string&) {
  readTemperature(reader, data.temperature);
}

template <>
void UserCmd<EOSLab, VapP_Data>::reset(Writer& writer) {
  Command::reset(writer);
  vappCounter = 0;
}

template <>
void UserCmd<EOSLab, VapP_Data>::execute(Writer& writer) {
  Command::execute(writer);
  pressureCalculation(*this, *owner, writer, vappCounter, "Vapor Pressure Calculation",
                      "vapor pressure calculation", data.temperature, [](PVTCell& cell) {
                        cell.vaporPressure();
                        // A component above its critical temperature has no vapour pressure;
                        // the cell holds the estimate's extrapolation (of a mixture the command
                        // gives a pseudo-component value in any case).
                        const int present = EOSolver::countPresent(
                            cell.overallComposition.data(), cell.n);
                        if (present == 1 && cell.phaseState == 0 && cell.errorList->level < 3)
                          cell.errorList->addWarning(
                              SaturationSolver::noTwoPhasePressure("A vapor"));
                      });
}

// ---------------------------------------------------------------------------------------------
// CONP

template <>
void UserCmd<EOSLab, ConP_Data>::readArguments(Reader& reader, std::string&) {
  readTemperature(reader, data.temperature);
}

template <>
void UserCmd<EOSLab, ConP_Data>::reset(Writer& writer) {
  Command::reset(writer);
  conpCounter = 0;
}

template <>
void UserCmd<EOSLab, ConP_Data>::execute(Writer& writer) {
  Command::execute(writer);
  pressureCalculation(*this, *owner, writer, conpCounter, "Convergence Pressure Calculation",
                      "convergence pressure calculation", data.temperature,
                      [](PVTCell& cell) { cell.convergencePressure(); });
}

// ---------------------------------------------------------------------------------------------
// GIBB and TAN

template <>
void UserCmd<EOSLab, Gibbs_Data>::readArguments(Reader& reader, std::string&) {
  readPoints(reader, data.points);
}

template <>
void UserCmd<EOSLab, Gibbs_Data>::reset(Writer& writer) {
  Command::reset(writer);
  gibbCounter = 0;
}

template <>
void UserCmd<EOSLab, Gibbs_Data>::execute(Writer& writer) {
  Command::execute(writer);
  scanCalculation(*this, *owner, writer, gibbCounter, "Gibbs Energy Calculation",
                  "Gibbs energy calculation", data.points,
                  [&writer](PVTCell& cell, const std::string& title, Tank* injectant, int n) {
                    cell.gibbsScan(writer, title, injectant, n);
                  });
}

template <>
void UserCmd<EOSLab, Tangent_Data>::readArguments(Reader& reader, std::string&) {
  readPoints(reader, data.points);
}

template <>
void UserCmd<EOSLab, Tangent_Data>::reset(Writer& writer) {
  Command::reset(writer);
  tanCounter = 0;
}

template <>
void UserCmd<EOSLab, Tangent_Data>::execute(Writer& writer) {
  Command::execute(writer);
  scanCalculation(*this, *owner, writer, tanCounter, "Tangent Distance Calculation",
                  "tangent distance calculation", data.points,
                  [&writer](PVTCell& cell, const std::string& title, Tank* injectant, int n) {
                    cell.tangentDistance(writer, title, injectant, n);
                  });
}

// ---------------------------------------------------------------------------------------------
// TCRIT and TCAV: no arguments, no running number.

template <>
void UserCmd<EOSLab, TCrit_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<EOSLab, TCrit_Data>::execute(Writer& writer) {
  Command::execute(writer);
  ProblemScope scope(*this, *owner, writer, "Pseudo-Critical Temperature Calculation",
                     "pseudo-critical temperature calculation", 0, 1);
  owner->cell->pseudoCriticalTemperature();
}

template <>
void UserCmd<EOSLab, TcAve_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<EOSLab, TcAve_Data>::execute(Writer& writer) {
  Command::execute(writer);
  ProblemScope scope(*this, *owner, writer, "Average Critical Temperature Calculation",
                     "average critical temperature calculation", 0, 1);
  owner->cell->averageCriticalTemperature();
}

namespace {

const char* const satpForms[] = {"SATP&", "PSAT&", "BUBP&", "PBUB&", nullptr};
const char* const dewpForms[] = {"DEWP&", "PDEW&", nullptr};
const char* const vappForms[] = {"VAPP&", "VAPR&", nullptr};
const char* const conpForms[] = {"CONP&", nullptr};
const char* const gibbForms[] = {"GIBB&", nullptr};
const char* const tanForms[] = {"TAN&", nullptr};
const char* const tcritForms[] = {"TCRIT&", nullptr};
const char* const tcavForms[] = {"TCAV&", nullptr};

UserKey<EOSLab, SatP_Data> satpKey(satpForms);
UserKey<EOSLab, DewP_Data> dewpKey(dewpForms);
UserKey<EOSLab, VapP_Data> vappKey(vappForms);
UserKey<EOSLab, ConP_Data> conpKey(conpForms);
UserKey<EOSLab, Gibbs_Data> gibbKey(gibbForms);
UserKey<EOSLab, Tangent_Data> tanKey(tanForms);
UserKey<EOSLab, TCrit_Data> tcritKey(tcritForms);
UserKey<EOSLab, TcAve_Data> tcavKey(tcavForms);

}  // namespace
