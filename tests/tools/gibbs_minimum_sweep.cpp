// The whole sweep of the flash under the default solver policies against the textbook
// Gibbs-energy minimum (tests/eos/GibbsMinimumSweep.h), run by hand; the test suite runs a slice
// of it. Two parts:
// - "earlier": fluids from a black oil to carbon dioxide and oil over 250-500 K and 1-600 bar,
//   states beside every boundary at +-0.1 % and +-3 %, flashed in a random order on one cell,
//   and the carbon dioxide system's corner of two liquids each in a cell of its own;
// - "co2": carbon dioxide rich fluids (50-85 %, heavy pseudo-components, kij 0.08-0.15) over
//   250-310 K and 5-150 bar, states beside every boundary (one, two and three phases) at +-0.1 %
//   and +-1 %, each fluid in three shuffled orders on one cell.
// - "acid": carbon dioxide (45-75 %) and hydrogen sulphide (50 %) over oils of components to
//   eicosane and a heavy pseudo-component, at 230-290 K and 5-150 bar and at 292-310 K and
//   40-120 bar, states beside every boundary at +-0.1 % and +-1 %: each state in a fresh cell,
//   in three shuffled orders, along pressure paths up and down (down also as an expansion steps,
//   TEST1 2), swelling with the gas at constant pressure, and a separator train whose first
//   stage is at 250-270 K and 20-50 bar.
// Prints, per fluid and order, the states compared and those that agree, the three-phase states
// with how many the flash marked, how many it gave the lowest split of two phases and how many
// a fresh cell marks, the compared states it marked with a third phase all the same, the states
// the reference could not resolve, the largest difference of the vapour fraction, and every
// state that disagrees. Exit status 1 when one does or is marked falsely, or when a three-phase
// state is not marked or not on the lowest split.
//
//   gibbs_minimum_sweep [earlier|co2|acid|all [temperatures pressures [seed...]]]
//   (default all; earlier 26 31 seed 49; co2 30 30 seeds 1 2 3; acid 13 16 seeds 1 2 3)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../eos/GibbsMinimumSweep.h"

using namespace flashtest;

