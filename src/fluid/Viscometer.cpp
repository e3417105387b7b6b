/*
 * Computes phase viscosities with the LBC correlation from a phase's mole amounts, its
 * characterisation's component properties and one shared table of six coefficients. An LBC object
 * caches per-component terms. The sqrt(MW) and reducing terms are rebuilt when the
 * characterisation's address, size or component MW, Tc or Pc change. The dilute-gas terms are
 * rebuilt when the temperature changes, and they need the reducing terms built first. The
 * coefficients are read afresh on every call, so changing them needs no cache reset, and
 * checkConsistency warns about the first of its two coefficient tests that fails.
 */
#include "fluid/Viscometer.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "fluid/FluidConstants.h"
#include "fluid/Tank.h"

// Starts at the published values; commands and the regression overwrite entries in place, and
// computeViscosity reads them on each call.
double lbcCoefficients[lbcCoefficientCount] = {
    standardLBCCoefficients[0], standardLBCCoefficients[1], standardLBCCoefficients[2],
    standardLBCCoefficients[3], standardLBCCoefficients[4], standardLBCCoefficients[5]};
const char* const lbcCoefficientNames[lbcCoefficientCount] = {"P0", "P1", "P2", "P3", "P4", "F0"};

PtrTo<Viscometer> viscosityModel = DynPtr<Viscometer>(new LBC());

namespace {

// Stiel-Thodos dilute-gas viscosity times the viscosity-reducing parameter [cP], below and above
// a reduced temperature of 1.5.
constexpr double stielThodosLowFactor = 3.4e-4;
constexpr double stielThodosLowExponent = 0.94;
constexpr double stielThodosHighFactor = 1.778e-4;
constexpr double stielThodosHighSlope = 4.58;
constexpr double stielThodosHighOffset = 1.67;
constexpr double stielThodosHighExponent = 0.625;
constexpr double stielThodosSwitch = 1.5;

// Converts Pc^(2/3) / Tc^(1/6) from Pa and K to atm and K, the units of the correlation.
double correlationUnitFactor() {
  // Computed once: p and t are one atmosphere and one kelvin in internal units, each unit taken as
  // value times factor plus offset.
  static const double factor = [] {
    const Units* atm = unitNamed("atm");
    const Units* kelvin = unitNamed("K");
    const double p = 1 * atm->factor + atm->offset;
    const double t = 1 * kelvin->factor + kelvin->offset;
    return std::pow(std::pow(p, 4) / t, 1.0 / 6);
  }();
  return factor;
}

double centipoiseToInternal(double mu) {
  static const Units* cp = unitNamed("cp");
  return cp->toInternal(mu);
}

}  // namespace

Viscometer::~Viscometer() = default;

LBC::LBC() = default;

LBC::~LBC() = default;

void LBC::resetCache() {
  cachedCharacterization = nullptr;
  cachedTemperature = Quantity();
}

bool LBC::cacheMatches(const Charzation& charz) const {
  // The size of a records how many components the terms were built for; values are compared
  // exactly, so any change at all rebuilds them.
  if (cachedCharacterization != &charz || static_cast<int>(a.size()) != charz.count) return false;
  for (int i = 0; i < charz.count; ++i) {
    const Compnent& k = charz.components[i];
    if (k.mw != cachedMW[i] || k.tc != cachedTc[i] || k.pc != cachedPc[i]) return false;
  }
  return true;
}

// Resizes c but leaves it unfilled; rebuildDiluteGasTerms must follow, which computeViscosity
// arranges by clearing the cached temperature.
void LBC::rebuildComponentTerms(const Charzation& charz) {
  const std::size_t n = static_cast<std::size_t>(charz.count);
  a.resize(n);
  b.resize(n);
  c.resize(n);
  cachedMW.resize(n);
  cachedTc.resize(n);
  cachedPc.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Compnent& k = charz.components[i];
    cachedMW[i] = k.mw;
    cachedTc[i] = k.tc;
    cachedPc[i] = k.pc;
    a[i] = std::sqrt(k.mw);
    // MW (Pc^4/Tc)^(1/6) = MW Pc^(2/3) Tc^(-1/6) = sqrt(MW) / xi, with xi = Tc^(1/6) / (sqrt(MW)
    // Pc^(2/3)) the component's reducing parameter in Pa and K.
    b[i] = k.mw * std::pow(std::pow(k.pc, 4) / k.tc, 1.0 / 6);
  }
}

void LBC::rebuildDiluteGasTerms(const Charzation& charz, double T) {
  for (int i = 0; i < charz.count; ++i) {
    const double tr = T / charz.components[i].tc;
    // At tr exactly 1.5 the lower branch is taken; f is mu_i xi_i, so c[i] = f b[i] = mu_i
    // sqrt(MW_i), the Herning-Zipperer numerator term.
    const double f =
        tr > stielThodosSwitch
            ? stielThodosHighFactor *
                  std::pow(stielThodosHighSlope * tr - stielThodosHighOffset,
                           stielThodosHighExponent)
            : stielThodosLowFactor * std::pow(tr, stielThodosLowExponent);
    c[i] = f * b[i];
  }
}

