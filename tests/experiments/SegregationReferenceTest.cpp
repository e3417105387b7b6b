// The segregation experiment against a plain textbook column written over the textbook cubic and
// saturation solvers of the equation-of-state tests (gravity grading of every fugacity, a
// bisection in depth for the contact, the critical point where the column turns from gas to oil
// without two phases), and the cases of its two sweeps: a two-phase reference,
// rows without depths, rows at the reference depth, a contact above the shallowest sample, a
// zero reference pressure, and the zone labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "CriticalContactSweep.h"
#include "ExpansionLab.h"
#include "eos/SegregationSupport.h"
#include "eos/TPzSet.h"
#include "experiments/ExpTable.h"
#include "experiments/ExptQuantities.h"
#include "experiments/PVTzGSEG.h"
#include "report/DataColumn.h"

using namespace expatest;
using namespace segtest;

namespace {

constexpr double T = 380;  // [K]
constexpr double referenceDepth = 3000;  // [m]

FluidSpec binaryGas() {
  FluidSpec f = binary();
  f.z = {0.97, 0.03};
  return f;
}

std::string depthRows(const std::vector<double>& depths) {
  std::string rows;
  for (double d : depths) rows += "  " + number(d) + "\n";
  return rows;
}

struct SegregationDeck : ExpansionLab {
  void start(const FluidSpec& fluidSpec, double P, double depth = referenceDepth) {
    fluid(fluidSpec);
    read(mixLine("FEED", fluidSpec.z) + "TEMP " + number(T) + " K\nPRES " + number(P) +
         " Pa\nDEPTH " + number(depth) + " m\n");
  }
  Recording<PVTzGSEG>& segregation(const std::string& block) {
    return experiment<PVTzGSEG>(block);
  }
  // The calculated contact depth [m] from its residual, the first of the run: weight 1
  // against a measured 0 m, so a scale of 1000 m.
  double contactFromResidual() const { return lab.residuals().at(0) * 1000 / 100; }
  void TestBody() override {}
};

const ExptData* rowOfStage(const std::vector<ExptData>& records, int stage) {
  for (const ExptData& r : records)
    if (r.stage == stage) return &r;
  return nullptr;
}

std::vector<const ExptData*> contactRows(const std::vector<ExptData>& records) {
  std::vector<const ExptData*> rows;
  for (const ExptData& r : records)
    if (r.stage == INT_MIN) rows.push_back(&r);
  return rows;
}

}  // namespace

