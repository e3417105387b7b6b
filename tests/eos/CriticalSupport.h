#pragma once
// The textbook critical point of a mixture over the textbook cubic of EosTestSupport.h, sharing
// no code with the program: Michelsen's criticality conditions in temperature and volume, with
// analytic composition derivatives of ln f and the cubic form by a central difference of the
// analytic quadratic form.

#include <algorithm>
#include <cmath>
#include <vector>

#include "FlashSupport.h"

namespace crittest {

using namespace flashtest;

// Michelsen's criticality conditions in (T, V) for one kmol of feed z.
struct Critical {
  bool converged = false;
  double T = 0, P = 0, V = 0;
};

class CriticalSolver {
public:
  explicit CriticalSolver(const FluidSpec& fluidSpec)
      : fluidSpec(fluidSpec), m(textbook::model(Kind::PR79)), n(fluidSpec.z.size()) {
    d1 = (m.u + std::sqrt(m.u * m.u - 4 * m.w)) / 2;
    d2 = (m.u - std::sqrt(m.u * m.u - 4 * m.w)) / 2;
  }

  // From a start near the answer.
  Critical solve(double T0, double V0) const {
    double x[2] = {std::log(T0), std::log(V0)};
    Critical out;
    for (int it = 0; it < 100; ++it) {
      double f[2];
      residuals(x, f);
      double J[2][2];
      for (int k = 0; k < 2; ++k) {
        double xp[2] = {x[0], x[1]}, xm[2] = {x[0], x[1]}, fp[2], fm[2];
        const double h = 1e-6;
        xp[k] += h;
        xm[k] -= h;
        residuals(xp, fp);
        residuals(xm, fm);
        J[0][k] = (fp[0] - fm[0]) / (2 * h);
        J[1][k] = (fp[1] - fm[1]) / (2 * h);
      }
      const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
      if (det == 0) break;
      double dx0 = -(f[0] * J[1][1] - f[1] * J[0][1]) / det;
      double dx1 = -(J[0][0] * f[1] - J[1][0] * f[0]) / det;
      const double scale = std::max({std::fabs(dx0) / 0.1, std::fabs(dx1) / 0.1, 1.0});
      dx0 /= scale;
      dx1 /= scale;
      x[0] += dx0;
      x[1] += dx1;
      // The cubic form is a central difference: steps settle at its rounding, far below the
      // tolerances the tests ask for.
      if (std::fabs(dx0) < 1e-11 && std::fabs(dx1) < 1e-11) {
        out.converged = true;
        break;
      }
    }
    out.T = std::exp(x[0]);
    out.V = std::exp(x[1]);
    out.P = pressure(out.T, out.V);
    return out;
  }

  double pressure(double T, double V) const {
    const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
    double D = 0, B = 0;
    for (std::size_t i = 0; i < n; ++i) {
      B += fluidSpec.z[i] * mix.b[i];
      for (std::size_t j = 0; j < n; ++j) D += fluidSpec.z[i] * fluidSpec.z[j] * aij(mix, i, j);
    }
    return R * T / (V - B) - D / ((V + d1 * B) * (V + d2 * B));
  }

private:
  static double aij(const textbook::Mixture& mix, std::size_t i, std::size_t j) {
    return std::sqrt(mix.a[i] * mix.a[j]) * (1 - mix.k[i][j]);
  }

  // Q_ij = d ln f_i / d n_j at T, V (Michelsen and Mollerup's residual Helmholtz energy).
  std::vector<std::vector<double>> qMatrix(const textbook::Mixture& mix,
                                           const std::vector<double>& nv, double T,
                                           double V) const {
    double B = 0, D = 0;
    std::vector<double> Di(n, 0.0);
    double N = 0;
    for (std::size_t i = 0; i < n; ++i) {
      N += nv[i];
      B += nv[i] * mix.b[i];
      for (std::size_t j = 0; j < n; ++j) Di[i] += 2 * nv[j] * aij(mix, i, j);
    }
    for (std::size_t i = 0; i < n; ++i) D += nv[i] * Di[i] / 2;
    const double gB = -1 / (V - B), gBB = -1 / ((V - B) * (V - B));
    const double e1 = V + d1 * B, e2 = V + d2 * B;
    const double f = std::log(e1 / e2) / (R * B * (d1 - d2));
    const double fV = -1 / (R * e1 * e2);
    const double fB = -(f + V * fV) / B;
    const double fVV = (1 / (e2 * e2) - 1 / (e1 * e1)) / (R * B * (d1 - d2));
    const double fVB = -(2 * fV + fVV * V) / B;
    const double fBB = -(2 * fB + fVB * V) / B;
    std::vector<std::vector<double>> Q(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        const double Bi = mix.b[i], Bj = mix.b[j];
        Q[i][j] = (i == j ? 1 / nv[i] : 0.0) - N * gBB * Bi * Bj - gB * (Bi + Bj) -
                  f * 2 * aij(mix, i, j) / T - fB * (Bi * Di[j] + Bj * Di[i]) / T -
                  D * fBB * Bi * Bj / T;
      }
    return Q;
  }

