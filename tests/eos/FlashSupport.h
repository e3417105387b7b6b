#pragma once
// Fixtures of the flash tests: reservoir fluids built from tabulated pure components, a cell
// over them, and a plain textbook flash (Wilson start, successive substitution, a bisected
// Rachford-Rice) over the textbook cubic of EosTestSupport.h, sharing no code with the program.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EosTestSupport.h"
#include "eos/EOSolver.h"
#include "eos/PVTCell.h"
#include "eos/TwoPhaseFlash.h"
#include "fluid/Tank.h"

namespace flashtest {

using namespace eostest;

// Critical constants from the usual property tables.
inline constexpr PureData nitrogen{"N2", 28.014, 126.2, 33.98 * bar, 0.0377};
inline constexpr PureData ethane{"C2", 30.07, 305.32, 48.72 * bar, 0.0995};
inline constexpr PureData butane{"NC4", 58.123, 425.12, 37.96 * bar, 0.2002};
inline constexpr PureData hexane{"NC6", 86.177, 507.6, 30.25 * bar, 0.3013};

struct FluidSpec {
  std::vector<Compnent> components;
  std::vector<double> z;
  std::vector<std::vector<double>> kij;  // empty: none
};

// A fluid of the components listed, with mole fractions z (none given: to be set).
inline FluidSpec fluidOf(std::initializer_list<PureData> list, std::vector<double> z = {}) {
  FluidSpec f;
  for (const PureData& d : list) f.components.push_back(makeComponent(d));
  f.z = std::move(z);
  return f;
}

inline FluidSpec binary() {
  return {{makeComponent(methane), makeComponent(decane)}, {0.6, 0.4}, {}};
}

// A volatile oil of nine components.
inline FluidSpec volatileOil() {
  const PureData list[] = {nitrogen, carbonDioxide, methane, ethane, propane,
                           butane,   hexane,        decane,  eicosane};
  FluidSpec f;
  for (const PureData& d : list) f.components.push_back(makeComponent(d));
  f.z = {0.005, 0.02, 0.45, 0.08, 0.06, 0.05, 0.06, 0.15, 0.125};
  return f;
}

inline FluidSpec gasCondensate() {
  FluidSpec f = volatileOil();
  f.z = {0.01, 0.03, 0.75, 0.08, 0.04, 0.03, 0.03, 0.02, 0.01};
  return f;
}

// The same oil with interaction parameters of methane and CO2 with the heavy ends and
// Peneloux shifts on every component.
inline FluidSpec shiftedOilWithBIPs() {
  FluidSpec f = volatileOil();
  const double shifts[] = {-0.17, -0.09, -0.15, -0.10, -0.08, -0.06, -0.01, 0.05, 0.12};
  for (std::size_t i = 0; i < f.components.size(); ++i) f.components[i].volumeShift = shifts[i];
  const std::size_t n = f.components.size();
  f.kij.assign(n, std::vector<double>(n, 0.0));
  auto set = [&](std::size_t i, std::size_t j, double k) { f.kij[i][j] = f.kij[j][i] = k; };
  for (std::size_t j = 5; j < n; ++j) set(2, j, 0.03 + 0.005 * (j - 5));
  for (std::size_t j = 2; j < n; ++j) set(1, j, 0.12);
  set(0, 1, -0.02);
  return f;
}

inline std::unique_ptr<Charzation> makeCharacterization(const FluidSpec& fluidSpec,
                                                        Kind kind = Kind::PR79) {
  auto fluid = std::make_unique<Charzation>(static_cast<int>(fluidSpec.components.size()));
  for (const Compnent& c : fluidSpec.components) fluid->addComponent(c);
  fluid->eosHandle = makeEOS(kind);
  const int n = static_cast<int>(fluidSpec.components.size());
  if (!fluidSpec.kij.empty())
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j) fluid->setBIP(i, j, fluidSpec.kij[i][j]);
  ErrorList errors;
  fluid->prepare(&errors);
  fluid->name = "Test";
  return fluid;
}

struct FlashCell {
  std::unique_ptr<Charzation> fluid;
  PtrTo<ErrorList> errors = DynPtr<ErrorList>(new ErrorList());
  PtrTo<Tank> feed = DynPtr<Tank>(new Tank("FEED"));
  PtrTo<Tank> eql = DynPtr<Tank>(new Tank("EQL"));
  PtrTo<Tank> eqv = DynPtr<Tank>(new Tank("EQV"));
  PtrTo<Tank> nfl = DynPtr<Tank>(new Tank("NFL"));
  PtrTo<Tank> nfv = DynPtr<Tank>(new Tank("NFV"));
  PVTCell cell{feed, eql, eqv, nfl, nfv, errors};