namespace {

void print(const std::string& name, const SweepTally& t) {
  std::printf("%-40s %5d states %5d compared %5d agree (%4d two-phase) %4d three-phase "
              "(%4d marked, %4d lowest, %4d marked fresh) %3d marked falsely %3d unresolved, "
              "largest difference of V %.2e\n",
              name.c_str(), t.states, t.compared, t.agree, t.twoPhase, t.threePhase, t.flagged,
              t.lowestSplit, t.freshFlagged, t.falseThirdPhase, t.unresolved,
              t.largestDifference);
  for (const std::string& line : t.failures) std::printf("    %s\n", line.c_str());
  std::fflush(stdout);
}

struct Grid {
  int nT, nP;
  std::vector<unsigned> seeds;
};

Grid grid(int argc, char** argv, Grid defaults) {
  if (argc > 3) {
    defaults.nT = std::atoi(argv[2]);
    defaults.nP = std::atoi(argv[3]);
  }
  if (argc > 4) {
    defaults.seeds.clear();
    for (int k = 4; k < argc; ++k) defaults.seeds.push_back(static_cast<unsigned>(std::atol(argv[k])));
  }
  return defaults;
}

void sweepEarlier(const Grid& g, SweepTally& all) {
  for (const SweepFluid& f : sweepFluids) {
    const FluidSpec fluid = f.make();
    const std::vector<SweepState> states = sweepStates(fluid, sweepTlow, sweepThigh, g.nT,
                                                       sweepPlow, sweepPhigh, g.nP,
                                                       earlierBoundaryOffsets);
    for (const unsigned seed : g.seeds) {
      const SweepTally t = flashInRandomOrder(f.name, fluid, states, seed);
      print(std::string(f.name) + ", seed " + std::to_string(seed), t);
      all.add(t);
    }
  }
  const FluidSpec liquids = carbonDioxideOil();
  const SweepTally alone =
      flashEachAlone("two liquids, each alone", liquids,
                     sweepStates(liquids, liquidsTlow, liquidsThigh, g.nT, liquidsPlow,
                                 liquidsPhigh, g.nP, earlierBoundaryOffsets));
  print("two liquids, each alone", alone);
  all.add(alone);
}

void sweepCarbonDioxide(const Grid& g, SweepTally& all) {
  for (const SweepFluid& f : carbonDioxideFluids) {
    const FluidSpec fluid = f.make();
    const std::vector<SweepState> states =
        sweepStates(fluid, carbonDioxideTlow, carbonDioxideThigh, g.nT, carbonDioxidePlow,
                    carbonDioxidePhigh, g.nP);
    for (const unsigned seed : g.seeds) {
      const SweepTally t = flashInRandomOrder(f.name, fluid, states, seed);
      print(std::string(f.name) + ", seed " + std::to_string(seed), t);
      all.add(t);
    }
  }
}

void sweepAcidGas(const Grid& g, SweepTally& all) {
  auto report = [&](const std::string& name, const SweepTally& t) {
    print(name, t);
    all.add(t);
  };
  for (const SweepFluid& f : acidGasFluids) {
    const FluidSpec fluid = f.make();
    const std::string name = f.name;
    struct Range {
      const char* name;
      double Tlow, Thigh, Plow, Phigh;
    };
    const Range ranges[] = {{"cold", acidGasTlow, acidGasThigh, acidGasPlow, acidGasPhigh},
                            {"reservoir", reservoirTlow, reservoirThigh, reservoirPlow,
                             reservoirPhigh}};
    for (const Range& r : ranges) {
      const std::vector<SweepState> states =
          sweepStates(fluid, r.Tlow, r.Thigh, g.nT, r.Plow, r.Phigh, g.nP);
      const std::string at = name + ", " + r.name;
      report(at + ", fresh cells", flashEachAlone(at, fluid, states));
      for (const unsigned seed : g.seeds)
        report(at + ", seed " + std::to_string(seed),
               flashInRandomOrder(at, fluid, states, seed));
      report(at + ", pressures up", flashAlongPressures(at + " up", fluid, states, false));
      report(at + ", pressures down", flashAlongPressures(at + " down", fluid, states, true));
      report(at + ", expansion", flashAlongPressures(at + " expansion", fluid, states, true, 2));
    }
    std::vector<std::pair<double, double>> swelling, separator;
    for (int it = 0; it < 4; ++it)
      for (int ip = 0; ip < 4; ++ip) {
        swelling.emplace_back(240 + 20.0 * it, (20 + 20.0 * ip) * bar);
        separator.emplace_back(250 + 20.0 / 3 * it, (20 + 10.0 * ip) * bar);
      }
    swelling.emplace_back(301, 70 * bar);
    swelling.emplace_back(303, 72 * bar);
    report(name + ", swelling", swellingPaths(name, fluid, swelling, 19));
    report(name + ", separator", separatorTrains(name, fluid, separator));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "all";
  if ((part != "earlier" && part != "co2" && part != "acid" && part != "all") || argc == 3) {
    std::fprintf(stderr,
                 "usage: gibbs_minimum_sweep [earlier|co2|acid|all [temperatures pressures "
                 "[seed...]]]\n");
    return 2;
  }
  for (int k = 2; k + 1 < argc && k < 4; k += 2)
    if (std::atoi(argv[k]) < 1 || std::atoi(argv[k + 1]) < 2) {
      std::fprintf(stderr, "gibbs_minimum_sweep: at least 1 temperature and 2 pressures\n");
      return 2;
    }
  SweepTally all;
  if (part == "earlier" || part == "all") sweepEarlier(grid(argc, argv, {26, 31, {49}}), all);
  if (part == "co2" || part == "all") sweepCarbonDioxide(grid(argc, argv, {30, 30, {1, 2, 3}}), all);
  if (part == "acid" || part == "all") sweepAcidGas(grid(argc, argv, {13, 16, {1, 2, 3}}), all);
  all.failures.clear();
  print("all", all);
  const bool threePhaseRight = all.flagged == all.threePhase && all.lowestSplit == all.threePhase;
  return all.agree == all.compared && all.falseThirdPhase == 0 && threePhaseRight ? 0 : 1;
}