  // Smallest eigenvalue and its vector of a symmetric matrix, by Jacobi rotations.
  static double smallestEigen(std::vector<std::vector<double>> A, std::vector<double>& vec) {
    const std::size_t k = A.size();
    std::vector<std::vector<double>> E(k, std::vector<double>(k, 0.0));
    for (std::size_t i = 0; i < k; ++i) E[i][i] = 1;
    for (int sweep = 0; sweep < 100; ++sweep) {
      double off = 0;
      for (std::size_t p = 0; p < k; ++p)
        for (std::size_t q = p + 1; q < k; ++q) off += A[p][q] * A[p][q];
      if (off < 1e-40) break;
      for (std::size_t p = 0; p < k; ++p)
        for (std::size_t q = p + 1; q < k; ++q) {
          if (A[p][q] == 0) continue;
          const double theta = (A[q][q] - A[p][p]) / (2 * A[p][q]);
          const double t = std::copysign(1.0, theta) /
                           (std::fabs(theta) + std::sqrt(theta * theta + 1));
          const double c = 1 / std::sqrt(t * t + 1), s = t * c;
          for (std::size_t r = 0; r < k; ++r) {
            const double arp = A[r][p], arq = A[r][q];
            A[r][p] = c * arp - s * arq;
            A[r][q] = s * arp + c * arq;
          }
          for (std::size_t r = 0; r < k; ++r) {
            const double apr = A[p][r], aqr = A[q][r];
            A[p][r] = c * apr - s * aqr;
            A[q][r] = s * apr + c * aqr;
          }
          for (std::size_t r = 0; r < k; ++r) {
            const double erp = E[r][p], erq = E[r][q];
            E[r][p] = c * erp - s * erq;
            E[r][q] = s * erp + c * erq;
          }
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < k; ++i)
      if (A[i][i] < A[best][best]) best = i;
    vec.assign(k, 0.0);
    for (std::size_t r = 0; r < k; ++r) vec[r] = E[r][best];
    return A[best][best];
  }

  // The smallest eigenvalue of the scaled matrix sqrt(z_i z_j) Q_ij, and the cubic form along
  // its eigenvector.
  void residuals(const double* x, double* f) const {
    const double T = std::exp(x[0]), V = std::exp(x[1]);
    const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
    std::vector<std::vector<double>> Q = qMatrix(mix, fluidSpec.z, T, V);
    std::vector<std::vector<double>> S = Q;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) S[i][j] *= std::sqrt(fluidSpec.z[i] * fluidSpec.z[j]);
    std::vector<double> u;
    f[0] = smallestEigen(S, u);
    std::vector<double> dn(n);
    for (std::size_t i = 0; i < n; ++i) dn[i] = std::sqrt(fluidSpec.z[i]) * u[i];
    const double h = 1e-5;
    auto form = [&](double s) {
      std::vector<double> nv = fluidSpec.z;
      for (std::size_t i = 0; i < n; ++i) nv[i] += s * dn[i];
      const auto Qs = qMatrix(mix, nv, T, V);
      double sum = 0;
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) sum += dn[i] * Qs[i][j] * dn[j];
      return sum;
    };
    f[1] = (form(h) - form(-h)) / (2 * h);
  }

  FluidSpec fluidSpec;
  textbook::Model m;
  std::size_t n;
  double d1, d2;
};

// The textbook critical point of the feed, from a start at T0 and a volume a little above the
// covolume, where Michelsen's conditions converge for the test fluids.
inline Critical textbookCritical(const FluidSpec& fluidSpec, double T0) {
  const textbook::Mixture mix =
      textbook::parameters(textbook::model(Kind::PR79), fluidSpec.components, T0, fluidSpec.kij);
  double b = 0;
  for (std::size_t i = 0; i < fluidSpec.z.size(); ++i) b += fluidSpec.z[i] * mix.b[i];
  return CriticalSolver(fluidSpec).solve(T0, 3.95 * b);
}

}  // namespace crittest
