// Run by hand: the MMP of the rich gas from 285 to 340 K in 1 K steps and of methane/propane
// injectants with 0 to 60 % methane in 5 % steps at 300 and 355 K against the key tie lines of
// the textbook Peng-Robinson (the first-contact pressure, or the closing of the tie line through
// the injectant where that comes first), and of single components (propane, ethane, CO2 below
// and above its critical temperature) into a volatile oil and a light oil against a row of
// textbook mixing cells, whose crossover tie lines decide some of them. Prints one line per
// case; a case fails when the MMP misses the reference by more than 0.3 %, or steps from its
// neighbour in a series more than the reference does; exit status 1 then.
#include <cmath>
#include <cstdio>
#include <vector>

#include "experiments/MiscSweep.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

int failures = 0;

struct Row {
  MMPOutcome program;
  double reference = 0, firstContact = 0, closing = 0;  // [Pa]
};

void report(const MMPCase& c, const Row& row, const Row* previous, double& worst) {
  const double off = row.program.mmp / row.reference - 1;
  worst = std::max(worst, std::fabs(off));
  const bool step = !previous || continuousStep(previous->program.mmp, row.program.mmp,
                                               previous->reference, row.reference,
                                               previous->firstContact, row.firstContact);
  const bool ok = std::fabs(off) <= 0.003 && step;
  failures += ok ? 0 : 1;
  std::printf("%-40s MMP %9.4f bar  reference %9.4f (%+7.3f %%), first contact %9.4f, "
              "closing %9.4f  %s%s%s\n",
              c.name.c_str(), row.program.mmp / bar, row.reference / bar, 100 * off,
              row.firstContact / bar, row.closing / bar, row.program.mechanism.c_str(),
              step ? "" : "  STEP", ok ? "" : "  FAILED");
  std::fflush(stdout);
}

// A series of cases decided by the condensing drive, against its key tie lines.
void runTieLineSeries(const std::vector<MMPCase>& series) {
  double worst = 0;
  std::vector<Row> rows;
  rows.reserve(series.size());
  for (const MMPCase& c : series) {
    const TieLineMMP theory = tieLineMMP(c);
    rows.push_back({programMMP(c), theory.mmp(), theory.firstContact, theory.closing});
    report(c, rows.back(), rows.size() > 1 ? &rows[rows.size() - 2] : nullptr, worst);
  }
  std::printf("largest difference from the key tie lines: %.3f %%\n\n", 100 * worst);
}

// Single components, each against its mixing cells.
void runCellCases(const std::vector<MMPCase>& cases) {
  const MixingCellRow cellRow{20, 0.2, 1.0};
  double worst = 0;
  for (const MMPCase& c : cases) {
    const MMPOutcome o = runMMPCase(c, cellRow);
    report(c, {o, o.cells.mmp(), o.cells.firstContact, o.cells.closing}, nullptr, worst);
  }
  std::printf("largest difference from the cells: %.3f %%\n\n", 100 * worst);
}

}  // namespace

int main() {
  std::vector<MMPCase> rich;
  for (int T = 285; T <= 340; ++T) rich.push_back(richGasCase(T));
  runTieLineSeries(rich);
  for (double T : {300.0, 355.0}) {
    std::vector<MMPCase> blends;
    for (int k = 0; k <= 12; ++k) blends.push_back(methanePropaneCase(0.05 * k, T));
    runTieLineSeries(blends);
  }
  const FluidSpec volatileOil = flashtest::volatileOil();
  FluidSpec lightOil = flashtest::fluidOf(
      {eostest::carbonDioxide, eostest::methane, flashtest::ethane, eostest::propane,
       eostest::decane},
      {0, 0.2, 0, 0.2, 0.6});
  runCellCases({componentCase(volatileOil, 4, "propane into the volatile oil", 350),
                componentCase(volatileOil, 3, "ethane into the volatile oil", 300),
                componentCase(volatileOil, 1, "CO2 into the volatile oil", 295),
                componentCase(volatileOil, 1, "CO2 into the volatile oil", 310),
                componentCase(lightOil, 3, "propane into the light oil", 350),
                componentCase(lightOil, 2, "ethane into the light oil", 300),
                componentCase(lightOil, 0, "CO2 into the light oil", 295),
                componentCase(lightOil, 0, "CO2 into the light oil", 310)});
  std::printf("%d cases failed\n", failures);
  return failures == 0 ? 0 : 1;
}
