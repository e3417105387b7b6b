// Gravitational segregation: the state of an isothermal column at another elevation, from the
// cell's state as the reference. At equilibrium in a gravity field every component's ln
// fugacity falls with elevation by M_i g dh / (R T); the unknowns are p = ln(P/Pref) and X,
// which fix the composition as z_i = zref_i e^(d X_i) (normalised), so that a damping factor d
// below 1 moves the composition only part of the way while the equations stay the same.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "base/LinearAlgebra.h"
#include "base/Messages.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"
#include "fluid/Tank.h"

namespace {

constexpr int stepLimit = 200;
constexpr int halvingsPerStep = 3;
// Halvings refill after every step, so a solution cannot make more passes than this.
constexpr int passLimit = (stepLimit + 1) * (halvingsPerStep + 1);
// The far-side re-solves of a step that lands two-phase, the first solve included.
constexpr int fullStepPasses = 3;
// The regula falsi on the step fraction can stall with one end fixed; it has this many trials.
constexpr int boundaryTrialLimit = 200;

constexpr double boundaryTolerance = 1.4901161193847656e-08;  // 2^-26 of the step
constexpr double roundOff = 2.4980018054066022e-14;           // relative residual tolerance
constexpr double smallestPivot = 9.992007221626409e-16;
constexpr double newtonResidual = 0.01;     // share of the magnitude below which Newton starts
constexpr int substitutionsBeforeAcceleration = 4;
constexpr double accelerationCap = 100000;  // largest acceleration factor
constexpr double spreadGrowthFactor = 5;    // accelerated spread growth, as multiple of spread
constexpr double spreadGrowthCap = 20;

const char* const outOfBounds = "K-Values went out of bounds during segregation calculations";
const char* const pressureOutOfBounds =
    "Pressure went out of bounds during segregation calculations";
const char* const notConverged = "K-value convergence failed during segregation calculations";

}  // namespace

EOSolver& EOSolver::segregate(double* dh, bool stopAtContact, double damping) {
  segregationSteps = segregationEvaluations = 0;
  bool ok = errors->level < 3;
  if (ok) {
    checkTemperature();
    checkPressure(true);
    ok = errors->level < 3 && eos && n > 0;
  }
  if (!ok) {
    *dh = 0;
    storeResults(false);
    return *this;
  }
  tParms = characterization->temperatureParms(*temperature);
  overall.cParms = eos->makeCParms(tParms.get(), errors);
  PhaseRecord::copyRootsTo(overall.record, *overall.cParms);
  if (*dh != 0) traverseDepth(dh, stopAtContact, damping);
  storeResults(true);
  return *this;
}

