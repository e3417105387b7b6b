// The Eclipse black-oil keyword tables: the header, the unit-system keyword, DENSITY, PVTO of the
// live oils and PVTG of the wet gases, with the checks a simulator cannot make for the engineer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "surface/BlackOilCommands.h"
#include "surface/BlackOilEclipseText.h"
#include "surface/BlackOilWriters.h"
#include "surface/Collector.h"
#include "surface/Process.h"

namespace {

int eclipseTableCount = 0;

const char* const unitSystemNames[] = {"UNDEF", "METRIC", "FIELD", "LAB"};

bool tolerantlyAbove(double a, double b) { return tolerantlyBelow(b, a); }

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string& appendCentredLabel(const std::string& label, std::string& line, int column) {
  const long n = static_cast<long>(column) - static_cast<long>(line.size()) -
                 static_cast<long>(label.size()) / 2;
  line.append(static_cast<std::size_t>(n > 1 ? n : 1), ' ');
  return line.append(label);
}

void selectOilEntries(const BO_EntrySet& entries, PvtoRowSet& rows) {
  for (const DynPtr<BO_Entry>& e : entries) {
    if (e->satType != 0) break;
    rows.insert({e.get(), e.get(), true});
    for (const DynPtr<BO_Props>& s : e->undersaturated)
      if (tolerantlyAbove(s->satPressure, e->satPressure)) rows.insert({s.get(), e.get(), false});
  }
}

void selectGasEntries(const BO_EntrySet& entries, PvtgRowSet& rows) {
  for (auto it = entries.items.rbegin(); it != entries.items.rend(); ++it) {
    const BO_Entry* e = it->get();
    if (e->satType == 0) break;
    if (e->satType == 2) rows.insert({e, e, true});
    for (const DynPtr<BO_Props>& s : e->undersaturated) {
      bool take = true;
      if (e->conflictMark == 0) take = tolerantlyAbove(s->satPressure, e->satPressure);
      if (e->conflictMark == 2) take = tolerantlyBelow(s->satPressure, e->satPressure);
      if (take) rows.insert({s.get(), e, false});
    }
  }
}

std::string tableNumber(double internal, const Units* unit, int width) {
  const double shown = (unit && internal != Quantity::unset) ? unit->toShown(internal) : internal;
  char text[40];
  std::snprintf(text, sizeof text, "%*.4e", width, unsignedZero(shown, false, 4));
  return text;
}

std::string generalNumber(double internal, const Units* unit) {
  const double shown = (unit && internal != Quantity::unset) ? unit->toShown(internal) : internal;
  std::ostringstream text;
  text << shown;
  return text.str();
}

// ---------------------------------------------------------------------------------------------

namespace blackoiltext {

std::string unitName(const Units* unit) { return unit ? unit->name() : std::string(); }

bool usable(double value) { return value != Quantity::unset && std::isfinite(value); }

double shownNumber(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

double shownInverse(double shown) { return shown > 0 ? 1 / shown : Quantity::unset; }

std::string TableCells::cell(double internal, const Units* unit, int width, const BO_Entry* entry) {
  if (!usable(internal)) {
    problems.addError(std::string("The ")
                          .append(table)
                          .append(" table holds a value that could not be computed, of entry \"")
                          .append(entry ? entry->label : std::string())
                          .append("\";\nit is written as the unset value"));
    internal = Quantity::unset;
  }
  return tableNumber(internal, unit, width);
}

std::string TableCells::density(double internal, const Units* unit) {
  if (!usable(internal)) {
    problems.addError(std::string("The ").append(table).append(
        " record holds a surface density that could not be "
        "computed;\nit is written as the unset value"));
    internal = Quantity::unset;
  }
  return generalNumber(internal, unit);
}

std::vector<std::string> headerLines(const BlackOil_Data& data, const std::string& prefix,
                                     const std::string& ruler, const std::string& title) {
  const OutFile* bot = blackOilReportFile();
  const Collector* collector = data.collector;
  auto charName = [](const Charzation* c) { return c ? c->name : std::string(); };
  std::string oilName, gasName;
  if (data.process) {
    const PtrTo<OutStage> oil = data.process->findProduct("OIL");
    const PtrTo<OutStage> gas = data.process->findProduct("GAS");
    if (oil) oilName = charName(oil->characterization());
    if (gas) gasName = charName(gas->characterization());
  }
  // Without a report file there is no name to point to; the line says so instead of naming a
  // file that does not exist.
  const std::string botText = bot ? std::string("\"").append(bot->name).append("\"")
                                  : std::string(
                                        "none (the black oil table file could not be "
                                        "opened)");
  return {
      ruler,
      prefix + title,
      ruler,
      std::string(prefix).append("BOT File  : ").append(botText),
      std::string(prefix).append("Collector :  ").append(collector ? collector->name : ""),
      std::string(prefix).append("Process   :  ").append(data.process ? data.process->name : ""),
      std::string(prefix)
          .append("Reservoir Characterization   : \"")
          .append(charName(collector ? collector->characterization : nullptr))
          .append("\""),
      std::string(prefix).append("Surface Oil Characterization : \"").append(oilName).append("\""),
      std::string(prefix).append("Surface Gas Characterization : \"").append(gasName).append("\""),
      ruler};
}

void writeTableHeading(OutputSet& out, const std::string& ruler, const std::string& titleLine,
                       const std::string& nameStart, const std::string& unitStart,
                       const std::string (&names)[4], const Units* const (&units)[4],
                       const std::string& columnRuler, int blanksBefore) {
  static const int columns[4] = {10, 24, 38, 52};
  out.writeLines({ruler}, blanksBefore, 0);
  out.writeLine(titleLine);
  out.writeLine(ruler);
  std::string nameLine = nameStart, unitLine = unitStart;
  for (int k = 0; k < 4; ++k) {
    appendCentredLabel(names[k], nameLine, columns[k]);
    appendCentredLabel(unitName(units[k]), unitLine, columns[k]);
  }
  out.writeLine(nameLine);
  out.writeLine(unitLine);
  out.writeLine(columnRuler);
}

std::string columnRuler(const std::string& start) {
  std::string line = start;
  for (int k = 0; k < 4; ++k) line.append("  ").append(12, '-');
  return line;
}

std::string timesText(const std::string& start, int n) {
  return std::string(start).append(std::to_string(n)).append(n >= 2 ? " times" : " time");
}

}  // namespace blackoiltext

namespace {

using blackoiltext::unitName;

// A record of a table as its digits show it, in the table's units.
struct ShownPoint {
  double pressure;
  double ratio;
  double factor;  // Bo or Bg
};

// A PVTG record as written: its pressure and saturated Rv, and its first element.
struct GasRecord {
  ShownPoint shown;
  const BO_Row* first;
};

// The lines of one table, record by record: a blank line between two records and the record
// end on the last line of each. A simulator needs the ordered values of a table strictly in
// order (the key of each record; within a record the rising pressures and falling Bo of an
// oil, the falling Rv of the gases at one pressure), and it reads what the digits show: a line
// whose ordered value shows no difference from the line before it is left out, and so are the
// lines of a record whose key shows none from the record before it.
class RecordLines {
 public:
  explicit RecordLines(OutputSet& file) : out(file) {}
  // Starts a record with its first line; false when the record is left out.
  bool start(const std::string& line, double key, const std::vector<double>& ordered) {
    leftOut = count != 0 && key == lastKey;
    if (leftOut) return false;
    writeRecord();
    ++count;
    lastKey = key;
    last = ordered;
    lines.assign(1, line);
    return true;
  }
  // A further line of the record started last.
  void add(const std::string& line, const std::vector<double>& ordered) {
    if (leftOut || lines.empty()) return;
    for (std::size_t k = 0; k < ordered.size(); ++k)
      if (ordered[k] == last[k]) return;
    last = ordered;
    lines.push_back(line);
  }
  void finish() { writeRecord(); }
  int records() const { return count; }
  // The lines of the record written last.
  std::size_t lastRecordLines() const { return lastLines; }

