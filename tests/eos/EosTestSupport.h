#pragma once
// Fixtures of the equation-of-state tests, and a plain textbook cubic written apart from the
// program's code (different parameterisation, Cardano's formula, the fugacity formula of the
// standard references) so that agreement means both are right.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "eos/A_2P_EOS.h"
#include "eos/EOSMembers.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"

namespace eostest {

inline constexpr double R = 8314.46261815324;  // J/(kmol K)
inline constexpr double bar = 1e5;              // Pa

struct PureData {
  const char* name;
  double mw, tc, pc, omega;
};

// Critical constants from the usual property tables.
inline constexpr PureData methane{"C1", 16.043, 190.56, 45.99 * bar, 0.0115};
inline constexpr PureData propane{"C3", 44.097, 369.83, 42.48 * bar, 0.1523};
inline constexpr PureData carbonDioxide{"CO2", 44.01, 304.13, 73.77 * bar, 0.2236};
inline constexpr PureData decane{"NC10", 142.285, 617.7, 21.1 * bar, 0.4923};
inline constexpr PureData eicosane{"C20", 282.55, 768.0, 11.6 * bar, 0.9069};

inline Compnent makeComponent(const PureData& d, double shift = 0, double aMod = 1,
                              double bMod = 1) {
  Compnent c;
  c.name.assign(d.name);
  c.mw = d.mw;
  c.tc = d.tc;
  c.pc = d.pc;
  c.acentric = d.omega;
  c.volumeShift = shift;
  c.aMod = aMod;
  c.bMod = bMod;
  return c;
}

enum class Kind { RK, SRK, ZJ, PR77, PR79, SW };

// The members that define parameters.
inline constexpr Kind workingKinds[] = {Kind::RK, Kind::SRK, Kind::PR77, Kind::PR79};

inline PtrTo<EOS> makeEOS(Kind kind) {
  switch (kind) {
    case Kind::RK: return DynPtr<EOS>(new RK_EOS());
    case Kind::SRK: return DynPtr<EOS>(new SRK_EOS());
    case Kind::ZJ: return DynPtr<EOS>(new ZJRK_EOS());
    case Kind::PR77: return DynPtr<EOS>(new PR77_EOS());
    case Kind::PR79: return DynPtr<EOS>(new PR79_EOS());
    case Kind::SW: return DynPtr<EOS>(new SW_EOS());
  }
  return {};
}

inline const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::RK: return "RK";
    case Kind::SRK: return "SRK";
    case Kind::ZJ: return "ZJ";
    case Kind::PR77: return "PR77";
    case Kind::PR79: return "PR79";
    case Kind::SW: return "SW";
  }
  return "?";
}

// A prepared characterisation of the given components under the given equation.
inline std::unique_ptr<Charzation> makeFluid(Kind kind, const std::vector<Compnent>& components) {
  auto fluid = std::make_unique<Charzation>(static_cast<int>(components.size()));
  for (const Compnent& c : components) fluid->addComponent(c);
  fluid->eosHandle = makeEOS(kind);
  ErrorList errors;
  fluid->prepare(&errors);
  return fluid;
}

// One phase of a characterisation at T, with the records and the message list it needs.
struct Phase {
  PtrTo<EOS_T_Parms> tParms;
  PtrTo<EOS_C_Parms> record;
  ErrorList errors;
  EOS* eos = nullptr;

  A_2P_EOS::C_Parms& cubic() { return static_cast<A_2P_EOS::C_Parms&>(*record); }
};

inline void openPhase(Phase& phase, Charzation& fluid, double T) {
  phase.eos = fluid.eos();
  phase.tParms = phase.eos->makeTParms(&fluid, T);
  phase.record = phase.eos->makeCParms(phase.tParms.get(), &phase.errors);
}

// Solves at P with x; returns the root code.
inline int solveAt(Phase& phase, const std::vector<double>& x, double P, int hint = 0,
                   int previous = 0) {
  phase.eos->setComposition(*phase.record, x.data());
  phase.eos->setPressure(*phase.record, P);
  int code = hint, cls = 0;
  phase.eos->solveZFactor(*phase.record, &code, &cls, previous);
  return code;
}

// ln phi including the volume-translation term.
inline std::vector<double> lnPhiOf(Phase& phase, std::size_t n) {
  std::vector<double> lnPhi(n);
  phase.eos->computeLnPhi(*phase.record, lnPhi.data());
  phase.eos->addVolumeShiftTerm(*phase.record, lnPhi.data(), 1);
  return lnPhi;
}

