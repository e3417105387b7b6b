// Flashes per second of a nine-component volatile oil through the calculation cell, as every
// command, experiment and envelope runs them: a two-phase state flashed again from the cell's
// previous K-values (the common case along a path), a two-phase state from a fresh cell (the
// stability test starts every split), a compressed single-phase state, and a 20 x 20 grid of
// temperatures and pressures through the envelope and its critical region.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/TwoPhaseFlash.h"

namespace {

struct FlashCell : mlvbench::OilCell {
  void flash(double T, double P) {
    cell->temperature.value = T;
    cell->pressure.value = P;
    if (!cell->prepareStreams()) return;
    DynPtr<EOSolver> solver = cell->makeSolver();
    TwoPhaseFlash(*solver).flash();
    errors->clear();
  }
};

void BM_FlashTwoPhaseFromPreviousK(benchmark::State& state) {
  FlashCell oil;
  oil.flash(360, 150e5);
  for (auto _ : state) {
    oil.flash(360, 150e5);
    benchmark::DoNotOptimize(oil.cell->vapour.fraction);
  }
  state.counters["flashes/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["state"] = oil.cell->phaseState;
}
BENCHMARK(BM_FlashTwoPhaseFromPreviousK);

void BM_FlashTwoPhaseFreshCell(benchmark::State& state) {
  FlashCell oil;
  for (auto _ : state) {
    oil.cell->lnK.assign(9, 0.0);
    oil.flash(360, 150e5);
    benchmark::DoNotOptimize(oil.cell->vapour.fraction);
  }
  state.counters["flashes/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["state"] = oil.cell->phaseState;
}
BENCHMARK(BM_FlashTwoPhaseFreshCell);

void BM_FlashSinglePhase(benchmark::State& state) {
  FlashCell oil;
  for (auto _ : state) {
    oil.flash(330, 600e5);
    benchmark::DoNotOptimize(oil.cell->overall.zFactor);
  }
  state.counters["flashes/s"] = benchmark::Counter(double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["state"] = oil.cell->phaseState;
}
BENCHMARK(BM_FlashSinglePhase);

// Rows of rising pressure, each started from a fresh cell and continued from the previous
// K-values, as an envelope or a depletion experiment walks a path.
void BM_FlashGrid(benchmark::State& state) {
  FlashCell oil;
  constexpr int steps = 20;
  for (auto _ : state) {
    for (int it = 0; it < steps; ++it) {
      const double T = 250 + 450.0 * it / (steps - 1);
      oil.cell->lnK.assign(9, 0.0);
      for (int ip = 0; ip < steps; ++ip) {
        oil.flash(T, 1e5 * std::pow(500.0, double(ip) / (steps - 1)));
        benchmark::DoNotOptimize(oil.cell->vapour.fraction);
      }
    }
  }
  state.counters["flashes/s"] = benchmark::Counter(double(state.iterations()) * steps * steps,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlashGrid);

}  // namespace
