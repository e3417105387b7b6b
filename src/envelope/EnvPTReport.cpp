// The report of a pressure-temperature envelope: the special points (cricondentherm,
// cricondenbar, critical points, phase inversions, incipient phase changes), the table of
// boundary points, and in the final evaluation the gnuplot data blocks, plots and LaTeX figure
// lines of the chosen plots.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Program.h"
#include "base/Writer.h"
#include "envelope/EnvPT.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"
#include "report/UnitView.h"
#include "workspace/EOSLab.h"

namespace {

// Two points are one point seen twice when one of T and P agrees this closely (in ln) and the
// other within the loose margin.
constexpr double nearTight = 5e-6;
// Two points count as one point seen twice when one of ln T and ln P differs by at most nearTight
// and the other by at most nearLoose. For example, dT = 1e-6 with dP = 0.003 matches, but dT =
// 1e-4 with dP = 0.003 does not.
constexpr double nearLoose = 0.005;
// The liquid fraction crosses one half between two points when (x0 - 0.5)(x1 - 0.5) is below
// this.
constexpr double crossingMargin = -0.01;
// Points go to the bubble-side plot from this liquid fraction up, to the dew side up to the
// other; a point between goes to both.
constexpr double bubbleFrom = 0.45;
// A point with a liquid fraction of 0.5 is at least bubbleFrom and at most dewUpTo, so it is
// written to both the bubble and the dew tables.
constexpr double dewUpTo = 0.55;
// The pressure axis shows a later rise above the first maximum only up to the golden ratio
// times it, and never above 1000 bar.
constexpr double axisCapFactor = 1.618033988749895;
// 1e8 Pa is 1000 bar.
constexpr double axisCapPressure = 1e8;  // [Pa]

// These values index specialLabel and set the order of the summary through the stable sort:
// critical points first, then phase inversions, then incipient changes.
enum SpecialKind { criticalPoint = 0, phaseInversion = 1, incipientChange = 2 };
// Must stay in the same order as SpecialKind, because a point's kind indexes this array directly.
const char* const specialLabel[] = {"Critical Point: ", "Phase Inversion: ",
                                    "Incipient Phase Change: "};

// A special point found in the scan, held until the scan ends so that it can be sorted by kind
// before printing.
struct SpecialPoint {
  Quantity temperature;
  Quantity pressure;
  int kind;
};

// The eleven headings of the pressure-temperature table.
const HeadingDictionary& ptHeadings() {
  // The null entry closes the list, so the twelve slots hold the eleven headings plus that
  // terminator.
  struct Set {
    AnyColHead* list[12];
    HeadingDictionary dictionary;
    Set()
        : list{const_cast<EnvCol<double>*>(&EnvelopeColumns::get().temperature),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().saturationPressure),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidMoleFraction),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidZFactor),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().gasZFactor),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidMolecularWeight),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().gasMolecularWeight),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidDensity),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().gasDensity),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().kRatio),
               const_cast<EnvCol<int>*>(&EnvelopeColumns::get().phases),
               nullptr},
          dictionary(list, nullptr) {}
  };
  // Built once, on the first call; every table of every report shares this dictionary.
  static const Set set;
  return set.dictionary;
}

// A value shown in its unit, a blank and the unit's name ("250 F"); without a unit the
// internal value alone.
std::string shownText(const Quantity& q) {
  // The value converted to its shown unit; a nameless unit adds no blank.
  std::ostringstream text;
  text << q.shown();
  if (q.unit) {
    const std::string name = unitName(q.unit);
    if (!name.empty()) text << ' ' << name;
  }
  return text.str();
}

// The absolute unit of a temperature unit: itself without an offset, else the absolute unit
// of the same size.
const Units* absoluteTemperatureUnit(const Units* unit) {
  // A missing unit or one without an offset is already absolute and comes back unchanged.
  if (!unit || unit->offset == 0) return unit;
  // Scans the null-terminated unit list for a unit with zero offset and the same factor that the
  // absolute-unit lookup also returns for its own name.
  for (int i = 0; allUnits[i]; ++i) {
    const Units* candidate = allUnits[i];
    if (candidate->offset == 0 && candidate->factor == unit->factor &&
        absoluteTemperatureUnits.find(candidate->name()) == candidate)
      return candidate;
  }
  // When nothing matches, the offset unit itself comes back, and writePlots then keeps the plain
  // "(1/$1)" reciprocal.
  return unit;
}

