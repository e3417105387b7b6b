// The helpers of the pressure-composition trace that find two-phase mixtures, fill pressure
// gaps between neighbouring points and sharpen the places where the boundary changes
// character. Every point goes through recordFractionPoint, which drops points outside the
// window; failed searches are not reported, the helpers go on from the state reached.
#include <algorithm>
#include <cmath>

#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "envelope/EnvPX.h"
#include "fluid/Tank.h"

namespace {

// One pressure step of the search for a two-phase state: 25 steps double or halve it.
const double pressureStep = std::pow(2.0, 1.0 / 25);
constexpr int pressureSteps = 25;
// Changes of pressure smaller than the solver's tolerance are no gap.
constexpr double smallestChange = 1.4901161193847656e-08;  // 2^-26
constexpr int mostGapSteps = 25;
// Moving away from a stream never takes a component below half its amount in one step, and
// never more than this share of the stream.
constexpr double largestEnrichment = 0.1;
// Steps of the walk away from a stream: each multiplies the distance travelled by up to 1.1,
// or halves what is left of a component the stream holds more of.
constexpr int enrichLimit = 400;
// Pressure steps of the refinement onto the single-phase side.
constexpr int refineLimit = 64;
// Repeats of one saturated-composition search over a gap step.
constexpr int gapRepeatLimit = 100;
// The midpoint insertion brackets between the middle shifted a tenth towards each stream.
constexpr double midpointShare = 0.9;
// The boundary may stray from the straight line between two neighbouring points of a branch
// by this share of its pressure at their middle fraction; where it strays by up to a quarter
// more elsewhere (next to a nose), that still keeps it within 1 %.
constexpr double chordTolerance = 0.005;
// Halvings of one stretch between two points. Next to a nose each takes the stray down by a
// factor of sqrt 2 only (the boundary's pressure goes with the root of the fraction's distance
// from the nose), so that a stretch straying by a quarter of its span needs a dozen.
constexpr int chordDepthLimit = 16;
// A saturation pressure this far (in ln P) from the line's belongs to another branch.
const double chordBranchDistance = std::log(2.0);

struct Fractions {
  double f, i;
};

Fractions along(const Fractions& E0, const Fractions& E1, double u) {
  return {E0.f + u * (E1.f - E0.f), E0.i + u * (E1.i - E0.i)};
}

// Bounds the boundaries of the other side that one search for a boundary of a side passes.
constexpr int sideBoundaryLimit = 8;

int sideOf(int phaseState, double liquidFraction) {
  if (phaseState < 2) return 0;
  return liquidFraction >= 0.5 ? 1 : -1;
}

}  // namespace

int EnvPX::boundarySide(const TPzSet& state) {
  return sideOf(state.phaseState, state.liquid.fraction);
}

int EnvPX::boundarySide(const PVTCell& cell) {
  return sideOf(cell.phaseState, cell.liquid.fraction);
}

bool EnvPX::bracketSide(PVTCell& cell, TPzSet& far, int side, double* t) {
  const TPzSet farEnd(far);
  double walked = 0;
  for (int k = 0; k < sideBoundaryLimit; ++k) {
    double near = 0, beyond = 1;
    const int found = cell.bracketBoundary(far, &near, &beyond);
    if (found == 0) return false;
    *t = walked + (1 - walked) * near;
    // The saturated state of the boundary: the two-phase one of its two sides.
    const int at = found == 2 ? boundarySide(cell) : boundarySide(far);
    if (side == 0 || found < 0 || at == 0 || at == side) return true;
    // The far side of a two-phase region entered from a one-phase end: on past it.
    walked += (1 - walked) * beyond;
    cell.restoreState(far);
    far = farEnd;
  }
  return false;
}

bool EnvPX::stepPressureToTwoPhase(PVTCell& cell, int d) {
  const double factor = d > 0 ? 1 / pressureStep : pressureStep;
  flash(cell);
  if (cell.phaseState < 2) {
    double P = cell.pressure.value;
    for (int k = 1; k <= pressureSteps; ++k) {
      P *= factor;
      setP(cell, P);
      if (k == pressureSteps) break;
      flash(cell);
      if (cell.phaseState >= 2) break;
    }
  }
  return saturation(cell, d, SaturationScan::never);
}

