#pragma once
// The minimum miscibility pressure: the lowest pressure at which the injection gas becomes
// miscible with the cell's feed, and never below the feed's own saturation pressure, searched
// per mechanism (vaporizing, condensing, and combined for more than three components); the
// lowest pressure found names the mechanism. A measured value sends its percent error to the
// regression. Leaves the cell at the pressure found.
#include <cfloat>
#include <optional>

#include "experiments/MiscExpt.h"

class MMP_Expt : public MiscExpt {
 public:
  using MiscExpt::MiscExpt;
  void run() override;
  void runAndCompare(const Quantity& measured, double weight) override;

  // Pressures [Pa]. In: *pGuess the first trial. Out: *pGuess the pressure found for the
  // mechanism (pHigh when none below it), *pFirstContact the lowest pressure without any
  // two-phase mixture (DBL_MAX when none).
  void scanPressure(double* pGuess, double* pFirstContact, int mechanism, double pLow, double pHigh,
                    double pInit);
  // The same with the combined test; returns the mechanism code of the pressure found.
  int scanPressureCV(double* pGuess, double* pFirstContact, double pLow, double pHigh,
                     double pInit);

 private:
  // The trials of one combined search, shared by its phases.
  struct CVTrials {
    struct Trial {
      double immiscibility;
      int mechanism;
    };
    int count = 0;
    bool miscible = false;
    double lowest = DBL_MAX;    // the lowest pressure tried [Pa]
    std::optional<Trial> done;  // a trial at the next search's first pressure, already run
  };
  // One combined test at P [Pa], its row and problems reported; its immiscibility.
  double trialPressureCV(double P, int trial, int* mechanism);
  // The combined search proper, from *pGuess within [pLow, pHigh].
  int searchPressureCV(double* pGuess, double* pFirstContact, double pLow, double pHigh,
                       double pInit, CVTrials& trials);

  double feedSaturation = 0;  // [Pa] no MMP below it; 0 when not known
};
