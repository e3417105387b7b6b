#pragma once
// The two-parameter cubic with volume translation:
//   P = RT/(v - b) - a(T)/((v - b + m1 b)(v - b + m2 b)),  v untranslated,
// m1 = 1, m2 = 2 the Redlich-Kwong family, m1 = 2 - sqrt 2, m2 = 2 + sqrt 2 the Peng-Robinson one.
// The cubic is solved for r = Z' - B (Z' the untranslated Z-factor):
//   r^3 + c2 r^2 + c1 r + c0 = 0,  c2 = (m1 + m2) B - 1,  c1 = m1 m2 B^2 + A - (m1 + m2) B,
//   c0 = -m1 m2 B^2,
// and reported Z-factors are translated: Z = r + B - C.
// Mixing: a = sum_ij x_i x_j a_ij with a_ij = (1 - k_ij) sqrt(a_i a_j); b, c linear.
// No operation on a phase record allocates; cost is O(n) except the O(n^2) mixing sums and
// composition derivatives.

#include <cstddef>
#include <vector>

#include "eos/EOS.h"

class A_2P_EOS : public Cubic_EOS {
public:
  // Reduced parameters of every component and pair at one temperature: one block of
  // n(n+1)/2 + 2n doubles laid out c, b, packed lower triangle of a (row i at i(i+1)/2).
  class T_Parms : public EOS_T_Parms {
  public:
    T_Parms(const Charzation* characterization, int componentCount, double T);
    ~T_Parms() override;
    T_Parms& operator=(const EOS_T_Parms& source) override;
    T_Parms& operator=(const T_Parms& source) {
      return operator=(static_cast<const EOS_T_Parms&>(source));
    }
    virtual void copyFrom(const T_Parms& source);
    virtual std::size_t getArraySize() const;
    virtual void allocateArrays();
    virtual void copyArrays(const T_Parms& source);

    double* a = nullptr;  // a_ij / (RT)^2 [1/Pa]
    double* b = nullptr;  // b_i / (RT) [1/Pa]
    double* c = nullptr;  // c_i = s_i b_i [1/Pa]
    // Component constants the phase operations read, copied at filling so that a record shared
    // by copies of a characterisation never reaches back into the one that made it.
    std::vector<double> mw;     // [kg/kmol]
    std::vector<double> tc;     // [K]
    std::vector<double> pc;     // [Pa]
    std::vector<double> omega;  // acentric factor
    // a_ij again as a full symmetric n x n matrix by rows: the mixing sums then run over
    // contiguous rows in the order j = 0, 1, ..., which keeps every psi_i bit for bit the plain
    // left-to-right sum while the n sums proceed side by side.
    std::vector<double> aFull;

  private:
    void bindViews();
    std::vector<double> block;
  };

  // One phase of the two-parameter cubic.
  class C_Parms : public EOS_C_Parms {
  public:
    C_Parms(T_Parms* tParms, ErrorList* errorList);
    ~C_Parms() override;
    C_Parms& operator=(const EOS_C_Parms& source) override;
    C_Parms& operator=(const C_Parms& source) {
      return operator=(static_cast<const EOS_C_Parms&>(source));
    }
    virtual void copyFrom(const C_Parms& source);
    virtual void resetArrays();
    virtual void copyOwnFields(const C_Parms& source);

    double a = 0, b = 0, c = 0;  // mixture parameters [1/Pa]
    double A = 0, B = 0, C = 0;  // aP, bP, cP
    // 1 / |dF/dr| at the roots, including the round-off allowance of the slope.
    double inverseSlope1 = 1, inverseSlope2 = 1, selectedInverseSlope = 1;
    // Set by computeLnPhi for the selected root r: r + m1 B, r + m2 B, ln(q1/q2)/((m2 - m1) B).
    double q1 = 0, q2 = 0, lnRatio = 0;
    std::vector<double> psi;  // psi_i = sum_j x_j a_ij
  };

