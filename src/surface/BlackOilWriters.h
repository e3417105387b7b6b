#pragma once
// The writers of one black-oil table after its report file: the plots into the report folder's
// gnuplot script, the Eclipse keyword tables (DENSITY, PVTO, PVTG; extension "ecl") and the
// Sensor tables (PVTBO; extension "ssr"). The generator hands its table over through
// blackOilTableWriters, which this file installs.
//
// The simulators read the tables by position, so a value the program could not compute is
// written as the unset value itself (the table still loads); every table set that holds one
// gets an error naming the table and the entry.

#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "surface/BlackOil.h"

class ErrorList;
class OutputSet;
class Table;

// Blanks and the label, centred near the column, at least one blank before it.
std::string& appendCentredLabel(const std::string& label, std::string& line, int column);

// One element of a PVTO or PVTG table: a saturated entry, or one of its undersaturated states.
struct BO_Row {
  const BO_Props* props;
  const BO_Entry* entry;  // the entry the state belongs to
  bool saturated;         // the element is the entry itself
};

// Tolerantly ascending R, then tolerantly ascending pressure; an element level in both with a
// held one is not added. A new element goes before the first held one it comes before, so the
// result does not depend on a library's use of the comparison.
class PvtoRowSet {
 public:
  bool insert(const BO_Row& row);
  std::vector<BO_Row> items;
};
// Tolerantly ascending pressure, then tolerantly descending R.
class PvtgRowSet {
 public:
  bool insert(const BO_Row& row);
  std::vector<BO_Row> items;
};

void selectOilEntries(const BO_EntrySet& entries, PvtoRowSet& rows);
void selectGasEntries(const BO_EntrySet& entries, PvtgRowSet& rows);

// Numbers of the simulator tables: 1.2345e+02 right-aligned in the width; the general form
// (six significant digits, trailing zeros dropped). Values are converted to the unit first; an
// unset value is written as it is.
std::string tableNumber(double internal, const Units* unit, int width);
std::string generalNumber(double internal, const Units* unit);

// One table set each; nothing (and no number taken) when the set is inactive.
void writeEclipseTables(BlackOil_Data& data, OutputSet& eclipse, const BO_EntrySet& entries,
                        ErrorList& problems, double oilSurfaceDensity, double gasSurfaceDensity);
void writeSensorTables(BlackOil_Data& data, OutputSet& sensor, const BO_EntrySet& entries,
                       const std::vector<double>& pressureList, ErrorList& problems,
                       double oilSurfaceDensity, double gasSurfaceDensity);
// The run's table-set numbers back to 0 and the Eclipse and Sensor files closed, for a new run
// in the same process.
void closeBlackOilSideFiles();

// The seven plots of one table against saturation pressure.
void writeBlackOilPlots(const BlackOil_Data& data, ProblemScope& scope, const BO_EntrySet& entries,
                        bool oilOk, bool gasOk);
void writeBlackOilCurvePlot(const BlackOil_Data& data, int xColumn, bool logX, int yColumn,
                            bool logY, const std::string& suffix, int block, const Table& table,
                            bool lines, const std::string& stem, OutputSet& gnuplot,
                            OutputSet& figures);
void writeBlackOilPairPlot(const BlackOil_Data& data, int oilColumn, int gasColumn, bool invertGas,
                           bool logY, const std::string& yTitle, const std::string& suffix,
                           const std::string& oilTitle, const std::string& gasTitle,
                           const Table& oilTable, const Table& gasTable,
                           const std::string& oilBlock, const std::string& gasBlock, bool oilLines,
                           bool gasLines, const std::string& stem, OutputSet& gnuplot,
                           OutputSet& figures);
void writeBlackOilDensityPlot(const BlackOil_Data& data, int oilEosColumn, int oilBoColumn,
                              int gasEosColumn, int gasBoColumn, const Table& oilTable,
                              const Table& gasTable, bool oilLines, bool gasLines,
                              const std::string& stem, OutputSet& gnuplot, OutputSet& figures);
