// Screening, the critical point of the modified equation, vapour pressures and the derivation of
// pseudo-components from a base characterisation.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "eos/EOSConstants.h"
#include "EosTestSupport.h"

using namespace eostest;

TEST(Screening, OneMessagePerFailedCheckInCheckOrder) {
  Compnent bad = makeComponent(methane);
  bad.name.assign("BAD");
  bad.mw = 0;
  bad.tc = -1;
  bad.pc = eos::unset;
  bad.volumeShift = 1;
  bad.aMod = 0;
  bad.bMod = -1;
  ErrorList errors;
  PR79_EOS().validateComponent(bad, &errors);
  const char* expected[] = {"molecular weight", "critical temperature", "critical pressure",
                            "volume translation parameter", "A-parameter modifier",
                            "B-parameter modifier"};
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors.level, 3);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(errors.messages[k]->text,
              std::string("Component \"BAD\" does not have a legal ") + expected[k]);

  struct Single {
    double Compnent::*field;
    double value;
    const char* message;  // null: accepted
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Single& s : {Single{&Compnent::volumeShift, 0.999, nullptr},
                          Single{&Compnent::volumeShift, -5, nullptr},
                          Single{&Compnent::volumeShift, 1, "volume translation parameter"},
                          Single{&Compnent::tc, nan, "critical temperature"},
                          Single{&Compnent::bMod, 1e-300, nullptr}}) {
    Compnent c = makeComponent(propane);
    c.*(s.field) = s.value;
    ErrorList list;
    SRK_EOS().validateComponent(c, &list);
    if (!s.message) {
      EXPECT_TRUE(list.empty()) << s.value;
    } else {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list.messages[0]->text, std::string("Component \"C3\" does not have a legal ") + s.message);
    }
  }
}

// The derived scales put the modified equation's critical point at T = tr* Tc, P = pr* Pc: there
// A and B of the pure component equal the equation's own Omega_a and Omega_b, and the cubic has a
// triple root at r = X B.
TEST(DerivedConstants, LocateTheCriticalPointOfTheModifiedEquation) {
  struct Mods {
    double aMod, bMod;
  };
  for (Kind kind : workingKinds)
    for (const PureData& data : {methane, decane})
      for (const Mods& mods : {Mods{1, 1}, Mods{1.1, 1}, Mods{0.9, 1.05}, Mods{1.2, 0.8}}) {
        SCOPED_TRACE(std::string(kindName(kind)) + " " + data.name + " " + std::to_string(mods.aMod) +
                     " " + std::to_string(mods.bMod));
        auto fluid = makeFluid(kind, {makeComponent(data, 0.1, mods.aMod, mods.bMod)});
        const Compnent& c = fluid->components[0];
        if (mods.aMod == mods.bMod) {
          EXPECT_EQ(c.tcScale, 1.0);
        }
        EXPECT_DOUBLE_EQ(c.pcScale, c.tcScale / mods.bMod);
        EXPECT_DOUBLE_EQ(c.lnPc, std::log(data.pc));
        Phase phase;
        openPhase(phase, *fluid, c.tcScale * c.tc);
        solveAt(phase, {1}, c.pcScale * c.pc);
        const EOS& eq = *phase.eos;
        EXPECT_NEAR(phase.cubic().A / eq.getConstant("A"), 1, 1e-12);
        EXPECT_NEAR(phase.cubic().B / eq.getConstant("b"), 1, 1e-12);
        const double X = static_cast<const A_2P_EOS&>(eq).X;
        EXPECT_NEAR(phase.cubic().selectedRoot / (X * phase.cubic().B), 1, 1e-4);
      }
  // Edge values: equal modifiers give 1; Soave at omega = 0 with Amod 1.1 the closed form.
  Compnent c = makeComponent(PureData{"X", 100, 500, 30 * bar, 0}, 0, 1.1, 1);
  SRK_EOS().deriveComponentConstants(c);
  const double root = 1.48 / (std::sqrt(1 / 1.1) + 0.48);
  EXPECT_NEAR(c.tcScale, root * root, 1e-15);
  Compnent r = makeComponent(PureData{"X", 100, 500, 30 * bar, 0}, 0, 1.1, 0.9);
  RK_EOS().deriveComponentConstants(r);
  EXPECT_NEAR(r.tcScale, std::pow(1.1 / 0.9, 2.0 / 3.0), 1e-15);
  EXPECT_NEAR(r.pcScale, r.tcScale / 0.9, 1e-15);
}

