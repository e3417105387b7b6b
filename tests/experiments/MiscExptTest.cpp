// The multiple-contact and combined stage tests on small fixtures: cell counts, the contact
// table and its rows, the key components, the first-contact and single-mechanism decisions of
// the combined test, and the cell as every test leaves it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "MiscLab.h"
#include "experiments/MCM_Expt.h"
#include "experiments/MME_Expt.h"
#include "experiments/MMP_Expt.h"
#include "experiments/MiscSupport.h"

using namespace misctest;

namespace {

const std::vector<double> methaneGas{1, 0, 0};
const std::vector<double> richGas{0.6, 0.4, 0};
const std::vector<double> butane{0, 1, 0};
constexpr double fahrenheit200 = 366.48333333333335;  // [K]

// The lean gas of the nine-component oil: methane with some ethane and propane.
const std::vector<double> leanGas{0, 0, 0.9, 0.07, 0.03, 0, 0, 0, 0};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The rows of the first contact table of the kind ("VGD", "CGD") in the report.
std::vector<std::string> contactRows(const std::string& report, const std::string& kind) {
  const std::vector<std::string> all = lines(report);
  std::vector<std::string> rows;
  std::size_t i = 0;
  while (i < all.size() && all[i] != kind + " Miscibility Test:") ++i;
  for (i += 4; i < all.size() && !all[i].empty(); ++i) rows.push_back(all[i]);
  return rows;
}

struct Kept {
  explicit Kept(PVTCell& c) : cell(c), feed(c.feed.get()) {
    cell.INIT2 = 3;
    cell.TEST1 = 0;
  }
  void expectUnchanged(const char* where) const {
    EXPECT_EQ(cell.feed.get(), feed) << where;
    EXPECT_EQ(cell.INIT2, 3) << where;
    EXPECT_EQ(cell.TEST1, 0) << where;
  }
  PVTCell& cell;
  const Tank* feed;
};

}  // namespace

TEST(MiscExpt, CellCounts) {
  struct Case {
    int given, cells;
    bool combined;
  };
  const Case cases[] = {{0, 50, true},        {-20, 20, false},   {20, 20, true},
                        {1, 1, true},         {5000, 1000, true}, {INT_MIN, 1000, false},
                        {INT_MAX, 1000, true}};
  MiscLab lab(ternary(), methaneGas, fahrenheit160, 2000 * psi);
  for (const Case& c : cases) {
    const MCM_Expt test(*lab.scope, nullptr, c.given);
    EXPECT_EQ(test.cells, c.cells) << c.given;
    EXPECT_EQ(test.allowCombined, c.combined) << c.given;
  }
}

// Ties in the vapour-pressure ranking keep the first component as key.
TEST(MiscExpt, KeyComponentTiesKeepTheFirst) {
  using namespace eostest;
  FluidSpec fluidSpec{{makeComponent(methane), makeComponent(methane), makeComponent(decane),
                  makeComponent(decane)},
                 {0.25, 0.25, 0.25, 0.25},
                 {}};
  fluidSpec.components[1].name.assign("C1B");
  fluidSpec.components[3].name.assign("NC10B");
  MiscLab lab(fluidSpec, {1, 0, 0, 0}, fahrenheit160, 2000 * psi);
  MCM_Expt test(*lab.scope, nullptr, 10);
  ASSERT_TRUE(test.findKeyComponents());
  EXPECT_EQ(test.lightKey, 0);
  EXPECT_EQ(test.heavyKey, 2);
  EXPECT_DOUBLE_EQ(lab.cell().pressure.value, 2000 * psi);
}

// With one cell the only contact is the last one, and the table has its one row.
TEST(MiscExpt, OneCellOneContact) {
  MiscLab lab(ternary(), methaneGas, fahrenheit160, 2000 * psi);
  MCM_Expt test(*lab.scope, nullptr, 1);
  ASSERT_TRUE(test.findKeyComponents());
  const double d = test.multiContactTest(lab.streams.writer, 1, true);
  EXPECT_GT(d, 0);
  EXPECT_EQ(contactRows(lab.report(), "VGD").size(), 1u) << lab.report();
}

