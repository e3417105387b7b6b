#pragma once
// Helpers the miscibility tests share: the guard that puts the cell's feed handle and policies
// back, amounts copied onto the cell's components, and the step of the fraction refinement.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Messages.h"
#include "base/PtrTo.h"
#include "base/Writer.h"

class PVTCell;
class Tank;

// Keeps the cell's feed handle, INIT2 and TEST1 and puts them back when it goes.
class CellGuard {
 public:
  explicit CellGuard(PVTCell& cell);
  ~CellGuard();
  CellGuard(const CellGuard&) = delete;
  CellGuard& operator=(const CellGuard&) = delete;

  PVTCell& cell;
  PtrTo<Tank> feed;
  std::int32_t INIT2, TEST1;
};

// The tank's moles as a vector of the cell's component count (missing entries 0).
std::vector<double> amountsOn(const PVTCell& cell, const Tank& tank);
// Copies the tank's moles into out, sized to the cell's component count.
void copyAmounts(const PVTCell& cell, const Tank& tank, double* out);

// The saturation pressure [Pa] of the cell's feed (an oil's bubble point, a gas's upper dew
// point), or failed when the search fails; the search's warnings stay out of the problem list.
// The cell is left at the pressure found.
double quietSaturationPressure(PVTCell& cell, double failed);

// How many phase-split failures the list has recorded (repeats included): a flash that adds
// one has not found its split.
int splitFailureCount(const ErrorList& problems);

// The next trial of a bracketing search for a minimum: the vertex of the parabola through the
// best point and its neighbours when it opens upward, kept minStep inside the sub-interval on
// its side (that sub-interval's midpoint when it is narrower than 2 minStep); otherwise the
// midpoint of the wider sub-interval. Points are (position, value), lo <= best <= hi.
double nextRefinementTrial(const std::pair<double, double>& lo,
                           const std::pair<double, double>& best,
                           const std::pair<double, double>& hi, double minStep);

// The writer the trials of a search run their tests with: no streams, no limits.
struct SilentWriter {
  SilentWriter();
  ErrorCounts counts;
  Writer writer;
};

// Two values written in one shared format (the one of the workspace's measured/calculated
// lines), so that they line up.
void formatValuePair(double a, double b, std::string& aText, std::string& bText);
// "%.4g" without a negative zero.
std::string fourSignificant(double x);