void EnvPX::enrichToTwoPhase(PVTCell& cell, const Tank& B, double* t1, double* t2) {
  double own1 = 0, own2 = 0;
  double& r1 = t1 ? *t1 : own1;
  double& r2 = t2 ? *t2 : own2;
  flash(cell);
  const double MA = mixtureMolecularWeight(*cell.feed);
  double total = 1;
  bool moved = true;
  for (int k = 0; cell.phaseState < 2; ++k) {
    Tank& A = *cell.feed;
    double r = largestEnrichment;
    const int n = std::min(A.count, B.count);
    if (A.totalMoles > 0 && B.totalMoles > 0) {
      for (int j = 0; j < n; ++j) {
        const double a = A.moles[j] / A.totalMoles, b = B.moles[j] / B.totalMoles;
        if (b > a) r = std::min(r, 0.5 * a / (b - a));
      }
    } else {
      r = 0;
    }
    if (1 + r == 1 || k >= enrichLimit) {
      moved = false;
      break;
    }
    total *= 1 + r;
    try {
      A.scale(1 + r);
      A.addMoles(B, -r);
    } catch (const BadTank&) {
      moved = false;
      break;
    }
    flash(cell);
  }
  if (!moved) {
    r1 = r2 = 0;
  } else {
    TPzSet S(cell);
    S.feed = B;
    if (cell.bracketBoundary(S, &r1, &r2) == 0) {
      r1 = r2 = 1;
      cell.restoreState(S);
    }
  }
  const double MB = mixtureMolecularWeight(B);
  for (double* t : {&r1, &r2}) {
    *t = (*t - 1) * total + 1;
    moleToMassFraction(t, MA, MB);
  }
}

bool EnvPX::refineBoundary(PVTCell& cell, const TPzSet& other, double f1, double i1, double f2,
                           double i2) {
  double P0 = std::min(cell.pressure.value, other.pressure.value);
  const double fm = (f1 + f2) / 2, im = (i1 + i2) / 2;
  mix(cell, fm, im);
  setP(cell, P0);
  saturation(cell, 1, SaturationScan::never);
  P0 = cell.pressure.value;
  for (int k = 0; k < refineLimit && !isSinglePhase(cell) && P0 <= windowHigh.value; ++k) {
    P0 *= 1 + smallestChange;
    setP(cell, P0);
    flash(cell);
  }
  return recordFractionPoint(cell, fm, im, 0.5);
}

bool EnvPX::insertMidpoint(PVTCell& cell, const TPzSet& other, double f1, double i1, double f2,
                           double i2) {
  setP(cell, boundary::geometricMean(cell.pressure.value, other.pressure.value));
  TPzSet S(cell);
  Tank M(*cell.feed);
  mixAtFraction(M, *cell.feed, other.feed, 0.5, 0.5);
  mixAtFraction(*cell.feed, M, *injectant, midpointShare, 1 - midpointShare);
  mixAtFraction(S.feed, M, *feed, midpointShare, 1 - midpointShare);
  flash(cell);
  const double Mnear = mixtureMolecularWeight(*cell.feed), Mfar = mixtureMolecularWeight(S.feed);
  double tNear = 0, tFar = 1;
  cell.bracketBoundary(S, &tNear, &tFar);
  moleToMassFraction(&tNear, Mnear, Mfar);
  moleToMassFraction(&tFar, Mnear, Mfar);
  double t = tNear;
  if (isSinglePhase(cell) && S.phaseState == 0 &&
      S.liquid.phaseClass * S.vapour.phaseClass >= -1) {
    cell.restoreState(S);
    t = tFar;
  }
  const double half = midpointShare / 2, share = 1 - midpointShare;
  return recordFractionPoint(cell, half * (f1 + f2) + share * t,
                             half * (i1 + i2) + share * (1 - t), 0.5);
}