void EOSolver::traverseDepth(double* dh, bool stopAtContact, double damping) {
  const double h = *dh;
  // The cell's fractions: a contact search marks a one-phase gas or oil there.
  const double L = cell->liquid.fraction, V = cell->vapour.fraction;
  const double prod0 = *phaseState == 0 ? -0.25 : V * L;
  // Already at a contact and moving into the two-phase side: the contact is here.
  if ((stopAtContact || damping != 1) && prod0 >= 0 && (L * h > 0 || V * h < 0)) {
    *dh = 0;
    return;
  }

  WorkMark mark(*this);
  const std::size_t m = static_cast<std::size_t>(n);
  double* X = mark.take(m);
  double* savedLnK = mark.take(m);
  double* lnPhiRef = mark.take(m);
  double* zref = mark.take(m);
  double* t = mark.take(m);

  const SolverPhase& source = *phaseState >= 2 ? (h > 0 ? vapour : liquid) : overall;
  const Tank& side = h > 0 ? *eqv : *eql;
  for (int i = 0; i < n; ++i) zref[i] = std::max(traceFloor, i < side.count ? side.moles[i] : 0);

  SolverPhase reference;
  reference.record = source.record;
  reference.eos = eos;
  reference.n = n;
  reference.cParms = eos->makeCParms(tParms.get(), errors);
  reference.composition = zref;
  reference.lnPhi = t;
  const double Pref = *pressure;
  const double lnPref = std::log(Pref);
  EOS_C_Parms& refRecord = *reference.cParms;
  eos->setComposition(refRecord, zref);
  eos->setPressure(refRecord, Pref);
  int code = 0, cls = 0;
  eos->solveZFactor(refRecord, &code, &cls, 0);
  eos->computeLnPhi(refRecord, lnPhiRef);
  eos->addVolumeShiftTerm(refRecord, lnPhiRef, 1);
  ++*splitCount;

  const double rhoRef = reference.record.density;
  const double psi = gravity * h / (gasConstant * *temperature);
  const Compnent* components = characterization->components.get();
  auto setTargets = [&](double s) {
    for (int i = 0; i < n; ++i) {
      t[i] = lnPhiRef[i] - components[i].mw * s * psi;
      X[i] = 0;
    }
    return -rhoRef * gravity * s * h / Pref;
  };
  double p = setTargets(1);

  const std::int32_t savedDefault = defaultInitMode, savedTest1 = TEST1, savedTest2 = TEST2;
  TEST1 = 2;
  TEST2 = 3;
  const bool bisect = damping != 1 || (stopAtContact && prod0 < 0);
  auto fractionProduct = [this] { return liquid.record.fraction * vapour.record.fraction; };
  auto trial = [&] {
    solveSegregation(reference, &p, X, lnPref, damping);
    loadFeed(nullptr, 1, 0);
  };

  bool boundary = false;
  double prod = 0;
  for (int pass = 0; pass < fullStepPasses; ++pass) {
    trial();
    flash();
    prod = fractionProduct();
    if (prod <= 0) break;
    if (bisect) {
      boundary = prod0 < 0;
      break;
    }
    if (pass + 1 == fullStepPasses) break;
    // Solved again from the phase on the far side, which the column continues with.
    const Tank& far = h > 0 ? *nfv : *nfl;
    for (int i = 0; i < n; ++i)
      X[i] = std::log(std::max(traceFloor, far.moles[i]) / zref[i]);
  }

  if (boundary) {
    double a = 0, fa = prod0, b = 1, fb = prod, x = 1, f = prod, s = 1;
    bool saturated = false;
    auto trialAt = [&](double fraction) {
      p = setTargets(fraction);
      trial();
      cell->setLnKValues(savedLnK);
      flash();
      f = fractionProduct();
      x = fraction;
      // A saturation point hit exactly is the contact itself.
      return *phaseState >= 1 && f == 0;
    };
    int trials = 0;
    do {
      double c;
      if (f > 0) {
        c = f < fb ? (b * f - fb * x) / (f - fb) : x;
        fb = f;
        b = x;
        std::copy(lnK, lnK + n, savedLnK);
      } else {
        c = f > fa ? (a * f - fa * x) / (f - fa) : x;
        fa = f;
        a = x;
      }
      s = c > a && c < b ? c : (a + b) / 2;
      saturated = trialAt(s);
      if (saturated) break;
      if (++trials == boundaryTrialLimit) {
        errors->addWarning(notConverged);
        break;
      }
    } while (std::fabs(b - a) > boundaryTolerance);

    if (saturated) {
      *dh = s * h;
    } else {
      if (*phaseState < 2) {
        a = b;
        s = b;
        saturated = trialAt(s);
      }
      if (saturated) {
        *dh = s * h;
      } else {
        // The saturated phase the move came from: gas reached from above, oil from below.
        feed->setMoles(vapour.record.fraction > 0.5 ? nfv->moles : nfl->moles, 1);
        loadFeed(nullptr, 1, 0);
        flash();
        *dh = s * h;
      }
    }
  }

  defaultInitMode = initMode = savedDefault;
  TEST1 = savedTest1;
  TEST2 = savedTest2;
}

