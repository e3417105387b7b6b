// The whole sweep of saturation and dew-point searches from several start pressures around the
// fluids' critical temperatures (tests/eos/SaturationStartSweep.h), run by hand; the test suite
// runs a slice of it. Prints every search that misses the textbook boundary or ends with the
// incipient phase equal to the feed (right only within the near-critical band), and the counts;
// exit status 1 when one misses. SATSTART_ALL=1 prints every search, to compare two builds.
//
//   SaturationStartSweep [kind]   (+1, -1 or 0 for both; default 0)

#include <cstdio>
#include <cstdlib>

#include "../eos/SaturationStartSweep.h"

using namespace satstart;

int main(int argc, char** argv) {
  const int only = argc > 1 ? std::atoi(argv[1]) : 0;
  const bool all = std::getenv("SATSTART_ALL") != nullptr;
  const double offsets[] = {-15, -8, -5, -2, -1, -0.3, 0.3, 1, 2, 5, 8, 15};  // [K] from Tc
  int searches = 0, wrong = 0, alike = 0;
  for (const Fluid& fluid : fluids()) {
    const double Tc = criticalTemperature(fluid.mixture);
    if (std::isnan(Tc)) {
      std::printf("%-12s no textbook critical point\n", fluid.name.c_str());
      continue;
    }
    for (const double dT : offsets) {
      const double T = Tc + dT;
      for (const int kind : {+1, -1}) {
        if (only != 0 && kind != only) continue;
        const double reference = textbookBoundary(fluid.mixture, T, kind);
        // A feed unstable already at the scan's first pressure has its boundary beyond it.
        if (std::isnan(reference) && unstable(fluid.mixture, T, kind > 0 ? 3000 * bar : 1e-3 * bar))
          continue;
        const double base = std::isnan(reference) ? 100 * bar : reference;
        for (const double factor : startFactors()) {
          const Outcome o =
              searchFrom(fluid.mixture, T, kind, factor * base, reference, toleranceAt(dT));
          ++searches;
          wrong += !o.right;
          alike += o.alike;
          if (all || !o.right || o.alike)
            std::printf("%s %-12s T %8.3f (Tc%+5.1f) kind %+d start %9.4f bar: %s %.9g bar, "
                        "textbook %10.4f bar%s\n",
                        o.right ? "    " : "MISS", fluid.name.c_str(), T, dT, kind,
                        factor * base / bar, o.found ? "found" : "none ", o.P / bar,
                        reference / bar, o.alike ? " (K = 1)" : "");
        }
      }
    }
    std::fflush(stdout);
  }
  std::printf("%d searches: %d miss the textbook boundary, %d end with all K = 1\n", searches,
              wrong, alike);
  return wrong > 0 ? 1 : 0;
}
