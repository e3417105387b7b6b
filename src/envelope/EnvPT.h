#pragma once
// The pressure-temperature envelope of the workspace's feed. The tracing walks the boundary in
// five stages: up in temperature along the dew-point branch, a continuation around its end, a
// search down for the upper branch, a fine walk up to that branch's end with a continuation
// around it, and a walk down along the upper branch until the pressure leaves the window. Large
// pressure gaps between neighbouring points are filled, and a stretch where the phase state
// changed gets a point of its own. A fluid that behaves as one pure component gets its
// vapour-pressure curve instead.
//
// Temperatures [K] and pressures [Pa] are kept with the units the cell showed them in.

#include <memory>
#include <string>
#include <vector>

#include "base/Units.h"
#include "envelope/Envelope.h"
#include "eos/SaturationScan.h"

class OutputSet;
class Table;

class EnvPT : public Envelope {
public:
  // Plot choices, by their index in `plots`.
  enum Plot { pVsT = 0, pVsInverseT = 1, logPVsT = 2, logPVsInverseT = 3 };

  EnvPT();
  ~EnvPT() override;

  void reset(Command& command, EOSLab& workspace, Writer& writer) override;
  std::string getTitle() const override;
  // The P-T plot choices, then the base's "ID".
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  void generate(Command& command, EOSLab& workspace, Writer& writer) override;
  // The tracing on a cell; generate runs it on the workspace's cell.
  void trace(PVTCell& cell, Command& command, Writer& writer);
  // Outside the window (or not a number) nothing is recorded.
  bool recordPoint(PVTCell& cell, double x) override;
  void report(Command& command, EOSLab& workspace, Writer& writer) override;
  // The summary and table on text; with plotting, the plot blocks and plots on plotSet and the
  // figure lines on figureSet, or when these are null on the run's gnuplot script and LaTeX
  // figures file, opened through the writer.
  void writeReport(OutputSet& text, bool plotting, Writer* writer, OutputSet* plotSet,
                   OutputSet* figureSet);

  void addPlot(int index);
  // The vapour-pressure curve when the feed counts one distinct component; false otherwise.
  bool traceVaporPressure(PVTCell& cell);
  // Records the cell's point, filling first a pressure gap too large from the last point.
  void addPointFilled(PVTCell& cell);
  // A shifted continuation along the dew branch; the tracing does not use it.
  void continueFromShiftedPoint(PVTCell& cell);
  // A point at the middle temperature between the cell and previous, on the single-phase side.
  bool refineBoundary(PVTCell& cell, const TPzSet& previous);
  // A point between the cell and previous, bracketed around their middle.
  bool insertMidpoint(PVTCell& cell, const TPzSet& previous);
  // The cell back at the last recorded temperature and pressure; the tracing does not use it.
  void restoreLastPoint(PVTCell& cell);

  // What the last generation ran itself, for the benchmark: the saturation searches it
  // started, and its own flashes (restoring a snapshot is one); the searches' inner flashes are
  // not counted here.
  struct Counts {
    long saturationSearches = 0;
    long flashes = 0;
  };
  Counts counts;

  // The critical point for recorded point i, one the saturation searches could not split:
  // where the K-value spreads of the split points around it meet, else the point itself.
  void criticalPair(std::size_t i, Quantity& T, Quantity& P) const;
  // Each point the saturation searches could not split, with split points around it, becomes
  // the critical point they place, so that the table shows the point the summary names.
  void settleCriticalPoints(PVTCell& cell);

  std::vector<Quantity> temperatures;
  std::vector<Quantity> pressures;
  Quantity lastTemperature;
  Quantity lastPressure;
  std::vector<int> plots;
  // Where the upper branch ended at the temperature floor of the walks, which the summary
  // names; unset when the branch left the window or a bound ended it.
  struct FloorEnd {
    Quantity temperature;
    Quantity pressure;
  };
  FloorEnd lowestTraced;

private:
  // Grid of the march: 2.5 units for kelvin and Celsius, 5 for Fahrenheit and Rankine.
  double gridStep(const PVTCell& cell) const;
  double onGrid(const PVTCell& cell, double T, bool up) const;
  // ln P linear in 1/T through the last two points; the window bottom before there are two.
  double predictPressure(double T) const;
  // The plot blocks and the chosen plots of a report; the bubble and dew tables hold only
  // recorded rows and their separators.
  void writePlots(OutputSet& out, OutputSet& figures, const Table& table, const Table* bubble,
                  const Table* dew, const Quantity& firstRiseMax, double overallMax);

  // The flags the refinement and the downward walk share.
  bool singlePhaseSinceAnchor = false;
  bool lastRecordSinglePhase = false;
  // The last two-phase point recorded.
  std::unique_ptr<TPzSet> anchorState;
  void updateFlags(PVTCell& cell);
  void saveAnchor(PVTCell& cell);
  // The lowest temperature the walks go down to [K].
  double floorTemperature = 0;

  void traceLowerBranch(PVTCell& cell, double T, double step, double& lastLower);
  // False when no upper branch was found above the floor.
  bool findUpperBranch(PVTCell& cell, double T, double step);
  void traceUpperBranch(PVTCell& cell, double step);

  // Counting wrappers over the cell's searches. A saturation search scans for a missed window
  // only where the tracing needs the point; where it expects the search to fail (past the end
  // of a branch) it has it fail at once.
  bool saturation(PVTCell& cell, int kind, SaturationScan scan);
  void flash(PVTCell& cell);
  // The cell back at a snapshot, which takes one flash.
  void restore(PVTCell& cell, const TPzSet& state);
};
