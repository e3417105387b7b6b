// Cost of one phase evaluation of the cubic equation of state, as the flash and saturation
// searches make it thousands of times per command: mixing sums, root, ln phi and its pressure
// and composition derivatives, on 10, 20 and 30 components. The mixing sums and the composition
// derivatives are O(n^2); nothing inside the calls allocates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchFluids.h"
#include "base/Messages.h"
#include "eos/A_2P_EOS.h"
#include "eos/EOSMembers.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"

namespace {

// A reservoir-oil-like set: light ends, then pseudo-components of rising weight.
std::unique_ptr<Charzation> makeFluid(int n) {
  auto fluid = std::make_unique<Charzation>(n);
  for (int i = 0; i < n; ++i) {
    const double f = n > 1 ? double(i) / (n - 1) : 0;
    Compnent c;
    c.name.assign(std::string("C").append(std::to_string(i + 1)));
    c.mw = 16 + 500 * f;
    c.tc = 190 + 700 * f;
    c.pc = 4.6e6 - 3.4e6 * f;
    c.acentric = 0.01 + 1.2 * f;
    c.volumeShift = -0.15 + 0.3 * f;
    c.aMod = 1;
    c.bMod = 1;
    fluid->addComponent(c);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) fluid->setBIP(i, j, 0.002 * (i - j));
  fluid->eosHandle = DynPtr<EOS>(new PR79_EOS());
  ErrorList errors;
  fluid->prepare(&errors);
  return fluid;
}

std::vector<double> makeComposition(int n) {
  std::vector<double> x(n);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += x[i] = std::exp(-0.15 * i);
  for (double& v : x) v /= sum;
  return x;
}

struct Setup {
  explicit Setup(int n)
      : fluid(makeFluid(n)), eos(fluid->eos()), x(makeComposition(n)), lnPhi(n), dP(n),
        dN(n * (n + 1) / 2) {
    tParms = fluid->temperatureParms(350);
    record = eos->makeCParms(tParms.get(), &errors);
  }
  std::unique_ptr<Charzation> fluid;
  EOS* eos;
  ErrorList errors;
  PtrTo<EOS_T_Parms> tParms;
  PtrTo<EOS_C_Parms> record;
  std::vector<double> x, lnPhi, dP, dN;
};

// Alternates two pressures so every call really solves, from the previous root as the solver does.
double pressureOf(int k) { return k & 1 ? 200e5 : 201e5; }

// One evaluation before timing: a root with a positive finite Z and finite ln phi, derivatives
// included.
bool evaluates(Setup& s) {
  s.eos->setComposition(*s.record, s.x.data());
  s.eos->setPressure(*s.record, pressureOf(0));
  int code = 0, cls = 0;
  s.eos->solveZFactor(*s.record, &code, &cls, code);
  const double z = s.eos->getZFactor(*s.record);
  if (code == 0 || !(z > 0) || !std::isfinite(z)) return false;
  s.eos->computeLnPhi(*s.record, s.lnPhi.data());
  s.eos->computeDLnPhiDP(*s.record, s.dP.data(), false);
  s.eos->computeDLnPhiDN(*s.record, s.dN.data());
  for (const std::vector<double>* v : {&s.lnPhi, &s.dP, &s.dN})
    for (double d : *v)
      if (!std::isfinite(d)) return false;
  return true;
}

bool checked(benchmark::State& state, Setup& s) {
  return mlvbench::holds(state, evaluates(s),
                         "the equation gives no finite root and ln phi for " +
                             std::to_string(state.range(0)) + " components at 350 K, 200 bar");
}

void ZFactor(benchmark::State& state) {
  Setup s(int(state.range(0)));
  if (!checked(state, s)) return;
  int k = 0;
  for (auto _ : state) {
    s.eos->setComposition(*s.record, s.x.data());
    s.eos->setPressure(*s.record, pressureOf(++k));
    int code = 0, cls = 0;
    s.eos->solveZFactor(*s.record, &code, &cls, code);
    benchmark::DoNotOptimize(s.eos->getZFactor(*s.record));
  }
}

void LnPhi(benchmark::State& state) {
  Setup s(int(state.range(0)));
  if (!checked(state, s)) return;
  int k = 0;
  for (auto _ : state) {
    s.eos->setComposition(*s.record, s.x.data());
    s.eos->setPressure(*s.record, pressureOf(++k));
    int code = 0, cls = 0;
    s.eos->solveZFactor(*s.record, &code, &cls, code);
    s.eos->computeLnPhi(*s.record, s.lnPhi.data());
    s.eos->addVolumeShiftTerm(*s.record, s.lnPhi.data(), 1);
    benchmark::DoNotOptimize(s.lnPhi.data());
  }
}

void LnPhiWithDerivatives(benchmark::State& state) {
  Setup s(int(state.range(0)));
  if (!checked(state, s)) return;
  int k = 0;
  for (auto _ : state) {
    s.eos->setComposition(*s.record, s.x.data());
    s.eos->setPressure(*s.record, pressureOf(++k));
    int code = 0, cls = 0;
    s.eos->solveZFactor(*s.record, &code, &cls, code);
    s.eos->computeLnPhi(*s.record, s.lnPhi.data());
    s.eos->computeDLnPhiDP(*s.record, s.dP.data(), false);
    s.eos->computeDLnPhiDN(*s.record, s.dN.data());
    benchmark::DoNotOptimize(s.dN.data());
  }
}

// A temperature record: made once per temperature and cached, but every new temperature of a
// regression or an envelope pays for it.
void TemperatureRecord(benchmark::State& state) {
  Setup s(int(state.range(0)));
  if (!mlvbench::holds(state, s.eos->makeTParms(s.fluid.get(), 300).get() != nullptr,
                       "no temperature record at 300 K"))
    return;
  double T = 300;
  for (auto _ : state) {
    auto record = s.eos->makeTParms(s.fluid.get(), T += 0.01);
    benchmark::DoNotOptimize(record.get());
  }
}

}  // namespace

BENCHMARK(ZFactor)->Arg(10)->Arg(20)->Arg(30);
BENCHMARK(LnPhi)->Arg(10)->Arg(20)->Arg(30);
BENCHMARK(LnPhiWithDerivatives)->Arg(10)->Arg(20)->Arg(30);
BENCHMARK(TemperatureRecord)->Arg(10)->Arg(20)->Arg(30);
