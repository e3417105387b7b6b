// Run by hand: the MMP against a row of textbook mixing cells, of the rich gas from 285 to 340 K
// in 1 K steps, of methane/propane injectants with 0 to 60 % methane in 5 % steps at 300 and
// 355 K, and of single components (propane, ethane, CO2 below and above its critical
// temperature) into a volatile oil and a light oil. Prints one line per case; a case fails when
// the MMP misses the cells' by more than 0.3 %, or steps from its neighbour in a series more
// than the cells' does; exit status 1 then.
#include <cmath>
#include <cstdio>
#include <vector>

#include "experiments/MiscSweep.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

int failures = 0;

void runSeries(const std::vector<MMPCase>& series, bool continuous) {
  const MixingCellRow row{20, 0.2, 1.0};
  double worst = 0;
  std::vector<MMPOutcome> outcomes;
  outcomes.reserve(series.size());
  for (const MMPCase& c : series) {
    outcomes.push_back(runMMPCase(c, row));
    const MMPOutcome& o = outcomes.back();
    const double off = o.mmp / o.cells.mmp() - 1;
    worst = std::max(worst, std::fabs(off));
    const bool step = !continuous || outcomes.size() < 2 ||
                      continuousStep(outcomes[outcomes.size() - 2], o);
    const bool ok = std::fabs(off) <= 0.003 && step;
    failures += ok ? 0 : 1;
    std::printf("%-40s MMP %9.4f bar  cells %9.4f (%+7.3f %%), first contact %9.4f, closing "
                "%9.4f  %s%s%s\n",
                c.name.c_str(), o.mmp / bar, o.cells.mmp() / bar, 100 * off,
                o.cells.firstContact / bar, o.cells.closing / bar, o.mechanism.c_str(),
                step ? "" : "  STEP", ok ? "" : "  FAILED");
    std::fflush(stdout);
  }
  std::printf("largest difference from the cells: %.3f %%\n\n", 100 * worst);
}

}  // namespace

int main() {
  std::vector<MMPCase> rich;
  for (int T = 285; T <= 340; ++T) rich.push_back(richGasCase(T));
  runSeries(rich, true);
  for (double T : {300.0, 355.0}) {
    std::vector<MMPCase> blends;
    for (int k = 0; k <= 12; ++k) blends.push_back(methanePropaneCase(0.05 * k, T));
    runSeries(blends, true);
  }
  const FluidSpec volatileOil = flashtest::volatileOil();
  FluidSpec lightOil = flashtest::fluidOf(
      {eostest::carbonDioxide, eostest::methane, flashtest::ethane, eostest::propane,
       eostest::decane},
      {0, 0.2, 0, 0.2, 0.6});
  runSeries({componentCase(volatileOil, 4, "propane into the volatile oil", 350),
             componentCase(volatileOil, 3, "ethane into the volatile oil", 300),
             componentCase(volatileOil, 1, "CO2 into the volatile oil", 295),
             componentCase(volatileOil, 1, "CO2 into the volatile oil", 310),
             componentCase(lightOil, 3, "propane into the light oil", 350),
             componentCase(lightOil, 2, "ethane into the light oil", 300),
             componentCase(lightOil, 0, "CO2 into the light oil", 295),
             componentCase(lightOil, 0, "CO2 into the light oil", 310)},
            false);
  std::printf("%d cases failed\n", failures);
  return failures == 0 ? 0 : 1;
}
