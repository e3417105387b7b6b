#pragma once
// The pressure-composition envelope of the workspace's feed mixed with its injectant at the
// cell's temperature: for mixtures of f parts of feed and i parts of injectant (f + i = 1, in
// moles for P-X, in mass for P-W), the saturation pressures that bound the two-phase region.
// The tracing scans the mixing fraction over a fixed schedule of 161 compositions to find the
// first two-phase mixture, follows the boundary along the same schedule forwards and back,
// turning where the boundary turns, and closes the loop, with a second pass for a second
// two-phase region. Large pressure gaps are filled, and crossings of the phase behaviour get
// points of their own.
//
// Pressures [Pa] are kept with the unit the cell showed them in. Fractions are of the
// envelope's basis everywhere (mass fractions for P-W).

#include <memory>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "base/Units.h"
#include "envelope/Envelope.h"
#include "eos/SaturationScan.h"

class OutputSet;
class Table;

class EnvPX : public Envelope {
public:
  // File suffixes of the sixteen plot choices, by index: 8 for a logarithmic fraction axis, 4
  // for a logarithmic pressure axis, plus 0 Xi, 1 Wi, 2 Xf, 3 Wf.
  static const char* const plotNames[16];
  // Compositions of the fraction schedule from end to end.
  static constexpr int scheduleLength = 161;

  EnvPX();
  ~EnvPX() override;

  void reset(Command& command, EOSLab& workspace, Writer& writer) override;
  std::string getTitle() const override;
  // The P-X plot choices, then the base's "ID".
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();
  // Cleans the injection stream.
  bool prepareStreams(PVTCell& cell) override;

  void generate(Command& command, EOSLab& workspace, Writer& writer) override;
  // The tracing on a cell with the injectant given; generate runs it on the workspace's cell
  // and INJ.
  void trace(PVTCell& cell, const PtrTo<Tank>& injection, Command& command, Writer& writer);
  void report(Command& command, EOSLab& workspace, Writer& writer) override;
  // The summary and table on text; with plotting, the plot blocks and plots on plotSet and the
  // figure lines on figureSet, or when these are null on the run's gnuplot script and LaTeX
  // figures file, opened through the writer. MWf and MWi are the molecular weights of the feed
  // and the injectant (0 without moles); T the cell's temperature.
  void writeReport(OutputSet& text, bool plotting, Writer* writer, OutputSet* plotSet,
                   OutputSet* figureSet, double MWf, double MWi, const Quantity& T);

  void setMoleBasis(bool value) { moleBasis = value; }
  bool isMoleBasis() const { return moleBasis; }
  void addPlot(int index) { plots.push_back(index); }

  // The fraction schedule: one step of (a, b) towards b = 1.
  static void nextFraction(double* a, double* b, int* counter);
  // The last schedule point at or before (a, b) in the direction of the next step, with the
  // counter that keeps the following steps on the schedule.
  static void advanceFractionTo(double* a, double* b, int* counter);

  // target := a parts of A and b parts of B on the envelope's basis, normalised to one mole.
  bool mixAtFraction(Tank& target, const Tank& A, const Tank& B, double a, double b);
  // Between the two bases for a blend of a mixture of molecular weight M2 into one of M1;
  // nothing on the mole basis.
  void massToMoleFraction(double* w, double M1, double M2) const;
  void moleToMassFraction(double* x, double M1, double M2) const;
  // Records the cell's point with its fractions when its pressure lies in the window. A
  // saturation point of the branch being followed comes after the boundary points between it
  // and the last point of that branch where the straight line joining the two would stray
  // from the boundary. While the trace runs, the last point again is not recorded, and a point
  // on the trace's own earlier points is not recorded but ends the direction.
  bool recordFractionPoint(PVTCell& cell, double f, double i, double x);

  // Steps the pressure (down for d > 0, up otherwise) into the two-phase region, then searches
  // the saturation pressure of kind d; whether it was found.
  bool stepPressureToTwoPhase(PVTCell& cell, int d);
  // Moves the cell's FEED away from B until it splits, then brackets the boundary on the way
  // back to B; t1 and t2 (null allowed) receive its near and far fractions of B counted from
  // the FEED at entry.
  void enrichToTwoPhase(PVTCell& cell, const Tank& B, double* t1, double* t2);
  // Records (f, i), first filling a large pressure gap from the last point with boundary
  // points at evenly spaced log-pressures.
  void addPointFilled(PVTCell& cell, double f, double i);
  // The side of the boundary a saturated state lies on: +1 bubble (mostly liquid), -1 dew,
  // 0 for a state that is not split.
  static int boundarySide(const TPzSet& state);
  static int boundarySide(const PVTCell& cell);
  // From the cell toward far, the first boundary of the side given (any for 0): as
  // PVTCell::bracketBoundary, passing boundaries of the other side; t receives the position of
  // its near side.
  bool bracketSide(PVTCell& cell, TPzSet& far, int side, double* t);
  // A point at the middle composition on the single-phase side of the boundary.
  bool refineBoundary(PVTCell& cell, const TPzSet& other, double f1, double i1, double f2,
                      double i2);
  // A point between the cell and other, bracketed across the boundary near their middle.
  bool insertMidpoint(PVTCell& cell, const TPzSet& other, double f1, double i1, double f2,
                      double i2);

