// The members of the family: names, constants, alpha functions and the temperature record.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "eos/EOSConstants.h"
#include "EosTestSupport.h"

using namespace eostest;

namespace {

// Distance in units in the last place.
double ulps(double a, double b) {
  return std::fabs(a - b) / (std::nextafter(std::fabs(b), DBL_MAX) - std::fabs(b));
}

}  // namespace

// Wilson's K-values give the vapour pressure that defines the acentric factor, Pc 10^-(1 + omega)
// at T = 0.7 Tc, to the four digits of the published constant: 7/3 ln 10.
TEST(Family, WilsonConstant) {
  EXPECT_NEAR(eos::wilsonConstant, 7.0 / 3.0 * std::log(10.0), 5e-4);
}

TEST(Family, NamesAndConstants) {
  struct Row {
    Kind kind;
    const char* name;
  };
  for (const Row& row : {Row{Kind::RK, "Redlich-Kwong"}, Row{Kind::SRK, "Soave-Redlich-Kwong"},
                         Row{Kind::ZJ, "Zudkevich-Joffe"}, Row{Kind::PR77, "Peng-Robinson (1977)"},
                         Row{Kind::PR79, "Peng-Robinson (1979)"}, Row{Kind::SW, "Schmidt-Wenzel"}})
    EXPECT_EQ(makeEOS(row.kind)->getName(), row.name);

  // The construction from (m1, m2) lands within a few ulps of the tabled constants, which are
  // the closed forms of the critical conditions (textbook::model).
  const PR79_EOS pr;
  EXPECT_LE(ulps(pr.X, 2.951373035591441), 4);
  EXPECT_LE(ulps(pr.omegaA, 0.4572355289213822), 4);
  EXPECT_LE(ulps(pr.omegaB, 0.07779607390388846), 4);
  const A_2P_EOS rkFromM(1, 2);
  EXPECT_LE(ulps(rkFromM.X, eos::rkX), 4);
  EXPECT_LE(ulps(rkFromM.omegaA, eos::rkOmegaA), 4);
  EXPECT_LE(ulps(rkFromM.omegaB, eos::rkOmegaB), 4);
  for (Kind kind : {Kind::RK, Kind::PR79}) {
    const auto model = textbook::model(kind);
    const auto eq = makeEOS(kind);
    EXPECT_NEAR(eq->getConstant("a"), model.omegaA, 1e-15);
    EXPECT_NEAR(eq->getConstant("B"), model.omegaB, 1e-15);
    EXPECT_EQ(eq->getConstant("c"), eos::unset);
  }
  EXPECT_EQ(makeEOS(Kind::SW)->getConstant("a"), eos::unset);

  // The omega limits are where m(omega) peaks.
  const SRK_EOS srk;
  const PR77_EOS pr77;
  EXPECT_LE(ulps(srk.getOmegaLimit(), 1.574 / 0.352), 1);
  EXPECT_LE(ulps(pr77.getOmegaLimit(), 1.54226 / 0.53984), 1);
  EXPECT_NEAR(srk.computeDmDOmega(srk.getOmegaLimit()), 0, 1e-15);
  EXPECT_EQ(pr.getOmegaLimit(), DBL_MAX);
}

// The 1979 form switches to its cubic strictly above omega = 0.49; both slopes are the
// derivatives of their polynomials.
TEST(Family, AlphaSlopes) {
  const PR79_EOS pr79;
  const double at = 0.37464 + 1.54226 * 0.49 - 0.26992 * 0.49 * 0.49;
  EXPECT_NEAR(pr79.computeM(0.49), at, 1e-15);
  const double above = std::nextafter(0.49, 1.0);
  EXPECT_NEAR(pr79.computeM(above),
              0.379642 + 1.48503 * above - 0.164423 * above * above + 0.016666 * std::pow(above, 3),
              1e-15);
  const PR77_EOS pr77;
  const SRK_EOS srk;
  for (double omega : {-0.1, 0.2, 0.49, 0.8, 1.5}) {
    for (const A_2P_EOS* eq : std::initializer_list<const A_2P_EOS*>{&pr79, &pr77, &srk}) {
      const double h = 1e-6;
      const double numeric = (eq->computeM(omega + h) - eq->computeM(omega - h)) / (2 * h);
      if (omega == 0.49) continue;  // the switch of the 1979 form
      EXPECT_NEAR(eq->computeDmDOmega(omega), numeric, 1e-8) << omega;
    }
  }
  // sqrt(alpha) and its ln T slope; the clamp at high Tr; Redlich-Kwong never clamps.
  double sqrtAlpha, slope;
  srk.computeSqrtAlpha(sqrtAlpha, slope, 2.25, 0.0);  // m = 0.48: 1.48 - 0.72
  EXPECT_NEAR(sqrtAlpha, 0.76, 1e-15);
  EXPECT_NEAR(slope, -0.5 * 0.48 * 1.5, 1e-15);
  srk.computeSqrtAlpha(sqrtAlpha, slope, 16, 0.0);  // 1.48 - 1.92 < 0
  EXPECT_EQ(sqrtAlpha, 0);
  EXPECT_EQ(slope, 0);
  const RK_EOS rk;
  rk.computeSqrtAlpha(sqrtAlpha, slope, 16, 0.3);
  EXPECT_NEAR(sqrtAlpha, 0.5, 1e-15);
  EXPECT_NEAR(slope, -0.125, 1e-15);
}

