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
#include <utility>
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

// Carbon dioxide over a heavy oil of three pseudo-components, with share co2 of carbon dioxide
// (the oil keeps its proportions) and kij between carbon dioxide and every hydrocarbon: two
// liquids and a liquid-liquid-vapour region below about 300 K, where a split started from
// another state's K-values can settle on a local minimum.
inline FluidSpec carbonDioxideHeavyOil(double kij, double co2 = 0.80) {
  FluidSpec f = fluidOf({carbonDioxide, methane, ethane, butane,
                         {"H1", 140.0, 600.0, 24.0 * bar, 0.45},
                         {"H2", 260.0, 740.0, 15.5 * bar, 0.80},
                         {"H3", 480.0, 900.0, 9.5 * bar, 1.25}});
  const double oil[] = {0.04, 0.02, 0.02, 0.05, 0.05, 0.02};  // of 0.20
  f.z = {co2};
  for (const double share : oil) f.z.push_back(share / 0.20 * (1 - co2));
  f.kij.assign(7, std::vector<double>(7, 0.0));
  for (std::size_t j = 1; j < 7; ++j) f.kij[0][j] = f.kij[j][0] = kij;
  return f;
}

// Carbon dioxide (share co2) with nitrogen, methane to hexane and four pseudo-components, the
// rest in fixed proportions; kij 0.10 between carbon dioxide and the light hydrocarbons, 0.12
// with the pseudo-components.
inline FluidSpec carbonDioxideLiveOil(double co2 = 0.60) {
  FluidSpec f = fluidOf({nitrogen, carbonDioxide, methane, ethane, propane, butane,
                         {"NC5", 72.15, 469.7, 33.7 * bar, 0.2515}, hexane,
                         {"F1", 110.0, 575.0, 27.5 * bar, 0.40},
                         {"F2", 155.0, 655.0, 21.5 * bar, 0.56},
                         {"F3", 225.0, 735.0, 16.5 * bar, 0.76},
                         {"F4", 420.0, 880.0, 10.5 * bar, 1.15}});
  const double rest[] = {0.01, 0.10, 0.04, 0.03, 0.03, 0.02, 0.02, 0.05, 0.04, 0.035, 0.025};
  f.z = {rest[0] / 0.40 * (1 - co2), co2};
  for (std::size_t k = 1; k < std::size(rest); ++k) f.z.push_back(rest[k] / 0.40 * (1 - co2));
  const std::size_t n = f.z.size();
  f.kij.assign(n, std::vector<double>(n, 0.0));
  for (std::size_t j = 2; j < n; ++j) f.kij[1][j] = f.kij[j][1] = j < 8 ? 0.10 : 0.12;
  return f;
}

// Constants of the usual property tables, and a heavy pseudo-component.
inline constexpr PureData hydrogenSulphide{"H2S", 34.082, 373.4, 89.63 * bar, 0.09};
inline constexpr PureData pentane{"NC5", 72.15, 469.7, 33.7 * bar, 0.252};
inline constexpr PureData heptaneOfTables{"NC7", 100.204, 540.2, 27.4 * bar, 0.35};
inline constexpr PureData hexadecane{"NC16", 226.446, 723.0, 14.0 * bar, 0.718};
inline constexpr PureData eicosaneOfTables{"NC20", 282.554, 768.0, 10.7 * bar, 0.865};
inline constexpr PureData heavyPseudo{"PSH2", 520.0, 920.0, 9.0 * bar, 1.30};

// An acid gas (carbon dioxide or hydrogen sulphide) with share gas over an oil of components to
// eicosane and a heavy pseudo-component (the oil keeps its proportions), kij between the gas
// and every hydrocarbon. The dead oil has methane and propane as its only light ends; the live
// oil every light end to pentane.
inline FluidSpec acidGasOverOil(const PureData& acid, double gas, double kij, bool live) {
  FluidSpec f = live ? fluidOf({acid, methane, ethane, propane, butane, pentane, heptaneOfTables,
                                decane, hexadecane, eicosaneOfTables, heavyPseudo})
                     : fluidOf({acid, methane, propane, decane, hexadecane, eicosaneOfTables,
                                heavyPseudo});
  const std::vector<double> oil =
      live ? std::vector<double>{0.045, 0.0225, 0.0225, 0.018, 0.018, 0.036, 0.063, 0.081, 0.072,
                                 0.072}
           : std::vector<double>{0.10, 0.05, 0.06, 0.05, 0.05, 0.04};
  double total = 0;
  for (const double share : oil) total += share;
  f.z = {gas};
  for (const double share : oil) f.z.push_back(share / total * (1 - gas));
  const std::size_t n = f.z.size();
  f.kij.assign(n, std::vector<double>(n, 0.0));
  for (std::size_t j = 1; j < n; ++j) f.kij[0][j] = f.kij[j][0] = kij;
  return f;
}

