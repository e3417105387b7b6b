// A single phase at an expansion or depletion stage is a liquid or a gas by where it lies, not by
// the state the experiment started from: propane and propane-rich mixtures below their two-phase
// region are gases, an oil above its bubble point a liquid and a gas condensate above its dew
// point a gas, whichever state the cell held before. Where a phase lies is checked with the
// textbook Peng-Robinson and flash of the equation-of-state tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ExpansionLab.h"
#include "SinglePhaseReference.h"
#include "eos/PVTCell.h"
#include "surface/Collector.h"
#include "workspace/EOSLab.h"

using namespace expatest;
using flashtest::FluidSpec;
using flashtest::textbookFlash;
using flashtest::TextbookResult;

namespace {

constexpr double bar = 1e5;  // [Pa]

// A workspace of its own for each case of a table.
struct Lab : ExpansionLab {
  void TestBody() override {}
};

FluidSpec mixture(const std::vector<eostest::PureData>& components, std::vector<double> z) {
  FluidSpec f;
  for (const auto& d : components) f.components.push_back(eostest::makeComponent(d));
  f.z = std::move(z);
  return f;
}

// Some pressure in (lo, hi) where the fluid is two-phase: the vapour pressure of a single
// component, a split of the textbook flash on a 0.25 bar grid for a mixture; NaN when none.
double twoPhasePressureBetween(const FluidSpec& fluid, double T, double lo, double hi) {
  const eostest::textbook::Model pr = eostest::textbook::model(eostest::Kind::PR79);
  if (fluid.components.size() == 1) {
    const double pv = eostest::textbook::vaporPressure(pr, fluid.components[0], T, 0.5 * (lo + hi));
    return pv > lo && pv < hi ? pv : std::nan("");
  }
  for (double P = lo + 0.25 * bar; P < hi; P += 0.25 * bar)
    if (textbookFlash(fluid, T, P).split) return P;
  return std::nan("");
}

struct NarrowBoiling {
  const char* name;
  FluidSpec fluid;
  const char* start;  // the command that leaves the cell where the experiment starts
};

// After PRES 20 bar the experiment finds the saturation point above 20 bar and starts below
// it; after SATP it starts at the saturation point. Either way the stages at 20 and 10 bar lie
// below the two-phase region and 40 bar above it. Today's flash labels them so.
TEST(SinglePhaseLabel, NarrowBoilingFluidsBelowTheirTwoPhaseRegionAreGas) {
  constexpr double T = 350;  // [K]
  const NarrowBoiling cases[] = {
      {"propane after PRES", mixture({eostest::propane}, {1}), "PRES 20 bar\n"},
      {"propane after SATP", mixture({eostest::propane}, {1}), "SATP 350 K\n"},
      {"propane, 1% methane, after PRES",
       mixture({eostest::methane, eostest::propane}, {0.01, 0.99}), "PRES 20 bar\n"},
      {"propane, 1% methane, after SATP",
       mixture({eostest::methane, eostest::propane}, {0.01, 0.99}), "SATP 350 K\n"},
      {"propane, 1% butane, after PRES",
       mixture({eostest::propane, flashtest::butane}, {0.99, 0.01}), "PRES 20 bar\n"},
  };
  const double stages[] = {40 * bar, 20 * bar, 10 * bar};
  const eostest::textbook::Model pr = eostest::textbook::model(eostest::Kind::PR79);
  for (const NarrowBoiling& c : cases) {
    SCOPED_TRACE(c.name);
    Lab lab;
    lab.fluid(c.fluid);
    lab.read(mixLine("FEED", c.fluid.z) + "TEMP 350 K\n" + c.start);
    auto& cce = lab.experiment<PVTzEXPA>("  P\n  bar\n  40\n  20\n  10\nEND\n");
    lab.evaluate();
    ASSERT_EQ(cce.records.size(), 3u) << lab.report();

    ASSERT_FALSE(std::isnan(twoPhasePressureBetween(c.fluid, T, 20 * bar, 40 * bar)));
    const eostest::textbook::Mixture mix = eostest::textbook::parameters(pr, c.fluid.components, T);
    for (std::size_t s = 0; s < 3; ++s) {
      const ExptData& r = cce.records[s];
      const bool gas = stages[s] < 30 * bar;
      SCOPED_TRACE(r.pressure / bar);
      if (c.fluid.components.size() > 1) {
        ASSERT_FALSE(textbookFlash(c.fluid, T, stages[s]).split);
      }
      // The phase the stage describes is the textbook's one stable phase.
      const double z = eostest::textbook::solve(pr, mix, c.fluid.z, T, stages[s]).z;
      EXPECT_NEAR(r.zFactor1, z, 1e-9 * z);
      EXPECT_EQ(r.liquidVolumeFraction1, gas ? 0 : 1);
      EXPECT_EQ(r.liquidMoleFraction1, gas ? 0 : 1);
      EXPECT_EQ(r.gasMoleFraction1, gas ? 1 : 0);
      EXPECT_EQ(r.gasVolumeFraction1, gas ? 1 : 0);
    }
    PVTCell& cell = *lab.lab.cell;
    cell.setPressure(Quantity{20 * bar, cell.pressure.unit});
    cell.flash();
    EXPECT_EQ(std::clamp(cell.vapour.fraction, 0.0, 1.0), 1) << "the flash labels it otherwise";
  }
}

struct AboveTheRegion {
  const char* name;
  FluidSpec fluid;
  double inside;  // a two-phase pressure below the stages [Pa]
  bool liquid;    // the incipient phase at the saturation point is a vapour
};

// The cell holds the fluid at 1 bar, where it splits into mostly gas, when a differential
// liberation starts; its stages lie above the two-phase region. The oil there is a liquid
// and loses nothing; the gas condensate stays a gas and leaves the cell whole.
TEST(SinglePhaseLabel, AboveTheTwoPhaseRegionTheSaturationSideDecides) {
  constexpr double T = 373.15;  // [K]
  const AboveTheRegion cases[] = {
      {"oil", flashtest::volatileOil(), 150 * bar, true},
      {"gas condensate", flashtest::gasCondensate(), 150 * bar, false},
  };
  for (const AboveTheRegion& c : cases) {
    SCOPED_TRACE(c.name);
    const TextbookResult start = textbookFlash(c.fluid, T, 1 * bar);
    ASSERT_TRUE(start.split);
    ASSERT_GT(start.V, 0.5);
    const TextbookResult inside = textbookFlash(c.fluid, T, c.inside);
    ASSERT_TRUE(inside.split);
    EXPECT_EQ(inside.V < 0.5, c.liquid);
    for (double P : {500 * bar, 450 * bar}) ASSERT_FALSE(textbookFlash(c.fluid, T, P).split);

    Lab lab;
    lab.fluid(c.fluid);
    lab.read(mixLine("FEED", c.fluid.z) + "TEMP 373.15 K\nPRES 1 bar\n");
    auto& dl = lab.experiment<PVTzDFLG>("  P\n  bar\n  500\n  450\nEND\n");
    lab.evaluate();
    ASSERT_EQ(dl.records.size(), 2u) << lab.report();
    const ExptData& first = dl.records[0];
    EXPECT_EQ(first.liquidMoleFraction1, c.liquid ? 1 : 0);
    EXPECT_EQ(first.liquidVolumeFraction1, c.liquid ? 1 : 0);
    EXPECT_EQ(first.moles2, c.liquid ? first.moles1 : 0);
    if (c.liquid) {
      EXPECT_EQ(dl.records[1].liquidMoleFraction1, 1);
    }
  }
}

// One rule for the phase that is not there, at every stage: it shows the values of the one
// that is (the textbook's stable root, the feed's composition and molecular weight), never the
// other root of a cubic or the far side of a negative flash, and a collector named for the
// negative-flash vapour receives the whole fluid. Propane alone in a characterisation of nine at
// 340 K, above, near and below its vapour pressure; the volatile oil above its bubble point,
// where the stages are negative flashes.
TEST(SinglePhaseLabel, ThePhaseThatIsNotThereShowsTheOneThatIs) {
  struct Case {
    const char* name;
    FluidSpec fluid;
    double T;
    std::vector<double> stages;  // [bar], one phase at each
  };
  FluidSpec propaneAlone = flashtest::volatileOil();
  propaneAlone.z = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  const Case cases[] = {
      {"propane", propaneAlone, 340, {100, 34, 26.923, 19.615, 12.308, 5}},
      {"volatile oil", flashtest::volatileOil(), 380, {400, 300, 250}},
  };
  const eostest::textbook::Model pr = eostest::textbook::model(eostest::Kind::PR79);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lab lab;
    lab.fluid(c.fluid);
    std::string rows;
    for (double P : c.stages) {
      const std::string pressure = number(P);
      rows += "  " + pressure + std::string(24 - pressure.size(), ' ') + "GASES\n";
    }
    lab.read(mixLine("FEED", c.fluid.z) + "TEMP " + number(c.T) + " K\nPRES " +
             number(c.stages.front()) + " bar\nCOLL GASES\nEND\n");
    auto& cce = lab.experiment<PVTzEXPA>("  P                       NFV\n  bar\n" + rows + "END\n");
    lab.evaluate();
    ASSERT_EQ(cce.records.size(), c.stages.size()) << lab.report();
    const eostest::textbook::Mixture mix =
        eostest::textbook::parameters(pr, c.fluid.components, c.T);
    for (std::size_t s = 0; s < c.stages.size(); ++s) {
      const ExptData& r = cce.records[s];
      SCOPED_TRACE(c.stages[s]);
      ASSERT_FALSE(textbookFlash(c.fluid, c.T, c.stages[s] * bar).split);
      const double z = eostest::textbook::solve(pr, mix, c.fluid.z, c.T, c.stages[s] * bar).z;
      for (double phaseZ : {r.zFactor1, r.liquidZFactor, r.gasZFactor})
        EXPECT_NEAR(phaseZ, z, 1e-9 * z);
      EXPECT_EQ(r.liquidDensity, r.gasDensity);
      EXPECT_EQ(r.liquidMolecularWeight, r.molecularWeight1);
      EXPECT_EQ(r.gasMolecularWeight, r.molecularWeight1);
      EXPECT_EQ(r.liquidMoleFractions, r.moleFractions1);
      EXPECT_EQ(r.gasMoleFractions, r.moleFractions1);
    }
    const Collector* gases = lab.lab.findCollector("GASES");
    ASSERT_NE(gases, nullptr);
    ASSERT_EQ(gases->snapshots.size(), c.stages.size());
    for (const auto& snapshot : gases->snapshots) {
      EXPECT_LT(snapshot->phaseState, 2);
      for (int i = 0; i < snapshot->feed.count; ++i)
        EXPECT_NEAR(snapshot->feed.moles[i], c.fluid.z[static_cast<std::size_t>(i)], 1e-12);
    }
  }
}