 private:
  void writeRecord() {
    if (lines.empty()) return;
    if (written++ != 0) out.writeLine("");
    lines.back().append("    /");
    for (const std::string& line : lines) out.writeLine(line);
    lastLines = lines.size();
    lines.clear();
  }

  OutputSet& out;
  std::vector<std::string> lines;
  std::vector<double> last;
  double lastKey = 0;
  bool leftOut = false;
  int count = 0, written = 0;
  std::size_t lastLines = 0;
};

std::string pressureText(double internal, const Units* unit) {
  return generalNumber(internal, unit).append(" ").append(unitName(unit));
}

// A simulator takes the first gas of a PVTG record for the gas saturated at the record's
// pressure. Between the dew points collected a record at another pressure starts with a gas
// saturated elsewhere; above the highest, the richest gas is all the table can hold there. (A
// gas saturated at the record's pressure that is level in Rv with a state already there stands
// in the table as that state.)
void reportUnsaturatedGasRecords(const std::vector<GasRecord>& records,
                                 const BO_EntrySet& entries, const Units* unit,
                                 ErrorList& problems) {
  std::vector<double> dewPoints;
  for (const DynPtr<BO_Entry>& e : entries)
    if (e->satType == 2) dewPoints.push_back(e->satPressure);
  double highestDewPoint = 0;
  for (double p : dewPoints) highestDewPoint = std::max(highestDewPoint, p);
  auto collectedAt = [&](double p) {
    for (double dew : dewPoints)
      if (!tolerantlyBelow(dew, p) && !tolerantlyBelow(p, dew)) return true;
    return false;
  };
  for (const GasRecord& record : records) {
    const BO_Row& first = *record.first;
    const double p = first.props->satPressure;
    if (first.saturated || tolerantlyAbove(p, highestDewPoint) || collectedAt(p)) continue;
    std::string text = std::string("The PVTG record at ")
                           .append(pressureText(p, unit))
                           .append(" has no gas saturated at its pressure:\nits first gas, ");
    if (first.entry->satType == 2)
      text.append("saturated at ").append(pressureText(first.entry->satPressure, unit));
    else
      text.append("a fluid without saturation pressure");
    problems.addWarning(text.append(", stands in for it in a simulator"));
  }
}

// Above the last saturated oil a simulator extrapolates the saturated oil along the last two
// (OPM Flow linearly in pressure: its Rs, and its 1/Bo, which is what a gas cell at saturation
// uses), and interpolates the saturated Rv between the PVTG records. Two places leave physical
// ground. Where the extrapolated 1/Bo reaches 0 the oil has no density, and OPM Flow's solver
// fails once the pressure of a gas cell passes it (oil-filled cells ran above it): at its first
// step, the wells still shut, when the whole model starts above it; when only the deepest cells
// start a fraction of a bar above it, the runs went on or failed days after the well opened. It
// runs while every cell stays below. A model's deeper cells lie above the pressure it is started
// at by the weight of the gas over them, so the warning keeps a margin to that place: it starts
// where 1/Bo has fallen to a tenth of the last oil's. Where Rs times Rv reaches
// 1 the oil would hold as much gas as the gas holds oil, and the two cannot be told apart; OPM
// Flow gas reservoirs on a rich condensate's tables failed from a product of 0.875 on, most from
// 0.9 to 0.975 (the solver or a well stopped converging, days into the run), and none at 0.75.
// The warning starts at the lower of the two margins.
constexpr double coveredProduct = 0.75;
constexpr double failingProduct = 0.9;
constexpr double thinOilFraction = 0.1;

// The pressure where the saturated oil's 1/Bo, extrapolated linearly along the two oils given,
// falls to the fraction given of the second's; 0 when it does not fall.
double thinningPressure(const ShownPoint& a, const ShownPoint& b, double fraction) {
  if (!(a.factor > 0) || !(b.factor > 0)) return 0;
  const double inverseA = 1 / a.factor, inverseB = 1 / b.factor;
  if (!(inverseA > inverseB)) return 0;
  return b.pressure + (1 - fraction) * inverseB * (b.pressure - a.pressure) / (inverseA - inverseB);
}

// The six digits of a pressure at or below it: at the pressure named the table still holds.
std::string textAtOrBelow(double shown) {
  std::string text = generalNumber(shown, nullptr);
  if (blackoiltext::shownNumber(text) <= shown) return text;
  return generalNumber(shown - std::pow(10.0, std::floor(std::log10(shown)) - 5), nullptr);
}

void reportUncoveredGasRecords(const std::vector<ShownPoint>& oils,
                               const std::vector<GasRecord>& gases, const BlackOilUnits& u,
                               ErrorList& problems) {
  if (oils.size() < 2 || gases.empty()) return;
  const ShownPoint& a = oils[oils.size() - 2];
  const ShownPoint& b = oils.back();
  // A value that could not be computed is written unset, and says nothing here.
  auto computed = [](const ShownPoint& point) { return point.pressure > 0 && point.ratio >= 0; };
  if (!computed(a) || !computed(b) || !(b.pressure > a.pressure)) return;
  for (const GasRecord& record : gases)
    if (!computed(record.shown)) return;
  auto internal = [](double shown, const Units* unit) {
    return unit ? unit->toInternal(shown) : shown;
  };
  auto rvAt = [&](double p) {
    if (p <= gases.front().shown.pressure) return gases.front().shown.ratio;
    for (std::size_t k = 1; k < gases.size(); ++k) {
      const ShownPoint& low = gases[k - 1].shown;
      const ShownPoint& high = gases[k].shown;
      if (p <= high.pressure)
        return low.ratio + (high.ratio - low.ratio) * (p - low.pressure) /
                               (high.pressure - low.pressure);
    }
    return gases.back().shown.ratio;
  };
  auto product = [&](double p) {
    const double rs = a.ratio + (b.ratio - a.ratio) * (p - a.pressure) / (b.pressure - a.pressure);
    return internal(rs, u.rsUnit) * internal(rvAt(p), u.rvUnit);
  };
  // The lowest pressure from the last oil up to the highest PVTG record at which the product
  // reaches the level; 0 when it stays below.
  auto reaching = [&](double level) {
    double below = b.pressure;
    for (const GasRecord& record : gases) {
      double reached = record.shown.pressure;
      if (!tolerantlyAbove(reached, b.pressure)) continue;
      if (product(reached) < level) {
        below = reached;
        continue;
      }
      if (product(below) >= level) return below;
      for (int halving = 0; halving < 64; ++halving) {
        const double middle = 0.5 * (below + reached);
        (product(middle) < level ? below : reached) = middle;
      }
      return reached;
    }
    return 0.0;
  };
  const std::string unit = std::string(" ").append(unitName(u.tablePressureUnit));
  auto text = [&](double shown) { return generalNumber(shown, nullptr).append(unit); };
  auto level = [](double value) {
    std::ostringstream out;
    out << std::setprecision(2) << value;
    return out.str();
  };
  const double top = gases.back().shown.pressure;
  double thin = thinningPressure(a, b, thinOilFraction);
  if (thin > top) thin = 0;
  const double covered = reaching(coveredProduct);
  if (covered == 0 && thin == 0) return;
  const std::string noDensity =
      thin > 0 ? textAtOrBelow(thinningPressure(a, b, 0)).append(unit) : std::string();
  std::string message = "The PVTO table no longer covers the PVTG table from ";
  if (covered == 0 || (thin > 0 && thin <= covered)) {
    problems.addWarning(message.append(text(thin))
                            .append(":\na simulator extrapolates the oil above the last saturated "
                                    "one (")
                            .append(text(b.pressure))
                            .append(");\nits 1/Bo, extrapolated along the last two, is a tenth of "
                                    "the last oil's at\n")
                            .append(text(thin))
                            .append(" and reaches 0 at ")
                            .append(noDensity)
                            .append(", where OPM Flow's solver fails\nas soon as a gas cell's "
                                    "pressure passes it"));
    return;
  }
  const double alike = reaching(1);
  message.append(text(covered))
      .append(":\na simulator extrapolates Rs above the last saturated oil (")
      .append(text(b.pressure))
      .append("); that Rs\ntimes the saturated gas's Rv is ")
      .append(level(product(covered)))
      .append(" at ")
      .append(text(covered));
  if (alike == 0)
    message.append(", and below 1 up to ")
        .append(text(top))
        .append(",\nthe table's highest pressure");
  else
    message.append(alike > covered ? " and 1 at " + text(alike) : std::string())
        .append(",\nwhere oil and gas are alike");
  message.append("; OPM Flow runs may fail from about ").append(level(failingProduct));
  if (thin > 0)
    message.append(".\nThe oil's 1/Bo, extrapolated along the last two, reaches 0 at ")
        .append(noDensity)
        .append(",\nwhere OPM Flow's solver fails as soon as a gas cell's pressure passes it");
  problems.addWarning(message);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void writeEclipseTables(BlackOil_Data& data, OutputSet& eclipse, const BO_EntrySet& entries,
                        ErrorList& problems, double oilSurfaceDensity, double gasSurfaceDensity) {
  using namespace blackoiltext;
  if (!eclipse.isActive()) return;
  const int number = ++eclipseTableCount;
  const BlackOilUnits& u = data.units;
  const std::string name = data.collector ? data.collector->name : std::string();
  const std::string headerRuler = std::string("--").append(78, '-');
  const std::string tableRuler = std::string("--").append(60, '-');
  const std::string ruler = columnRuler("--");

  std::vector<std::string> header =
      headerLines(data, "-- ", headerRuler,
                  std::string("Eclipse Black Oil PVT Table ").append(std::to_string(number)));
  // One blank line between two table sets, none after the last: the file ends with its "/".
  eclipse.writeLines(header, number > 1 ? 1 : 0, 1);
  const int system = u.unitSystem >= 0 && u.unitSystem <= 3 ? u.unitSystem : 0;
  eclipse.writeLines({std::string(unitSystemNames[system]).append(" -- units")}, 1, 1);

  TableCells densityCells{problems, "DENSITY"};
  const std::string oilDensity = densityCells.density(oilSurfaceDensity, u.densityUnit);
  const std::string gasDensity = densityCells.density(gasSurfaceDensity, u.densityUnit);
  eclipse.writeLines(
      {std::string("DENSITY of surface oil, water, and gas (")
           .append(unitName(u.densityUnit))
           .append(")"),
       std::string(oilDensity)
           .append("  ")
           .append(generalNumber(StandardConditions::waterDensity.value, u.densityUnit))
           .append("  ")
           .append(gasDensity)
           .append("  /  optimized to fit reservoir densities")},
      1, 1);

  PvtoRowSet oilRows;
  selectOilEntries(entries, oilRows);
  PvtgRowSet gasRows;
  selectGasEntries(entries, gasRows);

  // PVTO: one record per oil composition, its pressures rising, the saturated line first.
  {
    std::string title = "PVTO    ";
    const std::string names[4] = {"Rs", "Pressure", "Bo", "Viscosity"};
    const Units* const units[4] = {u.rsUnit, u.tablePressureUnit, u.boUnit, u.viscosityUnit};
    writeTableHeading(eclipse, tableRuler, appendCentredLabel("Oil Phase Properties", title, 31),
                      "--", "--", names, units, ruler, 0);
  }
  TableCells pvto{problems, "PVTO"};
  RecordLines oilLines(eclipse);
  double recordRatio = -1;
  Direction psat{0, 1}, bo{0, 1};
  std::vector<ShownPoint> saturatedOils;
  for (const BO_Row& row : oilRows.items()) {
    const BO_Props& p = *row.props;
    const bool continues = !tolerantlyAbove(p.ratio, recordRatio);
    if (!continues && !row.saturated) continue;  // no saturated line to continue
    const std::string rs =
        continues ? std::string(15, ' ') : pvto.cell(p.ratio, u.rsUnit, 15, row.entry);
    const std::string pressure = pvto.cell(p.satPressure, u.tablePressureUnit, 14, row.entry);
    const std::string factor = pvto.cell(p.volumeFactor, u.boUnit, 14, row.entry);
    const std::string line =
        rs + pressure + factor + pvto.cell(p.viscosity, u.viscosityUnit, 14, row.entry);
    const std::vector<double> ordered{shownNumber(pressure), shownNumber(factor)};
    if (continues) {
      oilLines.add(line, ordered);
      continue;
    }
    recordRatio = p.ratio;
    if (!oilLines.start(line, shownNumber(rs), ordered)) continue;
    psat.see(ordered[0]);
    bo.see(ordered[1]);
    saturatedOils.push_back({ordered[0], shownNumber(rs), ordered[1]});
  }
  oilLines.finish();
  eclipse.writeLine("/");

  const int records = oilLines.records();
  if (records < 2)
    problems.addError(std::string("Not enough oils were collected in ")
                          .append(name)
                          .append(" for a valid PVTO table.\nThe number (")
                          .append(std::to_string(records))
                          .append(") was less than the required minimum (2)"));
  const int p = psat.changes, b = bo.changes;
  if ((p != 0 || b != 0) && p < 3 && b < 3)
    problems.addWarning(
        std::string("The PVTO table from collector ").append(name).append(" might not be valid"));
  if (p >= 3 || b >= 3) {
    std::string text = std::string("Because of conflicting oils in collector ").append(name);
    if (p >= 3) text.append(",\nor a non-monotonic Rs vs Psat relationship");
    problems.addError(text.append(",\nthe PVTO table is almost certainly not valid"));
  }
  if (p > 0)
    problems.addWarning(timesText(std::string("Psat is ")
                                      .append(p >= 3 ? "highly " : "")
                                      .append("non-monotonic in Rs, changing direction "),
                                  p));
  if (b > 0)
    problems.addWarning(timesText(std::string("Bo is ")
                                      .append(b >= 3 ? "highly " : "")
                                      .append("non-monotonic in Rs, changing direction "),
                                  b));

  // PVTG: one record per pressure, its gases by falling Rv, the saturated gas first.
  {
    std::string title = "PVTG    ";
    const std::string names[4] = {"Pressure", "Rv", "Bg", "Viscosity"};
    const Units* const units[4] = {u.tablePressureUnit, u.rvUnit, u.bgUnit, u.viscosityUnit};
    writeTableHeading(eclipse, tableRuler, appendCentredLabel("Gas Phase Properties", title, 31),
                      "--", "--", names, units, ruler, 0);
  }
  TableCells pvtg{problems, "PVTG"};
  RecordLines gasLines(eclipse);
  double recordPressure = 0;
  Direction rv{ratioCeiling, -1}, inverseBg{0, 1};
  std::vector<GasRecord> gasRecords;
  const std::vector<BO_Row> gases = gasRows.items();
  for (const BO_Row& row : gases) {
    const BO_Props& g = *row.props;
    if (g.satPressure == 0) continue;
    const bool continues = !tolerantlyAbove(g.satPressure, recordPressure);
    if (!continues) recordPressure = g.satPressure;
    const std::string pressure =
        continues ? std::string(15, ' ')
                  : pvtg.cell(g.satPressure, u.tablePressureUnit, 15, row.entry);
    const std::string ratio = pvtg.cell(g.ratio, u.rvUnit, 14, row.entry);
    const std::string factor = pvtg.cell(g.volumeFactor, u.bgUnit, 14, row.entry);
    const std::string line =
        pressure + ratio + factor + pvtg.cell(g.viscosity, u.viscosityUnit, 14, row.entry);
    const std::vector<double> ordered{shownNumber(ratio)};
    if (continues) {
      gasLines.add(line, ordered);
      continue;
    }
    if (!gasLines.start(line, shownNumber(pressure), ordered)) continue;
    rv.see(ordered[0]);
    inverseBg.see(shownInverse(shownNumber(factor)));
    gasRecords.push_back({{shownNumber(pressure), ordered[0], shownNumber(factor)}, &row});
  }
  gasLines.finish();
  eclipse.writeLine("/");

  const int gasRecordCount = gasLines.records();
  if (gasRecordCount < 2)
    problems.addError(std::string("Not enough wet gases were collected in ")
                          .append(name)
                          .append(" for a valid PVTG table.\nThe number (")
                          .append(std::to_string(gasRecordCount))
                          .append(") was less than the required minimum (2)"));
  // A simulator extrapolates the gas above the table's highest pressure along the last record's
  // undersaturated gases; OPM Flow refuses a table whose last record has none.
  if (gasRecordCount > 0 && gasLines.lastRecordLines() < 2)
    problems.addError(std::string("Not enough wet gases were collected in ")
                          .append(name)
                          .append(" for a valid PVTG table.\nIts last record, at ")
                          .append(pressureText(gasRecords.back().first->props->satPressure,
                                               u.tablePressureUnit))
                          .append(", holds no undersaturated gas, which a simulator needs:\n"
                                  "collect the gases of more depletion stages"));
  const int r = rv.changes, g = inverseBg.changes;
  if (r >= 4 || g >= 3)
    problems.addError(std::string("Most likely because of conflicting gases in collector ")
                          .append(name)
                          .append(",\nthe PVTG table is probably not valid"));
  if (r >= 4)
    problems.addWarning(timesText("Rv is highly non-monotonic in Psat, changing direction ", r));
  if (g >= 3)
    problems.addWarning(timesText("Bg is highly non-monotonic in Psat, changing direction ", g));
  reportUnsaturatedGasRecords(gasRecords, entries, u.tablePressureUnit, problems);
  reportUncoveredGasRecords(saturatedOils, gasRecords, u, problems);
  eclipse.flush();
}

void resetEclipseTableCount() { eclipseTableCount = 0; }