// Five samples of an undersaturated oil, two above the reference, two below and one at it: the
// pressure, bubble point and composition of every depth agree with the fully graded textbook
// column; at damping 0.5 the composition is zref_i e^(X_i / 2), normalised, with X from the
// column equations at the state reached.
TEST(SegregationReference, GradedColumnAgreesWithTheTextbook) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    double P;
  };
  const Case cases[] = {{"binary", binary(), 30e6}, {"oil", volatileOil(), 30e6}};
  const std::vector<double> depths{2700, 2850, 3000, 3150, 3300};
  for (const Case& k : cases)
    for (double damping : {1.0, 0.5}) {
      SCOPED_TRACE(testing::Message() << k.name << " damping " << damping);
      SegregationDeck d;
      d.start(k.fluidSpec, k.P);
      auto& seg = d.segregation("  DAMP " + number(damping) +
                              "\n  DEPTH  P   SATP\n  m      Pa  Pa\n" + depthRows(depths) +
                              "END\n");
      d.evaluate();
      ASSERT_EQ(seg.records.size(), depths.size()) << d.report();
      const std::size_t n = k.fluidSpec.z.size();
      const textbook::Model m = textbook::model(Kind::PR79);
      const textbook::Mixture mix = textbook::parameters(m, k.fluidSpec.components, T);
      const textbook::State ref = textbook::solve(m, mix, k.fluidSpec.z, T, k.P);
      for (std::size_t s = 0; s < depths.size(); ++s) {
        const ExptData* r = rowOfStage(seg.records, static_cast<int>(s) + 1);
        ASSERT_NE(r, nullptr);
        const double h = referenceDepth - depths[s];
        SCOPED_TRACE(h);
        EXPECT_EQ(r->depth, depths[s]);
        EXPECT_EQ(r->fluidZone, "  Oil  ");
        std::vector<double> z(r->moleFractions1.begin(), r->moleFractions1.begin() + n);
        if (damping == 1) {
          const Graded col = gradedState(k.fluidSpec, T, k.P, h);
          // Substitution may stall just short of its own 1e-15 test; the values are far
          // closer than the tolerance below by then.
          EXPECT_NEAR(r->pressure, col.P, 1e-8 * col.P);
          for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(z[i], col.z[i], 1e-8 * col.z[i]) << i;
        } else {
          const textbook::State now = textbook::solve(m, mix, z, T, r->pressure);
          const double psi = g * h / (R * T);
          std::vector<double> w(n);
          double sum = 0;
          for (std::size_t i = 0; i < n; ++i) {
            const double X = ref.lnPhi[i] - k.fluidSpec.components[i].mw * psi - now.lnPhi[i] -
                             std::log(r->pressure / k.P);
            w[i] = k.fluidSpec.z[i] * std::exp(damping * X);
            sum += w[i];
          }
          for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(z[i], w[i] / sum, 1e-8 * w[i] / sum);
        }
        FluidSpec graded = k.fluidSpec;
        graded.z = z;
        // Started near the answer: from far off the textbook iteration may end on the trivial
        // solution.
        const double P0 = 0.95 * r->saturationPressure1;
        const SatPoint sat = textbookSaturation(graded, T, P0, wilson(graded, T, P0), true);
        ASSERT_TRUE(sat.converged);
        EXPECT_NEAR(r->saturationPressure1, sat.P, 1e-8 * sat.P);
      }
    }
}

// An oil sampled across its gas-oil contact, and a gas sampled across its own: the contact row
// and the compared contact depth lie within 0.01 m of the textbook contact; the zones read gas
// above and oil below.
TEST(SegregationReference, ContactAgreesWithTheTextbookColumn) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    double P;
    bool bubble;
    double hLow, hHigh;
    std::vector<double> depths;
  };
  const Case cases[] = {
      {"oil", binary(), 23e6, true, 0, 1000, {1800, 2200, 2600, 3000, 3400}},
      {"gas", binaryGas(), 26e6, false, -300, 0, {2600, 3000, 3100, 3200, 3400}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SegregationDeck d;
    d.start(k.fluidSpec, k.P);
    auto& seg =
        d.segregation("  GOC 0 m\n  DEPTH  P\n  m      Pa\n" + depthRows(k.depths) + "END\n");
    d.evaluate();
    const double expected =
        referenceDepth - textbookContact(k.fluidSpec, T, k.P, k.hLow, k.hHigh, k.bubble);
    const std::vector<const ExptData*> contacts = contactRows(seg.records);
    ASSERT_FALSE(contacts.empty()) << d.report();
    for (const ExptData* c : contacts) EXPECT_NEAR(c->depth, expected, 0.01);
    ASSERT_GE(d.lab.residualCount(), 1u) << d.report();
    EXPECT_NEAR(d.contactFromResidual(), expected, 0.01) << d.report();
    for (std::size_t s = 0; s < k.depths.size(); ++s) {
      const ExptData* r = rowOfStage(seg.records, static_cast<int>(s) + 1);
      ASSERT_NE(r, nullptr);
      const bool above = k.depths[s] < expected;
      EXPECT_EQ(r->fluidZone, above ? "  Gas  " : "  Oil  ") << k.depths[s];
    }
  }
}

