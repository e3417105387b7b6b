// Hot paths of the fluid properties: LBC viscosity of a 20-component phase at a fixed and at a
// changing temperature, a gamma split of a plus fraction into 20 pseudo-components, and the
// mixing of two mixtures of the same characterisation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "fluid/Charzation.h"
#include "fluid/GammaDis.h"
#include "fluid/Tank.h"
#include "fluid/Viscometer.h"

namespace {

constexpr int componentCount = 20;

// The properties rise linearly with the index; for example, C1 has mw 16, tc 190 and pc 4.6e6,
// while C20 has mw 282, tc 665 and pc 1.75e6.
Charzation makeFluid() {
  Charzation c("BENCH", componentCount);
  for (int i = 0; i < componentCount; ++i) {
    Compnent k;
    k.name.assign(std::string("C").append(std::to_string(i + 1)));
    k.mw = 16 + 14 * i;
    k.tc = 190 + 25 * i;
    k.pc = 4.6e6 - 1.5e5 * i;
    k.vcVis = 0.1 + 0.05 * i;
    c.addComponent(k);
  }
  return c;
}

// The amounts are 1, 1/2, ..., 1/20 and are not normalised here.
std::vector<double> moles() {
  std::vector<double> x(componentCount);
  for (int i = 0; i < componentCount; ++i) x[i] = 1.0 / (i + 1);
  return x;
}

void BM_LBCSameTemperature(benchmark::State& state) {
  Charzation c = makeFluid();
  Tank phase("OIL", &c);
  const std::vector<double> x = moles();
  phase.setMoles(x.data(), 1);
  LBC lbc;
  const Quantity T{350, nullptr}, P{2e7, nullptr};
  const double mu = lbc.computeViscosity(phase, T, P, 0.9);
  if (!mlvbench::holds(state, mu > 0 && std::isfinite(mu), "no finite positive viscosity"))
    return;
  // Every call gets the same phase, temperature and pressure.
  for (auto _ : state) benchmark::DoNotOptimize(lbc.computeViscosity(phase, T, P, 0.9));
}
BENCHMARK(BM_LBCSameTemperature);

void BM_LBCNewTemperature(benchmark::State& state) {
  Charzation c = makeFluid();
  Tank phase("OIL", &c);
  const std::vector<double> x = moles();
  phase.setMoles(x.data(), 1);
  LBC lbc;
  Quantity T{350, nullptr};
  const Quantity P{2e7, nullptr};
  const double mu = lbc.computeViscosity(phase, T, P, 0.9);
  if (!mlvbench::holds(state, mu > 0 && std::isfinite(mu), "no finite positive viscosity"))
    return;
  for (auto _ : state) {
    // The temperature changes on every call so that temperature-dependent work is redone; the
    // change accumulates, so after 100000 iterations T is 450.
    T.value += 1e-3;
    benchmark::DoNotOptimize(lbc.computeViscosity(phase, T, P, 0.9));
  }
}
BENCHMARK(BM_LBCNewTemperature);

void BM_GammaSplit(benchmark::State& state) {
  ErrorList errors;
  const GammaDis d(&errors, 1.6, 230, 90, 84);
  std::vector<double> lower(componentCount), x(componentCount), mw(componentCount);
  // The lower bounds start at 90 and rise by 14, reaching 356 for the twentieth pseudo-component.
  for (int i = 0; i < componentCount; ++i) lower[i] = 90 + 14 * i;
  d.split(lower.data(), x.data(), mw.data(), componentCount, &errors);
  double sum = 0;
  for (double v : x) sum += v;
  // The check requires an error level below 2 and fractions that sum to one within 1e-9.
  if (!mlvbench::holds(state, errors.level < 2 && std::fabs(sum - 1) < 1e-9,
                       "the split's fractions do not sum to one"))
    return;
  for (auto _ : state) {
    d.split(lower.data(), x.data(), mw.data(), componentCount, &errors);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_GammaSplit);

void BM_TankAddScaled(benchmark::State& state) {
  Charzation c = makeFluid();
  Tank a("A", &c), b("B", &c);
  const std::vector<double> x = moles();
  a.setMoles(x.data(), 1);
  b.setMoles(x.data(), 1);
  for (auto _ : state) {
    // Each call adds 1e-9 times b into a, so a grows only slightly over the run.
    a.addScaled(b, 1e-9);
    benchmark::DoNotOptimize(a.totalMoles);
  }
}
BENCHMARK(BM_TankAddScaled);

}  // namespace
