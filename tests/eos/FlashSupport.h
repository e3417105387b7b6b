#pragma once
// Fixtures of the flash tests: reservoir fluids built from tabulated pure components, a cell
// over them, and a plain textbook flash (Wilson start, successive substitution, a bisected
// Rachford-Rice) over the textbook cubic of EosTestSupport.h, sharing no code with the program,
// with the tangent-plane test and the Gibbs-energy minimum over every split it finds.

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
inline constexpr PureData heptane{"NC7", 100.204, 540.2, 27.4 * bar, 0.3495};

struct FluidSpec {
  std::vector<Compnent> components;
  std::vector<double> z;
  std::vector<std::vector<double>> kij;  // empty: none
};

inline FluidSpec binary() {
  return {{makeComponent(methane), makeComponent(decane)}, {0.6, 0.4}, {}};
}

// A fluid of the components given, with the feed z (none given: to be set) and no interaction
// parameters.
inline FluidSpec fluidOf(std::initializer_list<PureData> components, std::vector<double> z = {}) {
  FluidSpec f;
  for (const PureData& d : components) f.components.push_back(makeComponent(d));
  f.z = std::move(z);
  return f;
}

// A binary of the light and the heavy component, the light one's share of the feed given, with
// their interaction parameter.
inline FluidSpec binaryFluid(const PureData& light, const PureData& heavy, double lightShare,
                             double kij = 0) {
  FluidSpec f = fluidOf({light, heavy}, {lightShare, 1 - lightShare});
  if (kij != 0) f.kij = {{0, kij}, {kij, 0}};
  return f;
}

// A volatile oil of nine components.
inline FluidSpec volatileOil() {
  return fluidOf({nitrogen, carbonDioxide, methane, ethane, propane, butane, hexane, decane,
                  eicosane},
                 {0.005, 0.02, 0.45, 0.08, 0.06, 0.05, 0.06, 0.15, 0.125});
}

inline FluidSpec gasCondensate() {
  FluidSpec f = volatileOil();
  f.z = {0.01, 0.03, 0.75, 0.08, 0.04, 0.03, 0.03, 0.02, 0.01};
  return f;
}

