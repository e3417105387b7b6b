// The black-oil plots: the collected oils and gases against saturation pressure, as two gnuplot
// data blocks and seven plots, with their LaTeX figure lines.
//
// gnuplot stops the whole script at a plot without a single point it can draw ("x range is
// invalid", "all points y value undefined!"), and every later plot of the run is lost with it;
// such a plot is left out, and so is its figure line, which would name a missing file.
#include <cmath>
#include <cstdio>

#include "base/Program.h"
#include "base/Writer.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"
#include "surface/BlackOilCommands.h"
#include "surface/BlackOilWriters.h"
#include "workspace/ProblemScope.h"

namespace {

// The fields of the plot tables' columns, by position.
double BO_Props::*const plotFields[] = {
    &BO_Props::satPressure,  &BO_Props::eosDensity,          &BO_Props::boDensity, &BO_Props::ratio,
    &BO_Props::volumeFactor, &BO_Props::inverseVolumeFactor, &BO_Props::viscosity};

// Backslash, newline and indent: gnuplot joins a line that ends in a backslash with the next one,
// so each curve of a long plot command can start on its own indented line of the script.
const char* const continuation = " \\\n     ";

// Gives an empty string for a column outside the table; otherwise the heading's name, with
// SIZE_MAX as the width it must fit.
std::string headingName(const Table& table, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= table.columnCount()) return "";
  return table.column(static_cast<std::size_t>(column))->heading->nameFitting(SIZE_MAX);
}

// Gives an empty string for a column outside the table and for a column without units, so a label
// can still be formed.
std::string unitName(const Table& table, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= table.columnCount()) return "";
  const Units* unit = table.column(static_cast<std::size_t>(column))->units;
  return unit ? unit->name() : "";
}

// The rows gnuplot can draw: x and y set and finite, y above 0 on a log axis (also when the
// curve shows 1/y).
std::size_t plottablePoints(const Table& table, int xColumn, int yColumn, bool logY) {
  // Callers only test the count against zero. xColumn and yColumn index plotFields directly,
  // without the range check headingName makes, so they must lie in 0..6.
  std::size_t n = 0;
  for (std::size_t r = 0; r < table.rowCount(); ++r) {
    BO_Props row;
    table.getRow(r, row);
    const double x = row.*plotFields[xColumn];
    const double y = row.*plotFields[yColumn];
    // Unset is compared exactly with the marker, before the finiteness tests. Example: y = -0.5
    // counts on a linear axis but not when logY is set.
    const bool usable = x != Quantity::unset && y != Quantity::unset && std::isfinite(x) &&
                        std::isfinite(y) && (!logY || y > 0);
    if (usable) ++n;
  }
  return n;
}

// The figure name and its output line; the axis labels and log scales.
std::string startPlot(const std::string& stem, const std::string& suffix, OutputSet& gnuplot) {
  // With one PDF per plot (individual grouping, or any LaTeX run) the figure gets a unique name
  // built from stem and suffix, such as stem + "_Rs_vs_P", and its own output line. Otherwise no
  // output line is written, the stem is returned, and the plot goes to the file opened in
  // writeBlackOilPlots.
  std::string fig = stem;
  if (plotSettings.groupMode == PlotSettings::groupIndividual || plotSettings.latex) {
    fig = uniqueName(stem + suffix);
    gnuplot.writeLines({std::string("set output \"").append(fig).append(".pdf\"")}, 1, 0);
  }
  return fig;
}

// Each log scale switched on here is switched off in finishPlot. Both must be called with the same
// flags, or the next plot of the script would inherit a log axis.
void writeAxes(const std::string& xLabel, const std::string& yLabel, bool logX, bool logY,
               OutputSet& gnuplot) {
  gnuplot.writeLine(std::string("set xlabel \"").append(gnuplotText(xLabel)).append("\""));
  gnuplot.writeLine(std::string("set ylabel \"").append(gnuplotText(yLabel)).append("\""));
  if (logX) gnuplot.writeLine("set logscale x");
  if (logY) gnuplot.writeLine("set logscale y");
}

void finishPlot(const BlackOil_Data& data, const std::string& fig, const std::string& yTitle,
                const std::string& xName, bool logX, bool logY, OutputSet& gnuplot,
                OutputSet& figures) {
  if (logY) gnuplot.writeLine("unset logscale y");
  if (logX) gnuplot.writeLine("unset logscale x");
  // figures is built on a null target when LaTeX is off, so this test also covers that case.
  if (plotSettings.latex && figures.isActive())
    figures.writeLine(
        std::string("\\newfig{")
            .append(fig)
            .append("}{")
            .append(latexText(yTitle))
            // The control space after "vs." is LaTeX's own, not text to escape.
            .append(" vs.\\ ")
            .append(latexText(std::string(xName).append(", ").append(data.ID).append(".")))
            .append("}"));
}

