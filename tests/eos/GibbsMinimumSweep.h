#pragma once
// The flash under the default solver policies against the Gibbs-energy minimum of the textbook
// cubic (FlashSupport.h), over fluids from a black oil to carbon dioxide with two liquids. Each
// fluid's states are flashed in a random order on one cell, as the FLASH lines of a deck are:
// every flash starts from whatever the state before it left. States of two liquids are also
// flashed each in a cell of its own. Shared by the sweep's slice in the test suite and the
// program that runs the whole sweep by hand (tests/tools/gibbs_minimum_sweep.cpp).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "FlashSupport.h"

namespace flashtest {

// The volatile oil with a quarter of nitrogen.
inline FluidSpec nitrogenOil() {
  FluidSpec f = volatileOil();
  f.z = {0.25, 0.015, 0.34, 0.06, 0.045, 0.0375, 0.045, 0.1125, 0.095};
  return f;
}

// Between the gas condensate and the volatile oil: its critical point lies near 400 K and
// 313 bar, at the top of its envelope.
inline FluidSpec nearCriticalFluid() { return oilGasBlend(0.15); }

// A gas with a tenth of hydrogen sulphide (constants of the usual property tables).
inline FluidSpec sourGas() {
  FluidSpec f = gasCondensate();
  f.components[0] = makeComponent({"H2S", 34.082, 373.4, 89.63 * bar, 0.09});
  f.z = {0.10, 0.05, 0.70, 0.06, 0.04, 0.02, 0.015, 0.01, 0.005};
  return f;
}

struct SweepFluid {
  const char* name;
  FluidSpec (*make)();
};

inline const SweepFluid sweepFluids[] = {
    {"black oil", blackOil},
    {"volatile oil", volatileOil},
    {"gas condensate", gasCondensate},
    {"near-critical fluid", nearCriticalFluid},
    {"nitrogen and oil", nitrogenOil},
    {"sour gas", sourGas},
    {"carbon dioxide and oil", carbonDioxideOil},
    {"less carbon dioxide and oil", leanCarbonDioxideOil},
};

// The range every fluid is swept over, and the corner of two liquids of the carbon dioxide
// system.
inline constexpr double sweepTlow = 250, sweepThigh = 500;                // K
inline constexpr double sweepPlow = 1 * bar, sweepPhigh = 600 * bar;      // Pa
inline constexpr double liquidsTlow = 270, liquidsThigh = 290;            // K
inline constexpr double liquidsPlow = 44 * bar, liquidsPhigh = 68 * bar;  // Pa

// Whether the textbook test finds the feed unstable at T, P.
inline bool unstable(const FluidSpec& fluidSpec, double T, double P) {
  for (const StationaryPoint& p : textbookStationaryPoints(fluidSpec, fluidSpec.z, T, P))
    if (p.tpd < 0) return true;
  return false;
}

struct SweepState {
  double T, P;  // K, Pa
  TextbookEquilibrium reference;
};

// States on a grid of nT temperatures (evenly spaced) by nP pressures (evenly spaced in ln P),
// and beside every boundary that the reference crosses between neighbouring pressures of the
// grid: the boundary found by bisection to 1e-5, then states 0.1 % and 3 % to either side.
inline std::vector<SweepState> sweepStates(const FluidSpec& fluidSpec, double Tlow,
                                           double Thigh, int nT, double Plow, double Phigh,
                                           int nP) {
  std::vector<SweepState> states;
  for (int it = 0; it < nT; ++it) {
    const double T = nT == 1 ? Tlow : Tlow + (Thigh - Tlow) * it / (nT - 1);
    const std::size_t first = states.size();
    for (int ip = 0; ip < nP; ++ip) {
      const double P = nP == 1 ? Plow : Plow * std::pow(Phigh / Plow, double(ip) / (nP - 1));
      states.push_back({T, P, textbookEquilibrium(fluidSpec, T, P)});
    }
    for (std::size_t k = first; k + 1 < first + nP; ++k) {
      const bool lowSplits = states[k].reference.phases != 1;
      if (lowSplits == (states[k + 1].reference.phases != 1)) continue;
      double lo = states[k].P, hi = states[k + 1].P;
      while (hi / lo > 1 + 1e-5) {
        const double mid = std::sqrt(lo * hi);
        (unstable(fluidSpec, T, mid) == lowSplits ? lo : hi) = mid;
      }
      for (const double f : {0.97, 0.999, 1.001, 1.03})
        states.push_back({T, lo * f, textbookEquilibrium(fluidSpec, T, lo * f)});
    }
  }
  return states;
}

// How the flash's answers compare with the reference's.
struct SweepTally {
  int states = 0;
  int compared = 0;
  int agree = 0;
  int twoPhase = 0;     // of those compared, where the reference splits
  int threePhase = 0;   // the reference's two-phase minimum is itself unstable: not compared
  int flagged = 0;      // of those, how many the flash marked with a third phase
  int falseThirdPhase = 0;  // states compared that the flash marked with a third phase
  int unresolved = 0;   // the reference found the feed unstable but no split: not compared
  double largestDifference = 0;  // in V, over the states compared
  std::vector<std::string> failures;