// The volatile oil (share 1) blended with the gas condensate (share 0).
inline FluidSpec oilGasBlend(double oilShare) {
  FluidSpec f = volatileOil();
  const FluidSpec gas = gasCondensate();
  for (std::size_t i = 0; i < f.z.size(); ++i)
    f.z[i] = oilShare * f.z[i] + (1 - oilShare) * gas.z[i];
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

// A black oil from methane to a C20+ lump, each fraction written with its own constants.
inline FluidSpec blackOil() {
  return fluidOf({{"Q01C1", 16.043, 190.56, 45.99 * bar, 0.0115},
                  {"Q02C2", 30.07, 305.32, 48.72 * bar, 0.0995},
                  {"Q03C3", 44.097, 369.83, 42.48 * bar, 0.1523},
                  {"Q04C4", 58.123, 425.12, 37.96 * bar, 0.2002},
                  {"Q05C5", 72.15, 469.7, 33.7 * bar, 0.2515},
                  {"Q06C6", 86.177, 507.6, 30.25 * bar, 0.3013},
                  {"Q07F1", 110.0, 575.0, 27.5 * bar, 0.40},
                  {"Q08F2", 155.0, 655.0, 21.5 * bar, 0.56},
                  {"Q09F3", 225.0, 735.0, 16.5 * bar, 0.76},
                  {"Q10F4", 420.0, 880.0, 10.5 * bar, 1.15}},
                 {0.3, 0.07, 0.05, 0.045, 0.035, 0.04, 0.13, 0.12, 0.11, 0.1});
}

// Carbon dioxide over a light oil, 0.12 between carbon dioxide and the rest: two liquids
// below about 295 K between 40 and 70 bar, with a liquid-liquid-vapour region beside them.
inline FluidSpec carbonDioxideOil() {
  FluidSpec f = fluidOf({{"Q01CO2", 44.01, 304.13, 73.77 * bar, 0.2236},
                         {"Q02C1", 16.043, 190.56, 45.99 * bar, 0.0115},
                         {"Q03C3", 44.097, 369.83, 42.48 * bar, 0.1523},
                         {"Q04F2", 155.0, 655.0, 21.5 * bar, 0.56},
                         {"Q05F3", 225.0, 735.0, 16.5 * bar, 0.76}},
                        {0.85, 0.05, 0.02, 0.03, 0.05});
  f.kij.assign(5, std::vector<double>(5, 0.0));
  for (std::size_t j = 1; j < 5; ++j) f.kij[0][j] = f.kij[j][0] = 0.12;
  return f;
}

// The same system with less carbon dioxide, whose liquid-liquid-vapour region is a sliver.
inline FluidSpec leanCarbonDioxideOil() {
  FluidSpec f = carbonDioxideOil();
  f.z = {0.55, 0.1, 0.05, 0.12, 0.18};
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

// Wilson's K-values at T, P.
inline std::vector<double> wilsonK(const FluidSpec& fluidSpec, double T, double P) {
  std::vector<double> K;
  for (const Compnent& c : fluidSpec.components)
    K.push_back(c.pc / P * std::exp(5.373 * (1 + c.acentric) * (1 - c.tc / T)));
  return K;
}

struct Substitution {
  bool converged = false;  // false also when it collapsed to the feed
  double V = 0;
  std::vector<double> x, y;
  textbook::State liquid{}, vapour{};
  std::vector<double> K;  // the last K-values
};

// Successive substitution ln K = ln phi(x) - ln phi(y) from K, with a bisected Rachford-Rice,
// until ln K moves by less than tolerance, in at most iterations steps; not converged when ln K
// collapses to within 1e-4 of 0.
inline Substitution substitute(const FluidSpec& fluidSpec, std::vector<double> K, double T,
                               double P, int iterations = 20000, double tolerance = 1e-13) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::size_t n = fluidSpec.z.size();
  std::vector<double> x(n), y(n);
  Substitution r;
  for (int it = 0; it < iterations; ++it) {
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
    if (change < tolerance) return {true, V, x, y, L, G, K};
  }
  r.K = K;
  return r;
}

// Successive substitution from Wilson K-values; split false when it collapses to the feed.
inline TextbookResult textbookFlash(const FluidSpec& fluidSpec, double T, double P) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  TextbookResult r;
  r.zFeed = textbook::solve(m, mix, fluidSpec.z, T, P).z;
  const Substitution s = substitute(fluidSpec, wilsonK(fluidSpec, T, P), T, P);
  if (!s.converged) return r;
  r.split = s.V > 0 && s.V < 1;  // outside: a negative flash of a single-phase feed
  r.V = s.V;
  r.x = s.x;
  r.y = s.y;
  r.zL = s.liquid.z;
  r.zV = s.vapour.z;
  return r;
}

// Successive substitution of the trial amounts W of a tangent-plane test from their start, to a
// stationary point (ln W changing by less than 1e-12) or for at most iterations steps; d holds
// ln x + ln phi(x) of the tested phase. Returns the sum of W there.
inline double solveTrial(const textbook::Model& m, const textbook::Mixture& mix,
                         const std::vector<double>& d, std::vector<double>& W, double T, double P,
                         int iterations = 3000) {
  const std::size_t n = W.size();
  double sum = 0;
  for (const double Wi : W) sum += Wi;
  std::vector<double> w(n);
  for (int it = 0; it < iterations; ++it) {
    for (std::size_t i = 0; i < n; ++i) w[i] = W[i] / sum;
    const std::vector<double> lnPhiW = textbook::solve(m, mix, w, T, P).lnPhi;
    double change = 0, next = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double Wi = std::exp(d[i] - lnPhiW[i]);
      change = std::max(change, std::fabs(std::log(Wi / W[i])));
      W[i] = Wi;
      next += Wi;
    }
    sum = next;
    if (change < 1e-12) break;
  }
  return sum;
}

