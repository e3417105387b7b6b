// The gnuplot form of a table: one data block per table and one plot command per pair of axes of
// its plot lines, appended to the run's plot script.

#include <algorithm>
#include <iomanip>
#include <set>
#include <sstream>

#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "input/Keyword.h"
#include "report/PlotCommands.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"
#include "report/UnitView.h"

namespace {

// One line; blank lines a block left pending come first, so blocks stay apart.
void putLine(OutputSet& out, const std::string& text) { out.writeLines(&text, 1, 0, 0); }

}  // namespace

// Stops before opening anything when plotting is off, the table has no columns or rows, or its
// plot lines ask for no plot. The plot script is opened first and out is bound to it; if out is
// still inactive, the LaTeX files are never opened.
bool Table::openPlotOutputs(Writer& w, OutputSet& out, OutputSet& figures) {
  if (!plotSettings.plotting || columns.empty() || rows == 0 || plotCount() <= 0) return false;
  openGnuplotFile(w);
  out.assign(Program::plotScript);
  if (!out.isActive()) return false;
  if (plotSettings.latex) openLaTeXFiles(w);
  // While LaTeX is off, figures is bound to null, so the figure lines writePlotCommands gives it
  // go nowhere.
  figures.assign(plotSettings.latex ? Program::latexFigures : nullptr);
  return true;
}

void Table::writeGnuplot(const std::string& title, int plotNumber, Writer& w) {
  OutputSet out, figures;
  if (!openPlotOutputs(w, out, figures)) return;

  const std::string stem = startPlots(title, "Table", plotNumber, out);

  // A column of a key or plain quantity already in the block is not written twice; measured and
  // calculated columns always are.
  std::vector<AnyColumn*> data;
  // dataNumber[c] is the 1-based position in the data block holding column c's values, as
  // gnuplot's "using x:y" counts them. It stays 0 for a column left out because it has no values.
  std::vector<std::size_t> dataNumber(columns.size(), 0);
  // Groups are walked from highest to lowest, the order print uses, so the block's columns follow
  // the text table.
  std::set<int, std::greater<>> groups;
  for (const auto& column : columns) groups.insert(column->heading->group);
  for (int group : groups) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      AnyColumn& column = *columns[c];
      if (column.heading->group != group || column.size() == 0) continue;
      // Only columns of groups >= 0 share. Say columns 0 and 2 are both pressure in the same units
      // in group 1: column 0 becomes block column 1 and dataNumber[2] is set to 1, adding nothing.
      // A column of a negative group always gets its own block column.
      if (group >= 0) {
        const auto same = std::find_if(data.begin(), data.end(), [&](const AnyColumn* earlier) {
          return earlier->heading == column.heading && earlier->units == column.units;
        });
        if (same != data.end()) {
          dataNumber[c] = static_cast<std::size_t>(same - data.begin()) + 1;
          continue;
        }
      }
      data.push_back(&column);
      dataNumber[c] = data.size();
    }
  }

  // The data goes into a gnuplot here-document named $Expt, which the plot commands below read by
  // that name.
  const std::string start = "$Expt << END";
  out.writeLines(&start, 1, 1, 0);
  writePlotData(data, out);
  const std::string end = "END";
  out.writeLines(&end, 1, 0, 1);

  // writePlotCommands pairs each plot line's axes and looks up their block columns through
  // dataNumber. The lambda turns a pair into the plot clause: x in block column 1 and y in 3 gives
  // " $Expt using 1:3 with points notitle".
  writePlotCommands(*this, dataNumber, stem, title, out, figures,
                    [](const PlotAxis&, std::size_t xNumber, const PlotAxis&, std::size_t yNumber) {
                      return " $Expt using " + std::to_string(xNumber) + ":" +
                             std::to_string(yNumber) + " with points notitle";
                    });
  out.flush();
  figures.flush();
}

void Table::writePlotData(const std::vector<AnyColumn*>& columnList, OutputSet& out) {
  if (columnList.empty() || !out.isActive()) return;

  std::vector<std::size_t> widths;
  std::string names = "#", units = "#", rule = "#";
  for (std::size_t i = 0; i < columnList.size(); ++i) {
    AnyColumn& column = *columnList[i];
    const std::size_t w = column.fitFormat();
    const std::string label = unitName(column.units);
    std::string first, second;
    // With a unit, the name goes on the first comment line and "(unit)" on the second. Without
    // one, the name moves down to the second line, so every name sits just above the rule.
    if (!label.empty()) {
      first = column.heading->nameFor(0);
      second = "(" + label + ")";
    } else {
      second = column.heading->nameFor(0);
    }
    const std::size_t most = std::max({w, displayWidth(first), displayWidth(second)});
    // Each column gets two spaces of margin, plus one more when most - w is odd, so the cell
    // centres evenly. Example: w 7 and a 10-wide name give most 10 and width 13; a 7-wide cell
    // then has 3 spaces on each side.
    const std::size_t width = most + 2 + (most - w) % 2;
    widths.push_back(width);
    if (i > 0) {
      names += "   ";
      units += "   ";
      rule += "   ";
    }
    appendPadded(names, first, width, Alignment::centre);
    appendPadded(units, second, width, Alignment::centre);
    rule += std::string(width, '-');
  }
  putLine(out, names);
  putLine(out, units);
  putLine(out, rule);

  for (std::size_t r = 0; r < rows; ++r) {
    std::string line = " ";
    for (std::size_t i = 0; i < columnList.size(); ++i) {
      const AnyColumn& column = *columnList[i];
      // The cell is at least 3 wide so "NaN" fits even in a narrower column.
      const std::size_t cellWidth = std::max<std::size_t>(column.width(), 3);  // room for "NaN"
      const std::size_t spare = widths[i] > cellWidth ? widths[i] - cellWidth : 0;
      if (i > 0) line += "   ";
      // The left side gets the larger half of the spare room, as the centred heading cells above
      // do.
      line.append(spare - spare / 2, ' ');
      std::ostringstream bare;
      // A first write without a width shows whether the cell has a printable value. Only then is
      // it written a second time, padded to cellWidth.
      column.writeCell(r, bare);
      std::ostringstream cell;
      if (bare.str().empty()) {
        cell << std::setw(static_cast<int>(cellWidth)) << std::right << "NaN";
      } else {
        cell.width(static_cast<std::streamsize>(cellWidth));
        column.writeCell(r, cell);
      }
      line += cell.str();
      line.append(spare / 2, ' ');
    }
    putLine(out, line);
  }
}

// All columns go in storage order, with no grouping, skipping of empty columns or sharing of
// duplicates, unlike the block writeGnuplot builds.
void Table::writeAllPlotData(OutputSet& out) {
  std::vector<AnyColumn*> all;
  for (const auto& column : columns) all.push_back(column.get());
  writePlotData(all, out);
}
