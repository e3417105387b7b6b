#pragma once
// The expansion experiment: a laboratory cell taken through the stages of its measured-data table
// (temperature, pressure, optionally a cumulative amount of the workspace's injection mixture),
// constant composition expansion and swelling. It is the base of the depletion experiments,
// which differ only in their title and in how much of each phase leaves the cell at a stage
// (computeRemovalFractions).
//
// A run starts from the workspace cell's fluid and conditions, finds the initial state (and the
// saturation pressure when asked), then per stage injects, equilibrates, records the stage
// before removal, removes, records it after removal, and writes the calculated stage into a
// measured-versus-calculated table. The stage hooks are the virtual operations from
// computeBasisFactors to computeSaturationAfterRemoval.
//
// Names in the stored-fluid columns of the table receive the stage fluids: the mixture of that
// name, or a collector of that name for the phase fluids.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/Units.h"
#include "experiments/ExptData.h"
#include "experiments/PVTzExpt.h"
#include "input/Keyword.h"

class ErrorList;
class OutputSet;
class PVTCell;
class Tank;

class PVTzEXPA : public PVTzExpt {
public:
  using NameSet = std::set<std::string, KeywordLess>;

  // Indexed by saturationKind and by the kind of the initial state a run finds.
  static const char* const stateKindNames[6];

  PVTzEXPA();
  ~PVTzEXPA() override;

  // The block (PVTzExpt::read), then the stored-fluid names of every row checked and declared;
  // their problems in one box headed "Input not valid for experiment N.".
  void read(Command& cmd, EOSLab* owner, Reader& r) override;
  // The whole experiment; its report on the writer's output-only set.
  void run(Command& cmd, EOSLab* owner, Writer& w) override;
  // The expansion sub-keywords, then "ID".
  CmdKey* findKeyword(const std::string& word) override;

  // BAS amount with a unit of moles, mass or volume.
  virtual void setBasis(Reader& reader);
  // SATP/BUBP/DEWP [pressure] then WT number and GUESS pressure in any order; kind 1, 2 or 3.
  virtual void setSaturation(Reader& reader, int kind);
  virtual const std::string& getTitle();
  // One stored-fluid name of a row, checked while the input is read: a collector's
  // characterisation, a reserved name, a repeat within the row; a valid name not naming a
  // collector is declared as a workspace mixture.
  virtual void storeFluid(int stage, const std::string& name, EOSLab* owner,
                          const NameSet& reserved, NameSet& rowNames, ErrorList& problems,
                          bool collectorAllowed);
  // At run time: the fluid into the collector of that name (kind 0 EQL, 1 NFL, 2 EQV, 3 NFV) or
  // into the mixture of that name (also for kind -1, the cell's feed). Reserved names were
  // refused while reading and are never filled.
  virtual void storeStageFluid(int stage, const std::string& name, Tank& fluid, EOSLab* owner,
                               int kind);
  // The reference moles, mass and volume of the basis from the cell's initial state; returns
  // the basis kind.
  virtual int computeBasisFactors(PVTCell& cell);
  // The cumulative injection the row asks for [kmol] or [kg]: the leftmost injection column
  // with a value wins.
  virtual void computeInjection(const ExptData& row, const ExptData& columnIndex, double& moles,
                                double& mass);
  virtual void recordBeforeRemoval(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                   bool equilibriumPhases);
  // Expansion keeps everything.
  virtual void computeRemovalFractions(const ExptData& record);
  virtual void recordAfterRemoval(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                  bool unused);
  // The before-removal saturation columns, in column order; true when the cell already holds
  // the stage's state.
  virtual bool solveStageEquilibrium(EOSLab* owner, ExptData& record, const ExptData& columnIndex,
                                     bool unused);
  virtual void computeSaturationAfterRemoval(EOSLab* owner, ExptData& record,
                                             const ExptData& columnIndex);

