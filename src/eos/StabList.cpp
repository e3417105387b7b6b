/*
 * Keeps the distinct stationary points that stability tests find, each as an owned StabSoln
 * record. add rejects a vector that matches a kept record by root code and relative tolerance,
 * counts non-negative distances and appends the rest. takeBest hands the active records out one at
 * a time in order of tangent-plane distance. restart empties the list and resets the trial masks
 * for a fresh round.
 */
#include "eos/StabList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "eos/TwoPhaseFlash.h"

StabList::StabSoln::StabSoln(const double* t, const SolverPhase& src, double distance, int count)
    : vector(t, t + count), tpd(distance), n(count) {
  // The phase's vectors live in this solution, so that it outlasts the solver's work areas.
  storage.assign(2 * static_cast<std::size_t>(count), 0.0);
  phase.eos = src.eos;
  phase.n = count;
  phase.composition = storage.data();
  phase.lnPhi = storage.data() + count;
  phase = src;
  // With no components the spread is minus infinity, so such an entry loses every spread tie-break
  // in takeBest.
  if (count == 0) {
    spread = -std::numeric_limits<double>::infinity();
  } else {
    double lo = t[0], hi = t[0];
    for (int i = 1; i < count; ++i) {
      lo = std::min(lo, t[i]);
      hi = std::max(hi, t[i]);
    }
    spread = hi - lo;
  }
}

bool StabList::StabSoln::matches(const double* t, int rootCode) const {
  if (rootCode != phase.record.rootCode) return false;
  // The tolerance is relative with a floor of one: entries near zero must agree to the tolerance
  // itself, large ones to it times the magnitude of their sum. Because the comparison is negated,
  // a NaN entry never matches.
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(t[i] - vector[i]) <=
          flashlimits::sameSplitTolerance * (std::fabs(t[i] + vector[i]) + 1)))
      return false;
  return true;
}

StabList::StabList(int componentCount, std::int32_t liquidMask, std::int32_t vapourMask)
    : n(componentCount) {
  masks[0] = liquidMask;
  masks[1] = vapourMask;
}

bool StabList::add(const double* t, const SolverPhase& phase, double tpd) {
  // Duplicates are rejected before storing, so nonNegativeCount counts distinct solutions only.
  for (const auto& kept : solutions)
    if (kept->matches(t, phase.record.rootCode)) return false;
  solutions.push_back(DynPtr<StabSoln>(new StabSoln(t, phase, tpd, n)));
  if (tpd >= 0) ++nonNegativeCount;
  return true;
}

double StabList::minTangentDistance() const {
  double best = DBL_MAX;
  for (const auto& kept : solutions)
    if (kept->active && kept->tpd < best) best = kept->tpd;
  return best;
}

bool StabList::hasActive() const {
  for (const auto& kept : solutions)
    if (kept->active) return true;
  return false;
}

bool StabList::takeBest(double* lnK, SolverPhase& phase, double* tpd, double* spread) {
  StabSoln* best = nullptr;
  for (const auto& kept : solutions) {
    if (!kept->active) continue;
    // For active entries at tpd -0.3 with spreads 2 and 5, the second wins. With equal spreads the
    // earlier one stays, since only a strictly larger spread replaces it.
    if (!best || kept->tpd < best->tpd || (kept->tpd == best->tpd && kept->spread > best->spread))
      best = kept.get();
  }
  if (!best) {
    *tpd = DBL_MAX;
    *spread = 0;
    return false;
  }
  std::copy(best->vector.begin(), best->vector.end(), lnK);
  phase = best->phase;
  *tpd = best->tpd;
  *spread = best->spread;
  // The record is marked taken rather than erased, so add still rejects a later trial that
  // converges to the same point.
  best->active = 0;
  return true;
}

void StabList::restart(std::int32_t liquidMask, std::int32_t vapourMask) {
  masks[0] = liquidMask;
  masks[1] = vapourMask;
  // Taken entries go too, so after a restart a point found before can be added again.
  solutions.clear();
  nonNegativeCount = 0;
}
