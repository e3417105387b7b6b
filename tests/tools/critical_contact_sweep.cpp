// The whole sweep of gas-oil contacts through a critical point, and of their neighbours with a
// saturated contact, against the textbook column (tests/experiments/CriticalContactSweep.h), run
// by hand; the test suite runs a slice of it. Columns of the blends of the gas condensate and
// the volatile oil at four temperatures and seven reference pressures, 3000 m deep, whose contact
// lies within a kilometre of the reference. Prints every column and the largest difference of
// GOC and of the segregation experiment from the textbook contact, and of ELEV ... STOP from
// GOC's contact (within 0.05 m); exit status 1 when one exceeds its tolerance.
//
// With "binary", the sweep of two-component columns around their mixture's critical point
// (tests/experiments/BinaryContactSweep.h): GOC, the experiment's contact, every row's zone and
// saturation pressure, and ELEV ... STOP against the textbook column. The contacts lie up to
// some centimetres deep of the textbook's, more the farther the sample lies above the critical
// pressure: the band where the saturated phases cannot be told apart grows to tens of metres
// there, and the crossing is the zero of a straight line across it.
// BINSWEEP_ONLY=name runs one binary, BINSWEEP_ROWS=1 prints every row.
//
// With "pure", the sweep of one-component columns near their critical temperature
// (tests/experiments/PureContactSweep.h): the experiment's contact against the hydrostatic
// integration, every row's zone, and ELEV ... STOP to every row.
//
//   critical_contact_sweep [tolerance [share step]]   (default 0.5 m and 0.01)
//   critical_contact_sweep binary [tolerance]         (default 0.2 m)
//   critical_contact_sweep pure [tolerance]           (default 0.01 m)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../experiments/BinaryContactSweep.h"
#include "../experiments/CriticalContactSweep.h"
#include "../experiments/PureContactSweep.h"
#include "../workspace/LibraryComponents.h"

using namespace critsweep;

