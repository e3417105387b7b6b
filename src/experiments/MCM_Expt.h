#pragma once
// The multiple-contact test at the cell's temperature and pressure: the vaporizing, condensing
// and combined tables of the combined stage test, printed.
#include "experiments/MiscExpt.h"

class MCM_Expt : public MiscExpt {
 public:
  using MiscExpt::MiscExpt;
  void run() override;
  // The measurement is ignored.
  void runAndCompare(const Quantity& measured, double weight) override;
};
