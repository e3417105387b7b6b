// Saturation pressures per second through the calculation cell, as SATP, the expansion
// experiments and the envelopes ask for them. On the reference oil at 350 K: the bubble point
// from a fresh cell (the search starts from the equation's estimate) and from a cell left at
// 10 MPa with the previous K-values (the common case of an experiment stage); the bubble point
// from a fresh cell of the reference oil split into 10, 20 and 30 components; and the dew point
// of a gas condensate; and the lower dew point of the reference oil at 565 K from a fresh cell,
// a few kelvin below its cricondentherm, where the search steps over the narrow two-phase window
// and the scan for it has to find it, timed against the bubble point from a fresh cell.
//
// "Fresh" is what a new cell does: no K-values, no phase records, one phase, empty phase
// mixtures, zero pressure, before every call. The characterisation's temperature records stay
// cached, as they are for every calculation of a run after the first at a temperature.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchFluids.h"
#include "eos/PVTCell.h"

namespace {

using mlvbench::FluidCell;
using mlvbench::holds;
using mlvbench::threadSeconds;

constexpr double referenceT = 350;  // [K]
constexpr double startP = 10e6;     // [Pa] of the warm cell

// The saturation pressure splits the feed a little on one side and not on the other.
bool bracketsTheSplit(FluidCell& fluid, double T, double P, bool twoPhasesBelow) {
  fluid.freshen();
  fluid.flash(T, P * (1 - 1e-3));
  const bool below = fluid.cell->phaseState >= 2;
  fluid.freshen();
  fluid.flash(T, P * (1 + 1e-3));
  const bool above = fluid.cell->phaseState >= 2;
  return below == twoPhasesBelow && above != twoPhasesBelow;
}

// Checks the saturation pressure once, then times it from a fresh cell (fresh) or from a cell
// at startP holding the previous K-values.
void timeSaturation(benchmark::State& state, FluidCell& fluid, double T, bool fresh,
                    const char* what) {
  fluid.freshen();
  if (!fresh) fluid.cell->pressure.value = startP;
  const std::string where = std::to_string(fluid.components()) + " components at " +
                            std::to_string(T) + " K";
  if (!holds(state, fluid.saturation(T, 1), std::string("no ") + what + " found for " + where))
    return;
  const double P = fluid.cell->pressure.value;
  if (!holds(state, bracketsTheSplit(fluid, T, P, true),
             std::string("the ") + what + " found for " + where + ", " + std::to_string(P / 1e6) +
                 " MPa, does not bound the two-phase region"))
    return;
  fluid.freshen();
  fluid.cell->pressure.value = startP;
  fluid.saturation(T, 1);
  for (auto _ : state) {
    if (fresh)
      fluid.freshen();
    else
      fluid.cell->pressure.value = startP;
    benchmark::DoNotOptimize(fluid.saturation(T, 1));
  }
  state.counters["saturations/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["P [MPa]"] = P / 1e6;
}

void ReferenceOilBubblePointFreshCell(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  timeSaturation(state, oil, referenceT, true, "bubble point");
}
BENCHMARK(ReferenceOilBubblePointFreshCell);

void ReferenceOilBubblePointFromCellPressure(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  timeSaturation(state, oil, referenceT, false, "bubble point");
}
BENCHMARK(ReferenceOilBubblePointFromCellPressure);

// The reference oil with its decane split into pseudo-components, n components in all.
void BubblePointFreshCellByComponents(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil(static_cast<int>(state.range(0)));
  timeSaturation(state, oil, referenceT, true, "bubble point");
}
BENCHMARK(BubblePointFreshCellByComponents)->Arg(10)->Arg(20)->Arg(30);

// The upper dew point of a lean gas condensate made of the volatile oil's components.
void CondensateDewPointFreshCell(benchmark::State& state) {
  mlvbench::OilCell gas;
  constexpr double condensate[] = {0.01, 0.03, 0.75, 0.08, 0.04, 0.03, 0.03, 0.02, 0.01};
  gas.feed->setMoles(condensate, 1);
  timeSaturation(state, gas, 360, true, "dew point");
}
BENCHMARK(CondensateDewPointFreshCell);

// The bubble point of the reference oil at referenceT from a fresh cell [s], timed here for the
// ratio of a case to it.
double bubblePointSeconds() {
  mlvbench::ReferenceOilCell oil;
  constexpr int repeats = 4000;
  const double start = threadSeconds();
  for (int i = 0; i < repeats; ++i) {
    oil.freshen();
    oil.saturation(referenceT, 1);
  }
  return (threadSeconds() - start) / repeats;
}

// The lower dew point of the reference oil at 565 K, a few kelvin below its cricondentherm. From
// a fresh cell the search starts at the equation's estimates, above the narrow two-phase window,
// and does not find it: the scan for it does. Checked first: without the scan the search fails,
// with it the point bounds the two-phase region from below.
void ReferenceOilLowerDewPointNearCricondenthermFreshCell(benchmark::State& state) {
  constexpr double T = 565;  // [K]
  mlvbench::ReferenceOilCell oil;
  PVTCell& cell = *oil.cell;
  oil.freshen();
  cell.temperature.value = T;
  const bool missed = !cell.saturationPressure(-1, SaturationScan::never);
  oil.errors->clear();
  oil.freshen();
  if (!holds(state, missed && oil.saturation(T, -1),
             "the search from a fresh cell should miss the dew point at 565 K and its scan find it"))
    return;
  const double P = cell.pressure.value;
  if (!holds(state, bracketsTheSplit(oil, T, P, false),
             "the dew point found at 565 K, " + std::to_string(P / 1e6) +
                 " MPa, does not bound the two-phase region"))
    return;
  const double start = threadSeconds();
  for (auto _ : state) {
    oil.freshen();
    benchmark::DoNotOptimize(oil.saturation(T, -1));
  }
  const double perDewPoint = (threadSeconds() - start) / double(state.iterations());
  state.counters["P [MPa]"] = P / 1e6;
  state.counters["bubble points"] = perDewPoint / bubblePointSeconds();
}
BENCHMARK(ReferenceOilLowerDewPointNearCricondenthermFreshCell);

}  // namespace
