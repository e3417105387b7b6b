#pragma once
// The equation of state: turns a component list, a temperature, a pressure and a phase
// composition into Z-factors, fugacity coefficients and their derivatives. One immutable object
// per owner, shared by handle. Work is split over two records the caller keeps:
//   EOS_T_Parms  everything that depends on temperature only (made once per temperature and
//                cached by the characterisation),
//   EOS_C_Parms  one phase: pressure, composition sums and the roots of the cubic; the previous
//                roots are the starting points of the next solution.
// Calling order for one phase: makeCParms once; then setComposition, setPressure (setTParms when
// the temperature changes), solveZFactor, then the fugacity operations.
// Every operation has a harmless default here, so an equation without parameters (Schmidt-Wenzel)
// makes no records and computes nothing.
//
// Units: T [K], P [Pa]; parameters reduced by RT, so A = aP, B = bP, C = cP are dimensionless.

#include <string>
#include <vector>

#include "base/PtrTo.h"

class Charzation;
class Compnent;
class ErrorList;

// Parameters of every component and pair at one temperature. Immutable once filled.
class EOS_T_Parms {
public:
  EOS_T_Parms(const Charzation* characterization, int componentCount, double T);
  EOS_T_Parms(const EOS_T_Parms&) = delete;
  virtual ~EOS_T_Parms();
  // From any record: the family's own fields when the source is of the same kind, else T and 1/T.
  virtual EOS_T_Parms& operator=(const EOS_T_Parms& source);

  const Charzation* characterization;  // not owned; only read while the record is filled
  int n;                               // component count the arrays are sized for
  double T;                            // [K]
  double inverseT;                     // [1/K]
};

// One phase: pressure, composition sums and the roots of the cubic.
class EOS_C_Parms {
public:
  EOS_C_Parms(EOS_T_Parms* tParms, ErrorList* errorList);
  EOS_C_Parms(const EOS_C_Parms&) = delete;
  // Copies everything but the error list.
  virtual EOS_C_Parms& operator=(const EOS_C_Parms& source);
  virtual ~EOS_C_Parms();

  ErrorList* errorList;  // not owned; the messages of the root search go here
  EOS_T_Parms* tParms;   // not owned
  double P = 0;          // [Pa]
  double mw = 0;         // sum x_i MW_i [kg/kmol]
  double root1 = 1;      // roots r = Z' - B of the cubic, root1 <= root2
  double root2 = 1;
  double selectedRoot = 1;
  double rootError1 = 0;  // relative round-off bounds of the roots
  double rootError2 = 0;
  double selectedRootError = 0;
};

class EOS {
public:
  EOS() = default;
  EOS(const EOS&) = delete;
  EOS& operator=(const EOS&) = delete;
  virtual ~EOS();

  virtual std::string getName() const;

  // Screening, the same for every equation: one level-3 message per failed check.
  virtual void validateComponent(const Compnent& component, ErrorList* errors) const;
  // The critical-temperature and critical-pressure scales of the component under this equation.
  virtual void deriveComponentConstants(Compnent& component) const;
  // "a" Omega_a, "b" Omega_b (keyword comparison); otherwise the unset marker.
  virtual double getConstant(const char* name) const;

  virtual PtrTo<EOS_T_Parms> makeTParms(const Charzation* characterization, double T) const;
  virtual PtrTo<EOS_C_Parms> makeCParms(EOS_T_Parms* tParms, ErrorList* errorList) const;
  virtual void setTParms(EOS_C_Parms& record, EOS_T_Parms* tParms) const;
  virtual void setPressure(EOS_C_Parms& record, double P) const;
  // x: mole fractions of the n components (not normalised here).
  virtual void setComposition(EOS_C_Parms& record, const double* x) const;

  // rootCode on entry: 0 choose by Gibbs energy, negative/positive force the smaller/larger root.
  // On return: -2/+2 smaller/larger of two roots, -1/+1 the only root, liquid/vapour-like.
  // Returns the phase class (also in phaseClass): -1 liquid-like, +1 vapour-like, doubled when
  // the cubic had two usable roots.
  virtual int solveZFactor(EOS_C_Parms& record, int* rootCode, int* phaseClass,
                           int previousCode) const;
  virtual int selectRoot(EOS_C_Parms& record, int hint, int previousCode) const;
  virtual int classifyPhase(const EOS_C_Parms& record) const;

  // Translated Z-factors: root + getRootShift.
  virtual double getZFactor(const EOS_C_Parms& record) const;
  virtual void getZFactors(const EOS_C_Parms& record, double* z1, double* z2) const;
  virtual void getRoots(const EOS_C_Parms& record, double* r1, double* r2) const;
  virtual double getRootShift(const EOS_C_Parms& record) const;
  virtual double getRootError(const EOS_C_Parms& record) const;

  // ln phi_i less (b_i - c_i) P, for the selected root; addVolumeShiftTerm adds that term.
  virtual void computeLnPhi(EOS_C_Parms& record, double* lnPhi) const;
  virtual void addVolumeShiftTerm(const EOS_C_Parms& record, double* lnPhi, double scale) const;
  // d lnPhi_i / d ln P at fixed T and x; written into d, or subtracted from it. After computeLnPhi.
  virtual void computeDLnPhiDP(const EOS_C_Parms& record, double* d, bool subtract) const;
  // N d lnPhi_i / d n_j at fixed T and P, packed lower triangle. After computeLnPhi.
  virtual void computeDLnPhiDN(const EOS_C_Parms& record, double* packed) const;
  // sum_i x_i lnPhi_i at each stored root.
  virtual void computeRootGibbs(const EOS_C_Parms& record, double* g1, double* g2) const;

  // Pressure [Pa] where both roots of the record's (one-component) cubic have equal Gibbs
  // energy; leaves the record solved there.
  virtual double computeVaporPressure(EOS_C_Parms& record) const;
  // ln of an estimated vapour pressure [Pa] of the component at T [K].
  virtual double estimateLnVaporPressure(const Compnent& component, double T) const;

  virtual bool isSubcritical(const EOS_C_Parms& record) const;
  // Mass density of phase 1 not below that of phase 2.
  virtual bool isDenser(const EOS_C_Parms& record1, const EOS_C_Parms& record2) const;
  // Molar density of phase 1 not below that of phase 2.
  virtual bool isMolarDenser(const EOS_C_Parms& record1, const EOS_C_Parms& record2) const;

  // Fills the unset properties and BIPs of the pseudo-components of derived that are mixtures of
  // base components. weights[i]: over the base components, empty when derived component i is no
  // mixture; baseIndex[i]: the single base component it stands for, -1 when none; T [K] is the
  // temperature at which the mixture's parameters are matched.
  virtual void estimateBIPs(const Charzation* base, Charzation* derived,
                            const std::vector<std::vector<double>>& weights,
                            const std::vector<int>& baseIndex, double T) const;
  // The same with the reference temperature first.
  void estimateBIPs(double T, const Charzation* base, Charzation* derived,
                    const std::vector<std::vector<double>>& weights,
                    const std::vector<int>& baseIndex) const {
    estimateBIPs(base, derived, weights, baseIndex, T);
  }
};

class Cubic_EOS : public EOS {
public:
  ~Cubic_EOS() override;
};
