#pragma once
// Phase envelopes: the saturation boundary of a fluid traced point by point with the workspace's
// calculation cell, then reported. The base holds what every envelope shares: the per-point
// result vectors, the run sequence (problem scope, title, generation, report), the preparation
// and restoration of the cell, and the recording of one boundary point. A subclass supplies
// generate (the tracing) and report, and may add per-point vectors, a title and plot choices of
// its own (its own keyword table searched before the base's, which holds "ID").
//
// An envelope is made when its command is read and lives as long as the recorded command; it is
// reset and run in every evaluation, but traces and reports only in the final one.

#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "base/Units.h"
#include "input/Key_User.h"
#include "report/Row.h"
#include "report/TableHead.h"

class Command;
class EOSLab;
class PVTCell;
class Reader;
class Tank;
class TPzSet;
class Writer;

class Envelope : public virtual Key_User {
public:
  Envelope();
  ~Envelope() override;
  Envelope(const Envelope&) = delete;
  Envelope& operator=(const Envelope&) = delete;

  // Counts the envelope and reads its block of sub-keywords (global keywords allowed).
  void read(Command& command, EOSLab& workspace, Reader& reader);
  // Before every evaluation: counter 0, sub-commands reset, results emptied.
  virtual void reset(Command& command, EOSLab& workspace, Writer& writer);
  // Every evaluation: sub-commands, count; in the final evaluation scope, title, generate,
  // report.
  void run(Command& command, EOSLab& workspace, Writer& writer);
  // The title used when no ID was given.
  virtual std::string getTitle() const;
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // Components counted as distinct: present, and differing from the first present one in a
  // critical property, a modifier or by a non-zero interaction parameter with it. 1 means the
  // fluid behaves as one pure component.
  static int countDistinctComponents(const Tank& mixture);
  // Saves the cell (first call only), prepares its streams, sets the tracing's policies and
  // the pressure window. False when the envelope cannot be generated.
  bool prepare(PVTCell& cell, Command& command, Writer& writer);
  virtual bool prepareStreams(PVTCell& cell);
  virtual void generate(Command& command, EOSLab& workspace, Writer& writer);
  // Records the cell's point with the vapour fraction x for a single-phase cell; false when
  // the point is not recorded (a single-phase point after a single-phase point).
  virtual bool recordPoint(PVTCell& cell, double x);
  virtual void report(Command& command, EOSLab& workspace, Writer& writer);
  // The policies and the cell state the first prepare found.
  void restoreState(PVTCell& cell);
  // The number of even steps in ln P that a gap between two recorded pressures needs: the
  // allowed ratio per step is 1.05 around 1000 bar and widens away from it (to 1.5 above and
  // 4 below), set by the higher of the two.
  static int gapSteps(double lnLast, double lnNew);
  // The top of a plot's pressure axis for a positive shown value: rounded up to 1, 1.2, a
  // multiple of one half up to 5, or an integer, times its power of ten, with one decimal in
  // scientific notation ("1.5e+04"); "*" when the value is not positive and finite.
  static std::string axisTop(double shown);
  // A saturation search that ended on the trivial solution (one phase, every K-value 1) found
  // no saturation point: recorded, it would read as a critical point.
  static bool endedOnTrivialSolution(const PVTCell& cell);

  // Recorded point i is one the saturation searches could not split: one phase, with its two
  // Z-factors equal.
  bool unsplit(std::size_t i) const;
  // The phases of recorded point i are distinct: their K-values or their Z-factors spread.
  bool distinctPhases(std::size_t i) const;
  // Recorded points k and i both split, with the extreme K-values of one the reciprocals of
  // the other's: the phases swapped their roles in between.
  bool kValuesInverted(std::size_t k, std::size_t i) const;
  // The Z-factor of the phases mixed in their proportions changed from recorded point k to
  // recorded point i as far as the phases' Z-factors must differ to be distinct: a phase
  // appeared or vanished in between.
  bool mixedZChanged(std::size_t k, std::size_t i) const;

