// The three forms of a measured-versus-calculated table: the text table with its error
// statistics, the gnuplot data block with measured points and calculated lines, and the LaTeX
// tables.

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "base/NumberText.h"
#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "experiments/ExpTable.h"
#include "experiments/ExptQuantities.h"
#include "input/Keyword.h"
#include "report/PlotCommands.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/UnitView.h"

namespace {

// A column as the output shows it.
struct Shown {
  // Points into the table's columns; index is its position there.
  AnyColumn* column = nullptr;
  std::size_t index = 0;      // in the table
  bool compared = false;
  std::size_t v = 0;          // value width
  std::string unit;           // the unit's last display name, "" for none
  std::size_t block = 0;      // B: the width of the values
  std::size_t field = 0;      // F: the width of the field the block is centred in
  std::string first, second;  // the two heading texts
};

// The columns in output order: groups from the highest down, table order within a group, only
// columns with cells; a column that is not compared is left out when an earlier column with
// cells has its heading and units. repeats[c] is then the index of that earlier column.
std::vector<Shown> chooseColumns(const Table& table, std::vector<long>* repeats = nullptr) {
  // Descending order, so higher groups come first in every form of output.
  std::set<int, std::greater<>> groups;
  for (const auto& column : table.columns) groups.insert(column->heading->group);
  if (repeats) repeats->assign(table.columns.size(), -1);

  std::vector<Shown> chosen;
  for (int group : groups) {
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      AnyColumn& column = *table.columns[c];
      if (column.heading->group != group || column.size() == 0) continue;
      if (group >= 0) {
        long earlier = -1;
        // Only columns of group 0 or above are checked for an earlier twin with the same heading
        // object and the same units, first match wins; compared columns are never left out this
        // way.
        for (std::size_t e = 0; e < c && earlier < 0; ++e) {
          const AnyColumn& other = *table.columns[e];
          if (other.size() > 0 && other.heading == column.heading && other.units == column.units)
            earlier = static_cast<long>(e);
        }
        if (earlier >= 0) {
          if (repeats) (*repeats)[c] = earlier;
          continue;
        }
      }
      Shown shown;
      shown.column = &column;
      shown.index = c;
      shown.compared = ExpTable::isCompared(column);
      shown.v = column.fitFormat();
      // Compared columns are at least 4 wide so that Expt and Calc fit over the values; a width of
      // 5 or more is kept.
      if (shown.compared && shown.v < 5) shown.v = 4;
      shown.unit = unitName(column.units);
      chosen.push_back(shown);
    }
  }
  return chosen;
}

// Block, headings and field of every column, for cell margin p and the room between a measured
// and its calculated value.
void layOut(std::vector<Shown>& chosen, std::size_t p, std::size_t inner) {
  for (Shown& s : chosen) {
    const AnyColHead& heading = *s.column->heading;
    if (s.compared) {
      // Measured value, room, calculated value: v = 6 and inner = 2 give a block of 14.
      s.block = inner + 2 * s.v;
      // The name leaves room for " (unit)", three characters more than the unit: block 14 with
      // unit K gives 10, and a block too narrow gives 0.
      const std::size_t nameWidth =
          s.unit.empty() ? s.block
                         : (s.block > s.unit.size() + 3 ? s.block - s.unit.size() - 3 : 0);
      s.first = heading.nameFor(nameWidth);
      if (!s.unit.empty()) s.first += " (" + s.unit + ")";
      // Expt starts over the measured value and Calc starts inner + v columns in, so with v = 4 it
      // ends at the block's end; since v is at least 4 the count of spaces is never negative.
      s.second = "Expt" + std::string(inner + s.v - 4, ' ') + "Calc";
    } else {
      s.block = s.v;
      if (!s.unit.empty()) {
        // Name over unit; without a unit the name moves to the second line, just above the rule.
        s.first = heading.nameFor(0);
        s.second = "(" + s.unit + ")";
      } else {
        s.first.clear();
        s.second = heading.nameFor(0);
      }
    }
    const std::size_t m = std::max({displayWidth(s.first), displayWidth(s.second), s.block});
    // Widest text or block, plus margin p on each side, plus one when the leftover is odd so the
    // block centres evenly: m = 14, p = 1, block 13 gives 16 + 1 = 17, two spaces each side.
    s.field = m + 2 * p + (m + 2 * p - s.block) % 2;
  }
}

