#pragma once
// The two-phase flash and its parts: the stability tests, the Rachford-Rice solver and the phase
// split iteration. It works on one EOSolver (the solver's fields are its state: the cell's ln K
// and K, the three phases, NFL and NFV, the init mode and the effective test levels) and lives
// no longer than the solver entry that made it. Every iteration is bounded; a bound that is hit
// adds its message and the last point stands.
//
// Work memory: one block, sized once at construction, holds every vector and packed matrix the
// iterations take and give back (Mark), so that no iteration allocates.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "eos/EOSolver.h"

class StabList;

namespace flashlimits {

// Stands for "no value" in Gibbs energies and tangent-plane distances: the largest double whose
// square still does not overflow, less one unit in the last place.
inline constexpr double sentinel = 9.480751908109176e+153;
inline constexpr double smallestNormal = 2.2250738585072014e-308;
// ln K spreads below these count as trivial (half the start-test spread) and as usable starts.
inline constexpr double trivialSpread = 0.004999200466501998;
inline constexpr double startSpread = 0.009998400933003996;
inline constexpr double tightTolerance = 9.992007221626409e-16;  // 4.5 machine epsilons
inline constexpr double convergenceScale = 2.4980018054066022e-14;
inline constexpr double gibbsScale = 1.2490009027033011e-14;
inline constexpr double pivotFloor = 9.992007221626409e-16;
inline constexpr double sameSplitTolerance = 9.998400933003997e-05;
inline constexpr double unstableTpd = 9.995203566075698e-10;
inline constexpr double compositionFloor = 2.2250738585072014e-305;
inline constexpr double relativeTolerance = 1.4901161193847656e-08;  // 2^-26
inline constexpr double ln2 = 0.6931471805599453;
inline constexpr double trialSpread = 50;

inline constexpr int rachfordRiceLimit = 200;
inline constexpr int splitPointLimit = 250;
inline constexpr int stabilityStepLimit = 200;

}  // namespace flashlimits

// |ln r| of a phase's selected root, remembered for the last root seen: a root that did not move
// since the previous iterate (the feed's, throughout a test or a split) costs no new logarithm.
class AbsLnRoot {
 public:
  double operator()(double root) {
    if (!(root == last)) {
      last = root;
      value = std::fabs(std::log(root));
    }
    return value;
  }

 private:
  double last = std::numeric_limits<double>::quiet_NaN();
  double value = 0;
};


// Trial start-vector bits of the stability-test masks.
namespace trialbits {
inline constexpr std::int32_t tcLighter = 1, tcDenser = 2, negTcLighter = 4, negTcDenser = 8;
inline constexpr std::int32_t pcLighter = 16, pcDenser = 32, negPcLighter = 64,
                              negPcDenser = 128;
inline constexpr std::int32_t psLighter = 256, psDenser = 512, negPsLighter = 1024,
                              negPsDenser = 2048;
inline constexpr std::int32_t partOfV = 4096, mostOfV = 8192;
// The masks a test of the feed starts with (feed taken as liquid, as vapour), and those of a test
// of a phase for a further phase (a split's phases, a saturated point).
inline constexpr std::int32_t feedLiquidMask = tcDenser | negTcLighter | pcDenser;
inline constexpr std::int32_t feedVapourMask = tcDenser | negTcLighter;
inline constexpr std::int32_t phaseLiquidMask = tcDenser | negTcLighter | negTcDenser | pcDenser |
                                                negPcLighter | negPcDenser | partOfV | mostOfV;
inline constexpr std::int32_t phaseVapourMask = tcLighter | tcDenser;
// The masks of the test of a split found from K-values another state left: from the denser
// phase toward the light end and toward the components of high critical pressure, where a
// vapour or a second liquid that the split lacks lies, and between its two phases, where a
// third phase lies near a critical point; vapour-like trials only between two liquids.
inline constexpr std::int32_t splitLiquidMask = tcDenser | pcDenser | partOfV | mostOfV;
inline constexpr std::int32_t splitVapourMask = tcLighter | tcDenser;
}  // namespace trialbits

