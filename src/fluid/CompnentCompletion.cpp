// Completion of a component record: library filling, correlations, the equation-of-state
// boiling point, acentric factor, specific gravity and volume translation, the viscosity
// model's critical data, and the screening against the component table's columns.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Messages.h"
#include "base/Units.h"
#include "eos/EOS.h"
#include "fluid/Charzation.h"
#include "fluid/CompLibrary.h"
#include "fluid/Compnent.h"
#include "fluid/FluidConstants.h"
#include "fluid/Tank.h"
#include "fluid/TwuCorrelation.h"
#include "fluid/Viscometer.h"

namespace {

using fluid::unset;

// Default critical Z-factor: Zc = zcIntercept - zcSlope omega.
constexpr double zcIntercept = 0.291;
constexpr double zcSlope = 0.08;
// Parachor from molecular weight: P = parachorSlope MW + parachorIntercept.
constexpr double parachorSlope = 2.4;
constexpr double parachorIntercept = 35.0;
// Liquid viscosity at Tb and its temperature exponent, from SG and MW.
constexpr double visTbSGShift = 0.8232;
constexpr double visTbMWSlope = 0.002597;
constexpr double visTbOffset = 0.11917633;
constexpr double visTbBase = 0.234;
constexpr double visExpBase = 2.519;
constexpr double visExpAmplitude = 0.3713;
constexpr double visExpSGSlope = 20.17;
constexpr double visExpSGOffset = 13.183112;
constexpr double centipoisePerPascalSecond = 1000.0;

// Convergence test on |ln(Pv / 1 atm)|, about 1.5e-8 in relative pressure. searchLimit caps every
// secant search in this file.
constexpr double lnPTolerance = 1.4901161193847656e-08;  // 2^-26
constexpr int searchLimit = 50;
// The first steps of the searches use fixed start slopes. With no previous point, the first
// acentric step is w - f / (-1000 |f|), that is w ± 0.001, and the first boiling-point step
// changes ln T by ∓0.001.
constexpr double acentricStartSlope = -1000.0;
constexpr double acentricBracketWidth = 5e-07;
constexpr double acentricNudge = 1e-05;
constexpr double acentricStep = 0.5;  // a step from the one known end of the bracket
constexpr double tbStartSlope = 1000.0;
constexpr double tbStepLimit = 0.5;
constexpr double clippedShift = 0.99999;
constexpr double zcVisStart = 0.29;
constexpr double zcVisStartSlope = 100.0;

// 1 atm in internal units, the pressure that defines the normal boiling point here.
double atmosphere() { return StandardConditions::referencePressure.value; }

// The one-record characterisation every equation-of-state step of a component works on.
struct PureFluid {
  // Holds the record's copy inside a one-component characterisation, so the searches can vary
  // acentric, tb or the viscosity pair on the copy without touching the record itself. The copy's
  // base is cleared, so it carries no snapshot.
  Charzation charz;
  explicit PureFluid(const Compnent& record) : charz(record.name.name(), 1) {
    charz.addComponent(record);
    charz.components[0].base = PtrTo<Compnent>();
  }
  Compnent& copy() { return charz.components[0]; }
};

// ln(Pv / 1 atm) of the one-record fluid at T; a pressure that is no positive number counts as
// far below 1 atm, so the searches move away from it.
double lnVaporPressureRatio(EOS* eos, PureFluid& fluid, double T) {
  ErrorList ignored;
  PtrTo<EOS_T_Parms> t = eos->makeTParms(&fluid.charz, T);
  // Each failure returns the most negative log. This reads as a vapour pressure far below 1 atm,
  // and the brackets classify the trial value accordingly.
  if (!t) return -fluid::lnLargestDouble;
  PtrTo<EOS_C_Parms> c = eos->makeCParms(t.get(), &ignored);
  if (!c) return -fluid::lnLargestDouble;
  const double x = 1.0;
  eos->setComposition(*c, &x);
  const double pv = eos->computeVaporPressure(*c);
  if (!(pv > 0.0) || !std::isfinite(pv)) return -fluid::lnLargestDouble;
  return std::log(pv / atmosphere());
}

// The liquid Z-factor (translated) and the first untranslated root at (T, P); P becomes the
// vapour pressure when the equation picked a vapour-like root. False when no record was made.
bool liquidZ(EOS* eos, PureFluid& fluid, double T, double& P, double& zL, double& r1) {
  ErrorList ignored;
  PtrTo<EOS_T_Parms> t = eos->makeTParms(&fluid.charz, T);
  if (!t) return false;
  PtrTo<EOS_C_Parms> c = eos->makeCParms(t.get(), &ignored);
  if (!c) return false;
  const double x = 1.0;
  eos->setComposition(*c, &x);
  eos->setPressure(*c, P);
  int rootCode = 0, phaseClass = 0;
  eos->solveZFactor(*c, &rootCode, &phaseClass, 0);
  // A positive root code is read as the equation having chosen a vapour-like root. P is then
  // replaced with the vapour pressure, and the caller sees the changed P.
  if (rootCode > 0) P = eos->computeVaporPressure(*c);
  double z2 = 0.0, r2 = 0.0;
  eos->getZFactors(*c, &zL, &z2);
  eos->getRoots(*c, &r1, &r2);
  // Only finiteness is checked here; the callers test zL > 0 themselves.
  return std::isfinite(zL) && std::isfinite(r1) && std::isfinite(P);
}

std::string quoted(const UserWord& name) { return "\"" + name.name() + "\""; }

}  // namespace

