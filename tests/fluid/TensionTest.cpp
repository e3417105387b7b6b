// Sugden's parachor tension against the formula written out in cgs units.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "fluid/Tension.h"

namespace {

// Gas constant in J/(kmol K), so P/(zRT) comes out in kmol/m3.
constexpr double R = 8314.46261815324;

Charzation make(const std::vector<std::pair<const char*, double>>& parachors) {
  Charzation c("C", 0);
  for (const auto& [name, parachor] : parachors) {
    Compnent k;
    k.name.assign(name);
    k.mw = 100;
    k.parachor = parachor;
    c.addComponent(k);
  }
  return c;
}

Tank tankOf(Charzation& c, const std::vector<double>& moles) {
  Tank t("PHASE", &c);
  t.setMoles(moles.data(), 1);
  return t;
}

// Only the value matters to these tests; the second member is left null throughout.
Quantity q(double v) { return Quantity{v, nullptr}; }

// sigma [dyn/cm] = (sum P_i (x_i rho_L - y_i rho_V))^4 with molar densities in mol/cm3.
double plainSugden(const std::vector<double>& parL, const std::vector<double>& x,
                   const std::vector<double>& parV, const std::vector<double>& y, double T,
                   double P, double zL, double zV) {
  // 1 kmol/m3 is 1e-3 mol/cm3, which is why the factor is 1e-3; for example, 15e6 / (0.7 · R ·
  // 350) is about 7.36 kmol/m3, or 0.00736 mol/cm3.
  const double rhoL = P / (zL * R * T) * 1e-3, rhoV = P / (zV * R * T) * 1e-3;  // mol/cm3
  double nL = 0, nV = 0;
  for (double v : x) nL += v;
  for (double v : y) nV += v;
  double sum = 0;
  // Dividing by nL turns unnormalised moles into fractions, so gas moles {9, 1} count as {0.9,
  // 0.1}.
  for (std::size_t i = 0; i < x.size(); ++i) sum += parL[i] * x[i] / nL * rhoL;
  for (std::size_t i = 0; i < y.size(); ++i) sum -= parV[i] * y[i] / nV * rhoV;
  // 1 dyn/cm equals 1e-3 N/m.
  return std::pow(sum, 4) * 1e-3;  // dyn/cm to N/m
}

}  // namespace

TEST(Sugden, AgreesWithTheFormulaAndIgnoresPhaseOrder) {
  Charzation oilC = make({{"C1", 74.05}, {"C3", 151.9}, {"C10", 433.5}});
  // Each phase is weighed with its own characterization's parachors, so the two need not share
  // components.
  Charzation gasC = make({{"C1", 74.05}, {"CO2", 78}});  // another characterisation
  const Tank oil = tankOf(oilC, {0.3, 0.2, 0.5});
  const Tank gas = tankOf(gasC, {9, 1});  // not normalised
  Sugden sugden;
  const double T = 350, P = 15e6, zL = 0.7, zV = 0.85;
  const double sigma = sugden.computeTension(oil, gas, q(T), q(P), zL, zV);
  const double expected =
      plainSugden({74.05, 151.9, 433.5}, {0.3, 0.2, 0.5}, {74.05, 78}, {9, 1}, T, P, zL, zV);
  EXPECT_NEAR(sigma, expected, 1e-12 * expected);
  EXPECT_GT(sigma, 0);
  // Swapping the phases and their z only negates the sum, and the fourth power removes the sign,
  // so the result must match exactly.
  EXPECT_EQ(sugden.computeTension(gas, oil, q(T), q(P), zV, zL), sigma);

  // Equal phases have no tension.
  EXPECT_EQ(sugden.computeTension(oil, oil, q(T), q(P), zL, zL), 0);
}

TEST(Sugden, DegenerateInputsCannotBeComputed) {
  Charzation c = make({{"C1", 74}, {"C10", 433}});
  // -DBL_MAX is used as the marker for a parachor that was never given.
  Charzation missing = make({{"C1", 74}, {"X", -DBL_MAX}});  // a parachor never given
  const Tank a = tankOf(c, {1, 0}), b = tankOf(c, {0, 1});
  const Tank empty("E", &c), unbound("U", nullptr);
  const Tank noParachor = tankOf(missing, {0.5, 0.5});
  struct Case {
    const Tank *p1, *p2;
    double T, P, z1, z2;
  };
  Sugden sugden;
  for (const Case& k :
       {Case{&a, &b, 0, 1e6, 1, 1}, Case{&a, &b, 300, -1, 1, 1}, Case{&a, &b, 300, 1e6, 0, 1},
        Case{&a, &b, 300, 1e6, 1, -1}, Case{&empty, &b, 300, 1e6, 1, 1},
        Case{&a, &empty, 300, 1e6, 1, 1}, Case{&unbound, &b, 300, 1e6, 1, 1},
        Case{&a, &unbound, 300, 1e6, 1, 1}, Case{&a, &noParachor, 300, 1e6, 1, 1}}) {
    // Every case breaks one requirement: zero T, negative P, zero or negative z, an empty or
    // unbound phase, or a missing parachor. Each must return -DBL_MAX rather than a tension.
    EXPECT_EQ(sugden.computeTension(*k.p1, *k.p2, q(k.T), q(k.P), k.z1, k.z2), -DBL_MAX)
        << k.p1->name << " " << k.p2->name << " " << k.T << " " << k.P << " " << k.z1 << " "
        << k.z2;
  }
}

TEST(Sugden, DefaultModelsAreInstalledFresh) {
  ASSERT_TRUE(tensionModel);
  const Tension* before = tensionModel.get();
  installDefaultPropertyModels();
  // A new model object must replace the old one, not reuse it.
  EXPECT_NE(tensionModel.get(), before);
  EXPECT_NE(dynamic_cast<Sugden*>(tensionModel.get()), nullptr);
}