// The fluid as a deck types it: its component table, its interaction parameters with the first
// component of each pair, and FEED.
inline std::string deckOf(const FluidSpec& fluid) {
  std::string deck = "CHAR FL\n  COMP  MW       Tc K     Pc bar   AF\n";
  char line[160];
  for (const Compnent& c : fluid.components) {
    std::snprintf(line, sizeof line, "  %-5s %-8.4f %-8.4f %-8.4f %-8.5f\n",
                  c.name.name().c_str(), c.mw, c.tc, c.pc / bar, c.acentric);
    deck += line;
  }
  const std::size_t n = fluid.components.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string rows;
    for (std::size_t j = 0; j < n; ++j)
      if (j > i && !fluid.kij.empty() && fluid.kij[i][j] != 0) {
        std::snprintf(line, sizeof line, "  %-5s %.4f\n",
                      fluid.components[j].name.name().c_str(), fluid.kij[i][j]);
        rows += line;
      }
    if (!rows.empty()) deck += "  BIPS  " + fluid.components[i].name.name() + "\n" + rows;
  }
  deck += "END\nMIX FEED";
  for (const double z : fluid.z) {
    std::snprintf(line, sizeof line, " %.10g", z);
    deck += line;
  }
  return deck + "\n";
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

// Carbon dioxide rich fluids from 50 to 85 % with heavy pseudo-components, kij 0.08 to 0.15.
inline const SweepFluid carbonDioxideFluids[] = {
    {"CO2 80 % and heavy oil, kij 0.10", [] { return carbonDioxideHeavyOil(0.10); }},
    {"CO2 80 % and heavy oil, kij 0.15", [] { return carbonDioxideHeavyOil(0.15); }},
    {"CO2 85 % and heavy oil, kij 0.08", [] { return carbonDioxideHeavyOil(0.08, 0.85); }},
    {"CO2 70 % and heavy oil, kij 0.12", [] { return carbonDioxideHeavyOil(0.12, 0.70); }},
    {"CO2 60 % and live oil", [] { return carbonDioxideLiveOil(); }},
    {"CO2 50 % and live oil", [] { return carbonDioxideLiveOil(0.50); }},
};

// Acid gas over oils where a liquid rich in the gas can stand beside the oil: carbon dioxide
// from 45 to 75 %, hydrogen sulphide 50 %, and the lean carbon dioxide fluid whose splits from
// another state's K-values could stand unstable.
inline const SweepFluid acidGasFluids[] = {
    {"CO2 65 % over an oil", [] { return acidGasOverOil(carbonDioxide, 0.65, 0.12, false); }},
    {"CO2 45 % over an oil", [] { return acidGasOverOil(carbonDioxide, 0.45, 0.12, false); }},
    {"CO2 55 % over a live oil", [] { return acidGasOverOil(carbonDioxide, 0.55, 0.12, true); }},
    {"CO2 75 % over a live oil", [] { return acidGasOverOil(carbonDioxide, 0.75, 0.12, true); }},
    {"H2S 50 % over an oil", [] { return acidGasOverOil(hydrogenSulphide, 0.50, 0.09, false); }},
    {"less carbon dioxide and oil", leanCarbonDioxideOil},
};

// The range every fluid is swept over, and the corner of two liquids of the carbon dioxide
// system.
inline constexpr double sweepTlow = 250, sweepThigh = 500;                // K
inline constexpr double sweepPlow = 1 * bar, sweepPhigh = 600 * bar;      // Pa
inline constexpr double liquidsTlow = 270, liquidsThigh = 290;            // K
inline constexpr double liquidsPlow = 44 * bar, liquidsPhigh = 68 * bar;  // Pa
// The range of the carbon dioxide rich fluids.
inline constexpr double carbonDioxideTlow = 250, carbonDioxideThigh = 310;  // K
inline constexpr double carbonDioxidePlow = 5 * bar, carbonDioxidePhigh = 150 * bar;  // Pa

// The acid gas fluids at low temperatures, and at reservoir temperatures near carbon dioxide's
// vapour pressure, where a heavy oil rich in it has a narrow band of three phases.
inline constexpr double acidGasTlow = 230, acidGasThigh = 290;                // K
inline constexpr double acidGasPlow = 5 * bar, acidGasPhigh = 150 * bar;      // Pa
inline constexpr double reservoirTlow = 292, reservoirThigh = 310;            // K
inline constexpr double reservoirPlow = 40 * bar, reservoirPhigh = 120 * bar;  // Pa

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

// Where states are put beside a boundary: these multiples of its pressure.
inline const std::vector<double> earlierBoundaryOffsets = {0.97, 0.999, 1.001, 1.03};
inline const std::vector<double> boundaryOffsets = {0.99, 0.999, 1.001, 1.01};

