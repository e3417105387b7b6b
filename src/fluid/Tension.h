#pragma once
// Interfacial-tension models, called through one global slot. The default is Sugden's parachor
// method: sigma^(1/4) = sum of parachor x molar-density difference of the two phases.

#include "base/PtrTo.h"
#include "base/Units.h"

class Tank;

class Tension {
public:
  virtual ~Tension();
  // Tension [N/m] between two phases at T [K] and P [Pa] with their compressibility factors;
  // -DBL_MAX when it cannot be computed. The phases may be in different characterisations.
  virtual double computeTension(const Tank& phase1, const Tank& phase2, const Quantity& T,
                                const Quantity& P, double Z1, double Z2) = 0;
};

class Sugden : public Tension {
public:
  ~Sugden() override;
  double computeTension(const Tank& phase1, const Tank& phase2, const Quantity& T,
                        const Quantity& P, double Z1, double Z2) override;
};

// The model in use; refilled with a fresh Sugden at every evaluation.
extern PtrTo<Tension> tensionModel;

// A new LBC viscometer and a new Sugden model in the two slots, the old ones released; the live
// LBC coefficients are left as they are. The workspace calls it at every reset.
void installDefaultPropertyModels();
