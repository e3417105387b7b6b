#pragma once
// A plain textbook saturation-point solver over the textbook cubic of EosTestSupport.h,
// sharing no code with the program: at a trial pressure, successive substitution on the
// incipient phase's composition; secant steps on ln P then drive the sum condition
// (sum z K = 1 at a bubble point, sum z / K = 1 at a dew point) to zero.

#include <cmath>
#include <vector>

#include "FlashSupport.h"

namespace sattest {

using namespace flashtest;

struct SatPoint {
  bool converged = false;
  double P = 0;                   // [Pa]
  std::vector<double> incipient;  // mole fractions of the phase of zero amount
};

// bubble: the feed is the liquid and the incipient phase a vapour; else the feed is the vapour.
// P0 and K0 start the iteration (any pressure near the answer and K-values pointing the right
// way).
inline SatPoint textbookSaturation(const FluidSpec& fluidSpec, double T, double P0,
                                   std::vector<double> K, bool bubble) {
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::vector<double>& z = fluidSpec.z;
  const std::size_t n = z.size();
  std::vector<double> w(n);
  // ln of the sum condition at P after the incipient phase has settled there.
  auto residual = [&](double P) {
    double sum = 0;
    for (int inner = 0; inner < 500; ++inner) {
      sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        w[i] = bubble ? z[i] * K[i] : z[i] / K[i];
        sum += w[i];
      }
      for (double& v : w) v /= sum;
      const textbook::State feed = textbook::solve(m, mix, z, T, P, bubble ? -1 : +1);
      const textbook::State trial = textbook::solve(m, mix, w, T, P, bubble ? +1 : -1);
      double change = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double k = bubble ? std::exp(feed.lnPhi[i] - trial.lnPhi[i])
                                : std::exp(trial.lnPhi[i] - feed.lnPhi[i]);
        change = std::max(change, std::fabs(std::log(k / K[i])));
        K[i] = k;
      }
      if (change < 1e-15) break;
    }
    sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bubble ? z[i] * K[i] : z[i] / K[i];
    return std::log(sum);
  };
  SatPoint out;
  // Secant steps on ln P, the first from the ideal-solution slope.
  double x0 = std::log(P0), f0 = residual(P0);
  double x1 = x0 + (bubble ? f0 : -f0);
  for (int it = 0; it < 200; ++it) {
    const double f1 = residual(std::exp(x1));
    if (f1 == f0) break;
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    x0 = x1;
    f0 = f1;
    x1 = x2;
    if (std::fabs(x1 - x0) < 1e-14) {
      out.converged = std::fabs(f1) < 1e-12;
      break;
    }
  }
  out.P = std::exp(x1);
  residual(out.P);
  out.incipient = w;
  return out;
}

// Wilson's K-values at T and P.
inline std::vector<double> wilson(const FluidSpec& fluidSpec, double T, double P) {
  std::vector<double> K;
  for (const Compnent& c : fluidSpec.components)
    K.push_back(c.pc / P * std::exp(5.373 * (1 + c.acentric) * (1 - c.tc / T)));
  return K;
}

}  // namespace sattest