// The vapour pressure is where both roots have equal fugacity: successive substitution on the
// textbook cubic gives the same pressure to 1e-8.
TEST(VaporPressure, MatchesTextbookEqualFugacity) {
  struct Fluid {
    PureData data;
    double aMod, bMod;
  };
  for (Kind kind : workingKinds)
    // Strong A-modifiers move the vapour pressure far from the estimate the search starts at.
    for (const Fluid& f : {Fluid{methane, 1, 1}, Fluid{propane, 1, 1}, Fluid{decane, 1, 1},
                           Fluid{eicosane, 1.04, 0.97}, Fluid{methane, 1.3, 1},
                           Fluid{eicosane, 0.8, 1}})
      for (double Tr : {0.5, 0.7, 0.9, 0.97}) {
        SCOPED_TRACE(std::string(kindName(kind)) + " " + f.data.name + " Tr " + std::to_string(Tr));
        const Compnent comp = makeComponent(f.data, 0.05, f.aMod, f.bMod);
        auto fluid = makeFluid(kind, {comp});
        const double T = Tr * fluid->components[0].tcScale * f.data.tc;  // below the modified Tc
        Phase phase;
        openPhase(phase, *fluid, T);
        phase.eos->setComposition(*phase.record, std::vector<double>{1}.data());
        const double P = phase.eos->computeVaporPressure(*phase.record);
        EXPECT_TRUE(phase.errors.empty());
        EXPECT_LT(phase.cubic().root1, phase.cubic().root2);
        EXPECT_EQ(phase.cubic().P, P);

        // Substitution leaves any wrong pressure that has two roots, so it may start from ours.
        const double expected = textbook::vaporPressure(textbook::model(kind), comp, T, P);
        EXPECT_NEAR(P, expected, 1e-8 * expected);
      }
}

// Above the equation's critical temperature there is no vapour pressure: the start pressure comes
// back at once with a single root.
TEST(VaporPressure, AboveCriticalReturnsTheStartWithOneRoot) {
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = makeFluid(kind, {makeComponent(propane)});
    Phase phase;
    openPhase(phase, *fluid, 1.1 * propane.tc);
    phase.eos->setComposition(*phase.record, std::vector<double>{1}.data());
    const double P = phase.eos->computeVaporPressure(*phase.record);
    EXPECT_GT(P, 0);
    EXPECT_EQ(phase.cubic().root1, phase.cubic().root2);
    EXPECT_TRUE(phase.errors.empty());
  }
}

// The estimate is a straight line in 1/T below tr*, tangent at tr* to the branch above, and both
// give ln Pc + ln pr* there.
TEST(VaporPressure, EstimateBranchesMeetTangentially) {
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto fluid = makeFluid(kind, {makeComponent(decane, 0, 1.1, 0.95)});
    const Compnent& c = fluid->components[0];
    const EOS& eq = *fluid->eos();
    const double Tstar = c.tcScale * c.tc;
    const double atStar = std::log(c.pc) + std::log(c.pcScale);
    EXPECT_NEAR(eq.estimateLnVaporPressure(c, Tstar), atStar, 1e-12);
    EXPECT_NEAR(eq.estimateLnVaporPressure(c, Tstar * (1 - 1e-12)), atStar, 1e-9);
    // Slopes in 1/T on each side, one-sided differences away from the joint.
    auto lnP = [&](double T) { return eq.estimateLnVaporPressure(c, T); };
    const double d = 1e-6 / Tstar;
    auto slopeAt = [&](double invT) { return (lnP(1 / (invT + d)) - lnP(1 / (invT - d))) / (2 * d); };
    const double below = slopeAt(1 / Tstar + 3 * d), above = slopeAt(1 / Tstar - 3 * d);
    EXPECT_NEAR(below, above, 1e-4 * std::fabs(below));
    // Below tr* the line holds exactly: equal slopes further down.
    EXPECT_NEAR(slopeAt(1 / (0.6 * Tstar)), below, 1e-6 * std::fabs(below));
  }
}