void EnvPX::addPointFilled(PVTCell& cell, double f, double i) {
  const double P = cell.pressure.value;
  if (!lastPointState || !(P > 0) || !(lastPointState->pressure.value > 0) ||
      std::fabs(P / lastPointState->pressure.value - 1) <= smallestChange) {
    recordFractionPoint(cell, f, i, 0.5);
    return;
  }
  const TPzSet Snew(cell);
  const double L = std::log(lastPointState->pressure.value), N = std::log(P);
  const int n = gapSteps(L, N);
  const int m = std::min(n, mostGapSteps);
  if (n < 2 || !(lastPressure.value > 0)) {
    recordFractionPoint(cell, f, i, 0.5);
    return;
  }
  setP(cell, boundary::geometricMean(lastPressure.value, P));
  const double dlnP = (N - L) / m;
  const double f0 = lastFeedFraction, i0 = lastInjectantFraction;
  const double fLo = std::min(f0, f), fHi = std::max(f0, f);
  const double iLo = std::min(i0, i), iHi = std::max(i0, i);

  // The segment searched: towards the injectant or the feed, from the cricondenbar mixture
  // when the gap lies on its far side.
  Fractions E0, E1;
  const double cbi = cricondenbarInjectantFraction;
  if ((passCount == 0) == (dlnP > 0)) {
    mix(cell, fLo, iHi);
    flash(cell);
    if (cell.phaseState < 2) {
      E1 = {fLo, iHi};
      const double c0 = cbi < iLo ? cbi : 0;
      E0 = {1 - c0, c0};
    } else {
      E1 = {0, 1};
      E0 = {fHi, iLo};
    }
  } else {
    mix(cell, fHi, iLo);
    flash(cell);
    if (cell.phaseState < 2) {
      E1 = {fHi, iLo};
      const double c1 = iHi < cbi ? cbi : 1;
      E0 = {1 - c1, c1};
    } else {
      E1 = {1, 0};
      E0 = {fLo, iHi};
    }
  }

  cell.restoreState(*lastPointState);
  singlePhaseSinceAnchor = isSinglePhase(cell);
  lastRecordSinglePhase = !phaseCodes.empty() && phaseCodes.back() == 0;
  // Two saturation points of one side (bubble or dew) are joined through boundary points of
  // that side.
  const int side = boundarySide(*lastPointState) == boundarySide(Snew) ? boundarySide(Snew) : 0;
  TPzSet SA(*lastPointState), SB(*lastPointState), SC(Snew);
  Tank T1(*cell.feed), T0(*cell.feed);
  mixAtFraction(T1, *feed, *injectant, E1.f, E1.i);
  mixAtFraction(T0, *feed, *injectant, E0.f, E0.i);
  const double M1 = mixtureMolecularWeight(T1), M0 = mixtureMolecularWeight(T0);
  Fractions current{f0, i0}, anchor{f0, i0};

  auto position = [&](const Fractions& x) {
    const double num = x.f < x.i ? x.f - E0.f : E0.i - x.i;
    const double den = E1.f < E1.i ? E1.f - E0.f : E0.i - E1.i;
    double u = den != 0 ? num / den : 0;
    massToMoleFraction(&u, M0, M1);
    return u;
  };
  auto afterRecord = [&](const Fractions* newAnchor) {
    if (!isSinglePhase(cell)) {
      cell.saveState(SB);
      if (newAnchor) anchor = *newAnchor;
      singlePhaseSinceAnchor = lastRecordSinglePhase = false;
    } else {
      singlePhaseSinceAnchor = lastRecordSinglePhase = true;
    }
  };

  for (int k = 1; k <= m; ++k) {
    Fractions target;
    if (k < m) {
      // The boundary at this step's pressure: both ends of the segment at that pressure, so
      // that the point found has it.
      cell.saveState(SA);
      *cell.feed = T0;
      SC.feed = T1;
      const double Pk = std::exp(L + k * dlnP);
      setP(cell, Pk);
      SC.pressure.value = Pk;
      flash(cell);
      double t = 0;
      const bool bracketed = bracketSide(cell, SC, side, &t);
      if (bracketed) {
        moleToMassFraction(&t, M0, M1);
        cell.saveState(SC);
        target = along(E0, E1, t);
      }
      cell.restoreState(SA);
      // Without a boundary on the segment at this pressure the step has no point of its own.
      if (!bracketed) continue;
    } else {
      SC = Snew;
      target = {f, i};
    }

    double uCur = position(current), uTgt = position(target);
    const TPzSet SD(SC);
    bool searched = false;
    // On a steep stretch the boundary between two steps' pressures is no function of the
    // composition, which this search follows: the steps alone trace it.
    for (int rep = 0; rep < gapRepeatLimit && !steepStretch; ++rep) {
      if (!cell.saturatedComposition(SC, T0, T1, &uCur, &uTgt)) {
        searched = true;
        break;
      }
      const double uNext = uTgt;
      moleToMassFraction(&uCur, M0, M1);
      moleToMassFraction(&uTgt, M0, M1);
      const bool changed = cell.hasChangedFrom(SC);
      const Fractions C = along(E0, E1, uCur);
      if (!(isSinglePhase(cell) && changed)) {
        recordFractionPoint(cell, C.f, C.i, 0.5);
        afterRecord(&C);
      }
      cell.restoreState(SC);
      const Fractions D = along(E0, E1, uTgt);
      if (isSinglePhase(cell) && !changed) {
        singlePhaseSinceAnchor = true;
      } else {
        if (!isSinglePhase(cell) && singlePhaseSinceAnchor && !lastRecordSinglePhase) {
          insertMidpoint(cell, SB, D.f, D.i, anchor.f, anchor.i);
          cell.restoreState(SC);
        }
        recordFractionPoint(cell, D.f, D.i, 0.5);
        afterRecord(nullptr);
      }
      SC = SD;
      uCur = uNext;
      uTgt = position(target);
    }
    if (!searched) SC = SD;

    cell.restoreState(SC);
    if (k == m) {
      recordFractionPoint(cell, f, i, 0.5);
      return;
    }
    if (isSinglePhase(cell)) {
      singlePhaseSinceAnchor = true;
    } else {
      if (singlePhaseSinceAnchor && !lastRecordSinglePhase) {
        insertMidpoint(cell, SB, target.f, target.i, anchor.f, anchor.i);
        cell.restoreState(SC);
      }
      recordFractionPoint(cell, target.f, target.i, 0.5);
      cell.saveState(SB);
      singlePhaseSinceAnchor = lastRecordSinglePhase = false;
    }
    current = target;
  }
}

void EnvPX::fillChord(PVTCell& cell, double f1, double i1, double P1, double f2, double i2,
                      double P2, int depth) {
  if (depth >= chordDepthLimit) return;
  const double fm = (f1 + f2) / 2, im = (i1 + i2) / 2;
  if (!(fm != f1 && fm != f2 && im != i1 && im != i2)) return;
  const double line = (P1 + P2) / 2;
  mix(cell, fm, im);
  setP(cell, line);
  if (!saturation(cell, branch, SaturationScan::never) || cell.phaseState != 2) return;
  const double P = cell.pressure.value;
  if (!(P >= windowLow.value && P < windowHigh.value) ||
      boundary::logDistance(P, line) > chordBranchDistance ||
      std::fabs(line / P - 1) <= chordTolerance)
    return;
  // A saturation point on the trace's own points belongs to another leg of a winding branch.
  if (tracing && !closingLoop && backOnTrace(fm, im, P, cell.liquid.fraction)) return;
  const TPzSet middle(cell);
  fillChord(cell, f1, i1, P1, fm, im, P, depth + 1);
  cell.loadState(middle);
  recordFractionPoint(cell, fm, im, 0.5);
  fillChord(cell, fm, im, P, f2, i2, P2, depth + 1);
}