// Example: "Viscosity" and "cp" give "Viscosity (cp)"; an empty unit still gives "Viscosity ()".
std::string label(const std::string& name, const std::string& unit) {
  return std::string(name).append(" (").append(unit).append(")");
}

}  // namespace

// Draws one column of one data block against another: block 0 reads $BOT_BP, any other value reads
// $BOT_DP. lines chooses a line or a point style.
void writeBlackOilCurvePlot(const BlackOil_Data& data, int xColumn, bool logX, int yColumn,
                            bool logY, const std::string& suffix, int block, const Table& table,
                            bool lines, const std::string& stem, OutputSet& gnuplot,
                            OutputSet& figures) {
  // Returning before startPlot leaves neither an output line nor a figure line for a curve with no
  // drawable point.
  if (plottablePoints(table, xColumn, yColumn, logY) == 0) return;
  const std::string fig = startPlot(stem, suffix, gnuplot);
  const std::string xName = headingName(table, xColumn);
  const std::string yName = headingName(table, yColumn);
  writeAxes(label(xName, unitName(table, xColumn)), label(yName, unitName(table, yColumn)), logX,
            logY, gnuplot);
  // Table columns count from 0 and gnuplot columns from 1. Example: xColumn 0 and yColumn 3 give
  // "using 1:4".
  gnuplot.writeLine(std::string("plot [*:*] [*:*] ")
                        .append(block == 0 ? "$BOT_BP using " : "$BOT_DP using ")
                        .append(std::to_string(xColumn + 1))
                        .append(":")
                        .append(std::to_string(yColumn + 1))
                        .append(" with ")
                        .append(lines ? "lines linetype 2" : "points linetype 1")
                        .append(" notitle"));
  finishPlot(data, fig, yName, xName, logX, logY, gnuplot, figures);
}

// Draws an oil column and a gas column against column 0 of their own tables, the gas curve first.
// Either curve is left out when it has no drawable point, and the whole plot is left out when both
// have none.
void writeBlackOilPairPlot(const BlackOil_Data& data, int oilColumn, int gasColumn, bool invertGas,
                           bool logY, const std::string& yTitle, const std::string& suffix,
                           const std::string& oilTitle, const std::string& gasTitle,
                           const Table& oilTable, const Table& gasTable,
                           const std::string& oilBlock, const std::string& gasBlock, bool oilLines,
                           bool gasLines, const std::string& stem, OutputSet& gnuplot,
                           OutputSet& figures) {
  const bool oilCurve = plottablePoints(oilTable, 0, oilColumn, logY) > 0;
  // An inverted gas curve needs y above zero even on a linear axis, which also rules out y = 0,
  // where 1/y has no value.
  const bool gasCurve = plottablePoints(gasTable, 0, gasColumn, logY || invertGas) > 0;
  if (!oilCurve && !gasCurve) return;
  const std::string fig = startPlot(stem, suffix, gnuplot);
  const std::string xName = headingName(oilTable, 0);
  // The x label comes from the oil table and the y unit from the oil column, so the gas column's
  // unit does not appear in the label.
  writeAxes(label(xName, unitName(oilTable, 0)), label(yTitle, unitName(oilTable, oilColumn)),
            false, logY, gnuplot);
  std::string plot = "plot [*:*] [*:*] ";
  if (gasCurve) {
    // Example: gasColumn 3 with invertGas gives "(1/$4)", which makes gnuplot divide 1 by the
    // value in column 4.
    const std::string G =
        invertGas ? std::string("(1/$").append(std::to_string(gasColumn + 1)).append(")")
                  : std::to_string(gasColumn + 1);
    plot.append(continuation)
        .append(gasBlock)
        .append("1:")
        .append(G)
        .append(" with ")
        .append(gasLines ? "lines" : "points")
        .append(" title \"")
        .append(gnuplotText(gasTitle))
        .append("\"");
  }
  if (oilCurve) {
    // The comma goes only between two curves; gnuplot rejects a plot list that ends in a comma.
    if (gasCurve) plot.append(",");
    plot.append(continuation)
        .append(oilBlock)
        .append("1:")
        .append(std::to_string(oilColumn + 1))
        .append(" with ")
        .append(oilLines ? "lines" : "points")
        .append(" title \"")
        .append(gnuplotText(oilTitle))
        .append("\"");
  }
  gnuplot.writeLine(plot);
  finishPlot(data, fig, yTitle, xName, false, logY, gnuplot, figures);
}