// The cell as the column formats it, without padding; "" for a missing or failed value.
std::string cellText(const AnyColumn& column, std::size_t row) {
  std::ostringstream text;
  column.writeCell(row, text);
  return text.str();
}

std::string trimmedRight(std::string line) {
  // For a line of only spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The fields of one line, centred and g apart.
std::string joinedFields(const std::vector<Shown>& chosen, std::size_t g,
                         const std::vector<std::string>& texts) {
  std::string line;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (i > 0) line.append(g, ' ');
    appendPadded(line, texts[i], chosen[i].field, Alignment::centre);
  }
  return line;
}

std::string fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", unsignedZero(value, true, 2));
  return text;
}

std::string general4(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", unsignedZero(value, false, 4));
  return text;
}

// One line; blank lines a block left pending come first, so blocks stay apart.
void putLine(OutputSet& out, const std::string& text) { out.writeLines(&text, 1, 0, 0); }

constexpr std::size_t statsLabelWidth = 11;

}  // namespace

// ---- text --------------------------------------------------------------------------------------

void ExpTable::print(OutputSet& out, int gap, int margin, int centreWidth) {
  if (columns.empty() || !out.isActive()) return;
  std::vector<Shown> chosen = chooseColumns(*this);
  if (chosen.empty()) return;
  // A negative margin counts as 0, and with no margin the gap is at least 1 so fields never touch;
  // the callers' 3, 1 give p = 1, g = 3 and inner = 3 / 2 + 1 = 2.
  const std::size_t p = static_cast<std::size_t>(std::max(margin, 0));
  const std::size_t g = static_cast<std::size_t>(p == 0 ? std::max(gap, 1) : std::max(gap, 0));
  std::size_t inner = g / 2 + p;
  if (inner == 0) inner = 1;
  layOut(chosen, p, inner);
  const std::size_t n = rows;

  std::vector<std::string> firsts, seconds, rules;
  std::string closing;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    firsts.push_back(chosen[i].first);
    seconds.push_back(chosen[i].second);
    rules.emplace_back(chosen[i].field, '-');
    // In the closing rule the gap before a compared column stays blank so each compared block's
    // dashes stand apart; the gap before any other column is dashed.
    if (i > 0) closing.append(g, chosen[i].compared ? ' ' : '-');
    closing.append(chosen[i].field, '-');
  }
  const std::string rule = joinedFields(chosen, g, rules);
  // The table is centred in centreWidth: 80 against a rule of 60 gives an indent of 10, and a
  // wider table gets none.
  const long long excess =
      static_cast<long long>(centreWidth) - static_cast<long long>(rule.size());
  const std::string indent(excess > 0 ? static_cast<std::size_t>(excess / 2) : 0, ' ');

  std::vector<std::string> lines;
  lines.push_back(indent + joinedFields(chosen, g, firsts));
  lines.push_back(indent + joinedFields(chosen, g, seconds));
  lines.push_back(indent + rule);
  for (std::size_t r = 0; r < n; ++r) {
    std::vector<std::string> blocks;
    for (const Shown& s : chosen) {
      if (s.compared)
        blocks.push_back(padToColumns(cellText(*s.column, r), s.v, Alignment::right) +
                         padToColumns(cellText(*s.column, n + r), inner + s.v, Alignment::right));
      else
        blocks.push_back(padToColumns(cellText(*s.column, n + r), s.v, Alignment::right));
    }
    lines.push_back(indent + joinedFields(chosen, g, blocks));
  }
  lines.push_back(indent + closing);

  // The statistics, each value ending where its column's values end.
  const ColumnStats plain;
  // stats can be shorter than columns, as before computeErrors has run; such columns read as {1,
  // 0, 0, 0}.
  auto statsOf = [this, &plain](const Shown& s) -> const ColumnStats& {
    return s.index < stats.size() ? stats[s.index] : plain;
  };
  // Statistics lines appear only when some column compared a row, and the weight line only when
  // some column weight differs from 1.
  const bool anyCount = std::any_of(chosen.begin(), chosen.end(),
                                    [&](const Shown& s) { return statsOf(s).count > 0; });
  const bool anyWeight = std::any_of(chosen.begin(), chosen.end(), [&](const Shown& s) {
    return statsOf(s).columnWeight != 1.0;
  });
  if (anyCount) {
    struct StatsLine {
      const char* label;
      std::string (*value)(const ColumnStats&);
    };
    const StatsLine statsLines[] = {
        {"RMS % Err: ", [](const ColumnStats& s) { return fixed2(s.rmsError); }},
        {"Ave % Bias:", [](const ColumnStats& s) { return fixed2(s.averageBias); }},
        {"Col Weight:", [](const ColumnStats& s) { return general4(s.columnWeight); }},
    };
    for (int l = 0; l < (anyWeight ? 3 : 2); ++l) {
      std::string line = indent;
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Shown& s = chosen[i];
        if (i > 0) line.append(g, ' ');
        std::string field(s.field, ' ');
        // Where the block ends inside its centred field; layOut makes field minus block even, so
        // field 17 and block 13 give 2 + 13 = 15.
        const std::size_t blockEnd = (s.field - s.block + 1) / 2 + s.block;
        const std::string value = statsOf(s).count > 0 ? statsLines[l].value(statsOf(s)) : "";
        // Right-aligned to the block's end; a value longer than that starts at 0.
        std::size_t start = blockEnd > value.size() ? blockEnd - value.size() : 0;
        if (i == 0) {
          // The label takes the front of the first field, widening it when it is longer.
          if (!value.empty()) start = std::max(start, statsLabelWidth + 1);
          field.resize(std::max(field.size(), std::max(statsLabelWidth, start + value.size())),
                       ' ');
          field.replace(0, statsLabelWidth, statsLines[l].label);
        }
        field.replace(start, value.size(), value);
        line += field;
      }
      lines.push_back(line);
    }
  }

  out.sectionBreak(1);
  for (std::string& line : lines) line = trimmedRight(std::move(line));
  out.writeLines(lines, 0, 0);
  // Leaves a blank line pending so the next block stays apart.
  out.requestBlankLines(1);
}

