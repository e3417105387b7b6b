#pragma once
// A component: a distillation cut that also carries what the equation of state, the viscosity
// model and the interfacial-tension model need. Doubles hold fluid::unset when missing.
// Internal units (K, Pa, m3/kmol, Pa s) except viscosityAtTb, held in centipoise.

#include "base/PtrTo.h"
#include "base/Units.h"
#include "fluid/DistCut.h"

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
