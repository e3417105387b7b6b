/*
 * Constructs, clears, mixes and zeroes component records. Each step runs the cut-level version
 * first and then handles the component's own fields, with unset marking anything missing.
 */
#include "fluid/Compnent.h"

#include <algorithm>

#include "fluid/Charzation.h"
#include "fluid/FluidConstants.h"

namespace {
using fluid::unset;
}  // namespace

Quantity viscosityCharacterizationTemperature;

// The qualified call runs this class's clear; during construction a virtual call would not reach a
// further override anyway.
Compnent::Compnent() { Compnent::clear(); }

Compnent::~Compnent() = default;

void Compnent::clear() {
  DistCut::clear();
  tc = pc = acentric = volumeShift = zc = vc = zcVis = vcVis = viscosity = parachor = unset;
  viscosityAtTb = viscosityExponent = aMod = bMod = omegaA = omegaB = unset;
  tcScale = pcScale = lnPc = unset;
}

void Compnent::mixFrom(const Charzation& source, const std::vector<double>& amounts) {
  DistCut::mixFrom(source, amounts);
  // Only members present both in the source and in amounts take part.
  const int members = std::min<int>(source.count, static_cast<int>(amounts.size()));

  // Sum of amount x field over the members (amount > 0); unset when a member lacks the field.
  auto weighted = [&](double Compnent::* member) {
    double sum = 0.0;
    for (int i = 0; i < members; ++i) {
      if (amounts[i] <= 0.0) continue;
      const double value = source.components[i].*member;
      // A member with a positive amount but a non-positive value makes the whole mix unset instead
      // of leaving a partial sum. Members with zero or negative amounts are skipped.
      if (value <= 0.0) return unset;
      sum += amounts[i] * value;
    }
    return sum;
  };
  // A critical volume mixes linearly; its Z-factor follows from this record's Tc and Pc.
  auto mixCritical = [&](double& z, double& v, double Compnent::* member) {
    // Given values win: mixing happens only when both halves of the pair are unset. Z uses Tc and
    // Pc as they stand after the cut mixing.
    if (z != unset || v != unset) return;
    v = weighted(member);
    if (v != unset && tc > 0.0 && pc > 0.0) z = v * pc / (fluid::gasConstant * tc);
  };
  mixCritical(zc, vc, &Compnent::vc);
  mixCritical(zcVis, vcVis, &Compnent::vcVis);
  if (parachor == unset) parachor = weighted(&Compnent::parachor);
}

void Compnent::zeroUnset() {
  DistCut::zeroUnset();
  for (double* field : {&tc, &pc, &acentric, &volumeShift, &vc, &vcVis, &parachor})
    if (*field == unset) *field = 0.0;
  base = PtrTo<Compnent>();
}
