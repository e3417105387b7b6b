#pragma once
// Sub-commands of the GAMMA block that fit the gamma parameters to a mixture's heavy end (FIT&)
// or model it with the current parameters (MOD&), and the switch CONS& that decides whether
// conversions, the plus-fraction split and the fits conserve mass or moles.
//   FIT& | MOD& mixture component [MW& | AM& | LNAM& | LOGAM&]
//     IGN& component            fractions from this one on are not matched
//     REP& component            the mixture's amounts from this one on are replaced
//     WT number | WT component [number] | WT AVE& | TOT& [number]
//     PLOT [MOLE& | MASS& | LOGMOLE& | LOGMASS&]
//   END
//   CONS& MASS& | MOL&
//
// Component indices and weights are read against the mixture's characterisation while the input
// is read; a fit checks them against the characterisation the mixture has when it executes.

#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "fluid/GammaCommands.h"

class Charzation;
class Tank;

struct Gam_Fit_Data {
  Charzation* charzation = nullptr;  // of the mixture while the input was read; only then valid
  std::string mixtureName;
  double fitWeight = 1.0;        // of the fit's observations in the regression
  std::vector<double> weights;   // per component, then the average MW's
  std::vector<std::string> componentNames;  // of charzation, to check the mixture at execution
  int fromComponent = -1;
  int ignoreComponent = -1;
  int replaceComponent = -1;
  int observationCount = -1;     // handed to the regression by the first execution
  int basis = 0;                 // 0 MWs, 1 amounts, 2 logarithms of amounts
  std::vector<unsigned> plotKinds;  // 0 MOLE, 1 MASS, 2 LOGMOLE, 3 LOGMASS
  bool isFit = true;
};

struct Gam_Fit_Ign_Data {};
struct Gam_Fit_Rep_Data {};
struct Gam_Fit_Wgt_Data {};
struct Gam_Fit_Plot_Data {};

struct Conserve_Data {
  unsigned char mass = 0;
};

using GammaFitCommand = UserCmd<GammaCommand, Gam_Fit_Data>;

template <>
void UserCmd<GammaCommand, Gam_Fit_Data>::readArguments(Reader& reader, std::string& word);
template <>
void UserCmd<GammaCommand, Gam_Fit_Data>::reset(Writer& writer);
template <>
void UserCmd<GammaCommand, Gam_Fit_Data>::execute(Writer& writer);

// The ordinal of the FIT& or MOD& command executing in the current evaluation.
extern int gammaFitCount;

// How a fit finds the mixture it names among the mixtures the owner defines; set by the owner's
// layer (the workspace). Null, or an empty handle, means the mixture is undefined.
using GammaMixtureLookup = PtrTo<Tank> (*)(Charz_User& owner, const std::string& name);
extern GammaMixtureLookup gammaMixtureLookup;
