#pragma once
// A plain textbook graded column over the textbook cubic of EosTestSupport.h, sharing no code
// with the program: the fugacities at an elevation h above the reference are
// f_i = f_i,ref e^(-M_i g h / (R T)); the state there is found by successive substitution,
// z_i = f_i / (phi_i P) with P the pressure that makes the z_i sum to one. The contact is a
// bisection in depth on P - Psat with the textbook saturation solver.

#include <cmath>
#include <vector>

#include "SaturationSupport.h"

namespace segtest {

using namespace sattest;

inline constexpr double g = 9.80665;  // m/s2

struct Graded {
  bool converged = false;
  double P = 0;  // [Pa]
  std::vector<double> z;
};

// ln f_i [ln Pa] of the phase z at T, P (side as textbook::solve).
inline std::vector<double> lnFugacities(const FluidSpec& fluidSpec, const std::vector<double>& z,
                                        double T, double P, int side = 0) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const textbook::State s = textbook::solve(m, mix, z, T, P, side);
  std::vector<double> lnf(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) lnf[i] = s.lnPhi[i] + std::log(z[i] * P);
  return lnf;
}

// The fully graded state h [m] above the reference fluidSpec.z at Pref; side picks the root.
inline Graded gradedState(const FluidSpec& fluidSpec, double T, double Pref, double h,
                          int side = 0) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::size_t n = fluidSpec.z.size();
  std::vector<double> lnf = lnFugacities(fluidSpec, fluidSpec.z, T, Pref, side);
  for (std::size_t i = 0; i < n; ++i) lnf[i] -= fluidSpec.components[i].mw * g * h / (R * T);
  Graded out;
  out.z = fluidSpec.z;
  out.P = Pref;
  for (int it = 0; it < 20000; ++it) {
    const textbook::State s = textbook::solve(m, mix, out.z, T, out.P, side);
    double P = 0;
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
      w[i] = std::exp(lnf[i] - s.lnPhi[i]);
      P += w[i];
    }
    double change = std::fabs(std::log(P / out.P));
    for (std::size_t i = 0; i < n; ++i) {
      const double zi = w[i] / P;
      change = std::max(change, std::fabs(zi - out.z[i]));
      out.z[i] = zi;
    }
    out.P = P;
    if (change < 1e-15) {
      out.converged = true;
      break;
    }
  }
  return out;
}

// A column of one component by the hydrostatic equation alone, dP/dh = -rho(P) g, with rho the
// textbook cubic's (translated) density on the given side (-1 liquid root, +1 vapour root):
// the height [m, upward] over which the pressure goes from Pref to P, integrated in pressure,
// h = -(1/g) times the integral from Pref to P of dP / rho, by Gauss-Legendre on 200 panels.
inline double hydrostaticHeight(const Compnent& c, double T, double Pref, double P, int side) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, {c}, T);
  // Five-point Gauss-Legendre nodes and weights on [-1, 1].
  const double x[] = {0, 0.5384693101056831, -0.5384693101056831, 0.906179845938664,
                      -0.906179845938664};
  const double w[] = {0.5688888888888889, 0.47862867049936647, 0.47862867049936647,
                      0.23692688505618908, 0.23692688505618908};
  const int panels = 200;
  const double width = (P - Pref) / panels;
  double integral = 0;
  for (int k = 0; k < panels; ++k) {
    const double mid = Pref + (k + 0.5) * width;
    for (int j = 0; j < 5; ++j) {
      const double p = mid + 0.5 * width * x[j];
      const double Z = textbook::solve(m, mix, {1.0}, T, p, side).z;
      integral += 0.5 * width * w[j] * Z * R * T / (c.mw * p);  // dP / rho
    }
  }
  return -integral / g;
}

// The textbook vapour pressure [Pa] of one component at T (NaN at or above its critical
// temperature).
inline double pureVaporPressure(const Compnent& c, double T) {
  // From Wilson's estimate, where the cubic has two roots.
  const double wilsonP = c.pc * std::exp(5.373 * (1 + c.acentric) * (1 - c.tc / T));
  return textbook::vaporPressure(textbook::model(Kind::PR79), c, T, wilsonP);
}

// The gas-oil contact of a column of one component sampled at Pref: the height [m, upward]
// above the sample at which the pressure reaches the vapour pressure, above a liquid sample and
// below a gas one.
inline double pureColumnContact(const Compnent& c, double T, double Pref) {
  const double Pv = pureVaporPressure(c, T);
  return hydrostaticHeight(c, T, Pref, Pv, Pref > Pv ? -1 : +1);
}

// P - Psat of the graded column h above the reference [Pa]; bubble: the saturation point is a
// bubble point (oil), else a dew point.
inline double undersaturation(const FluidSpec& fluidSpec, double T, double Pref, double h,
                              bool bubble) {
  const Graded state = gradedState(fluidSpec, T, Pref, h);
  FluidSpec graded = fluidSpec;
  graded.z = state.z;
  const double P0 = state.P * 0.9;
  const SatPoint sat = textbookSaturation(graded, T, P0, wilson(graded, T, P0), bubble);
  return state.P - sat.P;
}

// The elevation [m] above the reference of the contact inside [hLow, hHigh], where the sign of
// the undersaturation changes, to 1e-5 m.
inline double textbookContact(const FluidSpec& fluidSpec, double T, double Pref, double hLow,
                              double hHigh, bool bubble) {
  double fLow = undersaturation(fluidSpec, T, Pref, hLow, bubble);
  for (int it = 0; it < 100 && hHigh - hLow > 1e-5; ++it) {
    const double mid = (hLow + hHigh) / 2;
    const double f = undersaturation(fluidSpec, T, Pref, mid, bubble);
    if ((f > 0) == (fLow > 0)) {
      hLow = mid;
      fLow = f;
    } else {
      hHigh = mid;
    }
  }
  return (hLow + hHigh) / 2;
}

}  // namespace segtest