// The cases of the sweeps, each with its own small column of the binary oil.
TEST(SegregationReference, SweepCases) {
  {
    SCOPED_TRACE("a two-phase reference is its own contact");
    SegregationDeck d;
    d.start(binary(), 15e6);
    auto& seg = d.segregation("  GOC 0 m\n  DEPTH\n  m\n" + depthRows({2900, 3000, 3100}) +
                              "END\n");
    d.evaluate();
    EXPECT_EQ(seg.records.size(), 3u + contactRows(seg.records).size());
    EXPECT_NEAR(d.contactFromResidual(), referenceDepth, 1e-9) << d.report();
  }
  {
    SCOPED_TRACE("a table without depths is evaluated at the reference");
    SegregationDeck d;
    d.start(binary(), 30e6);
    auto& seg =
        d.segregation("  DEPTH  P\n  m      Pa\n         29000000\n         31000000\nEND\n");
    d.evaluate();
    ASSERT_EQ(seg.records.size(), 2u) << d.report();
    for (const ExptData& r : seg.records) {
      EXPECT_EQ(r.depth, referenceDepth);
      EXPECT_EQ(r.pressure, 30e6);
    }
    // The reference rows come in reverse table order, each once.
    EXPECT_EQ(seg.records[0].stage, 2);
    EXPECT_EQ(seg.records[1].stage, 1);
  }
  {
    SCOPED_TRACE("rows at the reference depth are written once");
    SegregationDeck d;
    d.start(binary(), 30e6);
    auto& seg = d.segregation("  DEPTH\n  m\n" + depthRows({3000, 2900, 3000, 3100}) + "END\n");
    d.evaluate();
    ASSERT_EQ(seg.records.size(), 4u) << d.report();
    std::vector<int> stages;
    for (const ExptData& r : seg.records) stages.push_back(r.stage);
    std::sort(stages.begin(), stages.end());
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4}));
  }
  const double contact = referenceDepth - textbookContact(binary(), T, 23e6, 0, 1000, true);
  for (bool given : {true, false}) {
    SCOPED_TRACE(given ? "contact above the samples, GOC" : "contact above the samples");
    SegregationDeck d;
    d.start(binary(), 23e6);
    auto& seg = d.segregation(std::string(given ? "  GOC 0 m\n" : "") + "  DEPTH\n  m\n" +
                              depthRows({2900, 3000, 3100}) + "END\n");
    d.evaluate();
    EXPECT_TRUE(contactRows(seg.records).empty());
    EXPECT_EQ(d.report().find("Gas-Oil Contact Depth") != std::string::npos, given);
    if (given) {
      EXPECT_NEAR(d.contactFromResidual(), contact, 0.01) << d.report();
    }
  }
  {
    // The reference at its bubble point is the contact: gas above it, oil below.
    SCOPED_TRACE("a reference pressure of 0 runs from the reference's bubble point");
    SegregationDeck d;
    d.start(binary(), 0);
    auto& seg = d.segregation("  DEPTH\n  m\n" + depthRows({2900, 3000, 3100}) + "END\n");
    d.evaluate();
    ASSERT_EQ(seg.records.size(), 3u + contactRows(seg.records).size()) << d.report();
    EXPECT_EQ(rowOfStage(seg.records, 1)->fluidZone, "  Gas  ");
    EXPECT_EQ(rowOfStage(seg.records, 3)->fluidZone, "  Oil  ");
    const ExptData* atReference = rowOfStage(seg.records, 2);
    ASSERT_NE(atReference, nullptr);
    const FluidSpec oil = binary();
    const double P0 = 0.95 * atReference->pressure;
    const SatPoint sat = textbookSaturation(oil, T, P0, wilson(oil, T, P0), true);
    EXPECT_NEAR(atReference->pressure, sat.P, 1e-8 * sat.P);
    EXPECT_EQ(d.report().find("nonphysical"), std::string::npos) << d.report();
    EXPECT_GT(rowOfStage(seg.records, 3)->pressure, atReference->pressure);
  }
}