namespace {

constexpr double stopTolerance = 0.05;  // [m] from GOC's contact

int pureSweep(double tolerance) {
  double largestSeg = 0, largestStop = 0;
  int cases = 0, failures = 0, rows = 0, wrongZones = 0;
  for (const puresweep::PureCase& k : puresweep::pureCases(wstest::libraryComponents())) {
    const puresweep::PureOutcome o = puresweep::sweepPure(k);
    const bool bad = !(o.seg <= tolerance) || !(o.stop <= tolerance) || o.wrongZones > 0;
    ++cases;
    failures += bad;
    rows += o.rows;
    wrongZones += o.wrongZones;
    largestSeg = std::isnan(o.seg) ? o.seg : std::max(largestSeg, o.seg);
    largestStop = std::isnan(o.stop) ? o.stop : std::max(largestStop, o.stop);
    std::printf("%s %-8s Tr %.3f %8.3f bar: contact %9.3f m, SEG %8.3g, STOP %8.3g, zones wrong "
                "%d of %d\n",
                bad ? "FAIL" : "    ", k.component.name.name().c_str(), k.T / k.component.tc,
                k.P / bar, o.expected, o.seg, o.stop, o.wrongZones, o.rows);
    std::fflush(stdout);
  }
  std::printf("%d one-component columns: largest difference SEG %.3g m, STOP %.3g m; %d of %d "
              "rows in the wrong zone\n",
              cases, largestSeg, largestStop, wrongZones, rows);
  std::printf("%d beyond %.3g m or with a wrong zone\n", failures, tolerance);
  return failures == 0 ? 0 : 1;
}

int binarySweep(double tolerance) {
  double largest[3] = {};  // GOC, SEG, STOP
  int cases = 0, failures = 0, rows = 0, wrongZones = 0, wrongSaturations = 0;
  const char* only = std::getenv("BINSWEEP_ONLY");
  for (const binsweep::BinaryCase& b : binsweep::binaryCases(
           binsweep::binaries(), {-8, -5, -2, -1, 1, 2, 5, 8}, {5, 20, 60})) {
    if (only && b.name != only) continue;
    const binsweep::BinaryOutcome o = binsweep::sweepBinary(b.column);
    if (!o.expected.found) {
      std::printf("     %-8s Tc%+3.0f K Pc%+3.0f bar: no textbook contact within reach\n",
                  b.name.c_str(), b.dT, b.dP / bar);
      continue;
    }
    const double d[3] = {o.goc, o.seg, o.stop};
    bool bad = o.wrongZones > 0 || o.wrongSaturations > 0;
    for (int j = 0; j < 3; ++j) {
      bad = bad || !(std::fabs(d[j]) <= tolerance);
      largest[j] = std::isnan(d[j]) || std::isnan(largest[j]) ? std::nan("")
                                                              : std::max(largest[j], std::fabs(d[j]));
    }
    ++cases;
    failures += bad;
    rows += o.rows;
    wrongZones += o.wrongZones;
    wrongSaturations += o.wrongSaturations;
    std::printf("%s %-8s Tc%+3.0f K Pc%+3.0f bar: %s contact %10.3f m, GOC %+9.4f, SEG %+9.4f, "
                "STOP %9.4f, zones wrong %d, saturation pressures wrong %d of %d\n",
                bad ? "FAIL" : "    ", b.name.c_str(), b.dT, b.dP / bar,
                o.expected.critical ? "critical " : "saturated", o.expected.depth, d[0], d[1],
                d[2], o.wrongZones, o.wrongSaturations, o.rows);
    std::fflush(stdout);
  }
  std::printf("%d two-component columns: largest difference GOC %.3g m, SEG %.3g m, STOP %.3g m; "
              "%d of %d rows in the wrong zone, %d with a wrong saturation pressure\n",
              cases, largest[0], largest[1], largest[2], wrongZones, rows, wrongSaturations);
  std::printf("%d beyond %.3g m or with a wrong row\n", failures, tolerance);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A named sweep and its tolerance [m].
  const struct {
    const char* name;
    double tolerance;
    int (*run)(double);
  } named[] = {{"pure", 0.01, pureSweep}, {"binary", 0.2, binarySweep}};
  for (const auto& sweep : named) {
    if (argc < 2 || std::strcmp(argv[1], sweep.name) != 0) continue;
    const double tolerance = argc > 2 ? std::atof(argv[2]) : sweep.tolerance;
    if (!(tolerance > 0)) {
      std::fprintf(stderr, "usage: critical_contact_sweep %s [tolerance]\n", sweep.name);
      return 2;
    }
    return sweep.run(tolerance);
  }
  const double tolerance = argc > 1 ? std::atof(argv[1]) : 0.5;
  const double shareStep = argc > 2 ? std::atof(argv[2]) : 0.01;
  if (!(tolerance > 0) || !(shareStep > 0)) {
    std::fprintf(stderr, "usage: critical_contact_sweep [tolerance [share step]]\n"
                         "       critical_contact_sweep binary [tolerance]\n"
                         "       critical_contact_sweep pure [tolerance]\n");
    return 2;
  }
  // [saturated, critical] x [GOC, SEG, SEG sampled at the contact, STOP against GOC]
  double largest[2][4] = {};
  int cases[2] = {}, failures = 0;
  for (double T : {370.0, 380.0, 395.0, 410.0})
    for (double P : {300 * bar, 310 * bar, 315 * bar, 320 * bar, 350 * bar, 400 * bar, 480 * bar})
      for (int i = 0; i * shareStep <= 0.3 + 1e-9; ++i) {
        const ColumnCase k{i * shareStep, T, P};
        const SweepOutcome o = sweepColumn(k);
        if (!o.expected.found) continue;
        const bool critical = o.expected.critical;
        const double d[4] = {o.goc, o.seg, o.segAtContact, o.stop};
        bool bad = !(std::fabs(o.stop) <= stopTolerance);
        for (int j = 0; j < 3; ++j) bad = bad || !(std::fabs(d[j]) <= tolerance);
        for (int j = 0; j < 4; ++j)
          if (std::isfinite(d[j]))
            largest[critical][j] = std::max(largest[critical][j], std::fabs(d[j]));
        ++cases[critical];
        failures += bad;
        std::printf("%s oil %.3f %5.1f K %5.1f bar: %s contact %9.3f m, GOC %+8.3f, SEG %+8.3f",
                    bad ? "FAIL" : "    ", k.oilShare, T, P / bar,
                    critical ? "critical " : "saturated", o.expected.depth, d[0], d[1]);
        if (critical) std::printf(", SEG sampled at it %+8.3f", d[2]);
        std::printf(", STOP from GOC %+8.3f\n", d[3]);
        std::fflush(stdout);
      }
  std::printf("%d saturated contacts: largest difference GOC %.3g m, SEG %.3g m, STOP from GOC "
              "%.3g m\n",
              cases[0], largest[0][0], largest[0][1], largest[0][3]);
  std::printf("%d crossings through a critical point: largest difference GOC %.3g m, SEG %.3g "
              "m, SEG sampled at the crossing %.3g m, STOP from GOC %.3g m\n",
              cases[1], largest[1][0], largest[1][1], largest[1][2], largest[1][3]);
  std::printf("%d beyond %.3g m (STOP beyond %.3g m of GOC)\n", failures, tolerance,
              stopTolerance);
  return failures == 0 ? 0 : 1;
}