// The pressure, within 1e-5 relative, where the reference's phase count changes between lo and
// hi (counts below and above). One phase against more is told by the stability test alone; two
// phases against three by the whole minimum.
inline double boundaryBetween(const FluidSpec& fluidSpec, double T, double lo, double hi,
                              int below, int above) {
  const bool byStability = below == 1 || above == 1;
  while (hi / lo > 1 + 1e-5) {
    const double mid = std::sqrt(lo * hi);
    const bool likeBelow = byStability
                               ? unstable(fluidSpec, T, mid) == (below != 1)
                               : textbookEquilibrium(fluidSpec, T, mid).phases == below;
    (likeBelow ? lo : hi) = mid;
  }
  return lo;
}

// States on a grid of nT temperatures (evenly spaced) by nP pressures (evenly spaced in ln P),
// and beside every boundary that the reference crosses between neighbouring pressures of the
// grid (one phase, two, three): the boundary found by bisection, then states at the offsets.
inline std::vector<SweepState> sweepStates(const FluidSpec& fluidSpec, double Tlow,
                                           double Thigh, int nT, double Plow, double Phigh,
                                           int nP,
                                           const std::vector<double>& offsets = boundaryOffsets) {
  std::vector<SweepState> states;
  for (int it = 0; it < nT; ++it) {
    const double T = nT == 1 ? Tlow : Tlow + (Thigh - Tlow) * it / (nT - 1);
    const std::size_t first = states.size();
    for (int ip = 0; ip < nP; ++ip) {
      const double P = nP == 1 ? Plow : Plow * std::pow(Phigh / Plow, double(ip) / (nP - 1));
      states.push_back({T, P, textbookEquilibrium(fluidSpec, T, P)});
    }
    for (std::size_t k = first; k + 1 < first + nP; ++k) {
      const int below = states[k].reference.phases, above = states[k + 1].reference.phases;
      if (below == above || below == 0 || above == 0) continue;
      const double P = boundaryBetween(fluidSpec, T, states[k].P, states[k + 1].P, below, above);
      for (const double f : offsets)
        states.push_back({T, P * f, textbookEquilibrium(fluidSpec, T, P * f)});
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
  int threePhase = 0;   // the reference's lowest split of two phases is itself unstable
  int flagged = 0;      // of those, how many the flash marked with a third phase
  int lowestSplit = 0;  // of those, how many it gave the lowest split of two phases
  int freshFlagged = 0;  // of those, how many a fresh cell marks (shuffled orders only)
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
    lowestSplit += other.lowestSplit;
    freshFlagged += other.freshFlagged;
    falseThirdPhase += other.falseThirdPhase;
    unresolved += other.unresolved;
    largestDifference = std::max(largestDifference, other.largestDifference);
    failures.insert(failures.end(), other.failures.begin(), other.failures.end());
  }
};

// The vapour fraction of two phases is to agree within this; a split of less than this of one
// phase counts as that phase alone.
inline constexpr double sweepTolerance = 1e-5;

// Compares the flash of state s in cell c, flashed after the state before (none: a fresh cell).
inline void compare(const std::string& name, const SweepState& s, const FlashCell& c,
                    SweepTally& tally, const SweepState* before = nullptr) {
  char after[80] = "";
  if (before)
    std::snprintf(after, sizeof after, " after %.10g K, %.10g bar", before->T, before->P / bar);
  ++tally.states;
  const TextbookEquilibrium& e = s.reference;
  if (e.phases == 0) {
    ++tally.unresolved;
    return;
  }
  const bool split = c.cell.phaseState >= 2;
  const double V = c.cell.vapour.fraction;
  char line[400];
  if (e.phases == 3) {
    ++tally.threePhase;
    const bool marked = c.cell.phaseState == 3;
    const bool lowest = split && std::fabs(V - e.split.V) <= sweepTolerance;
    if (marked) ++tally.flagged;
    if (lowest) ++tally.lowestSplit;
    if (marked && lowest) return;
    std::snprintf(line, sizeof line,
                  "%s at %.10g K, %.10g bar%s (three phases): %s, V %.6f%s; the lowest split "
                  "of two phases: V %.6f",
                  name.c_str(), s.T, s.P / bar, after, split ? "two phases" : "one phase", V,
                  marked ? ", marked" : ", not marked", e.split.V);
    tally.failures.push_back(line);
    return;
  }
  ++tally.compared;
  if (e.phases == 2) ++tally.twoPhase;
  if (c.cell.phaseState == 3) ++tally.falseThirdPhase;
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
  std::snprintf(line, sizeof line,
                "%s at %.10g K, %.10g bar%s: %s, V %.6f; the minimum: %s, V %.6f, %.6f RT "
                "below one phase",
                name.c_str(), s.T, s.P / bar, after, split ? "two phases" : "one phase", V,
                e.phases == 2 ? "two phases" : "one phase", e.phases == 2 ? e.split.V : 0.0,
                e.phases == 2 ? e.feedGibbs - e.split.gibbs : 0.0);
  tally.failures.push_back(line);
}

// The states flashed in their order on one cell, with TEST1 the cell's policy; where the
// reference has three phases, with countFresh, also in a fresh cell of their own.
inline SweepTally flashInOrder(const std::string& name, const FluidSpec& fluidSpec,
                               const std::vector<SweepState>& states, int test1 = 1,
                               bool countFresh = false) {
  FlashCell c(fluidSpec);
  c.cell.TEST1 = test1;
  SweepTally tally;
  const SweepState* before = nullptr;
  for (const SweepState& s : states) {
    c.flash(s.T, s.P);
    compare(name, s, c, tally, before);
    before = &s;
    if (countFresh && s.reference.phases == 3) {
      FlashCell fresh(fluidSpec);
      fresh.flash(s.T, s.P);
      if (fresh.cell.phaseState == 3) ++tally.freshFlagged;
    }
  }
  return tally;
}

// The states flashed in a random order (from the seed) on one cell under the default policies.
inline SweepTally flashInRandomOrder(const std::string& name, const FluidSpec& fluidSpec,
                                     std::vector<SweepState> states, unsigned seed) {
  std::mt19937 random(seed);
  std::shuffle(states.begin(), states.end(), random);
  return flashInOrder(name, fluidSpec, states, 1, true);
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

// The states flashed on one cell along pressure paths, as a pressure scan or an expansion steps:
// temperature by temperature from the lowest pressure up, or from the highest down. TEST1 is the
// cell's policy (an expansion raises it to 2).
inline SweepTally flashAlongPressures(const std::string& name, const FluidSpec& fluidSpec,
                                      std::vector<SweepState> states, bool descending,
                                      int test1 = 1) {
  std::sort(states.begin(), states.end(), [&](const SweepState& a, const SweepState& b) {
    if (a.T != b.T) return a.T < b.T;
    return descending ? a.P > b.P : a.P < b.P;
  });
  return flashInOrder(name, fluidSpec, states, test1);
}

// The fluid with its feed z.
inline FluidSpec withFeed(FluidSpec f, std::vector<double> z) {
  f.z = std::move(z);
  return f;
}

// Swelling at constant temperature and pressure: the oil of the fluid (its feed without the
// first component) with growing shares of the first component, on one cell in that order, at
// each of the temperatures and pressures given.
inline SweepTally swellingPaths(const std::string& name, const FluidSpec& fluidSpec,
                                const std::vector<std::pair<double, double>>& conditions,
                                int shares) {
  SweepTally tally;
  for (const auto& [T, P] : conditions) {
    FlashCell c(fluidSpec);
    const SweepState* before = nullptr;
    SweepState last{};
    for (int k = 0; k < shares; ++k) {
      const double gas = 0.9 * k / (shares - 1.0);
      std::vector<double> z = fluidSpec.z;
      const double oil = 1 - z[0];
      z[0] = gas;
      for (std::size_t i = 1; i < z.size(); ++i) z[i] *= (1 - gas) / oil;
      const FluidSpec f = withFeed(fluidSpec, z);
      const SweepState s{T, P, textbookEquilibrium(f, T, P)};
      c.setFeed(z);
      c.flash(T, P);
      char label[120];
      std::snprintf(label, sizeof label, "%s swollen to %.3f", name.c_str(), gas);
      compare(label, s, c, tally, before);
      last = s;
      before = &last;
    }
  }
  return tally;
}

// A separator train: the fluid flashed at a first stage, then the denser phase of the lowest
// split of two (the reference's) at each later stage in turn, on one cell, so that each stage is
// judged on its own feed. The first stage at each temperature and pressure given.
inline SweepTally separatorTrains(const std::string& name, const FluidSpec& fluidSpec,
                                  const std::vector<std::pair<double, double>>& firstStages) {
  const std::pair<double, double> laterStages[] = {{290, 5 * bar}, {288.71, 1.01325 * bar}};
  SweepTally tally;
  FlashCell c(fluidSpec);
  for (const auto& first : firstStages) {
    std::vector<double> z = fluidSpec.z;
    for (int stage = 0; stage < 3; ++stage) {
      const auto [T, P] = stage == 0 ? first : laterStages[stage - 1];
      const SweepState s{T, P, textbookEquilibrium(withFeed(fluidSpec, z), T, P)};
      c.setFeed(z);
      c.flash(T, P);
      char label[120];
      std::snprintf(label, sizeof label, "%s, stage %d", name.c_str(), stage + 1);
      compare(label, s, c, tally);
      if (s.reference.phases < 2) break;
      z = s.reference.split.x;
    }
  }
  return tally;
}

}  // namespace flashtest
