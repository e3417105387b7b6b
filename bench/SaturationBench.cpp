// Saturation pressures per second of a nine-component volatile oil at reservoir temperature
// through the calculation cell, as SATP, the expansion experiments and the envelopes ask for
// them: from a cell pressure below the bubble point with the previous K-values (the common case
// of a command or an experiment stage), from a fresh cell at zero pressure (the search starts
// from the equation's vapour-pressure estimate), and the dew point of a gas condensate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"

namespace {

struct SaturationCell : mlvbench::OilCell {
  bool saturation(double T, double P, int kind) {
    cell->temperature.value = T;
    cell->pressure.value = P;
    const bool found = cell->saturationPressure(kind);
    errors->clear();
    return found;
  }
};

constexpr double reservoirT = 373.15;  // [K]

void BM_SaturationFromCellPressure(benchmark::State& state) {
  SaturationCell oil;
  oil.saturation(reservoirT, 100e5, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(oil.saturation(reservoirT, 100e5, 1));
  }
  state.counters["saturations/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["P [bar]"] = oil.cell->pressure.value / 1e5;
}
BENCHMARK(BM_SaturationFromCellPressure);

void BM_SaturationFreshCell(benchmark::State& state) {
  SaturationCell oil;
  for (auto _ : state) {
    oil.cell->lnK.assign(9, 0.0);
    benchmark::DoNotOptimize(oil.saturation(reservoirT, 0, 1));
  }
  state.counters["saturations/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["P [bar]"] = oil.cell->pressure.value / 1e5;
}
BENCHMARK(BM_SaturationFreshCell);

void BM_DewPointOfCondensate(benchmark::State& state) {
  SaturationCell gas;
  constexpr double condensate[] = {0.01, 0.03, 0.75, 0.08, 0.04, 0.03, 0.03, 0.02, 0.01};
  gas.feed->setMoles(condensate, 1);
  gas.saturation(360, 100e5, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(gas.saturation(360, 100e5, 1));
  }
  state.counters["saturations/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["P [bar]"] = gas.cell->pressure.value / 1e5;
}
BENCHMARK(BM_DewPointOfCondensate);

}  // namespace
