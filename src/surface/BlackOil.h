#pragma once
// Black-oil tables: each fluid of a collector is brought to its saturation pressure and run
// through a surface process; the oil and gas products give the black-oil properties R, B and 1/B
// (BO_Entry), and the entries, ordered and checked, make one table with its undersaturated
// states. The table goes into the tab-separated report file (extension "bot") and is handed on
// to the plot and simulator-table writers (blackOilTableWriters).
//
// Values are held in internal units (Pa, K, kg/m3, Pa s, N/m, kmol, kg); an unset value is
// Quantity::unset.

#include <list>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "base/Units.h"
#include "eos/TPzSet.h"
#include "report/CellTraits.h"
#include "report/Row.h"
#include "report/TableHead.h"

class Collector;
class ErrorList;
class OutFile;
class OutputSet;
class OutStage;
class Process;
class ProblemScope;
class PVTCell;
class Writer;

// The tolerance of every black-oil comparison of values.
inline constexpr double blackOilTolerance = 1e-4;

// a lies clearly below b: a x (1 + t) < b x (1 - t) for positive values. A value that is not
// positive moves by its magnitude (a + |a| t < b - |b| t), so that no value lies below itself;
// NaN lies above every number and level with NaN. Nothing here overflows to an infinity.
bool tolerantlyBelow(double a, double b, double t = blackOilTolerance);

// Values under the tolerant order, in increasing order. A value level with a held one (neither
// lies below the other) is not added: the one inserted first stays. Whether a value is level
// with the held ones is decided against its neighbours in the exact order, so the result does
// not depend on a library's use of the comparison.
class TolerantSet {
public:
  explicit TolerantSet(double tolerance = blackOilTolerance) : t(tolerance) {}
  // False when a level value is held.
  bool insert(double value);
  bool empty() const { return items.empty(); }
  std::size_t size() const { return items.size(); }
  std::vector<double>::const_iterator begin() const { return items.begin(); }
  std::vector<double>::const_iterator end() const { return items.end(); }
  // The largest held value; 0 when empty.
  double largest() const;

  std::vector<double> items;
  double t;
};

// The output units of one table. Null slots are filled when the table is generated.
struct BlackOilUnits {
  Units* depthUnit = nullptr;
  Units* temperatureUnit = nullptr;
  Units* pressureUnit = nullptr;  // of the typed pressures
  Units* tablePressureUnit = nullptr;  // of the simulator tables
  Units* rsUnit = nullptr;
  Units* boUnit = nullptr;
  Units* boInverseUnit = nullptr;
  Units* rvUnit = nullptr;
  Units* bgUnit = nullptr;
  Units* bgInverseUnit = nullptr;
  Units* densityUnit = nullptr;
  Units* viscosityUnit = nullptr;
  Units* tensionUnit = nullptr;
  int version = 2;     // 1 or 2
  int unitSystem = 0;  // 0 none chosen, 1 METRIC, 2 FIELD, 3 LAB
};

// The record of the BLACK& command.
struct BlackOil_Data {
  // The presets set eight units and the unit system; the other slots keep their values.
  void setMetricUnits();
  void setFieldUnits();
  void setLabUnits();

  std::string ID;
  Collector* collector = nullptr;  // not owned
  Process* process = nullptr;      // not owned
  BlackOilUnits units;
  TolerantSet pressures;  // as typed, in units.pressureUnit
  bool plot = false;
  bool eclipse = false;
  bool sensor = false;
};

// Each unset unit gets the default of its kind; 1/Bo and 1/Bg pair with Bo and Bg.
void completeOutputUnits(BlackOilUnits& units);

// One row of a black-oil table, or one undersaturated state of an entry.
class BO_Props : public Row {
public:
  BO_Props() = default;
  BO_Props(const BO_Props&) = default;
  BO_Props& operator=(const BO_Props&) = default;
  ~BO_Props() override;

