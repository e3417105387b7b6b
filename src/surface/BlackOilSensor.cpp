// The Sensor black-oil tables (PVTBO): the oils and gases paired by saturation pressure, the
// PRESSURES list, and the saturated, oil and gas property tables, always in field units.
#include <algorithm>
#include <cmath>

#include "base/Writer.h"
#include "surface/BlackOilEclipseText.h"
#include "surface/BlackOilWriters.h"
#include "surface/Collector.h"

namespace {

// Numbers the PVTBO tables of a run; only resetSensorTableCount sets it back to 0.
int sensorTableCount = 0;

const char* const oilWord = "oil";
const char* const gasWord = "gas";
const char* const atWord = " at ";
const char* const conflictingStart = "A conflicting ";
const char* const conflictingEnd = " was found and ignored";
const char* const collectedStart = "A collected ";
const char* const collectedEnd = " was ignored because of no corresponding ";

// True when a lies clearly above b, using the same tolerance as tolerantlyBelow.
bool tolerantlyAbove(double a, double b) { return tolerantlyBelow(b, a); }

// The units are looked up by name each time the struct is built; every Sensor table value is
// converted to them.
struct FieldUnits {
  const Units* psia = unitNamed("psia");
  const Units* rs = unitNamed("scf/stb");
  const Units* rv = unitNamed("stb/MMscf");
  const Units* bo = unitNamed("rb/stb");
  const Units* bg = unitNamed("rb/scf");
  const Units* cp = unitNamed("cp");
  const Units* tension = unitNamed("dyn/cm");
  const Units* density = unitNamed("lbm/ft3");
};

// The value as the tables print it.
double printed(double internal, const Units* unit) {
  // The value is rounded as a 14-wide table cell and read back, so the direction counts see
  // exactly what the tables print.
  return blackoiltext::shownNumber(tableNumber(internal, unit, 14));
}

// The pairing of oils and gases by saturation pressure, with its warnings. The direction
// changes are counted in the values the tables print.
class Pairing {
 public:
  // Only references are kept, so list and field must outlive the pairing.
  Pairing(ErrorList& list, const Units* unit, const FieldUnits& field)
      : problems(list), pressureUnit(unit), f(field) {}

  // Walks both lists at once, in the order they are given. An entry whose Psat is not clearly
  // above the last one taken of its own kind is a conflict and is skipped. Of two different
  // pressures the lower one is unpaired, and two level pressures form a pair. Example: oils at 100
  // and 200 and a gas at 200 give an unpaired oil at 100, then a pair at 200. Starting at 0, a
  // Psat at or below zero counts as a conflict.
  void run(const std::vector<const BO_Entry*>& oils, const std::vector<const BO_Entry*>& gases) {
    std::size_t i = 0, j = 0;
    // Both lists end; each step moves on in at least one of them.
    while (i < oils.size() && j < gases.size()) {
      const double po = oils[i]->satPressure, pg = gases[j]->satPressure;
      const bool oilNew = tolerantlyAbove(po, lastOil), gasNew = tolerantlyAbove(pg, lastGas);
      // When either entry is a conflict, only the conflicting entries move on, and the pair is
      // tested again.
      if (!oilNew || !gasNew) {
        if (!oilNew) conflicting(oilWord, po, i);
        if (!gasNew) conflicting(gasWord, pg, j);
      } else if (tolerantlyBelow(po, pg)) {
        unpaired(oilWord, gasWord, po);
        lastOil = po;
        ++i;
      } else if (tolerantlyBelow(pg, po)) {
        unpaired(gasWord, oilWord, pg);
        lastGas = pg;
        ++j;
      } else {
        pair(*oils[i], *gases[j]);
        lastOil = po;
        lastGas = pg;
        ++i;
        ++j;
      }
    }
    // An entry left over after one list ends is a conflict or unpaired, never paired.
    leftOver(oils, i, lastOil, oilWord, gasWord);
    leftOver(gases, j, lastGas, gasWord, oilWord);
  }

  // The two vectors run in parallel: element k of each forms the k-th pair, in the order of the
  // walk.
  std::vector<const BO_Entry*> pairedOils, pairedGases;
  // The paired gas with the lowest ratio; on a tie the one found first stays.
  const BO_Entry* leanest = nullptr;
  blackoiltext::Direction rs{0, 1}, bo{0, 1};
  blackoiltext::Direction rv{blackoiltext::ratioCeiling, -1}, inverseBg{0, 1};

