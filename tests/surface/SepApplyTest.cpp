// Separators applied to a cell: table splits against a Rachford-Rice and hand values written in
// the tests, flash separators against the textbook flash, the saturation-point retry, and the
// failures that must leave a clean cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SepFixture.h"
#include "fluid/Tank.h"

using namespace septest;

namespace {

// The volatile oil's K-values at a separator, made up but bracketing 1.
const std::vector<double> separatorK = {8, 3, 4.5, 1.6, 0.9, 0.5, 0.15, 0.01, 0.0005};

std::string numbers(const std::vector<double>& values) {
  std::ostringstream text;
  text.precision(17);
  for (double v : values) text << " " << v;
  return text.str();
}

TEST(SepApply, OneEntryKTableSplitsAsRachfordRice) {
  SepCell c;
  Sep& sep = c.separator("KVAL" + numbers(separatorK) + "\nEND\n");
  sep.apply(c.cell);
  ASSERT_EQ(c.errors->level, 0);
  const std::vector<double>& z = c.fluidSpec.z;
  const double V = flashtest::rachfordRice(z, separatorK);
  EXPECT_EQ(c.cell.phaseState, 2);
  EXPECT_NEAR(c.cell.vapour.fraction, V, 1e-12);
  EXPECT_NEAR(c.cell.liquid.fraction, 1 - V, 1e-12);
  const std::vector<double> x = c.moles(c.nfl), y = c.moles(c.nfv);
  for (std::size_t i = 0; i < z.size(); ++i) {
    const double xi = z[i] / (1 + V * (separatorK[i] - 1));
    EXPECT_NEAR(x[i], xi, 1e-12) << i;
    EXPECT_NEAR(y[i], separatorK[i] * xi, 1e-12) << i;
    EXPECT_TRUE(near(c.cell.K[i], separatorK[i], 1e-15)) << i;
  }
}

// The factors, given as oil, as gas, or as both, put o z into the liquid and g z into the gas.
TEST(SepApply, FactorTablesSplitEveryComponentByItsFactors) {
  const std::vector<double> oil = {0.02, 0.1, 0.05, 0.3, 0.55, 0.7, 0.9, 0.995, 0.99999};
  std::vector<double> gas(oil.size());
  for (std::size_t i = 0; i < oil.size(); ++i) gas[i] = 1 - oil[i];
  const std::vector<double> oilHead(oil.begin(), oil.begin() + 4);
  const std::string blocks[] = {
      "OIL" + numbers(oil) + "\nEND\n",
      "GAS" + numbers(gas) + "\nEND\n",
      // Oil factors for the first four only: the others' from their gas factors.
      "INTERP LIN\nOIL" + numbers(oilHead) + "\nGAS" + numbers(gas) + "\nEND\n",
  };
  for (const std::string& block : blocks) {
    SCOPED_TRACE(block);
    SepCell c;
    c.separator(block).apply(c.cell);
    ASSERT_EQ(c.errors->level, 0);
    const double L = c.cell.liquid.fraction, V = c.cell.vapour.fraction;
    const std::vector<double> x = c.moles(c.nfl), y = c.moles(c.nfv);
    for (std::size_t i = 0; i < oil.size(); ++i) {
      const double zi = c.fluidSpec.z[i];
      EXPECT_NEAR(L * x[i], oil[i] * zi, 1e-12) << i;
      EXPECT_NEAR(V * y[i], gas[i] * zi, 1e-12) << i;
    }
  }
}

// All the feed to one side: no split, and the side the factors say whichever root the equation
// finds for the feed.
TEST(SepApply, OneSidedFactors) {
  struct Case {
    const char* block;
    double liquid;
  };
  const Case cases[] = {{"OIL 9*1\nEND\n", 1}, {"GAS 9*1\nEND\n", 0}, {"OIL 9*0.5\nEND\n", 0.5}};
  for (const auto& fluidSpec : {flashtest::volatileOil(), flashtest::gasCondensate()})
    for (const Case& k : cases) {
      SCOPED_TRACE(k.block);
      SepCell c(fluidSpec);
      c.separator(k.block).apply(c.cell);
      EXPECT_EQ(c.errors->level, 0);
      // A logarithmic factor of 1 leaves 1e-99 on the other side.
      EXPECT_NEAR(c.cell.liquid.fraction, k.liquid, 1e-98);
      EXPECT_NEAR(c.cell.vapour.fraction, 1 - k.liquid, 1e-98);
      for (double lnK : c.cell.lnK) EXPECT_EQ(lnK, 0.0);
      EXPECT_EQ(c.moles(c.eql), c.moles(c.feed));
      EXPECT_EQ(c.moles(c.eqv), c.moles(c.feed));
    }
}

TEST(SepApply, AComponentAbsentFromTheFeedTakesItsKValueFromItsFactors) {
  SepCell c;
  std::vector<double> z = c.fluidSpec.z;
  const double rest = 1 - z[0];
  z[0] = 0;
  for (double& zi : z) zi /= rest;
  c.setFeed(z);
  const std::vector<double> oil = {0.2, 0.1, 0.05, 0.3, 0.55, 0.7, 0.9, 0.995, 0.99999};
  c.separator("OIL" + numbers(oil) + "\nEND\n").apply(c.cell);
  ASSERT_EQ(c.errors->level, 0);
  double sumOil = 0, sumGas = 0;
  for (std::size_t i = 1; i < oil.size(); ++i) {
    sumOil += oil[i] * z[i];
    sumGas += (1 - oil[i]) * z[i];
  }
  EXPECT_TRUE(near(c.cell.lnK[0], std::log((1 - oil[0]) / oil[0] * sumOil / sumGas), 1e-13));
  EXPECT_LT(c.moles(c.nfl)[0], 1e-150);  // a trace, as the solver keeps absent components
}

// Interpolated K-values in the feed's C1 mole fraction (stored logarithmically): a feed halfway
// in ln x between the entries splits with the geometric means of their K-values.
TEST(SepApply, InterpolatedKValues) {
  SepCell c;
  std::vector<double> low = separatorK, high = separatorK;
  for (double& k : high) k *= 2.25;
  const double x = c.fluidSpec.z[2];
  Sep& sep = c.separator("MOL C1 " + numbers({x / 1.5}) + "\nKVAL" + numbers(low) +
                         "\nMOL C1 " + numbers({x * 1.5}) + "\nKVAL" + numbers(high) + "\nEND\n");
  sep.apply(c.cell);
  ASSERT_EQ(c.errors->level, 0);
  for (std::size_t i = 0; i < low.size(); ++i)
    EXPECT_TRUE(near(c.cell.K[i], separatorK[i] * 1.5, 1e-13)) << i;
}

TEST(SepApply, WithoutATableTheSeparatorFlashesAtItsConditions) {
  struct Case {
    flashtest::FluidSpec fluidSpec;
    double T, P;
  };
  const Case cases[] = {{flashtest::volatileOil(), 300, 20e5},
                        {flashtest::gasCondensate(), 320, 40e5},
                        {flashtest::shiftedOilWithBIPs(), 290, 8e5}};
  for (const Case& k : cases) {
    SepCell c(k.fluidSpec);
    c.cell.INIT2 = 2;  // the separator keeps the cell's policies of its definition
    c.separator("END\n", k.T, k.P).apply(c.cell);
    EXPECT_EQ(c.cell.INIT2, 2);
    const flashtest::TextbookResult expected = flashtest::textbookFlash(k.fluidSpec, k.T, k.P);
    ASSERT_TRUE(expected.split);
    ASSERT_EQ(c.cell.phaseState, 2);
    EXPECT_TRUE(near(c.cell.vapour.fraction, expected.V, 1e-8));
    const std::vector<double> x = c.moles(c.nfl), y = c.moles(c.nfv);
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_TRUE(near(x[i], expected.x[i], 1e-8, 1e-14)) << i;
      EXPECT_TRUE(near(y[i], expected.y[i], 1e-8, 1e-14)) << i;
    }
  }
}