// Runs A/B reconciliation, then the library fill. The boiling-point search and the correlations
// run only when the library applied. The translation is restored afterwards because
// findBoilingPoint may derive one from SG. The snapshot stored in base has its own base cleared,
// so snapshots never chain.
void Compnent::initialize(EOS* eos, const Compnent& columns, const Quantity& T, ErrorList* errors) {
  (void)columns;
  reconcileAB(eos);
  if (CompLibrary::instance().fill(*this)) {
    const double shift = volumeShift;
    findBoilingPoint(eos, errors);
    fillMissing(T);
    volumeShift = shift;
  }
  DynPtr<Compnent> snapshot(new Compnent(*this));
  snapshot->base = PtrTo<Compnent>();
  base = snapshot;
}

// The tests use <= 0, so any non-positive value counts as missing and is replaced. Twu values
// apply only when setTbSG accepts the current Tb and SG. Zc and Vc are set together, and only when
// neither is positive.
void Compnent::fillMissing(const Quantity& T) {
  DistCut::fillMissing();
  TwuCorrelation twu;
  if (twu.setTbSG(tb, sg)) {
    if (tc <= 0.0) tc = twu.computeTc();
    if (pc <= 0.0) pc = twu.computePc();
    if (zc <= 0.0 && vc <= 0.0) {
      vc = twu.computeVc();
      zc = twu.computeZc();
    }
  }
  if (viscosity <= 0.0) viscosity = estimateLiquidViscosity(T).value;
  // Example: MW 100 gives a parachor of 2.4 x 100 + 35 = 275.
  if (parachor <= 0.0 && mw > 0.0) parachor = parachorSlope * mw + parachorIntercept;
}