 private:
  std::string label(double pressure) const {
    return std::string(atWord)
        .append(generalNumber(pressure, pressureUnit))
        .append(" ")
        .append(blackoiltext::unitName(pressureUnit));
  }
  void conflicting(const char* kind, double pressure, std::size_t& index) {
    problems.addWarning(
        std::string(conflictingStart).append(kind).append(conflictingEnd).append(label(pressure)));
    ++index;
  }
  void unpaired(const char* kind, const char* other, double pressure) {
    problems.addWarning(std::string(collectedStart)
                            .append(kind)
                            .append(collectedEnd)
                            .append(other)
                            .append(label(pressure)));
  }
  void pair(const BO_Entry& oil, const BO_Entry& gas) {
    pairedOils.push_back(&oil);
    pairedGases.push_back(&gas);
    if (!leanest || tolerantlyBelow(gas.ratio, leanest->ratio)) leanest = &gas;
    rs.see(printed(oil.ratio, f.rs));
    bo.see(printed(oil.volumeFactor, f.bo));
    rv.see(printed(gas.ratio, f.rv));
    // Gas volume factors are followed as the shown inverse of the printed Bg.
    inverseBg.see(blackoiltext::shownInverse(printed(gas.volumeFactor, f.bg)));
  }
  // before moves on to each pressure, even a conflicting one. Example: with before 300, leftovers
  // at 250 and 280 are both conflicts, because 280 is compared with 250.
  void leftOver(const std::vector<const BO_Entry*>& list, std::size_t from, double before,
                const char* kind, const char* other) {
    for (std::size_t k = from; k < list.size(); ++k) {
      const double p = list[k]->satPressure;
      if (!tolerantlyAbove(p, before))
        problems.addWarning(
            std::string(conflictingStart).append(kind).append(conflictingEnd).append(label(p)));
      else
        unpaired(kind, other, p);
      before = p;
    }
  }

  ErrorList& problems;
  const Units* pressureUnit;
  const FieldUnits& f;
  double lastOil = 0, lastGas = 0;
};

// Reports the direction changes of one property; returns 2 for an error, 1 for a warning.
int reportChanges(ErrorList& problems, int changes, int errorFrom, const char* curve,
                  const char* fluids, bool warn) {
  if (changes >= errorFrom) {
    problems.addError(std::string("Conflicting ")
                          .append(fluids)
                          .append(" created a non-physical ")
                          .append(curve)
                          .append(" vs Psat curve,\nwith ")
                          .append(std::to_string(changes))
                          .append(" changes in direction"));
    return 2;
  }
  if (warn && changes > 0) {
    problems.addWarning(blackoiltext::timesText(
        std::string(curve).append(" is non-monotonic in Psat, changing direction "), changes));
    return 1;
  }
  return 0;
}

}  // namespace

void resetSensorTableCount() { sensorTableCount = 0; }