// Inverting m(omega): from sqrt(alpha) and its slope at (Tr, omega) back to omega and Tr.
TEST(AlphaInversion, RecoversAcentricFactorAndReducedTemperature) {
  struct Point {
    double Tr, omega;
  };
  for (Kind kind : {Kind::SRK, Kind::PR77, Kind::PR79}) {
    const auto model = textbook::model(kind);
    const auto eq = makeEOS(kind);
    const auto& cubic = static_cast<const A_2P_EOS&>(*eq);
    for (const Point& p : {Point{0.6, 0.0}, Point{0.8, 0.3}, Point{1.3, 0.49}, Point{0.7, 0.6},
                           Point{2.0, 1.2}, Point{0.9, -0.2}}) {
      SCOPED_TRACE(std::string(kindName(kind)) + " " + std::to_string(p.omega));
      const double sqrtAlpha = std::sqrt(textbook::alpha(model, p.Tr, p.omega));
      const double m = (sqrtAlpha - 1) / (1 - std::sqrt(p.Tr));
      const double x = sqrtAlpha / std::sqrt(p.Tr);
      const double y = -0.5 * m * std::sqrt(p.Tr) / sqrtAlpha;
      double omega, trStar;
      cubic.computeSqrtAlphaDerivatives(omega, trStar, x, y);
      EXPECT_NEAR(omega, p.omega, 1e-9);
      EXPECT_NEAR(trStar, p.Tr, 1e-9);
    }
  }
  double omega, trStar;
  const RK_EOS rk;
  rk.computeSqrtAlphaDerivatives(omega, trStar, std::pow(0.7, -0.75), 123);
  EXPECT_EQ(omega, 0);
  EXPECT_NEAR(trStar, 0.7, 1e-14);
  rk.computeSqrtAlphaDerivatives(omega, trStar, 0, 0);
  EXPECT_EQ(trStar, 0);
  // Beyond the largest m of the Soave polynomial the limit is returned.
  const SRK_EOS srk;
  const double mMax = srk.computeM(srk.getOmegaLimit());
  srk.computeSqrtAlphaDerivatives(omega, trStar, 1, -(mMax + 0.1) / 2);
  EXPECT_EQ(omega, srk.getOmegaLimit());
}

