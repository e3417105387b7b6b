// Mixtures: consistency of moles, masses and totals; conversion between characterisations by
// name, through lumps and over the gamma split (checked against the exponential distribution's
// closed form); cleaning and normalisation; the message of a failed conversion.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fluid/Charzation.h"
#include "fluid/GammaParms.h"
#include "fluid/Tank.h"

namespace {

struct ComponentRow {
  const char* name;
  double mw;
  double lowerMW = -1;  // not given
};

Charzation make(const std::string& name, const std::vector<ComponentRow>& specs) {
  Charzation c(name, 0);
  for (const ComponentRow& s : specs) {
    Compnent k;
    k.name.assign(s.name);
    k.mw = s.mw;
    k.lowerMW = s.lowerMW;
    c.addComponent(k);
  }
  return c;
}

void fill(Tank& t, const std::vector<double>& moles) { t.setMoles(moles.data(), 1); }

// Every mass is its moles times MW and both totals are the sums.
void expectConsistent(const Tank& t, const char* where) {
  double n = 0, m = 0;
  for (int i = 0; i < t.count; ++i) {
    EXPECT_NEAR(t.masses[i], t.moles[i] * t.componentMW(i), 1e-12 * std::fabs(t.masses[i]))
        << where << " " << i;
    n += t.moles[i];
    m += t.masses[i];
  }
  EXPECT_NEAR(t.totalMoles, n, 1e-12 * std::fabs(n)) << where;
  EXPECT_NEAR(t.totalMass, m, 1e-12 * std::fabs(m)) << where;
}

// Resets the run-wide switches every conversion reads.
struct TankTest : testing::Test {
  void SetUp() override {
    gammaParms = GammaParms();
    conserveMass = 0;
  }
  void TearDown() override {
    gammaParms = GammaParms();
    conserveMass = 0;
  }
};

}  // namespace

TEST_F(TankTest, AmountsStayConsistent) {
  Charzation c = make("A", {{"C1", 16}, {"C2", 30}, {"C3", 44}});
  Tank t("OIL", &c);
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.totalMoles, 0);

  fill(t, {1, 2, 3});
  t.addComponentMoles(1, 0.5);
  t.setComponentMass(2, 88);
  t.addComponentMass(0, 8);
  t.setComponentMoles(0, 4);
  const double more[] = {1, 1, 1};
  t.addMoleVector(more, 0.25);
  t.scale(2);
  expectConsistent(t, "after edits");
  EXPECT_DOUBLE_EQ(t.moles[0], 8.5);
  EXPECT_DOUBLE_EQ(t.moles[2], 4.5);
  std::vector<double> out;
  t.copyScaledMoles(out, 0.5);
  EXPECT_EQ(out, (std::vector<double>{t.moles[0] / 2, t.moles[1] / 2, t.moles[2] / 2}));

  const double masses[] = {32, 60, 0};
  t.setMasses(masses, 0.5);
  EXPECT_EQ(t.moles[0], 1);
  EXPECT_EQ(t.moles[1], 1);
  EXPECT_EQ(t.totalMoles, 2);
  EXPECT_EQ(t.totalMass, 46);

  for (int bad : {-1, 3}) {
    EXPECT_THROW(t.setComponentMoles(bad, 1), BadComponent);
    EXPECT_THROW(t.addComponentMass(bad, 1), BadComponent);
  }
  EXPECT_EQ(t.totalMoles, 2);  // nothing changed
}

TEST_F(TankTest, MassWithoutMolecularWeight) {
  Charzation c = make("A", {{"C1", 16}, {"X", 0}, {"C3", 44}});
  Tank t("OIL", &c);
  try {
    t.setComponentMass(1, 5);
    ADD_FAILURE() << "no BadMW";
  } catch (const BadMW& e) {
    EXPECT_EQ(e.index, 1);
  }
  EXPECT_EQ(t.totalMass, 0);
  EXPECT_NO_THROW(t.addComponentMass(1, 0));  // nothing to add, nothing to divide
  const double masses[] = {32, 5, 44};
  EXPECT_THROW(t.setMasses(masses, 1), BadMW);
  EXPECT_EQ(t.moles[0], 2);  // set before the failure
  EXPECT_EQ(t.totalMoles, 2);
}

