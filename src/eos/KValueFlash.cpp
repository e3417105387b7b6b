// The split of a feed with given K-values (a separator's table): phase amounts and
// compositions from Rachford-Rice, phase properties from the equation of state. The K-values
// themselves stay as given, only clamped into the representable range.

#include <algorithm>
#include <cmath>

#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "eos/SaturationSolver.h"
#include "fluid/Charzation.h"

using namespace flashlimits;

void SaturationSolver::splitWithKValues() {
  if (!flash.beginSplit()) return;
  const EOS& eos = *s.eos;
  const int n = s.n;
  SolverPhase& overall = s.overall;
  const int code = overall.record.rootCode;

  double* lnK = s.lnK;
  double* K = s.K;
  for (int i = 0; i < n; ++i) {
    lnK[i] = std::clamp(lnK[i], EOSolver::minLnK, EOSolver::maxLnK);
    K[i] = std::exp(lnK[i]);
  }
  EOSolver::WorkMark mark(s);
  double* ratio = mark.take(n);
  TwoPhaseFlash::RRResult rr;
  rr.ratio = ratio;
  flash.rachfordRice(rr, false, tightTolerance, 0);

  if (rr.twoSided && !rr.trivial) {
    const bool liquidLarger = s.liquid.record.fraction >= s.vapour.record.fraction;
    for (SolverPhase* phase : {&s.liquid, &s.vapour}) {
      flash.ensureRecord(*phase);
      eos.setComposition(*phase->cParms, phase->composition);
      const bool larger = (phase == &s.liquid) == liquidLarger;
      int c = 0, k = 0;
      eos.solveZFactor(*phase->cParms, &c, &k, larger ? code : -code);
      phase->record.rootCode = c;
      phase->record.phaseClass = k;
      phase->record.zFactor = eos.getZFactor(*phase->cParms);
    }
    flash.finishSplit(true);
    return;
  }
  // Only K-values of 1 leave the feed undivided; equal ones away from 1 all point one way.
  if (rr.trivial && std::fabs(lnK[rr.imax]) <= tightTolerance) {
    flash.finishSplit(false);
    return;
  }

  // All K-values on one side of 1: the feed is one phase on the side they point to; the cell
  // keeps the K-values, as a negative flash would. Components the feed lacks point nowhere.
  int imin, imax;
  EOSolver::findPresentExtremes(lnK, overall.composition, n, imin, imax);
  const double vapourFraction = lnK[imax] <= 0 ? 0 : 1;
  double* savedLnK = mark.take(n);
  double* savedK = mark.take(n);
  std::copy(lnK, lnK + n, savedLnK);
  std::copy(K, K + n, savedK);
  flash.finishSplit(false);
  std::copy(savedLnK, savedLnK + n, lnK);
  std::copy(savedK, savedK + n, K);
  s.cell->minKIndex = imin;
  s.cell->maxKIndex = imax;
  s.vapour.record.fraction = vapourFraction;
  s.liquid.record.fraction = 1 - vapourFraction;
  *s.phaseState = 1;
}

void EOSolver::kValueFlash() {
  checkTemperature();
  checkPressure(false);
  const bool ok = errors->level < 3 && eos && n > 0;
  if (ok) {
    prepareFeedRecord(true);
    SaturationSolver(*this).splitWithKValues();
  }
  storeResults(ok);
}
