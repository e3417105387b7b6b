// The LaTeX form of a table: booktabs tables in "tables.tex", cut into parts that fit a page.

#include <algorithm>
#include <sstream>

#include "base/Program.h"
#include "base/Writer.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"
#include "report/UnitView.h"

namespace {

// Rows of one table part on a page of each paper size, below the caption and headings.
constexpr std::size_t rowsPerPartA4 = 47;
constexpr std::size_t rowsPerPartLetter = 43;
constexpr std::size_t rowsPerPartLegal = 59;

// Any paper setting other than letter or legal gets the A4 row count.
std::size_t rowsPerPart(int paper) {
  if (paper == PlotSettings::paperLetter) return rowsPerPartLetter;
  if (paper == PlotSettings::paperLegal) return rowsPerPartLegal;
  return rowsPerPartA4;
}

// One line; blank lines a block left pending come first, so blocks stay apart.
void putLine(OutputSet& out, const std::string& text) { out.writeLines(&text, 1, 0, 0); }

}  // namespace

void Table::writeLaTeX(const std::vector<LaTeXLine>& lines, const std::string& caption,
                       const std::string& nextCaption, int, Writer& w) {
  // Returning on zero rows keeps rows - 1 below from wrapping around.
  if (!plotSettings.latex || columns.empty() || rows == 0 || lines.empty()) return;
  openLaTeXFiles(w);
  OutputSet out(Program::latexTables);
  if (!out.isActive()) return;

  const std::size_t perPart = rowsPerPart(plotSettings.paper);
  // Rows are spread evenly over the fewest parts that fit the page. Example: 100 rows on A4 give
  // parts = 99 / 47 + 1 = 3 and partRows = 99 / 3 + 1 = 34, so the parts hold 34, 34 and 32 rows.
  const std::size_t parts = (rows - 1) / perPart + 1;
  const std::size_t partRows = (rows - 1) / parts + 1;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<AnyColumn*> chosen;
    // Out-of-range indices are dropped. A line left with no columns writes no table but still
    // counts in i, so the caption choice below follows the line's position.
    for (int index : lines[i].columns)
      if (index >= 0 && static_cast<std::size_t>(index) < columns.size())
        chosen.push_back(columns[static_cast<std::size_t>(index)].get());
    if (chosen.empty()) continue;

    bool unitRow = false;
    std::string layout;
    std::vector<std::string> headingCells, unitCells;
    for (std::size_t c = 0; c < chosen.size(); ++c) {
      AnyColumn& column = *chosen[c];
      const std::size_t w = column.fitFormat();
      const bool numeric = column.isNumeric();
      // Only a text first column is left-aligned; every other column is centred.
      layout += c == 0 && !numeric ? 'l' : 'c';
      const std::string name = latexText(column.heading->nameFor(w / 2));
      // Numeric heading cells start with ";", the digit-wide space used inside these tables.
      headingCells.push_back((numeric ? "\\textbf{;" : "\\textbf{") + name + "}");
      const std::string label = unitName(column.units);
      // The unit row is written only when some chosen column has a unit; the cells of columns
      // without one stay bold but empty.
      if (!label.empty()) unitRow = true;
      unitCells.push_back("\\textbf{;" + (label.empty() ? "" : latexText("(" + label + ")")) +
                          "}");
    }

    // The first line's table uses caption; every later line's table uses nextCaption when it is
    // given. Only the first part of the first table, and of the second table when nextCaption is
    // given, gets a unique label; every other part passes an empty one.
    const bool secondCaption = i == 1 && !nextCaption.empty();
    const std::string& captionInForce = i == 0 || nextCaption.empty() ? caption : nextCaption;
    for (std::size_t p = 0; p < parts; ++p) {
      const bool captioned = p == 0 && (i == 0 || secondCaption);
      putLine(out, latexTablePartHead(latexText(captionInForce),
                                      captioned ? uniqueName("tab:Table") : std::string(),
                                      layout));
      putLine(out, latexTableRow(headingCells));
      if (unitRow) putLine(out, latexTableRow(unitCells));
      putLine(out, "\\midrule");

      // Part p covers rows from partRows * p up to partRows * (p + 1), the last part cut off at
      // rows.
      const std::size_t last = std::min(partRows * (p + 1), rows);
      for (std::size_t r = partRows * p; r < last; ++r) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < chosen.size(); ++c) {
          const AnyColumn& column = *chosen[c];
          std::ostringstream cell;
          // Padding a numeric cell to its width then uses the digit-wide space rather than a
          // blank; text cells get no width, so no fill.
          cell.fill(';');  // a digit-wide space inside the table
          if (column.isNumeric()) {
            cell.width(static_cast<std::streamsize>(column.width()));
            column.writeCell(r, cell);
            cells.push_back(latexNumber(cell.str()));
          } else {
            column.writeCell(r, cell);
            const std::string text = latexText(cell.str());
            // First-column text cells are bold, as row labels.
            cells.push_back(c == 0 ? "\\textbf{" + text + "}" : text);
          }
        }
        putLine(out, latexTableRow(cells));
      }
      putLine(out, "\\bottomrule");
      putLine(out, "\\end{tabular}");
      const std::string stop = "\\stoptable";
      out.writeLines(&stop, 1, 0, 1);
    }
  }
  out.flush();
}

void Table::writeLaTeXLines(const std::string& caption, const std::string& nextCaption,
                            int number, Writer& w) {
  writeLaTeX(inputLaTeXLines, caption, nextCaption, number, w);
}

void Table::writeProgramLaTeXLines(const std::string& caption, const std::string& nextCaption,
                                   int number, Writer& w) {
  writeLaTeX(programLaTeXLines, caption, nextCaption, number, w);
}
