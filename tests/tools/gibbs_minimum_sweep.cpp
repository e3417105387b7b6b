// The whole sweep of the flash under the default solver policies against the textbook
// Gibbs-energy minimum (tests/eos/GibbsMinimumSweep.h), run by hand; the test suite runs a slice
// of it. Every fluid's states are flashed in a random order on one cell, and the states of the
// carbon dioxide system's corner of two liquids each in a cell of its own. Prints, per fluid,
// the states compared and those that agree, the three-phase states (not compared) and how many
// of them the flash marked, the compared states it marked with a third phase all the same, the
// states the reference could not resolve, the largest difference of the vapour fraction, and
// every state that disagrees. Exit status 1 when one does or is marked falsely.
//
//   gibbs_minimum_sweep [temperatures pressures [seed]]   (default 26 31 49)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../eos/GibbsMinimumSweep.h"

using namespace flashtest;

namespace {

void print(const std::string& name, const SweepTally& t) {
  std::printf("%-28s %5d states %5d compared %5d agree (%4d two-phase) %4d three-phase "
              "(%4d marked) %3d marked falsely %3d unresolved, largest difference of V %.2e\n",
              name.c_str(), t.states, t.compared, t.agree, t.twoPhase, t.threePhase, t.flagged,
              t.falseThirdPhase, t.unresolved, t.largestDifference);
  for (const std::string& line : t.failures) std::printf("    %s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int nT = argc > 2 ? std::atoi(argv[1]) : 26;
  const int nP = argc > 2 ? std::atoi(argv[2]) : 31;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 49;
  if (nT < 1 || nP < 2) {
    std::fprintf(stderr, "usage: gibbs_minimum_sweep [temperatures pressures [seed]]\n");
    return 2;
  }
  SweepTally all;
  for (const SweepFluid& f : sweepFluids) {
    const FluidSpec fluid = f.make();
    const SweepTally t = flashInRandomOrder(
        f.name, fluid, sweepStates(fluid, sweepTlow, sweepThigh, nT, sweepPlow, sweepPhigh, nP),
        seed);
    print(f.name, t);
    all.add(t);
  }
  const FluidSpec liquids = carbonDioxideOil();
  const SweepTally alone =
      flashEachAlone("two liquids, each alone", liquids,
                     sweepStates(liquids, liquidsTlow, liquidsThigh, nT, liquidsPlow,
                                 liquidsPhigh, nP));
  print("two liquids, each alone", alone);
  all.add(alone);
  all.failures.clear();
  print("all", all);
  return all.agree == all.compared && all.falseThirdPhase == 0 ? 0 : 1;
}