  // The critical point for recorded point i, one the saturation searches could not split:
  // where the K-value spreads of the split points around it meet, else the point itself.
  void criticalMixture(std::size_t i, double& f, double& j, Quantity& P) const;
  // Each point the saturation searches could not split, with split points around it, becomes
  // the critical point they place, so that the table shows the point the summary names.
  void settleCriticalPoints(PVTCell& cell);

  // Search counts of the last generation, for the benchmark.
  struct Counts {
    long saturationSearches = 0;
    long flashes = 0;
  };
  Counts counts;
  // A bound ended the last generation before the trace closed.
  bool cutShortLastTime() const { return !cutShortReasons.empty(); }

  PtrTo<Tank> feed;
  PtrTo<Tank> injectant;
  std::vector<Quantity> pressures;
  std::vector<double> feedFractions;
  std::vector<double> injectantFractions;
  Quantity lastPressure;
  Quantity cricondenbar;
  double lastFeedFraction = 0;
  double lastInjectantFraction = 0;
  double cricondenbarFeedFraction = 0;
  double cricondenbarInjectantFraction = 0;
  std::vector<int> plots;
  int passCount = 0;
  bool moleBasis = true;
  bool reverseUpward = false;

private:
  // Counting wrappers over the cell's calculations. A saturation search that ends on the
  // trivial solution counts as not found.
  bool saturation(PVTCell& cell, int kind, SaturationScan scan);
  bool dewPoint(PVTCell& cell, SaturationScan scan);
  void flash(PVTCell& cell);
  void setP(PVTCell& cell, double P);
  bool mix(PVTCell& cell, double f, double i);
  // Whether the target, saturated on the same side of the boundary as from, within the
  // window, can be reached from it along a steep stretch of the branch, which the pressure
  // steps of the gap filling follow.
  bool bridgesSteepStretch(const TPzSet& from, const TPzSet& target, bool saturated) const;
  // Whether the branch that the continuation left at the cell's saturation point (f, i) goes
  // on toward (fT, iT) rather than turning there; when it does, the cell is left at its
  // saturation point of kind d just beyond, whose fractions (fB, iB) receive. The probes
  // reach probe (in ln P) either side of the stop.
  bool branchGoesOn(PVTCell& cell, double f, double i, double fT, double iT, int d, double probe,
                    double* fB, double* iB);
  // Whether the two-phase stretch beside the cell's saturation point, a stop of branch d, in
  // its mixture is a thin lens: narrower than the probe of a branch going on, and one phase
  // again past it (not the tip of a thin single-phase tongue, two phases on both sides).
  // probe receives a depth (in ln P) within the stretch, halved until it fits.
  bool besideThinLens(PVTCell& cell, int d, double* probe);
  // Whether the boundary of kind d runs from the saturation point from, at (f0, i0), to the
  // cell's, at (f1, i1), on one side without a break: halving the step, each saturation point
  // searched from its near neighbour's pressure (or between the two neighbours'), down to
  // neighbours next to each other in pressure. To a point of the other side it runs only
  // through a critical point (meetsAtCriticalPoint).
  // Where it breaks (a turn the searches stepped over onto another leg), the cell is left at
  // the last point before the break, whose fractions (fL, iL) receive.
  bool joinsBranch(PVTCell& cell, const TPzSet& from, double f0, double i0, double f1,
                   double i1, int d, double* fL, double* iL);
  // Whether the boundary runs from the saturation point from, at (f0, i0), to the cell's on the
  // other side, at (f1, i1), through a critical point between them. Where it does not, the cell
  // is left at the last point of from's side found, whose fractions (fL, iL) receive.
  bool meetsAtCriticalPoint(PVTCell& cell, const TPzSet& from, double f0, double i0, double f1,
                            double i1, int d, double* fL, double* iL);
  // Whether the cell's mixture has a saturation point of kind d on the side given (bubble or
  // dew) next to P, within a probe's distance in ln P; the cell is left at its search's end.
  bool saturatedNear(PVTCell& cell, int d, int side, double P);
  // Whether the cell's mixture has a saturation point of the side given on the edge of a
  // two-phase lens next to P, within a probe's distance in ln P, where the lens is thinner than
  // a saturation search's steps and they pass it by; the cell is left at its search's end.
  bool lensEdgeNear(PVTCell& cell, int side, double P);
  // The saturation point of the cell's mixture between a pressure where it splits and one where
  // it does not, bracketed and then searched; the cell is left at the search's end.
  bool edgeBetween(PVTCell& cell, double inside, double outside);
  // From P, where the cell's mixture splits, the edge of its two-phase stretch the way given in
  // pressure (-1 down, 1 up) within a probe's distance in ln P, as edgeBetween.
  bool lensEdgeFrom(PVTCell& cell, int way, double P);
  // The last recorded point is at (f, i) and P within the closing tolerances.
  bool atLastPoint(double f, double i, double P) const;
  // The point (f, i) at P with liquid fraction L lies on the trace's own points: an earlier
  // point, a stretch it has followed, or back along its last step.
  bool backOnTrace(double f, double i, double P, double L) const;
  // Recorded point k is the point (f, i) at P with liquid fraction L.
  bool samePoint(std::size_t k, double f, double i, double P, double L) const;
  // The point (f, i) at P with liquid fraction L lies on the stretch between recorded points
  // k and k + 1.
  bool onStretch(std::size_t k, double f, double i, double P, double L) const;
  // The point (f, i) at P with liquid fraction L goes back along the step from recorded point
  // a to recorded point b, on the same side of the boundary: both its fraction and its
  // pressure turn round.
  bool stepsBack(std::size_t a, std::size_t b, double f, double i, double P, double L) const;
  // The trace is still turning at the end of the stretch from recorded point k to k + 1 (every
  // point since lies within the stretch's length of its end and its pressure), and the point
  // (f, i) at P leaves the last one otherwise than back along that stretch.
  bool turningFrom(std::size_t k, double f, double i, double P) const;