// Above the vaporizing MMP the contacts reach immiscibility 0, and the table ends there; the
// rows are written "%6d%20.5e".
TEST(MiscExpt, ContactTableEndsAtMiscibility) {
  MiscLab lab(ternary(), methaneGas, fahrenheit160, 4400 * psi);
  MCM_Expt test(*lab.scope, nullptr, 10);
  ASSERT_TRUE(test.findKeyComponents());
  EXPECT_EQ(test.multiContactTest(lab.streams.writer, 1, true), 0.0);
  const std::vector<std::string> rows = contactRows(lab.report(), "VGD");
  ASSERT_GE(rows.size(), 2u);
  ASSERT_LT(rows.size(), 10u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int contact = 0;
    double value = 0;
    ASSERT_EQ(std::sscanf(rows[i].c_str(), "%d %lf", &contact, &value), 2) << rows[i];
    char expected[64];
    std::snprintf(expected, sizeof expected, "%6d%20.5e", contact, value);
    EXPECT_EQ(rows[i], expected);
    EXPECT_EQ(contact, static_cast<int>(i) + 1);
    EXPECT_EQ(value == 0, i + 1 == rows.size()) << rows[i];
  }
}

// Oil and pure n-butane above the oil's bubble point: single-phase along the whole dilution
// line (checked with the textbook stability test), so both tests give -1 with no table, and
// the combined test reports first-contact miscibility in one line.
TEST(MiscExpt, SinglePhaseDilutionLine) {
  const double T = fahrenheit160, P = 3000 * psi;
  const FluidSpec fluidSpec = ternary();
  for (int j = 0; j <= 50; ++j) {
    const double s = j / 50.0;
    std::vector<double> z(3);
    for (int i = 0; i < 3; ++i) z[i] = (1 - s) * fluidSpec.z[i] + s * butane[i];
    EXPECT_GE(flashtest::textbookMinimumTpd(fluidSpec, z, T, P), -1e-9) << s;
  }
  MiscLab lab(fluidSpec, butane, T, 3000);
  lab.cell().pressure.value = P;
  const Kept kept(lab.cell());
  MCM_Expt test(*lab.scope, nullptr, 20);
  ASSERT_TRUE(test.findKeyComponents());
  EXPECT_EQ(test.multiContactTest(lab.streams.writer, 1, true), -1);
  kept.expectUnchanged("vaporizing test, no split");
  EXPECT_EQ(test.multiContactTest(lab.streams.writer, 2, false), -1);
  EXPECT_EQ(lab.report(), "");
  int mechanism = 0;
  EXPECT_EQ(test.cvStageTest(lab.streams.writer, &mechanism), -1);
  EXPECT_EQ(mechanism, MiscExpt::firstContact);
  EXPECT_EQ(lab.report(), "\nFirst-Contact Miscibility.\n");
  kept.expectUnchanged("first-contact stage test");
}

// One single test reaching 0 decides the combined test without a stage simulation.
TEST(MiscExpt, SingleTestDecides) {
  struct Case {
    std::vector<double> gas;
    double psia;
    int mechanism;
  };
  const Case cases[] = {{methaneGas, 4400, MiscExpt::vaporizing},
                        {richGas, 2000, MiscExpt::condensing}};
  for (const Case& c : cases) {
    MiscLab lab(ternary(), c.gas, fahrenheit160, c.psia * psi);
    const Kept kept(lab.cell());
    MCM_Expt test(*lab.scope, nullptr, 10);
    ASSERT_TRUE(test.findKeyComponents());
    int mechanism = 0;
    EXPECT_EQ(test.cvStageTest(lab.streams.writer, &mechanism), -1) << c.psia;
    EXPECT_EQ(mechanism, c.mechanism) << c.psia;
    EXPECT_EQ(lab.report().find("C/V Miscibility Test"), std::string::npos);
    kept.expectUnchanged("single-test decision");
  }
}

