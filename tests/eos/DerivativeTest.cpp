// Analytic pressure and composition derivatives of ln phi against central differences of
// computeLnPhi, for both roots, with and without interaction parameters and volume translation,
// for every working equation.

#include <gtest/gtest.h>

#include <cmath>

#include "EosTestSupport.h"

using namespace eostest;

namespace {

struct DerivativeCase {
  Kind kind;
  bool withBIPs;
  bool withShift;
  int side;  // -1 liquid-like root, +1 vapour-like root, 0 a one-root state
};

std::unique_ptr<Charzation> fourComponents(const DerivativeCase& dc) {
  const double s = dc.withShift ? 1 : 0;
  auto fluid = makeFluid(dc.kind, {makeComponent(methane, -0.154 * s),
                                   makeComponent(carbonDioxide, -0.04 * s),
                                   makeComponent(propane, 0.07 * s, 1.02, 0.99),
                                   makeComponent(decane, 0.12 * s)});
  if (dc.withBIPs) {
    fluid->setBIP(0, 1, 0.1);
    fluid->setBIP(0, 3, 0.05);
    fluid->setBIP(1, 2, 0.13);
    fluid->setBIP(1, 3, 0.11);
    fluid->setBIP(2, 3, -0.01);
  }
  return fluid;
}

const std::vector<double> feed = {0.4, 0.1, 0.2, 0.3};
constexpr double temperature = 300;

// A pressure where the cubic of the feed has two roots (side != 0), or a one-root state.
double pressureFor(Phase& phase, int side) {
  if (side == 0) return 400 * bar;
  for (double P = 2 * bar; P < 400 * bar; P *= 1.1)
    if (std::abs(solveAt(phase, feed, P, side)) == 2) return P;
  return 0;
}

std::vector<double> lnPhiAt(Phase& phase, const std::vector<double>& x, double P, int hint) {
  solveAt(phase, x, P, hint);
  std::vector<double> lnPhi(x.size());
  phase.eos->computeLnPhi(*phase.record, lnPhi.data());
  return lnPhi;
}

std::string describe(const DerivativeCase& dc) {
  return std::string(kindName(dc.kind)) + (dc.withBIPs ? " BIPs" : "") +
         (dc.withShift ? " shift" : "") +
         (dc.side < 0 ? " liquid root" : dc.side > 0 ? " vapour root" : " one root");
}

}  // namespace

TEST(Derivatives, MatchCentralDifferences) {
  std::vector<DerivativeCase> cases;
  for (Kind kind : workingKinds)
    for (bool bips : {false, true})
      for (bool shift : {false, true})
        for (int side : {-1, 1, 0}) cases.push_back({kind, bips, shift, side});

  constexpr std::size_t n = 4;
  // Central differences with these steps are good to about 1e-9; a slip in a formula is not.
  constexpr double h = 1e-5;
  constexpr double tolerance = 1e-7;
  for (const DerivativeCase& dc : cases) {
    SCOPED_TRACE(describe(dc));
    auto fluid = fourComponents(dc);
    Phase phase;
    openPhase(phase, *fluid, temperature);
    const double P = pressureFor(phase, dc.side);
    ASSERT_GT(P, 0) << "no two-root state found";
    const int code = solveAt(phase, feed, P, dc.side);
    if (dc.side != 0) {
      ASSERT_EQ(code, 2 * dc.side);
    }
    const int hint = code < 0 ? -1 : 1;

    // Pressure: d lnPhi / d ln P.
    std::vector<double> analytic = lnPhiAt(phase, feed, P, hint);
    phase.eos->computeDLnPhiDP(*phase.record, analytic.data(), false);
    const auto up = lnPhiAt(phase, feed, P * std::exp(h), hint);
    const auto down = lnPhiAt(phase, feed, P * std::exp(-h), hint);
    for (std::size_t i = 0; i < n; ++i) {
      const double numeric = (up[i] - down[i]) / (2 * h);
      EXPECT_NEAR(analytic[i], numeric, tolerance * std::max(1.0, std::fabs(numeric)))
          << "d/dlnP, component " << i;
    }
    // The subtracting form takes the same values off what is there.
    std::vector<double> ones(n, 1.0);
    lnPhiAt(phase, feed, P, hint);
    phase.eos->computeDLnPhiDP(*phase.record, ones.data(), true);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(ones[i], 1 - analytic[i], 1e-12);

    // Composition: N d lnPhi_i / d n_j at fixed T and P, one mole in all.
    lnPhiAt(phase, feed, P, hint);
    std::vector<double> packed(n * (n + 1) / 2);
    phase.eos->computeDLnPhiDN(*phase.record, packed.data());
    for (std::size_t j = 0; j < n; ++j) {
      auto shifted = [&](double dn) {
        std::vector<double> moles = feed;
        moles[j] += dn;
        double total = 0;
        for (double m : moles) total += m;
        for (double& m : moles) m /= total;
        return lnPhiAt(phase, moles, P, hint);
      };
      const auto plus = shifted(h), minus = shifted(-h);
      for (std::size_t i = 0; i < n; ++i) {
        const double numeric = (plus[i] - minus[i]) / (2 * h);
        const double value = i >= j ? packed[i * (i + 1) / 2 + j] : packed[j * (j + 1) / 2 + i];
        EXPECT_NEAR(value, numeric, tolerance * std::max(1.0, std::fabs(numeric)))
            << "d/dn, i " << i << ", j " << j;
      }
    }
  }
}
