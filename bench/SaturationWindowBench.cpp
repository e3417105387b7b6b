// Saturation searches that need the scan for a two-phase pressure: the nine-component volatile
// oil a few kelvin below its cricondentherm, where its two-phase region is a narrow band of
// pressures that the search's steps pass over, from a fresh cell (K-values, phase state and
// pressure reset for every call); and the same oil above the cricondentherm, where no pressure is
// two-phase and the whole scan runs before the search gives up. The temperature records stay
// cached between calls.

#include <benchmark/benchmark.h>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "eos/PVTCell.h"

namespace {

bool freshSearch(mlvbench::OilCell& oil, double T, int kind) {
  PVTCell& cell = *oil.cell;
  cell.lnK.assign(cell.lnK.size(), 0.0);
  cell.K.assign(cell.K.size(), 1.0);
  cell.phaseState = 0;
  cell.liquid = cell.vapour = cell.overall = PhaseRecord();
  cell.temperature.value = T;
  cell.pressure.value = 0;
  const bool found = cell.saturationPressure(kind);
  oil.errors->clear();
  return found;
}

constexpr double belowCricondentherm = 665;  // [K]
constexpr double aboveCricondentherm = 675;  // [K]

void BM_DewPointsNearCricondenthermFreshCell(benchmark::State& state) {
  mlvbench::OilCell oil;
  const int kind = static_cast<int>(state.range(0));
  if (!freshSearch(oil, belowCricondentherm, kind)) {
    state.SkipWithError("no dew point found below the cricondentherm");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(freshSearch(oil, belowCricondentherm, kind));
  state.counters["searches/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["P [bar]"] = oil.cell->pressure.value / 1e5;
}
BENCHMARK(BM_DewPointsNearCricondenthermFreshCell)->Arg(-1)->Arg(+1);

void BM_NoTwoPhasePressureAboveCricondentherm(benchmark::State& state) {
  mlvbench::OilCell oil;
  if (freshSearch(oil, aboveCricondentherm, -1)) {
    state.SkipWithError("a dew point above the cricondentherm");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(freshSearch(oil, aboveCricondentherm, -1));
  state.counters["searches/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NoTwoPhasePressureAboveCricondentherm);

}  // namespace
