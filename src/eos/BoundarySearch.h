#pragma once
// What the cell's boundary and saturation searches share: their tolerances and bounds, the
// distances between two states, and two guards (the silenced third-phase messages and the one
// solver a search keeps for its whole length).

#include <string>

#include "base/PtrTo.h"
#include "base/Units.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"

class Tank;
class TPzSet;

namespace boundary {

// Both as distances between logarithms: the tight one ends a bisection whose ends must agree
// to rounding, the loose one is the solver's general tolerance.
constexpr double tolTight = 2.0097183471152322e-14;  // 2^-46 sqrt 2
constexpr double tolLoose = 1.4901161193847656e-08;  // 2^-26
// The K-value spread that counts as the same phase branch.
constexpr double spreadTolerance = 1.5 * 0.009998400933003996;
// Two vapour fractions whose distances from one half multiply to less than minus this lie on
// either side of a split: one state on its liquid side, the other on its vapour side.
constexpr double oppositeSides = 0.01;
inline bool onOppositeSides(double vapourA, double vapourB) {
  return (vapourA - 0.5) * (vapourB - 0.5) < -oppositeSides;
}
// A continuation stops when the pressure has moved by more than a factor of 4.
constexpr double largePressureStep = 1.3862943611198906;  // 2 ln 2

// Bounds. A bisection halves a distance between logarithms per trial, but a component present
// at one end only shrinks its distance by ln 2 per trial down to the trace floor (2^-511), so a
// bisection may need some 550 trials; a walk or a continuation crosses one boundary per pass.
constexpr int bisectionLimit = 2000;
constexpr int walkLimit = 100;
constexpr int secantLimit = 200;

// "... could not be found" reason of a search that reached its bound.
inline const char* const stepLimitReason = "because the search reached its step limit";

// |ln(a/b)|, 0 when equal; a value that is not positive and finite counts as infinitely far,
// given as the largest double so that no comparison meets a NaN or an infinity.
double logDistance(double a, double b);
// max over components of |ln(max(a_i, f)/max(b_i, f))|, f the trace floor.
double compositionDistance(const Tank& a, const Tank& b);
// The target's unset value takes the cell's; a target without a unit takes the cell's unit,
// else the cell takes the target's.
void exchangeUnits(Quantity& cell, Quantity& target);
// sqrt(a b) without overflow.
double geometricMean(double a, double b);
// A value with its unit's name as the reports print it ("250 F").
std::string shownWithUnit(const Quantity& q);

// Third-phase messages off for the guard's life; the entry level is back whichever way the
// search ends.
class ThirdPhaseSilence {
public:
  explicit ThirdPhaseSilence(PVTCell& c) : cell(c), saved(c.thirdPhaseLevel) {
    c.thirdPhaseLevel = 0;
  }
  ~ThirdPhaseSilence() { cell.thirdPhaseLevel = saved; }
  ThirdPhaseSilence(const ThirdPhaseSilence&) = delete;
  ThirdPhaseSilence& operator=(const ThirdPhaseSilence&) = delete;

  // Puts the level back now; with reissue, the messages of the cell's state at that level.
  void end(bool reissue);
  int entryLevel() const { return saved; }

private:
  PVTCell& cell;
  int saved;
};

// Flashes the searches have run through their solvers since the program started, for the
// benchmarks' flashes per boundary.
inline long long searchFlashes = 0;

// One solver for a whole search. Before each entry it takes the cell's phase records, as a
// solver made afresh would, and it is remade should the cell's vectors have moved.
class SearchSolver {
public:
  explicit SearchSolver(PVTCell& c) : cell(c), solver(c.makeSolver()) {}

  void flash();
  // The trials of a continuation: a trial past the end of the branch is expected to fail.
  bool saturationPressure(int kind);
  // After the cell's feed has changed.
  void reloadFeed();

private:
  EOSolver& current();

  PVTCell& cell;
  DynPtr<EOSolver> solver;
};

}  // namespace boundary
