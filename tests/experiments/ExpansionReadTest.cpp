// What the expansion experiment reads from its block, the injection of a swelling test, and the
// stage fluids stored in a collector.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "ExpansionLab.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "surface/Collector.h"

using namespace expatest;

namespace {

struct ExpansionRead : ExpansionLab {
  ExpansionRead() {
    fluid(flashtest::volatileOil());
    read(mixLine("FEED", flashtest::volatileOil().z) + "TEMP 373.15 K\nPRES 300 bar\n");
  }
};

TEST_F(ExpansionRead, SaturationOptionsAndBasis) {
  auto& plain = experiment<PVTzEXPA>("  SATP\nEND\n");
  EXPECT_EQ(plain.saturationKind, 1);
  EXPECT_FALSE(plain.measuredSaturationPressure.isSet());
  EXPECT_EQ(plain.saturationWeight, 1.0);
  // The default basis: 1 mol.
  EXPECT_EQ(plain.basisKind, 0);
  EXPECT_DOUBLE_EQ(plain.basis.value, 1e-3);

  auto& full = experiment<PVTzEXPA>("  PSAT 3000 psia WT 2 GUESS 4000 psia\n  BAS 100 cm3\nEND\n");
  EXPECT_EQ(full.saturationKind, 1);
  EXPECT_DOUBLE_EQ(full.measuredSaturationPressure.value, 3000 * 6894.757293168361);
  EXPECT_EQ(full.saturationWeight, 2.0);
  EXPECT_DOUBLE_EQ(full.guessPressure.value, 4000 * 6894.757293168361);
  EXPECT_EQ(full.basisKind, 2);
  EXPECT_DOUBLE_EQ(full.basis.value, 1e-4);

  // The number after the weight ends the options and is given back to the reader (the deck
  // tests show where it goes).
  auto& dew = experiment<PVTzEXPA>("  DEWP WEIGHT 0.5 5000 psia\nEND\n");
  EXPECT_EQ(dew.saturationKind, 3);
  EXPECT_EQ(dew.saturationWeight, 0.5);
  EXPECT_FALSE(dew.measuredSaturationPressure.isSet());
}

// Inside the block SATP, PSAT, BUBP, PBUB, DEWP and PDEW are the saturation sub-keywords, so a
// heading line cannot begin with them.
TEST_F(ExpansionRead, AHeadingLineCannotBeginWithASaturationKeyword) {
  for (const char* word : {"SATP", "PSAT", "BUBP", "PBUB", "DEWP", "PDEW"}) {
    SCOPED_TRACE(word);
    auto& e =
        experiment<PVTzEXPA>(std::string("  ") + word + "  P\n  bar   bar\n  150   300\nEND\n");
    EXPECT_GT(e.saturationKind, 0);
    EXPECT_EQ(e.data.columnByName(word), nullptr);
  }
  // Behind another heading they are columns.
  auto& e = experiment<PVTzEXPA>("  P     SATP\n  bar   bar\n  300   150\nEND\n");
  EXPECT_EQ(e.saturationKind, 0);
  EXPECT_NE(e.data.columnByName("SATP"), nullptr);
}

// Injection is cumulative: 0, 0.2, 0.1, 0.5 relative moles inject 0.2, nothing, then 0.3 more.
TEST_F(ExpansionRead, CumulativeInjection) {
  read(mixLine("INJ", {0.01, 0.02, 0.9, 0.05, 0.02, 0, 0, 0, 0}));
  auto& swelling = experiment<PVTzEXPA>("  RMI\n  0\n  0.2\n  0.1\n  0.5\nEND\n");
  auto& half = experiment<PVTzEXPA>("  MFI\n  0.5\nEND\n");
  evaluate();
  ASSERT_EQ(swelling.records.size(), 4u) << report();
  const double expected[] = {0, 0.2, 0.2, 0.5};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(swelling.records[k].injectedRelativeMoles, expected[k]) << k;
    EXPECT_DOUBLE_EQ(swelling.records[k].moles1, 1e-3 * (1 + expected[k])) << k;
  }
  // A mole fraction of 0.5 adds as many moles as the basis.
  ASSERT_EQ(half.records.size(), 1u);
  EXPECT_DOUBLE_EQ(half.records[0].moles1, 2 * half.referenceMoles);
  EXPECT_DOUBLE_EQ(half.records[0].injectantMoleFraction, 0.5);
}

