/*
 * Computes critical temperature, pressure, volume and molecular weight of a petroleum fraction
 * from its boiling point in °R and its specific gravity. referenceAlkane first builds the n-alkane
 * reference at that boiling point, solving ln MW0 by bisection. twuFraction then corrects each
 * reference property by a squared (1+2f)/(1-2f) factor driven by the gap between the fraction's
 * gravity and the reference gravity. Results stay in °R, psia and ft3/lbmol, and the constants
 * convert them for comparison with SI values.
 */
#pragma once
// A plain implementation of the published Twu (1984) relations in °R, psia and ft3/lbmol, kept
// apart from the program's own so tests can check it against independent arithmetic.

#include <cmath>

namespace plain {

// Multiplying kelvin by 1.8 gives rankine.
constexpr double kelvinToRankine = 1.8;
// Pascals per psia, about 6894.76.
constexpr double psiaToPa = 1.0 / 0.0001450377377302092;
// Multiplying ft3/lbmol by this gives m3/kmol, about 0.0624 per unit.
constexpr double ft3PerLbmolToM3PerKmol = 1.0 / 16.01846337396014;


struct TwuReference {
  double tb, alpha, tc0, sg0, pc0, vc0, lnMW0;
};

// Takes theta = ln MW0 and gives the reference alkane's boiling point in °R.
inline double referenceTbOf(double theta) {
  return std::exp(5.71419 + 2.71579 * theta - 0.28659 * theta * theta - 39.8544 / theta -
                  0.122488 / (theta * theta)) -
         24.7522 * theta + 35.3155 * theta * theta;
}

inline TwuReference referenceAlkane(double tbRankine) {
  TwuReference r{};
  r.tb = tbRankine;
  const double tb = tbRankine;
  r.tc0 = tb / (0.533272 + 1.91017e-4 * tb + 7.79681e-8 * tb * tb - 2.84376e-11 * tb * tb * tb +
                9.59468e27 / std::pow(tb, 13));
  // Positive only while tc0 exceeds tb, which the fractional powers of a below rely on.
  r.alpha = 1.0 - tb / r.tc0;
  const double a = r.alpha;
  r.sg0 = 0.843593 - 0.128624 * a - 3.36159 * std::pow(a, 3) - 13749.5 * std::pow(a, 12);
  r.pc0 = std::pow(3.83354 + 1.19629 * std::sqrt(a) + 34.8888 * a + 36.1952 * a * a +
                       104.193 * std::pow(a, 4),
                   2);
  r.vc0 = std::pow(0.580131 + 0.505839 * a + 1.56436 * std::pow(a, 3) + 9481.7 * std::pow(a, 14),
                   -8);
  // Bisection on ln MW0 for the boiling point.
  double lo = 1.0, hi = 10.0;
  // Assumes referenceTbOf rises across [1, 10]; 200 halvings shrink the 9-wide bracket far below
  // double precision.
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (referenceTbOf(mid) < tb ? lo : hi) = mid;
  }
  r.lnMW0 = 0.5 * (lo + hi);
  return r;
}

struct TwuFraction {
  double mw, tc, pc, vc;
};

// When sg equals the reference sg0, every d and f is zero and each factor is 1, giving mw =
// exp(lnMW0) and the reference criticals.
inline TwuFraction twuFraction(double tbRankine, double sg) {
  const TwuReference r = referenceAlkane(tbRankine);
  const double s = 1.0 / std::sqrt(tbRankine);
  const double dT = std::exp(5.0 * (r.sg0 - sg)) - 1.0;
  const double fT = dT * (-0.362456 * s + (0.0398285 - 0.948125 * s) * dT);
  const double tc = r.tc0 * std::pow((1 + 2 * fT) / (1 - 2 * fT), 2);
  const double dV = std::exp(4.0 * (r.sg0 * r.sg0 - sg * sg)) - 1.0;
  const double fV = dV * (0.46659 * s + (-0.182421 + 3.01721 * s) * dV);
  const double vc = r.vc0 * std::pow((1 + 2 * fV) / (1 - 2 * fV), 2);
  const double dP = std::exp(0.5 * (r.sg0 - sg)) - 1.0;
  const double fP = dP * ((2.53262 - 46.1955 * s - 0.00127885 * tbRankine) +
                          (-11.4277 + 252.14 * s + 0.00230535 * tbRankine) * dP);
  // Pc also follows the Tc and Vc corrections through the ratios tc/tc0 and vc0/vc.
  const double pc = r.pc0 * (tc / r.tc0) * (r.vc0 / vc) * std::pow((1 + 2 * fP) / (1 - 2 * fP), 2);
  const double dM = std::exp(5.0 * (r.sg0 - sg)) - 1.0;
  const double fM = dM * (std::fabs(0.012342 - 0.328086 * s) + (-0.0175691 + 0.193168 * s) * dM);
  const double mw = std::exp(r.lnMW0 * std::pow((1 + 2 * fM) / (1 - 2 * fM), 2));
  return {mw, tc, pc, vc};
}

}  // namespace plain