void writeSensorTables(BlackOil_Data& data, OutputSet& sensor, const BO_EntrySet& entries,
                       const std::vector<double>& pressureList, ErrorList& problems,
                       double oilSurfaceDensity, double gasSurfaceDensity) {
  using namespace blackoiltext;
  // Returning before the increment keeps an inactive target from using up a table number.
  if (!sensor.isActive()) return;
  const int number = ++sensorTableCount;
  const FieldUnits f;
  const std::string headerRuler = std::string("c ").append(78, '-');
  const std::string tableRuler = std::string("c ").append(58, '-');
  const std::string ruler = columnRuler("c ");

  std::vector<std::string> lines =
      headerLines(data, "c  ", headerRuler,
                  std::string("Sensor Black Oil PVT Table ").append(std::to_string(number)));
  TableCells densityCells{problems, "Sensor DENSITY"};
  const std::string oilDensity = densityCells.density(oilSurfaceDensity, f.density);
  const std::string gasDensity = densityCells.density(gasSurfaceDensity, f.density);
  lines.insert(
      lines.end(),
      {"", std::string("PVTBO ").append(std::to_string(number)), "",
       "c  Surface oil and gas densities (lbm/ft3) plus ignored coil and cvoil factors", "",
       std::string("DENSITY ")
           .append(oilDensity)
           .append(" ")
           .append(gasDensity)
           .append(" 0 0 ! optimized to fit reservoir densities")});
  // One blank line between two table sets, none after the last.
  sensor.writeLines(lines, number > 1 ? 1 : 0, 1);

  // The oils are the leading run of type 0 entries. The gases are every entry from the first type
  // 2 on, so the walk relies on the entries coming grouped by type.
  std::vector<const BO_Entry*> oils, gases;
  for (const DynPtr<BO_Entry>& e : entries) {
    if (e->satType != 0) break;
    oils.push_back(e.get());
  }
  bool gasStarted = false;
  for (const DynPtr<BO_Entry>& e : entries) {
    gasStarted = gasStarted || e->satType == 2;
    if (gasStarted) gases.push_back(e.get());
  }

  Pairing pairs(problems, data.units.pressureUnit, f);
  pairs.run(oils, gases);
  const std::size_t n = pairs.pairedOils.size();

  // An oil or gas left unpaired raises the severity to at least a warning.
  const int oilSeverity = std::max(
      {reportChanges(problems, pairs.rs.changes, 3, "Rs", "oils", true),
       reportChanges(problems, pairs.bo.changes, 3, "Bo", "oils", true), n != oils.size() ? 1 : 0});
  const int gasSeverity =
      std::max({reportChanges(problems, pairs.rv.changes, 4, "Rv", "gases", false),
                reportChanges(problems, pairs.inverseBg.changes, 3, "Bg", "gases", false),
                n != gases.size() ? 1 : 0});
  if (n == 0) {
    problems.addError("There were no pressures at which both an oil and a gas were collected");
    problems.addError("Sensor black oil tables could not be generated");
  } else {
    if (oilSeverity == 2)
      problems.addError("The oil property tables are almost certainly not as intended");
    if (oilSeverity == 1) problems.addWarning("The oil property tables might not be as intended");
    if (gasSeverity == 2)
      problems.addError("The gas property tables are almost certainly not as intended");
    if (gasSeverity == 1) problems.addWarning("The gas property tables might not be as intended");
  }

  // The paired Psat values come first and keep their places. Then come the listed pressures that
  // lie clearly above the running maximum. Example: pairs at 1000 and 2000 and a list of 1500,
  // 2500, 2500 and 3000 give 1000, 2000, 2500 and 3000.
  std::vector<double> tablePressures;
  for (const BO_Entry* o : pairs.pairedOils) tablePressures.push_back(o->satPressure);
  double q = tablePressures.empty() ? 0 : tablePressures.back();
  for (double p : pressureList)
    if (tolerantlyAbove(p, q)) {
      tablePressures.push_back(p);
      q = p;
    }
  TableCells pressureCells{problems, "Sensor PRESSURES"};
  std::string block = std::string("PRESSURES ")
                          .append(std::to_string(n))
                          .append(" ")
                          .append(std::to_string(tablePressures.size()))
                          .append(" ! (psia)");
  for (double p : tablePressures)
    block.append("\n").append(pressureCells.cell(p, f.psia, 15, nullptr));
  sensor.writeLines({block}, 1, 0);
  // Without pairs only the header and PRESSURES are written.
  if (n == 0) {
    sensor.flush();
    return;
  }

  TableCells saturated{problems, "Sensor saturated phase"};
  {
    std::string title = "c ";
    const std::string names[4] = {"PSAT", "RS", "SRS", "IFT"};
    const Units* const units[4] = {f.psia, f.rs, f.rv, f.tension};
    writeTableHeading(sensor, tableRuler,
                      appendCentredLabel("Saturated Phase Properties", title, 31), "  ", "c ",
                      names, units, ruler, 1);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const BO_Entry& o = *pairs.pairedOils[k];
    const BO_Entry& g = *pairs.pairedGases[k];
    // An unset or negative tension has no meaningful root.
    const bool both =
        o.tension.isSet() && g.tension.isSet() && o.tension.value >= 0 && g.tension.value >= 0;
    // The IFT is the geometric mean of the two tensions: 16 and 4 give 8.
    const double ift = both ? std::sqrt(o.tension.value * g.tension.value) : Quantity::unset;
    sensor.writeLine(saturated.cell(o.satPressure, f.psia, 15, &o)
                         .append(saturated.cell(o.ratio, f.rs, 14, &o))
                         .append(saturated.cell(g.ratio, f.rv, 14, &g))
                         .append(saturated.cell(ift, f.tension, 14, &o)));
  }

  // The undersaturated states of one fluid at the table pressures from index start on; a blank
  // line between the blocks of two fluids, none for a fluid without lines. B falls as the
  // pressure rises, and a state whose B prints as the one of the line before it (an oil at two
  // close pressures) is left out, so that the printed B stay strictly ordered.
  bool blockWritten = false;
  // Walks an entry's states and the table pressures together from index start. A state level with
  // a table pressure gives a line. The first line carries the entry's Psat, and later ones 15
  // spaces in its place. Both sequences must ascend for the walk to find the matches.
  auto writeStates = [&](TableCells& cells, const BO_Entry& e, std::size_t start,
                         const Units* bUnit, auto keep) {
    bool first = true;
    double lastB = 0;
    auto state = e.undersaturated.begin();
    std::size_t t = start;
    while (state != e.undersaturated.end() && t < tablePressures.size()) {
      const BO_Props& s = **state;
      if (tolerantlyBelow(s.satPressure, tablePressures[t])) {
        ++state;
      } else if (tolerantlyBelow(tablePressures[t], s.satPressure)) {
        ++t;
      } else {
        // A state that keep rejects gives an empty cell, writes nothing, and still moves both
        // walks on.
        const std::string b = keep(s.satPressure) ? cells.cell(s.volumeFactor, bUnit, 14, &e) : "";
        if (!b.empty() && (first || shownNumber(b) != lastB)) {
          std::string line =
              first ? cells.cell(e.satPressure, f.psia, 15, &e) : std::string(15, ' ');
          line.append(cells.cell(s.satPressure, f.psia, 14, &e))
              .append(b)
              .append(cells.cell(s.viscosity, f.cp, 14, &e));
          // The blank line is written only before the first line of a fluid after some earlier
          // fluid has written lines.
          sensor.writeLines({line}, first && blockWritten ? 1 : 0, 0);
          blockWritten = true;
          first = false;
          lastB = shownNumber(b);
        }
        ++state;
        ++t;
      }
    }
  };

  TableCells oilCells{problems, "Sensor oil phase"};
  {
    std::string title = "c ";
    const std::string names[4] = {"PSAT", "P", "BO", "VISO"};
    const Units* const units[4] = {f.psia, f.psia, f.bo, f.cp};
    writeTableHeading(sensor, tableRuler, appendCentredLabel("Oil Phase Properties", title, 31),
                      "  ", "c ", names, units, ruler, 1);
  }
  blockWritten = false;
  for (std::size_t k = 0; k < n; ++k)
    writeStates(oilCells, *pairs.pairedOils[k], k, f.bo, [](double) { return true; });

  TableCells gasCells{problems, "Sensor gas phase"};
  {
    std::string title = "c ";
    const std::string names[4] = {"PSAT", "P", "BG", "VISG"};
    const Units* const units[4] = {f.psia, f.psia, f.bg, f.cp};
    writeTableHeading(sensor, tableRuler, appendCentredLabel("Gas Phase Properties", title, 31),
                      "  ", "c ", names, units, ruler, 1);
  }
  blockWritten = false;
  // T is the Psat of the leanest paired gas; n is above zero here, so leanest is set.
  const double T = pairs.leanest->satPressure;
  for (std::size_t k = 0; k < n; ++k) {
    const BO_Entry& g = *pairs.pairedGases[k];
    const double pg = g.satPressure;
    // A gas above T starts at its own pressure and keeps states not below its Psat. A gas below T
    // starts at index 0 and keeps states not above its Psat. A gas level with T keeps every
    // matched state.
    const bool above = tolerantlyAbove(pg, T), below = tolerantlyBelow(pg, T);
    writeStates(gasCells, g, above ? k : 0, f.bg, [&](double p) {
      return (!above && !below) || (above && !tolerantlyBelow(p, pg)) ||
             (below && !tolerantlyAbove(p, pg));
    });
  }
  sensor.flush();
}
