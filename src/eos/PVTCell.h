#pragma once
// The calculation cell: where a fluid, a temperature, a pressure and a depth meet the current
// characterisation, and where every phase calculation leaves its results. Each calculation
// prepares the cell's streams, makes one solver over the cell, runs one solver entry and drops
// the solver; whatever a calculation leaves here is the start of the next one.
//
// Units: temperature [K], pressure [Pa], depth [m], each with the unit it is shown in. The five
// mixtures and the message list are shared with the owner (the workspace, or a process stage).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/PtrTo.h"
#include "base/Units.h"
#include "eos/PhaseRecord.h"
#include "eos/SaturationScan.h"

class Charzation;
class EOSolver;
class OutputSet;
class Tank;
class TPzSet;
class Writer;

class PVTCell {
public:
  // The solver policies the cell hands to each solver it makes.
  struct Policies {
    int INIT2;
    int TEST1;
    int TEST2;
  };

  // Conditions read 0 in the default unit of their kind; no characterisation.
  PVTCell(PtrTo<Tank> feed, PtrTo<Tank> eql, PtrTo<Tank> eqv, PtrTo<Tank> nfl, PtrTo<Tank> nfv,
          PtrTo<ErrorList> errorList);
  // A cell of its own: the copy holds copies of the five mixtures (so that its results never
  // overwrite the source's), shares the message list (its problems belong to whoever runs it)
  // and the characterisation (not owned by either).
  PVTCell(const PVTCell& src);
  PVTCell& operator=(const PVTCell&) = delete;
  ~PVTCell();

  // Null allowed. Sizes the work vectors to the component count and forgets K-values and phase
  // state; the mixtures are rebound by the next calculation.
  void setCharacterization(Charzation* c);

  // An unset value keeps the cell's value; a unit given changes how it is shown.
  PVTCell& setTemperature(const Quantity& T);
  PVTCell& setPressure(const Quantity& P);
  PVTCell& setDepth(const Quantity& depth);

  // Copies n values (nothing when n is 0) and finds the components with the smallest and the
  // largest ln K: the first of equal smallest, the last of equal largest.
  PVTCell& setLnKValues(const double* values);
  PVTCell& setLnKValues(const std::vector<double>& values);

  // Everything a snapshot holds; the characterisation, policies, K and counters stay.
  PVTCell& saveState(TPzSet& set);
  PVTCell& loadState(const TPzSet& set);

  // Checks and brings the streams into the state the solver expects. False when the
  // calculation may not go on (a level-3 message has been added).
  bool prepareStreams();
  // Converts the stream to the cell's characterisation, clips negative amounts and normalises to
  // one mole; total (when given) receives the total moles after clipping, before normalising.
  // name is the stream's word in the messages ("feed", "bounding", "injection"). Without a
  // characterisation nothing is touched and the level-3 message of prepareStreams is added.
  bool cleanStream(Tank& stream, const std::string& name, double* total);
  DynPtr<EOSolver> makeSolver();

  // Sets INIT2 to 3 (0 when one phase is held) and both stability levels to 0; returns the
  // policies before, for the caller to put back.
  Policies suspendStabilityTests();
  // The third-phase messages at the cell's third-phase level; records the kind in any case.
  void reportThirdPhase(int kind, double liquidTimesVapourFraction);

  // Calculations: each runs one solver entry over the prepared streams. A calculation that
  // cannot start leaves the cell's results as they were; the bool forms then return false.
  PVTCell& flash();
  PVTCell& kValueFlash();
  // kind +1 the saturation pressure, -1 the dew-point pressure.
  bool saturationPressure(int kind, SaturationScan scan = SaturationScan::whenMissed);
  bool dewPointPressure(SaturationScan scan = SaturationScan::whenMissed);
  bool convergencePressure();
  PVTCell& vaporPressure();
  PVTCell& pseudoCriticalTemperature();
  PVTCell& averageCriticalTemperature();
  PVTCell& gibbsScan(Writer& writer, const std::string& title, Tank* injectant, int points);
  PVTCell& tangentDistance(Writer& writer, const std::string& title, Tank* injectant, int points);