// ln x + ln phi(x) of the phase x at T, P.
inline std::vector<double> fugacityLogs(const textbook::Model& m, const textbook::Mixture& mix,
                                        const std::vector<double>& x, double T, double P) {
  std::vector<double> d = textbook::solve(m, mix, x, T, P).lnPhi;
  for (std::size_t i = 0; i < x.size(); ++i) d[i] += std::log(x[i]);
  return d;
}

// A start of every component nearly pure.
inline std::vector<std::vector<double>> nearlyPureStarts(std::size_t n) {
  std::vector<std::vector<double>> starts;
  for (std::size_t k = 0; k < n; ++k) {
    starts.emplace_back(n, 0.02 / (n - 1.0));
    starts.back()[k] = 0.98;
  }
  return starts;
}

// The smallest modified tangent-plane distance 1 - sum W over successive-substitution trials
// from every component nearly pure, for the phase x at T, P (negative: x is unstable).
inline double textbookMinimumTpd(const FluidSpec& fluidSpec, const std::vector<double>& x, double T,
                                 double P) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::vector<double> d = fugacityLogs(m, mix, x, T, P);
  double best = 0;
  for (std::vector<double> W : nearlyPureStarts(x.size()))
    best = std::min(best, 1 - solveTrial(m, mix, d, W, T, P));
  return best;
}

// ---------------------------------------------------------------------------------------------
// The Gibbs-energy minimum of the textbook cubic: a full tangent-plane test of the feed (trials
// from Wilson K-values both ways and their cube roots, and every component nearly pure), a
// successive-substitution flash from every negative stationary point and from Wilson K-values,
// the split of lowest Gibbs energy, and the same test of that split's liquid for a third phase
// (with the splits its negative stationary points suggest, so that the split is the lowest of
// two phases where three exist).

struct StationaryPoint {
  std::vector<double> w;
  double tpd = 0;  // RT per mole of trial
};

// The distinct non-trivial stationary points of the tangent-plane distance of phase x.
inline std::vector<StationaryPoint> textbookStationaryPoints(const FluidSpec& fluidSpec,
                                                             const std::vector<double>& x,
                                                             double T, double P) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::size_t n = x.size();
  const std::vector<double> d = fugacityLogs(m, mix, x, T, P);
  std::vector<std::vector<double>> starts = nearlyPureStarts(n);
  const std::vector<double> K = wilsonK(fluidSpec, T, P);
  for (const double power : {1.0, -1.0, 1.0 / 3, -1.0 / 3}) {
    std::vector<double> W(n);
    for (std::size_t i = 0; i < n; ++i) W[i] = x[i] * std::pow(K[i], power);
    starts.push_back(W);
  }
  std::vector<StationaryPoint> points;
  for (std::vector<double> W : starts) {
    const double sum = solveTrial(m, mix, d, W, T, P);
    std::vector<double> w(n);
    double fromX = 0;
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = W[i] / sum;
      fromX = std::max(fromX, std::fabs(std::log(w[i] / x[i])));
    }
    if (fromX < 1e-4) continue;  // the trivial solution
    bool known = false;
    for (const StationaryPoint& p : points) {
      double apart = 0;
      for (std::size_t i = 0; i < n; ++i)
        apart = std::max(apart, std::fabs(std::log(w[i] / p.w[i])));
      known = known || apart < 1e-6;
    }
    if (!known) points.push_back({w, -std::log(sum)});
  }
  return points;
}

// g = sum x (ln x + ln phi) of the phase x, its root of lower Gibbs energy [RT per mole, less
// ln P].
inline double textbookGibbs(const textbook::Model& m, const textbook::Mixture& mix,
                            const std::vector<double>& x, double T, double P) {
  const std::vector<double> d = fugacityLogs(m, mix, x, T, P);
  double g = 0;
  for (std::size_t i = 0; i < x.size(); ++i) g += x[i] * d[i];
  return g;
}

