// Flashes per second through the calculation cell, as every command, experiment and envelope
// runs them (the whole calculation: stream checks, solver, stability test, split, phase
// properties). On the reference oil at 350 K: a two-phase state at 10 MPa and a compressed
// single-phase state at 30 MPa, each from a fresh cell, and the two-phase state again from the
// previous K-values (the common case along a path); a single-phase state 5 % above the bubble
// point from the previous K-values, which end in a negative flash (a path above the bubble
// point, as an expansion's first stages). The same two-phase flash on the reference
// oil split into 10, 20 and 30 components shows how a flash grows with the component count. A
// 20 x 20 grid of temperatures and pressures across the envelope and the critical region of a
// volatile oil, every point from a fresh cell, and the same grid walked warm, row by row.
//
// "Fresh" is what a new cell does: no K-values, no phase records, one phase, empty phase
// mixtures, before every call. The characterisation's temperature records stay cached, as they
// are for every calculation of a run after the first at a temperature.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "BenchFluids.h"
#include "eos/PVTCell.h"

namespace {

using mlvbench::FluidCell;
using mlvbench::holds;
using mlvbench::phaseStateText;

constexpr double referenceT = 350;     // [K]
constexpr double twoPhaseP = 10e6;     // [Pa]
constexpr double singlePhaseP = 30e6;  // [Pa]

bool isTwoPhase(const FluidCell& oil) {
  return oil.cell->phaseState >= 2 && oil.cell->vapour.fraction > 0 &&
         oil.cell->vapour.fraction < 1;
}

// Checks the flash once (phase state 2 with both phases present, or the one-phase state 0 or
// the negative flash 1), then times it from a fresh cell (fresh) or from the previous one.
void timeFlash(benchmark::State& state, FluidCell& oil, double T, double P, int phaseState,
               bool fresh) {
  oil.freshen();
  if (!fresh) oil.flash(T, P);
  const bool clean = oil.flash(T, P);
  const std::string where = std::to_string(oil.components()) + " components at " +
                            std::to_string(T) + " K, " + std::to_string(P / 1e6) + " MPa";
  if (!holds(state, clean, "the flash of " + where + " reported an error")) return;
  const bool as = phaseState == 2 ? isTwoPhase(oil) : oil.cell->phaseState == phaseState;
  if (!holds(state, as,
             "the flash of " + where + " should give phase state " +
                 std::to_string(phaseState) + ", not " + phaseStateText(*oil.cell)))
    return;
  for (auto _ : state) {
    if (fresh) oil.freshen();
    oil.flash(T, P);
    benchmark::DoNotOptimize(oil.cell->vapour.fraction);
  }
  state.counters["flashes/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void ReferenceOilTwoPhaseFlashFreshCell(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  timeFlash(state, oil, referenceT, twoPhaseP, 2, true);
}
BENCHMARK(ReferenceOilTwoPhaseFlashFreshCell);

void ReferenceOilSinglePhaseFlashFreshCell(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  timeFlash(state, oil, referenceT, singlePhaseP, 0, true);
}
BENCHMARK(ReferenceOilSinglePhaseFlashFreshCell);

// Above the bubble point the split from the previous K-values ends in a negative flash.
void ReferenceOilSinglePhaseFlashFromPreviousK(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  if (!holds(state, oil.saturation(referenceT, 1), "no bubble point at 350 K")) return;
  const double P = 1.05 * oil.cell->pressure.value;
  timeFlash(state, oil, referenceT, P, 1, false);
}
BENCHMARK(ReferenceOilSinglePhaseFlashFromPreviousK);

void ReferenceOilTwoPhaseFlashFromPreviousK(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil;
  timeFlash(state, oil, referenceT, twoPhaseP, 2, false);
}
BENCHMARK(ReferenceOilTwoPhaseFlashFromPreviousK);

// The reference oil with its decane split into pseudo-components, n components in all.
void TwoPhaseFlashFreshCellByComponents(benchmark::State& state) {
  mlvbench::ReferenceOilCell oil(static_cast<int>(state.range(0)));
  timeFlash(state, oil, referenceT, twoPhaseP, 2, true);
}
BENCHMARK(TwoPhaseFlashFreshCellByComponents)->Arg(10)->Arg(20)->Arg(30);

constexpr int gridSteps = 20;

double gridTemperature(int it) { return 250 + 450.0 * it / (gridSteps - 1); }                // [K]
double gridPressure(int ip) { return 1e5 * std::pow(500.0, double(ip) / (gridSteps - 1)); }  // [Pa]

// Every grid point flashed once, rows of rising pressure; false at the first flash that reported
// an error. twoPhasePoints counts the splits found.
bool flashGrid(FluidCell& oil, bool fresh, int& twoPhasePoints) {
  bool clean = true;
  twoPhasePoints = 0;
  for (int it = 0; it < gridSteps; ++it) {
    oil.freshen();
    for (int ip = 0; ip < gridSteps; ++ip) {
      if (fresh) oil.freshen();
      clean = oil.flash(gridTemperature(it), gridPressure(ip)) && clean;
      if (isTwoPhase(oil)) ++twoPhasePoints;
    }
  }
  return clean;
}

void timeGrid(benchmark::State& state, bool fresh) {
  mlvbench::OilCell oil;
  int twoPhasePoints = 0;
  if (!holds(state, flashGrid(oil, fresh, twoPhasePoints),
             "a flash of the grid reported an error"))
    return;
  if (!holds(state, twoPhasePoints > 0 && twoPhasePoints < gridSteps * gridSteps,
             "the grid should cross the two-phase boundary, but " +
                 std::to_string(twoPhasePoints) + " points of " +
                 std::to_string(gridSteps * gridSteps) + " split"))
    return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(flashGrid(oil, fresh, twoPhasePoints));
  }
  state.counters["flashes/s"] = benchmark::Counter(
      double(state.iterations()) * gridSteps * gridSteps, benchmark::Counter::kIsRate);
  state.counters["two-phase points"] = twoPhasePoints;
}

void FlashGridFreshCells(benchmark::State& state) { timeGrid(state, true); }
BENCHMARK(FlashGridFreshCells);

// Each row starts fresh and goes on from the previous point's K-values, as an envelope or a
// depletion experiment walks a path.
void FlashGridWarmRows(benchmark::State& state) { timeGrid(state, false); }
BENCHMARK(FlashGridWarmRows);

}  // namespace