  // Moves the fluid by the elevation change dh [m, positive upward] through a gravitationally
  // segregated column, crossing gas-oil contacts on the way (gas above, oil below) or stopping
  // at the first one with stopAtContact; the depth changes by -dh. dh returns the change
  // travelled (0 when the move could not start). initPolicy is the INIT2 under which the
  // flashes of the move start; damping in [0, 1]. A contact is where the column turns from oil
  // to gas, saturated there or through a critical point; a move with stopsAtCriticalPoints false
  // stops at saturated contacts only (the segregation experiment locates the others between its
  // samples itself).
  PVTCell& segregate(double* dh, bool stopAtContact, int initPolicy, double damping,
                     bool stopsAtCriticalPoints = true);
  // The distance between the saturated phases NFL and NFV that scales a column's contact
  // function, so that it also vanishes where the column turns from oil to gas through a
  // critical point: the sum of |y_i - x_i| over the components the feed holds. A fluid of one
  // component has no such point and its phases never differ in composition: 1.
  double contactDistance() const;
  // The saturation point of kind (+1 the saturation point, -1 the dew point) of a fluid that is
  // one phase at the pressure P [Pa]: search runs the search of a kind from the pressure the
  // cell holds. A search may collapse onto the fluid itself, its incipient phase the fluid, at
  // any pressure; such an end is taken only from a search started at P, where a stand-alone
  // search of the fluid at its state starts, and only at or below P, as the point of a fluid
  // whose saturated phases cannot be told apart (around a crossing through a critical point).
  // Otherwise the search runs again from P. The cell is left at the last search's end; false
  // when neither found a point of the fluid's own.
  bool saturationOfOnePhase(int kind, double P, const std::function<bool(int)>& search);
  // From the cell's state as the reference sample, the depth of the gas-oil contact of the
  // graded column; the cell is left at the contact. True when found, and for a reference that
  // is itself two-phase or saturated.
  // A move or a search that would end outside the program's range (a pressure outside
  // SolverLimits' window, a depth or composition that is no finite number) is not made: the
  // cell keeps the state it had, and a level-3 message says why.
  bool findGasOilContact(double damping);

  // Back to a snapshot with K-values, root choices and messages consistent with it: flashes
  // from the snapshot's ln K without stability tests, then reloads the snapshot exactly.
  PVTCell& restoreState(const TPzSet& snapshot);

  // Boundary and saturation searches between the cell (the near end) and a snapshot (the far
  // end) that may differ in temperature, pressure and feed. Temperatures and pressures are
  // bisected by their geometric means, feeds by mixing the two ends half and half; the far
  // feed is cleaned as the "bounding" stream. Third-phase messages are off while a search runs
  // and the cell's level is back at its entry value whichever way the search ends. Every search
  // is bounded; reaching a bound is a warning and a failure.

  // Any of the six phase-identity codes (root code and phase class of the three records) has
  // changed sign against the snapshot.
  bool hasFlippedPhases(const TPzSet& snapshot) const;
  // Another phase state, third-phase kind, overall root sign or K-value spread than the
  // snapshot's.
  bool hasChangedFrom(const TPzSet& snapshot) const;
  // Whether the cell still lies on the same phase branch as each of the two ends.
  void compareBranches(const TPzSet& nearEnd, const TPzSet& farEnd, bool& sameAsNear,
                       bool& sameAsFar) const;
  // True when a continuation must stop between the snapshot and the cell: the classes of the
  // last search's ends differ, the phase behaviour changed, or the pressure moved too far.
  bool stopsContinuation(const TPzSet& snapshot, int classNear, int classFar) const;