struct ExpansionCase {
  const char* name;
  FluidSpec fluid;
  double T;                       // [K]
  std::string start;              // the cell's pressure and the mixtures
  std::string table;              // the experiment's block
  std::vector<double> injected;   // [mol] per stage; empty for no injection
  std::vector<double> injectant;  // INJ
};

std::string stageRows(const std::vector<double>& pressures) {
  std::string rows;
  for (double P : pressures) rows += "  " + number(P) + "\n";
  return rows;
}

// Whatever stages came before (two-phase ones of mostly gas, stages down and back up, a jump
// across the two-phase region) and under every policy, a single phase is the textbook's side of
// its own fluid's two-phase region: a liquid above its bubble point, a gas above its dew point.
// A single phase above its bubble point after a mostly-gas stage was printed as gas (Gas Mole
// Frac 1, Liq Vol Frac 0): the C1/C3/N-C10 oil at 200 and 250 bar after 20 bar (bubble point
// 153.97 bar), the volatile oil back above its bubble point after 10 bar, and the lean gas
// swollen with decane into a liquid (bubble points 80.6 and 36.6 bar below the cell's 100 bar).
TEST(SinglePhaseLabel, AStageIsOnTheSideOfItsOwnSaturationPointWhateverCameBefore) {
  const FluidSpec oil = flashtest::fluidOf({eostest::methane, eostest::propane, eostest::decane},
                                           {0.45, 0.15, 0.40});
  const FluidSpec leanGas = flashtest::fluidOf(
      {eostest::methane, eostest::propane, eostest::decane}, {0.90, 0.05, 0.05});
  const FluidSpec volatileOil = flashtest::volatileOil();
  const labeltest::UpperSaturation volatileBubble =
      labeltest::upperSaturation(volatileOil, 300, 600 * bar);
  ASSERT_TRUE(volatileBubble.found);
  const double pb = volatileBubble.P / bar;
  const FluidSpec blend = flashtest::oilGasBlend(0.5);
  const labeltest::UpperSaturation blendPoint = labeltest::upperSaturation(blend, 440, 600 * bar);
  ASSERT_TRUE(blendPoint.found);
  const double ps = blendPoint.P / bar;
  const ExpansionCase cases[] = {
      {"C1/C3/N-C10 at 400 K: 20, 200, 250 bar", oil, 400,
       mixLine("FEED", oil.z) + "TEMP 400 K\nPRES 300 bar\n",
       "  SATP\n  P\n  bar\n" + stageRows({20, 200, 250}) + "END\n", {}, {}},
      {"C1/C3/N-C10 at 400 K down and back up", oil, 400,
       mixLine("FEED", oil.z) + "TEMP 400 K\nPRES 250 bar\n",
       "  P\n  bar\n" + stageRows({250, 200, 100, 20, 200, 250}) + "END\n", {}, {}},
      {"volatile oil at 300 K across its two-phase region", volatileOil, 300,
       mixLine("FEED", volatileOil.z) + "TEMP 300 K\nPRES " + number(1.2 * pb) + " bar\n",
       "  SATP\n  P\n  bar\n" +
           stageRows({1.2 * pb, 1.05 * pb, 10, 1.01 * pb, 1.05 * pb, 1.2 * pb}) + "END\n",
       {},
       {}},
      {"oil and condensate blend at 440 K across its two-phase region", blend, 440,
       mixLine("FEED", blend.z) + "TEMP 440 K\nPRES " + number(1.2 * ps) + " bar\n",
       "  P\n  bar\n" + stageRows({1.2 * ps, 1.05 * ps, 10, 1.01 * ps, 1.05 * ps, 1.2 * ps}) +
           "END\n",
       {},
       {}},
      {"lean gas swollen with decane at 350 K, 100 bar", leanGas, 350,
       mixLine("FEED", leanGas.z) + mixLine("INJ", {0, 0, 1}) + "TEMP 350 K\nPRES 100 bar\n",
       "  P    MI\n  bar  mol\n  100  0.1\n  100  2\n  100  5\nEND\n", {0.1, 2, 5}, {0, 0, 1}},
  };
  int checked = 0, liquids = 0;
  for (const ExpansionCase& c : cases) {
    // Each stage's fluid and its upper saturation point by the textbook: the feed's at every
    // stage of a CCE, the swollen mixture's of a swelling stage.
    std::vector<FluidSpec> fluids;
    std::vector<labeltest::UpperSaturation> points;
    for (std::size_t s = 0; s < std::max<std::size_t>(c.injected.size(), 1); ++s) {
      FluidSpec stageFluid = c.fluid;
      if (!c.injected.empty())
        for (std::size_t i = 0; i < stageFluid.z.size(); ++i)
          stageFluid.z[i] = (c.fluid.z[i] + c.injected[s] * c.injectant[i]) / (1 + c.injected[s]);
      points.push_back(labeltest::upperSaturation(stageFluid, c.T, 600 * bar));
      ASSERT_TRUE(points.back().found);
      fluids.push_back(std::move(stageFluid));
    }
    // Whether the stage's fluid is one phase at a pressure, found once for every policy.
    std::map<std::pair<std::size_t, double>, bool> onePhase;
    for (const char* policy : {"", "TEST2 ALWAYS\n", "STAB ON\n"}) {
      SCOPED_TRACE(std::string(c.name) + " " + policy);
      Lab lab;
      lab.fluid(c.fluid);
      lab.read(c.start + policy);
      auto& expansion = lab.experiment<PVTzEXPA>(c.table);
      lab.evaluate();
      ASSERT_FALSE(expansion.records.empty()) << lab.report();
      for (std::size_t s = 0; s < expansion.records.size(); ++s) {
        const ExptData& r = expansion.records[s];
        SCOPED_TRACE("stage " + std::to_string(r.stage));
        const std::size_t k = c.injected.empty() ? 0 : s;
        const auto known = onePhase.try_emplace({k, r.pressure}, false);
        if (known.second)
          known.first->second = !labeltest::unstable(fluids[k], c.T, r.pressure);
        if (!known.first->second) continue;
        const bool gas = labeltest::gasAt(points[k], r.pressure);
        EXPECT_EQ(r.gasMoleFraction1, gas ? 1 : 0)
            << r.pressure / bar << " bar, saturation point " << points[k].P / bar << " bar";
        EXPECT_EQ(r.liquidVolumeFraction1, gas ? 0 : 1);
        ++checked;
        liquids += gas ? 0 : 1;
      }
    }
  }
  EXPECT_GE(checked, 50);
  EXPECT_GE(liquids, 30);
}

}  // namespace