  // Omega_a, Omega_b and X from (m1, m2).
  A_2P_EOS(double m1, double m2);
  // Constants given as literals.
  A_2P_EOS(double m1, double m2, double X, double omegaA, double omegaB);
  ~A_2P_EOS() override;

  double getConstant(const char* name) const override;
  void deriveComponentConstants(Compnent& component) const override;

  PtrTo<EOS_T_Parms> makeTParms(const Charzation* characterization, double T) const override;
  PtrTo<EOS_C_Parms> makeCParms(EOS_T_Parms* tParms, ErrorList* errorList) const override;
  void setTParms(EOS_C_Parms& record, EOS_T_Parms* tParms) const override;
  void setComposition(EOS_C_Parms& record, const double* x) const override;

  int solveZFactor(EOS_C_Parms& record, int* rootCode, int* phaseClass,
                   int previousCode) const override;
  int selectRoot(EOS_C_Parms& record, int hint, int previousCode) const override;
  int classifyPhase(const EOS_C_Parms& record) const override;
  double getRootShift(const EOS_C_Parms& record) const override;

  void computeLnPhi(EOS_C_Parms& record, double* lnPhi) const override;
  void addVolumeShiftTerm(const EOS_C_Parms& record, double* lnPhi, double scale) const override;
  void computeDLnPhiDP(const EOS_C_Parms& record, double* d, bool subtract) const override;
  void computeDLnPhiDN(const EOS_C_Parms& record, double* packed) const override;
  void computeRootGibbs(const EOS_C_Parms& record, double* g1, double* g2) const override;

  double computeVaporPressure(EOS_C_Parms& record) const override;
  double estimateLnVaporPressure(const Compnent& component, double T) const override;

  bool isSubcritical(const EOS_C_Parms& record) const override;
  bool isDenser(const EOS_C_Parms& record1, const EOS_C_Parms& record2) const override;
  bool isMolarDenser(const EOS_C_Parms& record1, const EOS_C_Parms& record2) const override;

  using EOS::estimateBIPs;
  void estimateBIPs(const Charzation* base, Charzation* derived,
                    const std::vector<std::vector<double>>& weights,
                    const std::vector<int>& baseIndex, double T) const override;

  // Fills a record made for its characterisation at its temperature.
  virtual void fillTParms(T_Parms& tParms) const;
  // The alpha-function slope m(omega), its derivative, and the omega where m peaks (the largest
  // finite double when it never does).
  virtual double computeM(double omega) const;
  virtual double computeDmDOmega(double omega) const;
  virtual double getOmegaLimit() const;
  // sqrt(alpha) at Tr and its derivative with respect to ln T.
  virtual void computeSqrtAlpha(double& sqrtAlpha, double& slope, double Tr, double omega) const;
  // The acentric factor whose m equals -2 x y, and the critical-temperature ratio
  // ((1 + m)/(x + m))^2 for it.
  virtual void computeSqrtAlphaDerivatives(double& omega, double& trStar, double x,
                                           double y) const;
  // tr*: T/Tc at which the modified equation is critical (Amod alpha(tr*) = Bmod tr*).
  virtual void deriveTcScale(Compnent& component) const;
  // pr* = tr*/Bmod: the equation's critical pressure over Pc.
  virtual void derivePcScale(Compnent& component) const;

  const double m1;
  const double m2;
  const double X;  // r/B at the critical point of a pure substance
  const double omegaA;
  const double omegaB;

protected:
  // Steps shared by every member's fillTParms once b_i and sqrt(a_i) (held in c) are set:
  // the packed a_ij with the interaction parameters, then c_i = s_i b_i.
  void completeTParms(T_Parms& tParms) const;
  // Copies the component constants into the record.
  void copyComponentConstants(T_Parms& tParms) const;
  // Gibbs-energy difference of the two stored roots, g(r1) - g(r2), and its round-off scale.
  double rootGibbsDifference(const C_Parms& record, double& roundOffScale) const;
};