// a_ij, b_i, c_i of the record against the textbook parameters reduced by RT; a component far
// above its critical temperature has alpha clamped to 0 and so a zero row, except under
// Redlich-Kwong.
TEST(Family, TemperatureRecord) {
  const double T = 3000;  // methane: Tr 15.7, 1 + m (1 - sqrt Tr) < 0
  for (Kind kind : {Kind::RK, Kind::SRK, Kind::PR77, Kind::PR79}) {
    SCOPED_TRACE(kindName(kind));
    const std::vector<Compnent> comps = {makeComponent(methane, -0.1),
                                         makeComponent(decane, 0.05, 1.1, 0.95),
                                         makeComponent(eicosane, 0.2)};
    auto fluid = makeFluid(kind, comps);
    fluid->setBIP(1, 2, 0.03);
    const auto model = textbook::model(kind);
    const auto mix = textbook::parameters(model, comps, T);
    const auto handle = fluid->eos()->makeTParms(fluid.get(), T);
    const auto& t = static_cast<const A_2P_EOS::T_Parms&>(*handle);
    ASSERT_EQ(t.n, 3);
    EXPECT_EQ(t.getArraySize(), 6u + 6u);
    const double RT = R * T;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(t.b[i], mix.b[i] / RT, 1e-12 * mix.b[i] / RT);
      EXPECT_NEAR(t.c[i], mix.c[i] / RT, 1e-12 * std::fabs(mix.b[i]) / RT);
      for (int j = 0; j <= i; ++j) {
        const double k = (i == 2 && j == 1) ? 0.03 : 0;
        const double expected = (1 - k) * std::sqrt(mix.a[i] * mix.a[j]) / (RT * RT);
        EXPECT_NEAR(t.a[i * (i + 1) / 2 + j], expected, 1e-12 * std::fabs(expected) + 1e-300);
      }
    }
    if (kind == Kind::RK)
      EXPECT_GT(t.a[0], 0);
    else
      EXPECT_EQ(t.a[0], 0);
  }
}

// Neither Zudkevich-Joffe nor Schmidt-Wenzel defines parameters: preparing a characterisation
// under either is refused at level 3, Zudkevich-Joffe records hold zeros, Schmidt-Wenzel makes
// none.
TEST(Family, EquationsWithoutParametersRefuseToCalculate) {
  for (Kind kind : {Kind::ZJ, Kind::SW}) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = std::make_unique<Charzation>(2);
    fluid->addComponent(makeComponent(methane));
    fluid->addComponent(makeComponent(decane));
    fluid->eosHandle = makeEOS(kind);
    ErrorList errors;
    fluid->prepare(&errors);
    EXPECT_EQ(errors.level, 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.messages[0]->text, "The " + fluid->eos()->getName() +
                                            " equation of state defines no parameters to calculate with");
    const auto t = fluid->eos()->makeTParms(fluid.get(), 300);
    if (kind == Kind::SW) {
      EXPECT_FALSE(t);
      continue;
    }
    const auto& record = static_cast<const A_2P_EOS::T_Parms&>(*t);
    for (std::size_t i = 0; i < record.getArraySize(); ++i) EXPECT_EQ(record.c[i], 0.0);
  }
  auto working = makeFluid(Kind::PR79, {makeComponent(methane)});
  ErrorList errors;
  working->prepare(&errors);
  EXPECT_TRUE(errors.empty());
}