Quantity Compnent::estimateLiquidViscosity(const Quantity& T) const {
  Quantity result;
  // Returns the default Quantity, with no unit, when T, Tb, MW or SG is not positive.
  if (!(T.value > 0.0) || tb <= 0.0 || mw <= 0.0 || sg <= 0.0) return result;
  // A is the viscosity at Tb in cP and B is the exponent. A given positive value is used;
  // otherwise the SG/MW correlation supplies it. The result A exp(B (Tb/T - 1)) equals A at T =
  // Tb; at T = Tb/2 with B = 2.5 it is A e^2.5, about 12.2 A.
  const double A = viscosityAtTb > 0.0
                       ? viscosityAtTb
                       : (sg - visTbSGShift) * (visTbMWSlope * mw / sg - visTbOffset) + visTbBase;
  const double B = viscosityExponent > 0.0
                       ? viscosityExponent
                       : visExpBase + visExpAmplitude * std::tanh(visExpSGSlope * sg - visExpSGOffset);
  const double mu = A * std::exp(B * (tb / T.value - 1.0));
  if (!std::isfinite(mu)) return result;
  // Stored in Pa s (cP / 1000) with a cP display unit. A non-finite result also returns the
  // unitless default.
  result.value = mu / centipoisePerPascalSecond;
  result.unit = unitNamed("cp");
  return result;
}

// Handles each pair in one of three cases. A positive modifier drives the parameter (modifier x
// constant). Otherwise a positive parameter gives the modifier (parameter / constant). Otherwise
// the modifier becomes 1 and the parameter takes the constant. Example: constant 0.4, no modifier
// and Omega 0.5 give a modifier of 1.25. Without an equation, or with a non-positive constant, the
// constant is unset, so the parameter ends unset.
void Compnent::reconcileAB(EOS* eos) {
  const double omegaAOfEOS = eos ? eos->getConstant("a") : unset;
  const double omegaBOfEOS = eos ? eos->getConstant("b") : unset;
  auto reconcile = [](double& modifier, double& parameter, double constant) {
    if (!(constant > 0.0) && constant != unset) constant = unset;
    if (modifier > 0.0) {
      parameter = constant == unset ? unset : modifier * constant;
    } else if (parameter > 0.0 && constant != unset) {
      modifier = parameter / constant;
    } else {
      modifier = 1.0;
      parameter = constant;
    }
  };
  reconcile(aMod, omegaA, omegaAOfEOS);
  reconcile(bMod, omegaB, omegaBOfEOS);
}

// Fields outside the four pairs have no partner and are only copied. The partner is unset in both
// records so that later completion derives it again from the committed field. Without a base, only
// this record's partner changes.
void Compnent::commitField(double Compnent::* field) {
  double Compnent::* pair = nullptr;
  if (field == &Compnent::zc) pair = &Compnent::vc;
  else if (field == &Compnent::vc) pair = &Compnent::zc;
  else if (field == &Compnent::zcVis) pair = &Compnent::vcVis;
  else if (field == &Compnent::vcVis) pair = &Compnent::zcVis;
  else if (field == &Compnent::aMod) pair = &Compnent::omegaA;
  else if (field == &Compnent::omegaA) pair = &Compnent::aMod;
  else if (field == &Compnent::bMod) pair = &Compnent::omegaB;
  else if (field == &Compnent::omegaB) pair = &Compnent::bMod;
  if (pair) this->*pair = unset;
  if (base) {
    base.get()->*field = this->*field;
    if (pair) base.get()->*pair = unset;
  }
}

void Compnent::screenAcentricAndShift(const Compnent& columns) {
  if (!hasColumn(columns, &Compnent::acentric)) acentric = 0.0;
  else if (!validAcentric(acentric)) acentric = unset;
  if (!hasColumn(columns, &Compnent::volumeShift)) volumeShift = 0.0;
  else if (!validShift(volumeShift)) volumeShift = unset;
}

// A NaN value fails both comparisons and is unset too.
void Compnent::screenField(double Compnent::* field, const Compnent& columns, double lo, double hi) {
  const double value = this->*field;
  if (!hasColumn(columns, field) || !(lo < value && value < hi)) this->*field = unset;
}