// Copies and assignments keep their own names; the block is reused while it is large enough.
TEST_F(TankTest, BindingAndStorage) {
  Charzation big = make("BIG", {{"C1", 16}, {"C2", 30}, {"C3", 44}, {"C4", 58}});
  Charzation small = make("SMALL", {{"C1", 16}, {"C2", 30}});
  Tank t("FEED", &big);
  fill(t, {1, 1, 1, 1});
  const double* block = t.moles;
  t.reset(&small);
  EXPECT_EQ(t.moles, block);
  EXPECT_EQ(t.capacity(), 4);
  EXPECT_EQ(t.count, 2);
  EXPECT_EQ(t.totalMoles, 0);

  Tank other("EQL", &big);
  fill(other, {1, 2, 3, 4});
  t = other;
  EXPECT_EQ(t.name, "FEED");
  EXPECT_EQ(t.moles, block);
  EXPECT_EQ(t.totalMoles, 10);
  Tank copy(t);
  EXPECT_EQ(copy.name, "FEED");
  EXPECT_EQ(copy.capacity(), 4);
  EXPECT_EQ(copy.moles[3], 4);

  t.reset(nullptr);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(t.charzation, nullptr);
  t.clear();
  EXPECT_FALSE(t.hasTwoComponents());
}

TEST_F(TankTest, ConversionByNameAndLumps) {
  Charzation source = make("S", {{"N2", 28}, {"C1", 16}, {"C2", 30}, {"C3", 44}});
  source.addLump(DynPtr<Lump const>(new Lump{"C23", {0, 0, 1, 1}}));
  Charzation target = make("T", {{"C1", 16}, {"C23", 37}, {"C2", 30}, {"CO2", 44}});
  Tank t("GAS", &source);
  fill(t, {0.1, 0.6, 0.2, 0.1});
  t.convertTo(&target);
  EXPECT_EQ(t.charzation, &target);
  EXPECT_EQ(t.name, "GAS");
  EXPECT_EQ(t.moles[0], 0.6);
  EXPECT_DOUBLE_EQ(t.moles[1], 0.3);  // the lump's weighted sum
  EXPECT_EQ(t.moles[2], 0.2);         // a namesake wins over nothing
  EXPECT_EQ(t.moles[3], 0);           // no counterpart
  EXPECT_DOUBLE_EQ(t.totalMoles, 1.1);  // N2 dropped, C2 counted twice
  expectConsistent(t, "by name");

  // On a mass basis the masses move.
  conserveMass = 1;
  Tank m("GAS", &source);
  fill(m, {0.1, 0.6, 0.2, 0.1});
  m.convertTo(&target);
  EXPECT_DOUBLE_EQ(m.masses[1], 0.2 * 30 + 0.1 * 44);
  EXPECT_DOUBLE_EQ(m.moles[1], (0.2 * 30 + 0.1 * 44) / 37);
  expectConsistent(m, "by mass");
}

TEST_F(TankTest, ConversionTrivialCases) {
  Charzation a = make("A", {{"C1", 16}, {"C2", 30}});
  Charzation b = make("B", {{"C1", 16}});
  Tank t("T", &a);
  fill(t, {1, 2});
  t.convertTo(&a);
  EXPECT_EQ(t.totalMoles, 3);
  t.convertTo(nullptr);
  EXPECT_EQ(t.charzation, nullptr);
  EXPECT_EQ(t.totalMoles, 0);
  t.convertTo(&b);  // an unbound tank only binds
  EXPECT_EQ(t.charzation, &b);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.totalMoles, 0);
}

// A failed conversion leaves the mixture as it was.
TEST_F(TankTest, FailedConversionChangesNothing) {
  Charzation source = make("S", {{"C1", 16}, {"C7", 96}, {"C8", 107}});
  Charzation zeroMW = make("Z", {{"C1", 16}, {"C7", 0}});
  Tank t("OIL", &source);
  fill(t, {1, 2, 3});
  conserveMass = 1;
  try {
    t.convertTo(&zeroMW);
    ADD_FAILURE() << "no BadMW";
  } catch (const BadMW& e) {
    EXPECT_EQ(e.index, 1);
  }
  EXPECT_EQ(t.charzation, &source);
  EXPECT_EQ(t.totalMoles, 6);
  EXPECT_EQ(t.moles[2], 3);

  // Gamma parameters the distribution rejects: average = bound.
  conserveMass = 0;
  Charzation target = make("T", {{"C1", 16}, {"C7", 96}, {"C8", 107}});
  gammaParms.splitFrom = gammaParms.splitInto = "C7";
  gammaParms.values = {1, 200, 200, 1};
  try {
    t.convertTo(&target);
    ADD_FAILURE() << "no UnconvertedTank";
  } catch (const UnconvertedTank& e) {
    EXPECT_EQ(e.reason,
              "invalid Gamma parameters\n(shape = 1, average = 200, bound = 200, origin = 1)");
  }
  EXPECT_EQ(t.charzation, &source);
  EXPECT_EQ(t.totalMoles, 6);
}