TEST(MiscExpt, StageMechanismAndExtrapolation) {
  EXPECT_EQ(MiscExpt::stageMechanism(0, 4, 4, 4), MiscExpt::firstContact);
  EXPECT_EQ(MiscExpt::stageMechanism(0.2, 4, 4, 0.1), MiscExpt::combined);
  EXPECT_EQ(MiscExpt::stageMechanism(0.2, 0.15, 0.1, 4), MiscExpt::condensing);
  EXPECT_EQ(MiscExpt::stageMechanism(0.2, 0.1, 0.15, 4), MiscExpt::vaporizing);
  EXPECT_EQ(MiscExpt::stageMechanism(0.2, 4, 4, 4), MiscExpt::vaporizing);
  // Without a denominator the extrapolation is the fit's constant.
  for (double x : {0.0, 0.1, 0.5, 1.0}) EXPECT_EQ(MiscExpt::extrapolate(0.03, 0.2, 0, x), 0.03);
  // Against the series of (a0 + a1 x)/(1 + b1 x) to second order in u = b1 x, by hand.
  const double a0 = 0.02, a1 = 0.3, b1 = 0.5, x = 0.4, u = b1 * x, r = 1 / (1 + u);
  EXPECT_NEAR(MiscExpt::extrapolate(a0, a1, b1, x),
              r * (a0 + u * r * (a1 * x + a0 - 2.0 / 3.0 * r * (a1 * x - a0 * u))), 1e-15);
}

// The nine-component oil with a lean gas at 200 F: both single tests stay immiscible, the stage
// simulation runs, its rows have the written format, no stage leaves negative amounts, and the
// cell is as it was.
TEST(MiscExpt, StageSimulationOfNineComponentOil) {
  MiscLab lab(flashtest::volatileOil(), leanGas, fahrenheit200, 3500 * psi);
  const Kept kept(lab.cell());
  MCM_Expt test(*lab.scope, nullptr, 12);
  ASSERT_TRUE(test.findKeyComponents());
  int mechanism = 0;
  const double d = test.cvStageTest(lab.streams.writer, &mechanism);
  kept.expectUnchanged("stage simulation");
  EXPECT_GT(d, 0);
  EXPECT_NE(mechanism, MiscExpt::firstContact);
  for (const std::string& text : lab.problems())
    EXPECT_EQ(text.find("held negative component amounts"), std::string::npos) << text;

  const std::vector<std::string> all = lines(lab.report());
  std::size_t i = 0;
  while (i < all.size() && all[i] != "C/V Miscibility Test:") ++i;
  ASSERT_LT(i + 3, all.size()) << lab.report();
  EXPECT_EQ(all[i + 2], " Stage     Mechanism     Immiscibility     Extrapolated");
  EXPECT_EQ(all[i + 3], "-------   -----------   ---------------   --------------");
  int rows = 0;
  for (i += 4; i < all.size() && !all[i].empty(); ++i, ++rows) {
    int stage = 0;
    char name[8] = {};
    double y = 0, e = 0;
    ASSERT_EQ(std::sscanf(all[i].c_str(), "%d %7s %lf %lf", &stage, name, &y, &e), 4) << all[i];
    char expected[96];
    std::snprintf(expected, sizeof expected, "%5d%9s%-6s%17.5e%17.4e", stage, "", name, y, e);
    EXPECT_EQ(all[i], expected);
    EXPECT_EQ(stage, rows + 1);
  }
  EXPECT_EQ(rows, 12);
}

