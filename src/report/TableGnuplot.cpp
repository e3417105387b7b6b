// The gnuplot form of a table: one data block per table and one plot command per pair of axes of
// its plot lines, appended to the run's plot script.

#include <algorithm>
#include <iomanip>
#include <set>
#include <sstream>

#include "base/Program.h"
#include "base/Writer.h"
#include "input/Keyword.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"
#include "report/UnitView.h"

namespace {

// One line; blank lines a block left pending come first, so blocks stay apart.
void putLine(OutputSet& out, const std::string& text) { out.writeLines(&text, 1, 0, 0); }

std::string axisLabel(const AnyColumn& column) {
  std::string label = column.heading->firstName();
  if (column.units && column.units->name() && *column.units->name())
    label += std::string(" (") + column.units->name() + ")";
  return std::string("\"").append(gnuplotText(label)).append("\"");
}

std::string keywordPart(const AnyColumn& column) {
  const char* keyword = column.heading->firstKeyword();
  return plotFileName(keyword ? keyword : "");
}

// gnuplot ignores "reverse" on an axis that is not autoscaled, so a depth axis with an explicit
// range gets that range high-to-low.
std::string reversedRange(const std::string& range) {
  const std::size_t colon = range.find(':');
  if (range.size() < 3 || range.front() != '[' || range.back() != ']' ||
      colon == std::string::npos)
    return range;
  std::string reversed("[");
  reversed.append(range, colon + 1, range.size() - colon - 2).append(":");
  return reversed.append(range, 1, colon - 1).append("]");
}

std::string withCommaWhenItHasOne(const std::string& name) {
  return name.find(',') != std::string::npos ? name + "," : name;
}

}  // namespace

void Table::writeGnuplot(const std::string& title, int plotNumber, Writer& w) {
  if (!plotSettings.plotting || columns.empty() || rows == 0 || plotCount() <= 0) return;
  openGnuplotFile(w);
  OutputSet out(Program::plotScript);
  if (!out.isActive()) return;
  if (plotSettings.latex) openLaTeXFiles(w);
  OutputSet figures(plotSettings.latex ? Program::latexFigures : nullptr);

  const std::string titleText = "set title \"" + gnuplotText(title) + "\"\nshow title";
  out.writeLines(&titleText, 1, 1, 0);

  std::ostringstream stemText;
  stemText << plotSettings.figurePrefix << "Table_" << std::setw(3) << std::setfill('0')
           << plotNumber;
  const std::string stem = stemText.str();
  if (plotSettings.groupMode == PlotSettings::groupExperiment && !plotSettings.latex)
    putLine(out, "set output \"" + gnuplotText(stem) + ".pdf\"");

  // A column of a key or plain quantity already in the block is not written twice; measured and
  // calculated columns always are.
  std::vector<AnyColumn*> data;
  std::vector<std::size_t> dataNumber(columns.size(), 0);
  std::set<int, std::greater<>> groups;
  for (const auto& column : columns) groups.insert(column->heading->group);
  for (int group : groups) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      AnyColumn& column = *columns[c];
      if (column.heading->group != group || column.size() == 0) continue;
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

  const std::string start = "$Expt << END";
  out.writeLines(&start, 1, 1, 0);
  writePlotData(data, out);
  const std::string end = "END";
  out.writeLines(&end, 1, 0, 1);

  // An axis on a column that is not in the block would stop gnuplot, and with it every later
  // plot of the run: such axes are left out.
  auto numberOf = [&](const PlotAxis& axis) -> std::size_t {
    if (axis.column < 0 || static_cast<std::size_t>(axis.column) >= columns.size()) return 0;
    return dataNumber[static_cast<std::size_t>(axis.column)];
  };

  for (const PlotLine& line : plotLines) {
    for (const PlotAxis& xAxis : line.x) {
      const std::size_t xNumber = numberOf(xAxis);
      if (xNumber == 0) continue;
      const AnyColumn& x = *columns[static_cast<std::size_t>(xAxis.column)];
      putLine(out, "set xlabel " + axisLabel(x));
      if (xAxis.logarithmic) putLine(out, "set logscale x");
      for (const PlotAxis& yAxis : line.y) {
        const std::size_t yNumber = numberOf(yAxis);
        if (yNumber == 0) continue;
        const AnyColumn& y = *columns[static_cast<std::size_t>(yAxis.column)];
        const bool depth = keywordCompare(y.heading->firstKeyword(), "DEPTH") == 0;
        putLine(out, "set ylabel " + axisLabel(y));
        if (depth) putLine(out, "set yrange [] reverse");
        if (yAxis.logarithmic) putLine(out, "set logscale y");

        std::string figure = stem;
        if (plotSettings.groupMode == PlotSettings::groupIndividual || plotSettings.latex) {
          figure = uniqueName(stem + "_" + keywordPart(y) + "_vs_" + keywordPart(x));
          putLine(out, "set output \"" + gnuplotText(figure) + ".pdf\"");
        }

        const std::string xRange = xAxis.logarithmic ? "[*:*]" : x.plotRange(plotSettings.xScale);
        std::string yRange = yAxis.logarithmic ? "[*:*]" : y.plotRange(plotSettings.yScale);
        if (depth && yRange != "[*:*]") yRange = reversedRange(yRange);
        putLine(out, "plot " + xRange + yRange + " $Expt using " + std::to_string(xNumber) +
                      ":" + std::to_string(yNumber) + " with points notitle");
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
    if (!label.empty()) {
      first = column.heading->nameFor(0);
      second = "(" + label + ")";
    } else {
      second = column.heading->nameFor(0);
    }
    const std::size_t most = std::max({w, first.size(), second.size()});
    const std::size_t width = most + 2 + (most - w) % 2;
    widths.push_back(width);
    if (i > 0) {
      names += "   ";
      units += "   ";
      rule += "   ";
    }
    names += centred(first, width);
    units += centred(second, width);
    rule += std::string(width, '-');
  }
  putLine(out, names);
  putLine(out, units);
  putLine(out, rule);

  for (std::size_t r = 0; r < rows; ++r) {
    std::string line = " ";
    for (std::size_t i = 0; i < columnList.size(); ++i) {
      const AnyColumn& column = *columnList[i];
      const std::size_t cellWidth = std::max<std::size_t>(column.width(), 3);  // room for "NaN"
      const std::size_t spare = widths[i] > cellWidth ? widths[i] - cellWidth : 0;
      if (i > 0) line += "   ";
      line.append(spare - spare / 2, ' ');
      std::ostringstream bare;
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

void Table::writeAllPlotData(OutputSet& out) {
  std::vector<AnyColumn*> all;
  for (const auto& column : columns) all.push_back(column.get());
  writePlotData(all, out);
}