  // "BP", "N/A", "DP".
  static const char* satTypeText(int type);

  double satPressure = Quantity::unset;  // [Pa]; of an undersaturated state, its pressure
  double eosDensity = Quantity::unset;   // [kg/m3]
  double boDensity = Quantity::unset;    // [kg/m3], from R, 1/B and the surface densities
  double ratio = Quantity::unset;        // Rs of an oil, Rv of a gas [m3/m3]
  double volumeFactor = Quantity::unset;         // Bo or Bg
  double inverseVolumeFactor = Quantity::unset;  // 1/B
  double viscosity = Quantity::unset;  // [Pa s]
  int index = 0;         // within the saturation type, from 1; 0 until numbered
  int satType = 1;       // 0 bubble point, 1 none, 2 dew point
  int conflictMark = 0;  // 0 none, 1 turning point or leanest gas, 2 conflicting
};

// A heading of black-oil tables over one field of BO_Props: group 0, format (5, 8, 6), no limits.
class BO_Col : public TableHead<double> {
public:
  BO_Col(double BO_Props::*field, const char* const* list, const UnitList* units)
      : TableHead<double>(field, list, units, CellTraits<double>::missing(),
                          CellTraits<double>::missing(), 0, 5, 8, 6) {}
  ~BO_Col() override;
};

// The thirteen headings, null-terminated: saturation pressure, EOS oil and gas density, BO oil
// and gas density, Rs, Rv, Bo, Bg, 1/Bo, 1/Bg, oil and gas viscosity. The oil and gas headings
// of one quantity address the same field.
const BO_Col* const* blackOilColumns();

// One collected fluid at its saturation point with the products a process makes of it.
class BO_Entry : public BO_Props {
public:
  // From the cell in its saturated state and the process just run on it; the cell is not
  // changed, both products are recomputed (OutStage::compute may throw BadTank, BadMW and
  // UnconvertedTank). Rs = Vstd ng rho_o / mo, Bo = rho_o M / (rho mo), Rv = mo / (Vstd ng
  // rho_o), Bg = M / (Vstd ng rho), mo = oil moles x oil molar mass; a value whose divisor is 0
  // stays unset.
  BO_Entry(const std::string& fluidLabel, PVTCell& cell, OutStage* oil, OutStage* gas);
  // An entry of the saved state whose properties its maker sets.
  BO_Entry(const std::string& fluidLabel, const TPzSet& savedState);
  ~BO_Entry() override;
  BO_Entry(const BO_Entry&) = delete;
  BO_Entry& operator=(const BO_Entry&) = delete;

  // One state per pressure [Pa], in order, at the saturated R; the cell is left at the last.
  void addUndersaturatedStates(PVTCell& cell, const std::vector<double>& pressures,
                               double oilSurfaceDensity, double gasSurfaceDensity);
  // The cell's problems as one box about this entry; a list of level 0 is left alone.
  void reportProblems(Writer& writer, PVTCell& cell) const;

  std::string label;
  TPzSet state;
  Quantity tension;  // [N/m]
  Quantity oilTemperature, oilPressure, gasTemperature, gasPressure;
  double oilMoles = 0;      // per mole of reservoir fluid
  double oilMolarMass = 0;  // [kg/kmol]
  double oilDensity = 0;    // [kg/m3] at the product's conditions
  double gasMoles = 0, gasMolarMass = 0, gasDensity = 0;
  std::vector<double> oilComposition, gasComposition;
  std::list<DynPtr<BO_Props>> undersaturated;
};

// The order of a table's entries: saturation type, then tolerantly the saturation pressure,
// R (rising for oils, falling for the others, when both are set), the EOS density and the
// viscosity.
bool compareBOEntries(const BO_Props& a, const BO_Props& b);

