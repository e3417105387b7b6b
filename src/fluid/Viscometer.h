#pragma once
// Phase viscosity models, called through one global slot so that the model can be exchanged.
// The default is the Lohrenz-Bray-Clark (LBC) correlation: a Stiel-Thodos dilute-gas viscosity
// mixed by Herning-Zipperer, plus a fourth-power polynomial in reduced density whose five
// coefficients and constant term the input and the regression may change.

#include <vector>

#include "base/PtrTo.h"
#include "base/Units.h"

class Charzation;
class Tank;
class Writer;

class Viscometer {
public:
  virtual ~Viscometer();
  // Viscosity [Pa s] of phase at T [K] and P [Pa] with compressibility factor Z; -DBL_MAX when it
  // cannot be computed.
  virtual double computeViscosity(const Tank& phase, const Quantity& T, const Quantity& P,
                                  double Z) = 0;
  // Warns when the live coefficients let viscosity fall as density rises, or fall below the
  // dilute-gas viscosity.
  virtual void checkConsistency(Writer& writer) = 0;
  // Forgets every cached per-component term.
  virtual void resetCache() = 0;
};

// Coefficients P0, P1, P2, P3, P4 of the reduced-density polynomial and its constant term F0.
inline constexpr int lbcCoefficientCount = 6;
inline constexpr int lbcF0 = 5;
// Lohrenz, Bray and Clark (1964).
inline constexpr double standardLBCCoefficients[lbcCoefficientCount] = {
    0.1023, 0.023364, 0.058533, -0.040758, 0.0093324, 0.1};
// The coefficients every LBC object uses; the LBC command and the regression change them.
extern double lbcCoefficients[lbcCoefficientCount];
// "P0", "P1", "P2", "P3", "P4", "F0".
extern const char* const lbcCoefficientNames[lbcCoefficientCount];

class LBC : public Viscometer {
public:
  LBC();
  ~LBC() override;

  double computeViscosity(const Tank& phase, const Quantity& T, const Quantity& P,
                          double Z) override;
  void checkConsistency(Writer& writer) override;
  void resetCache() override;

  // False when the coefficients let q(rho_r) decrease somewhere at rho_r >= 0.
  static bool isMonotonic(const double* coefficients);
  // For a monotonic q: false when q(rho_r)^4 < F0^4 somewhere at rho_r >= 0, where the density
  // term (q^4 - F0^4) would take the viscosity below its dilute-gas value.
  static bool staysAboveDiluteGas(const double* coefficients);

  Charzation* cachedCharacterization = nullptr;  // not owned
  Quantity cachedTemperature;
  std::vector<double> a;  // sqrt(MW)
  std::vector<double> b;  // MW (Pc^4 / Tc)^(1/6), Pc [Pa], Tc [K]
  std::vector<double> c;  // dilute-gas viscosity at the cached temperature times b

private:
  // Whether the cached terms still describe these components: a characterisation made at a
  // reused address, or one whose components changed, must not reuse them.
  bool cacheMatches(const Charzation& charz) const;
  void rebuildComponentTerms(const Charzation& charz);
  void rebuildDiluteGasTerms(const Charzation& charz, double T);

  std::vector<double> cachedMW, cachedTc, cachedPc;  // what a, b and c were built from
};

// The model in use; refilled with a fresh LBC at every evaluation.
extern PtrTo<Viscometer> viscosityModel;
