/*
 * Default versions of the equation-of-state operations and the two parameter records. Each base
 * operation either does nothing or returns a neutral value (0, 1, true, an empty handle or the
 * unset marker), so a derived equation overrides only what it computes. Both record assignments
 * copy only the scalar fields. The Z-factor getters add getRootShift, which is 0 here, to the
 * stored roots.
 */
#include "eos/EOS.h"

#include "base/Messages.h"
#include "eos/EOSConstants.h"
#include "fluid/Compnent.h"

// A negative component count is clamped to 0, so n never sizes arrays with a negative length.
EOS_T_Parms::EOS_T_Parms(const Charzation* characterization, int componentCount, double T)
    : characterization(characterization),
      n(componentCount < 0 ? 0 : componentCount),
      T(T),
      inverseT(1 / T) {}

EOS_T_Parms::~EOS_T_Parms() = default;

// Only T and 1/T are copied. The target keeps its own characterisation pointer and n, so arrays
// sized for its n stay matched to it.
EOS_T_Parms& EOS_T_Parms::operator=(const EOS_T_Parms& source) {
  T = source.T;
  inverseT = source.inverseT;
  return *this;
}

EOS_C_Parms::EOS_C_Parms(EOS_T_Parms* tParms, ErrorList* errorList)
    : errorList(errorList), tParms(tParms) {}

EOS_C_Parms::~EOS_C_Parms() = default;

// The self-assignment check returns at once. The target keeps its own errorList, so later
// root-search messages still go to the target owner's list. tParms is copied as a pointer that
// neither record owns.
EOS_C_Parms& EOS_C_Parms::operator=(const EOS_C_Parms& source) {
  if (this == &source) return *this;
  tParms = source.tParms;
  P = source.P;
  mw = source.mw;
  root1 = source.root1;
  root2 = source.root2;
  selectedRoot = source.selectedRoot;
  rootError1 = source.rootError1;
  rootError2 = source.rootError2;
  selectedRootError = source.selectedRootError;
  return *this;
}

EOS::~EOS() = default;
Cubic_EOS::~Cubic_EOS() = default;

std::string EOS::getName() const { return std::string(); }

void EOS::validateComponent(const Compnent& component, ErrorList* errors) const {
  // With no error list, no component is screened at all.
  if (!errors) return;
  // Written so that a NaN fails every check.
  const bool legal[] = {component.mw > 0,   component.tc > 0,   component.pc > 0,
                        component.volumeShift < 1, component.aMod > 0, component.bMod > 0};
  static const char* const properties[] = {
      "molecular weight",             "critical temperature", "critical pressure",
      "volume translation parameter", "A-parameter modifier", "B-parameter modifier"};
  // Each failing property adds its own fatal message, in table order. For example, a component
  // with mw 0 and a NaN critical pressure gets two messages.
  for (int k = 0; k < 6; ++k)
    if (!legal[k])
      errors->addFatal("Component \"" + component.name.name() + "\" does not have a legal " +
                       properties[k]);
}

void EOS::deriveComponentConstants(Compnent&) const {}

double EOS::getConstant(const char*) const { return eos::unset; }

PtrTo<EOS_T_Parms> EOS::makeTParms(const Charzation*, double) const { return {}; }

PtrTo<EOS_C_Parms> EOS::makeCParms(EOS_T_Parms*, ErrorList*) const { return {}; }

// The base version only repoints the record. It recomputes nothing that depends on temperature.
void EOS::setTParms(EOS_C_Parms& record, EOS_T_Parms* tParms) const { record.tParms = tParms; }

void EOS::setPressure(EOS_C_Parms& record, double P) const { record.P = P; }

void EOS::setComposition(EOS_C_Parms&, const double*) const {}

int EOS::solveZFactor(EOS_C_Parms&, int*, int*, int) const { return 0; }

int EOS::selectRoot(EOS_C_Parms&, int, int) const { return 0; }

int EOS::classifyPhase(const EOS_C_Parms&) const { return 1; }

double EOS::getZFactor(const EOS_C_Parms& record) const {
  // With the base shift of 0, the Z-factor is the selected root itself.
  return record.selectedRoot + getRootShift(record);
}

void EOS::getZFactors(const EOS_C_Parms& record, double* z1, double* z2) const {
  const double shift = getRootShift(record);
  if (z1) *z1 = record.root1 + shift;
  if (z2) *z2 = record.root2 + shift;
}

void EOS::getRoots(const EOS_C_Parms& record, double* r1, double* r2) const {
  if (r1) *r1 = record.root1;
  if (r2) *r2 = record.root2;
}

double EOS::getRootShift(const EOS_C_Parms&) const { return 0; }

double EOS::getRootError(const EOS_C_Parms& record) const { return record.selectedRootError; }

void EOS::computeLnPhi(EOS_C_Parms&, double*) const {}
void EOS::addVolumeShiftTerm(const EOS_C_Parms&, double*, double) const {}
void EOS::computeDLnPhiDP(const EOS_C_Parms&, double*, bool) const {}
void EOS::computeDLnPhiDN(const EOS_C_Parms&, double*) const {}
void EOS::computeRootGibbs(const EOS_C_Parms&, double*, double*) const {}

double EOS::computeVaporPressure(EOS_C_Parms&) const { return 0; }
double EOS::estimateLnVaporPressure(const Compnent&, double) const { return 0; }

bool EOS::isSubcritical(const EOS_C_Parms&) const { return true; }
bool EOS::isDenser(const EOS_C_Parms&, const EOS_C_Parms&) const { return true; }
bool EOS::isMolarDenser(const EOS_C_Parms&, const EOS_C_Parms&) const { return true; }

void EOS::estimateBIPs(const Charzation*, Charzation*, const std::vector<std::vector<double>>&,
                       const std::vector<int>&, double) const {}