// Plots up to four density curves against column 0. The two EOS curves are always points; the two
// BO curves are lines or points as oilLines and gasLines say.
void writeBlackOilDensityPlot(const BlackOil_Data& data, int oilEosColumn, int oilBoColumn,
                              int gasEosColumn, int gasBoColumn, const Table& oilTable,
                              const Table& gasTable, bool oilLines, bool gasLines,
                              const std::string& stem, OutputSet& gnuplot, OutputSet& figures) {
  // table is a reference, so the Curve entries must not outlive oilTable and gasTable.
  struct Curve {
    const Table& table;
    const char* block;
    int column;
    const char* style;
    const char* title;
  };
  const Curve curves[] = {
      {oilTable, "$BOT_BP using ", oilEosColumn, "points", "Oil, EOS"},
      {oilTable, "$BOT_BP using ", oilBoColumn, oilLines ? "lines" : "points", "Oil, BO"},
      {gasTable, "$BOT_DP using ", gasEosColumn, "points", "Gas, EOS"},
      {gasTable, "$BOT_DP using ", gasBoColumn, gasLines ? "lines" : "points", "Gas, BO"}};
  std::string plot = "plot [*:*] [*:*] ";
  bool any = false;
  // The plot command is built before startPlot, so that nothing is written when no curve has a
  // drawable point.
  for (const Curve& c : curves) {
    if (plottablePoints(c.table, 0, c.column, false) == 0) continue;
    if (any) plot.append(",");
    any = true;
    plot.append(continuation)
        .append(c.block)
        .append("1:")
        .append(std::to_string(c.column + 1))
        .append(" with ")
        .append(c.style)
        .append(" title \"")
        .append(c.title)
        .append("\"");
  }
  if (!any) return;
  const std::string fig = startPlot(stem, "_Den_vs_P", gnuplot);
  const std::string xName = headingName(oilTable, 0);
  // The y unit is taken from the oil EOS column only.
  writeAxes(label(xName, unitName(oilTable, 0)), label("Density", unitName(oilTable, oilEosColumn)),
            false, false, gnuplot);
  gnuplot.writeLine(plot);
  finishPlot(data, fig, "Density", xName, false, false, gnuplot, figures);
}