struct TextbookSplit {
  bool found = false;
  double V = 0;              // the less dense phase's fraction
  std::vector<double> x, y;  // the denser and the less dense phase
  double gibbs = 0;          // (1 - V) g(x) + V g(y) [RT per mole of feed]
};

// The split that substitution reaches from K; found when it converges with 0 < V < 1. The phase
// of lower mass density is the vapour (the lighter liquid of two liquids).
inline TextbookSplit textbookSplitFrom(const FluidSpec& fluidSpec, const std::vector<double>& K,
                                       double T, double P) {
  const Substitution s = substitute(fluidSpec, K, T, P);
  TextbookSplit r;
  if (!s.converged || !(s.V > 0 && s.V < 1)) return r;
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    mx += s.x[i] * fluidSpec.components[i].mw;
    my += s.y[i] * fluidSpec.components[i].mw;
  }
  const bool swap = mx / s.liquid.z < my / s.vapour.z;
  r.found = true;
  r.V = swap ? 1 - s.V : s.V;
  r.x = swap ? s.y : s.x;
  r.y = swap ? s.x : s.y;
  r.gibbs = (1 - s.V) * textbookGibbs(m, mix, s.x, T, P) + s.V * textbookGibbs(m, mix, s.y, T, P);
  return r;
}

struct TextbookEquilibrium {
  // 1 or 2 phases; 3 when the two-phase minimum is itself unstable; 0 when the feed is unstable
  // but no start reached a split (unresolved).
  int phases = 1;
  TextbookSplit split;   // the two-phase minimum, when found
  double feedGibbs = 0;  // g of the feed as one phase [RT per mole]
  double feedTpd = 0;    // the feed's most negative tangent-plane distance, else 0
};

inline TextbookEquilibrium textbookEquilibrium(const FluidSpec& fluidSpec, double T, double P) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::vector<double>& z = fluidSpec.z;
  TextbookEquilibrium e;
  e.feedGibbs = textbookGibbs(m, mix, z, T, P);
  std::vector<std::vector<double>> starts;
  for (const StationaryPoint& p : textbookStationaryPoints(fluidSpec, z, T, P)) {
    e.feedTpd = std::min(e.feedTpd, p.tpd);
    if (p.tpd >= 0) continue;
    std::vector<double> K(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) K[i] = p.w[i] / z[i];
    starts.push_back(K);
  }
  if (starts.empty()) return e;
  starts.push_back(wilsonK(fluidSpec, T, P));
  for (const std::vector<double>& K : starts) {
    const TextbookSplit s = textbookSplitFrom(fluidSpec, K, T, P);
    if (s.found && s.gibbs < e.feedGibbs && (!e.split.found || s.gibbs < e.split.gibbs))
      e.split = s;
  }
  if (!e.split.found) {
    e.phases = 0;
    return e;
  }
  // A split whose phase is unstable need not be the lowest of two phases: the splits of that
  // phase and of the other against each negative stationary point are tried, until none is
  // lower. Where one still is unstable, a third phase exists.
  for (int round = 0; round < 20; ++round) {
    e.phases = 2;
    bool lowered = false;
    for (const StationaryPoint& p : textbookStationaryPoints(fluidSpec, e.split.x, T, P)) {
      if (!(p.tpd < -1e-8)) continue;
      e.phases = 3;
      std::vector<double> withDenser(z.size()), withLighter(z.size());
      for (std::size_t i = 0; i < z.size(); ++i) {
        withDenser[i] = p.w[i] / e.split.x[i];
        withLighter[i] = e.split.y[i] / p.w[i];
      }
      for (const std::vector<double>& K : {withDenser, withLighter}) {
        const TextbookSplit s = textbookSplitFrom(fluidSpec, K, T, P);
        if (s.found && s.gibbs < e.split.gibbs - 1e-10 * std::fabs(e.split.gibbs)) {
          e.split = s;
          lowered = true;
        }
      }
      if (lowered) break;
    }
    if (!lowered) break;
  }
  return e;
}

}  // namespace flashtest
