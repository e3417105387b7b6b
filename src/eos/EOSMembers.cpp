/*
 * Defines the concrete equations of state as overrides of the A_2P_EOS and Cubic_EOS hooks. These
 * cover names, the Soave and Peng-Robinson m(omega) polynomials with their slopes, and the
 * Redlich-Kwong temperature parameters, alpha function and Tc scale. Zudkevich-Joffe and
 * Schmidt-Wenzel run the base component checks and then add a refusal, so no calculation proceeds
 * under them.
 */
#include "eos/EOSMembers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Messages.h"
#include "eos/EOSConstants.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"

namespace {

// The message is added only when a list is given; with a null list the refusal is silent.
void refuseCalculation(const EOS& equation, ErrorList* errors) {
  if (errors)
    errors->addFatal("The " + equation.getName() +
                     " equation of state defines no parameters to calculate with");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Redlich-Kwong family

A_RK_EOS::A_RK_EOS() : A_2P_EOS(1, 2, eos::rkX, eos::rkOmegaA, eos::rkOmegaB) {}
A_RK_EOS::~A_RK_EOS() = default;

RK_EOS::~RK_EOS() = default;

std::string RK_EOS::getName() const { return "Redlich-Kwong"; }

void RK_EOS::fillTParms(T_Parms& t) const {
  copyComponentConstants(t);
  // Without a characterisation only the constants are copied, and completeTParms is skipped.
  if (!t.characterization) return;
  const Compnent* components = t.characterization->components.get();
  for (int i = 0; i < t.n; ++i) {
    const Compnent& k = components[i];
    const double tcOverT = k.tc * t.inverseT;
    t.b[i] = omegaB * k.bMod * tcOverT / k.pc;
    // (Tc/T)^2.5 folds Redlich-Kwong's Tr^-0.5 alpha into the reduced (Tc/T)^2 attraction term.
    t.c[i] = std::sqrt(omegaA * k.aMod * std::pow(tcOverT, 2.5) / k.pc);
  }
  completeTParms(t);
}

void RK_EOS::computeSqrtAlpha(double& sqrtAlpha, double& slope, double Tr, double) const {
  // The slope is Tr times d(sqrtAlpha)/dTr. For Tr = 16 this gives sqrtAlpha 0.5 and slope -0.125.
  sqrtAlpha = std::pow(Tr, -0.25);
  slope = -0.25 * sqrtAlpha;
}

void RK_EOS::computeSqrtAlphaDerivatives(double& omega, double& trStar, double x, double) const {
  // Redlich-Kwong alpha has no acentric dependence, so omega is always 0. For example, x = 8 gives
  // trStar = 1/16, and a non-positive x gives 0.
  omega = 0;
  trStar = x > 0 ? std::pow(x, -4.0 / 3.0) : 0;
}

void RK_EOS::deriveTcScale(Compnent& component) const {
  // A positive scale already set is kept.
  if (component.tcScale > 0) return;
  double trStar = 1;
  const double aMod = component.aMod, bMod = component.bMod;
  // For example, aMod 8 and bMod 1 give trStar 4. Equal or non-positive modifiers leave it at 1.
  if (aMod != bMod && aMod > 0 && bMod > 0) trStar = std::pow(aMod / bMod, 2.0 / 3.0);
  component.tcScale = trStar;
}

SRK_EOS::~SRK_EOS() = default;

std::string SRK_EOS::getName() const { return "Soave-Redlich-Kwong"; }

double SRK_EOS::computeM(double omega) const {
  // For example, omega 0.5 gives 0.48 + 0.787 - 0.044 = 1.223.
  return eos::srkM0 + eos::srkM1 * omega - eos::srkM2 * omega * omega;
}

double SRK_EOS::computeDmDOmega(double omega) const {
  return eos::srkM1 - 2 * eos::srkM2 * omega;
}

double SRK_EOS::getOmegaLimit() const { return eos::srkOmegaLimit; }

ZJRK_EOS::~ZJRK_EOS() = default;

std::string ZJRK_EOS::getName() const { return "Zudkevich-Joffe"; }

void ZJRK_EOS::validateComponent(const Compnent& component, ErrorList* errors) const {
  // Base checks run first, so their messages precede the refusal.
  A_RK_EOS::validateComponent(component, errors);
  refuseCalculation(*this, errors);
}

void ZJRK_EOS::fillTParms(T_Parms& t) const {
  copyComponentConstants(t);
  // The whole array of getArraySize() entries is zeroed, not just n.
  std::fill(t.c, t.c + t.getArraySize(), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Peng-Robinson family

A_PR_EOS::A_PR_EOS() : A_2P_EOS(2 - std::numbers::sqrt2, 2 + std::numbers::sqrt2) {}
A_PR_EOS::~A_PR_EOS() = default;

PR77_EOS::~PR77_EOS() = default;

std::string PR77_EOS::getName() const { return "Peng-Robinson (1977)"; }

double PR77_EOS::computeM(double omega) const {
  return eos::pr77M0 + eos::pr77M1 * omega - eos::pr77M2 * omega * omega;
}

double PR77_EOS::computeDmDOmega(double omega) const {
  return eos::pr77M1 - 2 * eos::pr77M2 * omega;
}

double PR77_EOS::getOmegaLimit() const { return eos::pr77OmegaLimit; }

PR79_EOS::~PR79_EOS() = default;

std::string PR79_EOS::getName() const { return "Peng-Robinson (1979)"; }

double PR79_EOS::computeM(double omega) const {
  // The boundary value 0.49 itself takes the 1977 polynomial. For example, omega 0.3 gives 0.37464
  // + 0.46268 - 0.02429 = 0.81303.
  if (omega <= eos::pr79OmegaSwitch)
    return eos::pr77M0 + eos::pr77M1 * omega - eos::pr77M2 * omega * omega;
  return eos::pr79M0 + eos::pr79M1 * omega - eos::pr79M2 * omega * omega +
         eos::pr79M3 * omega * omega * omega;
}

double PR79_EOS::computeDmDOmega(double omega) const {
  if (omega <= eos::pr79OmegaSwitch) return eos::pr77M1 - 2 * eos::pr77M2 * omega;
  // pr79DM2 stands in the place of 3 times the cubic coefficient.
  return eos::pr79M1 - 2 * eos::pr79M2 * omega + eos::pr79DM2 * omega * omega;
}

// ---------------------------------------------------------------------------------------------
// Schmidt-Wenzel

SW_EOS::~SW_EOS() = default;

std::string SW_EOS::getName() const { return "Schmidt-Wenzel"; }

void SW_EOS::validateComponent(const Compnent& component, ErrorList* errors) const {
  // Schmidt-Wenzel derives straight from Cubic_EOS, so only the generic cubic checks apply.
  Cubic_EOS::validateComponent(component, errors);
  refuseCalculation(*this, errors);
}