// ---- gnuplot -----------------------------------------------------------------------------------

void ExpTable::writeGnuplot(const std::string& title, int plotNumber, Writer& w) {
  OutputSet out, figures;
  if (!openPlotOutputs(w, out, figures)) return;

  const std::string base = startPlots(title, "Expt", plotNumber, out);

  std::vector<long> repeats;
  std::vector<Shown> chosen = chooseColumns(*this, &repeats);
  if (chosen.empty()) {
    out.flush();
    return;
  }
  // The data block uses its own fixed layout, margin 1 and room 2, whatever the text table's
  // settings.
  layOut(chosen, 1, 2);
  const std::size_t n = rows;

  // Data-block numbers from 1: two for a compared column (measured, calculated), one otherwise.
  std::vector<std::size_t> number(columns.size(), 0);
  std::size_t next = 1;
  // A stage column and two compared columns get 1, 2 and 4; the compared ones' calculated values
  // are then blocks 3 and 5.
  for (const Shown& s : chosen) {
    number[s.index] = next;
    next += s.compared ? 2 : 1;
  }
  // A column left out as a repeat plots with the data of its earlier twin.
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (repeats[c] >= 0) number[c] = number[static_cast<std::size_t>(repeats[c])];

  const std::string start = "$Expt << END";
  out.writeLines(&start, 1, 1, 0);
  std::vector<std::string> firsts, seconds, rules;
  for (const Shown& s : chosen) {
    firsts.push_back(s.first);
    seconds.push_back(s.second);
    rules.emplace_back(s.field, '-');
  }
  // The leading # makes the heading lines comments for gnuplot; the rule line ends in dashes and
  // needs no trimming.
  putLine(out, trimmedRight(std::string("#").append(joinedFields(chosen, 3, firsts))));
  putLine(out, trimmedRight(std::string("#").append(joinedFields(chosen, 3, seconds))));
  putLine(out, std::string("#").append(joinedFields(chosen, 3, rules)));
  auto dataCell = [](const AnyColumn& column, std::size_t row, std::size_t width) {
    const std::string text = cellText(column, row);
    // An empty cell becomes NaN so every row keeps the same number of fields and the block numbers
    // stay in line.
    return padToColumns(text.empty() ? "NaN" : text, width, Alignment::right);
  };
  for (std::size_t r = 0; r < n; ++r) {
    std::vector<std::string> blocks;
    for (const Shown& s : chosen) {
      if (s.compared)
        blocks.push_back(dataCell(*s.column, r, s.v) + dataCell(*s.column, n + r, s.v + 2));
      else
        blocks.push_back(dataCell(*s.column, n + r, std::max<std::size_t>(s.v, 3)));
    }
    // The leading space matches the # of the heading lines, keeping values under their headings.
    putLine(out, trimmedRight(std::string(" ").append(joinedFields(chosen, 3, blocks))));
  }
  const std::string end = "END";
  out.writeLines(&end, 1, 0, 1);

  writePlotCommands(*this, number, base, title, out, figures,
                    [this](const PlotAxis& x, std::size_t xd, const PlotAxis& y, std::size_t yd) {
                      // The measured points, then the calculated values as a line.
                      auto calculated = [this](const PlotAxis& axis, std::size_t measured) {
                        // On the axis of a compared column the Calc line reads the next block,
                        // which holds the calculated values; any other column uses the same block
                        // for both.
                        return isCompared(*columns[static_cast<std::size_t>(axis.column)])
                                   ? measured + 1
                                   : measured;
                      };
                      return " $Expt using " + std::to_string(xd) + ":" + std::to_string(yd) +
                             " with points title \"Expt\", $Expt using " +
                             std::to_string(calculated(x, xd)) + ":" +
                             std::to_string(calculated(y, yd)) + " with lines title \"Calc\"";
                    });
  out.flush();
  figures.flush();
}

