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
// The search tries temperatures within this factor of the average critical temperature. Far
// from it the subcritical test no longer depends on T: towards high temperatures the ratio it
// compares approaches its limit as 1/sqrt(T), and towards 0 K it grows as 1/T or stays at 0
// where alpha has vanished; 2^200 away what is left to change is far below a double's
// precision. Much farther, (Tc/T)^2 in the attraction parameter leaves the range of doubles and
// the test would answer from round-off.
constexpr double searchSpan = 0x1p200;
// Reaching either end of the span takes 200 steps; closing the bracket under 60 more.
constexpr int bisectionLimit = 500;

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
      const double lowest = std::fmax(T / searchSpan, DBL_MIN);
      const double highest = std::fmin(T * searchSpan, DBL_MAX / 2);
      PtrTo<EOS_C_Parms> record;
      bool failed = false;
      for (int count = 0; !(lower >= closingRatio * upper); ++count) {
        if (count >= bisectionLimit || !(T >= lowest)) {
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
          if (!(T <= highest)) {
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
