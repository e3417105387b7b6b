// The tab-separated black-oil property report: the two heading rows, the entry rows and the
// rows of their undersaturated states.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "base/NumberText.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "surface/BlackOil.h"
#include "surface/Stage.h"

namespace {

// Scientific with five decimals; what is not finite prints as the unset marker.
std::string scientific(double v) {
  // Infinity and NaN are replaced by the unset marker before formatting, so they print as that
  // marker does.
  if (!std::isfinite(v)) v = Quantity::unset;
  char text[40];
  std::snprintf(text, sizeof text, "%.5e", unsignedZero(v, false, 5));
  return text;
}

// Without a unit the internal value is printed unconverted.
std::string shown(double internal, const Units* unit) {
  return scientific(unit ? unit->toShown(internal) : internal);
}

// A null unit gives an empty name, so the heading reads, for example, "Depth ()".
std::string unitName(const Units* unit) { return unit ? unit->name() : ""; }

// "\t" and a product temperature or pressure in its own unit; "\t-999999" when unset.
std::string productCondition(const Quantity& q) {
  // The unset text is written literally here, not through scientific.
  if (!q.isSet()) return "\t-999999";
  return std::string("\t").append(shown(q.value, q.unit));
}

// The six black-oil fields, each with its tab: the oil's for type 0, the gas's otherwise; a
// negative (unset) value stays empty.
std::string blackOilFields(const BO_Props& p, const BlackOilUnits& u) {
  // A negative value leaves only its tab, so the six columns stay in place.
  auto field = [](double v, const Units* unit) {
    return v >= 0 ? std::string("\t").append(shown(v, unit)) : std::string("\t");
  };
  // Type 0 fills the first three columns and every other type the last three. Example: a gas entry
  // gives three tabs and then "\tRv\tBg\t1/Bg".
  const bool oil = p.satType == 0;
  std::string out;
  out += oil ? field(p.ratio, u.rsUnit) : "\t";
  out += oil ? field(p.volumeFactor, u.boUnit) : "\t";
  out += oil ? field(p.inverseVolumeFactor, u.boInverseUnit) : "\t";
  out += oil ? "\t" : field(p.ratio, u.rvUnit);
  out += oil ? "\t" : field(p.volumeFactor, u.bgUnit);
  out += oil ? "\t" : field(p.inverseVolumeFactor, u.bgInverseUnit);
  return out;
}

std::string tabs(std::size_t n) { return std::string(n, '\t'); }

int componentCount(const Charzation* c) { return c ? c->count : 0; }

void appendComponentNames(std::string& row, const Charzation* c) {
  if (!c) return;
  for (int i = 0; i < c->count; ++i) row.append("\t").append(c->components[i].name.name());
}

}  // namespace

// The first row places each group title over its columns and then pads it with one tab per column
// it spans. Example: version 1 has 9 columns from Mixture to IFT, version 2 has 10 because of its
// two densities, and each product group has 5. These counts must follow any change to the column
// row. oil and gas are dereferenced and must not be null.
void writeBlackOilReportHeader(OutputSet& file, PVTCell& cell, OutStage* oil, OutStage* gas,
                               const BlackOilUnits& u) {
  const bool v2 = u.version == 2;
  const Charzation* oilC = oil->characterization();
  const Charzation* gasC = gas->characterization();

  std::string group = "Reservoir Fluid Properties" + tabs(v2 ? 10 : 9);
  if (v2) group += "Modified Black Oil Properties" + tabs(6);
  group += "Oil Properties" + tabs(5) + "Gas Properties" + tabs(5);
  // Each mole-fraction group spans one column per component; a null characterization spans none.
  group += "Oil Mole Fractions" + tabs(static_cast<std::size_t>(componentCount(oilC)));
  group += "Gas Mole Fractions" + tabs(static_cast<std::size_t>(componentCount(gasC)));
  // The last group has no padding after it.
  group += "Reservoir Fluid Mole Fractions";

  std::string columns = "Mixture\tPsat Type\tMW\tDepth (" + unitName(u.depthUnit);
  columns += ")\tTemperature (" + unitName(u.temperatureUnit);
  columns += ")\tPressure (" + unitName(u.pressureUnit);
  if (v2)
    columns += ")\tEOS Density (" + unitName(u.densityUnit) + ")\tBO Density (" +
               unitName(u.densityUnit);
  else
    columns += ")\tDensity (" + unitName(u.densityUnit);
  columns += ")\tViscosity (" + unitName(u.viscosityUnit);
  columns += ")\tIFT (" + unitName(u.tensionUnit) + ")";
  if (v2)
    columns += "\tRs (" + unitName(u.rsUnit) + ")\tBo (" + unitName(u.boUnit) + ")\t1/Bo (" +
               unitName(u.boInverseUnit) + ")\tRv (" + unitName(u.rvUnit) + ")\tBg (" +
               unitName(u.bgUnit) + ")\t1/Bg (" + unitName(u.bgInverseUnit) + ")";
  // The product temperature and pressure headings take their units from the stage cells, not from
  // u.
  columns += "\tMoles/Mole\tMW\tTemperature (" + unitName(oil->cell.temperature.unit);
  columns += ")\tPressure (" + unitName(oil->cell.pressure.unit);
  columns += ")\tDensity (" + unitName(u.densityUnit);
  columns += ")\tMoles/Mole\tMW\tTemperature (" + unitName(gas->cell.temperature.unit);
  columns += ")\tPressure (" + unitName(gas->cell.pressure.unit);
  columns += ")\tDensity (" + unitName(u.densityUnit) + ")";
  appendComponentNames(columns, oilC);
  appendComponentNames(columns, gasC);
  appendComponentNames(columns, cell.characterization);

  const std::string rows[] = {group, columns};
  file.writeLines(rows, 2, 1, 0);
}

