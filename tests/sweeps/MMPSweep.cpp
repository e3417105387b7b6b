// Run by hand: the MMP of the rich gas from 285 to 340 K in 1 K steps, and of methane/propane
// injectants with 0 to 60 % methane in 5 % steps at 300 and 355 K, against the textbook's
// first-contact pressure and the pressure at which the tie line through the injectant closes.
// Prints one line per case; a case fails when the first-contact pressure is the answer and
// the MMP misses it by more than 0.3 %, when the MMP lies above the first-contact pressure, or
// when it steps from its neighbour more than the textbook pressures do; exit status 1 then.
#include <cmath>
#include <cstdio>
#include <vector>

#include "experiments/MiscSweep.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

int failures = 0;

void runSeries(const std::vector<MMPCase>& series) {
  double worstFirstContact = 0;
  const MMPOutcome* previous = nullptr;
  std::vector<MMPOutcome> outcomes;
  outcomes.reserve(series.size());
  for (const MMPCase& c : series) {
    outcomes.push_back(runMMPCase(c));
    const MMPOutcome& o = outcomes.back();
    const double toFirstContact = o.mmp / o.firstContact - 1;
    const bool answer = firstContactIsTheAnswer(o);
    bool ok = answer ? std::fabs(toFirstContact) <= 0.003 : toFirstContact <= 0.003;
    if (answer) worstFirstContact = std::max(worstFirstContact, std::fabs(toFirstContact));
    const bool continuous = !previous || continuousStep(*previous, o);
    ok = ok && continuous;
    failures += ok ? 0 : 1;
    std::printf("%-34s MMP %9.4f bar  first contact %9.4f (%+7.3f %%)  tie line closes %9.4f "
                "(%+7.3f %%)  %s%s%s\n",
                c.name.c_str(), o.mmp / bar, o.firstContact / bar, 100 * toFirstContact,
                o.tieLineClosing / bar, 100 * (o.mmp / o.tieLineClosing - 1),
                o.mechanism.c_str(), continuous ? "" : "  STEP", ok ? "" : "  FAILED");
    std::fflush(stdout);
    previous = &o;
  }
  std::printf("largest difference from the first-contact pressure where it is the answer: "
              "%.3f %%\n\n",
              100 * worstFirstContact);
}

}  // namespace

int main() {
  std::vector<MMPCase> rich;
  for (int T = 285; T <= 340; ++T) rich.push_back(richGasCase(T));
  runSeries(rich);
  for (double T : {300.0, 355.0}) {
    std::vector<MMPCase> blends;
    for (int k = 0; k <= 12; ++k) blends.push_back(methanePropaneCase(0.05 * k, T));
    runSeries(blends);
  }
  std::printf("%d cases failed\n", failures);
  return failures == 0 ? 0 : 1;
}
