#pragma once
// The solver entries that look for a boundary rather than split at given conditions: the
// saturation and dew-point pressure search with its Newton iteration on ln K and ln P, the
// vapour-pressure step of a one-component feed, the convergence-pressure march, and the split
// of a feed with given K-values. It works on one EOSolver (the solver's fields are its state)
// and borrows the flash's stability tests and phase split; it lives no longer than the entry
// that made it.
//
// Every search and iteration is bounded; reaching a bound adds a message and the entry reports
// failure.
//
// Units: pressures [Pa], temperatures [K].

#include <string>

#include "eos/EOSolver.h"
#include "eos/TwoPhaseFlash.h"

class SaturationSolver {
public:
  explicit SaturationSolver(EOSolver& solver);
  SaturationSolver(const SaturationSolver&) = delete;
  SaturationSolver& operator=(const SaturationSolver&) = delete;

  // kind +1 the saturation pressure (upper boundary of the two-phase region), -1 the dew-point
  // pressure (lower boundary). The overall composition record must exist with the feed's
  // composition. Leaves the pressure found in the cell with the feed and its incipient phase;
  // true when a two-phase pressure was met. scan says whether a search that met none looks
  // for one with findTwoPhasePressure and runs again from it.
  bool searchSaturationPressure(int kind, SaturationScan scan = SaturationScan::whenMissed);
  // Moves ln K of the incipient phase and the cell's pressure together onto a saturation
  // point. Returns 0 trivial (or out of bounds; ln K is then 0 and the incipient phase the
  // feed), 1 on a boundary of the requested kind, 2 (kind +1) at the upper search limit while
  // still two-phase, -1 / -2 where the pressure derivative points the wrong way (-2 also the
  // upper-limit cases of kind -1). tpd receives the incipient phase's tangent-plane distance.
  int saturationNewton(SolverPhase& incipient, double* lnK, double* tpd, int kind);
  // The vapour pressure of the overall composition record becomes the cell's pressure, with
  // the saturated phases: kind +1 the feed on the liquid side, -1 on the vapour side, 0 on the
  // side from which the previous pressure approached.
  void solveVaporPressure(int kind);
  // The saturation point of a feed that is never split: the vapour-pressure step of the kind,
  // found when the cubic has two roots there. Above the critical temperature it has one, and
  // the feed is left at the vapour-pressure estimate with the message of a mixture without a
  // two-phase pressure.
  bool saturateOneComponent(int kind);
  // "<head> pressure (if one exists) could not be found", because no two-phase pressure could
  // be found; head is "A saturation", "A dew-point" or "A vapor".
  static std::string noTwoPhasePressure(const char* head);
  // The feed split with the cell's ln K (clamped into the representable range), which the
  // split leaves unchanged.
  void splitWithKValues();

  // A two-phase pressure for the search of the kind to run again from, from a scan of the
  // search's range on a coarse geometric grid, outward from the Wilson estimate of the
  // boundary: a pressure at which the feed's stability test finds a trial phase of negative
  // tangent-plane distance, or the saturation point that the Newton iteration (of either kind)
  // reaches from a trial of positive distance. 0 when there is none, with ln K and the phases
  // as they were.
  double findTwoPhasePressure(int kind);
  // ln of the Wilson estimate [Pa] of the bubble point (kind +1) or the dew point (kind -1).
  double wilsonLnPressure(int kind) const;

  // The distance of the equilibrium phases NFL and NFV: (sum |y_i - x_i|)^2.
  double phaseDistance() const;

  EOSolver& s;
  TwoPhaseFlash flash;

  // Stability tests the saturation searches have run since the program started (of the feed,
  // and of a saturated point for a further phase), for the benchmarks.
  static inline long long stabilityTests = 0;

private:
  // The feed's stability test at the records' pressure, counted.
  bool testFeed(StabList& list, double* tpd, double* spread);
  // The feed's stability test at pressure P from fresh trials, the feed's root chosen by the
  // hint (solveFeed): whether a trial was taken, and its tangent-plane distance.
  bool testFeedAt(double P, int hint, StabList& list, double* tpd);
  // The saturation search's feed solve: Gibbs-energy choice, previous-code hint by kind.
  void solveFeed(int hint);
  void setPressure(double P);
  void trivialNewtonEnd(SolverPhase& incipient, double* lnK, double* tpd);
};