// A pseudo-component made of one base component alone reproduces that component; a mixed one
// reproduces the mixture's a, b, c and d ln a/d T at the reference temperature, and the derived
// interaction parameters reproduce the cross terms of the base mixing rule.
TEST(PseudoComponents, ReproduceTheirBaseMixtures) {
  const std::vector<Compnent> baseComps = {
      makeComponent(methane, -0.154), makeComponent(carbonDioxide, -0.04),
      makeComponent(propane, 0.07), makeComponent(decane, 0.12, 1.05, 0.98),
      makeComponent(eicosane, 0.2)};
  const double k[5][5] = {{0, 0.1, 0, 0.05, 0.06},
                          {0.1, 0, 0.13, 0.11, 0.12},
                          {0, 0.13, 0, -0.01, 0.02},
                          {0.05, 0.11, -0.01, 0, 0},
                          {0.06, 0.12, 0.02, 0, 0}};
  const double T = 350;
  for (Kind kind : workingKinds) {
    SCOPED_TRACE(kindName(kind));
    auto base = makeFluid(kind, baseComps);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < i; ++j) base->setBIP(i, j, k[i][j]);

    Charzation derived(4);
    derived.addComponent(baseComps[0]);  // C1, stands for base 0
    derived.addComponent(baseComps[2]);  // C3, stands for base 2
    Compnent p1, p2;
    p1.name.assign("P1");
    p2.name.assign("P2");
    derived.addComponent(p1);
    derived.addComponent(p2);
    derived.eosHandle = base->eosHandle;
    const std::vector<std::vector<double>> weights = {{}, {}, {0, 0, 0, 1, 0}, {0, 0, 0.3, 0.3, 0.4}};
    base->eos()->estimateBIPs(T, base.get(), &derived, weights, {0, 2, -1, -1});

    // P1 is decane again.
    const Compnent& d1 = derived.components[2];
    const Compnent& c10 = baseComps[3];
    EXPECT_NEAR(d1.tc, c10.tc, 1e-9 * c10.tc);
    EXPECT_NEAR(d1.pc, c10.pc, 1e-9 * c10.pc);
    if (kind != Kind::RK) {
      EXPECT_NEAR(d1.acentric, c10.acentric, 1e-9);
    }
    EXPECT_NEAR(d1.volumeShift, c10.volumeShift, 1e-12);
    EXPECT_NEAR(d1.mw, c10.mw, 1e-12 * c10.mw);
    EXPECT_NEAR(d1.aMod, 1.05, 1e-15);
    EXPECT_NEAR(d1.bMod, 0.98, 1e-15);
    EXPECT_NEAR(d1.omegaA, 1.05 * base->eos()->getConstant("a"), 1e-15);
    EXPECT_NEAR(derived.bip(2, 0), k[3][0], 1e-12);
    EXPECT_NEAR(derived.bip(2, 1), k[3][2], 1e-12);
    EXPECT_NEAR(derived.bip(1, 0), eos::unset, 0);  // base-to-base pairs are not the estimate's

    // P2 against the base mixing rule, computed here from the textbook parameters.
    const auto model = textbook::model(kind);
    std::vector<std::vector<double>> kk(5, std::vector<double>(5));
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) kk[i][j] = k[i][j];
    auto baseA = [&](double temp, int i, int j) {
      const auto mix = textbook::parameters(model, baseComps, temp, kk);
      return (1 - kk[i][j]) * std::sqrt(mix.a[i] * mix.a[j]) / (R * temp * R * temp);
    };
    auto mixA = [&](double temp, const std::vector<double>& w, const std::vector<double>& v) {
      double sum = 0;
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) sum += w[i] * v[j] * baseA(temp, i, j);
      return sum;
    };
    derived.reserveComponents(4);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < i; ++j)
        if (derived.bip(i, j) == eos::unset) derived.setBIP(i, j, 0);
    ErrorList errors;
    derived.prepare(&errors);
    EXPECT_TRUE(errors.empty());
    auto derivedA = [&](double temp, int i, int j) {
      const auto t = derived.eos()->makeTParms(&derived, temp);
      const auto& rec = static_cast<const A_2P_EOS::T_Parms&>(*t);
      return rec.a[i * (i + 1) / 2 + j];
    };
    const auto& w2 = weights[3];
    const std::vector<double> c1 = {1, 0, 0, 0, 0}, c3 = {0, 0, 1, 0, 0}, dec = weights[2];
    EXPECT_NEAR(derivedA(T, 3, 3), mixA(T, w2, w2), 1e-9 * mixA(T, w2, w2));
    EXPECT_NEAR(derivedA(T, 3, 0), mixA(T, w2, c1), 1e-9 * mixA(T, w2, c1));
    EXPECT_NEAR(derivedA(T, 3, 1), mixA(T, w2, c3), 1e-9 * mixA(T, w2, c3));
    EXPECT_NEAR(derivedA(T, 3, 2), mixA(T, w2, dec), 1e-9 * mixA(T, w2, dec));
    if (kind != Kind::RK) {  // Redlich-Kwong has no acentric factor to match the slope with
      const double h = 1e-3;
      const double slopeDerived = (std::log(derivedA(T + h, 3, 3) * (T + h) * (T + h)) -
                                   std::log(derivedA(T - h, 3, 3) * (T - h) * (T - h))) / (2 * h);
      const double slopeMix = (std::log(mixA(T + h, w2, w2) * (T + h) * (T + h)) -
                               std::log(mixA(T - h, w2, w2) * (T - h) * (T - h))) / (2 * h);
      EXPECT_NEAR(slopeDerived, slopeMix, 1e-7 * std::fabs(slopeMix));
    }
    const auto t = derived.eos()->makeTParms(&derived, T);
    const auto& rec = static_cast<const A_2P_EOS::T_Parms&>(*t);
    const auto mix = textbook::parameters(model, baseComps, T, kk);
    double bMix = 0, cMix = 0;
    for (int i = 0; i < 5; ++i) {
      bMix += w2[i] * mix.b[i] / (R * T);
      cMix += w2[i] * mix.c[i] / (R * T);
    }
    EXPECT_NEAR(rec.b[3], bMix, 1e-12 * bMix);
    EXPECT_NEAR(rec.c[3], cMix, 1e-12 * bMix);
  }
}

// Fields already given are kept, and without a base BIP matrix no interaction is estimated.
TEST(PseudoComponents, KeepGivenFieldsAndNeedBaseBIPs) {
  auto base = makeFluid(Kind::PR79, {makeComponent(propane), makeComponent(decane)});
  Charzation derived(1);
  Compnent p;
  p.name.assign("P");
  p.tc = 555;
  p.tb = 400;  // a given boiling point leaves the acentric factor to the completion
  derived.addComponent(p);
  base->eos()->estimateBIPs(base.get(), &derived, {{0.5, 0.5}}, {-1}, 320);
  const Compnent& d = derived.components[0];
  EXPECT_EQ(d.tc, 555);
  EXPECT_EQ(d.acentric, eos::unset);
  EXPECT_GT(d.pc, 0);
  EXPECT_EQ(derived.bips, nullptr);

  // A base component without a critical temperature abandons the pseudo-component.
  Compnent broken = makeComponent(decane);
  broken.tc = 0;
  auto bad = makeFluid(Kind::PR79, {makeComponent(propane), broken});
  Charzation other(1);
  other.addComponent(p);
  bad->eos()->estimateBIPs(bad.get(), &other, {{0.5, 0.5}}, {-1}, 320);
  EXPECT_EQ(other.components[0].pc, eos::unset);
}