  // Where the boundary turns from dew points to bubble points around recorded point c, the
  // point the saturation searches could not split: weights over neighbouring split points that
  // place the critical point where their ln K spreads, signed by side, meet. Up to four
  // points, the two nearest resolved ones on each side, interpolated in the signed spread;
  // else the two next to c when both are close to it in spread; else none (count 0).
  struct CriticalWeights {
    std::size_t index[4] = {0, 0, 0, 0};
    double weight[4] = {0, 0, 0, 0};
    int count = 0;
  };
  CriticalWeights criticalWeights(std::size_t c) const;
  // The record of point i becomes the cell's state as a critical point: the feed flashed as
  // one phase, which both phase columns show, and every K-value 1.
  void recordCriticalPoint(std::size_t i, PVTCell& cell);

  // The cell holds one phase: phase state 0 and the two phase classes not of opposite kinds.
  static bool isSinglePhase(const PVTCell& cell);
  static bool isSinglePhase(const TPzSet& state);

  // Envelopes of the evaluation so far; numbers the reports.
  static int envelopeCount;

  std::string id;
  std::vector<double> liquidFractions;
  std::vector<double> vaporFractions;
  std::vector<double> liquidZFactors;
  std::vector<double> gasZFactors;
  std::vector<double> liquidMolecularWeights;
  std::vector<double> gasMolecularWeights;
  std::vector<double> lnKMin;
  std::vector<double> lnKMax;
  std::vector<int> phaseCodes;
  PtrTo<TPzSet> preparedState;
  PtrTo<TPzSet> lastPointState;
  int savedPolicies[3] = {4, 1, 1};
  Quantity windowLow;   // [Pa], with the unit it was rounded in
  Quantity windowHigh;  // [Pa]
  bool vaporPressureCurve = false;

protected:
  void clearResults();
  // Notes that a bound ended the trace early; the report gives it as a warning.
  void cutShort(const std::string& reason);
  // Reports the per-problem list under the subject, with or without plots. The run silences
  // warnings, and the searches' own warnings are the expected ends of the trace's marches; a
  // trace cut short by a bound still says so, alone when nothing worse happened.
  void reportProblems(Command& command, EOSLab& workspace, Writer& writer,
                      const std::string& subject);
  // Why bounds ended the last generation early.
  std::vector<std::string> cutShortReasons;
};

// The row record of envelope result tables.
struct EnvRow : Row {
  double temperature = 0;  // [K]
  double moleFractionFeed = 0;
  double moleFractionInjectant = 0;
  double massFractionFeed = 0;
  double massFractionInjectant = 0;
  double saturationPressure = 0;  // [Pa]
  double liquidMoleFraction = 0;
  double liquidZFactor = 0;
  double gasZFactor = 0;
  double liquidMolecularWeight = 0;
  double gasMolecularWeight = 0;
  double liquidDensity = 0;  // [kg/m3]
  double gasDensity = 0;     // [kg/m3]
  double kRatio = 0;
  int phases = 0;
};

template <class T>
class EnvCol : public TableHead<T> {
public:
  using TableHead<T>::TableHead;
};

// The headings of envelope result tables, built before the program starts.
struct EnvelopeColumns {
  EnvCol<double> temperature;
  EnvCol<double> moleFractionInjectant;
  EnvCol<double> massFractionInjectant;
  EnvCol<double> moleFractionFeed;
  EnvCol<double> massFractionFeed;
  EnvCol<double> saturationPressure;
  EnvCol<double> liquidMoleFraction;
  EnvCol<double> liquidZFactor;
  EnvCol<double> gasZFactor;
  EnvCol<double> liquidMolecularWeight;
  EnvCol<double> gasMolecularWeight;
  EnvCol<double> liquidDensity;
  EnvCol<double> gasDensity;
  EnvCol<double> kRatio;
  EnvCol<int> phases;

  static const EnvelopeColumns& get();
};