// ---------------------------------------------------------------------------------------------
// The textbook cubic: P = RT/(V - b) - a/(V^2 + u b V + w b^2), RK/SRK u = 1, w = 0; PR u = 2,
// w = -1; Peneloux translation V = V' - c.
namespace textbook {

struct Model {
  double u, w, omegaA, omegaB;
  Kind kind;
};

inline Model model(Kind kind) {
  if (kind == Kind::RK || kind == Kind::SRK) {
    const double k = std::cbrt(2.0) - 1;  // Redlich-Kwong critical constants in closed form
    return {1, 0, 1 / (9 * k), k / 3, kind};
  }
  // Peng-Robinson: eta = 1/(1 + cbrt(4 - sqrt 8) + cbrt(4 + sqrt 8)).
  const double s8 = std::sqrt(8.0);
  const double eta = 1 / (1 + std::cbrt(4 - s8) + std::cbrt(4 + s8));
  return {2, -1, 8 * (5 * eta + 1) / (49 - 37 * eta), eta / (eta + 3), kind};
}

inline double alpha(const Model& m, double Tr, double omega) {
  if (m.kind == Kind::RK) return 1 / std::sqrt(Tr);
  double k;
  if (m.kind == Kind::SRK)
    k = 0.480 + 1.574 * omega - 0.176 * omega * omega;
  else if (m.kind == Kind::PR79 && omega > 0.49)
    k = 0.379642 + 1.48503 * omega - 0.164423 * omega * omega + 0.016666 * std::pow(omega, 3);
  else
    k = 0.37464 + 1.54226 * omega - 0.26992 * omega * omega;
  const double s = 1 + k * (1 - std::sqrt(Tr));
  return s > 0 ? s * s : 0;
}

struct Mixture {
  std::vector<double> a, b, c;  // SI: Pa m6/kmol2, m3/kmol, m3/kmol
  std::vector<std::vector<double>> k;
};

inline Mixture parameters(const Model& m, const std::vector<Compnent>& comps, double T,
                          const std::vector<std::vector<double>>& kij = {}) {
  Mixture mix;
  const std::size_t n = comps.size();
  for (const Compnent& c : comps) {
    const double a = m.omegaA * c.aMod * R * R * c.tc * c.tc / c.pc * alpha(m, T / c.tc, c.acentric);
    const double b = m.omegaB * c.bMod * R * c.tc / c.pc;
    mix.a.push_back(a);
    mix.b.push_back(b);
    mix.c.push_back(c.volumeShift * b);
  }
  mix.k.assign(n, std::vector<double>(n, 0.0));
  if (!kij.empty()) mix.k = kij;
  return mix;
}

// Real roots of z^3 + a2 z^2 + a1 z + a0 by Cardano's formula, each polished by Newton steps.
inline std::vector<double> cubicRoots(double a2, double a1, double a0) {
  const double q = (3 * a1 - a2 * a2) / 9;
  const double r = (9 * a2 * a1 - 27 * a0 - 2 * a2 * a2 * a2) / 54;
  const double D = q * q * q + r * r;
  std::vector<double> z;
  if (D > 0) {
    const double s = std::cbrt(r + std::copysign(std::sqrt(D), r));
    const double t = s != 0 ? -q / s : 0;
    z.push_back(s + t - a2 / 3);
  } else {
    const double theta = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0));
    for (int k = 0; k < 3; ++k)
      z.push_back(2 * std::sqrt(-q) * std::cos((theta + 2 * std::numbers::pi * k) / 3) - a2 / 3);
  }
  for (double& x : z)
    for (int i = 0; i < 3; ++i) {
      const double f = ((x + a2) * x + a1) * x + a0;
      const double d = (3 * x + 2 * a2) * x + a1;
      if (d != 0) x -= f / d;
    }
  std::sort(z.begin(), z.end());
  return z;
}

struct State {
  double z;                   // translated Z-factor of the chosen root
  std::vector<double> lnPhi;  // translated
  double gibbs;               // sum x ln phi
};

// The phase at T, P, x. side: 0 lowest Gibbs energy, -1 smallest root, +1 largest root.
inline State solve(const Model& m, const Mixture& mix, const std::vector<double>& x, double T,
                   double P, int side = 0) {
  const std::size_t n = x.size();
  double a = 0, b = 0, c = 0;
  std::vector<double> sumA(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      sumA[i] += x[j] * std::sqrt(mix.a[i] * mix.a[j]) * (1 - mix.k[i][j]);
    a += x[i] * sumA[i];
    b += x[i] * mix.b[i];
    c += x[i] * mix.c[i];
  }
  const double A = a * P / (R * R * T * T);
  const double B = b * P / (R * T);
  const double u = m.u, w = m.w;
  std::vector<double> roots = cubicRoots(-(1 + B - u * B), A + w * B * B - u * B - u * B * B,
                                         -(A * B + w * B * B + w * B * B * B));
  roots.erase(std::remove_if(roots.begin(), roots.end(), [&](double z) { return z <= B; }),
              roots.end());
  const double d = std::sqrt(u * u - 4 * w);
  auto at = [&](double Z) {
    State s;
    s.z = Z - c * P / (R * T);
    s.gibbs = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double bi = mix.b[i] / b;
      const double lp = bi * (Z - 1) - std::log(Z - B) +
                        A / (B * d) * (bi - 2 * sumA[i] / a) *
                            std::log((2 * Z + B * (u + d)) / (2 * Z + B * (u - d))) -
                        mix.c[i] * P / (R * T);
      s.lnPhi.push_back(lp);
      s.gibbs += x[i] * lp;
    }
    return s;
  };
  State low = at(roots.front()), high = at(roots.back());
  if (side < 0) return low;
  if (side > 0) return high;
  return low.gibbs <= high.gibbs ? low : high;
}

// Vapour pressure of a pure component by successive substitution P <- P phiL/phiV, from any
// pressure where the cubic has two roots; NaN when it meets a pressure with one.
inline double vaporPressure(const Model& m, const Compnent& comp, double T, double P) {
  const Mixture mix = parameters(m, {comp}, T);
  for (int k = 0; k < 5000; ++k) {
    const State liquid = solve(m, mix, {1.0}, T, P, -1);
    const State vapour = solve(m, mix, {1.0}, T, P, +1);
    if (liquid.z == vapour.z) return std::numeric_limits<double>::quiet_NaN();
    const double ratio = std::exp(liquid.lnPhi[0] - vapour.lnPhi[0]);
    P *= ratio;
    if (std::fabs(ratio - 1) < 1e-14) break;
  }
  return P;
}

}  // namespace textbook

}  // namespace eostest