void Compnent::complete(EOS* eos, const Compnent& columns, const Quantity& T, ErrorList* errors) {
  if (fullName.empty()) fullName = Quote(name.name());
  reconcileAB(eos);
  const bool temperatureGiven = T.value > 0.0;
  const bool tbColumn = hasColumn(columns, &Compnent::tb);
  const bool afColumn = hasColumn(columns, &Compnent::acentric);
  // The boiling-point logic runs only with positive Tc and Pc. With Tc and Pc columns and a valid
  // acentric factor, tb is zeroed so that it is recomputed from the acentric factor. Otherwise a
  // missing acentric factor with no Tb becomes 0.
  if (tc > 0.0 && pc > 0.0) {
    if (hasColumn(columns, &Compnent::tc) && hasColumn(columns, &Compnent::pc) &&
        validAcentric(acentric))
      tb = 0.0;
    else if (!validAcentric(acentric) && tb <= 0.0)
      acentric = 0.0;
    // Placeholder Tb of 1 K when nothing asks for a boiling point. With Tb positive and the
    // acentric factor valid by now, findBoilingPoint selects neither search.
    if (!tbColumn && tb <= 0.0 && !temperatureGiven) tb = 1.0;
    const bool boilingPointWanted = tbColumn || temperatureGiven;
    bool need = false;
    bool skip = false;
    // With an acentric-factor column, a search is needed for a missing acentric factor, or for a
    // missing Tb when a boiling point is wanted and the acentric factor is valid. Without that
    // column, only a missing wanted Tb counts. With neither, nothing is searched, and the whole
    // step is skipped when MW is missing.
    if (afColumn) {
      need = (!boilingPointWanted || !validAcentric(acentric)) ? !validAcentric(acentric)
                                                                 : tb <= 0.0;
    } else if (boilingPointWanted) {
      need = tb <= 0.0;
    } else {
      need = false;
      skip = mw <= 0.0;
    }
    if (!skip) {
      if (mw <= 0.0) {
        if (need) findBoilingPoint(eos, errors);
      } else {
        // Applies the same pattern to density. With Tc, Pc and MW columns and a valid translation,
        // sg is zeroed so it is recomputed from the translation. Otherwise an invalid translation
        // with no SG becomes 0.
        if (hasColumn(columns, &Compnent::tc) && hasColumn(columns, &Compnent::pc) &&
            hasColumn(columns, &Compnent::mw) && validShift(volumeShift))
          sg = 0.0;
        else if (!validShift(volumeShift) && sg <= 0.0)
          volumeShift = 0.0;
        if (!hasColumn(columns, &Compnent::sg) && sg <= 0.0) sg = 1.0;
        // findBoilingPoint also derives SG or the translation. It is therefore called for an
        // invalid translation in a column, or for a missing SG in a column, even when no
        // boiling-point search is needed.
        if (need || (hasColumn(columns, &Compnent::volumeShift) && !validShift(volumeShift)) ||
            (hasColumn(columns, &Compnent::sg) && sg <= 0.0))
          findBoilingPoint(eos, errors);
      }
    }
  }
  fitViscosityCritical(eos, columns, T, errors);
  using Field = double Compnent::*;
  // Final screening: each listed field survives only when its column exists and its value is
  // positive and below DBL_MAX.
  for (Field field :
       std::initializer_list<Field>{&Compnent::mw, &Compnent::tb, &Compnent::sg, &Compnent::lowerMW, &Compnent::lowerTb,
        &Compnent::lowerSG, &Compnent::tc, &Compnent::pc, &Compnent::viscosity,
        &Compnent::parachor})
    screenField(field, columns, 0.0, DBL_MAX);
}

