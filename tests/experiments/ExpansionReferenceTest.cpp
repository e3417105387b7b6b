// The expansion and depletion experiments against a plain textbook calculation written here over
// the textbook flash and saturation solvers of the equation-of-state tests: constant composition
// expansion, differential liberation and swelling of the nine-component oil, constant
// composition expansion and constant volume depletion of the gas condensate. Every stage also
// balances its moles component by component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ExpansionLab.h"
#include "eos/SaturationSupport.h"

using namespace expatest;
using namespace sattest;

namespace {

constexpr double T = 373.15;  // [K]
constexpr double rtol = 1e-7;
// Compositions of a trace component may differ in absolute terms only.
constexpr double atol = 1e-13;

// A stage of the textbook laboratory: the fluid z at T and P, split or not.
struct Stage {
  bool split = false;
  double V = 0;  // vapour mole fraction
  std::vector<double> z, x, y;
  double zL = 0, zV = 0, Z = 0;
  double ML = 0, MV = 0, M = 0;
  double vStar = 0;  // R T / P
};

double molecularWeight(const FluidSpec& fluidSpec, const std::vector<double>& x) {
  double m = 0;
  for (std::size_t i = 0; i < x.size(); ++i) m += x[i] * fluidSpec.components[i].mw;
  return m;
}

Stage textbookStage(const FluidSpec& fluidSpec, const std::vector<double>& z, double P) {
  FluidSpec s = fluidSpec;
  s.z = z;
  const TextbookResult r = textbookFlash(s, T, P);
  Stage st;
  st.z = z;
  st.vStar = R * T / P;
  st.M = molecularWeight(fluidSpec, z);
  st.split = r.split;
  if (!r.split) {
    st.Z = r.zFeed;
    return st;
  }
  st.V = r.V;
  st.x = r.x;
  st.y = r.y;
  st.zL = r.zL;
  st.zV = r.zV;
  st.Z = r.V * r.zV + (1 - r.V) * r.zL;
  st.ML = molecularWeight(fluidSpec, r.x);
  st.MV = molecularWeight(fluidSpec, r.y);
  return st;
}

bool near(double a, double b, double tolerance = rtol) {
  return std::fabs(a - b) <= std::max(tolerance * std::max(std::fabs(a), std::fabs(b)), atol);
}

#define EXPECT_REF(program, reference) \
  EXPECT_PRED2([](double a, double b) { return near(a, b); }, program, reference) << #program

// Every quantity of a two-phase stage before removal, n the moles in the cell.
void expectSplitStage(const ExptData& r, const Stage& s, double n, double vRef) {
  ASSERT_TRUE(s.split);
  const double vL = s.zL * s.vStar, vV = s.zV * s.vStar, v = s.Z * s.vStar;
  EXPECT_REF(r.moles1, n);
  EXPECT_REF(r.zFactor1, s.Z);
  EXPECT_REF(r.liquidZFactor, s.zL);
  EXPECT_REF(r.gasZFactor, s.zV);
  EXPECT_REF(r.gasMoleFraction1, s.V);
  EXPECT_REF(r.relativeVolume1, v * n / vRef);
  EXPECT_REF(r.liquidVolumeFraction1, (1 - s.V) * vL / v);
  EXPECT_REF(r.liquidRelativeVolume1, (1 - s.V) * n * vL / vRef);
  EXPECT_REF(r.liquidMoles1, (1 - s.V) * n);
  EXPECT_REF(r.gasMoles1, s.V * n);
  EXPECT_REF(r.mass1, s.M * n);
  EXPECT_REF(r.molecularWeight1, s.M);
  EXPECT_REF(r.liquidMolecularWeight, s.ML);
  EXPECT_REF(r.gasMolecularWeight, s.MV);
  EXPECT_REF(r.liquidDensity, s.ML / vL);
  EXPECT_REF(r.gasDensity, s.MV / vV);
  EXPECT_REF(r.density1, s.M / v);
  EXPECT_REF(r.gor1, s.V / ((1 - s.V) * vL));
  EXPECT_REF(r.ogr1, (1 - s.V) * vL / s.V);
  for (std::size_t i = 0; i < s.z.size(); ++i) {
    SCOPED_TRACE("component " + std::to_string(i));
    EXPECT_REF(r.moleFractions1[i], s.z[i]);
    EXPECT_REF(r.liquidMoleFractions[i], s.x[i]);
    EXPECT_REF(r.gasMoleFractions[i], s.y[i]);
    EXPECT_REF(r.kValues[i], s.y[i] / s.x[i]);
  }
}

void expectOnePhaseStage(const ExptData& r, const Stage& s, double n, double vRef) {
  ASSERT_FALSE(s.split);
  EXPECT_REF(r.moles1, n);
  EXPECT_REF(r.zFactor1, s.Z);
  EXPECT_REF(r.relativeVolume1, s.Z * s.vStar * n / vRef);
  EXPECT_REF(r.density1, s.M / (s.Z * s.vStar));
  EXPECT_REF(r.molecularWeight1, s.M);
}

// moles1 z1 = moles2 z2 + (liquidMoles1 - liquidMoles2) x + (gasMoles1 - gasMoles2) y, and the
// removals of the stages add up.
void expectMaterialBalance(const std::vector<ExptData>& records) {
  double removed = 0;
  for (const ExptData& r : records) {
    SCOPED_TRACE("stage " + std::to_string(r.stage));
    EXPECT_DOUBLE_EQ(r.moles1, r.liquidMoles1 + r.gasMoles1);
    const std::size_t n = r.moleFractions1.size();
    for (std::size_t i = 0; i < n && i < r.moleFractions2.size(); ++i) {
      if (std::isnan(r.moleFractions2[i]) || r.moleFractions2[i] == -DBL_MAX) continue;
      const double before = r.moles1 * r.moleFractions1[i];
      const double after = r.moles2 * r.moleFractions2[i] +
                           (r.liquidMoles1 - r.liquidMoles2) * r.liquidMoleFractions[i] +
                           (r.gasMoles1 - r.gasMoles2) * r.gasMoleFractions[i];
      EXPECT_LE(std::fabs(before - after), 1e-12 * std::max(std::fabs(before), 1e-300))
          << "component " << i << ": " << before << " vs " << after;
    }
    removed += r.moles1 - r.moles2;
    EXPECT_NEAR(r.removedMoles, removed, 1e-14 * std::max(removed, 1e-3));
  }
}

std::string pressureRows(const std::vector<double>& pressures) {
  std::string rows;
  for (double P : pressures) rows += "  " + number(P) + "\n";
  return rows;
}

struct ReferenceDeck : ExpansionLab {
  double initialPressure = 0;
  void start(const FluidSpec& fluidSpec, double P0) {
    fluid(fluidSpec);
    initialPressure = P0;
    read(mixLine("FEED", fluidSpec.z) + "TEMP " + number(T) + " K\nPRES " + number(P0) + " Pa\n");
  }
  // R T Z / P of the fluid z at the initial pressure, one phase there.
  double initialVolume(const FluidSpec& fluidSpec, const std::vector<double>& z) const {
    const Stage s = textbookStage(fluidSpec, z, initialPressure);
    EXPECT_FALSE(s.split);
    return s.Z * s.vStar * 1e-3;
  }
};

// Constant composition expansion of the oil from 300 bar through its bubble point.
TEST_F(ReferenceDeck, OilConstantCompositionExpansion) {
  const FluidSpec oil = volatileOil();
  start(oil, 300e5);
  const std::vector<double> P{300e5, 250e5, 200e5, 180e5, 160e5, 140e5, 120e5, 100e5, 80e5, 60e5};
  auto& cce = experiment<PVTzEXPA>("  SATP\n  P   SATP\n  Pa  Pa\n" + pressureRows(P) + "END\n");
  evaluate();
  ASSERT_EQ(cce.records.size(), P.size()) << report();

  const SatPoint bubble = textbookSaturation(oil, T, 150e5, wilson(oil, T, 150e5), true);
  ASSERT_TRUE(bubble.converged);
  const double vRef = initialVolume(oil, oil.z);
  for (std::size_t k = 0; k < P.size(); ++k) {
    SCOPED_TRACE("stage " + std::to_string(k + 1));
    const ExptData& r = cce.records[k];
    EXPECT_REF(r.saturationPressure1, bubble.P);
    const Stage s = textbookStage(oil, oil.z, P[k]);
    if (P[k] > bubble.P)
      expectOnePhaseStage(r, s, 1e-3, vRef);
    else
      expectSplitStage(r, s, 1e-3, vRef);
    // Nothing leaves the cell.
    EXPECT_DOUBLE_EQ(r.moles2, r.moles1);
    EXPECT_DOUBLE_EQ(r.relativeVolume2, r.relativeVolume1);
    EXPECT_EQ(r.removedMoles, 0.0);
  }
  EXPECT_DOUBLE_EQ(cce.records[0].relativeVolume1, 1.0);
  expectMaterialBalance(cce.records);
}

// Differential liberation of the oil's gas in eight stages below its bubble point: every stage
// removes the gas, and the liquid goes on.
TEST_F(ReferenceDeck, OilDifferentialLiberation) {
  const FluidSpec oil = volatileOil();
  start(oil, 300e5);
  const SatPoint bubble = textbookSaturation(oil, T, 150e5, wilson(oil, T, 150e5), true);
  std::vector<double> P;
  for (double f : {0.95, 0.8, 0.65, 0.5, 0.35, 0.2, 0.1, 0.03}) P.push_back(f * bubble.P);
  auto& dl = experiment<PVTzDFLG>("  P\n  Pa\n" + pressureRows(P) + "END\n");
  evaluate();
  ASSERT_EQ(dl.records.size(), P.size()) << report();

  const double vRef = initialVolume(oil, oil.z);
  std::vector<double> z = oil.z;
  double n = 1e-3, removed = 0, removedMass = 0;
  for (std::size_t k = 0; k < P.size(); ++k) {
    SCOPED_TRACE("stage " + std::to_string(k + 1));
    const ExptData& r = dl.records[k];
    const Stage s = textbookStage(oil, z, P[k]);
    expectSplitStage(r, s, n, vRef);
    const double liquid = n * (1 - s.V), gas = n * s.V;
    const double vL = s.zL * s.vStar;
    removed += gas;
    removedMass += gas * s.MV;
    EXPECT_REF(r.removedMoles, removed);
    EXPECT_REF(r.removedMass, removedMass);
    EXPECT_REF(r.moles2, liquid);
    EXPECT_REF(r.relativeVolume2, liquid * vL / vRef);
    EXPECT_REF(r.cumulativeGor2, removed / (liquid * vL));
    EXPECT_REF(r.cumulativeOgr1, liquid * vL / removed);
    for (std::size_t i = 0; i < z.size(); ++i) EXPECT_REF(r.moleFractions2[i], s.x[i]);
    z = s.x;
    n = liquid;
  }
  expectMaterialBalance(dl.records);
}

// Swelling of the oil with a lean gas in five stages at their saturation pressures.
TEST_F(ReferenceDeck, OilSwellingWithALeanGas) {
  const FluidSpec oil = volatileOil();
  const std::vector<double> lean{0.01, 0.02, 0.9, 0.05, 0.02, 0, 0, 0, 0};
  start(oil, 300e5);
  read(mixLine("INJ", lean));
  const std::vector<double> injected{0, 0.1, 0.2, 0.35, 0.5};
  std::string rows;
  for (double c : injected) rows += "  " + number(c) + "\n";
  auto& swelling = experiment<PVTzEXPA>("  RMI  SATP\n       Pa\n" + rows + "END\n");
  evaluate();
  ASSERT_EQ(swelling.records.size(), injected.size()) << report();

  const double vRef = initialVolume(oil, oil.z);
  double guess = 150e5;
  for (std::size_t k = 0; k < injected.size(); ++k) {
    SCOPED_TRACE("stage " + std::to_string(k + 1));
    const ExptData& r = swelling.records[k];
    const double c = injected[k];
    FluidSpec swollen = oil;
    for (std::size_t i = 0; i < oil.z.size(); ++i)
      swollen.z[i] = (oil.z[i] + c * lean[i]) / (1 + c);
    const SatPoint bubble = textbookSaturation(swollen, T, guess, wilson(swollen, T, guess), true);
    ASSERT_TRUE(bubble.converged);
    guess = bubble.P;
    const double n = 1e-3 * (1 + c);
    EXPECT_REF(r.saturationPressure1, bubble.P);
    EXPECT_REF(r.pressure, bubble.P);
    EXPECT_REF(r.injectedRelativeMoles, c);
    EXPECT_REF(r.injectedMoles, 1e-3 * c);
    EXPECT_REF(r.moles1, n);
    const Stage s = textbookStage(oil, swollen.z, bubble.P * (1 + 1e-9));
    EXPECT_REF(r.relativeVolume1, s.Z * s.vStar * n / vRef);
    // n_ref z0 + injected z_inj = moles2 z2.
    for (std::size_t i = 0; i < oil.z.size(); ++i)
      EXPECT_NEAR(1e-3 * oil.z[i] + 1e-3 * c * lean[i], r.moles2 * r.moleFractions2[i],
                  1e-12 * r.moles2);
  }
  expectMaterialBalance(swelling.records);
}

// The condensate's constant composition expansion through its dew point, then a constant
// volume depletion of ten stages from the same initial state.
TEST_F(ReferenceDeck, CondensateExpansionAndConstantVolumeDepletion) {
  const FluidSpec gas = gasCondensate();
  start(gas, 350e5);
  const SatPoint dew = textbookSaturation(gas, T, 250e5, wilson(gas, T, 250e5), false);
  ASSERT_TRUE(dew.converged);
  std::vector<double> P{350e5, 320e5};
  for (double f : {0.98, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1}) P.push_back(f * dew.P);
  auto& cce = experiment<PVTzEXPA>("  DEWP\n  P   SATP\n  Pa  Pa\n" + pressureRows(P) + "END\n");
  // The depletion starts again from the initial pressure with the expansion's fluid, which
  // nothing left.
  read("PRES " + number(350e5) + " Pa\n");
  const std::vector<double> depletion(P.begin() + 2, P.end());
  auto& cvd = experiment<PVTzCVDG>("  P\n  Pa\n" + pressureRows(depletion) + "END\n");
  evaluate();
  ASSERT_EQ(cce.records.size(), P.size()) << report();
  ASSERT_EQ(cvd.records.size(), depletion.size()) << report();

  const double vRef = initialVolume(gas, gas.z);
  for (std::size_t k = 0; k < P.size(); ++k) {
    SCOPED_TRACE("CCE stage " + std::to_string(k + 1));
    const ExptData& r = cce.records[k];
    EXPECT_REF(r.saturationPressure1, dew.P);
    const Stage s = textbookStage(gas, gas.z, P[k]);
    if (P[k] > dew.P)
      expectOnePhaseStage(r, s, 1e-3, vRef);
    else
      expectSplitStage(r, s, 1e-3, vRef);
  }
  expectMaterialBalance(cce.records);

  std::vector<double> z = gas.z;
  double n = 1e-3, removed = 0;
  for (std::size_t k = 0; k < depletion.size(); ++k) {
    SCOPED_TRACE("CVD stage " + std::to_string(k + 1));
    const ExptData& r = cvd.records[k];
    const Stage s = textbookStage(gas, z, depletion[k]);
    expectSplitStage(r, s, n, vRef);
    const double nL = n * (1 - s.V), nV = n * s.V;
    const double liquidVolume = nL * s.zL * s.vStar, gasVolume = nV * s.zV * s.vStar;
    double kL = 1, kV = 0;
    if (liquidVolume > vRef)
      kL = vRef / liquidVolume;
    else
      kV = vRef - liquidVolume >= gasVolume ? 1 : (vRef - liquidVolume) / gasVolume;
    const double left = nL * kL + nV * kV;
    removed += n - left;
    // Liquid dropout: the liquid's share of the cell's volume.
    EXPECT_REF(r.liquidRelativeVolume1, liquidVolume / vRef);
    EXPECT_REF(r.relativeVolume2, (liquidVolume * kL + gasVolume * kV) / vRef);
    EXPECT_REF(r.moles2, left);
    EXPECT_REF(r.removedMoles, removed);
    EXPECT_REF(r.removedRelativeMoles, removed / 1e-3);
    EXPECT_REF(r.cumulativeOgr2, liquidVolume * kL / (removed + nV * kV));
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double zi = (nL * kL * s.x[i] + nV * kV * s.y[i]) / left;
      EXPECT_REF(r.moleFractions2[i], zi);
      z[i] = zi;
    }
    n = left;
  }
  expectMaterialBalance(cvd.records);
}

}  // namespace
