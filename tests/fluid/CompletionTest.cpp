// Completion of component records, checked against a plain Peng-Robinson (1979) written here
// from the textbook: cubic in Z, fugacity coefficients, vapour pressure by equal fugacities.
// Vapour pressures agree to 1e-6 in ln P, the precision of the equation's own vapour-pressure
// iteration.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/Units.h"
#include "eos/EOSMembers.h"
#include "fluid/Compnent.h"

namespace {

// Marks a value as unset, the same way the code under test does.
constexpr double u = -DBL_MAX;
constexpr double R = 8314.46261815324;
// One atmosphere in Pa; the boiling point is the temperature where the vapour pressure reaches it.
constexpr double atm = 101325.0;
// 60 F in kelvin, (60 + 459.67) / 1.8 ≈ 288.71 K, the standard temperature for SG.
constexpr double T60F = (60.0 + 459.67) / 1.8;
// Water's density in kg/m³, the reference in SG = MW·P/(R·T·Z·ρw).
constexpr double waterDensity = 999.024;
// Published Peng-Robinson constants.
constexpr double OmegaA = 0.45723553;
constexpr double OmegaB = 0.07779607;

// A single-component Peng-Robinson model. shift is a volume translation in units of B, applied
// only to the liquid Z.
struct PlainPR {
  double tc, pc, omega, shift = 0.0;

  double m() const {
    // Two forms meet at ω = 0.49; for ω = 0.3 the first gives 0.37464 + 0.46268 − 0.02429 ≈ 0.813.
    if (omega <= 0.49) return 0.37464 + 1.54226 * omega - 0.26992 * omega * omega;
    return 0.379642 + 1.48503 * omega - 0.164423 * omega * omega + 0.016666 * omega * omega * omega;
  }
  // Reduced A and B at T, P.
  void AB(double T, double P, double& A, double& B) const {
    // This is the square root of α. A = ΩA·α·Pr/Tr² and B = ΩB·Pr/Tr.
    const double s = 1 + m() * (1 - std::sqrt(T / tc));
    A = OmegaA * s * s * (tc / T) * (tc / T) * P / pc;
    B = OmegaB * (tc / T) * P / pc;
  }
  // Real roots of the untranslated cubic, ascending.
  static std::vector<double> roots(double A, double B) {
    // Coefficients of Z³ − (1−B)Z² + (A−3B²−2B)Z − (AB−B²−B³) = 0, solved by Cardano's method.
    const double a2 = -(1 - B), a1 = A - 3 * B * B - 2 * B, a0 = -(A * B - B * B - B * B * B);
    const double q = (3 * a1 - a2 * a2) / 9, r = (9 * a2 * a1 - 27 * a0 - 2 * a2 * a2 * a2) / 54;
    const double d = q * q * q + r * r;
    std::vector<double> z;
    // A positive discriminant gives one real root; otherwise the trigonometric form gives three.
    if (d > 0) {
      const double s = std::cbrt(r + std::sqrt(d)), t = std::cbrt(r - std::sqrt(d));
      z.push_back(s + t - a2 / 3);
    } else {
      const double theta = std::acos(r / std::sqrt(-q * q * q));
      for (int k = 0; k < 3; ++k)
        z.push_back(2 * std::sqrt(-q) * std::cos((theta + 2 * M_PI * k) / 3) - a2 / 3);
    }
    std::vector<double> valid;
    for (double root : z)
      if (root > B) valid.push_back(root);
    // After sorting, front() is the liquid root and back() the vapour root.
    std::sort(valid.begin(), valid.end());
    return valid;
  }
  static double lnPhi(double Z, double A, double B) {
    const double s2 = std::sqrt(2.0);
    return Z - 1 - std::log(Z - B) -
           A / (2 * s2 * B) * std::log((Z + (1 + s2) * B) / (Z + (1 - s2) * B));
  }
  double vaporPressure(double T) const {
    // The starting guess is Wilson's estimate.
    double P = pc * std::exp(5.373 * (1 + omega) * (1 - tc / T));
    for (int i = 0; i < 500; ++i) {
      double A, B;
      AB(T, P, A, B);
      const std::vector<double> z = roots(A, B);
      // The step multiplies P by φL/φV until the two are equal. When only one root exists, front
      // and back coincide, f is 0, and the loop stops at once.
      const double f = lnPhi(z.front(), A, B) - lnPhi(z.back(), A, B);
      P *= std::exp(f);
      if (std::fabs(f) < 1e-13) break;
    }
    return P;
  }
  // Translated liquid Z at T, P.
  double liquidZ(double T, double P) const {
    double A, B;
    AB(T, P, A, B);
    // The translation shifts the liquid root down by shift·B.
    return roots(A, B).front() - shift * B;
  }
};

// A component as the characterisation would hand it over: A and B settled for the equation.
Compnent component(const char* name, double tc, double pc, double omega) {
  Compnent c;
  c.name.assign(name);
  c.tc = tc;
  c.pc = pc;
  c.acentric = omega;
  return c;
}

// Each test gets a fresh equation, an empty error list and a columns record with nothing set.
struct Completion : ::testing::Test {
  PR79_EOS eos;
  ErrorList errors;
  Compnent columns;  // no column at all, unless a test adds one
};

}  // namespace