// Works in three stages on a one-record copy: the acentric factor from a known Tb, then Tb from a
// known acentric factor (also the fallback when the first stage fails), then SG or the
// translation. Needs an equation and positive Tc and Pc.
void Compnent::findBoilingPoint(EOS* eos, ErrorList* errors) {
  if (!eos || tc <= 0.0 || pc <= 0.0) return;
  const double P0 = atmosphere();
  PureFluid fluid(*this);
  Compnent& copy = fluid.copy();

  bool acentricSearch = tb > 0.0 && !validAcentric(acentric);
  bool boilingSearch = tb <= 0.0 && validAcentric(acentric);
  // The product is positive only when Tb and 1 atm lie on the same side of Tc and Pc. Example: Tb
  // 600 K, Tc 500 K and 1 atm below Pc give a negative product, so both values are reset to 0 and
  // Tb is searched for instead.
  if (acentricSearch && (tb - tc) * (P0 - pc) <= 0.0) {
    if (errors)
      errors->addError("The boiling point of " + quoted(name) +
                       " was inconsistent with its critical properties");
    acentric = 0.0;
    tb = 0.0;
    copy.acentric = 0.0;
    copy.tb = 0.0;
    acentricSearch = false;
    boilingSearch = true;
  }

  // Secant search on f(w) = ln(Pv(Tb) / 1 atm). A positive f marks w as the lower end of the
  // bracket, so the bracket assumes f falls as w rises.
  if (acentricSearch) {
    double w = 0.0, wPrev = 0.0, fPrev = 0.0;
    double lo = -DBL_MAX, hi = DBL_MAX;
    double fLo = DBL_MAX, fHi = DBL_MAX;
    double f = DBL_MAX;
    for (int iteration = 0; iteration < searchLimit; ++iteration) {
      copy.acentric = w;
      f = lnVaporPressureRatio(eos, fluid, tb);
      if (std::fabs(f) <= lnPTolerance) break;
      if (f > 0.0) {
        lo = w;
        fLo = std::fabs(f);
      } else {
        hi = w;
        fHi = std::fabs(f);
      }
      const double s = w != wPrev ? (f - fPrev) / (w - wPrev) : acentricStartSlope * std::fabs(f);
      // A flat secant gives no step, so the previous w is kept and the search ends.
      if (std::fabs(s) <= lnPTolerance) {
        w = wPrev;
        break;
      }
      double next = w - f / s;
      bool stop = false;
      // A step that leaves the bracket is replaced in one of three ways. While one end is open, it
      // is a step of 0.5 from the known end. While the bracket is at least 5e-7 wide, it is
      // bisection. Otherwise it is a nudge of 1e-5 just outside the end with the smaller |f|,
      // which ends the search.
      if (!(lo < next && next < hi)) {
        if (lo == -DBL_MAX || hi == DBL_MAX) {
          // One end still unknown: the midpoint would be astronomically far, so step a bounded
          // distance from the known end toward the unknown side, where the root must lie.
          next = lo == -DBL_MAX ? hi - acentricStep : lo + acentricStep;
        } else if (hi - lo >= acentricBracketWidth) {
          next = 0.5 * (lo + hi);
        } else {
          next = fLo < fHi ? lo - acentricNudge : hi + acentricNudge;
          stop = true;
        }
      }
      wPrev = w;
      fPrev = f;
      w = next;
      if (stop) break;
    }
    acentric = w;
    copy.acentric = w;
    // An unconverged acentric factor is still kept, and Tb is then recomputed from it.
    if (std::fabs(f) > lnPTolerance) boilingSearch = true;
  }

  // Secant search in ln T starting at Tc, where f <= 0 (Pv below 1 atm) marks T as too low. Each
  // step is clamped to ±0.5 in ln T, a factor of about 1.65. Once both ends are known, the
  // fallback is the geometric mean, taken as sqrt(lo) sqrt(hi), which stays finite even where lo x
  // hi would overflow.
  if (boilingSearch) {
    double T = copy.tc, TPrev = tc, fPrev = 0.0;
    double lo = -DBL_MAX, hi = DBL_MAX;
    double f = DBL_MAX;
    for (int iteration = 0; iteration < searchLimit; ++iteration) {
      f = lnVaporPressureRatio(eos, fluid, T);
      if (std::fabs(f) <= lnPTolerance) break;
      if (f <= 0.0) lo = T;
      else hi = T;
      const double L = std::log(T / TPrev);
      const double s = L != 0.0 ? (f - fPrev) / L : tbStartSlope * std::fabs(f);
      double d = s != 0.0 && std::isfinite(s) ? f / s : tbStepLimit;
      d = std::clamp(d, -tbStepLimit, tbStepLimit);
      double next = T * std::exp(-d);
      if (!(lo < next && next < hi)) {
        if (lo == -DBL_MAX || hi == DBL_MAX) {
          // One end still unknown: no geometric midpoint exists yet, so take the largest step
          // from the known end toward the unknown side.
          next = lo == -DBL_MAX ? hi * std::exp(-tbStepLimit) : lo * std::exp(tbStepLimit);
        } else {
          next = std::sqrt(lo) * std::sqrt(hi);
        }
        // A replacement that does not move T ends the loop.
        if (next == T) break;
      }
      TPrev = T;
      fPrev = f;
      T = next;
    }
    if (std::fabs(f) > lnPTolerance && errors)
      errors->addWarning("The boiling point of " + quoted(name) + " could not be found with certainty");
    // Tb is written even when unconverged, after the warning.
    tb = T;
    copy.tb = T;
  }

  // Specific gravity from the translation, or the translation from the specific gravity.
  const bool densityWanted = sg <= 0.0 && validShift(volumeShift);
  const bool shiftWanted = sg > 0.0 && !validShift(volumeShift);
  if (mw <= 0.0 || !validAcentric(acentric) || !(densityWanted || shiftWanted)) return;
  // Refreshes the copy with the Tb and acentric factor just found.
  copy = *this;
  copy.base = PtrTo<Compnent>();
  const double Ts = StandardConditions::referenceTemperature.value;
  const double Ps = StandardConditions::referencePressure.value;
  const double rhoW = StandardConditions::waterDensity.value;
  double T = Ts, P = Ps;
  // For the translation, the untranslated equation is evaluated at SG's own conditions where those
  // are set, otherwise at standard conditions.
  if (shiftWanted) {
    copy.volumeShift = 0.0;
    if (sgTemperature > 0.0) T = sgTemperature;
    if (sgPressure >= 0.0) P = sgPressure;
  }
  double zL = 0.0, r1 = 0.0;
  if (!liquidZ(eos, fluid, T, P, zL, r1) || zL <= 0.0) return;
  // With D = MW P / (R T), the liquid density is D / zL, so SG = D / (rhoW zL).
  const double D = mw * P / (gasConstant * T);
  if (densityWanted) {
    sg = D / (rhoW * zL);
    return;
  }
  if (r1 == zL) return;
  // v makes zL + v (r1 - zL) equal the Z-factor D / (rhoW SG) of the measured density. A v of 1 or
  // more is clipped to 0.99999 and P is set to 0, so the test below sees non-standard conditions.
  const double v = (D / (rhoW * sg) - zL) / (r1 - zL);
  if (!std::isfinite(v)) return;
  if (v < 1.0) {
    volumeShift = v;
  } else {
    volumeShift = clippedShift;
    P = 0.0;
  }
  // When SG was measured away from standard conditions, or the translation was clipped, SG is
  // recomputed at standard conditions with the new translation, and its conditions become
  // standard.
  if (T != Ts || P != Ps) {
    sgTemperature = Ts;
    sgPressure = Ps;
    copy.volumeShift = volumeShift;
    double P2 = Ps, z2 = 0.0, r2 = 0.0;
    if (liquidZ(eos, fluid, Ts, P2, z2, r2) && z2 > 0.0)
      sg = mw * P2 / (gasConstant * Ts * z2 * rhoW);
  }
}

