#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "PlainTwu.h"
#include "fluid/Charzation.h"
#include "fluid/Compnent.h"
#include "fluid/DistCut.h"
#include "fluid/MW_SG_Correlation.h"

namespace {

using namespace plain;

constexpr double u = -DBL_MAX;
constexpr double R = 8314.46261815324;

double soreideSG(double mw) { return 0.2855 + 0.29 * std::pow(mw - 66.0, 0.13); }
double soreideMW(double sg) { return 66.0 + std::pow((sg - 0.2855) / 0.29, 1.0 / 0.13); }
double paraffinMW(double n) { return 14.026879999999998 * n + 2.01588; }

// Reference alkane of a molecular weight: its boiling point [K] and SG.
double alkaneTb(double mw) { return referenceTbOf(std::log(mw)) / kelvinToRankine; }
double alkaneSG(double mw) { return referenceAlkane(referenceTbOf(std::log(mw))).sg0; }
// Twu molecular weight at (Tb [K], SG).
double twuMW(double tb, double sg) { return twuFraction(tb * kelvinToRankine, sg).mw; }

TEST(DistCut, SingleCarbonNumberNames) {
  struct Case {
    const char* name;
    double n;  // 0: no such cut
  } cases[] = {{"C7", 7},    {"c10", 10},     {"C7+", 7},      {"C10.5", 10.5}, {"C12-C15", 12},
               {"C3", 0},    {"CO2", 0},      {"N-C7", 0},     {"C", 0},        {"C3.5", 3.5},
               {"C0X10", 0}, {"CINF", 0},     {"CNAN", 0},     {"C1E2", 100},   {"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DistCut::singleCarbonNumber(UserWord(c.name)), c.n) << c.name;
}

TEST(DistCut, SingleCarbonNumberDefaults) {
  Compnent c7;
  c7.name.assign("C7");
  c7.fillMissing();
  const double mw7 = paraffinMW(7);
  const double a = std::clamp(0.7 * (soreideSG(mw7) - alkaneSG(mw7)) / (0.2456 - 1.77 / mw7), 0.0, 1.0);
  EXPECT_GT(a, 0.0);
  EXPECT_NEAR(c7.tb, alkaneTb(mw7 - 14.02688 * a), 1e-9);
  // The triple then completes from the boiling point alone.
  EXPECT_NEAR(c7.sg, soreideSG(c7.mw), 1e-12);
  EXPECT_NEAR(twuMW(c7.tb, c7.sg), c7.mw, 1e-9 * c7.mw);
  EXPECT_NE(c7.mw, mw7);

  c7.fillLowerBounds();
  EXPECT_NEAR(c7.lowerTb, alkaneTb(mw7 - 7.01344 - 14.02688 * a), 1e-9);
  EXPECT_NEAR(c7.lowerSG, soreideSG(c7.lowerMW), 1e-12);
  EXPECT_LT(c7.lowerMW, c7.mw);

  // A cut with any property given, or no single-carbon-number name, gets no default.
  Compnent given;
  given.name.assign("C7");
  given.sg = 0.75;
  given.fillMissing();
  EXPECT_NEAR(given.mw, soreideMW(0.75), 1e-9);
  DistCut co2;
  co2.name.assign("CO2");
  co2.fillMissing();
  co2.fillLowerBounds();
  EXPECT_EQ(co2.tb, u);
  EXPECT_EQ(co2.mw, u);
  EXPECT_EQ(co2.lowerTb, u);
}

TEST(DistCut, TripleCompletion) {
  {  // MW alone: SG from Soreide, Tb from Twu.
    double mw = 150.0, tb = u, sg = u;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_NEAR(sg, soreideSG(150.0), 1e-15);
    EXPECT_NEAR(twuMW(tb, sg), 150.0, 1e-9 * 150.0);
  }
  {  // MW below the Soreide range: the reference alkane of that MW.
    double mw = 50.0, tb = u, sg = u;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_NEAR(sg, alkaneSG(50.0), 1e-12);
    EXPECT_NEAR(tb, alkaneTb(50.0), 1e-9);
  }
  {  // SG alone.
    double mw = u, tb = u, sg = 0.8;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_NEAR(mw, soreideMW(0.8), 1e-9);
    EXPECT_NEAR(twuMW(tb, 0.8), mw, 1e-9 * mw);
  }
  {  // Tb alone: SG consistent with the correlation at the Twu MW.
    double mw = u, tb = 500.0, sg = u;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_EQ(tb, 500.0);
    EXPECT_NEAR(sg, soreideSG(mw), sg * 1e-14);
    EXPECT_NEAR(twuMW(500.0, sg), mw, 1e-9 * mw);
  }
  {  // Tb and SG.
    double mw = u, tb = 450.0, sg = 0.78;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_NEAR(mw, twuMW(450.0, 0.78), 1e-9 * mw);
  }
  {  // Tb and MW.
    double mw = 140.0, tb = 450.0, sg = u;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_NEAR(twuMW(450.0, sg), 140.0, 1e-9 * 140.0);
  }
  {  // A boiling point too high for Twu: nothing derived.
    double mw = 0.0, tb = 3000.0, sg = -1.0;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_EQ(tb, 3000.0);
    EXPECT_EQ(mw, u);
    EXPECT_EQ(sg, u);
  }
  {  // Nothing or everything given: untouched.
    double mw = 0.0, tb = -2.0, sg = 0.0;
    DistCut::fillMissingTriple(mw, tb, sg);
    EXPECT_EQ(tb, -2.0);
    double m = 100.0, t = 400.0, s = 0.9;
    DistCut::fillMissingTriple(m, t, s);
    EXPECT_EQ(m, 100.0);
    EXPECT_EQ(t, 400.0);
    EXPECT_EQ(s, 0.9);
  }
}

TEST(DistCut, InactiveCorrelationFallsBackToTheReferenceAlkane) {
  std::vector<double> saved = soreideCorrelation().coefficients;
  soreideCorrelation().coefficients[2] = 0.0;
  double mw = 150.0, tb = u, sg = u;
  DistCut::fillMissingTriple(mw, tb, sg);
  soreideCorrelation().coefficients = saved;
  EXPECT_NEAR(sg, alkaneSG(150.0), 1e-12);
  EXPECT_NEAR(tb, alkaneTb(150.0), 1e-9);
}

Charzation members(const std::vector<Compnent>& list) {
  Charzation c(static_cast<int>(list.size()));
  for (const Compnent& comp : list) c.addComponent(comp);
  return c;
}

Compnent cut(double lowerMW, double mw, double tb, double sg, double vc, double parachor) {
  Compnent c;
  c.lowerMW = lowerMW;
  c.lowerTb = 300.0;
  c.lowerSG = 0.7;
  c.mw = mw;
  c.tb = tb;
  c.sg = sg;
  c.vc = vc;
  c.vcVis = vc;
  c.parachor = parachor;
  return c;
}

TEST(DistCut, MixingFromMembers) {
  const Charzation source =
      members({cut(90, 100, 370, 0.70, 0.40, 300), cut(120, 140, 450, 0.80, 0.60, 400),
               cut(60, 80, 300, 0.65, 0.30, 250)});
  Compnent mixed;
  mixed.tc = 600.0;
  mixed.pc = 2e6;
  mixed.mixFrom(source, {0.25, 0.75, 0.0});  // the third is no member
  EXPECT_EQ(mixed.lowerMW, 90.0);
  EXPECT_EQ(mixed.mw, 0.25 * 100 + 0.75 * 140);
  EXPECT_EQ(mixed.tb, 0.25 * 370 + 0.75 * 450);
  EXPECT_NEAR(mixed.sg, mixed.mw / (0.25 * 100 / 0.70 + 0.75 * 140 / 0.80), 1e-15);
  EXPECT_NEAR(mixed.vc, 0.25 * 0.40 + 0.75 * 0.60, 1e-15);
  EXPECT_NEAR(mixed.zc, mixed.vc * 2e6 / (R * 600.0), 1e-15);
  EXPECT_NEAR(mixed.vcVis, mixed.vc, 1e-15);
  EXPECT_NEAR(mixed.parachor, 375.0, 1e-12);

  // Given fields are kept.
  Compnent kept;
  kept.mw = 123.0;
  kept.zc = 0.25;
  kept.mixFrom(source, {0.5, 0.5, 0.0});
  EXPECT_EQ(kept.mw, 123.0);
  EXPECT_EQ(kept.zc, 0.25);
  EXPECT_EQ(kept.vc, u);
  EXPECT_NEAR(kept.sg, 123.0 / (0.5 * 100 / 0.70 + 0.5 * 140 / 0.80), 1e-15);
}

TEST(DistCut, MixingWithMissingMembersAndNoMembers) {
  Compnent noMW = cut(90, u, 370, 0.70, u, 300);
  const Charzation source = members({noMW, cut(120, 140, 450, 0.80, 0.60, 400)});
  Compnent mixed;
  mixed.tc = 600.0;
  mixed.pc = 2e6;
  mixed.mixFrom(source, {0.5, 0.5});
  EXPECT_EQ(mixed.mw, u);
  EXPECT_EQ(mixed.sg, u);
  EXPECT_EQ(mixed.tb, 410.0);
  EXPECT_EQ(mixed.vc, u);
  EXPECT_EQ(mixed.zc, u);

  Compnent lowerUnknown;
  Compnent noLower = cut(u, 100, 370, 0.7, 0.4, 300);
  lowerUnknown.mixFrom(members({noLower, cut(120, 140, 450, 0.8, 0.6, 400)}), {0.5, 0.5});
  EXPECT_EQ(lowerUnknown.lowerMW, u);
  EXPECT_EQ(lowerUnknown.lowerTb, 300.0);

  Compnent empty;
  empty.mixFrom(source, {0.0, -1.0});
  EXPECT_EQ(empty.lowerMW, DBL_MAX);
  EXPECT_EQ(empty.lowerTb, DBL_MAX);
  EXPECT_EQ(empty.lowerSG, DBL_MAX);
  EXPECT_EQ(empty.mw, 0.0);
  EXPECT_EQ(empty.tb, 0.0);
  EXPECT_EQ(empty.sg, u);
  EXPECT_EQ(empty.parachor, 0.0);
}

TEST(DistCut, ZeroUnsetKeepsZcAndDropsBase) {
  Compnent c;
  c.base = DynPtr<Compnent>(new Compnent());
  c.acentric = 0.3;
  c.zeroUnset();
  for (double v : {c.mw, c.tb, c.sg, c.lowerMW, c.lowerTb, c.lowerSG, c.tc, c.pc, c.volumeShift,
                   c.vc, c.vcVis, c.parachor})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(c.acentric, 0.3);
  for (double v : {c.zc, c.zcVis, c.viscosity, c.aMod, c.bMod, c.omegaA, c.omegaB, c.sgTemperature})
    EXPECT_EQ(v, u);
  EXPECT_FALSE(c.base);

  Compnent cleared;
  cleared.name.assign("C7");
  cleared.tc = 500.0;
  cleared.base = DynPtr<Compnent>(new Compnent());
  cleared.clear();
  EXPECT_TRUE(cleared.name.empty());
  EXPECT_EQ(cleared.tc, u);
  EXPECT_TRUE(cleared.base);  // clear keeps the base record
}

TEST(DistCut, CutOrder) {
  struct Case {
    double la, ma, lb, mb;
    bool precedes;
  } cases[] = {
      {100, 110, 100, 120, true},   // equal lower bounds: by MW
      {100, 130, 100, 120, false},
      {100, u, 100, 120, false},    // equal bounds, one MW unknown: by bound
      {90, 200, 100, 120, true},    // both bounds known: by bound
      {100, u, 0, 120, true},       // only a's bound: La < Mb
      {100, 110, u, 105, false},    // only a's bound with Ma: Ma < Mb
      {u, u, 100, 120, true},       // nothing known of a: first
      {u, 100, 100, u, true},       // Ma <= Lb
      {u, 101, 100, u, false},
      {u, 90, 100, 95, true},       // Ma < Mb
      {u, 90, u, 95, true},         // neither bound: by MW
      {u, u, u, u, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cutPrecedes(c.la, c.ma, c.lb, c.mb), c.precedes)
        << c.la << " " << c.ma << " " << c.lb << " " << c.mb;
}

TEST(DistCut, SortCutsIsStableAndDefinedForMixedKnowledge) {
  struct Item {
    double lower, mw;
    int id;
  };
  auto lower = [](const Item& i) { return i.lower; };
  auto mw = [](const Item& i) { return i.mw; };
  std::vector<Item> known = {{200, 210, 0}, {100, 120, 1}, {100, 110, 2}, {150, u, 3}, {100, 110, 4}};
  sortCuts(known, lower, mw);
  std::vector<int> order;
  for (const Item& i : known) order.push_back(i.id);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3, 0}));

  // A rule that is not a strict weak ordering: the result is one defined, repeatable order.
  std::vector<Item> mixed = {{u, 300, 0}, {100, u, 1}, {u, 50, 2}, {200, 250, 3}, {u, u, 4},
                             {120, 130, 5}, {u, 150, 6}};
  std::vector<Item> again = mixed;
  sortCuts(mixed, lower, mw);
  sortCuts(again, lower, mw);
  ASSERT_EQ(mixed.size(), 7u);
  for (std::size_t i = 0; i < mixed.size(); ++i) EXPECT_EQ(mixed[i].id, again[i].id);
  // Every adjacent pair is in the rule's order or undecided by it.
  for (std::size_t i = 1; i < mixed.size(); ++i)
    EXPECT_FALSE(cutPrecedes(mixed[i].lower, mixed[i].mw, mixed[i - 1].lower, mixed[i - 1].mw))
        << i;
}

}  // namespace
