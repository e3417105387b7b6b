#pragma once
// The fluids the flash and saturation benchmarks share, each through a calculation cell with its
// feed set, ready for the cell's temperature and pressure:
// - the reference oil, the nine-component oil the speed targets are quoted for (PR77, no volume
//   translation), and the same oil with its decane split into more pseudo-components to show
//   how a whole calculation grows with the component count;
// - a nine-component volatile oil with a C20 fraction (PR79).

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "eos/EOSMembers.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"
#include "fluid/Tank.h"

namespace mlvbench {

// The nine-component fluid's component table as a deck types it (PR79, no volume translation):
// MW [kg/kmol], Tc [K], Pc [bar], acentric factor.
inline const std::string nineComponentDeckTable =
    "  COMP  MW       Tc K     Pc bar   AF\n"
    "  N2    28.014   126.2    33.98    0.0377\n"
    "  CO2   44.01    304.13   73.77    0.2236\n"
    "  C1    16.043   190.56   45.99    0.0115\n"
    "  C2    30.07    305.32   48.72    0.0995\n"
    "  C3    44.097   369.83   42.48    0.1523\n"
    "  NC4   58.123   425.12   37.96    0.2002\n"
    "  NC6   86.177   507.6    30.25    0.3013\n"
    "  NC10  142.285  617.7    21.1     0.4923\n"
    "  C20   282.55   768.0    11.6     0.9069\n";

struct Pure {
  const char* name;
  double mw, tc, pc, omega;  // [kg/kmol], [K], [Pa], [-]
};

struct Bip {
  int i, j;
  double k;
};

// The reference oil as the targets quote it; every pair not listed interacts with k = 0.
constexpr Pure referenceComponents[] = {
    {"N2", 28.014, 126.20, 33.98e5, 0.0370},   {"CO2", 44.010, 304.12, 73.74e5, 0.2250},
    {"C1", 16.043, 190.56, 45.99e5, 0.0110},   {"C2", 30.070, 305.32, 48.72e5, 0.0990},
    {"C3", 44.097, 369.83, 42.48e5, 0.1520},   {"NC4", 58.123, 425.12, 37.96e5, 0.2000},
    {"NC5", 72.150, 469.70, 33.70e5, 0.2520},  {"NC6", 86.177, 507.60, 30.25e5, 0.3010},
    {"NC10", 142.285, 617.70, 21.10e5, 0.4923}};
constexpr double referenceFeed[] = {0.005, 0.015, 0.400, 0.070, 0.050,
                                    0.040, 0.030, 0.030, 0.360};
constexpr Bip referenceBips[] = {
    {0, 1, -0.017}, {0, 2, 0.0311}, {0, 3, 0.0515}, {0, 4, 0.0852}, {0, 5, 0.08},
    {0, 6, 0.1},    {0, 7, 0.1496}, {0, 8, 0.11},   {1, 2, 0.1},    {1, 3, 0.13},
    {1, 4, 0.135},  {1, 5, 0.13},   {1, 6, 0.125},  {1, 7, 0.125},  {1, 8, 0.114},
    {2, 7, 0.03},   {2, 8, 0.0422}};
constexpr int referenceLightEnds = 8;  // N2 to NC6; the rest of the reference oil is NC10
constexpr const char* heavyNames[] = {
    "H1", "H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9", "H10", "H11", "H12", "H13", "H14",
    "H15", "H16", "H17", "H18", "H19", "H20", "H21", "H22"};
constexpr int largestReferenceOil = referenceLightEnds + int(std::size(heavyNames));

// Critical constants from the usual property tables: N2, CO2, C1, C2, C3, nC4, nC6, nC10, C20.
constexpr Pure oilComponents[] = {
    {"N2", 28.014, 126.2, 33.98e5, 0.0377},   {"CO2", 44.01, 304.13, 73.77e5, 0.2236},
    {"C1", 16.043, 190.56, 45.99e5, 0.0115},  {"C2", 30.07, 305.32, 48.72e5, 0.0995},
    {"C3", 44.097, 369.83, 42.48e5, 0.1523},  {"NC4", 58.123, 425.12, 37.96e5, 0.2002},
    {"NC6", 86.177, 507.6, 30.25e5, 0.3013},  {"NC10", 142.285, 617.7, 21.1e5, 0.4923},
    {"C20", 282.55, 768.0, 11.6e5, 0.9069}};
constexpr double oilFeed[] = {0.005, 0.02, 0.45, 0.08, 0.06, 0.05, 0.06, 0.15, 0.125};

struct FluidSpec {
  std::vector<Pure> components;
  std::vector<double> feed;
  std::vector<Bip> bips;
};

inline FluidSpec referenceOil() {
  return {{std::begin(referenceComponents), std::end(referenceComponents)},
          {std::begin(referenceFeed), std::end(referenceFeed)},
          {std::begin(referenceBips), std::end(referenceBips)}};
}

// The reference oil with n components (referenceLightEnds < n <= largestReferenceOil): its light
// ends, then its decane fraction spread over pseudo-components from decane to a C30-like cut,
// fewer moles of each the heavier it is. The heavy cuts interact with N2, CO2 and C1 as decane
// does.
inline FluidSpec referenceOilOf(int n) {
  FluidSpec fluidSpec;
  fluidSpec.components.assign(referenceComponents, referenceComponents + referenceLightEnds);
  fluidSpec.feed.assign(referenceFeed, referenceFeed + referenceLightEnds);
  for (const Bip& b : referenceBips)
    if (b.j < referenceLightEnds) fluidSpec.bips.push_back(b);
  const Pure& decane = referenceComponents[referenceLightEnds];
  const int heavy = n - referenceLightEnds;
  double weights = 0;
  std::vector<double> share(static_cast<std::size_t>(heavy));
  for (int k = 0; k < heavy; ++k) {
    const double f = heavy > 1 ? double(k) / (heavy - 1) : 0;
    fluidSpec.components.push_back({heavyNames[k],
                               decane.mw + (422.0 - decane.mw) * f,
                               decane.tc + (850.0 - decane.tc) * f,
                               decane.pc + (8.0e5 - decane.pc) * f,
                               decane.omega + (1.2 - decane.omega) * f});
    weights += share[static_cast<std::size_t>(k)] = std::exp(-2 * f);
    const int index = referenceLightEnds + k;
    fluidSpec.bips.push_back({0, index, 0.11});
    fluidSpec.bips.push_back({1, index, 0.114});
    fluidSpec.bips.push_back({2, index, 0.0422});
  }
  for (double s : share) fluidSpec.feed.push_back(referenceFeed[referenceLightEnds] * s / weights);
  return fluidSpec;
}

inline FluidSpec volatileOil() {
  FluidSpec fluidSpec{{std::begin(oilComponents), std::end(oilComponents)},
                 {std::begin(oilFeed), std::end(oilFeed)},
                 {}};
  for (int j = 5; j < 9; ++j) fluidSpec.bips.push_back({2, j, 0.03});
  return fluidSpec;
}

struct FluidCell {
  std::unique_ptr<Charzation> fluid;
  PtrTo<ErrorList> errors = DynPtr<ErrorList>(new ErrorList());
  PtrTo<Tank> feed = DynPtr<Tank>(new Tank("FEED"));
  PtrTo<Tank> eql = DynPtr<Tank>(new Tank("EQL"));
  PtrTo<Tank> eqv = DynPtr<Tank>(new Tank("EQV"));
  PtrTo<Tank> nfl = DynPtr<Tank>(new Tank("NFL"));
  PtrTo<Tank> nfv = DynPtr<Tank>(new Tank("NFV"));
  std::unique_ptr<PVTCell> cell;