void Compnent::fitViscosityCritical(EOS* eos, const Compnent& columns, const Quantity& T,
                                    ErrorList* errors) {
  // F = R Tc / Pc converts between a Z-factor and a volume (V = Z F). Without positive Tc and Pc,
  // both helpers return unset.
  const double F = tc > 0.0 && pc > 0.0 ? gasConstant * tc / pc : 0.0;
  auto times = [F](double x) { return F > 0.0 && x != unset ? x * F : unset; };
  auto over = [F](double x) { return F > 0.0 && x != unset ? x / F : unset; };

  const bool zcColumn = hasColumn(columns, &Compnent::zc);
  const bool vcColumn = hasColumn(columns, &Compnent::vc);
  // Without either column, or with neither value positive, Zc defaults to 0.291 - 0.08 omega
  // (omega 0.25 gives 0.271) and Vc follows. Otherwise the column decides: with a Zc column, a
  // positive Zc sets Vc, else Zc comes from Vc. With only a Vc column, a positive Vc sets Zc, else
  // Vc comes from Zc.
  if ((!zcColumn && !vcColumn) || (zc <= 0.0 && vc <= 0.0)) {
    zc = validAcentric(acentric) ? zcIntercept - zcSlope * acentric : zcIntercept;
    vc = times(zc);
  } else if (zcColumn) {
    if (zc > 0.0) vc = times(zc);
    else zc = over(vc);
  } else {
    if (vc <= 0.0) vc = times(zc);
    else zc = over(vc);
  }

  const bool zcVisColumn = hasColumn(columns, &Compnent::zcVis);
  const bool vcVisColumn = hasColumn(columns, &Compnent::vcVis);
  // With a viscosity critical column, values restart from the library snapshot in base when there
  // is one. A Vc-only column or a missing Zc derives Zc from Vc; otherwise Vc follows Zc. If no Zc
  // results and a viscosity is known, Zc is fitted to it, and any remaining gap takes the
  // equation-of-state pair.
  if (zcVisColumn || vcVisColumn) {
    if (base) {
      zcVis = base->zcVis;
      vcVis = base->vcVis;
    }
    if (F > 0.0) {
      if ((vcVisColumn && !zcVisColumn) || zcVis <= 0.0) {
        if (vcVis > 0.0) zcVis = over(vcVis);
        else if (zcVis > 0.0) vcVis = times(zcVis);
      } else {
        vcVis = times(zcVis);
      }
      if (zcVis <= 0.0 && viscosity > 0.0) fitViscosityZc(eos, T, errors);
    }
    if (zcVis <= 0.0) zcVis = zc;
    if (vcVis <= 0.0) vcVis = vc;
  } else {
    zcVis = zc;
    vcVis = vc;
  }

  // With a viscosity column, the stored viscosity is replaced by the model's value at T.
  if (hasColumn(columns, &Compnent::viscosity)) viscosity = modelLiquidViscosity(eos, T, errors);
}