  explicit FlashCell(const FluidSpec& fluidSpec) : fluid(makeCharacterization(fluidSpec)) {
    cell.setCharacterization(fluid.get());
    setFeed(fluidSpec.z);
  }

  void setFeed(const std::vector<double>& z) {
    feed->reset(fluid.get());
    feed->setMoles(z.data(), 1);
  }

  // T [K], P [Pa].
  void flash(double T, double P) {
    cell.temperature.value = T;
    cell.pressure.value = P;
    cell.flash();
  }

  std::vector<double> x() const { return {nfl->moles, nfl->moles + nfl->count}; }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : errors->messages) out.push_back(m->text);
    return out;
  }
  std::vector<double> y() const { return {nfv->moles, nfv->moles + nfv->count}; }
};

struct TextbookResult {
  bool split = false;
  double V = 0;
  std::vector<double> x, y;
  double zL = 0, zV = 0, zFeed = 0;
};

// Rachford-Rice by bisection between the poles, finished by a few Newton steps.
inline double rachfordRice(const std::vector<double>& z, const std::vector<double>& K) {
  double kmax = *std::max_element(K.begin(), K.end());
  double kmin = *std::min_element(K.begin(), K.end());
  double lo = 1 / (1 - kmax), hi = 1 / (1 - kmin);
  auto F = [&](double V) {
    double f = 0;
    for (std::size_t i = 0; i < z.size(); ++i) f += z[i] * (K[i] - 1) / (1 + V * (K[i] - 1));
    return f;
  };
  for (int k = 0; k < 200 && hi - lo > 1e-17 * (1 + std::fabs(lo)); ++k) {
    const double mid = 0.5 * (lo + hi);
    if (F(mid) > 0)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

// Successive substitution from Wilson K-values; split false when it collapses to the feed.
inline TextbookResult textbookFlash(const FluidSpec& fluidSpec, double T, double P) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::size_t n = fluidSpec.z.size();
  std::vector<double> K(n), x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Compnent& c = fluidSpec.components[i];
    K[i] = c.pc / P * std::exp(5.373 * (1 + c.acentric) * (1 - c.tc / T));
  }
  TextbookResult r;
  r.zFeed = textbook::solve(m, mix, fluidSpec.z, T, P).z;
  for (int it = 0; it < 20000; ++it) {
    const double V = rachfordRice(fluidSpec.z, K);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = fluidSpec.z[i] / (1 + V * (K[i] - 1));
      y[i] = K[i] * x[i];
    }
    const textbook::State L = textbook::solve(m, mix, x, T, P);
    const textbook::State G = textbook::solve(m, mix, y, T, P);
    double change = 0, spread = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double lnK = L.lnPhi[i] - G.lnPhi[i];
      change = std::max(change, std::fabs(lnK - std::log(K[i])));
      K[i] = std::exp(lnK);
      spread = std::max(spread, std::fabs(lnK));
    }
    if (spread < 1e-4) return r;
    if (change < 1e-14) {
      r.split = V > 0 && V < 1;  // outside: a negative flash of a single-phase feed
      r.V = V;
      r.x = x;
      r.y = y;
      r.zL = L.z;
      r.zV = G.z;
      return r;
    }
  }
  return r;
}

// The smallest modified tangent-plane distance 1 - sum W over successive-substitution trials
// from every component nearly pure, for the phase x at T, P (negative: x is unstable).
inline double textbookMinimumTpd(const FluidSpec& fluidSpec, const std::vector<double>& x, double T,
                                 double P) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::size_t n = x.size();
  const std::vector<double> lnPhiX = textbook::solve(m, mix, x, T, P).lnPhi;
  double best = 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<double> W(n, 0.02 / (n - 1.0));
    W[k] = 0.98;
    double sum = 1;
    for (int it = 0; it < 3000; ++it) {
      std::vector<double> w(n);
      for (std::size_t i = 0; i < n; ++i) w[i] = W[i] / sum;
      const std::vector<double> lnPhiW = textbook::solve(m, mix, w, T, P).lnPhi;
      double change = 0, next = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double Wi = std::exp(std::log(x[i]) + lnPhiX[i] - lnPhiW[i]);
        change = std::max(change, std::fabs(std::log(Wi / W[i])));
        W[i] = Wi;
        next += Wi;
      }
      sum = next;
      if (change < 1e-12) break;
    }
    best = std::min(best, 1 - sum);
  }
  return best;
}

}  // namespace flashtest