// Shape 1 makes the split an exponential above the bound, whose interval shares are e^(-x)
// differences: x_k = exp(-(L_k - B) / beta) - exp(-(L_k+1 - B) / beta) with beta = A - B.
TEST_F(TankTest, ConversionOverTheGammaSplit) {
  Charzation source =
      make("S", {{"C1", 16}, {"C6", 84}, {"C7", 96, 92}, {"C7+", 150, 92}, {"C20", 280}});
  Charzation target = make("T", {{"C1", 16},
                                 {"C20", 280},
                                 {"C7", 96, 90},
                                 {"C8", 107, 103},
                                 {"C10", 134, 0},
                                 {"C15", 206, 180}});
  gammaParms.splitFrom = "C7";
  gammaParms.splitInto = "c7";
  const double bound = 90;  // absolute, as Bound > 1
  gammaParms.values = {1, 1, bound, 1};  // Average 1 < bound: A = heavy mass / heavy moles
  Tank t("OIL", &source);
  fill(t, {5, 1, 3, 2, 0.5});
  // C7 and everything after it in cut order (C7+, C20) make the heavy end.
  const double heavyMoles = 3 + 2 + 0.5, heavyMass = 3 * 96 + 2 * 150 + 0.5 * 280;
  const double beta = heavyMass / heavyMoles - bound;

  t.convertTo(&target);
  // Target order from C7: C7 (90), C8 (103), C10 (no lower: (107 + 134) / 2), C15 (180).
  const double L[] = {90, 103, (107 + 134) / 2.0, 180};
  const int heavy[] = {2, 3, 4, 5};
  for (int k = 0; k < 4; ++k) {
    const double upper = k < 3 ? std::exp(-(L[k + 1] - bound) / beta) : 0;
    const double share = std::exp(-(L[k] - bound) / beta) - upper;
    EXPECT_NEAR(t.moles[heavy[k]], share * heavyMoles, 1e-12) << k;
  }
  EXPECT_EQ(t.moles[0], 5);
  EXPECT_EQ(t.moles[1], 0);  // a light namesake of a heavy source component gets nothing
  EXPECT_NEAR(t.totalMoles, 5 + heavyMoles, 1e-12);
  expectConsistent(t, "gamma");

  // Nothing in the heavy end: the heavy components stay empty, the light ones match by name.
  Tank light("GAS", &source);
  fill(light, {5, 1, 0, 0, 0});
  light.convertTo(&target);
  EXPECT_EQ(light.totalMoles, 5);
  EXPECT_EQ(light.moles[0], 5);

  // Split names not found in both: by name.
  gammaParms.splitInto = "C99";
  Tank byName("OIL", &source);
  fill(byName, {5, 1, 3, 2, 0.5});
  byName.convertTo(&target);
  EXPECT_EQ(byName.moles[1], 0.5);
  EXPECT_EQ(byName.moles[2], 3);
  EXPECT_EQ(byName.moles[5], 0);
}

TEST_F(TankTest, MixingAcrossCharacterizations) {
  Charzation a = make("A", {{"C1", 16}, {"N2", 28}, {"C2", 30}});
  Charzation b = make("B", {{"C1", 16}, {"C2", 30}});
  Tank src("SRC", &a);
  fill(src, {2, 1, 1});  // N2 has no counterpart in B
  Tank t("T", &b);

  // The requested amount arrives even though the conversion drops a component.
  t.assignMoles(src, 6);
  EXPECT_DOUBLE_EQ(t.totalMoles, 6);
  EXPECT_DOUBLE_EQ(t.moles[0], 4);
  t.assignMass(src, 10);
  EXPECT_DOUBLE_EQ(t.totalMass, 10);
  t.addMoles(src, 3);
  EXPECT_DOUBLE_EQ(t.totalMoles, 10.0 / (2 * 16 + 30) * 3 + 3);
  t.clear();
  t.addMass(src, 62);
  EXPECT_DOUBLE_EQ(t.totalMass, 62);
  t.assignScaled(src, 2);
  EXPECT_EQ(t.moles[0], 4);
  EXPECT_EQ(t.totalMoles, 6);
  t.addScaled(t, 0.5);  // onto itself
  EXPECT_EQ(t.totalMoles, 9);
  expectConsistent(t, "mixing");

  Tank empty("E", &a);
  EXPECT_THROW(t.assignMoles(empty, 1), BadTank);
  EXPECT_THROW(t.addMass(empty, 1), BadTank);
  Tank onlyN2("N", &a);
  fill(onlyN2, {0, 1, 0});
  EXPECT_THROW(t.assignMoles(onlyN2, 1), BadTank);  // nothing survives the conversion
  EXPECT_EQ(t.totalMoles, 9);

  // A zero amount does nothing, even where the conversion would fail.
  Charzation zeroMW = make("Z", {{"C1", 0}, {"C2", 30}});
  Tank z("Z", &zeroMW);
  conserveMass = 1;
  EXPECT_THROW(z.addScaled(src, 1), BadMW);
  EXPECT_NO_THROW(z.addScaled(src, 0));
  EXPECT_NO_THROW(z.addMoles(src, 0));
}