// One phase at the separator: with two-phase calculations on, the flash is tried again from the
// saturation point and at the separator pressure; with INIT2 0 it is not.
TEST(SepApply, OnePhaseRetriesFromTheSaturationPoint) {
  for (int init2 : {4, 0}) {
    SCOPED_TRACE(init2);
    SepCell c;
    c.cell.INIT2 = init2;
    Sep& sep = c.separator("END\n", 300, 500e5);
    c.cell.INIT2 = 3;
    const int before = c.cell.splitCount;
    sep.apply(c.cell);
    EXPECT_EQ(c.cell.phaseState, 0);
    EXPECT_EQ(c.cell.pressure.value, 500e5);
    EXPECT_EQ(c.cell.INIT2, 3);
    // Two flashes that reached the split, or none at all.
    if (init2 == 0)
      EXPECT_EQ(c.cell.splitCount, before);
    else
      EXPECT_GE(c.cell.splitCount, before + 2);
    EXPECT_TRUE(c.errors->acceptWarnings);
    EXPECT_TRUE(c.errors->acceptErrors);
  }
}

// A lump of the wrong size fails only where variables are evaluated, and leaves the cell with
// its policies and without a split.
TEST(SepApply, ALumpOfTheWrongSize) {
  SepCell c;
  c.fluid->addLump(PtrTo<Lump const>(DynPtr<Lump>(new Lump{"HEAVY", {1, 1}})));
  c.separator("MOL HEAVY 0.1\nKVAL" + numbers(separatorK) + "\nEND\n").apply(c.cell);
  EXPECT_EQ(c.errors->level, 0);
  EXPECT_EQ(c.cell.phaseState, 2);

  Sep& two = c.separator("MOL HEAVY 0.1\nKVAL" + numbers(separatorK) + "\nMOL HEAVY 0.4\nKVAL" +
                         numbers(separatorK) + "\nEND\n");
  c.cell.TEST1 = 3;
  EXPECT_THROW(two.apply(c.cell), BadLump);
  EXPECT_EQ(c.cell.TEST1, 3);
  EXPECT_EQ(c.cell.phaseState, 0);
  EXPECT_EQ(c.eqv->totalMoles, 0.0);
}