// Builds an oil and a gas table from the entries, writes them once as gnuplot data blocks, and
// then writes the seven plots. Each plot reads its data from those blocks.
void writeBlackOilPlots(const BlackOil_Data& data, ProblemScope& scope, const BO_EntrySet& entries,
                        bool oilOk, bool gasOk) {
  // Nothing is written unless both the global plotting setting and data.plot are on.
  if (!plotSettings.plotting || !data.plot) return;
  const BO_Col* const* all = blackOilColumns();
  // satPressure, EOS oil and gas density, BO oil and gas density, Rs, Rv, Bo, Bg, 1/Bo, 1/Bg,
  // oil and gas viscosity.
  const BO_Col* oilHeads[] = {all[0], all[1], all[3], all[5], all[7], all[9], all[11], nullptr};
  // The trailing nullptr is copied into the vectors too, so it is the last element of the arrays
  // given to HeadingDictionary.
  const BO_Col* gasHeads[] = {all[0], all[2], all[4], all[6], all[8], all[10], all[12], nullptr};
  std::vector<AnyColHead*> oilList, gasList;
  // The lists hold non-const pointers, hence the const_cast.
  for (const BO_Col* h : oilHeads) oilList.push_back(const_cast<BO_Col*>(h));
  for (const BO_Col* h : gasHeads) gasList.push_back(const_cast<BO_Col*>(h));
  const HeadingDictionary oilRegistry(oilList.data());
  const HeadingDictionary gasRegistry(gasList.data());
  Table oilTable(&oilRegistry, false), gasTable(&gasRegistry, false);
  const BlackOilUnits& u = data.units;
  // The unit arrays run parallel to the heading arrays and to plotFields: column 3 holds Rs or Rv,
  // 4 Bo or Bg, 5 their inverses, 6 viscosity, 1 EOS density and 2 BO density.
  const Units* oilUnits[] = {u.pressureUnit, u.densityUnit,   u.densityUnit,  u.rsUnit,
                             u.boUnit,       u.boInverseUnit, u.viscosityUnit};
  const Units* gasUnits[] = {u.pressureUnit, u.densityUnit,   u.densityUnit,  u.rvUnit,
                             u.bgUnit,       u.bgInverseUnit, u.viscosityUnit};
  // The count 7 leaves out the closing nullptr of each heading array.
  for (int k = 0; k < 7; ++k) {
    oilTable.addColumnFor(oilHeads[k], oilUnits[k]);
    gasTable.addColumnFor(gasHeads[k], gasUnits[k]);
  }
  // Entries of type 0 become oil rows and entries of type 2 gas rows; any other type goes into
  // neither table. Each table numbers its rows separately from 0.
  std::size_t oils = 0, gases = 0;
  for (const DynPtr<BO_Entry>& e : entries) {
    if (e->satType == 0) oilTable.setRow(*e, oils++);
    if (e->satType == 2) gasTable.setRow(*e, gases++);
  }

  Writer& writer = *scope.writer;
  openGnuplotFile(writer);
  OutputSet gnuplot(Program::plotScript);
  // An inactive script ends the work here, after the tables are built but before anything is
  // written.
  if (!gnuplot.isActive()) return;
  if (plotSettings.latex) openLaTeXFiles(writer);
  OutputSet figures(plotSettings.latex ? Program::latexFigures : nullptr);

  gnuplot.writeLines(
      {std::string("set title \"").append(gnuplotText(data.ID)).append("\"\nshow title")}, 1, 0);
  char number[16];
  // Example: table number 7 prints as "007", which gives the stem figurePrefix + "BOT_007".
  std::snprintf(number, sizeof number, "%03d", blackOilTableNumber());
  const std::string stem = std::string(plotSettings.figurePrefix).append("BOT_").append(number);
  // In experiment grouping without LaTeX, all plots go into this single PDF; startPlot then writes
  // no output lines of its own.
  if (plotSettings.groupMode == PlotSettings::groupExperiment && !plotSettings.latex)
    gnuplot.writeLine(std::string("set output \"").append(stem).append(".pdf\""));

  // The data blocks must come before every plot command, because the plots refer to them by name.
  gnuplot.writeLines({"$BOT_BP << END"}, 1, 0);
  oilTable.writeAllPlotData(gnuplot);
  gnuplot.writeLines({"END"}, 0, 1);
  gnuplot.writeLines({"$BOT_DP << END"}, 1, 0);
  gasTable.writeAllPlotData(gnuplot);
  gnuplot.writeLines({"END"}, 0, 1);

  // The three plots here use oilOk and gasOk to choose lines over points, and the log flags to
  // choose the axes.
  writeBlackOilCurvePlot(data, 0, false, 3, false, "_Rs_vs_P", 0, oilTable, oilOk, stem, gnuplot,
                         figures);
  writeBlackOilCurvePlot(data, 0, false, 4, false, "_Bo_vs_P", 0, oilTable, oilOk, stem, gnuplot,
                         figures);
  // Rv is drawn on a log y axis, so only rows with a positive Rv count as drawable.
  writeBlackOilCurvePlot(data, 0, false, 3, true, "_Rv_vs_P", 1, gasTable, gasOk, stem, gnuplot,
                         figures);
  writeBlackOilCurvePlot(data, 0, false, 5, false, "_Bgi_vs_P", 1, gasTable, gasOk, stem, gnuplot,
                         figures);
  writeBlackOilPairPlot(data, 6, 6, false, true, "Viscosity", "_Vis_vs_P", "Oil", "Gas", oilTable,
                        gasTable, "$BOT_BP using ", "$BOT_DP using ", oilOk, gasOk, stem, gnuplot,
                        figures);
  writeBlackOilDensityPlot(data, 1, 2, 1, 2, oilTable, gasTable, oilOk, gasOk, stem, gnuplot,
                           figures);
  // gnuplot computes 1/Rv from column 4 of the gas block; the script carries no 1/Rv column of its
  // own.
  writeBlackOilPairPlot(data, 3, 3, true, true, "Rs and 1/Rv", "_R_vs_P", "Rs", "1/Rv", oilTable,
                        gasTable, "$BOT_BP using ", "$BOT_DP using ", oilOk, gasOk, stem, gnuplot,
                        figures);
  gnuplot.flush();
  scope.report();
}
