// The cell's remaining calculations: vapour pressure and the one-component saturation path, the
// search's failure on a fluid that never splits, convergence pressure, the two critical
// temperature estimates, the Gibbs and tangent-distance tables and the K-value flash, each
// against hand or independent (textbook) values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "PVTCellFixture.h"
#include "SaturationSupport.h"
#include "base/File.h"
#include "base/Writer.h"
#include "eos/EOSolver.h"

using namespace celltest;

namespace {

std::vector<std::string> messageTexts(const ErrorList& list) {
  std::vector<std::string> out;
  for (const auto& m : list.messages) out.push_back(m->text);
  return out;
}

double textbookVaporPressure(const Compnent& c, double T) {
  using namespace eostest;
  return textbook::vaporPressure(textbook::model(Kind::PR79), c, T, 0.5 * c.pc * T / c.tc);
}

// A table written to the standard-output set of a writer of its own.
struct Capture {
  std::stringbuf text;
  OutFile file{&text};
  ErrorCounts counts;
  Writer writer{&counts, nullptr, &file};

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(text.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vapour pressure

TEST(CellVaporPressure, PureComponentBelowAndAboveItsCriticalTemperature) {
  CellFixture f;
  f.setFeed({0, 1, 0});  // propane alone
  f.cell.temperature.value = 300;
  f.cell.pressure.value = 1e5;  // approached from below
  f.cell.vaporPressure();
  const double reference = textbookVaporPressure(f.fluid->components[1], 300);
  EXPECT_NEAR(f.cell.pressure.value / reference, 1, 1e-7);
  EXPECT_EQ(f.cell.phaseState, 2);
  EXPECT_EQ(f.cell.vapour.fraction, 1);
  EXPECT_EQ(f.cell.liquid.fraction, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.cell.K[i], 1);
    EXPECT_NEAR(f.nfl->moles[i], f.feed->moles[i], 1e-15);
    EXPECT_NEAR(f.nfv->moles[i], f.feed->moles[i], 1e-15);
  }
  EXPECT_LT(f.cell.liquid.zFactor, f.cell.vapour.zFactor);

  f.cell.temperature.value = 400;  // above propane's critical temperature
  f.cell.vaporPressure();
  EXPECT_EQ(f.cell.phaseState, 0);
  EXPECT_EQ(f.cell.vapour.rootCode, 1);
  EXPECT_EQ(f.cell.liquid.rootCode, -1);
}

// A feed of one present component is never split: the saturation and dew-point searches take
// the vapour pressure, on the liquid and the vapour side.
TEST(Saturation, OneComponentTakesTheVaporPressurePath) {
  for (const int kind : {+1, -1}) {
    CellFixture f;
    f.setFeed({0, 1, 0});
    f.cell.temperature.value = 300;
    f.cell.pressure.value = 50e5;
    EXPECT_TRUE(f.cell.saturationPressure(kind));
    const double reference = textbookVaporPressure(f.fluid->components[1], 300);
    EXPECT_NEAR(f.cell.pressure.value / reference, 1, 1e-7);
    EXPECT_EQ(f.cell.vapour.fraction, kind > 0 ? 0 : 1);
    EXPECT_EQ(std::abs(f.cell.overall.rootCode), 2);
  }
}

TEST(Saturation, SinglePhaseAtEveryPressure) {
  using namespace flashtest;
  FluidSpec gas = volatileOil();
  gas.z = {0, 0, 0.95, 0.05, 0, 0, 0, 0, 0};  // far above its cricondentherm
  for (const int kind : {+1, -1}) {
    FlashCell f(gas);
    f.cell.temperature.value = 400;
    f.cell.pressure.value = 100e5;
    EXPECT_FALSE(f.cell.saturationPressure(kind));
    const std::string head = kind > 0 ? "A saturation" : "A dew-point";
    EXPECT_EQ(messageTexts(*f.errors),
              std::vector<std::string>{head +
                                       " pressure (if one exists) could not be found\n"
                                       "because no two-phase pressure could be found"});
    EXPECT_EQ(f.cell.phaseState, 0);
    EXPECT_GT(f.cell.pressure.value, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Convergence pressure

namespace {

// The convergence pressure by a textbook negative flash followed along its tie line as the tie
// line shrinks: Newton's method, with a Jacobian by central differences, on the n equations
// ln K_i = ln phi_L,i - ln phi_V,i of the phases from Rachford-Rice (solved over the whole
// interval between its poles, so that the amounts may leave [0, 1]) and on ln K_k = s for the
// component k whose |ln K| is largest, with unknowns ln K and ln P. s starts at the split of the
// textbook flash at P0 and shrinks by a fifth per step; the pressure where |s| has fallen to
// 1e-4 is the convergence pressure (the pressure approaches the end of the tie line as s^2).
// Marching in the pressure and bisecting where the flash finds no tie line stops short: near
// the end the pressure hardly moves along the tie line and Newton's method in the pressure
// loses it there.
double textbookConvergencePressure(const flashtest::FluidSpec& fluidSpec, double T, double P0) {
  using namespace flashtest;
  const textbook::Model m = textbook::model(Kind::PR79);
  const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
  const std::vector<double>& z = fluidSpec.z;
  const std::size_t n = z.size();
  const TextbookResult start = textbookFlash(fluidSpec, T, P0);
  if (start.x.empty()) return 0;
  // Unknowns u = (ln K_0 .. ln K_n-1, ln P).
  std::vector<double> u(n + 1);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    u[i] = std::log(start.y[i] / start.x[i]);
    if (std::fabs(u[i]) > std::fabs(u[k])) k = i;
  }
  u[n] = std::log(P0);
  double target = u[k];
  auto residual = [&](const std::vector<double>& v, std::vector<double>& F) {
    std::vector<double> K(n), x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) K[i] = std::exp(v[i]);
    if (*std::max_element(K.begin(), K.end()) <= 1 || *std::min_element(K.begin(), K.end()) >= 1)
      return false;
    const double V = rachfordRice(z, K);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = z[i] / (1 + V * (K[i] - 1));
      y[i] = K[i] * x[i];
    }
    const double P = std::exp(v[n]);
    const textbook::State L = textbook::solve(m, mix, x, T, P);
    const textbook::State G = textbook::solve(m, mix, y, T, P);
    for (std::size_t i = 0; i < n; ++i) F[i] = v[i] - (L.lnPhi[i] - G.lnPhi[i]);
    F[n] = v[k] - target;
    return true;
  };
  const std::size_t N = n + 1;
  std::vector<double> F(N), Fh(N), Fl(N);
  std::vector<std::vector<double>> J(N, std::vector<double>(N + 1));
  while (std::fabs(target) > 1e-4) {
    const double ratio = std::max(0.8, 1e-4 / std::fabs(target));
    target *= ratio;
    for (std::size_t i = 0; i < n; ++i) u[i] *= ratio;
    bool converged = false;
    for (int it = 0; it < 100 && !converged; ++it) {
      if (!residual(u, F)) return 0;
      double worst = 0;
      for (const double f : F) worst = std::max(worst, std::fabs(f));
      converged = worst < 1e-12;
      if (converged) break;
      for (std::size_t j = 0; j < N; ++j) {
        const double step = 1e-6 * std::max(std::fabs(u[j]), 1e-3);
        std::vector<double> v = u;
        v[j] = u[j] + step;
        if (!residual(v, Fh)) return 0;
        v[j] = u[j] - step;
        if (!residual(v, Fl)) return 0;
        for (std::size_t i = 0; i < N; ++i) J[i][j] = (Fh[i] - Fl[i]) / (2 * step);
      }
      for (std::size_t i = 0; i < N; ++i) J[i][N] = -F[i];
      // Gaussian elimination with partial pivoting.
      for (std::size_t c = 0; c < N; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < N; ++r)
          if (std::fabs(J[r][c]) > std::fabs(J[p][c])) p = r;
        std::swap(J[c], J[p]);
        if (J[c][c] == 0) return 0;
        for (std::size_t r = c + 1; r < N; ++r) {
          const double f = J[r][c] / J[c][c];
          for (std::size_t q = c; q <= N; ++q) J[r][q] -= f * J[c][q];
        }
      }
      for (std::size_t c = N; c-- > 0;) {
        double v = J[c][N];
        for (std::size_t q = c + 1; q < N; ++q) v -= J[c][q] * J[q][N];
        J[c][N] = v / J[c][c];
      }
      // The step, halved until the residual falls.
      std::vector<double> next(N);
      bool better = false;
      for (int halving = 0; halving < 40 && !better; ++halving) {
        const double f = std::ldexp(1.0, -halving);
        for (std::size_t i = 0; i < N; ++i) next[i] = u[i] + f * J[i][N];
        double after = 0;
        better = residual(next, Fh);
        for (const double v : Fh) after = std::max(after, std::fabs(v));
        better = better && after < worst;
      }
      if (!better) return 0;
      u = next;
    }
    if (!converged) return 0;
  }
  return std::exp(u[n]);
}

}  // namespace

// The march runs up the two-phase (or negative-flash) region until the equilibrium phases have
// converged, so from below the bubble point, at it, between it and the convergence pressure and
// above that (where a saturation search comes first) it reaches the one pressure where the
// textbook tie line vanishes, with every |ln K| there within the march's tolerance.
TEST(ConvergencePressure, AgreesWithTextbookTieLineFromEveryStart) {
  using namespace flashtest;
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    double T;  // [K]
  };
  const Case cases[] = {
      {"methane-propane", {{makeComponent(methane), makeComponent(propane)}, {0.5, 0.5}, {}}, 300},
      {"volatile oil", volatileOil(), 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlashCell bubble(c.fluidSpec);
    bubble.cell.temperature.value = c.T;
    bubble.cell.pressure.value = 0;
    ASSERT_TRUE(bubble.cell.saturationPressure(1));
    const double Pb = bubble.cell.pressure.value;
    const double reference = textbookConvergencePressure(c.fluidSpec, c.T, 0.5 * Pb);
    ASSERT_GT(reference, Pb);

    // Starts: well below, just below, at (the cell left at its bubble point), above the bubble
    // point, and above the convergence pressure.
    for (const double start : {0.2 * Pb, 0.9 * Pb, Pb, 0.5 * (Pb + reference), 1.5 * reference}) {
      SCOPED_TRACE(start);
      FlashCell f(c.fluidSpec);
      f.cell.temperature.value = c.T;
      f.cell.pressure.value = start;
      if (start == Pb) {
        ASSERT_TRUE(f.cell.saturationPressure(1));
      }
      ASSERT_TRUE(f.cell.convergencePressure()) << ::testing::PrintToString(f.texts());
      EXPECT_TRUE(f.texts().empty()) << ::testing::PrintToString(f.texts());
      EXPECT_NEAR(f.cell.pressure.value / reference, 1, 1e-4);
      double largest = 0;
      for (const double lnK : f.cell.lnK) largest = std::max(largest, std::fabs(lnK));
      EXPECT_LT(largest, 0.01);
      EXPECT_GT(largest, 0);  // still the split, not the collapsed feed
    }
  }
}

// A component that the feed lacks has a K-value but sets no pole of Rachford-Rice and enters no
// phase. At 300 K the oil's tie line runs past where the pole of its missing nitrogen would be
// before it vanishes; the march still ends where it ends without nitrogen in the
// characterisation, at 350 K and at 300 K alike.
TEST(ConvergencePressure, FeedLackingItsLightestComponent) {
  using namespace flashtest;
  FluidSpec lacking = volatileOil();
  lacking.z[0] = 0;
  FluidSpec without = lacking;
  without.components.erase(without.components.begin());
  without.z.erase(without.z.begin());

  for (const double T : {350.0, 300.0}) {
    SCOPED_TRACE(T);
    FlashCell eight(without);
    eight.cell.temperature.value = T;
    eight.cell.pressure.value = 10e5;
    ASSERT_TRUE(eight.cell.convergencePressure()) << ::testing::PrintToString(eight.texts());

    FlashCell nine(lacking);
    nine.cell.temperature.value = T;
    nine.cell.pressure.value = 10e5;
    EXPECT_TRUE(nine.cell.convergencePressure()) << ::testing::PrintToString(nine.texts());
    EXPECT_LE(std::max(nine.x()[0], nine.y()[0]), 1e-100);
    EXPECT_NEAR(nine.cell.pressure.value / eight.cell.pressure.value, 1, 1e-5);
  }
}

// ---------------------------------------------------------------------------------------------
// Critical temperature estimates

namespace {

// The temperature where Omega_b a(T) = Omega_a b R T for the mixture, by plain bisection on the
// textbook parameters.
double textbookPseudoCritical(const flashtest::FluidSpec& fluidSpec) {
  using namespace eostest;
  const textbook::Model m = textbook::model(Kind::PR79);
  auto subcritical = [&](double T) {
    const textbook::Mixture mix = textbook::parameters(m, fluidSpec.components, T, fluidSpec.kij);
    double a = 0, b = 0;
    for (std::size_t i = 0; i < fluidSpec.z.size(); ++i) {
      b += fluidSpec.z[i] * mix.b[i];
      for (std::size_t j = 0; j < fluidSpec.z.size(); ++j)
        a += fluidSpec.z[i] * fluidSpec.z[j] * std::sqrt(mix.a[i] * mix.a[j]) * (1 - mix.k[i][j]);
    }
    return m.omegaB * a > m.omegaA * b * R * T;
  };
  double lo = 10, hi = 5000;
  for (int k = 0; k < 200 && hi - lo > 1e-12 * hi; ++k) {
    const double mid = 0.5 * (lo + hi);
    (subcritical(mid) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace

TEST(CriticalEstimates, PseudoCriticalAndAverageTemperatures) {
  using namespace flashtest;
  for (const FluidSpec& fluidSpec : {volatileOil(), shiftedOilWithBIPs(), gasCondensate()}) {
    FlashCell f(fluidSpec);
    f.cell.temperature.value = 300;
    f.cell.pseudoCriticalTemperature();
    EXPECT_NEAR(f.cell.temperature.value / textbookPseudoCritical(fluidSpec), 1, 2e-8);

    double num = 0, den = 0;
    for (std::size_t i = 0; i < fluidSpec.z.size(); ++i) {
      const Compnent& c = fluidSpec.components[i];
      num += fluidSpec.z[i] * c.tc * c.tc / c.pc;
      den += fluidSpec.z[i] * c.tc / c.pc;
    }
    f.cell.averageCriticalTemperature();
    EXPECT_NEAR(f.cell.temperature.value, num / den, 1e-9 * num / den);
  }
  // A pure component with unit modifiers turns supercritical exactly at its critical point.
  CellFixture pure;
  pure.setFeed({0, 1, 0});
  pure.cell.temperature.value = 250;
  pure.cell.pseudoCriticalTemperature();
  EXPECT_NEAR(pure.cell.temperature.value, 369.83, 369.83 * 2e-8);
}

namespace {

// An equation whose mixture is subcritical (or supercritical) at every temperature.
class FixedSideEOS : public PR79_EOS {
public:
  explicit FixedSideEOS(bool subcritical) : sub(subcritical) {}
  bool isSubcritical(const EOS_C_Parms&) const override { return sub; }

private:
  bool sub;
};

}  // namespace

TEST(CriticalEstimates, BisectionWithoutBracketIsRefused) {
  for (const bool sub : {false, true}) {
    CellFixture f;
    f.fluid->eosHandle = DynPtr<EOS>(new FixedSideEOS(sub));
    f.setFeed({0.5, 0.3, 0.2});
    f.cell.temperature.value = 300;
    f.cell.pseudoCriticalTemperature();
    EXPECT_EQ(f.cell.temperature.value, 300);  // unchanged
    EXPECT_EQ(f.errors->level, 2);
    EXPECT_EQ(messageTexts(*f.errors),
              std::vector<std::string>{
                  std::string("A pseudo-critical temperature (if one exists) could not be found\n"
                              "because the feed was ") +
                  (sub ? "subcritical" : "supercritical") + " at every temperature"});
  }
}

// A component of acentric factor -1 has m = -1.43754 in PR79: its alpha grows as T, so its
// reduced attraction ratio tends to m^2 > 1 and it never turns supercritical; n-decane's alpha
// vanishes at high temperature. With 0.9 of the first, the feed is subcritical at every
// temperature the search can try (the textbook ratio below, scanned from the average critical
// temperature to 1e60 K). The search once went on until (Tc/T)^2 underflowed and set the cell
// to 6.45e160 K.
TEST(CriticalEstimates, FeedSubcriticalAtEveryTemperatureKeepsTheCell) {
  using namespace flashtest;
  const PureData negative{"A", 30, 300, 40 * bar, -1};
  const FluidSpec fluid{{makeComponent(negative), makeComponent(decane)}, {0.9, 0.1}, {}};
  // Omega_b a / (Omega_a b R T) of the PR79 mixture without interaction, from Tc, Pc and alpha.
  auto ratio = [&](double T) {
    double sqrtA = 0, b = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      const Compnent& c = fluid.components[i];
      const double w = c.acentric;
      const double m = w <= 0.49 ? 0.37464 + 1.54226 * w - 0.26992 * w * w
                                 : 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w;
      const double sqrtAlpha = std::max(0.0, 1 + m * (1 - std::sqrt(T / c.tc)));
      sqrtA += fluid.z[i] * c.tc * sqrtAlpha / std::sqrt(c.pc);
      b += fluid.z[i] * c.tc / c.pc;
    }
    return sqrtA * sqrtA / (b * T);
  };
  for (double T = 300; T < 1e60; T *= 1.5) ASSERT_GT(ratio(T), 1) << T;

  FlashCell f(fluid);
  f.cell.temperature.value = 300;
  f.cell.pseudoCriticalTemperature();
  EXPECT_EQ(f.cell.temperature.value, 300);
  EXPECT_EQ(f.errors->level, 2);
  EXPECT_EQ(messageTexts(*f.errors),
            std::vector<std::string>{
                "A pseudo-critical temperature (if one exists) could not be found\n"
                "because the feed was subcritical at every temperature"});
}

// ---------------------------------------------------------------------------------------------
// Gibbs-energy scan and tangent distance

namespace {

struct ScanFixture : CellFixture {
  Tank injectant{"INJ"};
  Capture out;

  ScanFixture(const std::vector<double>& feedMoles, const std::vector<double>& injMoles) {
    setFeed(feedMoles);
    injectant.reset(fluid.get());
    injectant.setMoles(injMoles.data(), 1);
    cell.temperature.value = 350;
    cell.pressure.value = 100e5;
  }
};

// Reduced Gibbs energy of mixing of the textbook cubic's lower-energy root, relative to the
// straight line between the pure ends.
double textbookGibbs(const Charzation& fluid, const std::vector<double>& x, double T, double P) {
  using namespace eostest;
  const textbook::Model m = textbook::model(Kind::PR79);
  std::vector<Compnent> comps(fluid.components.get(), fluid.components.get() + fluid.count);
  const textbook::Mixture mix = textbook::parameters(m, comps, T);
  double g = textbook::solve(m, mix, x, T, P).gibbs;
  for (double v : x) g += v > 0 ? v * std::log(v) : 0;
  return g;
}

}  // namespace

// Every component in both mixtures within a factor of 3: the scan runs from s = -0.4995 to
// 1.4995; each row's Gibbs energy agrees with the textbook cubic.
TEST(GibbsScan, RowsAndExtensions) {
  ScanFixture f({0.5, 0.3, 0.2}, {0.3, 0.4, 0.3});
  f.cell.gibbsScan(f.out.writer, "Gibbs Energy Calculation 1", &f.injectant, 10);
  const std::vector<std::string> lines = f.out.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "Gibbs Energy Calculation 1");
  EXPECT_EQ(lines[3], "==========================");
  EXPECT_EQ(lines[5],
            "  Stg           Feed            Inj             C1           NC10        dGibbs1"
            "        dGibbs2         dGibbs  Rt1  Rt2 Crv1 Crv2");
  // N = 10, eL = eH = 0.4995: a = b = 4, rL = rH = 5, m = 4; stages -4 .. 14 printed.
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 6; i < lines.size() && !lines[i].empty(); ++i)
    rows.push_back(numbers(lines[i]));
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows.front()[0], -4);
  EXPECT_NEAR(rows.front()[2], -0.4995, 1e-12);
  EXPECT_EQ(rows.back()[0], 14);
  EXPECT_NEAR(rows.back()[2], 1.4995, 1e-12);
  const double Gf = textbookGibbs(*f.fluid, {0.5, 0.3, 0.2}, 350, 100e5);
  const double Gi = textbookGibbs(*f.fluid, {0.3, 0.4, 0.3}, 350, 100e5);
  for (const std::vector<double>& row : rows) {
    // The fraction of stage k: steps of eL/a up to a, 1/N in the middle, eH/b beyond.
    const int k = static_cast<int>(row[0]);
    const double e = 0.4995;
    const double s = k <= 4 ? k * e / 4 : k == 5 ? 0.5 : k == 10 ? 1 : 1 - (10 - k) * e / 4;
    std::vector<double> x(3);
    const double feed[3] = {0.5, 0.3, 0.2}, inj[3] = {0.3, 0.4, 0.3};
    for (int i = 0; i < 3; ++i) x[i] = (1 - s) * feed[i] + s * inj[i];
    const double expected = textbookGibbs(*f.fluid, x, 350, 100e5) - s * Gi - (1 - s) * Gf;
    EXPECT_NEAR(row[7], expected, 2e-5 * std::fabs(expected) + 1e-12) << row[0];
    EXPECT_NEAR(row[2], s, 1e-5) << row[0];
    EXPECT_NEAR(row[3], x[0], 1e-5) << row[0];
  }
}

// A component that the injectant holds three times less of than the feed limits the extension
// beyond the injectant end and names the column; a component absent from the injectant stops
// it short of its vanishing.
TEST(GibbsScan, LimitingComponents) {
  ScanFixture f({0.5, 0.3, 0.2}, {0.9, 0.05, 0.05});
  f.cell.gibbsScan(f.out.writer, "G", &f.injectant, 10);
  const std::vector<std::string> lines = f.out.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_NE(lines[5].find("             C1             C3"), std::string::npos) << lines[5];
  std::vector<double> last;
  for (std::size_t i = 6; i < lines.size() && !lines[i].empty(); ++i) last = numbers(lines[i]);
  // eH = 0.05 / 0.25 x 0.999
  EXPECT_NEAR(last[2], 1 + 0.1998, 1e-12);
  EXPECT_NEAR(last[4], 0.05 - 0.1998 * 0.25, 1e-6);
}

TEST(TangentDistance, RowsAgainstTextbookAndDirectionInK) {
  ScanFixture f({0.5, 0.3, 0.2}, {0.9, 0.05, 0.05});
  f.cell.tangentDistance(f.out.writer, "Tangent Distance Calculation 1", &f.injectant, 10);
  const std::vector<std::string> lines = f.out.lines();
  ASSERT_EQ(lines.size(), 5u + 11u);
  EXPECT_EQ(lines[2], "Tangent Distance Calculation 1");
  // Row 0 is the feed itself.
  const std::vector<double> first = numbers(lines[5]);
  EXPECT_NEAR(first[1], 0, 1e-12);
  // Row j against tpd = sum w (ln w + ln phi(w) - ln z - ln phi(z)), smaller root for w.
  using namespace eostest;
  const textbook::Model m = textbook::model(Kind::PR79);
  std::vector<Compnent> comps(f.fluid->components.get(), f.fluid->components.get() + 3);
  const textbook::Mixture mix = textbook::parameters(m, comps, 350);
  const std::vector<double> z = {0.5, 0.3, 0.2}, inj = {0.9, 0.05, 0.05};
  const textbook::State Z = textbook::solve(m, mix, z, 350, 100e5);
  for (int j = 0; j <= 10; ++j) {
    std::vector<double> w(3);
    double S = 0;
    for (int i = 0; i < 3; ++i) S += w[i] = z[i] * std::pow(inj[i] / z[i], j / 10.0);
    for (double& v : w) v /= S;
    const textbook::State W = textbook::solve(m, mix, w, 350, 100e5, -1);
    double tpd = 0;
    for (int i = 0; i < 3; ++i)
      tpd += w[i] * (std::log(w[i] / z[i]) + W.lnPhi[i] - Z.lnPhi[i]);
    const std::vector<double> row = numbers(lines[5 + j]);
    EXPECT_EQ(row[0], j);
    EXPECT_NEAR(row[1], tpd, 2e-5 * std::fabs(tpd) + 1e-10) << j;
    EXPECT_EQ(row[3], row[4]);  // one root: the same code twice
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.cell.K[i], inj[i] / z[i], 1e-12);
}

TEST(GibbsScan, WithoutInjectantNothingIsPrinted) {
  ScanFixture f({0.5, 0.3, 0.2}, {0.3, 0.4, 0.3});
  f.cell.gibbsScan(f.out.writer, "G", nullptr, 10);
  EXPECT_TRUE(f.out.text.str().empty());
  EXPECT_EQ(messageTexts(*f.errors),
            std::vector<std::string>{"The injection stream was empty (or never defined properly)"});
}

// ---------------------------------------------------------------------------------------------
// K-value flash

namespace {

// Rachford-Rice by bisection on V in (0, 1).
double textbookVapourFraction(const std::vector<double>& z, const std::vector<double>& K) {
  double lo = 0, hi = 1;
  for (int k = 0; k < 200; ++k) {
    const double V = 0.5 * (lo + hi);
    double F = 0;
    for (std::size_t i = 0; i < z.size(); ++i) F += z[i] * (K[i] - 1) / (1 + V * (K[i] - 1));
    (F > 0 ? lo : hi) = V;
  }
  return 0.5 * (lo + hi);
}

struct KFlash : CellFixture {
  KFlash() {
    setFeed({0.5, 0.3, 0.2});
    cell.temperature.value = 350;
    cell.pressure.value = 50e5;
  }
  void run(const std::vector<double>& lnK) {
    cell.setLnKValues(lnK);
    cell.kValueFlash();
  }
};

}  // namespace

TEST(KValueFlash, SplitsWithTheGivenKValues) {
  KFlash f;
  const std::vector<double> K = {3.0, 0.9, 0.05};
  f.run({std::log(3.0), std::log(0.9), std::log(0.05)});
  const std::vector<double> z = {0.5, 0.3, 0.2};
  const double V = textbookVapourFraction(z, K);
  EXPECT_EQ(f.cell.phaseState, 2);
  EXPECT_NEAR(f.cell.vapour.fraction, V, 1e-12);
  for (int i = 0; i < 3; ++i) {
    const double x = z[i] / (1 + V * (K[i] - 1));
    EXPECT_NEAR(f.nfl->moles[i], x, 1e-12);
    EXPECT_NEAR(f.nfv->moles[i], K[i] * x, 1e-12);
    EXPECT_NEAR(f.cell.K[i], K[i], 1e-14 * K[i]);
  }
  EXPECT_GT(f.cell.liquid.density, f.cell.vapour.density);
}

TEST(KValueFlash, OneSidedEqualAndClampedKValues) {
  {  // all below 1: a liquid, the K-values kept
    KFlash f;
    const std::vector<double> lnK = {-0.1, -1, -3};
    f.run(lnK);
    EXPECT_EQ(f.cell.phaseState, 1);
    EXPECT_EQ(f.cell.liquid.fraction, 1);
    EXPECT_EQ(f.cell.vapour.fraction, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f.cell.lnK[i], lnK[i]);
      EXPECT_DOUBLE_EQ(f.cell.K[i], std::exp(lnK[i]));
      EXPECT_DOUBLE_EQ(f.eql->moles[i], f.feed->moles[i]);
      EXPECT_DOUBLE_EQ(f.eqv->moles[i], f.feed->moles[i]);
    }
    EXPECT_EQ(f.cell.minKIndex, 2);
    EXPECT_EQ(f.cell.maxKIndex, 0);
  }
  {  // all above 1: a vapour
    KFlash f;
    f.run({3, 1, 0.1});
    EXPECT_EQ(f.cell.phaseState, 1);
    EXPECT_EQ(f.cell.vapour.fraction, 1);
  }
  {  // all exactly 1: one phase, K = 1
    KFlash f;
    f.run({0, 0, 0});
    EXPECT_EQ(f.cell.phaseState, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.cell.K[i], 1);
  }
  // All equal but not 1: every component leans the same way, so the feed goes wholly to that
  // side, as it does when one K-value differs slightly.
  for (const double lnK : {std::log(2.0), std::log(0.5)}) {
    SCOPED_TRACE(lnK);
    KFlash f;
    f.run({lnK, lnK, lnK});
    EXPECT_EQ(f.cell.phaseState, 1);
    EXPECT_EQ(f.cell.vapour.fraction, lnK > 0 ? 1 : 0);
    EXPECT_EQ(f.cell.liquid.fraction, lnK > 0 ? 0 : 1);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(f.cell.K[i], std::exp(lnK));
  }
  {  // ln K beyond the representable range is clamped before the split
    KFlash f;
    f.run({800, 0, -900});
    EXPECT_EQ(f.cell.lnK[0], EOSolver::maxLnK);
    EXPECT_EQ(f.cell.lnK[2], EOSolver::minLnK);
    EXPECT_NE(f.cell.phaseState, 0);
  }
}
