// The pure-component side of the two-parameter cubic: alpha functions, the critical point of
// the modified equation, vapour pressures, and pseudo-components matched to mixtures.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Messages.h"
#include "eos/A_2P_EOS.h"
#include "eos/EOSConstants.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"

namespace {
// Tests for the exact sentinel eos::unset, which marks a component field that was never given; any
// other value, zero included, counts as set.
inline bool isUnset(double value) { return value == eos::unset; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Alpha function

double A_2P_EOS::computeM(double) const { return 1; }

// Zero, in keeping with the constant m = 1 that computeM gives here.
double A_2P_EOS::computeDmDOmega(double) const { return 0; }

// DBL_MAX means m never peaks, so computeSqrtAlphaDerivatives skips its cap test and searches with
// no upper bound on omega.
double A_2P_EOS::getOmegaLimit() const { return DBL_MAX; }

// sqrt(alpha) = 1 + m(1 - sqrt Tr), and slope is its derivative with respect to ln T, -m
// sqrt(Tr)/2. For example, m = 1 and Tr = 0.25 give 1.5 and -0.25. Where the line reaches zero or
// below (Tr >= 4 for m = 1), both are clamped to 0, so a(T) stays zero rather than rising again.
void A_2P_EOS::computeSqrtAlpha(double& sqrtAlpha, double& slope, double Tr, double omega) const {
  const double m = computeM(omega);
  const double sqrtTr = std::sqrt(Tr);
  sqrtAlpha = 1 + m - m * sqrtTr;
  if (sqrtAlpha > 0) {
    slope = -0.5 * m * sqrtTr;
  } else {
    sqrtAlpha = 0;
    slope = 0;
  }
}

// Inverts m(omega) = -2xy with Newton steps kept inside the bracket [lo, hi]. Newton is used while
// a step stays strictly inside the bracket, and bisection otherwise. For example, x = 1.2 and y =
// -0.4 give a target of 0.96 and trStar = (1.96/2.16)^2 = 0.823.
void A_2P_EOS::computeSqrtAlphaDerivatives(double& omega, double& trStar, double x,
                                           double y) const {
  const double target = -2 * x * y;
  const double limit = getOmegaLimit();
  // When m at its peak still does not reach the target, no omega solves the equation, so the peak
  // itself is taken.
  if (limit < DBL_MAX && computeM(limit) <= target) {
    // Beyond the largest m the polynomial reaches.
    omega = limit;
  } else {
    // The bracket starts unbounded below, and the iteration starts from eos::pr79OmegaSwitch.
    double lo = -DBL_MAX, hi = limit;
    omega = eos::pr79OmegaSwitch;
    for (int k = 0; k < eos::omegaInversionLimit; ++k) {
      const double f = computeM(omega) - target;
      const double dm = computeDmDOmega(omega);
      // Moves lo up when m is at or below the target, which treats m as increasing below the
      // limit.
      if (f <= 0)
        lo = omega;
      else
        hi = omega;
      // This is a relative stop on the residual scaled by slope times omega, so at omega = 0 only
      // an exact match stops here.
      if (std::fabs(f) <= std::fabs(dm * eos::tightTolerance * omega)) break;
      // The slope is floored at tightTolerance, so a flat or falling m cannot give an infinite or
      // reversed step.
      const double next = omega - f / std::max(dm, eos::tightTolerance);
      if (next > lo && next < hi) {
        omega = next;
        continue;
      }
      omega = 0.5 * lo + 0.5 * hi;  // halves first: lo may be the most negative double
      // Stops bisecting once the bracket has shrunk to a relative tightTolerance of omega.
      if (omega - lo <= eos::tightTolerance * std::fabs(omega)) break;
    }
  }
  // trStar is ((1 + m)/(x + m))^2 with m equal to the target. When the two factors differ in sign,
  // no such temperature exists and trStar is 0.
  const double product = (target + 1) * (x + target);
  if (product > 0) {
    const double ratio = (target + 1) / (x + target);
    trStar = ratio * ratio;
  } else {
    trStar = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Critical point of the modified equation

void A_2P_EOS::deriveComponentConstants(Compnent& component) const {
  // The order matters because derivePcScale reads the tcScale set by deriveTcScale.
  deriveTcScale(component);
  derivePcScale(component);
}

void A_2P_EOS::deriveTcScale(Compnent& component) const {
  // A positive scale is kept as it stands, so a preset or earlier value is never recomputed.
  if (component.tcScale > 0) return;
  double trStar = 1;
  const double aMod = component.aMod, bMod = component.bMod;
  // Equal or nonpositive modifiers keep tr* = 1, which is the unmodified critical point.
  if (aMod != bMod && aMod > 0 && bMod > 0) {
    const double m = computeM(component.acentric == eos::unset ? 0 : component.acentric);
    // The numerator is floored at 0 and the denominator at 0.1, which keeps the ratio finite and
    // non-negative. For example, aMod = 1.1, bMod = 1 and m = 0.5 give 1.5/1.4535 = 1.032, so tr*
    // = 1.065.
    const double ratio = std::max(0.0, 1 + m) / std::max(0.1, std::sqrt(bMod / aMod) + m);
    trStar = ratio * ratio;
  }
  component.tcScale = trStar;
}

void A_2P_EOS::derivePcScale(Compnent& component) const {
  if (component.pcScale > 0) return;
  const double trStar = component.tcScale, bMod = component.bMod;
  // With tr* = 1.065 and bMod = 1 this gives pr* = 1.065. If either value is not positive, the
  // scale is 1.
  component.pcScale = trStar > 0 && bMod > 0 ? trStar / bMod : 1;
}

// ---------------------------------------------------------------------------------------------
// Vapour pressure

double A_2P_EOS::estimateLnVaporPressure(const Compnent& component, double T) const {
  const double Tr = T / component.tc;
  // K and c are the constants of the reduced form used below: ln(P/Pc) = ln((K Tr - alpha
  // c)/bMod).
  const double K = 1 / (X * omegaB);
  const double c = (K - 1) * component.aMod / component.bMod;
  // A stored ln Pc is preferred over the log of pc when it is set.
  const double lnPc = isUnset(component.lnPc) ? std::log(component.pc) : component.lnPc;
  const double omega = isUnset(component.acentric) ? 0 : component.acentric;
  // Scales not derived yet count as those of equal modifiers.
  const double trStar = component.tcScale > 0 ? component.tcScale : 1;
  const double prStar = component.pcScale > 0 ? component.pcScale : 1;
  double sqrtAlpha, slope;
  // At or above the equation's critical ratio tr*, the reduced form is evaluated directly.
  if (Tr >= trStar) {
    computeSqrtAlpha(sqrtAlpha, slope, Tr, omega);
    return lnPc + std::log((K * Tr - sqrtAlpha * sqrtAlpha * c) / component.bMod);
  }
  // Below the equation's critical point: the straight line in 1/T tangent to the branch above.
  computeSqrtAlpha(sqrtAlpha, slope, trStar, omega);
  return lnPc + std::log(prStar) +
         (1 / Tr - 1 / trStar) * (2 * c * sqrtAlpha * slope - K * trStar);
}

double A_2P_EOS::computeVaporPressure(EOS_C_Parms& record) const {
  auto& rec = static_cast<C_Parms&>(record);
  const auto& t = *static_cast<const T_Parms*>(record.tParms);
  const double a = rec.a, b = rec.b;
  // The lower bound comes from eos::pressureFloorFactor over the smaller of m1 b and m2 b. The
  // upper bound 1/(X b) is the pressure at which r = B X equals 1.
  const double pLow = eos::pressureFloorFactor / std::min(m1 * b, m2 * b);
  const double pHigh = 1 / (X * b);
  // Pressure on the isotherm at the critical volume ratio: inside the two-root region whenever
  // the temperature is well below critical.
  const double Xb = X * b;
  // The equation is evaluated at v - b = X b with the reduced a and b, so RT is scaled out and the
  // result is a pressure directly.
  const double pX = 1 / Xb - a / ((Xb + m1 * b) * (Xb + m2 * b));

  double P;
  if (pX >= pLow) {
    P = pX;
    // Both stored roots are seeded with r = X b P, which is B X, as the solver's previous roots.
    rec.root1 = rec.root2 = rec.selectedRoot = Xb * pX;
  } else {
    P = pLow;
    rec.root1 = 0;
    rec.root2 = 1;
  }
  const double pStart = P;
  int code = 1, phaseClass = 0;
  setPressure(rec, P);
  solveZFactor(rec, &code, &phaseClass, 0);
  // A code below 2 in magnitude means one root, and the starting pressure is returned unchanged.
  if (std::abs(code) < 2) return P;  // no vapour pressure at this temperature

  // For a pure component, ln P is started on the line through (Tc, Pc) whose slope comes from the
  // alpha function at Tr = 1.
  if (t.n == 1) {
    // Start from the line through the critical point tangent to the alpha function there.
    double sqrtAlpha, slope;
    computeSqrtAlpha(sqrtAlpha, slope, 1, t.omega[0]);
    const double K = 1 / (X * omegaB);
    const double p1 =
        std::max(pLow, t.pc[0] * std::exp((t.tc[0] * t.inverseT - 1) * ((2 * K - 2) * slope - K)));
    code = 1;
    setPressure(rec, p1);
    solveZFactor(rec, &code, &phaseClass, 0);
    // p1 replaces the start only if it lies inside the two-root region.
    if (std::abs(code) >= 2) {
      P = p1;
    } else {
      // The estimate fell outside the two-root region, where equal Gibbs energies of one root
      // would end the search at once: go back to the start that has two roots.
      code = 1;
      setPressure(rec, pStart);
      solveZFactor(rec, &code, &phaseClass, 0);
    }
  }

  // Newton on ln P inside the bracket [ln pLow, ln pHigh]. The bracket narrows on each accepted
  // step and on each trial that leaves the two-root region.
  double lnP = std::log(P);
  double lnLow = std::log(pLow), lnHigh = std::log(pHigh);
  const double dm = m2 - m1;
  for (int iteration = 0;; ++iteration) {
    if (iteration == eos::vaporPressureIterationLimit) {
      if (rec.errorList) rec.errorList->addWarning("Convergence failed in vapor pressure calculation");
      return P;
    }
    const double r1 = rec.root1, r2 = rec.root2, A = rec.A, B = rec.B;
    // dG is the reduced Gibbs-energy difference of the two stored roots. Here r = Z' - B, so ln(Z'
    // - B) terms reduce to ln r.
    const double logTerm =
        A * std::log((r1 + m2 * B) * (r2 + m1 * B) / ((r1 + m1 * B) * (r2 + m2 * B))) / (dm * B);
    const double lnRatio = std::log(r2 / r1);
    const double dG = (r2 - r1) - lnRatio + logTerm;
    // The tolerance adds the solver's root errors to eos::gibbsRoundOff times the size of each
    // term of dG.
    const double tolerance = rec.rootError1 + rec.rootError2 +
                             (std::fabs(logTerm) + std::fabs(lnRatio) + r1 + r2) * eos::gibbsRoundOff;
    if (std::fabs(dG) <= tolerance) return P;

    // d(dG)/d ln P = r2 - r1: Newton on ln P, kept inside the shrinking bracket.
    double d = -dG / (r2 - r1);
    if (dG >= 0) {  // the vapour-like root is the less stable: pressure too high
      lnHigh = lnP;
      // If the Newton step would pass the opposite bracket end, it is replaced by half the
      // distance to that end.
      if (lnP + d <= lnLow) d = 0.5 * (lnLow - lnP);
    } else {
      lnLow = lnP;
      if (lnP + d >= lnHigh) d = 0.5 * (lnHigh - lnP);
    }
    // The step is halved until the trial pressure has two roots.
    for (;;) {
      const double trial = lnP + d;
      // When the step has shrunk to nothing, the roots at P are restored before returning.
      if (trial == lnP) {
        if (rec.errorList) rec.errorList->addWarning("Vapor pressure calculation went out of bounds");
        setPressure(rec, P);
        solveZFactor(rec, &code, &phaseClass, code);
        return P;
      }
      const double pTrial = std::exp(trial);
      setPressure(rec, pTrial);
      solveZFactor(rec, &code, &phaseClass, code);
      if (std::abs(code) >= 2) {
        lnP = trial;
        P = pTrial;
        break;
      }
      // One root: the trial left the two-root region, which bounds the search on that side.
      if (d < 0)
        lnLow = trial;
      else
        lnHigh = trial;
      d *= 0.5;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Pseudo-components

void A_2P_EOS::estimateBIPs(const Charzation* base, Charzation* derived,
                            const std::vector<std::vector<double>>& weights,
                            const std::vector<int>& baseIndex, double T) const {
  // The base characterisation must have at least one component.
  if (!base || !derived || base->count < 1) return;
  const int nb = base->count;
  const int nd = derived->count;
  // The handle keeps the base record alive for as long as t refers to it.
  const PtrTo<EOS_T_Parms> handle = makeTParms(base, T);
  const auto& t = static_cast<const T_Parms&>(*handle);
  const Compnent* baseComponents = base->components.get();
  const bool withBIPs = base->bips != nullptr;

  auto usableBase = [&](int k) { return baseComponents[k].tc > 0 && baseComponents[k].pc > 0; };
  // This indexes the packed lower triangle, with row k at k(k+1)/2. For example, (2, 1) and (1, 2)
  // both read entry 4.
  auto aEntry = [&](int k, int l) {
    return k >= l ? t.a[static_cast<std::size_t>(k) * (k + 1) / 2 + l]
                  : t.a[static_cast<std::size_t>(l) * (l + 1) / 2 + k];
  };
  auto storeBIP = [&](int i, int j, double k) {
    // Skips diagonal entries, magnitudes within tightTolerance, and NaN, because the negated
    // comparison is true for NaN. Entries already set are never overwritten.
    if (i == j || !(std::fabs(k) > eos::tightTolerance)) return;
    if (derived->bips && derived->bips[i][j] != eos::unset) return;
    derived->setBIP(i, j, k);
  };

  std::vector<double> psi(static_cast<std::size_t>(nb));
  std::vector<double> aOfNew(static_cast<std::size_t>(nd), 0.0);
  for (int i = 0; i < nd; ++i) {
    if (i >= static_cast<int>(weights.size()) || weights[i].empty()) continue;
    const std::vector<double>& w = weights[i];
    // Weights beyond the base count are ignored.
    const int nw = std::min(nb, static_cast<int>(w.size()));

    // A single positive weight on a base component lacking Tc or Pc rules out the whole derived
    // component.
    bool usable = true;
    for (int k = 0; k < nw && usable; ++k)
      if (w[k] > 0 && !usableBase(k)) usable = false;
    if (!usable) continue;

    // psi_k = sum_l w_l a_kl is the row of the base a matrix mixed by this component's weights.
    // Mixing it with the weights again gives aMix.
    for (int k = 0; k < nb; ++k) {
      double sum = 0;
      for (int l = 0; l < nw; ++l)
        if (w[l] > 0) sum += w[l] * aEntry(k, l);
      psi[k] = sum;
    }

    // a comes from psi; b, c, mw and the modifiers mix linearly. S gathers w_k psi_k d ln
    // sqrt(alpha_k)/d ln T, so S/aMix is their psi-weighted average.
    double aMix = 0, bMix = 0, cMix = 0, mwMix = 0, aModMix = 0, bModMix = 0, S = 0;
    for (int k = 0; k < nw; ++k) {
      const double wk = w[k];
      if (!(wk > 0)) continue;
      const Compnent& bk = baseComponents[k];
      aMix += wk * psi[k];
      bMix += wk * t.b[k];
      cMix += wk * t.c[k];
      mwMix += wk * bk.mw;
      // Modifiers that are not positive count as 1.
      aModMix += wk * (bk.aMod > 0 ? bk.aMod : 1);
      bModMix += wk * (bk.bMod > 0 ? bk.bMod : 1);
      double sqrtAlpha, slope;
      computeSqrtAlpha(sqrtAlpha, slope, T / bk.tc, isUnset(bk.acentric) ? 0 : bk.acentric);
      if (sqrtAlpha > 0) S += wk * psi[k] * slope / sqrtAlpha;
    }
    if (!(aMix > 0 && bMix > 0)) continue;

    Compnent& comp = derived->components[i];
    // aMod is taken from a given omegaA if there is one, and otherwise from the weighted
    // modifiers. omegaA is then reset to match it; the same holds for bMod and omegaB.
    if (!(comp.aMod > 0)) comp.aMod = comp.omegaA > 0 ? comp.omegaA / omegaA : aModMix;
    comp.omegaA = comp.aMod * omegaA;
    if (!(comp.bMod > 0)) comp.bMod = comp.omegaB > 0 ? comp.omegaB / omegaB : bModMix;
    comp.omegaB = comp.bMod * omegaB;

    // x = sqrt(alpha/Tr) and y = (1/2) d ln(alpha)/d ln T of the mixture as one component with
    // the record's Omega_a and Omega_b.
    double omegaStar, trStar;
    computeSqrtAlphaDerivatives(omegaStar, trStar, std::sqrt(comp.omegaB * aMix / (comp.omegaA * bMix)),
                                S / aMix);
    // Tc = T/tr*, and Pc follows from b = omegaB Tc/(T Pc) in reduced units. When tr* is 0, both
    // come out as 0.
    const double f = trStar != 0 ? 1 / trStar : 0;
    if (isUnset(comp.mw)) comp.mw = mwMix;
    if (isUnset(comp.tc)) comp.tc = f * T;
    if (isUnset(comp.pc)) comp.pc = comp.omegaB * f / bMix;
    // The acentric factor is filled only when neither it nor a boiling point is given. Likewise,
    // the volume shift s = c/b is filled only when neither it nor a specific gravity is given.
    if (isUnset(comp.acentric) && isUnset(comp.tb)) comp.acentric = omegaStar;
    if (isUnset(comp.volumeShift) && isUnset(comp.sg)) comp.volumeShift = cMix / bMix;

    if (!withBIPs) continue;
    // aMix is stored so that later derived components can pair with this one.
    aOfNew[i] = aMix;
    for (int j = 0; j < i; ++j) {
      if (j >= static_cast<int>(weights.size()) || weights[j].empty() || !(aOfNew[j] > 0)) continue;
      const std::vector<double>& wj = weights[j];
      const int nwj = std::min(nb, static_cast<int>(wj.size()));
      double aij = 0;
      // Mixing psi, which holds i's weights, with j's weights gives the cross term a_ij. Then k_ij
      // = 1 - a_ij/sqrt(a_i a_j).
      for (int k = 0; k < nwj; ++k)
        if (wj[k] > 0) aij += wj[k] * psi[k];
      storeBIP(i, j, 1 - aij / std::sqrt(aOfNew[j] * aMix));
    }
    // baseIndex maps derived component j to a base component m. Its k with the new component uses
    // psi_m as the cross term. Weight 1 on m alone gives psi_m = a_mm = aMix and so k = 0, which
    // is not stored.
    const int nMapped = std::min(nd, static_cast<int>(baseIndex.size()));
    for (int j = 0; j < nMapped; ++j) {
      const int m = baseIndex[j];
      if (m < 0 || m >= nb || !usableBase(m)) continue;
      storeBIP(i, j, 1 - psi[m] / std::sqrt(aEntry(m, m) * aMix));
    }
  }
}
