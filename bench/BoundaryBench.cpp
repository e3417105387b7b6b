// Boundaries per second of the nine-component volatile oil through the calculation cell, as the
// phase envelopes ask for them: bracketBoundary across the bubble curve along pressure at
// reservoir temperature, from twice to half the bubble point, each walk starting afresh from the
// one-phase state above the curve.

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"

namespace {

constexpr double reservoirT = 373.15;  // [K]

void BM_BracketBubbleCurve(benchmark::State& state) {
  mlvbench::OilCell oil;
  PVTCell& cell = *oil.cell;
  cell.temperature.value = reservoirT;
  cell.pressure.value = 100e5;
  if (!cell.saturationPressure(1)) throw std::runtime_error("no bubble point");
  const double Pb = cell.pressure.value;
  cell.pressure.value = 2 * Pb;
  cell.flash();
  const TPzSet above(cell);
  TPzSet below(cell);
  below.pressure.value = Pb / 2;

  // One walk, checked before timing: it must cross into two phases at the bubble point.
  TPzSet target(below);
  double a = 0, b = 0;
  if (cell.bracketBoundary(target, &a, &b) != 1 ||
      std::fabs(std::log(cell.pressure.value / Pb)) > 1e-7 || target.phaseState < 2)
    throw std::runtime_error("the walk did not find the bubble point");
  oil.errors->clear();

  const long long flashesBefore = boundary::searchFlashes;
  for (auto _ : state) {
    cell.loadState(above);
    target = below;
    benchmark::DoNotOptimize(cell.bracketBoundary(target, &a, &b));
    oil.errors->clear();
  }
  state.counters["boundaries/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Trial flashes of the bisections; each findBoundary that ends on a far-side trial, and each
  // step of the walk, adds one restoring flash.
  state.counters["trial flashes/boundary"] =
      double(boundary::searchFlashes - flashesBefore) / double(state.iterations());
}
BENCHMARK(BM_BracketBubbleCurve)->Unit(benchmark::kMicrosecond);

}  // namespace