class TwoPhaseFlash {
public:
  // Results of one Rachford-Rice call besides the compositions it writes into NFL and NFV.
  struct RRResult {
    bool twoSided = false;
    bool inBounds = false;
    bool trivial = false;
    double* ratio = nullptr;  // x_i / z_i, n values (caller's)
    double slope = 0;         // -dF/dV at the solution
    int imin = 0, imax = 0;
  };

  explicit TwoPhaseFlash(EOSolver& solver);
  TwoPhaseFlash(const TwoPhaseFlash&) = delete;
  TwoPhaseFlash& operator=(const TwoPhaseFlash&) = delete;
  ~TwoPhaseFlash();

  // The flash entry at the cell's temperature and pressure, ending with storeResults.
  void flash();
  // What a search for a split ended with: whether a split was tried and found, its Gibbs change
  // and tolerance [RT per mole of feed] and L V (below 0: a negative flash), and whether it came
  // from the K-values the cell held.
  struct SplitResult {
    bool tried = false, split = false, carried = false;
    double G = 0, Gtol = 0, LV = 0;
    bool positive() const;
  };

  // The flash after the overall phase has its composition record.
  void splitPhases();
  // The split from the start (usable: the K-values in ln K; else the feed's stability test),
  // retried from the stability test as the policies say.
  SplitResult searchSplit(bool usable);
  // The lowest split the policies find from a positive split: tested, searched again and
  // checked for a third phase as they say.
  SplitResult settleOnLowestSplit(SplitResult result);
  // Whether the tangent-plane test at the split's phases finds no lower state.
  bool splitIsStable();
  // The split searched again from the feed's stability test, against the split from the
  // K-values: the lower of the two.
  SplitResult searchAgainFromFeed(const SplitResult& carried);
  // The overall phase's root, from the root it had before; under a policy without two-phase
  // calculations the result is then the one-phase feed, and false says the split is done.
  bool beginSplit();
  // A composition record of the solver's equation at its temperature record, at the pressure.
  void ensureRecord(SolverPhase& phase);
  // A phase of the solver's equation over work storage of 2n values (composition, ln phi).
  void bindWorkPhase(SolverPhase& phase, double* store) const;
  bool hasUsableKValues(double minSpread) const;
  // Trial vectors, each made at most once per solver (the vapour-pressure one again when the
  // temperature moved); false when the vector is unusable.
  bool makeStartKValues();
  bool makePcTrialVector();
  bool makeVaporPressureTrialVector();
  void finishSplit(bool split);

  // Phase amounts and compositions (NFL, NFV) for the current ln K, L and V. Returns the number
  // of iterations, -200 after a convergence failure, 1 on a phase boundary, 0 when it returned
  // early.
  int rachfordRice(RRResult& out, bool useStart, double trivialSpreadGiven, double tolerance);
  // The phase split from the current ln K, L and V; true for a non-trivial split.
  bool splitTwoPhase(double* gibbsChange, double* gibbsTolerance);

  bool stabilityTest(SolverPhase& tested, SolverPhase& second, const double* secondVector,
                     SolverPhase& trial, double* t, double* tpd, bool allowSwap, bool* twoRoots);
  bool testStability(StabList& list, double* tpd, double* spread);
  bool retryStabilityTest(SolverPhase& tested, SolverPhase& second, const double* base,
                          SolverPhase& trial, double* work, double* tpd, bool allowSwap);
  int testPhaseStability(SolverPhase& tested, SolverPhase& other, const double* v,
                         SolverPhase& trial, double* t, StabList& list, double* tpd,
                         bool allowSwap);
  void checkThirdPhase(double gibbsChange, double gibbsTolerance);
  bool isSameSplit(const double* a, const double* b) const;

  EOSolver& s;

private:
  class Mark {
  public:
    explicit Mark(TwoPhaseFlash& f) : owner(f), mark(f.top) {}
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;
    ~Mark() { owner.top = mark; }
    double* take(std::size_t count) { return owner.take(count); }

  private:
    TwoPhaseFlash& owner;
    std::size_t mark;
  };

  double* take(std::size_t count);
  // Raises each effective level whose policy is above 0 to 3.
  void raiseEffectiveLevels();
  // The effective levels of a new split: the policies, raised when the feed's cubic has two
  // roots.
  void resetEffectiveLevels();

  std::unique_ptr<double[]> block;
  std::size_t size = 0, top = 0;
  int n = 0;
};
