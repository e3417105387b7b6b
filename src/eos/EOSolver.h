#pragma once
// The phase-equilibrium solver of one calculation. The cell makes one over itself, calls one
// entry and drops it. The solver works on the cell's data in place: it reads the feed,
// conditions, policies and previous results, and writes phases, K-values and phase state back.
// Every entry begins with the condition checks (or the error-level test) and ends with
// storeResults, which leaves the cell consistent whether the entry succeeded or not.
//
// Memory: one block, sized at construction, holds every vector and packed matrix the entries
// need; iterations take temporary vectors from its stack (WorkMark) and give them back, so no
// iteration allocates.
//
// Units: T [K], P [Pa], amounts [kmol] with the feed normalised to one, density [kg/m3].

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/PtrTo.h"
#include "eos/EOS.h"
#include "eos/PhaseRecord.h"
#include "eos/SaturationScan.h"

class Charzation;
class ErrorList;
class PVTCell;
class Tank;
class Writer;

// The solver's working copy of one phase.
class SolverPhase {
public:
  SolverPhase() = default;
  // The record is copied; the composition record is a new one of the source's contents.
  SolverPhase(const SolverPhase& src);
  // Copies the record and the composition record's contents (making one first when the source
  // has one and this has none), then the vectors element by element where both exist.
  SolverPhase& operator=(const SolverPhase& src);

  PhaseRecord record;
  PtrTo<EOS_C_Parms> cParms;     // empty until the phase's cubic is first needed
  double* composition = nullptr;  // n mole fractions, not owned
  double* lnPhi = nullptr;        // n ln fugacity coefficients, not owned (scratch)
  const EOS* eos = nullptr;       // makes the composition record of a copy
  std::int32_t n = 0;
};

class EOSolver {
public:
  // Amounts at or below this count as trace: raised to it, and left out of several steps.
  static constexpr double traceFloor = 1.4916681462400413e-154;  // 2^-511
  // The valid range of ln K: the logarithms of twice the smallest normal double and of half the
  // largest double.
  static constexpr double minLnK = -707.7032713517042;
  static constexpr double maxLnK = 709.0895657128241;
  static constexpr double gasConstant = 8314.46261815324;  // J/(kmol K)
  static constexpr double gravity = 9.80665;  // standard acceleration of gravity [m/s2]

  // Indices of the smallest of n values (its first occurrence) and the largest (its last); both
  // 0 for fewer than two values.
  static void findExtremes(const double* v, int n, int& imin, int& imax);
  // A component is present in a composition when its amount clears the trace floor by a
  // margin, so that amounts raised to the floor never count.
  static constexpr double presenceFloor = 1.000001 * traceFloor;
  static bool isPresent(double amount) { return amount > presenceFloor; }
  // findExtremes over the components present in z only (over all when none is): a component
  // the feed lacks bounds nothing.
  static void findPresentExtremes(const double* v, const double* z, int n, int& imin, int& imax);

  // A saved two-phase state (liquid, vapour, ln K, K), kept aside while a flash looks further.
  class Solution {
  public:
    // Reset records, no composition records, room for n components.
    Solution(int componentCount, const EOS* equation);
    Solution(const Solution& src);
    // Takes src's component count (reallocating only when src is larger) and contents.
    Solution& operator=(const Solution& src);

    void save(const EOSolver& solver);
    void restore(EOSolver& solver) const;

    SolverPhase liquid, vapour;
    double* lnK = nullptr;  // into the block
    double* K = nullptr;
    std::int32_t n = 0;

  private:
    void allocate(int componentCount);
    void copyFrom(const SolverPhase& srcLiquid, const SolverPhase& srcVapour,
                  const double* srcLnK, const double* srcK);

    std::unique_ptr<double[]> block;  // 6n: ln K, K, x, y, ln phi liquid, ln phi vapour
    std::int32_t capacity = 0;
  };

  // Gives back, when it goes, every vector taken from the solver's stack since it was made.
  class WorkMark {
  public:
    explicit WorkMark(EOSolver& solver) : owner(solver), mark(solver.stackTop) {}
    WorkMark(const WorkMark&) = delete;
    WorkMark& operator=(const WorkMark&) = delete;
    ~WorkMark() { owner.stackTop = mark; }

    // count doubles from the stack; LogicError when the block is exhausted.
    double* take(std::size_t count) { return owner.takeWork(count); }

  private:
    EOSolver& owner;
    std::size_t mark;
  };

  // Takes the cell's data and policies, resets its split counter, sizes the work block and
  // loads the feed.
  explicit EOSolver(PVTCell& cell);
  EOSolver(const EOSolver&) = delete;
  EOSolver& operator=(const EOSolver&) = delete;
  ~EOSolver();