// The label of a depth state, and gas found below oil relabelled as oil over tar in both halves
// of the table.
TEST(SegregationReference, ZoneLabels) {
  flashtest::FlashCell c(binary());
  TPzSet state(c.cell);
  PVTzGSEG seg;
  struct Case {
    int phaseState;
    double L, V;
    const char* label;
  };
  const Case cases[] = {{0, 0, 1, "  Gas  "}, {0, 1, 0, "  Oil  "}, {1, -0.2, 1.2, "  Gas  "},
                        {2, 0, 1, "Gas-Oil"}, {2, 1, 0, "Oil-Gas"}, {2, 0.3, 0.7, "Gas+Oil"},
                        {3, 0.7, 0.3, "Oil+Gas"}};
  for (const Case& k : cases) {
    state.phaseState = k.phaseState;
    state.liquid.fraction = k.L;
    state.vapour.fraction = k.V;
    std::string label;
    seg.describePhases(state, label);
    EXPECT_EQ(label, k.label) << k.phaseState << " " << k.L << " " << k.V;
  }

  // Rows in table order, depths not sorted: gas, gas-oil contact, oil, then gas again below.
  const std::vector<std::pair<double, std::string>> rows{
      {1000, "  Gas  "}, {1500, "Oil-Gas"}, {1200, "Gas-Oil"}, {2000, "  Oil  "},
      {2500, "Gas+Oil"}, {3000, "  Gas  "}, {3500, "  Oil  "}};
  Table data(&segregationDictionary(), true);
  data.addColumnFor(&PVTzGSEG::fluidZoneHeading());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ExptData r(0, 0);
    r.fluidZone = rows[i].second;
    data.setRow(r, i);
  }
  ExpTable table(data);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ExptData r(0, 0);
    r.fluidZone = rows[i].second;
    table.setRow(r, i);
  }
  PVTzGSEG::DepthList list;
  for (std::size_t i = 0; i < rows.size(); ++i)
    list.push_back({rows[i].first, static_cast<std::int32_t>(i)});
  seg.labelZones(list, table);
  const auto& zones =
      dynamic_cast<const DataColumn<std::string>&>(*table.columnFor(&PVTzGSEG::fluidZoneHeading()));
  const char* expected[] = {"  Gas  ", "Oil-Gas", "Gas-Oil", "  Oil  ",
                            "Oil+Tar", "  Oil  ", "  Tar  "};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(zones.valueAt(i), expected[i]) << i;
    EXPECT_EQ(zones.valueAt(i + rows.size()), expected[i]) << i;
  }
}

