/*
 * Free helpers the miscibility tests share. CellGuard copies the cell's feed handle, INIT2 and
 * TEST1 when it is constructed and writes them back in its destructor, so a test can repoint the
 * feed and change those policies and still have them restored on any exit path. The other
 * functions keep no state of their own, apart from formatValuePair's static column heading.
 */
#include "experiments/MiscSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/Messages.h"
#include "base/NumberText.h"
#include "base/Units.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "report/DataColumn.h"
#include "report/Row.h"
#include "report/TableHead.h"

CellGuard::CellGuard(PVTCell& c) : cell(c), feed(c.feed), INIT2(c.INIT2), TEST1(c.TEST1) {}

CellGuard::~CellGuard() {
  cell.feed = feed;
  cell.INIT2 = INIT2;
  cell.TEST1 = TEST1;
}

void copyAmounts(const PVTCell& cell, const Tank& tank, double* out) {
  // Entries past the tank's count become 0, and tank entries past the cell's count are dropped.
  // For example, a cell of 5 components and a tank of 3 give three copied values and then two
  // zeros. out must hold cell.n values.
  const int shared = std::min(cell.n, tank.count);
  std::copy(tank.moles, tank.moles + shared, out);
  std::fill(out + shared, out + cell.n, 0.0);
}

std::vector<double> amountsOn(const PVTCell& cell, const Tank& tank) {
  std::vector<double> out(static_cast<std::size_t>(cell.n));
  copyAmounts(cell, tank, out.data());
  return out;
}

double quietSaturationPressure(PVTCell& cell, double failed) {
  ErrorList& problems = *cell.errorList;
  const bool warnings = problems.acceptWarnings;
  // Only warnings are muted, and the earlier setting is restored whatever the search returns.
  problems.acceptWarnings = false;
  const double found = cell.saturationPressure(1) ? cell.pressure.value : failed;
  problems.acceptWarnings = warnings;
  return found;
}

int splitFailureCount(const ErrorList& problems) {
  int count = 0;
  // Matches by substring and adds up each matching message's repeat count.
  for (const auto& message : problems.messages)
    if (message->text.find("during phase split calculations") != std::string::npos)
      count += message->count;
  return count;
}

double nextRefinementTrial(const std::pair<double, double>& lo,
                           const std::pair<double, double>& best,
                           const std::pair<double, double>& hi, double minStep) {
  const double x1 = lo.first, y1 = lo.second, x2 = best.first, y2 = best.second, x3 = hi.first,
               y3 = hi.second;
  if (x1 < x2 && x2 < x3) {
    // This is the second divided difference. A positive value means the parabola through the three
    // points opens upward, so its vertex is a minimum. Example: lo (0,1), best (1,0) and hi (2,1)
    // give a curvature of 1.
    const double curvature = ((y3 - y2) / (x3 - x2) - (y2 - y1) / (x2 - x1)) / (x3 - x1);
    if (curvature > 0) {
      const double numerator =
          (x2 - x1) * (x2 - x1) * (y2 - y3) - (x2 - x3) * (x2 - x3) * (y2 - y1);
      const double denominator = (x2 - x1) * (y2 - y3) - (x2 - x3) * (y2 - y1);
      const double vertex = x2 - 0.5 * numerator / denominator;
      if (std::isfinite(vertex)) {
        const double a = vertex <= x2 ? x1 : x2, b = vertex <= x2 ? x2 : x3;
        // Continuing the example with minStep 0.1: the vertex is 1, so the left sub-interval [0,1]
        // is used, and the clamp gives 0.9.
        if (b - a < 2 * minStep) return 0.5 * (a + b);
        return std::clamp(vertex, a + minStep, b - minStep);
      }
    }
  }
  // Reached when the points are not strictly ordered, when the curvature is not positive or when
  // the vertex is not finite. When the two widths are equal, the left half is chosen.
  return x2 - x1 >= x3 - x2 ? 0.5 * (x1 + x2) : 0.5 * (x2 + x3);
}

SilentWriter::SilentWriter() : writer(&counts, nullptr, nullptr) {}

void formatValuePair(double a, double b, std::string& aText, std::string& bText) {
  // Built once and shared by every call, so both values are fitted to one column format.
  static const TableHead<double> heading(&DoubleRow::value, nullptr, nullptr, -DBL_MAX, DBL_MAX, 0,
                                         4, 8, 6);
  DataColumn<double> values(&heading, 0);
  values.setValue(a, 0);
  values.setValue(b, 1);
  values.fitFormat();
  std::ostringstream first, second;
  values.writeCell(0, first);
  values.writeCell(1, second);
  aText = first.str();
  bText = second.str();
}

std::string fourSignificant(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", unsignedZero(x, false, 4));
  return text;
}
