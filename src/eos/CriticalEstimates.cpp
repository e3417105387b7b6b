// Two estimates of the feed's critical temperature: where its mixture parameters turn
// supercritical (a bisection on the temperature), and the average critical temperature.

#include <cfloat>
#include <cmath>

#include "base/Messages.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"

namespace {

// The bisection closes when its ends agree to this ratio.
constexpr double closingRatio = 0.99999999;
// Doubling from any start reaches the largest double in about 1024 steps and halving reaches
// the smallest normal one in about 1022; closing the bracket takes under 60 more.
constexpr int bisectionLimit = 2200;

const char* const noTcrit = "A pseudo-critical temperature (if one exists) could not be found\n";

}  // namespace

void EOSolver::pseudoCriticalTemperature() {
  const bool ok = errors->level < 3 && eos && n > 0;
  if (ok) {
    double T = averageTc;
    if (!(T > 0) || !std::isfinite(T)) {
      errors->addError(std::string(noTcrit) +
                       "because the feed's average critical temperature was not usable");
    } else {
      double lower = 0, upper = DBL_MAX;
      PtrTo<EOS_C_Parms> record;
      bool failed = false;
      for (int count = 0; !(lower >= closingRatio * upper); ++count) {
        // The temperature record divides by T: a bisection heading for 0 K is refused before.
        if (count >= bisectionLimit || !(T >= DBL_MIN)) {
          errors->addError(std::string(noTcrit) +
                           (count >= bisectionLimit
                                ? "because the bisection reached its step limit"
                                : "because the feed was supercritical at every temperature"));
          failed = true;
          break;
        }
        tParms = characterization->temperatureParms(T);
        if (!record) {
          record = eos->makeCParms(tParms.get(), errors);
          PhaseRecord::copyRootsTo(overall.record, *record);
        } else {
          eos->setTParms(*record, tParms.get());
        }
        eos->setComposition(*record, overall.composition);
        if (eos->isSubcritical(*record)) {
          if (!(T <= DBL_MAX / 2)) {
            errors->addError(std::string(noTcrit) +
                             "because the feed was subcritical at every temperature");
            failed = true;
            break;
          }
          lower = T;
          T = std::fmin((T + upper) / 2, 2 * T);
        } else {
          upper = T;
          T = (T + lower) / 2;
        }
      }
      if (!failed) *temperature = lower;
    }
  }
  storeResults(ok);
}

void EOSolver::averageCriticalTemperature() {
  const bool ok = errors->level < 3 && n > 0;
  if (ok) {
    if (averageTc > 0 && std::isfinite(averageTc))
      *temperature = averageTc;
    else
      errors->addError(
          "An average critical temperature could not be found\n"
          "because the feed's critical properties were not usable");
  }
  storeResults(ok);
}