  // The expansion sub-keywords (SATP, BUBP, DEWP, BAS).
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();
  // WT, WGT, WGH... or WEIG...: the word before a comparison's weight.
  static bool isWeightWord(const std::string& word);
  // A measured value on the rest of the line, then its weight after a weight word: a value sets
  // measured, a unit alone only its unit. Another word goes to otherWord when there is one,
  // which returns whether it took the word; the first word nobody takes is left unread.
  static void readMeasuredAndWeight(Reader& reader, Quantity& measured,
                                    const std::string& kindName, const UnitList& units,
                                    double& weight,
                                    const std::function<bool(const std::string&)>& otherWord = {});
  // The numbered title with the ID (the title of the class without one), underlined.
  void writeTitle(OutputSet& out, const std::string& scopeTitle);
  // A ratio over a phase of nothing is no number: every such value of the table's double
  // columns becomes a failed value.
  void markNonFiniteFailed(ExptData& record) const;
  // FEED, and names beginning with TANK, MOLE, MASS, TMOLE, TMASS, EQL, EQV, NFL, NFV or INJ.
  static const NameSet& reservedNames();

  // The upper saturation point of the cell's fluid at one temperature. A single phase of the
  // fluid is labelled by it: at and above it by its kind, below it as the gas below the lower
  // dew point.
  struct SaturationPoint {
    double temperature = 0;    // [K]
    bool found = false;
    double pressure = 0;       // [Pa]
    double vapourLike = 1;     // 1 a dew point (gas above it), 0 a bubble point (liquid above it)
    double lowerDewPoint = -1; // [Pa]; -1 not searched yet, 0 none found
  };
  // The points found during a run for the fluid the cell holds, one per temperature; forgotten
  // when the fluid changes (an injection, a removal that changes its composition).
  std::vector<SaturationPoint> fluidSaturations;

  double referenceMoles = 0;   // [kmol]
  double referenceMass = 0;    // [kg]
  double referenceVolume = 0;  // [m3]
  double inverseReferenceMoles = 0;
  double inverseReferenceMass = 0;
  double inverseReferenceVolume = 0;
  double liquidKept = 1;
  double gasKept = 1;
  double liquidRemoved = 0;
  double gasRemoved = 0;
  Quantity measuredSaturationPressure;
  Quantity guessPressure;
  Quantity basis;
  double saturationWeight = 1.0;
  std::int32_t saturationKind = 0;  // 0 none, 1 saturation point, 2 bubble point, 3 dew point
  std::int32_t basisKind = 0;       // 0 moles, 1 mass, 2 volume
};

// The depletion experiments: PVTzEXPA with their own title and removal rule. The constant
// depletions remove enough of one phase to bring the cell back to the reference volume
// (CVD), moles (CMD) or mass (CWD).
#define MARLOVENT_DEPLETION_CLASS(Class)                                     \
  class Class : public PVTzEXPA {                                            \
  public:                                                                    \
    ~Class() override;                                                       \
    const std::string& getTitle() override;                                  \
    void computeRemovalFractions(const ExptData& record) override;           \
  };
MARLOVENT_DEPLETION_CLASS(PVTzDFLG)
MARLOVENT_DEPLETION_CLASS(PVTzDFLL)
MARLOVENT_DEPLETION_CLASS(PVTzCVDG)
MARLOVENT_DEPLETION_CLASS(PVTzCVDL)
MARLOVENT_DEPLETION_CLASS(PVTzCMDG)
MARLOVENT_DEPLETION_CLASS(PVTzCMDL)
MARLOVENT_DEPLETION_CLASS(PVTzCWDG)
MARLOVENT_DEPLETION_CLASS(PVTzCWDL)
#undef MARLOVENT_DEPLETION_CLASS

// The constant-depletion rules over one measure: L and G the liquid's and gas's amounts before
// removal, S the reference amount. Sets the kept fractions of the experiment.
void keepGasForm(PVTzEXPA& experiment, double L, double G, double S);
void keepLiquidForm(PVTzEXPA& experiment, double L, double G, double S);
