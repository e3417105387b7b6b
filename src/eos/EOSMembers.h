#pragma once
// The six equations of state the input can select. The Redlich-Kwong members hold their
// constants as literals; the Peng-Robinson members derive them from m1 = 2 - sqrt 2 and
// m2 = 2 + sqrt 2. Zudkevich-Joffe and Schmidt-Wenzel can be selected and named, but no
// parameters are defined for them: a characterisation prepared under either is refused with a
// level-3 message, and Zudkevich-Joffe records hold zeros, never uninitialised values.

#include "eos/A_2P_EOS.h"

class A_RK_EOS : public A_2P_EOS {
public:
  A_RK_EOS();
  ~A_RK_EOS() override;
};

class RK_EOS : public A_RK_EOS {
public:
  ~RK_EOS() override;
  std::string getName() const override;
  void fillTParms(T_Parms& tParms) const override;
  // sqrt(alpha) = Tr^(-1/4), never clamped.
  void computeSqrtAlpha(double& sqrtAlpha, double& slope, double Tr, double omega) const override;
  void computeSqrtAlphaDerivatives(double& omega, double& trStar, double x,
                                   double y) const override;
  void deriveTcScale(Compnent& component) const override;
};

class SRK_EOS : public A_RK_EOS {
public:
  ~SRK_EOS() override;
  std::string getName() const override;
  double computeM(double omega) const override;
  double computeDmDOmega(double omega) const override;
  double getOmegaLimit() const override;
};

class ZJRK_EOS : public A_RK_EOS {
public:
  ~ZJRK_EOS() override;
  std::string getName() const override;
  void validateComponent(const Compnent& component, ErrorList* errors) const override;
  void fillTParms(T_Parms& tParms) const override;
};

class A_PR_EOS : public A_2P_EOS {
public:
  A_PR_EOS();
  ~A_PR_EOS() override;
};

class PR77_EOS : public A_PR_EOS {
public:
  ~PR77_EOS() override;
  std::string getName() const override;
  double computeM(double omega) const override;
  double computeDmDOmega(double omega) const override;
  double getOmegaLimit() const override;
};

class PR79_EOS : public A_PR_EOS {
public:
  ~PR79_EOS() override;
  std::string getName() const override;
  // The 1976 polynomial up to omega = 0.49 inclusive, the 1978 cubic above.
  double computeM(double omega) const override;
  double computeDmDOmega(double omega) const override;
};

class SW_EOS : public Cubic_EOS {
public:
  ~SW_EOS() override;
  std::string getName() const override;
  void validateComponent(const Compnent& component, ErrorList* errors) const override;
};