// ---- LaTeX -------------------------------------------------------------------------------------

namespace {

// Rows of one table part on a page of each paper size.
constexpr std::size_t partRowsA4 = 48;
constexpr std::size_t partRowsLetter = 44;
constexpr std::size_t partRowsLegal = 60;

// Any paper value other than letter or legal gets the A4 count.
std::size_t partRows(int paper) {
  if (paper == PlotSettings::paperLetter) return partRowsLetter;
  if (paper == PlotSettings::paperLegal) return partRowsLegal;
  return partRowsA4;
}


// A number in the column's format, padded on the left to its width with digit-wide spaces.
std::string latexCell(const AnyColumn& column, std::size_t row) {
  if (!column.isNumeric()) return latexText(cellText(column, row));
  std::ostringstream cell;
  cell.fill(';');
  cell.width(static_cast<std::streamsize>(column.width()));
  column.writeCell(row, cell);
  return latexNumber(cell.str());
}

}  // namespace

void ExpTable::writeLaTeX(const std::vector<LaTeXLine>& lines, const std::string& caption,
                          const std::string& nextCaption, int number, Writer& w) {
  // No LaTeX output when it is switched off, for a table without columns or rows, or with no LaTeX
  // lines.
  if (!plotSettings.latex || columns.empty() || rows == 0 || lines.empty()) return;
  openLaTeXFiles(w);
  OutputSet out(Program::latexTables);
  if (!out.isActive()) return;
  const std::string label = "tab:Expt_" + std::to_string(number);
  const std::size_t n = rows;
  const ColumnStats plain;
  auto statsOf = [this, &plain](std::size_t c) -> const ColumnStats& {
    return c < stats.size() ? stats[c] : plain;
  };

  // Each LaTeX line becomes its own table, split into parts when its rows exceed a page.
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::set<int, std::greater<>> groups;
    for (int index : lines[l].columns)
      if (index >= 0 && static_cast<std::size_t>(index) < columns.size())
        groups.insert(columns[static_cast<std::size_t>(index)]->heading->group);
    // The line's columns ordered as in the text table, groups from the highest down and the line's
    // own order within a group; indices outside the table are dropped.
    std::vector<std::size_t> selected;
    for (int group : groups)
      for (int index : lines[l].columns)
        if (index >= 0 && static_cast<std::size_t>(index) < columns.size() &&
            columns[static_cast<std::size_t>(index)]->heading->group == group)
          selected.push_back(static_cast<std::size_t>(index));

    bool hasUnits = false, anyStats = false;
    std::size_t k = 0;
    for (std::size_t c : selected) {
      if (!unitName(columns[c]->units).empty()) hasUnits = true;
      // k counts columns of group 0 or above, which come before the compared ones, so \ErrHead
      // spanning k columns covers them in the statistics rows.
      if (columns[c]->heading->group >= 0) ++k;
      if (statsOf(c).count > 0) anyStats = true;
    }
    if (k == 0 && anyStats) {
      // The statistics labels need a column of their own in front: the stage, which every
      // experiment table has.
      const long stage = findColumn(&ExptQuantities::stage());
      if (stage >= 0) {
        selected.insert(selected.begin(), static_cast<std::size_t>(stage));
        if (!unitName(columns[static_cast<std::size_t>(stage)]->units).empty()) hasUnits = true;
        k = 1;
      } else {
        // Without a stage column the labels have no place, so the statistics rows are left out.
        anyStats = false;
      }
    }
    if (selected.empty()) continue;

    std::string layout;
    std::vector<std::string> names, units, subHeadings, cmidrules;
    std::size_t position = 1;
    for (std::size_t i = 0; i < selected.size(); ++i) {
      AnyColumn& column = *columns[selected[i]];
      const bool compared = isCompared(column);
      std::size_t v = column.fitFormat();
      if (compared && v < 5) v = 4;
      const std::string unit = unitName(column.units);
      const std::string unitPart = unit.empty() ? "" : std::string("(").append(latexText(unit)).append(")");
      if (compared) {
        layout += "rr";
        const std::size_t nameWidth = std::max<std::size_t>(v + 1, 10);
        names.push_back("\\Head{" + latexText(column.heading->nameFor(nameWidth)) + "}");
        units.push_back("\\Head{" + unitPart + "}");
        subHeadings.push_back("\\Center{Expt}\t& \\Center{Calc}");
        // position is the 1-based tabular column, so the rule spans this compared pair.
        cmidrules.push_back("\\cmidrule(lr){" + std::to_string(position) + "-" +
                            std::to_string(position + 1) + "}");
        position += 2;
      } else {
        // Only a first column that is not numeric is left-aligned; the rest are centred.
        layout += i == 0 && !column.isNumeric() ? 'l' : 'c';
        names.push_back("\\Center{" + latexText(column.heading->nameFor(v / 2)) + "}");
        units.push_back("\\Center{" + unitPart + "}");
        subHeadings.emplace_back();
        position += 1;
      }
    }

    const std::size_t cap = partRows(plotSettings.paper) - (hasUnits ? 1 : 0);
    // The last part keeps three rows for the rule and the two statistics rows.
    const std::size_t capLast = anyStats ? cap - 3 : cap;
    // Rows spread evenly over the parts: A4, no units, with statistics gives cap 48 and capLast
    // 45; 100 rows then give 3 parts of perPart 35, holding 35, 35 and 30 rows.
    const std::size_t parts = n <= capLast ? 1 : (n - capLast - 1) / cap + 2;
    const std::size_t perPart = (cap + n - capLast - 1) / parts + 1;
    // With statistics the arithmetic can leave the last part without rows: it is not written.
    std::size_t written = 0;
    while (written < parts && written * perPart < n) ++written;

    // \Center is a bold single column, \Head a bold pair over a compared column, and \ErrHead a
    // bold left-aligned label across the k leading columns.
    const std::string definitions =
        "\\newcommand{\\Center}[1]{\\multicolumn{1}{c}{\\textbf{#1}}}\n"
        "\\newcommand{\\Head}[1]{\\multicolumn{2}{c}{\\textbf{#1}}}\n"
        "\\newcommand{\\ErrHead}[1]{\\multicolumn{" + std::to_string(k) +
        "}{l}{\\textbf{#1}}}\n";
    // The first LaTeX line uses caption and later ones use nextCaption when it is given; only the
    // first part of the first line, or of the second when nextCaption starts there, gets a label.
    const bool secondCaption = l == 1 && !nextCaption.empty();
    const std::string& captionInForce = l == 0 || nextCaption.empty() ? caption : nextCaption;

    for (std::size_t j = 0; j < written; ++j) {
      std::vector<std::string> text;
      const bool captioned = j == 0 && (l == 0 || secondCaption);
      text.push_back(latexTablePartHead(latexText(captionInForce),
                                        captioned ? uniqueName(label) : std::string(), layout,
                                        definitions));
      text.push_back(latexTableRow(names));
      if (hasUnits) text.push_back(latexTableRow(units));
      for (const std::string& line : cmidrules) text.push_back(line);
      text.push_back(latexTableRow(subHeadings));
      text.push_back("\\midrule");

      const std::size_t last = std::min((j + 1) * perPart, n);
      for (std::size_t r = j * perPart; r < last; ++r) {
        std::vector<std::string> cells;
        for (std::size_t c : selected) {
          const AnyColumn& column = *columns[c];
          if (isCompared(column))
            cells.push_back(latexCell(column, r) + "\t& " + latexCell(column, n + r));
          else
            cells.push_back(latexCell(column, r));
        }
        text.push_back(latexTableRow(cells));
      }

      if (anyStats && j + 1 == written) {
        text.push_back("\\midrule");
        for (int statsRow = 0; statsRow < 2; ++statsRow) {
          std::string row = statsRow == 0 ? "\\ErrHead{RMS \\% Err}" : "\\ErrHead{Ave \\% Bias}";
          for (std::size_t c : selected) {
            if (!isCompared(*columns[c])) continue;
            const ColumnStats& s = statsOf(c);
            // Each compared pair gets an empty measured cell and the value in its Calc cell; a
            // column that compared no row leaves that cell empty too.
            row += "\t& \t& ";
            if (s.count > 0) row += latexNumber(fixed2(statsRow == 0 ? s.rmsError : s.averageBias));
          }
          text.push_back(row + "\t\\tabularnewline");
        }
      }
      text.push_back("\\bottomrule");
      text.push_back("\\end{tabular}");
      text.push_back("\\stoptable");
      std::string piece;
      for (const std::string& line : text) piece += (piece.empty() ? "" : "\n") + line;
      // The part's lines are joined with newlines and written as one piece.
      out.writeLines(&piece, 1, 0, 1);
    }
  }
  out.flush();
}