namespace {

// The pure component as a one-mole liquid at T and 1 atm, ready for the viscosity model.
struct PureLiquid {
  // fluid is declared before tank, so it is constructed first. The tank holds a pointer to
  // fluid.charz, and fitViscosityZc changes the copy inside it between model calls.
  PureFluid fluid;
  Tank tank;
  double z = 0.0;
  double rootError = 0.0;
  bool ready = false;

  PureLiquid(EOS* eos, const Compnent& record, const Quantity& T)
      : fluid(record), tank("VisTank", &fluid.charz) {
    // Clears the viscosity model's cache before this fluid is evaluated.
    if (viscosityModel) viscosityModel->resetCache();
    tank.setComponentMoles(0, 1.0);
    ErrorList ignored;
    PtrTo<EOS_T_Parms> t = eos->makeTParms(&fluid.charz, T.value);
    if (!t) return;
    PtrTo<EOS_C_Parms> c = eos->makeCParms(t.get(), &ignored);
    if (!c) return;
    const double x = 1.0;
    eos->setComposition(*c, &x);
    eos->setPressure(*c, atmosphere());
    int rootCode = -1, phaseClass = 0;
    eos->solveZFactor(*c, &rootCode, &phaseClass, 0);
    double z2 = 0.0;
    eos->getZFactors(*c, &z, &z2);
    rootError = eos->getRootError(*c);
    // ready needs a finite positive Z; otherwise viscosity() returns unset.
    ready = std::isfinite(z) && z > 0.0;
  }