TEST_F(TankTest, ClipNegatives) {
  Charzation c = make("A", {{"C1", 1}, {"C2", 1}, {"C3", 1}});
  Tank t("T", &c);
  // Sums one unit in the last place below 1 and near 100 snap exactly.
  fill(t, {0.5, 0.5 - 0x1p-53, 0});
  ASSERT_EQ(t.totalMoles, 1 - 0x1p-53);
  EXPECT_FALSE(t.clipNegatives(1e-6));
  EXPECT_EQ(t.totalMoles, 1);
  EXPECT_EQ(t.totalMass, 1);
  fill(t, {50, 50 - 1.4e-14, 0});
  ASSERT_NE(t.totalMoles, 100);
  t.clipNegatives(1e-6);
  EXPECT_EQ(t.totalMoles, 100);

  fill(t, {0.5, -1e-9, 0.5});
  EXPECT_FALSE(t.clipNegatives(1e-6));
  EXPECT_EQ(t.moles[1], 0);
  EXPECT_EQ(t.masses[1], 0);
  EXPECT_EQ(t.totalMoles, 1);
  fill(t, {0.5, -0.1, 0.5});
  EXPECT_TRUE(t.clipNegatives(1e-6));
  EXPECT_EQ(t.totalMoles, 1);
}

TEST_F(TankTest, NormalizeMoles) {
  Charzation c = make("A", {{"C1", 16}, {"C10", 134}});
  struct Case {
    std::vector<double> amounts;
    bool asMasses;
    bool result;
  };
  for (const Case& k : {Case{{0.4, 0.6}, false, false},         // mole fractions
                        Case{{0.4, 0.6 + 1e-9}, false, false},  // within the tolerance
                        Case{{40, 60}, false, false},           // mole percentages
                        Case{{0.5, 0.5}, true, false},          // mass fractions
                        Case{{30, 70}, true, false},            // mass percentages
                        Case{{3, 2}, false, true}}) {
    Tank t("T", &c);
    if (k.asMasses)
      t.setMasses(k.amounts.data(), 1);
    else
      fill(t, k.amounts);
    const double ratio = t.moles[0] / t.moles[1];
    EXPECT_EQ(t.normalizeMoles(1e-6), k.result) << k.amounts[0] << " " << k.asMasses;
    EXPECT_EQ(t.totalMoles, 1);
    EXPECT_DOUBLE_EQ(t.moles[0] / t.moles[1], ratio);
    expectConsistent(t, "normalised");
  }
  // 3 moles weighing 75 is neither: scaled to 1 mole of 25 kg.
  Charzation one = make("A", {{"X", 25}});
  Tank t("T", &one);
  fill(t, {3});
  EXPECT_TRUE(t.normalizeMoles(1e-6));
  EXPECT_EQ(t.totalMoles, 1);
  EXPECT_DOUBLE_EQ(t.totalMass, 25);
  Tank empty("E", &one);
  EXPECT_THROW(empty.normalizeMoles(1e-6), BadTank);
}

TEST_F(TankTest, HasTwoComponents) {
  Charzation c = make("A", {{"C1", 16}, {"C2", 30}, {"C3", 44}});
  Tank t("T", &c);
  fill(t, {1, 0, 0});
  EXPECT_FALSE(t.hasTwoComponents());
  fill(t, {1, 1e-160, 0});
  EXPECT_FALSE(t.hasTwoComponents());
  fill(t, {1, 0, 1e-150});
  EXPECT_TRUE(t.hasTwoComponents());
}

TEST_F(TankTest, DescribeFailedConversion) {
  Charzation named = make("GULF", {{"C1", 16}});
  Charzation unnamed = make("", {{"C1", 16}});
  Tank t("OIL", &unnamed);
  std::string out;
  EXPECT_EQ(UnconvertedTank::describe(out, t, "", unnamed, ""),
            "The \"OIL\" mixture could not be converted from its characterization\n"
            "to the current characterization");
  t.reset(&named);
  UnconvertedTank::describe(out, t, "Feed of MIX", named, "invalid Gamma parameters");
  EXPECT_EQ(out,
            "Feed of MIX could not be converted from its \"GULF\" characterization\n"
            "to the \"GULF\" characterization because of invalid Gamma parameters");
}
