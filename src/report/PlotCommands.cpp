/*
 * Turns a table's plot lines into gnuplot commands. startPlots writes the title and returns the
 * figure stem. writePlotCommands then walks every x axis and, inside it, every y axis whose column
 * is in the data block. Around each plot command it sets labels, log scales and a reversed depth
 * axis, and undoes them afterwards. Output file names follow the global plotSettings' groupMode
 * and latex fields, and when the figures set is active each plot also gets a LaTeX \newfig line.
 * The caller's PlotDrawing supplies the text after the two ranges.
 */
#include "report/PlotCommands.h"

#include <cctype>
#include <iomanip>
#include <sstream>

#include "base/Writer.h"
#include "input/Keyword.h"
#include "report/AnyColHead.h"
#include "report/AnyColumn.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"

namespace {

// One line; blank lines a block left pending come first, so blocks stay apart.
void putLine(OutputSet& out, const std::string& text) { out.writeLines(&text, 1, 0, 0); }

// Example: a column named Depth with units m gives "Depth (m)" between double quotes; a null or
// empty unit name leaves the name alone. gnuplotText escapes the text so a quote in a name cannot
// end the string.
std::string axisLabel(const AnyColumn& column) {
  std::string label = column.heading->firstName();
  if (column.units && column.units->name() && *column.units->name())
    label += std::string(" (") + column.units->name() + ")";
  return std::string("\"").append(gnuplotText(label)).append("\"");
}

// A keyword as a part of a figure file name. Keywords made from component names carry what the
// input allows in a word: "%" would end a LaTeX line, "#" start a parameter.
std::string keywordPart(const AnyColumn& column) {
  // A null keyword counts as empty. plotFileName first cuts at the last '&' and turns '/' into
  // '_'; every other character outside the kept set then becomes '-', so "CO2 gas" gives
  // "CO2-gas".
  const char* keyword = column.heading->firstKeyword();
  std::string part = plotFileName(keyword ? keyword : "");
  for (char& c : part)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' &&
        c != '_')
      c = '-';
  return part;
}

// gnuplot ignores "reverse" on an axis that is not autoscaled, so a depth axis with an explicit
// range gets that range high-to-low.
std::string reversedRange(const std::string& range) {
  // Example: in "[0:100]" the colon is at 2, so the upper part is the 3 characters after it and
  // the lower part the 1 before it, giving "[100:0]". Text shorter than 3 characters, not
  // bracketed, or without a colon comes back unchanged.
  const std::size_t colon = range.find(':');
  if (range.size() < 3 || range.front() != '[' || range.back() != ']' ||
      colon == std::string::npos)
    return range;
  return "[" + range.substr(colon + 1, range.size() - colon - 2) + ":" +
         range.substr(1, colon - 1) + "]";
}

// A name holding a comma, such as "Rate, gas", gets one more at its end ("Rate, gas,"); other
// names pass unchanged.
std::string withCommaWhenItHasOne(const std::string& name) {
  return name.find(',') != std::string::npos ? name + "," : name;
}

}  // namespace

std::string startPlots(const std::string& title, const std::string& kind, int plotNumber,
                       OutputSet& out) {
  const std::string titleText = "set title \"" + gnuplotText(title) + "\"\nshow title";
  out.writeLines(&titleText, 1, 1, 0);
  std::ostringstream stem;
  // Example: prefix "Figures/", kind "expt" and number 7 give "Figures/expt_007"; numbers of four
  // or more digits are written in full.
  stem << plotSettings.figurePrefix << kind << "_" << std::setw(3) << std::setfill('0')
       << plotNumber;
  // Only experiment grouping without LaTeX sends the whole table to this one file; the other modes
  // set their output per plot or keep the current one.
  if (plotSettings.groupMode == PlotSettings::groupExperiment && !plotSettings.latex)
    putLine(out, "set output \"" + gnuplotText(stem.str()) + ".pdf\"");
  return stem.str();
}

void writePlotCommands(const Table& table, const std::vector<std::size_t>& dataNumber,
                       const std::string& stem, const std::string& title, OutputSet& out,
                       OutputSet& figures, const PlotDrawing& drawing) {
  // A number of 0 means the column is absent. A negative index, or one past the end of either the
  // table's columns or dataNumber, also gives 0, so the loops skip that axis.
  auto numberOf = [&](const PlotAxis& axis) -> std::size_t {
    if (axis.column < 0 || static_cast<std::size_t>(axis.column) >= table.columns.size() ||
        static_cast<std::size_t>(axis.column) >= dataNumber.size())
      return 0;
    return dataNumber[static_cast<std::size_t>(axis.column)];
  };

  for (const PlotLine& line : table.plotLines) {
    for (const PlotAxis& xAxis : line.x) {
      const std::size_t xNumber = numberOf(xAxis);
      if (xNumber == 0) continue;
      const AnyColumn& x = *table.columns[static_cast<std::size_t>(xAxis.column)];
      putLine(out, "set xlabel " + axisLabel(x));
      // The x log scale is set once per x axis and stays on for all of its y axes; it is unset
      // only after them.
      if (xAxis.logarithmic) putLine(out, "set logscale x");
      for (const PlotAxis& yAxis : line.y) {
        const std::size_t yNumber = numberOf(yAxis);
        if (yNumber == 0) continue;
        const AnyColumn& y = *table.columns[static_cast<std::size_t>(yAxis.column)];
        // keywordCompare returning 0 marks the y column as depth; its reverse setting is undone
        // after the plot so it does not carry over to the next pair.
        const bool depth = keywordCompare(y.heading->firstKeyword(), "DEPTH") == 0;
        putLine(out, "set ylabel " + axisLabel(y));
        if (depth) putLine(out, "set yrange [] reverse");
        if (yAxis.logarithmic) putLine(out, "set logscale y");

        std::string figure = stem;
        // Otherwise the figure keeps the stem as its name and the plot goes to whatever output is
        // current. uniqueName counts requests, so the same name asked again gets _2.
        if (plotSettings.groupMode == PlotSettings::groupIndividual || plotSettings.latex) {
          figure = uniqueName(stem + "_" + keywordPart(y) + "_vs_" + keywordPart(x));
          putLine(out, "set output \"" + gnuplotText(figure) + ".pdf\"");
        }

        // Logarithmic axes are always autoscaled; any other axis takes the range its column's
        // plotRange gives for the axis's scale mode.
        const std::string xRange = xAxis.logarithmic ? "[*:*]" : x.plotRange(plotSettings.xScale);
        std::string yRange = yAxis.logarithmic ? "[*:*]" : y.plotRange(plotSettings.yScale);
        // An autoscaled range is left as it is, because "set yrange [] reverse" already flipped
        // it; only an explicit range is swapped.
        if (depth && yRange != "[*:*]") yRange = reversedRange(yRange);
        putLine(out, "plot " + xRange + yRange + drawing(xAxis, xNumber, yAxis, yNumber));
        if (yAxis.logarithmic) putLine(out, "unset logscale y");
        if (depth) putLine(out, "set yrange [] noreverse");

        if (figures.isActive()) {
          // The control space after "vs." is LaTeX of ours; only the names and title are escaped.
          const std::string caption =
              latexText(withCommaWhenItHasOne(y.heading->firstName())) + " vs.\\ " +
              latexText(withCommaWhenItHasOne(x.heading->firstName()) + " for " + title + ".");
          putLine(figures, "\\newfig{" + figure + "}{" + caption + "}");
        }
      }
      if (xAxis.logarithmic) putLine(out, "unset logscale x");
    }
  }
}
