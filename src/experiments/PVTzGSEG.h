#pragma once
// The gravitational segregation experiment: samples measured at several depths of one column,
// and often the gas-oil contact seen in the logs, compared with the column the segregation model
// grades from the reference sample in the workspace's cell. The run grades the fluid to every
// sampled depth (upward from the reference first, then downward), stops at every gas-oil
// contact met on the way and records it as a row of its own, finds each depth's saturation
// point and the depth where a bubble point turns into a dew point, and labels every depth with
// its fluid zone.
//
// Regressions fit the damping factor and the plus-fraction properties on it, so every evaluation
// gives the same number of residuals whether or not a contact is found.

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "eos/CriticalCrossing.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "experiments/PVTzEXPA.h"

class ExpTable;
class TPzSet;

class PVTzGSEG : public PVTzEXPA {
public:
  struct DepthEntry {
    double depth;  // [m]; unset for a row without one
    std::int32_t row;
  };
  // Equal depths keep the order in which they were added.
  using DepthIndex = std::multimap<double, std::int32_t>;
  using DepthList = std::list<DepthEntry>;

  // The six saved cell states of a run: st0 the reference, st1 where the latest move started,
  // st2 the previous depth, st3 the current depth, st4 its saturation state, st5 the table's
  // last row.
  struct States {
    explicit States(PVTCell& cell);
    std::vector<TPzSet> st;
  };

  static const char* const phaseLabels[6];

  PVTzGSEG();
  explicit PVTzGSEG(EOSLab* commandOwner);
  ~PVTzGSEG() override;

  // The expansion block, a "Fluid Zone" column, and the depth of every row.
  void read(Command& cmd, EOSLab* owner, Reader& r) override;
  void run(Command& cmd, EOSLab* owner, Writer& w) override;
  // GOC and DAMP, then the expansion sub-keywords and ID.
  CmdKey* findKeyword(const std::string& word) override;
  const HeadingDictionary* getQuantityDictionary() override;
  const std::string& getTitle() override;
  // Nothing leaves the cell: every after-removal saturation field is the before-removal one.
  void computeSaturationAfterRemoval(EOSLab* owner, ExptData& record,
                                     const ExptData& columnIndex) override;

  // After the block: a table that starts with a heading of this experiment other than DEPTH is
  // an ERROR that says so, and its lines are dropped.
  void rejectTableWithoutDepth(Reader& reader);
  // GOC [depth] then WT n any number of times.
  virtual void readGOC(Reader& reader);
  // DAMP number in [0, 1] (clears a damping variable) or the name of a regression variable.
  virtual void readDamping(Reader& reader);

  // Moves the cell to the target depth; false when the move stopped at a gas-oil contact (the
  // cell and st3 then hold the contact state).
  virtual bool findContact(double target, double vprev, double prodPrev, PVTCell& cell,
                           States& states, double& vflag, bool detect);
  // Between the previous depth (st2) and the cell, the depth where the saturation point changes
  // type; true when found (the cell and st3 then hold the state there).
  virtual bool evaluateContactFunction(PVTCell& cell, States& states, double& vflag,
                                       double& satflag);
  // The saturation point of the cell's fluid at its depth; the cell's pressure is put back.
  virtual bool solveSaturationBracketed(PVTCell& cell, Quantity& psat, Quantity& pdew,
                                        double& flag, double& satflag, States* states,
                                        bool keepMessages);
  virtual int computeBasisAmount(PVTCell& cell, ExptData& record);
  virtual void describePhases(const TPzSet& state, std::string& label);
  // A measured row into its place; a located contact inserted between the rows it lies between.
  virtual void storeStageRow(const ExptData& record, DepthList& list, ExpTable& table,
                             std::vector<double>& rowWeights, bool upwardSweep);
  // The gas-oil contact graded from a saved state; unset when none was found.
  virtual Quantity segregateToDepth(PVTCell& cell, const TPzSet& start);
  // Gas found below oil becomes oil over tar.
  virtual void labelZones(DepthList& list, ExpTable& table);
  // The measured saturation quantities of a depth; false when the cell must go back to st3.
  // An operation of its own: the expansion's stage hook takes no saved states.
  using PVTzEXPA::solveStageEquilibrium;
  virtual bool solveStageEquilibrium(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                     States& states);

  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();
  static const AnyColHead& depthHeading();
  static const AnyColHead& fluidZoneHeading();

  EOSLab* owner = nullptr;
  DepthIndex depthIndex;
  DepthList depthList;
  Quantity measuredContactDepth;
  double contactWeight = 1.0;
  double dampingFactor = 1.0;
  std::int32_t contactGiven = 0;
  std::int32_t dampingVariable = -1;

  // Diagnostics for the benchmark: segregation steps and saturation searches of the last run.
  long segregationCalls = 0;
  long saturationSearches = 0;

private:
  // One segregation step with stability tests suspended, the policies put back after it.
  double segregateStep(PVTCell& cell, double dh, int initPolicy, const PVTCell::Policies& kept);
  // The distance between the phases at the saturation point of the cell's fluid, negative at a
  // dew point (for a fluid of one component ln(P/Psat): negative below its vapour pressure);
  // found tells whether there was one (the value is then a negative constant).
  double contactFunction(PVTCell& cell, bool& found);
  // The crossing through a critical point whose band (CriticalCrossing) holds the state from,
  // by moves x upward from it, each saved into reached; value is the contact function of the
  // last state moved to, the crossing when it was located.
  CriticalCrossing::Outcome crossingFrom(PVTCell& cell, const TPzSet& from, TPzSet& reached,
                                         double x0, CriticalCrossing::Point lower,
                                         CriticalCrossing::Point upper, double& value,
                                         bool& found);
  // The crossing near a depth whose fluid lies in its band, located once from the depth's
  // state: false when there is none to locate. The cell is put back.
  bool crossingNear(PVTCell& cell, const TPzSet& band);

  // The crossing through a critical point last located from a depth in its band: the state
  // there, the depth [m] it was located from, and whether that depth lies on its gas side.
  std::optional<TPzSet> crossing;
  double crossingBand = 0;
  bool crossingGasSide = false;
};