// A table read for nine components, defined on a characterisation of two: reported at the
// definition, and every application refused.
TEST(SepApply, ATableOfAnotherComponentCount) {
  SepCell c;
  Sep sep("S9", &c.cell);
  readSeparator(sep, "KVAL" + numbers(separatorK) + "\nEND\n", c.streams);
  SepCell two(flashtest::binary());
  sep.define(c.streams.writer, &two.cell);
  EXPECT_EQ(c.streams.counts.errors, 1);
  const std::string text = c.streams.outputText.str();
  EXPECT_NE(text.find("######  ERROR: Separator \"S9\" does not fit its fluid characterization  "
                      "######\n"
                      "Its table was read for 9 components, but the \"Test\" characterization "
                      "has 2.\n"
                      "Every separation with it will be refused.\n"),
            std::string::npos)
      << text;
  for (int i = 0; i < 2; ++i) sep.apply(two.cell);
  EXPECT_EQ(two.texts(), std::vector<std::string>{
                             "Separator \"S9\" was read for 9 components, not the 2 of its fluid "
                             "characterization"});
  EXPECT_EQ(two.errors->messages.front()->count, 2);
  EXPECT_EQ(two.cell.phaseState, 0);
}

// Until it is defined again after a workspace reset the separator has no characterisation.
TEST(SepApply, AForgottenCharacterizationIsRefused) {
  SepCell c;
  Sep& sep = c.separator("END\n");
  sep.forgetCharacterization();
  sep.apply(c.cell);
  EXPECT_EQ(c.texts(), std::vector<std::string>{"Separator \"S\" has no fluid characterization"});
  EXPECT_EQ(c.cell.characterization, c.fluid.get());
}

}  // namespace

namespace {

// Factor and K-value tables in every scale, with values at and near their bounds, over an oil
// and a condensate: every split is finite and conserves each component.
TEST(SepSweep, TableSplitsStayFiniteAndConserveTheFeed) {
  const char* const scales[] = {"LIN", "LOG", "INV"};
  const std::vector<std::vector<double>> factorSets = {
      {0, 1, 0.5, 1e-12, 1 - 1e-12, 0.3, 0.7, 1e-99, 1},
      {1, 1, 1, 1, 1, 1, 1, 1, 0},
      {1e-6, 0.9999999, 0.25, 0.5, 0.75, 0.999, 0.001, 0.6, 0.4}};
  const std::vector<std::vector<double>> kSets = {
      {1e99, 1e-99, 2, 0.5, 1, 1, 3, 1e-5, 1e5}, {1e-99, 1e-99, 1e-99, 1e-99, 1e-99, 1e-99, 1e-99,
                                                   1e-99, 1e-99}};
  int splits = 0;
  for (const auto& fluidSpec : {flashtest::volatileOil(), flashtest::gasCondensate()})
    for (const char* scale : scales)
      for (int kind = 0; kind < 3; ++kind)
        for (std::size_t set = 0; set < (kind < 2 ? factorSets.size() : kSets.size()); ++set) {
          const std::string values =
              numbers(kind < 2 ? factorSets[set] : kSets[set]);
          const std::string block = std::string("INTERP ") + scale + "\n" +
                                    (kind == 0 ? "OIL" : kind == 1 ? "GAS" : "KVAL") + values +
                                    "\nEND\n";
          SCOPED_TRACE(block);
          SepCell c(fluidSpec);
          c.separator(block).apply(c.cell);
          ++splits;
          ASSERT_LT(c.errors->level, 3);
          const double L = c.cell.liquid.fraction, V = c.cell.vapour.fraction;
          ASSERT_TRUE(std::isfinite(L) && std::isfinite(V));
          EXPECT_GE(L, 0);
          EXPECT_GE(V, 0);
          EXPECT_NEAR(L + V, 1, 1e-14);
          const std::vector<double> x = c.moles(c.eql), y = c.moles(c.eqv);
          for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(c.cell.lnK[i]));
            EXPECT_NEAR(L * x[i] + V * y[i], fluidSpec.z[i], 1e-12) << i;
          }
        }
  EXPECT_EQ(splits, 2 * 3 * (2 * 3 + 2));
}

}  // namespace
