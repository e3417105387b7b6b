// The Eclipse black-oil keyword tables: the header, the unit-system keyword, DENSITY, PVTO of the
// live oils and PVTG of the wet gases, with the checks a simulator cannot make for the engineer.
#include <cmath>
#include <cstdio>
#include <sstream>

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
  double recordRatio = -1;
  int records = 0;
  Direction psat{0, 1}, bo{0, 1};
  const std::vector<BO_Row> oils = oilRows.items();
  for (std::size_t k = 0; k < oils.size(); ++k) {
    const BO_Props& p = *oils[k].props;
    std::string line;
    if (!tolerantlyAbove(p.ratio, recordRatio)) {
      line.assign(15, ' ');
    } else if (!oils[k].saturated) {
      continue;  // no saturated line to continue
    } else {
      if (records != 0) eclipse.writeLine("");
      line = pvto.cell(p.ratio, u.rsUnit, 15, oils[k].entry);
      ++records;
      psat.see(p.satPressure);
      bo.see(p.volumeFactor);
      recordRatio = p.ratio;
    }
    line.append(pvto.cell(p.satPressure, u.tablePressureUnit, 14, oils[k].entry))
        .append(pvto.cell(p.volumeFactor, u.boUnit, 14, oils[k].entry))
        .append(pvto.cell(p.viscosity, u.viscosityUnit, 14, oils[k].entry));
    if (k + 1 == oils.size() || tolerantlyAbove(oils[k + 1].props->ratio, recordRatio))
      line.append("    /");
    eclipse.writeLine(line);
  }
  eclipse.writeLine("/");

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
  double recordPressure = 0;
  records = 0;
  Direction rv{ratioCeiling, -1}, inverseBg{0, 1};
  const std::vector<BO_Row> gases = gasRows.items();
  for (std::size_t k = 0; k < gases.size(); ++k) {
    const BO_Props& g = *gases[k].props;
    if (g.satPressure == 0) continue;
    std::string line;
    if (!tolerantlyAbove(g.satPressure, recordPressure)) {
      line.assign(15, ' ');
    } else {
      recordPressure = g.satPressure;
      if (records != 0) eclipse.writeLine("");
      line = pvtg.cell(g.satPressure, u.tablePressureUnit, 15, gases[k].entry);
      ++records;
      rv.see(g.ratio);
      inverseBg.see(g.inverseVolumeFactor);
    }
    line.append(pvtg.cell(g.ratio, u.rvUnit, 14, gases[k].entry))
        .append(pvtg.cell(g.volumeFactor, u.bgUnit, 14, gases[k].entry))
        .append(pvtg.cell(g.viscosity, u.viscosityUnit, 14, gases[k].entry));
    if (k + 1 == gases.size() || tolerantlyAbove(gases[k + 1].props->satPressure, recordPressure))
      line.append("    /");
    eclipse.writeLine(line);
  }
  eclipse.writeLine("/");

  if (records < 2)
    problems.addError(std::string("Not enough wet gases were collected in ")
                          .append(name)
                          .append(" for a valid PVTG table.\nThe number (")
                          .append(std::to_string(records))
                          .append(") was less than the required minimum (2)"));
  const int r = rv.changes, g = inverseBg.changes;
  if (r >= 4 || g >= 3)
    problems.addError(std::string("Most likely because of conflicting gases in collector ")
                          .append(name)
                          .append(",\nthe PVTG table is probably not valid"));
  if (r >= 4)
    problems.addWarning(timesText("Rv is highly non-monotonic in Psat, changing direction ", r));
  if (g >= 3)
    problems.addWarning(timesText("Bg is highly non-monotonic in Psat, changing direction ", g));
  eclipse.flush();
}

void resetEclipseTableCount() { eclipseTableCount = 0; }