  FluidCell(const FluidSpec& fluidSpec, DynPtr<EOS> eos)
      : fluid(std::make_unique<Charzation>(static_cast<int>(fluidSpec.components.size()))) {
    for (const Pure& p : fluidSpec.components) {
      Compnent c;
      c.name.assign(p.name);
      c.mw = p.mw;
      c.tc = p.tc;
      c.pc = p.pc;
      c.acentric = p.omega;
      c.volumeShift = 0;
      c.aMod = 1;
      c.bMod = 1;
      fluid->addComponent(c);
    }
    for (const Bip& b : fluidSpec.bips) fluid->setBIP(b.i, b.j, b.k);
    fluid->eosHandle = eos;
    fluid->prepare(errors.get());
    cell = std::make_unique<PVTCell>(feed, eql, eqv, nfl, nfv, errors);
    cell->setCharacterization(fluid.get());
    feed->reset(fluid.get());
    feed->setMoles(fluidSpec.feed.data(), 1);
  }

  int components() const { return fluid->count; }

  // The cell as a new one would start: no K-values, no phase records, one phase, empty phase
  // mixtures, zero pressure. The characterisation's cache of temperature records stays, as it
  // does for every later calculation of a run at a temperature met before.
  void freshen() {
    cell->overall.reset();
    cell->liquid.reset();
    cell->vapour.reset();
    cell->setCharacterization(fluid.get());
    for (Tank* t : {eql.get(), eqv.get(), nfl.get(), nfv.get()}) t->clear();
    cell->pressure.value = 0;
  }

  // Flashes at T [K] and P [Pa]; false when the calculation reported an error.
  bool flash(double T, double P) {
    cell->temperature.value = T;
    cell->pressure.value = P;
    cell->flash();
    const bool clean = errors->level < 2;
    errors->clear();
    return clean;
  }

  // kind +1 the saturation pressure, -1 the dew-point pressure; true when found.
  bool saturation(double T, int kind) {
    cell->temperature.value = T;
    const bool found = cell->saturationPressure(kind) && errors->level < 2 &&
                       std::isfinite(cell->pressure.value) && cell->pressure.value > 0;
    errors->clear();
    return found;
  }
};

struct ReferenceOilCell : FluidCell {
  ReferenceOilCell() : FluidCell(referenceOil(), DynPtr<EOS>(new PR77_EOS())) {}
  explicit ReferenceOilCell(int n)
      : FluidCell(n == 9 ? referenceOil() : referenceOilOf(n), DynPtr<EOS>(new PR77_EOS())) {}
};

struct OilCell : FluidCell {
  OilCell() : FluidCell(volatileOil(), DynPtr<EOS>(new PR79_EOS())) {}
};

// Set when a case found that the calculation it times does not hold; the benchmark program then
// ends with status 1.
extern bool caseFailed;

// A case checks its calculation once before timing it: when the check fails the case reports why
// instead of a time, and the program fails.
inline bool holds(benchmark::State& state, bool ok, const std::string& why) {
  if (!ok) {
    caseFailed = true;
    state.SkipWithError(why.c_str());
  }
  return ok;
}

// Processor time of this thread [s], the clock the benchmark's own figures use; the cases that
// report one calculation in units of another time the other with it.
inline double threadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The phase state a flash left, in words for a failed check.
inline std::string phaseStateText(const PVTCell& cell) {
  return "phase state " + std::to_string(cell.phaseState) + ", vapour fraction " +
         std::to_string(cell.vapour.fraction);
}

}  // namespace mlvbench