// Builds a quoted gnuplot label: prefix, heading, and "(name)" or "(1/name)" when the unit has a
// name.
std::string axisLabel(const std::string& prefix, const AnyColumn& column, const Units* unit,
                      bool reciprocal) {
  std::string label = prefix + column.heading->firstName();
  const std::string name = unitName(unit);
  if (!name.empty()) label.append(" (").append(reciprocal ? "1/" : "").append(name).append(")");
  return std::string("\"").append(gnuplotText(label)).append("\"");
}

}  // namespace

// Plots are written only in the final evaluation and only when plotting is enabled; the writer is
// passed so that writeReport can open the script and figure files itself.
void EnvPT::report(Command& command, EOSLab& workspace, Writer& writer) {
  writeReport(writer.outputOnly,
              workspace.mode() >= Fitter::finalEvaluation && plotSettings.plotting, &writer,
              nullptr, nullptr);

  reportProblems(command, workspace, writer, "P-T phase envelope generation");
}

void EnvPT::writeReport(OutputSet& text, bool plotting, Writer* writer, OutputSet* plotSet,
                        OutputSet* figureSet) {
  // With no recorded points, no summary, table or plot is written.
  const std::size_t n = temperatures.size();
  if (n == 0) return;
  const EnvelopeColumns& col = EnvelopeColumns::get();
  Table table(&ptHeadings(), false);
  // Every row is shown in the units of the first recorded temperature and pressure.
  Units* temperatureUnit = temperatures[0].unit;
  table.addColumnFor(&col.temperature, temperatureUnit);
  table.addColumnFor(&col.saturationPressure, pressures[0].unit);
  // For a vapour-pressure curve, the liquid-fraction, molecular-weight and K-ratio columns are
  // left out.
  if (!vaporPressureCurve)
    table.addColumnFor(&col.liquidMoleFraction, fractionUnits.defaultUnit());
  table.addColumnFor(&col.liquidZFactor, nullptr);
  table.addColumnFor(&col.gasZFactor, nullptr);
  if (!vaporPressureCurve) {
    table.addColumnFor(&col.liquidMolecularWeight, nullptr);
    table.addColumnFor(&col.gasMolecularWeight, nullptr);
  }
  Units* gramsPerCc = unitNamed("g/cm3");
  table.addColumnFor(&col.liquidDensity, gramsPerCc);
  table.addColumnFor(&col.gasDensity, gramsPerCc);
  if (!vaporPressureCurve) table.addColumnFor(&col.kRatio, nullptr);

  // The bubble and dew tables copy the column layout while the main table still has no rows.
  std::unique_ptr<Table> bubble, dew;
  if (plotting && !vaporPressureCurve) {
    bubble = std::make_unique<Table>(table);
    dew = std::make_unique<Table>(table);
  }
  // A row of missing cells (NaN in the plot data) breaks a curve between runs of points.
  EnvRow row;

  // Starting at -DBL_MAX lets the first point set each extreme.
  Quantity largestT{-DBL_MAX, nullptr}, firstRiseMax{-DBL_MAX, nullptr};
  Quantity largestTAbove{-DBL_MAX, nullptr};
  double overallMax = -DBL_MAX;
  bool firstRise = true;
  bool lastInBubble = false, lastInDew = false;
  std::vector<SpecialPoint> special;

  // Example: with n = 100 and an offset of 273.15, the slack is about 6.1e-12. A temperature whose
  // shown value lies within that of zero is moved to exactly shown zero.
  const double zeroSlack = static_cast<double>(n) * 2.220446049250313e-16 *
                           std::fabs(temperatureUnit ? temperatureUnit->offset : 0.0);
  // Density is MW·P/(R·T·Z). A non-finite result, for example from Z = 0, becomes a missing cell.
  auto density = [](double mw, double P, double T, double Z) {
    const double d = mw * P / (gasConstant * T * Z);
    return std::isfinite(d) ? d : CellTraits<double>::missing();
  };

  for (std::size_t i = 0; i < n; ++i) {
    double T = temperatures[i].value;
    const double P = pressures[i].value;
    if (temperatureUnit && std::fabs(temperatureUnit->toShown(T)) <= zeroSlack)
      T = temperatureUnit->toInternal(0.0);

    table.clearRecord(row);
    row.temperature = T;
    row.saturationPressure = P;
    row.liquidMoleFraction = liquidFractions[i];
    row.liquidZFactor = liquidZFactors[i];
    row.gasZFactor = gasZFactors[i];
    row.liquidMolecularWeight = liquidMolecularWeights[i];
    row.gasMolecularWeight = gasMolecularWeights[i];
    row.liquidDensity = density(liquidMolecularWeights[i], P, T, liquidZFactors[i]);
    row.gasDensity = density(gasMolecularWeights[i], P, T, gasZFactors[i]);
    // This is exp(lnKMin − lnKMax). Example: −2 and 1 give e^−3 ≈ 0.0498; a non-finite value is
    // left missing.
    const double ratio = std::exp(lnKMin[i] - lnKMax[i]);
    row.kRatio = std::isfinite(ratio) ? ratio : CellTraits<double>::missing();
    row.phases = phaseCodes[i];
    table.setRow(row, i);

    // When a run of points re-enters a side table after leaving it, a blank row goes in first.
    // Example: fractions 0.9, 0.3, 0.8 give the bubble table rows 0, a separator, then row 2.
    if (bubble) {
      const bool inBubble = liquidFractions[i] >= bubbleFrom;
      if (inBubble) {
        if (!lastInBubble && bubble->rowCount() > 0) bubble->insertRow(bubble->rowCount());
        bubble->setRow(row, bubble->rowCount());
      }
      lastInBubble = inBubble;
      const bool inDew = liquidFractions[i] <= dewUpTo;
      if (inDew) {
        if (!lastInDew && dew->rowCount() > 0) dew->insertRow(dew->rowCount());
        dew->setRow(row, dew->rowCount());
      }
      lastInDew = inDew;
    }

    // While pressures do not fall, firstRiseMax follows them; the first fall ends the rise.
    // Example: P = 1, 3, 5, 4, 6 gives firstRiseMax 5 and overallMax 6, and largestTAbove is the
    // temperature of the point at 6.
    if (firstRise && P >= firstRiseMax.value) {
      firstRiseMax = pressures[i];
      overallMax = std::max(overallMax, P);
    } else {
      firstRise = false;
      overallMax = std::max(overallMax, P);
      if (P > firstRiseMax.value && temperatures[i].value > largestTAbove.value)
        largestTAbove = temperatures[i];
    }
    // The cricondentherm is the largest temperature over all points, not only over the first rise.
    if (temperatures[i].value > largestT.value) largestT = temperatures[i];

    // The first point has no neighbour to compare with. A vapour-pressure curve gets its single
    // critical point after the loop.
    if (i == 0 || vaporPressureCurve) continue;
    const std::size_t j = i - 1;
    // The trace has put the critical point into the record of the point it could not split.
    const SpecialPoint critical{temperatures[i], pressures[i], criticalPoint};
    if (unsplit(i)) special.push_back(critical);
    // Neighbours are compared as log ratios, so the tolerances are relative.
    const double dT = std::fabs(std::log(temperatures[i].value / temperatures[j].value));
    const double dP = std::fabs(std::log(P / pressures[j].value));
    const bool nearDuplicate =
        (dT <= nearTight && dP <= nearLoose) || (dT <= nearLoose && dP <= nearTight);
    if (!nearDuplicate) continue;
    const Quantity Tmid{(temperatures[j].value + temperatures[i].value) / 2,
                        temperatures[i].unit};
    const Quantity Pmid{(pressures[j].value + P) / 2, pressures[i].unit};
    // s is negative when the two liquid fractions lie on opposite sides of one half. Example: 0.7
    // and 0.3 give −0.04, a crossing; 0.55 and 0.45 give −0.0025, which is not.
    const double s = (liquidFractions[j] - 0.5) * (liquidFractions[i] - 0.5);
    // Written as !(s >= margin) rather than s < margin, so an s that is not a number also passes
    // this test.
    if (!distinctPhases(i) && !unsplit(j) && !(s >= crossingMargin) && !distinctPhases(j)) {
      if (unsplit(i))
        special.push_back(critical);
      else
        special.push_back({Tmid, Pmid, criticalPoint});
    }
    // Skipped when both points are unsplit, because the mixed-phase Z change is then not compared.
    if (!(unsplit(i) && unsplit(j)) && mixedZChanged(j, i))
      special.push_back({Tmid, Pmid, incipientChange});
    if (s < crossingMargin && kValuesInverted(j, i))
      special.push_back({Tmid, Pmid, phaseInversion});
  }
  // On a vapour-pressure curve, the first point is named as the critical point.
  if (vaporPressureCurve) special.push_back({temperatures[0], pressures[0], criticalPoint});
  // The stable sort keeps trace order among points of the same kind.
  std::stable_sort(special.begin(), special.end(),
                   [](const SpecialPoint& a, const SpecialPoint& b) { return a.kind < b.kind; });

  std::string summary = "Cricondentherm: " + shownText(largestT) + "\nCricondenbar: " +
                        shownText(firstRiseMax);
  // The qualifier appears only when a later rise went above the first maximum.
  if (firstRiseMax.value < overallMax)
    summary += " (for temperatures above " + shownText(largestTAbove) + ")";
  text.writeLines(&summary, 1, 1, 0);
  for (const SpecialPoint& p : special)
    text.writeLine(specialLabel[p.kind] + shownText(p.temperature) + ", " +
                   shownText(p.pressure));
  // The walks stop at a temperature floor by design: the summary says where, no warning.
  if (lowestTraced.temperature.isSet())
    text.writeLine("Lowest Temperature Traced: " + shownText(lowestTraced.temperature) + ", " +
                   shownText(lowestTraced.pressure));

  // The table is set off by a blank line on each side.
  text.requestBlankLines(1);
  table.print(text, 2, 1, 0);
  text.requestBlankLines(1);

  if (plotting) {
    // Without a plot set, the writer opens the run's gnuplot script. An inactive script skips all
    // plot output.
    if (!plotSet && writer) openGnuplotFile(*writer);
    OutputSet script(Program::plotScript);
    OutputSet& out = plotSet ? *plotSet : script;
    if (out.isActive()) {
      if (!figureSet && writer && plotSettings.latex) openLaTeXFiles(*writer);
      // With LaTeX off, this set has no file and stays inactive, so no figure lines are written.
      OutputSet latexFigures(plotSettings.latex ? Program::latexFigures : nullptr);
      OutputSet& figures = figureSet ? *figureSet : latexFigures;
      writePlots(out, figures, table, bubble.get(), dew.get(), firstRiseMax, overallMax);
      out.flush();
      figures.flush();
    }
  }
}