// The entries of one table in the order of compareBOEntries; an entry level with a held one is
// dropped. Every held entry is tested for that, and a new one goes before the first it comes
// before, so the result does not depend on a library's use of the comparison.
class BO_EntrySet {
public:
  bool insert(const DynPtr<BO_Entry>& entry);
  std::size_t size() const { return items.size(); }
  std::vector<DynPtr<BO_Entry>>::const_iterator begin() const { return items.begin(); }
  std::vector<DynPtr<BO_Entry>>::const_iterator end() const { return items.end(); }

  std::vector<DynPtr<BO_Entry>> items;
};

// Least squares of the EOS densities on rho = (rho_os + Rs rho_gs) / Bo and (rho_gs + Rv
// rho_os) / Bg [kg/m3], with the written fallbacks; sets every entry's boDensity.
void fitSurfaceDensities(const BO_EntrySet& entries, double& oilSurfaceDensity,
                         double& gasSurfaceDensity);
// Marks the gases, in collection order, whose R moves against their saturation pressure;
// returns the number of conflicts (the leanest gas counts one).
int markConflicts(std::list<PtrTo<BO_Props>>& gases);

// The pressures of the undersaturated states reach past every saturation pressure [Pa]: when
// none reaches max(1.01 x the largest, 1 atm), max(1.05 x the largest, 1 atm) is added.
void completeTablePressures(TolerantSet& pressures, double largestSatPressure);

// The direction changes of Rs and Bo over the oils and of Rv and 1/Bg over the gases, in the
// entries' order, and what they mean for the table.
struct BlackOilChecks {
  int rsChanges = 0, boChanges = 0, rvChanges = 0, inverseBgChanges = 0;
  bool oilOk = true, gasOk = true;
};
BlackOilChecks checkBlackOilDirections(const BO_EntrySet& entries, int conflicts);
// The warnings and errors of the checks; reportFileName is empty when the report file did not
// open.
void addBlackOilCheckMessages(const BlackOilChecks& checks, const std::string& collectorName,
                              const std::string& reportFileName, ErrorList& problems);

// The .bot writers.
void writeBlackOilReportHeader(OutputSet& file, PVTCell& cell, OutStage* oil, OutStage* gas,
                               const BlackOilUnits& units);
void writeBlackOilEntryRow(const BO_Entry& entry, OutputSet& file, PVTCell& cell,
                           const BlackOilUnits& units);
void writeUndersaturatedRow(const BO_Props& state, OutputSet& file, const BlackOilUnits& units);
// Which undersaturated states of the entry the report shows, in list order.
std::vector<const BO_Props*> reportedStates(const BO_Entry& entry, int version);

// What the writers of plots and simulator tables receive once the report file is complete.
struct BlackOilTable {
  BlackOil_Data* data;
  ProblemScope* scope;
  const BO_EntrySet* entries;
  const std::vector<double>* pressureList;  // [Pa], rising
  double oilSurfaceDensity;  // [kg/m3]
  double gasSurfaceDensity;  // [kg/m3]
  bool oilOk;
  bool gasOk;
};
// Installed by the layer that writes plots and simulator tables; null writes none.
using BlackOilTableWriters = void (*)(BlackOilTable& table);
extern BlackOilTableWriters blackOilTableWriters;

// The body of the BLACK& command: the table of the command's collector and process, its rows in
// the report file, then the writers. The workspace (characterisation, cell, INIT2) is put back
// on every way out.
void generateBlackOilTables(BlackOil_Data& data, ProblemScope& scope, OutputSet& botFile);

// The file named after the report when that is a file of its own (Program::reportNamingOutputs;
// else the primary input, else "marlovent") with the extension, in that file's folder; opened
// once into the slot, beside its name until the run ends (OutFile::openBeside), with a NOTE, or
// a WARNING that fails the run (Writer::writeOutputWarning) and an empty slot so that the next
// table tries again.
void openBlackOilFile(Writer& writer, OutFile*& slot, const std::string& kind,
                      const std::string& extension);