// GOC and DAMP as read: a depth with its weight or none, a number replacing a damping variable
// and a variable replacing a number; the depth index orders rows without a depth first.
TEST(SegregationReference, ReadingTheBlock) {
  SegregationDeck d;
  d.start(binary(), 30e6);
  d.read("VAR DAMPV 0.4\n");
  auto& a = d.segregation("  GOC 2500 m WT 2\n  DAMP DAMPV\n  DAMP 0.3\n"
                          "  DEPTH  P\n  m      Pa\n  2900\n         31000000\n  2800\nEND\n");
  EXPECT_EQ(a.contactGiven, 1);
  EXPECT_EQ(a.measuredContactDepth.value, 2500);
  EXPECT_EQ(a.contactWeight, 2);
  EXPECT_EQ(a.dampingVariable, -1);
  EXPECT_EQ(a.dampingFactor, 0.3);
  std::vector<std::int32_t> order;
  for (const auto& [depth, row] : a.depthIndex) order.push_back(row);
  EXPECT_EQ(order, (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(a.depthIndex.begin()->first, Quantity::unset);

  auto& b = d.segregation("  GOC\n  DAMP 0.3\n  DAMP DAMPV\n  DEPTH\n  m\n  2900\nEND\n");
  EXPECT_EQ(b.contactGiven, 1);
  EXPECT_FALSE(b.measuredContactDepth.isSet());
  EXPECT_EQ(b.contactWeight, 1);
  EXPECT_EQ(b.dampingVariable, 0);
}

// A located contact goes into the table once, between the rows whose depths bracket it, even in
// a table not ordered by depth.
TEST(SegregationReference, ContactRowInsertedOnce) {
  Table data(&segregationDictionary(), true);
  data.addColumnFor(&PVTzGSEG::depthHeading());
  const std::vector<double> depths{1000, 3000, 2000, 4000};
  for (std::size_t i = 0; i < depths.size(); ++i) {
    ExptData r(0, 0);
    r.depth = depths[i];
    data.setRow(r, i);
  }
  ExpTable table(data);
  PVTzGSEG::DepthList list;
  for (std::size_t i = 0; i < depths.size(); ++i)
    list.push_back({depths[i], static_cast<std::int32_t>(i)});
  std::vector<double> weights(depths.size(), 1.0);
  ExptData contact(0, 0);
  contact.depth = 2500;
  contact.stageWeight = 1;
  PVTzGSEG seg;
  seg.storeStageRow(contact, list, table, weights, false);
  ASSERT_EQ(table.rowCount(), depths.size() + 1);
  EXPECT_EQ(weights.size(), depths.size() + 1);
  std::vector<double> order;
  for (const auto& e : list) order.push_back(e.depth);
  EXPECT_EQ(order, (std::vector<double>{1000, 2500, 3000, 2000, 4000}));
}

// A column that turns from oil-like below to gas-like above without a two-phase region between
// two samples: the change is recorded as the contact and as rows at its depth, gas-like samples
// above it and oil-like ones below.
TEST(SegregationReference, ChangeOfSaturationTypeWithoutTwoPhases) {
  FluidSpec fluidSpec = volatileOil();
  fluidSpec.z = {0.005, 0.02, 0.62, 0.08, 0.06, 0.05, 0.06, 0.07, 0.035};
  const double Tcol = 449.8166666666667;  // 350 F
  const double Pref = 8000 * 6894.757293168361;
  SegregationDeck d;
  d.fluid(fluidSpec);
  d.read(mixLine("FEED", fluidSpec.z) + "TEMP " + number(Tcol) + " K\nPRES " + number(Pref) +
         " Pa\nDEPTH 2500 m\n");
  auto& seg = d.segregation("  GOC 0 m\n  DEPTH  SATP\n  m      Pa\n" +
                            depthRows({1500, 1750, 2000, 2250, 2500, 2750, 3000}) + "END\n");
  d.evaluate();
  const std::vector<const ExptData*> contacts = contactRows(seg.records);
  ASSERT_FALSE(contacts.empty()) << d.report();
  const double located = d.contactFromResidual();
  EXPECT_TRUE(located > 1500 && located < 3000) << d.report();
  for (const ExptData* c : contacts) {
    EXPECT_EQ(c->depth, located);
    EXPECT_TRUE(c->fluidZone == "  Gas  " || c->fluidZone == "  Oil  ") << c->fluidZone;
  }
  // Every sample above the change is gas-like, every one below oil-like.
  for (const ExptData& r : seg.records) {
    if (r.stage < 1) continue;
    EXPECT_EQ(r.fluidZone, r.depth < located ? "  Gas  " : "  Oil  ") << r.depth;
  }
}

// Columns that turn from gas to oil through a critical point, with no two-phase region between
// them: the contact is where the fluid is critical at the column's temperature (the textbook
// critical point of the textbook column). Around it the saturated phases cannot be told apart
// over a band metres wide; GOC once stopped at the first point of the band it met, and the
// experiment drew its line through the whole bracket of two samples, or took a sample or the
// reference lying in the band for the contact: metres off. Here GOC, the experiment's contact
// and its contact rows lie within 2 cm of the textbook (near the critical composition the
// saturated phases' distance carries about 1e-6 of convergence noise, a centimetre of depth),
// and every sample is gas above the contact and oil below it.
TEST(SegregationReference, ContactThroughACriticalPoint) {
  struct Case {
    const char* name;
    critsweep::ColumnCase column;
    double hLow, hHigh;  // [m] above the reference, around the textbook contact
    std::vector<double> depths;
  };
  const Case cases[] = {
      {"gas above its crossing", {0.08, 380, 400 * bar}, -130, -110, {3000, 3100, 3200, 3300}},
      {"oil below its crossing", {0.17, 380, 400 * bar}, 130, 150, {2700, 2800, 2900, 3000}},
      {"the reference in the band", {0.14, 395, 400 * bar}, 0, 2, {2800, 2900, 3000, 3100}},
      {"a sample in the band", {0.20, 380, 480 * bar}, 390, 405, {2500, 2600, 2700, 3000}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double expected =
        critsweep::referenceDepth - critsweep::criticalHeight(k.column, k.hLow, k.hHigh);
    EXPECT_NEAR(critsweep::contactByGOC(k.column), expected, 0.02);

    const FluidSpec fluidSpec = oilGasBlend(k.column.oilShare);
    SegregationDeck d;
    d.fluid(fluidSpec);
    d.read(mixLine("FEED", fluidSpec.z) + "TEMP " + number(k.column.T) + " K\nPRES " +
           number(k.column.P) + " Pa\nDEPTH " + number(critsweep::referenceDepth) + " m\n");
    auto& seg =
        d.segregation("  GOC 0 m\n  DEPTH  P\n  m      Pa\n" + depthRows(k.depths) + "END\n");
    d.evaluate();
    ASSERT_GE(d.lab.residualCount(), 1u) << d.report();
    EXPECT_NEAR(d.contactFromResidual(), expected, 0.02) << d.report();
    const std::vector<const ExptData*> contacts = contactRows(seg.records);
    ASSERT_FALSE(contacts.empty()) << d.report();
    for (const ExptData* c : contacts) EXPECT_NEAR(c->depth, expected, 0.02);
    for (std::size_t s = 0; s < k.depths.size(); ++s) {
      const ExptData* r = rowOfStage(seg.records, static_cast<int>(s) + 1);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->fluidZone, k.depths[s] < expected ? "  Gas  " : "  Oil  ") << k.depths[s];
    }
  }
}

// One-component columns close to their critical temperature, where the cubic has one real root
// on either side of the vapour pressure, each with one row beyond the contact: the contact lies
// where the hydrostatic integration puts it and the row is labelled by its own side. A gas row
// whose cubic had one root once counted as critical-like, took the oil's label and became the
// contact itself (carbon dioxide: 700 m reported, 943.144 m right).
TEST(SegregationReference, OneComponentNearItsCriticalTemperature) {
  const PureData carbonDioxide{"CO2", 44.01, 304.12, 73.74 * bar, 0.225};
  const PureData hydrogenSulphide{"H2S", 34.08, 373.53, 89.63 * bar, 0.0942};
  struct Case {
    const char* name;
    PureData component;
    double Tr, P;  // reduced temperature; sample pressure [Pa], 0 for 5 % off the vapour pressure
    bool liquid;   // the sample is a liquid (the contact above it)
    double beyond;  // the row's distance beyond the contact [m]
  };
  const Case cases[] = {{"carbon dioxide, 700 m", carbonDioxide, 303 / 304.12, 75 * bar, true, 0},
                        {"ethane, 5 m above", flashtest::ethane, 0.995, 0, true, 5},
                        {"propane, 50 m above", propane, 0.998, 0, true, 50},
                        {"hydrogen sulphide, 5 m above", hydrogenSulphide, 0.99, 0, true, 5},
                        {"carbon dioxide gas, 50 m below", carbonDioxide, 0.99, 0, false, 50}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Compnent c = makeComponent(k.component);
    const double Tcol = k.Tr * c.tc;
    const double P = k.P > 0 ? k.P : pureVaporPressure(c, Tcol) * (k.liquid ? 1.05 : 0.95);
    const double contact = 1000 - pureColumnContact(c, Tcol, P);
    const double row = k.beyond == 0 ? 700 : contact + (k.liquid ? -k.beyond : k.beyond);
    SegregationDeck d;
    d.fluid({{c}, {1.0}, {}});
    d.read(mixLine("FEED", {1.0}) + "TEMP " + number(Tcol) + " K\nPRES " + number(P) +
           " Pa\nDEPTH 1000 m\n");
    auto& seg = d.segregation("  GOC 0 m\n  DEPTH\n  m\n" + depthRows({row}) + "END\n");
    d.evaluate();
    ASSERT_GE(d.lab.residualCount(), 1u) << d.report();
    EXPECT_NEAR(d.contactFromResidual(), contact, 0.01) << d.report();
    const ExptData* r = rowOfStage(seg.records, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fluidZone, k.liquid ? "  Gas  " : "  Oil  ");
  }
}