void EnvPT::writePlots(OutputSet& out, OutputSet& figures, const Table& table,
                       const Table* bubble, const Table* dew, const Quantity& firstRiseMax,
                       double overallMax) {
  // An empty id falls back to the envelope's title.
  const std::string title = id.empty() ? getTitle() : id;
  const std::string titleText = "set title \"" + gnuplotText(title) + "\"\nshow title";
  out.writeLines(&titleText, 1, 1, 0);

  std::ostringstream baseText;
  // Example: envelopeCount 7 gives "<prefix>Env_007".
  baseText << plotSettings.figurePrefix << "Env_" << std::setw(3) << std::setfill('0')
           << envelopeCount;
  const std::string base = baseText.str();
  // In experiment grouping without LaTeX, all plots of this envelope go to one output file named
  // here.
  if (plotSettings.groupMode == PlotSettings::groupExperiment && !plotSettings.latex) {
    const std::string line = "set output \"" + gnuplotText(base) + ".pdf\"";
    out.writeLine(line);
  }

  // Writes a gnuplot here-document "$name << END" … "END"; all selects every plot column rather
  // than the table's shown columns.
  auto block = [&](const char* name, const Table& data, bool all) {
    const std::string head = std::string("$") + name + " << END";
    out.writeLines(&head, 1, 1, 0);
    if (all) {
      const_cast<Table&>(data).writeAllPlotData(out);
    } else {
      std::vector<AnyColumn*> columns;
      for (std::size_t c = 0; c < data.columnCount(); ++c) columns.push_back(data.column(c));
      const_cast<Table&>(data).writePlotData(columns, out);
    }
    const std::string end = "END";
    out.writeLines(&end, 1, 0, 1);
  };
  // A plot of a block without a plottable point stops gnuplot and every later plot of the
  // run: such blocks are written but never plotted.
  const bool curve = vaporPressureCurve && table.rowCount() > 0;
  const bool dewRows = dew && dew->rowCount() > 0;
  const bool bubbleRows = bubble && bubble->rowCount() > 0;
  // Blocks are written even when they are empty, so that every block name this envelope writes is
  // always defined in the script.
  if (vaporPressureCurve) block("Env_VP", table, false);
  if (dew) block("Env_DP", *dew, true);
  if (bubble) block("Env_BP", *bubble, true);
  // Nothing can be plotted, so no labels or plot commands follow.
  if (!curve && !dewRows && !bubbleRows) return;

  // The top of the pressure axis.
  std::string yTop = "*";
  // Example: firstRiseMax 2e7 Pa below the window top, with overallMax 5e7, gives min(5e7, 1e8,
  // 3.236e7) = 3.236e7 Pa. Without a later rise the axis stays "*".
  const double c = firstRiseMax.value < windowHigh.value ? firstRiseMax.value : axisCapPressure;
  if (overallMax > c) {
    const double y = c >= axisCapPressure ? c
                                          : std::min({overallMax, axisCapPressure,
                                                      axisCapFactor * c});
    // The top is converted to the shown unit of the cricondenbar pressure.
    yTop = axisTop(firstRiseMax.unit ? firstRiseMax.unit->toShown(y) : y);
  }

  const AnyColumn& tColumn = *table.column(0);
  const AnyColumn& pColumn = *table.column(1);
  // The reciprocal axis uses the absolute unit, so its label reads 1/name of that unit.
  const Units* absolute = absoluteTemperatureUnit(tColumn.units);
  const std::string xLabel = "set xlabel " + axisLabel("", tColumn, tColumn.units, false);
  const std::string yLabel = "set ylabel " + axisLabel("", pColumn, pColumn.units, false);
  const std::string xInverseLabel = "set xlabel " + axisLabel("1/", tColumn, absolute, true);
  std::string inverseX = "(1/$1)";
  // For an offset unit, the shown value plus the offset magnitude is inverted. Example: offset
  // 273.15 gives "(1/($1+273.15))".
  if (absolute != tColumn.units && tColumn.units) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(1/($1+%.2f))", std::fabs(tColumn.units->offset));
    inverseX = buffer;
  }
  const std::string more = " \\\n     ";
  // Each entry starts on a gnuplot continuation line, and a comma separates it from the next.
  auto list = [&](const std::string& x) {
    std::vector<std::string> entries;
    if (curve) entries.push_back("$Env_VP using " + x + ":2 with lines notitle");
    if (dewRows) entries.push_back("$Env_DP using " + x + ":2 with lines title \"Dew Points\"");
    if (bubbleRows)
      entries.push_back("$Env_BP using " + x + ":2 with lines title \"Bubble Points\"");
    std::string text;
    for (std::size_t k = 0; k < entries.size(); ++k)
      text += more + entries[k] + (k + 1 < entries.size() ? "," : "");
    return text;
  };

  // With no plot chosen, pVsT is added to the member list, so it stays for later reports.
  if (plots.empty()) addPlot(pVsT);
  const std::string pName = pColumn.heading->firstName();
  const std::string tName = tColumn.heading->firstName();
  for (int index : plots) {
    static const char* const suffixes[] = {"_P_vs_T", "_P_vs_TI", "_LogP_vs_T", "_LogP_vs_TI"};
    // Indices outside the four plot kinds are skipped.
    if (index < 0 || index > 3) continue;
    std::string figure = base;
    // Each plot gets its own unique file. Example: "Env_007" becomes "Env_007_P_vs_T", or a unique
    // variant of it.
    if (plotSettings.groupMode == PlotSettings::groupIndividual || plotSettings.latex) {
      figure = uniqueName(base + suffixes[index]);
      const std::string line = "set output \"" + gnuplotText(figure) + ".pdf\"";
      out.writeLines(&line, 1, 1, 0);
    }
    const bool inverse = index == pVsInverseT || index == logPVsInverseT;
    const bool logarithmic = index == logPVsT || index == logPVsInverseT;
    out.writeLine(inverse ? xInverseLabel : xLabel);
    out.writeLine(yLabel);
    const std::string x = inverse ? std::string(inverseX) : std::string("1");
    // Log plots autoscale fully, ignoring yTop, and the log scale is unset so that later plots are
    // linear.
    if (logarithmic) {
      out.writeLine("set logscale y");
      out.writeLine("plot [*:*] [*:*]" + list(x));
      out.writeLine("unset logscale y");
    } else {
      out.writeLine("plot [*:*] [*:" + yTop + "]" + list(x));
    }
    // A figure line is written only when a LaTeX figures file is open.
    if (figures.isActive()) {
      // The control space after "vs." is LaTeX of ours; names and title are escaped.
      const std::string caption = latexText((logarithmic ? "Log of " : "") + pName) + " vs.\\ " +
                                  latexText((inverse ? "1/" : "") + tName + ", " + title + ".");
      figures.writeLine("\\newfig{" + figure + "}{" + caption + "}");
    }
  }
}
