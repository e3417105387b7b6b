#pragma once
// Text pieces shared by the Eclipse and Sensor table writers.

#include <string>
#include <vector>

#include "base/Messages.h"
#include "surface/BlackOil.h"

class OutputSet;

namespace blackoiltext {

// Rv starts above any ratio, falling, so that the first record changes nothing.
inline constexpr double ratioCeiling = 9.480751908109176e+153;

// The changes of direction of one property along a table, seen in the values the table shows.
struct Direction {
  double previous;
  double sign;  // +1 rising, -1 falling
  int changes = 0;
  void see(double value) {
    if ((value - previous) * sign < 0) {
      ++changes;
      sign = -sign;
    }
    previous = value;
  }
};

std::string unitName(const Units* unit);
// Neither unset nor infinite nor NaN.
bool usable(double value);
// The number a table cell shows, read back from its digits as a simulator reads it.
double shownNumber(const std::string& cell);
// 1/B of a B as a table shows it; unset when B is not positive.
double shownInverse(double shown);

// The cells of one table; a value that could not be computed is written as the unset value and
// reported as an error naming the table and the entry.
struct TableCells {
  ErrorList& problems;
  const char* table;
  std::string cell(double internal, const Units* unit, int width, const BO_Entry* entry);
  std::string density(double internal, const Units* unit);
};

// The ruler, the title, the ruler, the report file, collector, process and the three
// characterisations, the ruler.
std::vector<std::string> headerLines(const BlackOil_Data& data, const std::string& prefix,
                                     const std::string& ruler, const std::string& title);
// The ruler (after blanksBefore or the pending blank lines), the title line, the ruler, the four
// names and the four units centred at columns 10, 24, 38 and 52, the column ruler.
void writeTableHeading(OutputSet& out, const std::string& ruler, const std::string& titleLine,
                       const std::string& nameStart, const std::string& unitStart,
                       const std::string (&names)[4], const Units* const (&units)[4],
                       const std::string& columnRuler, int blanksBefore);
// The start followed by four times two blanks and twelve "-".
std::string columnRuler(const std::string& start);
// The start, n and " time", "s" added from 2 on.
std::string timesText(const std::string& start, int n);

}  // namespace blackoiltext

void resetEclipseTableCount();
void resetSensorTableCount();
