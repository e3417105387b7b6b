// The whole sweep of gas-oil contacts through a critical point, and of their neighbours with a
// saturated contact, against the textbook column (tests/experiments/CriticalContactSweep.h), run
// by hand; the test suite runs a slice of it. Columns of the blends of the gas condensate and
// the volatile oil at four temperatures and seven reference pressures, 3000 m deep, whose contact
// lies within a kilometre of the reference. Prints every column and the largest difference of
// GOC and of the segregation experiment from the textbook contact; exit status 1 when one
// exceeds the tolerance.
//
//   critical_contact_sweep [tolerance [share step]]   (default 0.5 m and 0.01)

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../experiments/CriticalContactSweep.h"

using namespace critsweep;

int main(int argc, char** argv) {
  const double tolerance = argc > 1 ? std::atof(argv[1]) : 0.5;
  const double shareStep = argc > 2 ? std::atof(argv[2]) : 0.01;
  if (!(tolerance > 0) || !(shareStep > 0)) {
    std::fprintf(stderr, "usage: critical_contact_sweep [tolerance [share step]]\n");
    return 2;
  }
  double largest[2][3] = {};  // [saturated, critical] x [GOC, SEG, SEG sampled at the contact]
  int cases[2] = {}, failures = 0;
  for (double T : {370.0, 380.0, 395.0, 410.0})
    for (double P : {300 * bar, 310 * bar, 315 * bar, 320 * bar, 350 * bar, 400 * bar, 480 * bar})
      for (int i = 0; i * shareStep <= 0.3 + 1e-9; ++i) {
        const ColumnCase k{i * shareStep, T, P};
        const SweepOutcome o = sweepColumn(k);
        if (!o.expected.found) continue;
        const bool critical = o.expected.critical;
        const double d[3] = {o.goc, o.seg, o.segAtContact};
        bool bad = false;
        for (int j = 0; j < 3; ++j) {
          bad = bad || !(std::fabs(d[j]) <= tolerance);
          if (std::isfinite(d[j]))
            largest[critical][j] = std::max(largest[critical][j], std::fabs(d[j]));
        }
        ++cases[critical];
        failures += bad;
        std::printf("%s oil %.3f %5.1f K %5.1f bar: %s contact %9.3f m, GOC %+8.3f, SEG %+8.3f",
                    bad ? "FAIL" : "    ", k.oilShare, T, P / bar,
                    critical ? "critical " : "saturated", o.expected.depth, d[0], d[1]);
        if (critical) std::printf(", SEG sampled at it %+8.3f", d[2]);
        std::printf("\n");
        std::fflush(stdout);
      }
  std::printf("%d saturated contacts: largest difference GOC %.3g m, SEG %.3g m\n", cases[0],
              largest[0][0], largest[0][1]);
  std::printf("%d crossings through a critical point: largest difference GOC %.3g m, SEG %.3g "
              "m, SEG sampled at the crossing %.3g m\n",
              cases[1], largest[1][0], largest[1][1], largest[1][2]);
  std::printf("%d beyond %.3g m\n", failures, tolerance);
  return failures == 0 ? 0 : 1;
}