void writeBlackOilEntryRow(const BO_Entry& e, OutputSet& file, PVTCell& cell,
                           const BlackOilUnits& u) {
  cell.restoreState(e.state);
  const bool v2 = u.version == 2;
  std::string row = e.label + "\t" + BO_Props::satTypeText(e.satType);
  // The values follow the order of the header's column row, and version 2 adds its extra density
  // and black-oil columns at the same places.
  row.append("\t").append(scientific(e.state.feed.totalMass));
  row.append("\t").append(shown(e.state.depth.value, u.depthUnit));
  row.append("\t").append(shown(e.state.temperature.value, u.temperatureUnit));
  row.append("\t").append(shown(e.state.pressure.value, u.pressureUnit));
  row.append("\t").append(shown(e.eosDensity, u.densityUnit));
  if (v2) row.append("\t").append(shown(e.boDensity, u.densityUnit));
  row.append("\t").append(shown(e.viscosity, u.viscosityUnit));
  row.append("\t").append(shown(e.tension.value, u.tensionUnit));
  if (v2) row += blackOilFields(e, u);
  row.append("\t").append(scientific(e.oilMoles)).append("\t").append(scientific(e.oilMolarMass));
  row += productCondition(e.oilTemperature) + productCondition(e.oilPressure);
  row.append("\t").append(shown(e.oilDensity, u.densityUnit));
  row.append("\t").append(scientific(e.gasMoles)).append("\t").append(scientific(e.gasMolarMass));
  row += productCondition(e.gasTemperature) + productCondition(e.gasPressure);
  row.append("\t").append(shown(e.gasDensity, u.densityUnit));
  // The composition columns line up with the header only when these lengths equal the component
  // counts of the characterizations the header used.
  for (double x : e.oilComposition) row.append("\t").append(scientific(x));
  for (double x : e.gasComposition) row.append("\t").append(scientific(x));
  for (int i = 0; i < e.state.feed.count; ++i)
    row.append("\t").append(scientific(e.state.feed.moles[i]));
  file.writeLine(row);
}

void writeUndersaturatedRow(const BO_Props& s, OutputSet& file, const BlackOilUnits& u) {
  // Five tabs skip Mixture through Temperature, so the state's pressure lands in the Pressure
  // column.
  std::string row = tabs(5) + shown(s.satPressure, u.pressureUnit);
  row.append("\t").append(shown(s.eosDensity, u.densityUnit));
  if (u.version == 2) {
    row.append("\t").append(shown(s.boDensity, u.densityUnit));
    row.append("\t").append(shown(s.viscosity, u.viscosityUnit));
    // The empty IFT column: Rs stands in the column it has in the entry rows.
    row.append("\t").append(blackOilFields(s, u));
  } else {
    row.append("\t").append(shown(s.viscosity, u.viscosityUnit));
  }
  file.writeLine(row);
}

// Chooses which undersaturated states of an entry are reported. Type 1 reports all of them. Other
// types report only states clearly above the entry's Psat, except for a marked gas.
std::vector<const BO_Props*> reportedStates(const BO_Entry& entry, int version) {
  std::vector<const BO_Props*> shownStates;
  const double Psat = entry.satPressure;
  auto clearlyAbove = [&](const BO_Props& s) { return tolerantlyBelow(Psat, s.satPressure); };
  auto clearlyBelow = [&](const BO_Props& s) { return tolerantlyBelow(s.satPressure, Psat); };
  const bool marked = entry.satType == 2 && entry.conflictMark != 0;
  if (entry.satType == 1) {
    for (const DynPtr<BO_Props>& s : entry.undersaturated) shownStates.push_back(s.get());
  } else if (!marked) {
    for (const DynPtr<BO_Props>& s : entry.undersaturated)
      if (clearlyAbove(*s)) shownStates.push_back(s.get());
  } else {
    // A marked gas keeps the leading run of states. In version 1 the run holds states clearly
    // below Psat; in later versions, states not clearly above it. The run ends at the first state
    // that fails.
    auto it = entry.undersaturated.begin();
    for (; it != entry.undersaturated.end(); ++it) {
      const bool keep = version == 1 ? clearlyBelow(**it) : !clearlyAbove(**it);
      if (!keep) break;
      shownStates.push_back(it->get());
    }
    // With mark 1 the walk goes on from the state after the one that ended the run, and adds only
    // states clearly above Psat.
    if (entry.conflictMark == 1 && it != entry.undersaturated.end())
      for (++it; it != entry.undersaturated.end(); ++it)
        if (clearlyAbove(**it)) shownStates.push_back(it->get());
  }
  return shownStates;
}