  // z = FEED's amounts, or the mixture wFeed FEED + wOther other (normalised by the weights);
  // trace amounts are raised to the floor; the average critical temperature and both init
  // modes follow (a feed with fewer than two non-trace components is never split).
  void loadFeed(Tank* other, double wFeed, double wOther);

  // Level-3 messages for a temperature not above 0 and a pressure below 0 (or 0 when
  // zeroIsError); a zero pressure otherwise keeps the calculation single-phase. True when the
  // value passed.
  bool checkTemperature();
  bool checkPressure(bool zeroIsError);
  // The temperature record at the cell's temperature and a fresh composition record of the feed
  // (keeping the feed's root record), at the cell's pressure when atPressure.
  void prepareFeedRecord(bool atPressure);

  // Ends every entry. A failed calculation leaves one phase with the feed's composition and
  // K = 1. In every case the phase records go to the cell, the init mode is put back and the
  // message list accepts warnings and errors again.
  void storeResults(bool ok);
  // Exchanges liquid and vapour: K, ln K, NFL and NFV contents, records and composition records.
  void swapPhases();
  // The number of components present in the n amounts z.
  static int countPresent(const double* z, int n);
  // Centres the present components' entries of v on 0 and scales their spread into
  // [spreadLow, spreadHigh]; absent components get 0. Returns the spread (0: unusable, fewer
  // than two present components; minus infinity without components).
  double scaleTrialVector(double* v, double spreadLow, double spreadHigh) const;

  // Entries, each defined with its calculation.
  void flash();
  void kValueFlash();
  bool saturationPressure(int kind, SaturationScan scan = SaturationScan::whenMissed);
  bool convergencePressure();
  void vaporPressure();
  void pseudoCriticalTemperature();
  void averageCriticalTemperature();
  void gibbsScan(Writer& writer, const std::string& title, Tank* injectant, int points);
  void tangentDistance(Writer& writer, const std::string& title, Tank* injectant, int points);

  // Gravitational segregation over an elevation change dh [m, positive upward], from the cell's
  // state as the reference: ln f_i(z, P) = ln f_i(zref, Pref) - M_i g dh / (R T), with the
  // composition moving the fraction damping of that change (z_i = zref_i e^(damping X_i)). On
  // return dh holds the change travelled: shortened at a phase boundary when stopAtContact or
  // damping is not 1, 0 when the move could not start.
  EOSolver& segregate(double* dh, bool stopAtContact, double damping);
  // The move of segregate; dh not 0.
  void traverseDepth(double* dh, bool stopAtContact, double damping);
  // Newton solution of the segregation equations at the targets held in reference.lnPhi, from
  // the start values p = ln(P/Pref) and X (both updated). Leaves the cell at Pref e^p and FEED
  // at the last composition evaluated.
  void solveSegregation(SolverPhase& reference, double* p, double* X, double lnPref,
                        double damping);
  // Steps and evaluations of the last solveSegregation, for diagnostics.
  std::int32_t segregationSteps = 0;
  std::int32_t segregationEvaluations = 0;

  double* takeWork(std::size_t count);
  std::size_t workCapacity() const { return stackSize; }
  std::size_t workInUse() const { return stackTop; }

  PVTCell* cell;
  ErrorList* errors;
  Charzation* characterization;
  EOS* eos;
  PtrTo<EOS_T_Parms> tParms;  // taken at the current temperature by each entry that needs it
  Tank* feed;
  Tank* eql;
  Tank* eqv;
  Tank* nfl;
  Tank* nfv;
  double* temperature;  // the cell's [K]
  double* pressure;     // the cell's [Pa]
  double* K;
  double* lnK;
  double* trialVectors[3] = {nullptr, nullptr, nullptr};  // from vapour pressures, Tc, Pc
  double trialTemperatures[3] = {0, 0, 0};                // [K] each was made at; 0: not made
  double* scratch[3] = {nullptr, nullptr, nullptr};
  double averageTc = 0;  // [K]
  std::int32_t initMode = 0;
  std::int32_t defaultInitMode = 0;
  std::int32_t TEST1 = 0, TEST2 = 0;
  std::int32_t effectiveTest1 = 0, effectiveTest2 = 0;
  SolverPhase overall, liquid, vapour;
  std::int32_t* phaseState;
  std::int32_t* splitCount;
  std::int32_t n = 0;

private:
  std::unique_ptr<double[]> block;
  double* stack = nullptr;
  std::size_t stackSize = 0;
  std::size_t stackTop = 0;
};