void EOSolver::solveSegregation(SolverPhase& reference, double* pInOut, double* X, double lnPref,
                                double d) {
  WorkMark mark(*this);
  const std::size_t m = static_cast<std::size_t>(n);
  double* dX = mark.take(m);
  double* J = mark.take(m * (m + 1) / 2);
  double* inverseZ = mark.take(m);
  double* z = overall.composition;
  double* lnPhi = overall.lnPhi;
  double* A = scratch[0];
  double* r = scratch[1];
  double* rPrevious = scratch[2];
  const double* zref = reference.composition;
  const double* t = reference.lnPhi;
  EOS_C_Parms& record = *overall.cParms;

  const double pLow = 1 + minLnK - lnPref;
  const double pHigh = -1 + maxLnK - lnPref;
  const double mRef = std::fabs(std::log(reference.cParms->selectedRoot)) + 1;
  const double eRef = eos->getRootError(*reference.cParms);
  double p = std::clamp(*pInOut, pLow, pHigh);
  *pressure = std::exp(lnPref + p);

  int steps = 0, halvings = 0, q = 0, previousClass = 0, previousCode = 0;
  double previousRmax = DBL_MAX, dp = 0;

  int pass = 0;
  for (; pass < passLimit; ++pass) {
    int iMin = 0, iMax = 0;
    findExtremes(X, n, iMin, iMax);
    const double spread = X[iMax] - X[iMin];
    auto halve = [&] {
      dp /= 2;
      p -= dp;
      *pressure = std::exp(lnPref + p);
      for (int i = 0; i < n; ++i) {
        dX[i] /= 2;
        X[i] -= dX[i];
      }
      q = 0;
      --halvings;
    };
    if (spread * d >= maxLnK) {
      if (halvings > 0) {
        halve();
        continue;
      }
      errors->addWarning(outOfBounds);
      break;
    }

    // Composition from X, and X re-expressed so that z_i = zref_i e^(d X_i) holds for the
    // normalised z. The shift keeps the exponentials in range.
    const double mid = (X[iMin] + X[iMax]) / 2;
    const double shift = std::fabs(mid) < spread / 2 ? 0 : mid;
    double S = 0, D = 0, c0 = 0;
    for (int i = 0; i < n; ++i) {
      X[i] -= shift;
      c0 += zref[i] * X[i];
      const double u = d * X[i];
      z[i] = std::fabs(u) < std::numbers::ln2 ? zref[i] + zref[i] * std::expm1(u)
                                              : zref[i] * std::exp(u);
      S += z[i];
      D += z[i] - zref[i];
    }
    const double N = S > 0.5 ? 1 + D : S;
    // Without damping the composition stays put; the limit of c as d goes to 0 is the
    // reference-weighted mean of the shifted X.
    double c = c0;
    if (d != 0) c = (S > 0.5 ? std::log1p(D) : std::log(S)) / d;
    for (int i = 0; i < n; ++i) {
      X[i] -= c;
      z[i] /= N;
    }

    eos->setComposition(record, z);
    eos->setPressure(record, *pressure);
    int code = 0, cls = 0;
    eos->solveZFactor(record, &code, &cls, 0);
    overall.record.rootCode = code;
    overall.record.phaseClass = cls;
    if (code * previousCode <= -2) q = 0;
    eos->computeLnPhi(record, lnPhi);
    eos->computeDLnPhiDP(record, A, false);
    eos->addVolumeShiftTerm(record, lnPhi, 1);
    eos->addVolumeShiftTerm(record, A, 1);
    ++*splitCount;
    ++segregationEvaluations;

    double rmax = 0, sigma = 0, mu = 0;
    for (int i = 0; i < n; ++i) {
      r[i] = t[i] - (lnPhi[i] + X[i] + p);
      rmax = std::max(rmax, std::fabs(r[i]));
      sigma += z[i] * r[i];
      mu = std::max(mu, std::fabs(t[i]) + std::fabs(lnPhi[i]) + std::fabs(X[i]));
    }
    const double mag = std::fabs(p) + mRef + std::fabs(std::log(record.selectedRoot)) + mu;
    const double tol = roundOff * mag + eos->getRootError(record) + eRef;

    // A step that changed the phase's type is taken back by halves.
    if (halvings > 0 && cls * previousClass <= -2) {
      halve();
      std::swap(r, rPrevious);
      continue;
    }
    if (rmax <= tol) break;
    if ((p >= pHigh && sigma > 0) || (p <= pLow && sigma < 0)) {
      errors->addWarning(pressureOutOfBounds);
      break;
    }
    if (steps == stepLimit) {
      errors->addWarning(notConverged);
      break;
    }

    previousClass = cls;
    previousCode = code;
    dp = std::clamp(sigma / eos->getZFactor(record), pLow - p, pHigh - p);
    for (int i = 0; i < n; ++i) dX[i] = r[i] - A[i] * dp;

    auto substitution = [&] {
      q += 1;
      previousClass = 0;
    };
    if (q == 0 && rmax <= newtonResidual * mag) {
      eos->computeDLnPhiDN(record, J);
      const std::size_t size = m * (m + 1) / 2;
      for (std::size_t k = 0; k < size; ++k) J[k] *= d;
      for (int i = 0; i < n; ++i) {
        inverseZ[i] = 1 / z[i];
        J[static_cast<std::size_t>(i) * (static_cast<std::size_t>(i) + 3) / 2] += inverseZ[i];
      }
      double minPivot = 0, minAbsPivot = 0;
      factorPackedSymmetric(J, &minPivot, &minAbsPivot, n);
      if (minPivot <= smallestPivot) {
        q = 0;
        substitution();
      } else {
        solvePackedSymmetric(J, dX, n);
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (int i = 0; i < n; ++i) {
          dX[i] *= inverseZ[i];
          lo = std::min(lo, X[i] + dX[i]);
          hi = std::max(hi, X[i] + dX[i]);
        }
        if (hi - lo > maxLnK) {
          q = 1;
          previousClass = 0;
        } else {
          q = 0;
        }
      }
    } else if (q >= substitutionsBeforeAcceleration && rmax < spread) {
      double alpha = 0, beta = 0;
      for (int i = 0; i < n; ++i) {
        alpha += rPrevious[i] * rPrevious[i];
        beta += (rPrevious[i] - r[i]) * rPrevious[i];
      }
      const double upper = std::min(spreadGrowthFactor * spread, spreadGrowthCap);
      double omega, lower;
      if (std::fabs(beta) * accelerationCap <= alpha) {
        omega = accelerationCap;
        lower = -spread / 2;
      } else {
        omega = alpha / std::fabs(beta);
        lower = beta >= 0 && rmax < previousRmax ? -spread : -spread / 2;
      }
      const double predicted = (r[iMax] - r[iMin]) * omega;
      if (predicted < lower || predicted > upper)
        omega *= (predicted > 0 ? upper : lower) / predicted;
      for (int i = 0; i < n; ++i) dX[i] += (omega - 1) * r[i];
      q = 0;
    } else {
      substitution();
    }

    ++steps;
    p += dp;
    *pressure = std::exp(lnPref + p);
    halvings = halvingsPerStep;
    for (int i = 0; i < n; ++i) X[i] += dX[i];
    previousRmax = rmax;
    std::swap(r, rPrevious);
  }

  if (pass == passLimit) errors->addWarning(notConverged);
  segregationSteps += steps;
  *pInOut = p;
  // A component the reference lacks took part at the trace floor, where its amount follows its
  // own equation; the column has none of it.
  for (int i = 0; i < n; ++i)
    if (!EOSolver::isPresent(zref[i])) z[i] = 0;
  feed->setMoles(z, 1);
}
