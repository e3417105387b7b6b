// The text form of a table in the report.

#include <algorithm>
#include <set>
#include <sstream>

#include "base/StringUtils.h"
#include "base/Writer.h"
#include "report/Table.h"
#include "report/UnitView.h"

// Columns go group by group from highest to lowest, in storage order within a group, and columns
// with no values are left out. When printAllColumns is 0, a column is also dropped if an earlier
// non-empty column has the same heading and units.
std::vector<AnyColumn*> Table::printedColumns() const {
  std::set<int, std::greater<>> groups;
  for (const auto& column : columns) groups.insert(column->heading->group);

  std::vector<AnyColumn*> chosen;
  for (int group : groups) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      AnyColumn& column = *columns[c];
      if (column.heading->group != group || column.size() == 0) continue;
      // Rows set from records may fill several columns of one quantity alike: show it once.
      const bool repeated =
          printAllColumns == 0 &&
          std::any_of(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(c),
                      [&](const std::unique_ptr<AnyColumn>& earlier) {
                        return earlier->size() > 0 && earlier->heading == column.heading &&
                               earlier->units == column.units;
                      });
      if (!repeated) chosen.push_back(&column);
    }
  }
  return chosen;
}

void Table::print(OutputSet& out, int gap, int margin, int centreWidth) {
  if (columns.empty() || !out.isActive()) return;
  const std::vector<AnyColumn*> chosen = printedColumns();
  if (chosen.empty()) return;
  gap = std::max(gap, 0);
  margin = std::max(margin, 0);

  std::vector<std::size_t> widths;  // W of each printed column
  std::string headingLine, ruleLine;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    AnyColumn* column = chosen[i];
    const long long w = static_cast<long long>(column->fitFormat());
    const std::string label = unitName(column->units);
    long long room = w;
    // The name gets the field width less the unit label and the three characters of " ()", never
    // below 0. Example: w 10 with unit "bar" leaves max(7, 3) - 3 = 4.
    if (!label.empty()) room = std::max(w - static_cast<long long>(label.size()), 3LL) - 3;
    std::string text = column->heading->nameFor(static_cast<std::size_t>(room));
    if (!label.empty()) text += " (" + label + ")";
    const long long length = static_cast<long long>(displayWidth(text));
    long long width = std::max(w, length);
    // Making width - w even lets the cell sit exactly centred under its heading.
    if ((width - w) % 2 != 0) ++width;  // keeps the centring symmetric
    // The margin is added on both sides of every column.
    width += 2LL * margin;
    widths.push_back(static_cast<std::size_t>(width));

    if (i > 0) {
      headingLine.append(static_cast<std::size_t>(gap), ' ');
      ruleLine.append(static_cast<std::size_t>(gap), ' ');
    }
    appendPadded(headingLine, text, static_cast<std::size_t>(width), Alignment::centre);
    ruleLine.append(static_cast<std::size_t>(width), '-');
  }

  // The table is indented to centre it in centreWidth only when at least two columns are spare. A
  // wider table starts at the left edge.
  const long long excess = static_cast<long long>(centreWidth) - static_cast<long long>(ruleLine.size());
  const std::string indent(excess >= 2 ? static_cast<std::size_t>(excess / 2) : 0, ' ');
  const std::string headingText = indent + headingLine;
  const std::string ruleText = indent + ruleLine;
  out.writeLines(&headingText, 1, 1, 0);
  out.writeLines(&ruleText, 1, 0, 0);

  for (std::size_t r = 0; r < rows; ++r) {
    std::ostringstream line;
    line << indent;
    // The right-hand spare of each cell is written with the next gap, so lines carry no trailing
    // blanks after the last cell.
    std::size_t carried = 0;  // the right-hand spare room of the previous cell
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (i > 0) line << std::string(carried + static_cast<std::size_t>(gap), ' ');
      const std::size_t cellWidth = chosen[i]->width();
      const std::size_t spare = widths[i] > cellWidth ? widths[i] - cellWidth : 0;
      // The left side gets the larger half of the spare room, as appendPadded's centring of the
      // heading does.
      line << std::string(spare - spare / 2, ' ');
      line.width(static_cast<std::streamsize>(cellWidth));
      line.fill(' ');
      chosen[i]->writeCell(r, line);
      // Resetting the width keeps the spaces written for the next cell from being padded to this
      // cell's width.
      line.width(0);
      carried = spare / 2;
    }
    const std::string text = line.str();
    out.writeLines(&text, 1, 0, 0);
  }
}
