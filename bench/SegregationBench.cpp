// Gravitational segregation of a nine-component volatile oil through the calculation cell, as
// ELEV, GOC and the segregation experiment run it, and as regressions repeat it hundreds of
// times: one 100 m step from the sample (the cell's flash of the reference included), and the
// gas-oil contact search from an undersaturated sample 300 m below its contact.

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"

namespace {

constexpr double reservoirT = 373.15;  // [K]
constexpr double sampleP = 300e5;      // [Pa], undersaturated
constexpr double sampleDepth = 3000;   // [m]

struct SegregationCell : mlvbench::OilCell {
  std::vector<double> sample;
  double Pref = sampleP;
  double depth = sampleDepth;

  void reload() {
    feed->setMoles(sample.data(), 1);
    cell->pressure.value = Pref;
    cell->depth.value = depth;
  }
  void keep() {
    sample.assign(feed->moles, feed->moles + feed->count);
    Pref = cell->pressure.value;
    depth = cell->depth.value;
  }
};

void BM_SegregationStep100m(benchmark::State& state) {
  SegregationCell oil;
  oil.cell->temperature.value = reservoirT;
  oil.cell->pressure.value = sampleP;
  oil.cell->depth.value = sampleDepth;
  oil.keep();

  // The step's result: the whole 100 m, one phase, the pressure lower by about rho g h.
  oil.cell->flash();
  const double rho = oil.cell->overall.density;
  DynPtr<EOSolver> solver = oil.cell->makeSolver();
  double dh = 100;
  solver->segregate(&dh, false, 1);
  const double steps = solver->segregationSteps;
  const double evaluations = solver->segregationEvaluations;
  solver = DynPtr<EOSolver>();
  const double drop = sampleP - oil.cell->pressure.value;
  if (dh != 100 || oil.cell->phaseState > 1 || std::fabs(drop / (rho * 9.80665 * 100) - 1) > 0.01 ||
      !oil.errors->messages.empty())
    throw std::runtime_error("the segregation step did not reach its state");

  for (auto _ : state) {
    oil.reload();
    double change = 100;
    oil.cell->segregate(&change, false, oil.cell->INIT2, 1);
    benchmark::DoNotOptimize(change);
  }
  state.counters["steps/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["Newton steps"] = steps;
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_SegregationStep100m);

void BM_ContactSearch300mBelow(benchmark::State& state) {
  SegregationCell oil;
  oil.cell->temperature.value = reservoirT;
  oil.cell->pressure.value = sampleP;
  if (!oil.cell->saturationPressure(1)) throw std::runtime_error("no bubble point");
  // The sample: the oil saturated at 3000 m, graded 300 m down.
  oil.cell->pressure.value *= 1 + 1e-9;
  oil.cell->depth.value = sampleDepth;
  oil.cell->flash();
  double dh = -300;
  oil.cell->segregate(&dh, false, oil.cell->INIT2, 1);
  oil.keep();
  oil.reload();
  if (!oil.cell->findGasOilContact(1) || std::fabs(oil.cell->depth.value - sampleDepth) > 0.01 ||
      !oil.errors->messages.empty())
    throw std::runtime_error("the contact search did not find the contact");

  for (auto _ : state) {
    oil.reload();
    benchmark::DoNotOptimize(oil.cell->findGasOilContact(1));
  }
  state.counters["searches/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContactSearch300mBelow);

}  // namespace
