#pragma once
// The writers of one black-oil table after its report file: the plots into the report folder's
// gnuplot script, the Eclipse keyword tables (DENSITY, PVTO, PVTG; extension "ecl") and the
// Sensor tables (PVTBO; extension "ssr"). The generator hands its table over through
// blackOilTableWriters, which this file installs.
//
// The simulators read the tables by position, so a value the program could not compute is
// written as the unset value itself (the table still loads); every table set that holds one
// gets an error naming the table and the entry.

#include <cstdint>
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

// The elements of a table in the tolerant order of two keys: the first rising, then the second
// rising or falling. An element level in both keys with a held one is not added. A new element
// goes before the first held one it comes before, so the result does not depend on a library's
// use of the comparison, which is not transitive.
//
// The elements are held in a balanced tree (a treap in element order) whose every subtree knows
// the range of its keys. The tolerant comparison is monotone in each argument over the finite
// values, so a subtree whose ranges rule an answer out is passed over whole: in a table that is
// ordered but for ties, both searches visit about the depth of the tree, and a table of m
// elements costs about m log m instead of m^2. Subtrees holding a value that is not finite are
// searched element by element, as is everything for a new element whose key is not finite.
class BO_RowSet {
 public:
  // False when a level element is held.
  bool insert(const BO_Row& row);
  std::size_t size() const { return root == none ? 0 : nodes[root].size; }
  // The elements in order.
  std::vector<BO_Row> items() const;

 protected:
  BO_RowSet(double BO_Props::*firstKey, double BO_Props::*secondKey, bool secondFalls);

 private:
  static constexpr std::uint32_t none = UINT32_MAX;
  // The finite values of one key in a subtree, and whether it holds another.
  struct Range {
    double low, high;
    bool nonFinite;
  };
  struct Node {
    BO_Row row;
    double key[2];
    Range range[2];
    std::uint32_t left, right, size, priority;
  };
  struct Probe;

  bool comesBefore(const double (&a)[2], const double (&b)[2]) const;
  void update(std::uint32_t at);
  std::uint32_t merge(std::uint32_t a, std::uint32_t b);
  // The first count elements of the subtree and the rest.
  void split(std::uint32_t at, std::size_t count, std::uint32_t& front, std::uint32_t& back);
  bool holdsLevel(std::uint32_t at, const Probe& probe) const;
  // The position of the first element of the subtree the probe comes before; none when none.
  std::size_t firstAfter(std::uint32_t at, const Probe& probe) const;

  double BO_Props::*first;
  double BO_Props::*second;
  bool falls;
  std::vector<Node> nodes;
  std::uint32_t root = none;
  std::uint32_t seed = 0x9E3779B9u;
};

// Tolerantly ascending R, then tolerantly ascending pressure.
class PvtoRowSet : public BO_RowSet {
 public:
  PvtoRowSet() : BO_RowSet(&BO_Props::ratio, &BO_Props::satPressure, false) {}
};
// Tolerantly ascending pressure, then tolerantly descending R.
class PvtgRowSet : public BO_RowSet {
 public:
  PvtgRowSet() : BO_RowSet(&BO_Props::satPressure, &BO_Props::ratio, true) {}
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
// The run's table-set numbers back to 0 and the Eclipse and Sensor files finished and forgotten
// (see closeBlackOilFiles).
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