// A reserved name is reported and neither declared nor filled: FEED would otherwise receive the
// cell's own feed.
TEST_F(ExpansionRead, ReservedNamesAreNeitherDeclaredNorFilled) {
  auto& e = experiment<PVTzEXPA>("  P     EQL     EQV\n  bar\n  300   TANK1   FEEDX\nEND\n");
  EXPECT_TRUE(lab.findMixture("TANK1").isNull());
  EXPECT_FALSE(lab.findMixture("FEEDX").isNull());
  Tank fluid(*lab.cell->feed);
  e.storeStageFluid(1, "TANK1", fluid, &lab, -1);
  e.storeStageFluid(1, "FEED", *lab.cell->eqv, &lab, -1);
  EXPECT_TRUE(lab.findMixture("TANK1").isNull());
  EXPECT_EQ(lab.FEED->totalMoles, fluid.totalMoles);
  EXPECT_EQ(lab.FEED->moles[2], fluid.moles[2]);
}

// Lump entries are the weighted sums of their components, computed for their columns only.
TEST_F(ExpansionRead, LumpEntries) {
  read("LUMP HEAVY NC10 C20\n");
  auto& plain = experiment<PVTzEXPA>("  P\n  bar\n  100\nEND\n");
  auto& e = experiment<PVTzEXPA>(
      "  P     K-HEAVY  Z-HEAVY  X-HEAVY  Y-HEAVY  MW-HEAVY\n"
      "  bar\n"
      "  100\n"
      "END\n");
  evaluate();
  ASSERT_EQ(e.records.size(), 1u) << report();
  const ExptData& r = e.records[0];
  ASSERT_GT(r.gasMoleFraction1, 0.0);
  ASSERT_GT(r.liquidMoleFraction1, 0.0);
  const std::size_t nc = 9, heavy = nc;  // the lump's entry follows the components
  const double x = r.liquidMoleFractions[7] + r.liquidMoleFractions[8];
  const double y = r.gasMoleFractions[7] + r.gasMoleFractions[8];
  const double z = r.moleFractions1[7] + r.moleFractions1[8];
  const flashtest::FluidSpec oil = flashtest::volatileOil();
  const double mw = (r.moleFractions1[7] * oil.components[7].mw +
                     r.moleFractions1[8] * oil.components[8].mw) / z;
  EXPECT_NEAR(r.liquidMoleFractions[heavy], x, 1e-15);
  EXPECT_NEAR(r.gasMoleFractions[heavy], y, 1e-15);
  EXPECT_NEAR(r.moleFractions1[heavy], z, 1e-15);
  EXPECT_NEAR(r.kValues[heavy], y / x, 1e-12 * y / x);
  EXPECT_NEAR(r.lumpMolecularWeights1[0], mw, 1e-12 * mw);
  // Without their columns nothing is computed.
  ASSERT_EQ(plain.records.size(), 1u);
  EXPECT_EQ(plain.records[0].kValues[heavy], -DBL_MAX);
  EXPECT_EQ(plain.records[0].lumpMolecularWeights1[0], -DBL_MAX);
}

// The vapour of stage 10 of the second experiment, stored in a collector.
TEST_F(ExpansionRead, StageFluidsInACollector) {
  read("COLL Gas\nEND\n");
  experiment<PVTzEXPA>("END\n");
  std::string rows;
  for (int bar = 290; bar >= 20; bar -= 30) rows += "  " + std::to_string(bar) + "\n";
  rows.back() = ' ';
  rows += "  Gas\n";
  auto& cce = experiment<PVTzEXPA>("  P    EQV\n  bar\n" + rows + "END\n");
  evaluate();
  ASSERT_EQ(cce.records.size(), 10u) << report();
  Collector* gas = lab.findCollector("GAS");
  ASSERT_NE(gas, nullptr);
  ASSERT_EQ(gas->snapshots.size(), 1u) << report();
  EXPECT_EQ(gas->snapshots[0]->feed.name, "EQV_Expt_002_Stg_010");
  EXPECT_EQ(gas->snapshots[0]->vapour.fraction, 1.0);
}

}  // namespace