double LBC::computeViscosity(const Tank& phase, const Quantity& T, const Quantity& P, double Z) {
  const Charzation* source = phase.charzation;
  // The negated comparisons also reject NaN for T, P and Z.
  if (!source || !(T.value > 0) || !(P.value >= 0) || !(Z > 0) || phase.totalMoles == 0 ||
      phase.totalMass == 0)
    return -DBL_MAX;
  const Charzation& charz = *source;

  // A new characterisation clears the cached temperature too, so c is not kept from the old
  // components.
  if (!cacheMatches(charz)) {
    cachedCharacterization = phase.charzation;
    cachedTemperature = Quantity();
    rebuildComponentTerms(charz);
  }
  if (T.value != cachedTemperature.value) {
    cachedTemperature = T;
    rebuildDiluteGasTerms(charz, T.value);
  }

  double sumT = 0, sumP = 0, sumV = 0, sumC = 0, sumA = 0;
  // x is a mole amount, not a fraction; N divides the scale out below.
  const int n = std::min(phase.count, charz.count);
  for (int i = 0; i < n; ++i) {
    const double x = phase.moles[i];
    const Compnent& k = charz.components[i];
    sumT += x * k.tc;
    sumP += x * k.pc;
    sumV += x * k.vcVis;
    sumC += x * c[i];
    sumA += x * a[i];
  }
  const double N = phase.totalMoles, M = phase.totalMass;
  const double diluteGas = sumC / sumA;
  // X / N is the mixture's 1/xi with Tpc = sumT/N, Ppc = sumP/N and MW = M/N: X = sumP^(2/3)
  // M^(1/2) sumT^(-1/6), and the leftover powers of N, -1/2 - 2/3 + 1/6, add to -1.
  const double X = std::pow(std::pow(sumP * M, 4) / (sumT * M), 1.0 / 6);
  // rho_r = (sumV / N) times the molar density P / (Z R T).
  const double reducedDensity = sumV * P.value / (Z * N * fluid::gasConstant * T.value);

  const double* p = lbcCoefficients;
  // Horner's rule for q = P0 + P1 rho_r + ... + P4 rho_r^4; at rho_r = 0 with standard
  // coefficients, q^4 - F0^4 is about 1.095e-4 - 1e-4 = 9.5e-6.
  double q = p[4];
  for (int j = 3; j >= 0; --j) q = q * reducedDensity + p[j];
  const double mu = ((std::pow(q, 4) - std::pow(p[lbcF0], 4)) * X / N + diluteGas) *
                    correlationUnitFactor();
  // Also infinities: no such value may reach a report.
  if (mu == -DBL_MAX || !std::isfinite(mu)) return -DBL_MAX;
  return centipoiseToInternal(mu);
}

bool LBC::isMonotonic(const double* k) {
  const double P1 = k[1], P2 = k[2], P3 = k[3], P4 = k[4];
  // q'(x) = P1 + 2 P2 x + 3 P3 x^2 + 4 P4 x^3 must stay >= 0 for x >= 0.
  auto slope = [&](double x) { return P1 + x * (2 * P2 + x * (3 * P3 + x * 4 * P4)); };
  if (!(P1 >= 0)) return false;
  // With P4 > 0, D < 0 means q'' > 0 everywhere, so q' only rises from P1; otherwise q' has its
  // local minimum at the larger root of q''.
  if (P4 > 0) {
    if (P2 >= 0 && P3 >= 0) return true;
    const double D = 36 * P3 * P3 - 96 * P2 * P4;
    if (D < 0) return true;
    // The larger root of q'' = 12 P4 x^2 + 6 P3 x + 2 P2, the minimum of q', in the form that
    // does not cancel.
    const double root = 6 * P3 >= 0 ? -4 * P2 / (6 * P3 + std::sqrt(D))
                                    : (std::sqrt(D) - 6 * P3) / (24 * P4);
    // Standard coefficients: D is about 0.00736, the root (0.0858 + 0.2445) / 0.2240 is about
    // 1.475, and slope there is about 0.050, so they pass.
    return slope(root) >= 0;
  }
  // A quadratic q' with P3 > 0 is smallest at x = -P2 / (3 P3), at or left of 0 when P2 >= 0,
  // leaving P1 as its minimum.
  if (P4 == 0) {
    if (P3 > 0) return P2 >= 0 || slope(-P2 / (3 * P3)) >= 0;
    if (P3 == 0) return P2 >= 0;
  }
  // P4 < 0, or P4 = 0 with P3 < 0, makes q' negative for large x.
  return false;
}

bool LBC::staysAboveDiluteGas(const double* k) {
  // With q non-decreasing on [0, inf), its smallest fourth power is P0^4 unless q starts
  // negative: a q that is not constant then passes through 0.
  const double P0 = k[0], F0 = k[lbcF0];
  const bool constant = k[1] == 0 && k[2] == 0 && k[3] == 0 && k[4] == 0;
  const double smallest = P0 >= 0 || constant ? std::fabs(P0) : 0.0;
  return smallest >= std::fabs(F0);
}

void LBC::checkConsistency(Writer& writer) {
  if (writer.messageLevel > 1) return;
  std::string reason;
  // The dilute-gas bound assumes monotonicity, so it is tested only when isMonotonic passes.
  if (!isMonotonic(lbcCoefficients))
    reason = "is not a\nmonotonically increasing function of reduced density.";
  else if (!staysAboveDiluteGas(lbcCoefficients))
    reason = "predicts\nviscosities below the dilute-gas viscosity (possibly negative).";
  else
    return;
  const std::string lines[] = {
      "Physically inconsistent viscosities may be predicted.",
      "With its current parameters, the modified LBC viscosity correlation " + reason};
  writer.writeWarning(lines, 2, Writer::boxWidth);
}