  // The temperature at which the saturation pressure (kind >= 0) or the dew-point pressure
  // (kind < 0) equals the cell's pressure: a secant on 1/T against ln Psat.
  bool saturationTemperature(int kind);
  // Bisects between the cell and far. 1: a boundary is bracketed, the cell holding its near
  // side and bound its far side, fracNear and fracFar (when given) their positions from the
  // cell (0) to far (1); 0: none found, or a calculation failed. far becomes the flashed far end.
  int findBoundary(TPzSet& far, TPzSet& bound, double* fracNear, double* fracFar);
  // Walks from the cell toward target, boundary by boundary, to the first one of interest:
  // 2 two-phase to one phase, 1 one phase to two-phase, -1 a liquid-like to vapour-like change
  // of one phase, 0 none before target (the cell back at its entry state, fractions 0 and 1).
  // target becomes the far side of the last bracket; fractions are measured from the cell.
  int bracketBoundary(TPzSet& target, double* fracA, double* fracB);
  // Follows the saturation curve of the kind (+1, -1) from the cell toward the target's
  // temperature and feed. nearFound and farFound say whether a saturation pressure exists at
  // either end (null: it does) and are updated; a negative pressureGuess [Pa] starts each
  // search from the pressure of an end that has one. fracA and fracB (in and out, null
  // allowed) position the near and far sides found.
  bool continueBoundary(TPzSet& target, bool* nearFound, bool* farFound,
                        const Quantity& pressureGuess, int kind, double* fracA, double* fracB);
  // Along the path from the cell to the target's pressure and feed, the temperature at which
  // the fluid leaves the two-phase region, searched in a window around the cell's temperature
  // that widens toward farTemperature [K] (null: the target's temperature).
  bool saturationTemperatureBetween(TPzSet& target, double* farTemperature);
  // Along the path from the cell's temperature and pressure to the target's, the mixing
  // fraction of streamB in streamA at which the mixture is saturated; fracA and fracB come in
  // as a bracket and go out as the near and far saturated fractions.
  bool saturatedComposition(TPzSet& target, Tank& streamA, Tank& streamB, double* fracA,
                            double* fracB);

  // The flash report: title underlined with ruleChar, conditions, component table and phase
  // properties. showFeedAmount 0 prints 1 for the overall relative moles.
  void printFlash(OutputSet& out, const std::string& title, int showFeedAmount,
                  char ruleChar) const;

  Charzation* characterization = nullptr;  // not owned
  PtrTo<ErrorList> errorList;
  PtrTo<Tank> feed, eql, eqv, nfl, nfv;
  Quantity temperature;  // [K]
  Quantity pressure;     // [Pa]
  Quantity depth;        // [m], downward
  PhaseRecord overall, liquid, vapour;
  std::vector<double> overallComposition;  // the solver's mole fractions of the feed
  std::vector<double> lnK, K;
  double feedAmount = 1;  // relative moles of the feed, scaled as the feed is cleaned
  std::int32_t n = 0;
  // 0 one phase; 1 negative flash (NFL and NFV hold the two sides); 2 two phases; 3 two phases
  // with a third indicated.
  std::int32_t phaseState = 0;
  std::int32_t minKIndex = 0, maxKIndex = 0;
  std::int32_t thirdPhaseKind = 0;  // 0 none, 1 lighter, 2 intermediate, 3 heavier
  std::int32_t splitCount = 0;
  std::int32_t INIT2 = 4;
  std::int32_t TEST1 = 1;
  std::int32_t TEST2 = 1;
  std::int32_t thirdPhaseLevel = 1;  // 0 silent, 1 warnings, 2 errors, 3 fatal

private:
  // The frame every calculation shares: nothing is calculated when the streams are refused, and
  // the solver lives only for the one entry.
  template <class Entry>
  bool runSolver(Entry&& entry);

  // The stream conversion, clipping and normalisation; false when the stream could not be
  // cleaned (unconvertible or empty).
  bool cleanStreamContents(Tank& stream, const std::string& name, double* total);
  // The search of findGasOilContact, which leaves the cell wherever it stopped.
  bool searchGasOilContact(double damping);
  // A move of segregate that stops at a contact and travelled its whole change dh from the
  // one-phase state start to a one-phase state on the other side of the contact (oil to gas, or
  // gas to oil, as their saturation points tell) crossed the contact between them: the cell is
  // left at the contact, holding the saturated fluid of the side it came from (at a crossing
  // through a critical point, with criticalPoints, the fluid there as of that side), and the
  // change to it is returned. Without a contact between them the cell stays at the end of the
  // move and dh is returned.
  double stopAtCrossedContact(EOSolver& s, const TPzSet& start, double dh, double damping,
                              bool criticalPoints);
};
