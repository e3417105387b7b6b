// Run by hand (it needs OPM Flow, and takes some minutes): where OPM Flow's runs fail on the
// Eclipse tables of a rich gas condensate whose PVTO stops below its dew point. The condensate's
// depletion is collected from 310 bar and from 290 bar down; above its last oil a simulator
// extrapolates Rs, and the product Rs x Rv of the saturated fluids grows toward 1. Gas reservoirs
// of 5 to 30 cells a side at several well rates, started with one pressure everywhere or in
// gravity equilibrium, run at the pressures where that product is 0.70 to 0.975. Prints one line
// per reservoir: for each product "." (clean), "c" (reached its end, with chopped steps), "x"
// (failed: the solver gave up, or the well aborted or was shut), and the lowest product that
// failed. The black-oil warning starts where the product is 0.75 on these tables (the place where
// the extrapolated 1/Bo reaches 0, where every run fails, lies above the product's 1 here); a
// failure at or below it makes the exit status 1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/CondensateFlow.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

constexpr double warnedProduct = 0.75;

struct Reservoir {
  const char* name;
  int cells;
  const char* rate;  // [sm3/d]
};

std::string text(double value, int digits) {
  std::ostringstream out;
  out.precision(digits);
  out << value;
  return out.str();
}

}  // namespace

int main() {
  if (!flowInstalled()) {
    std::printf("OPM Flow (Debian's libopm-simulators-bin) is needed\n");
    return 1;
  }
  const double products[] = {0.70, 0.75, 0.80, 0.825, 0.85, 0.875, 0.9, 0.925, 0.95, 0.975};
  const Reservoir reservoirs[] = {{"5 x 5", 5, "400000"},
                                  {"10 x 10", 10, "400000"},
                                  {"20 x 20", 20, "400000"},
                                  {"20 x 20, 1e6 sm3/d", 20, "1000000"},
                                  {"20 x 20, 3e6 sm3/d", 20, "3000000"},
                                  {"30 x 30, 2e6 sm3/d", 30, "2000000"}};
  int failures = 0;
  double lowest = 2;
  for (const char* firstStage : {"310", "290"}) {
    TempDir dir;
    const DeckRun run(dir, richCondensateDeck("  PRES bar 100 200 300 400\n  ECLIPSE\n",
                                              firstStage),
                      "case.out");
    if (run.status != 0) {
      std::printf("the tables of the depletion from %s bar were not written\n", firstStage);
      return 1;
    }
    const SaturatedProduct product(lines(dir.read("case.ecl")));
    std::vector<double> pressures;
    for (double level : products) pressures.push_back(product.reaching(level, 500));
    std::printf(
        "\ndepletion from %s bar: Rs x Rv is %s at %s bar (warned), 1 at %s bar; 1/Bo 0 at %s "
        "bar\n",
        firstStage, text(warnedProduct, 3).c_str(),
        text(product.reaching(warnedProduct, 500), 6).c_str(),
        text(product.reaching(1, 500), 6).c_str(), text(product.inverseBoFallenTo(0), 6).c_str());
    std::printf("%-32s", "products");
    for (double level : products) std::printf(" %s", text(level, 3).c_str());
    std::printf("\n");
    for (bool equilibrium : {false, true}) {
      for (const Reservoir& r : reservoirs) {
        std::string marks;
        double first = NAN;
        for (std::size_t k = 0; k < pressures.size(); ++k) {
          const FlowRun flow = runFlow(
              dir, "RUN", gasReservoirDeck("case.ecl", text(pressures[k], 8),
                                           text(product.topRv(), 8), r.cells, equilibrium, r.rate));
          marks += flow.clean ? '.' : flow.completed ? 'c' : 'x';
          if (!flow.completed && std::isnan(first)) first = products[k];
          if (!flow.completed && products[k] <= warnedProduct) ++failures;
        }
        if (!std::isnan(first)) lowest = std::min(lowest, first);
        std::printf("%-32s %s  %s\n",
                    (std::string(equilibrium ? "equilibrium " : "uniform ") + r.name).c_str(),
                    marks.c_str(),
                    std::isnan(first) ? "no failure"
                                      : ("first failure at " + text(first, 3)).c_str());
        std::fflush(stdout);
      }
    }
  }
  std::printf("\nlowest product at which a run failed: %s; failures at or below %s: %d\n",
              lowest > 1 ? "none" : text(lowest, 3).c_str(), text(warnedProduct, 3).c_str(),
              failures);
  return failures == 0 ? 0 : 1;
}
