#pragma once
// A component: a distillation cut that also carries what the equation of state, the viscosity
// model and the interfacial-tension model need. Doubles hold fluid::unset when missing.
// Internal units (K, Pa, m3/kmol, Pa s) except viscosityAtTb, held in centipoise.

#include "base/PtrTo.h"
#include "base/Units.h"
#include "fluid/DistCut.h"

class EOS;
class ErrorList;

class Compnent : public DistCut {
public:
  Compnent();
  Compnent(const Compnent&) = default;  // every field; base is shared
  Compnent& operator=(const Compnent&) = default;
  ~Compnent() override;

  // The cut part, then every component double; base keeps its value.
  void clear() override;
  // The cut mixing, then zc/vc, zcVis/vcVis and parachor from the members.
  void mixFrom(const Charzation& source, const std::vector<double>& amounts) override;
  // The cut part, then tc, pc, acentric, volumeShift, vc, vcVis and parachor; drops base.
  void zeroUnset() override;

  // Completion. columns is a column-index record (a field >= 0: the component table has that
  // column); T the characterisation's viscosity temperature; messages go to errors (may be null).
  using DistCut::fillMissing;
  // First pass over a record just read: A/B reconciled, library filling (with the equation-of-
  // state boiling point and the correlations, the library's translation kept), then base := copy.
  virtual void initialize(EOS* eos, const Compnent& columns, const Quantity& T, ErrorList* errors);
  // The cut completion, then Tc, Pc, Zc/Vc (Twu), liquid viscosity and parachor where missing.
  virtual void fillMissing(const Quantity& T);
  // Copies the field into base and unsets its pair (zc/vc, zcVis/vcVis, aMod/omegaA,
  // bMod/omegaB) in both records.
  virtual void commitField(double Compnent::* field);
  // acentric and volumeShift: 0 without their column, kept when valid, else unset.
  virtual void screenAcentricAndShift(const Compnent& columns);
  // The final pass: names, A/B, the equation-of-state step where needed, viscosity critical
  // data, then every property whose column the table lacks is unset.
  virtual void complete(EOS* eos, const Compnent& columns, const Quantity& T, ErrorList* errors);
  // Keeps the field only when its column exists and lo < value < hi.
  virtual void screenField(double Compnent::* field, const Compnent& columns, double lo, double hi);
  // omegaA/aMod and omegaB/bMod made consistent with the equation's Omega constants.
  virtual void reconcileAB(EOS* eos);
  // Acentric factor from Tb (vapour pressure 1 atm at Tb) or Tb from the acentric factor; then
  // SG from the translation or the translation from SG.
  virtual void findBoilingPoint(EOS* eos, ErrorList* errors);
  // zc/vc, zcVis/vcVis and the model liquid viscosity.
  virtual void fitViscosityCritical(EOS* eos, const Compnent& columns, const Quantity& T,
                                    ErrorList* errors);

  // vc when preferGiven and vc > 0; else Zc R Tc / Pc with the given Zc, the given Vc, or
  // 0.291 - 0.08 omega [m3/kmol].
  double estimateCriticalVolume(bool preferGiven) const;
  // Liquid viscosity at T [Pa s, shown in cP]; unset without unit when it cannot be evaluated.
  Quantity estimateLiquidViscosity(const Quantity& T) const;
  // zcVis (and vcVis) so that the viscosity model matches the given liquid viscosity at T.
  void fitViscosityZc(EOS* eos, const Quantity& T, ErrorList* errors);
  // The viscosity model's liquid viscosity of the pure component at T and 1 atm [Pa s].
  double modelLiquidViscosity(EOS* eos, const Quantity& T, ErrorList* errors);

  // The column-index test: the table supplies the field.
  static bool hasColumn(const Compnent& columns, double Compnent::* field) {
    return columns.*field >= 0.0;
  }
  static bool validAcentric(double w) { return w > -9.0; }
  static bool validShift(double s) { return s > -9.0 && s < 1.0; }

  double tc;                 // critical temperature [K]
  double pc;                 // critical pressure [Pa]
  double acentric;           // acentric factor
  double volumeShift;        // volume translation (dimensionless)
  double zc;                 // critical Z-factor
  double vc;                 // critical molar volume [m3/kmol]
  double zcVis;              // critical Z-factor of the viscosity model
  double vcVis;              // critical molar volume of the viscosity model [m3/kmol]
  double viscosity;          // liquid viscosity at the viscosity temperature [Pa s]
  double parachor;           // parachor of the interfacial-tension model
  double viscosityAtTb;      // liquid viscosity at the normal boiling point [cP]
  double viscosityExponent;  // exponent of the liquid-viscosity temperature relation
  double aMod;               // multiplier of the equation of state's Omega_a
  double bMod;               // multiplier of the equation of state's Omega_b
  double omegaA;             // Omega_a of this component
  double omegaB;             // Omega_b of this component
  double tcScale;            // derived by the equation of state
  double pcScale;            // derived by the equation of state
  double lnPc;               // ln of pc [Pa], stored when the characterisation is prepared
  PtrTo<Compnent> base;      // the record as it stood after library filling; empty when none
};

// Temperature at which component liquid viscosities are characterised; unset (no unit) until a
// viscosity-temperature command sets it.
extern Quantity viscosityCharacterizationTemperature;