TEST_F(Completion, AcentricFactorPutsTheVapourPressureAtOneAtmosphereAtTb) {
  struct Case {
    const char* name;
    double tc, pc, tb;
  };
  const Case cases[] = {{"C3", 369.83, 42.48e5, 231.1}, {"NC10", 617.7, 21.1e5, 447.3},
                        {"H2S", 373.1, 89.6e5, 212.8}};
  for (const Case& c : cases) {
    // Tb is given and the acentric factor is unset, so the code must derive ω from Tb.
    Compnent k = component(c.name, c.tc, c.pc, u);
    k.tb = c.tb;
    k.reconcileAB(&eos);
    k.findBoilingPoint(&eos, &errors);
    PlainPR plain{c.tc, c.pc, k.acentric};
    EXPECT_NEAR(std::log(plain.vaporPressure(c.tb) / atm), 0.0, 1e-6) << c.name;
    // Tb stays as given; only ω changes.
    EXPECT_EQ(k.tb, c.tb) << c.name;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Completion, BoilingPointFromTheAcentricFactor) {
  for (double omega : {0.011, 0.152, 0.45, 0.8}) {
    Compnent k = component("X", 500.0, 30e5, omega);
    // A Tb of zero asks for Tb to be derived from ω.
    k.tb = 0.0;
    k.reconcileAB(&eos);
    k.findBoilingPoint(&eos, &errors);
    // The result must fall strictly between 0 and Tc.
    ASSERT_GT(k.tb, 0.0);
    ASSERT_LT(k.tb, 500.0);
    PlainPR plain{500.0, 30e5, omega};
    EXPECT_NEAR(std::log(plain.vaporPressure(k.tb) / atm), 0.0, 1e-6) << omega;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(Completion, BoilingPointAboveTcIsInconsistent) {
  Compnent k = component("ODD", 300.0, 40e5, u);
  k.tb = 350.0;
  k.reconcileAB(&eos);
  k.findBoilingPoint(&eos, &errors);
  // A Tb above Tc gives one level 2 warning.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.level, 2);
  EXPECT_EQ(errors.messages[0]->text,
            "The boiling point of \"ODD\" was inconsistent with its critical properties");
  // ω falls back to 0, and Tb is recomputed to agree with it: the check below puts the vapour
  // pressure at 1 atm at the new Tb.
  EXPECT_EQ(k.acentric, 0.0);
  PlainPR plain{300.0, 40e5, 0.0};
  EXPECT_NEAR(std::log(plain.vaporPressure(k.tb) / atm), 0.0, 1e-6);
}

// A critical pressure below 1 atm leaves no root below Tc: the search must stay finite while
// only one end of its bracket is known.
TEST_F(Completion, BoilingPointSearchStaysFiniteWithOneBracketEnd) {
  // Pc of 0.5 bar is below 1 atm. The vapour pressure never exceeds Pc below Tc, so it cannot
  // reach 1 atm there.
  Compnent k = component("LOWPC", 400.0, 0.5e5, 0.3);
  k.tb = 0.0;
  k.reconcileAB(&eos);
  k.findBoilingPoint(&eos, &errors);
  EXPECT_TRUE(std::isfinite(k.tb));
  EXPECT_GT(k.tb, 0.0);
}

TEST_F(Completion, SpecificGravityFromTheTranslationAndBack) {
  // Density wanted: SG is the liquid density at 60 F and 1 atm over water's.
  Compnent k = component("NC10", 617.7, 21.1e5, 0.4);
  k.mw = 142.29;
  k.tb = 447.3;
  k.volumeShift = 0.05;
  k.sg = u;
  // With the shift given and SG unset, completion derives SG from the translated liquid density.
  k.reconcileAB(&eos);
  k.findBoilingPoint(&eos, &errors);
  PlainPR plain{617.7, 21.1e5, 0.4, 0.05};
  const double expected = 142.29 * atm / (R * T60F * plain.liquidZ(T60F, atm) * waterDensity);
  // The tolerance is relative, one part in 10⁷.
  EXPECT_NEAR(k.sg, expected, 1e-7 * expected);

  // Translation wanted: the translation found reproduces the given SG.
  Compnent t = component("NC10", 617.7, 21.1e5, 0.4);
  t.mw = 142.29;
  t.tb = 447.3;
  t.sg = 0.734;
  t.volumeShift = u;
  // With SG given and the shift unset, the shift is solved so the translated density reproduces
  // SG.
  t.reconcileAB(&eos);
  t.findBoilingPoint(&eos, &errors);
  ASSERT_LT(t.volumeShift, 1.0);
  PlainPR shifted{617.7, 21.1e5, 0.4, t.volumeShift};
  const double sg = 142.29 * atm / (R * T60F * shifted.liquidZ(T60F, atm) * waterDensity);
  EXPECT_NEAR(sg, 0.734, 1e-7);
  // The given SG itself is left unchanged.
  EXPECT_EQ(t.sg, 0.734);
}

TEST_F(Completion, SpecificGravityAtItsOwnTemperatureIsRestatedAtStandardConditions) {
  Compnent k = component("NC10", 617.7, 21.1e5, 0.4);
  k.mw = 142.29;
  k.tb = 447.3;
  k.sg = 0.70;
  k.sgTemperature = 350.0;
  k.volumeShift = u;
  // The shift is fitted to the density at 350 K and 1 atm. SG is then restated at 60 F and 1 atm.
  k.reconcileAB(&eos);
  k.findBoilingPoint(&eos, &errors);
  PlainPR hot{617.7, 21.1e5, 0.4, k.volumeShift};
  EXPECT_NEAR(142.29 * atm / (R * 350.0 * hot.liquidZ(350.0, atm) * waterDensity), 0.70, 1e-7);
  EXPECT_NEAR(k.sgTemperature, T60F, 1e-9);
  EXPECT_EQ(k.sgPressure, atm);
  EXPECT_NEAR(k.sg, 142.29 * atm / (R * T60F * hot.liquidZ(T60F, atm) * waterDensity), 1e-7);
}

TEST_F(Completion, CriticalZFactorAndVolumeDefaults) {
  Compnent k = component("X", 500.0, 30e5, 0.3);
  Quantity noTemperature;
  // With no Zc or Vc given, Zc defaults to 0.291 − 0.08ω and Vc to Zc·R·Tc/Pc. For ω = 0.3: Zc =
  // 0.267 and Vc ≈ 0.370 m³/kmol.
  k.fitViscosityCritical(&eos, columns, noTemperature, &errors);
  EXPECT_DOUBLE_EQ(k.zc, 0.291 - 0.08 * 0.3);
  EXPECT_DOUBLE_EQ(k.vc, (0.291 - 0.08 * 0.3) * R * 500.0 / 30e5);
  // The viscosity copies of Zc and Vc match the EOS ones.
  EXPECT_EQ(k.zcVis, k.zc);
  EXPECT_EQ(k.vcVis, k.vc);

  Compnent invalid = component("Y", 500.0, 30e5, -20.0);
  invalid.fitViscosityCritical(&eos, columns, noTemperature, &errors);
  // An acentric factor of −20 drops the ω term, leaving Zc at 0.291.
  EXPECT_DOUBLE_EQ(invalid.zc, 0.291);
}

TEST_F(Completion, ModifiersAndParametersAgree) {
  const double omegaA = eos.getConstant("a"), omegaB = eos.getConstant("b");
  EXPECT_NEAR(omegaA, OmegaA, 1e-8);
  EXPECT_NEAR(omegaB, OmegaB, 1e-8);
  Compnent k;
  k.aMod = 2.0;
  k.omegaB = 0.5 * omegaB;
  // A given aMod sets omegaA = aMod·ΩA. A given omegaB sets bMod = omegaB/ΩB, here 0.5.
  k.reconcileAB(&eos);
  EXPECT_EQ(k.omegaA, 2.0 * omegaA);
  EXPECT_DOUBLE_EQ(k.bMod, 0.5);
  Compnent plain;
  // With neither given, the modifier becomes 1 and the parameter equals the equation's constant.
  plain.reconcileAB(&eos);
  EXPECT_EQ(plain.aMod, 1.0);
  EXPECT_EQ(plain.omegaA, omegaA);
}

TEST_F(Completion, CriticalVolumeEstimates) {
  Compnent k = component("X", 500.0, 30e5, 0.3);
  k.vc = 0.5;
  k.zc = 0.25;
  // true prefers the stored Vc.
  EXPECT_EQ(k.estimateCriticalVolume(true), 0.5);
  // false prefers the Vc worked out from Zc, 0.25·R·500/30e5.
  EXPECT_DOUBLE_EQ(k.estimateCriticalVolume(false), 0.25 * R * 500.0 / 30e5);
  k.zc = u;
  // Without Zc, the stored Vc is used.
  EXPECT_EQ(k.estimateCriticalVolume(false), 0.5);
  k.vc = u;
  // With neither Zc nor Vc set, the correlation default is used.
  EXPECT_DOUBLE_EQ(k.estimateCriticalVolume(false), (0.291 - 0.08 * 0.3) * R * 500.0 / 30e5);
  Compnent noCritical;
  noCritical.vc = 0.3;
  // Without critical properties, the stored Vc is still returned.
  EXPECT_EQ(noCritical.estimateCriticalVolume(false), 0.3);
}

TEST_F(Completion, CommittingAFieldUnsetsItsPairInBothRecords) {
  Compnent k = component("X", 500.0, 30e5, 0.3);
  k.zc = 0.27;
  k.vc = 0.4;
  // initialize creates the base record that commitField writes to.
  k.initialize(&eos, columns, Quantity(), &errors);
  ASSERT_TRUE(k.base);
  k.vc = 0.45;
  // Committing Vc copies it to the base and unsets Zc in both records, so Zc cannot disagree with
  // the new Vc.
  k.commitField(&Compnent::vc);
  EXPECT_EQ(k.zc, u);
  EXPECT_EQ(k.base->vc, 0.45);
  EXPECT_EQ(k.base->zc, u);
  k.tc = 510.0;
  k.commitField(&Compnent::tc);
  EXPECT_EQ(k.base->tc, 510.0);
  // Tc has no pair, so Pc is untouched.
  EXPECT_EQ(k.pc, 30e5);
}

TEST_F(Completion, CompletionKeepsOnlyTheTablesColumns) {
  // A table of names and molecular weights: Tc and Pc are derived for the work but not kept.
  Compnent cols;
  // Only MW is set in cols, so MW is the only table column.
  cols.mw = 1.0;
  Compnent k;
  k.name.assign("C7");
  k.mw = 96.0;
  k.initialize(&eos, cols, Quantity(), &errors);
  k.screenAcentricAndShift(cols);
  k.fillLowerBounds();
  k.fillMissing(Quantity());
  // Intermediate steps derive Tc for the work.
  EXPECT_GT(k.tc, 0.0);
  k.complete(&eos, cols, Quantity(), &errors);
  // complete clears every derived value that is not in a table column, and fills the display name
  // from the component's name.
  EXPECT_EQ(k.tc, u);
  EXPECT_EQ(k.tb, u);
  EXPECT_EQ(k.mw, 96.0);
  EXPECT_EQ(k.fullName.text, "C7");
}

TEST_F(Completion, LiquidViscosityCorrelation) {
  Compnent k;
  k.mw = 142.29;
  k.tb = 447.3;
  k.sg = 0.734;
  Quantity T;
  T.value = 320.0;
  // The expected value is A·exp(B·(Tb/T − 1))/1000, with A and B taken from SG and MW/SG. The
  // result is labelled cp.
  const Quantity mu = k.estimateLiquidViscosity(T);
  const double A = (0.734 - 0.8232) * (0.002597 * 142.29 / 0.734 - 0.11917633) + 0.234;
  const double B = 2.519 + 0.3713 * std::tanh(20.17 * 0.734 - 13.183112);
  EXPECT_NEAR(mu.value, A * std::exp(B * (447.3 / 320.0 - 1)) / 1000.0, 1e-15);
  ASSERT_NE(mu.unit, nullptr);
  EXPECT_STREQ(mu.unit->name(), "cp");
  // With no temperature, the estimate is unset.
  EXPECT_EQ(k.estimateLiquidViscosity(Quantity()).value, u);
}
