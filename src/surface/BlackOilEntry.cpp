// Black-oil entries: one collected fluid at its saturation point, its products, its black-oil
// properties and its undersaturated states; the tolerant orders of a table.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Messages.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Tension.h"
#include "fluid/Viscometer.h"
#include "surface/BlackOil.h"
#include "surface/Stage.h"

namespace {

// v moved down (lower = true) or up by its magnitude times t, held within the doubles.
double widened(double v, double t, bool lower) {
  // Moves v away from zero by |v|*t, or toward it when the sign points that way; for example, v =
  // -2, t = 0.1 and lower gives -2.2. The clamp turns an overflow to infinity into ±DBL_MAX, so
  // the tolerant comparisons below still see finite bounds.
  const double moved = lower ? v - std::fabs(v) * t : v + std::fabs(v) * t;
  return std::clamp(moved, -DBL_MAX, DBL_MAX);
}

// num / den, unset when den is 0 or the quotient is not finite.
double guardedQuotient(double num, double den) {
  // Testing den first avoids the division by zero. The isfinite check then rejects overflow, and
  // NaN carried in from either operand.
  if (den == 0) return Quantity::unset;
  const double q = num / den;
  return std::isfinite(q) ? q : Quantity::unset;
}

// Weights each phase's Z by its clamped fraction and writes both fractions back to the caller.
// When phaseState is below 2, both phases take the overall Z, so the result is (Lf + Vf) *
// Zoverall.
double mixedZ(const PVTCell& cell, double& Lf, double& Vf) {
  Lf = clampedPhaseFraction(cell.liquid.fraction);
  Vf = clampedPhaseFraction(cell.vapour.fraction);
  const bool split = cell.phaseState >= 2;
  const double ZL = split ? cell.liquid.zFactor : cell.overall.zFactor;
  const double ZV = split ? cell.vapour.zFactor : cell.overall.zFactor;
  return Vf * ZV + Lf * ZL;
}

// P M / (Ru Z T), unset when it cannot be formed.
double eosDensityOf(double P, double M, double Z, double T) {
  // The result is unset when Z or T is zero, or when the density overflows.
  return guardedQuotient(P * M, gasConstant * Z * T);
}

}  // namespace

// In this order, any non-NaN value counts as below NaN, and NaN is never below anything. Otherwise
// a is below b only if a raised by t is still under b lowered by t. For example, with t = 0.01, 1
// is below 1.05 (1.01 < 1.0395), but 1 is not below 1.01.
bool tolerantlyBelow(double a, double b, double t) {
  if (std::isnan(b)) return !std::isnan(a);
  if (std::isnan(a)) return false;
  // Positive values keep the plain products, bit for bit.
  if (a > 0 && b > 0) return a * (1 + t) < b * (1 - t);
  return widened(a, t, false) < widened(b, t, true);
}

// Binary search finds the exact upper-bound slot, which requires items to be kept in exact order.
// Only the two neighbours of that slot are then tested for tolerant equality. A near-duplicate
// returns false and is not stored.
bool TolerantSet::insert(double value) {
  // The exact order places NaN last.
  auto exactlyBelow = [](double x, double y) {
    if (std::isnan(x)) return false;
    return std::isnan(y) || x < y;
  };
  std::size_t lo = 0, hi = items.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (exactlyBelow(value, items[mid]))
      hi = mid;
    else
      lo = mid + 1;
  }
  auto level = [&](double held) {
    return !tolerantlyBelow(held, value, t) && !tolerantlyBelow(value, held, t);
  };
  // Both neighbours must be checked, because the tolerant match may lie on either side of the
  // exact slot.
  if (lo > 0 && level(items[lo - 1])) return false;
  if (lo < items.size() && level(items[lo])) return false;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(lo), value);
  return true;
}

// Returns 0 for an empty set. Otherwise it returns the last element, which is NaN whenever a NaN
// is held.
double TolerantSet::largest() const { return items.empty() ? 0 : items.back(); }