  double viscosity(const Quantity& T) {
    if (!ready || !viscosityModel) return unset;
    Quantity P;
    P.value = atmosphere();
    const double mu = viscosityModel->computeViscosity(tank, T, P, z);
    return std::isfinite(mu) && mu > 0.0 ? mu : unset;
  }
};

}  // namespace

double Compnent::modelLiquidViscosity(EOS* eos, const Quantity& T, ErrorList*) {
  // Evaluated only for a liquid at or below its boiling point, which means T must not exceed Tb,
  // and only with a positive vcVis.
  if (!eos || tc <= 0.0 || pc <= 0.0 || !(T.value > 0.0) || T.value > tb || vcVis <= 0.0)
    return unset;
  PureLiquid liquid(eos, *this, T);
  return liquid.viscosity(T);
}

// Secant search for zcVis on f = ln(mu / given viscosity), with vcVis kept at zcVis R Tc / Pc. f
// <= 0 marks z as a lower bound. The first step uses slope 100, so f = 0.1 at 0.29 gives 0.289;
// later slopes are floored at the tolerance. With no upper bound yet, a rejected step becomes 2 lo
// + 0.29; otherwise it bisects.
void Compnent::fitViscosityZc(EOS* eos, const Quantity& T, ErrorList* errors) {
  if (!eos || tc <= 0.0 || pc <= 0.0 || !(T.value > 0.0) || T.value > tb || viscosity <= 0.0)
    return;
  PureLiquid liquid(eos, *this, T);
  Compnent& copy = liquid.fluid.copy();
  const double F = gasConstant * tc / pc;
  double z = zcVisStart, zPrev = zcVisStart, fPrev = 0.0;
  double lo = 0.0, hi = DBL_MAX;
  // The tolerance adds the root error of the liquid Z found for this fluid.
  const double tolerance = liquid.rootError + fluid::tightTolerance;
  bool stopped = false;
  for (int iteration = 0; iteration < searchLimit; ++iteration) {
    copy.zcVis = z;
    copy.vcVis = z * F;
    const double mu = liquid.viscosity(T);
    const double f = mu > 0.0 ? std::log(mu / viscosity) : -fluid::lnLargestDouble;
    if (std::fabs(f) <= tolerance) {
      stopped = true;
      break;
    }
    if (f <= 0.0) lo = z;
    else hi = z;
    const double s = z != zPrev ? std::max((f - fPrev) / (z - zPrev), tolerance) : zcVisStartSlope;
    double next = z - f / s;
    if (next <= lo || next >= hi) {
      next = hi == DBL_MAX ? 2.0 * lo + zcVisStart : 0.5 * (lo + hi);
      // A bracket narrower than tightTolerance ends the search at the replacement point.
      if (hi - lo <= fluid::tightTolerance) {
        z = next;
        stopped = true;
        break;
      }
    }
    zPrev = z;
    fPrev = f;
    z = next;
  }
  if (!stopped && errors) errors->addWarning("ZcVis failed to converge for " + name.name());
  // The last z is stored even without convergence, after the warning.
  zcVis = z;
  vcVis = gasConstant * z * tc / pc;
}

// Tries, in order: the given Vc when preferred, then Zc F, then any given Vc, then the default Zc
// times F. Without Tc and Pc, the stored vc is returned, which may be unset.
double Compnent::estimateCriticalVolume(bool preferGiven) const {
  if (preferGiven && vc > 0.0) return vc;
  if (tc > 0.0 && pc > 0.0) {
    const double F = gasConstant * tc / pc;
    if (zc > 0.0) return zc * F;
    if (vc > 0.0) return vc;
    return (validAcentric(acentric) ? zcIntercept - zcSlope * acentric : zcIntercept) * F;
  }
  return vc;
}