  void add(const SweepTally& other) {
    states += other.states;
    compared += other.compared;
    agree += other.agree;
    twoPhase += other.twoPhase;
    threePhase += other.threePhase;
    flagged += other.flagged;
    falseThirdPhase += other.falseThirdPhase;
    unresolved += other.unresolved;
    largestDifference = std::max(largestDifference, other.largestDifference);
    failures.insert(failures.end(), other.failures.begin(), other.failures.end());
  }
};

// The vapour fraction of two phases is to agree within this; a split of less than this of one
// phase counts as that phase alone.
inline constexpr double sweepTolerance = 1e-5;

inline void compare(const std::string& name, const SweepState& s, const FlashCell& c,
                    SweepTally& tally) {
  ++tally.states;
  const TextbookEquilibrium& e = s.reference;
  if (e.phases == 0) {
    ++tally.unresolved;
    return;
  }
  if (e.phases == 3) {
    ++tally.threePhase;
    if (c.cell.phaseState == 3) ++tally.flagged;
    return;
  }
  ++tally.compared;
  if (e.phases == 2) ++tally.twoPhase;
  if (c.cell.phaseState == 3) ++tally.falseThirdPhase;
  const bool split = c.cell.phaseState >= 2;
  const double V = c.cell.vapour.fraction;
  double difference = 0;
  if (split && e.phases == 2)
    difference = std::fabs(V - e.split.V);
  else if (split)
    difference = std::min(V, 1 - V);
  else if (e.phases == 2)
    difference = std::min(e.split.V, 1 - e.split.V);
  tally.largestDifference = std::max(tally.largestDifference, difference);
  if (difference <= sweepTolerance) {
    ++tally.agree;
    return;
  }
  char line[320];
  std::snprintf(line, sizeof line,
                "%s at %.10g K, %.10g bar: %s, V %.6f; the minimum: %s, V %.6f, %.6f RT below "
                "one phase",
                name.c_str(), s.T, s.P / bar, split ? "two phases" : "one phase", V,
                e.phases == 2 ? "two phases" : "one phase", e.phases == 2 ? e.split.V : 0.0,
                e.phases == 2 ? e.feedGibbs - e.split.gibbs : 0.0);
  tally.failures.push_back(line);
}

// The states flashed in a random order (from the seed) on one cell under the default policies.
inline SweepTally flashInRandomOrder(const std::string& name, const FluidSpec& fluidSpec,
                                     std::vector<SweepState> states, unsigned seed) {
  std::mt19937 random(seed);
  std::shuffle(states.begin(), states.end(), random);
  FlashCell c(fluidSpec);
  SweepTally tally;
  for (const SweepState& s : states) {
    c.flash(s.T, s.P);
    compare(name, s, c, tally);
  }
  return tally;
}

// Each state flashed in a cell of its own.
inline SweepTally flashEachAlone(const std::string& name, const FluidSpec& fluidSpec,
                                 const std::vector<SweepState>& states) {
  SweepTally tally;
  for (const SweepState& s : states) {
    FlashCell c(fluidSpec);
    c.flash(s.T, s.P);
    compare(name, s, c, tally);
  }
  return tally;
}

}  // namespace flashtest
