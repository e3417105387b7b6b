/*
 * Computes the interfacial tension between two phases with Sugden's parachor method and owns the
 * global model slot. The slot is refilled with a fresh Sugden, alongside a fresh LBC viscometer,
 * by installDefaultPropertyModels. Each phase's parachor sum becomes a parachor-weighted molar
 * density from its moles, Z, P and T. The difference of the two is then raised to the fourth
 * power. Invalid input or a non-finite result gives -DBL_MAX.
 */
#include "fluid/Tension.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "fluid/Charzation.h"
#include "fluid/FluidConstants.h"
#include "fluid/Tank.h"
#include "fluid/Viscometer.h"

PtrTo<Tension> tensionModel = DynPtr<Tension>(new Sugden());

namespace {

// Parachor-weighted amount of a phase over its own components.
double parachorSum(const Tank& phase) {
  const Charzation& charz = *phase.charzation;
  // Only the components both the tank and its characterisation hold are summed.
  const int n = std::min(phase.count, charz.count);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += charz.components[i].parachor * phase.moles[i];
  return sum;
}

}  // namespace

Tension::~Tension() = default;

Sugden::~Sugden() = default;

double Sugden::computeTension(const Tank& phase1, const Tank& phase2, const Quantity& T,
                              const Quantity& P, double Z1, double Z2) {
  // The negated comparisons also reject NaN temperatures, pressures and Z factors.
  if (!phase1.charzation || !phase2.charzation || !(T.value > 0) || !(P.value >= 0) ||
      !(Z1 > 0) || !(Z2 > 0) || phase1.totalMoles == 0 || phase2.totalMoles == 0)
    return -DBL_MAX;
  // Looked up once and kept in function statics for later calls.
  static const Units* molPerCm3 = unitNamed("mol/cm3");
  static const Units* dynPerCm = unitNamed("dyn/cm");
  const double s1 = parachorSum(phase1), s2 = parachorSum(phase2);
  // Mean parachor per mole times molar density P/(Z R T), phase 1 minus phase 2; either phase may
  // be the denser, since the fourth power removes the sign.
  const double difference = (s1 / (phase1.totalMoles * Z1) - s2 / (phase2.totalMoles * Z2)) *
                            P.value / (fluid::gasConstant * T.value);
  const double sigma = std::pow(molPerCm3->toShown(difference), 4);
  // Also infinities (a phase holding a component without parachor): none may reach a report.
  if (!std::isfinite(sigma)) return -DBL_MAX;
  return dynPerCm->toInternal(sigma);
}

void installDefaultPropertyModels() {
  viscosityModel = DynPtr<Viscometer>(new LBC());
  tensionModel = DynPtr<Tension>(new Sugden());
}
