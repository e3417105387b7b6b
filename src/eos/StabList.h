#pragma once
// The stationary trial solutions that the stability tests of one flash have found: merged when
// they coincide, ranked by tangent-plane distance, taken one at a time as starts of a split.
// The two masks name the trial start vectors not yet run (bit values in TwoPhaseFlash.h); the
// first serves liquid-like trial phases, the second vapour-like ones.

#include <cstdint>
#include <vector>

#include "base/PtrTo.h"
#include "eos/EOSolver.h"

class StabList {
public:
  class StabSoln {
  public:
    StabSoln(const double* t, const SolverPhase& phase, double tpd, int n);
    // Same root code and every entry within the relative merge tolerance.
    bool matches(const double* t, int rootCode) const;

    std::vector<double> vector;  // ln(w_i / z_i) of the tested phase
    SolverPhase phase;
    double tpd = 0;
    double spread = 0;  // largest minus smallest entry; minus infinity without components
    std::int32_t n = 0;
    std::int32_t active = 1;  // 0 once taken

  private:
    std::vector<double> storage;  // the phase's composition and ln phi
  };

  StabList(int componentCount, std::int32_t liquidMask, std::int32_t vapourMask);

  // False when a kept solution matches (t, the phase's root code); else appended.
  bool add(const double* t, const SolverPhase& phase, double tpd);
  // Smallest tpd over active solutions; the largest double when there are none.
  double minTangentDistance() const;
  bool hasActive() const;
  // The active solution of smallest tpd (larger spread on ties, first on a full tie) into lnK and
  // phase, marked taken. False when none is active: tpd the largest double, spread 0.
  bool takeBest(double* lnK, SolverPhase& phase, double* tpd, double* spread);
  void restart(std::int32_t liquidMask, std::int32_t vapourMask);

  std::int32_t n = 0;
  std::int32_t nonNegativeCount = 0;
  std::int32_t masks[2] = {0, 0};  // [0] liquid-like trials, [1] vapour-like trials
  std::vector<DynPtr<StabSoln>> solutions;
};
