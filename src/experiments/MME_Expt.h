#pragma once
// The minimum miscibility enrichment: the smallest fraction of a rich injectant, blended with a
// lean one, at which the blend becomes miscible with the cell's feed at the cell's temperature
// and pressure, searched per mechanism as the pressure is for the MMP (none below the feed's own
// saturation pressure). Leaves the workspace's injection mixture holding the blend at the
// enrichment found.
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "experiments/MiscExpt.h"

class MME_Expt : public MiscExpt {
 public:
  MME_Expt(ProblemScope& scope, const std::string* id, const std::string& leanName,
           const std::string& richName, int cells);
  ~MME_Expt() override;

  void run() override;
  void runAndCompare(const Quantity& measured, double weight) override;

  // A copy of the mixture of that name, or one mole of the component of that name; empty (and a
  // level-3 problem) when neither exists.
  DynPtr<Tank> makeInjectant(const std::string& name);
  // 0: miscibility bracketed (*eLow or *eHigh moved onto *eFound); 1: no trial below *eHigh was
  // miscible; -1: no trial was immiscible.
  int scanEnrichment(double* eLow, double* eHigh, double* eFound, double* eFirstContact,
                     int mechanism);
  int scanEnrichmentCV(const std::vector<double>& lnK, double* eLow, double* eHigh, double* eFound,
                       double* eFirstContact, int* mechanism);

  DynPtr<Tank> lean, rich;
  std::string leanName, richName;

 private:
  // The workspace's injection mixture becomes (1 - e) lean plus e rich.
  void blend(double e);
};