  // The trace came back onto its own points (an earlier point, a stretch it has followed, or
  // back along its last step), first at these fractions.
  bool retraced = false;
  double retracedFeedFraction = 0;
  double retracedInjectantFraction = 0;
  // The closing of the loop records the first point again on purpose.
  bool closingLoop = false;
  // The trace's loop runs: the points recorded are checked against those before.
  bool tracing = false;
  // "near x mole fraction injectant" (or mass, or feed): where a note on the trace points, by
  // the smaller of the point's two fractions.
  std::string placeOnLine(double f, double i) const;
  // Warns that the trace came back onto its own points, near where it did.
  void noteRetrace();
  // Warns where a mixture of the schedule that splits, given by its injectant fraction, lies
  // outside the fractions the trace reached: the boundary enclosing it was never followed.
  void noteMissedMixtures(const std::vector<double>& splitting);
  // Warns where neighbouring points of one side at one composition jump in pressure.
  void noteJumps();
  // The cricondenbar is the highest saturation pressure on the mixing line, also where the
  // trace missed it: below the scan's highest saturation pressure, the highest between that
  // mixture's neighbours iBelow and iAbove on the schedule.
  void completeCricondenbar(PVTCell& cell, double highest, double iBelow, double iAbove);
  // Turns the records from index from to the end round; the first of them follows a gap.
  void reverseRecords(std::size_t from);
  // The first record after a gap in the loop (0 without one).
  std::size_t gapRow = 0;
  // The first of the records before end that run back from end - 1 on one side of the boundary
  // (liquid or not) within a stretch's band of P in pressure, not across the gap: the edge the
  // trace came along to a turn at P.
  std::size_t bandRunStart(std::size_t end, bool liquid, double P) const;
  // The records [first, end) of the edge along which the trace came to the end of a thin lens,
  // beside which it turned onto the other edge, nearer than a stretch tells apart.
  std::size_t lensEdgeFirst = 0, lensEdgeEnd = 0;

  void writePlots(OutputSet& out, OutputSet& figures, const Table& table, const Table& bubble,
                  const Table& dew, double localMax, const Units* yUnit, const Quantity& T);

  // The flags the refinements and the trace share.
  bool singlePhaseSinceAnchor = false;
  bool lastRecordSinglePhase = false;

  // The saturation branch the trace follows (+1 upper, -1 lower), and the one the last point
  // was recorded on.
  int branch = -1;
  int lastBranch = 0;
  // Records the saturation points at the middle fraction between two points of the branch,
  // (f1, i1, P1) and (f2, i2, P2), where the boundary strays from the line joining them, each
  // half first; the cell is left where the searches put it.
  void fillChord(PVTCell& cell, double f1, double i1, double P1, double f2, double i2,
                 double P2, int depth);
  bool fillingChord = false;
  // The gap filling follows a steep stretch of a branch (bridgesSteepStretch) by its pressure
  // steps alone.
  bool steepStretch = false;
};

// The injectant fraction within which a step of the report counts as short (2^-25).
extern const double pxShortStep;

// The molecular weight of a mixture: total mass over total moles, 0 without moles.
double mixtureMolecularWeight(const Tank& mixture);