// Every test puts the cell's feed handle and policies back, whichever way it ends.
TEST(MiscExpt, SearchesPutTheCellBack) {
  {
    MiscLab lab(ternary(), richGas, fahrenheit160, 2000 * psi);
    const Kept kept(lab.cell());
    MMP_Expt test(*lab.scope, nullptr, -10);
    test.run();
    kept.expectUnchanged("MMP");
  }
  {
    MiscLab lab(ternary(), methaneGas, fahrenheit160, 2500 * psi);
    const Kept kept(lab.cell());
    MME_Expt test(*lab.scope, nullptr, "C1", "NC4", -10);
    test.run();
    kept.expectUnchanged("MME");
  }
  {
    MiscLab lab(ternary(), methaneGas, fahrenheit160, 2500 * psi);
    const Kept kept(lab.cell());
    MME_Expt test(*lab.scope, nullptr, "C1", "XX", -10);
    test.run();
    kept.expectUnchanged("MME with an undefined injectant");
    EXPECT_EQ(lab.problems(), std::vector<std::string>{"Injection mixture \"XX\" is undefined"});
  }
}

namespace {

// Every contact flash (the ones with Newton updates) fails as the solver's failures do: a
// convergence warning and the trivial result, one phase of the feed.
class FailingContacts : public MCM_Expt {
 public:
  using MCM_Expt::MCM_Expt;
  void flashCell() override {
    MCM_Expt::flashCell();
    PVTCell& c = cell();
    if (c.INIT2 != 4) return;
    c.errorList->addWarning("K-value convergence failed during phase split calculations");
    c.phaseState = 0;
    *c.nfl = *c.feed;
    *c.nfv = *c.feed;
    c.liquid.fraction = 0;
    c.vapour.fraction = 1;
  }
};

}  // namespace

// Above the MMP the contacts would reach 0; when they fail instead, the test must not report
// miscibility: a failed contact is no progress.
TEST(MiscExpt, FailedContactIsNotMiscible) {
  MiscLab lab(ternary(), methaneGas, fahrenheit160, 4400 * psi);
  FailingContacts test(*lab.scope, nullptr, 10);
  ASSERT_TRUE(test.findKeyComponents());
  const double d = test.multiContactTest(lab.streams.writer, 1, true);
  EXPECT_GT(d, 0);
  for (const std::string& row : contactRows(lab.report(), "VGD"))
    EXPECT_EQ(row.find("0.00000e+00"), std::string::npos) << row;
  EXPECT_FALSE(contactRows(lab.report(), "VGD").empty());
}

// The step of the contact refinement: the vertex of an upward parabola kept inside its
// sub-interval, otherwise the middle of the wider sub-interval.
TEST(MiscExpt, RefinementStep) {
  using P = std::pair<double, double>;
  // y = (x - 0.3)^2 through 0, 0.4 and 1: vertex 0.3.
  EXPECT_NEAR(nextRefinementTrial(P{0, 0.09}, P{0.4, 0.01}, P{1, 0.49}, 0.001), 0.3, 1e-12);
  // The vertex within 0.001 of an end is moved inside.
  EXPECT_NEAR(nextRefinementTrial(P{0, 0.16}, P{0.4, 0.0}, P{1, 0.36}, 0.001), 0.399, 1e-12);
  // A sub-interval narrower than 0.002: its middle.
  EXPECT_NEAR(nextRefinementTrial(P{0.399, 1e-7}, P{0.4, 0.0}, P{1, 0.36}, 0.001), 0.3995, 1e-12);
  // Opening downward, or the best at an end: the middle of the wider side.
  EXPECT_NEAR(nextRefinementTrial(P{0, 0.06}, P{0.4, 0.05}, P{1, 0.0}, 0.001), 0.7, 1e-12);
  EXPECT_NEAR(nextRefinementTrial(P{0, 0.0}, P{0, 0.0}, P{0.5, 0.2}, 0.001), 0.25, 1e-12);
}

TEST(MiscExpt, CommandsInTheWorkspaceTable) {
  EOSLab lab;
  for (const char* word : {"MCM", "MMP", "MME", "mmp"})
    EXPECT_NE(lab.findKeyword(word), nullptr) << word;
}