// ---------------------------------------------------------------------------------------------

BO_Props::~BO_Props() = default;

// Type 1, the non-positive-pressure case, has no label of its own and falls into "N/A".
const char* BO_Props::satTypeText(int type) {
  switch (type) {
    case 0: return "BP";
    case 2: return "DP";
    default: return "N/A";
  }
}

BO_Entry::BO_Entry(const std::string& fluidLabel, PVTCell& cell, OutStage* oil, OutStage* gas)
    : label(fluidLabel), state(cell) {
  const double T = cell.temperature.value;
  const double P = cell.pressure.value;
  satPressure = P;

  double Lf = 0, Vf = 0;
  const double Zmix = mixedZ(cell, Lf, Vf);
  // Non-positive pressure gives type 1. A liquid fraction below one half gives 2, shown as DP.
  // Anything else gives 0, shown as BP.
  satType = P <= 0 ? 1 : (Lf < 0.5 ? 2 : 0);

  const double M = cell.feed->totalMass;
  eosDensity = eosDensityOf(P, M, Zmix, T);
  if (viscosityModel)
    viscosity = viscosityModel->computeViscosity(*cell.feed, cell.temperature, cell.pressure, Zmix);
  if (tensionModel) {
    tension.value = tensionModel->computeTension(*cell.nfl, *cell.nfv, cell.temperature,
                                                 cell.pressure, cell.liquid.zFactor,
                                                 cell.vapour.zFactor);
    tension.unit = tensionUnits.defaultUnit();
  }

  // The surface stages must fill the oil and gas products before the ratios below read mo and ng.
  oil->compute(oilComposition, oilMoles, oilMolarMass, oilDensity, oilTemperature, oilPressure);
  gas->compute(gasComposition, gasMoles, gasMolarMass, gasDensity, gasTemperature, gasPressure);

  const double mo = oilMoles * oilMolarMass;
  const double ng = gasMoles;
  const double rhoO = oilDensity;
  const double rho = eosDensity;
  const double Vstd = standardMolarVolume;
  // Type 0 takes gas standard volume over stock oil volume, (Vstd*ng)/(mo/rhoO). For example, Vstd
  // = 0.0236, ng = 10, rhoO = 800 and mo = 100 give 1.888. The other types invert this ratio and
  // take B as reservoir volume M/rho over gas standard volume.
  if (satType == 0) {
    ratio = guardedQuotient(Vstd * ng * rhoO, mo);
    volumeFactor = guardedQuotient(rhoO * M, rho * mo);
    inverseVolumeFactor = guardedQuotient(rho * mo, rhoO * M);
  } else {
    ratio = guardedQuotient(mo, Vstd * ng * rhoO);
    volumeFactor = guardedQuotient(M, Vstd * ng * rho);
    inverseVolumeFactor = guardedQuotient(Vstd * ng * rho, M);
  }
}

// Sets only the label and saved state; every computed property keeps its default.
BO_Entry::BO_Entry(const std::string& fluidLabel, const TPzSet& savedState)
    : label(fluidLabel), state(savedState) {}

BO_Entry::~BO_Entry() = default;

