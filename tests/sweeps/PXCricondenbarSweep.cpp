// Run by hand: the P-X cricondenbar of CO2 and H2S injected into a dead, a black and a volatile
// oil from 280 to 340 K in 5 K steps against the textbook's highest saturation pressure on the
// mixing line. Prints one line per envelope and the largest difference; exit status 1 when one
// misses by more than 1 %. Arguments (optional): lowest and highest temperature [K], step [K],
// and "swap" for the acid gas as the feed and the oil as the injectant.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "envelope/EnvPXSupport.h"

using namespace envtest;

int main(int argc, char** argv) {
  const double T0 = argc > 1 ? std::atof(argv[1]) : 280;
  const double T1 = argc > 2 ? std::atof(argv[2]) : 340;
  const double dT = argc > 3 ? std::atof(argv[3]) : 5;
  double worst = 0;
  const bool swap = argc > 4 && std::string(argv[4]) == "swap";
  int warned = 0, envelopes = 0;
  for (SweepInjection c : acidGasInjections()) {
    if (swap) std::swap(c.oil, c.injectant);
    const std::string name = swap ? std::string("into ") + c.name : std::string(c.name);
    for (double T = T0; T <= T1 + 1e-9; T += dT) {
      const CricondenbarCheck r = checkCricondenbar(c, T);
      const double miss = r.traced / r.textbook - 1;
      worst = std::max(worst, std::fabs(miss));
      warned += r.warned ? 1 : 0;
      ++envelopes;
      std::printf("%-20s %6.1f K  %4zu rows  cricondenbar %11.4f bar  textbook %11.4f bar  "
                  "%+7.3f %%%s\n",
                  name.c_str(), T, r.rows, r.traced / bar, r.textbook / bar, 100 * miss,
                  r.warned ? "  (incomplete)" : "");
      std::fflush(stdout);
    }
  }
  std::printf("%d envelopes, %d with a warning; largest difference %.3f %%\n", envelopes, warned,
              100 * worst);
  return worst <= 0.01 ? 0 : 1;
}