void BO_Entry::addUndersaturatedStates(PVTCell& cell, const std::vector<double>& pressures,
                                       double oilSurfaceDensity, double gasSurfaceDensity) {
  // The saved state is restored once. Each later flash then starts from the state left by the
  // previous pressure, so the order of pressures matters.
  cell.restoreState(state);
  const double Msat = state.feed.totalMass;
  const double mo = oilMoles * oilMolarMass;
  const double ng = gasMoles;
  const double rhoO = oilDensity;
  const double Vstd = standardMolarVolume;
  Units* const pressureUnit = cell.pressure.unit;
  // Each state keeps the saturation ratio and the saturation-point surface products, mo, ng and
  // Msat. Only the reservoir density changes with pressure.
  for (double p : pressures) {
    cell.setPressure(Quantity{p, pressureUnit});
    cell.flash();
    double Lf = 0, Vf = 0;
    const double Zmix = mixedZ(cell, Lf, Vf);
    const double T = cell.temperature.value;
    const double rho = eosDensityOf(p, cell.feed->totalMass, Zmix, T);

    DynPtr<BO_Props> s(new BO_Props());
    s->satType = satType;
    s->index = index;
    s->ratio = ratio;
    s->satPressure = p;
    s->eosDensity = rho;
    if (viscosityModel)
      s->viscosity = viscosityModel->computeViscosity(*cell.feed, cell.temperature,
                                                      Quantity{p, pressureUnit}, Zmix);
    const bool haveRho = rho != Quantity::unset;
    const double R = ratio;
    if (satType < 1) {
      const double inverseBo = haveRho ? guardedQuotient(mo * rho, rhoO * Msat) : Quantity::unset;
      s->volumeFactor = haveRho ? guardedQuotient(rhoO * Msat, mo * rho) : Quantity::unset;
      s->inverseVolumeFactor = inverseBo;
      // Reservoir density is rebuilt from surface densities. For example, R = 100, gas 0.8, oil
      // 800 and 1/Bo = 0.8 give (80 + 800) * 0.8 = 704. It is 0 when R is negative or 1/B is not
      // positive.
      s->boDensity = R >= 0 && inverseBo > 0 ? (R * gasSurfaceDensity + oilSurfaceDensity) * inverseBo
                                             : 0;
    } else {
      const double inverseBg = haveRho ? guardedQuotient(ng * Vstd * rho, Msat) : Quantity::unset;
      s->volumeFactor = haveRho ? guardedQuotient(Msat, ng * Vstd * rho) : Quantity::unset;
      s->inverseVolumeFactor = inverseBg;
      s->boDensity = R >= 0 && inverseBg > 0 ? (R * oilSurfaceDensity + gasSurfaceDensity) * inverseBg
                                             : 0;
    }
    undersaturated.push_back(s);
  }
}

void BO_Entry::reportProblems(Writer& writer, PVTCell& cell) const {
  ErrorList& list = *cell.errorList;
  // Nothing is written while the error list's level is below 1.
  if (list.level < 1) return;
  list.flush(writer, "black oil table entry \"" + label + "\"", formatOutcomeHeading);
}

// ---------------------------------------------------------------------------------------------

bool compareBOEntries(const BO_Props& a, const BO_Props& b) {
  // Entries order by type, then pressure, then ratio, then density, then viscosity, each compared
  // within tolerance. The ratio rises for type 0 and falls for the other types, and it is skipped
  // when either ratio is negative.
  if (a.satType != b.satType) return a.satType < b.satType;
  if (tolerantlyBelow(a.satPressure, b.satPressure)) return true;
  if (tolerantlyBelow(b.satPressure, a.satPressure)) return false;
  if (a.ratio >= 0 && b.ratio >= 0) {
    const bool rising = a.satType == 0;
    if (tolerantlyBelow(a.ratio, b.ratio)) return rising;
    if (tolerantlyBelow(b.ratio, a.ratio)) return !rising;
  }
  if (tolerantlyBelow(a.eosDensity, b.eosDensity)) return true;
  if (tolerantlyBelow(b.eosDensity, a.eosDensity)) return false;
  return tolerantlyBelow(a.viscosity, b.viscosity);
}

// The scan continues past the insertion point so that an equivalent entry anywhere in the set is
// found and the insert refused. The new entry goes before the first item it sorts below, or at the
// end if there is none.
bool BO_EntrySet::insert(const DynPtr<BO_Entry>& entry) {
  std::size_t at = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool before = compareBOEntries(*entry, *items[i]);
    if (!before && !compareBOEntries(*items[i], *entry)) return false;
    if (before && at == items.size()) at = i;
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return true;
}
