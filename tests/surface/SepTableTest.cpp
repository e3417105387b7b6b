// The separator's table: value scales against long-double arithmetic, interpolation variables
// against hand values, the interpolation against a bilinear interpolation written here, the
// entries the block stores, and the report's exact lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SepFixture.h"
#include "fluid/Tank.h"

using namespace septest;

namespace {

constexpr double lnLargest = 227.95592420641052;  // ln(1e99)

// ---------------------------------------------------------------------------------------------
// Scales

TEST(SepScale, RoundTripsAmongTheThreeScales) {
  const double linearValues[] = {1e-90, 3.5e-17, 1e-5, 0.3, 1, 7.25, 2.5e12, 1e90};
  for (double x : linearValues)
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(a) + " -> " + std::to_string(b));
        const double stored = convertScale(1, a, x);
        // A logarithm of magnitude up to 207 carries its last bit into the exponential.
        EXPECT_TRUE(near(convertScale(b, a, convertScale(a, b, stored)), stored, 1e-13, 1e-300));
        EXPECT_TRUE(near(convertScale(b, 1, convertScale(a, b, stored)), x, 1e-13));
      }
  EXPECT_EQ(convertScale(2, 2, -5.0), -5.0);  // equal scales: unchanged, even out of range
  EXPECT_EQ(convertScale(0, 1, 0.25), 0.25);  // scale 0 reads as linear
}

TEST(SepScale, ComplementKeepsItsPrecisionNearZeroAndOne) {
  EXPECT_NEAR(complementScale(1, 3, 1e-20), -1e-20, 1e-30);
  // Linear values near 0, near 1 and in between, each stored in every scale; the complement in
  // every scale against long double.
  const double linearValues[] = {1e-80, 1e-20, 3e-9, 0.2, 0.5, 0.75, 1 - 1e-6, 1 - 0x1p-40};
  for (double L : linearValues)
    for (int from = 1; from <= 3; ++from)
      for (int to = 1; to <= 3; ++to) {
        SCOPED_TRACE(std::to_string(L) + " " + std::to_string(from) + " -> " + std::to_string(to));
        const double stored = convertScale(1, from, L);
        // L and 1 - L from the stored value, with nothing lost to cancellation.
        const long double s = stored;
        const long double linearL = from == 3 ? std::exp(s) : from == 2 ? 1 / s : s;
        const long double c = from == 3 ? -std::expm1(s) : from == 2 ? (s - 1) / s : 1 - s;
        const long double lnC = c < 0.5L ? std::log(c) : std::log1p(-linearL);
        const long double expected = to == 1 ? c : to == 2 ? 1 / c : lnC;
        EXPECT_TRUE(near(complementScale(from, to, stored), static_cast<double>(expected), 4e-15,
                         1e-300));
      }
}

TEST(SepScale, ValuesAreClampedAtTheScaleBounds) {
  struct Case {
    double got, expected;
    const char* what;
    double tolerance = 1e-15;  // the exponential of ln(1e99) carries that logarithm's rounding
  };
  const Case cases[] = {
      {convertScale(1, 3, 0), -lnLargest, "ln of 0"},
      {convertScale(1, 3, 1e300), lnLargest, "ln of a huge value"},
      {convertScale(1, 2, 0), 1e99, "inverse of 0"},
      {convertScale(2, 1, -3), 1e99, "linear of a negative inverse"},
      {convertScale(3, 1, 1e4), 1e99, "exp of a huge logarithm", 1e-13},
      {convertScale(3, 1, -1e4), 1e-99, "exp of a very negative logarithm", 1e-13},
      {convertScale(3, 2, -1e4), 1e99, "inverse of a very negative logarithm", 1e-13},
      {complementScale(1, 2, 1), 1e99, "inverse of a zero complement"},
      {complementScale(1, 3, 1), -lnLargest, "ln of a zero complement"},
      {complementScale(3, 1, 0), 1e-99, "complement of ln 1"},
      {complementScale(3, 1, -1e4), 1, "complement of a tiny logarithmic value"},
      {complementScale(2, 1, 0.5), 0, "inverse below 1 reads as 1"},
      {complementScale(1, 3, -2), 0, "negative linear value reads as 0"},
  };
  for (const Case& k : cases) EXPECT_TRUE(near(k.got, k.expected, k.tolerance)) << k.what << ": " << k.got;
}

// ---------------------------------------------------------------------------------------------
// Variables

struct Variables : testing::Test {
  Variables() {
    for (auto [name, mw] : {std::pair<const char*, double>{"C1", 16}, {"C3", 44}, {"C7", 96}}) {
      Compnent k;
      k.name.assign(name);
      k.mw = mw;
      charz.addComponent(k);
    }
    charz.addLump(PtrTo<Lump const>(DynPtr<Lump>(new Lump{"L", {0, 1, 0.5}})));
    fluid.reset(&charz);
    fluid.setMoles(std::vector<double>{1, 2, 3}.data(), 1);
  }

  InterpVar read(const std::string& words, int basis) {
    std::stringbuf input(words);
    InFile primary(&input);
    Reader reader(&primary, streams.writer);
    InterpVar v;
    v.read(reader, &charz, basis, 3);
    return v;
  }

  Charzation charz{"T", 0};
  Tank fluid{"F", &charz};
  mlvtest::Streams streams;
};

TEST_F(Variables, FractionsRatiosAndMolecularWeightsAgainstHandValues) {
  // Masses 16, 88 and 288 kg; the lump holds 2 kmol of C3 and 1.5 of C7.
  const double lumpMass = 88 + 0.5 * 288;
  struct Case {
    const char* words;
    int basis;
    double expected;
  };
  const Case cases[] = {
      {"C1", 1, 1.0 / 6},
      {"L", 2, lumpMass / 392},
      {"L", 3, lumpMass / 3.5},
      {"C1 PER MOL C3", 1, 0.5},
      {"C1 PER MASS", 1, 1.0 / 392},
      {"C7", 3, 96},
      {"", 3, 392.0 / 6},  // the fluid's own molecular weight
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.words);
    EXPECT_TRUE(near(read(k.words, k.basis).evaluate(fluid), k.expected, 1e-15));
  }
  EXPECT_EQ(streams.counts.errors, 0);
}

TEST_F(Variables, AZeroDenominatorGivesTheBoundOrOne) {
  const InterpVar ratio = read("C1 PER MOL C3", 1);
  fluid.setComponentMoles(1, 0);
  EXPECT_EQ(ratio.evaluate(fluid), 1e99);
  fluid.setComponentMoles(0, -1);
  EXPECT_EQ(ratio.evaluate(fluid), -1e99);
  fluid.setComponentMoles(0, 0);
  EXPECT_EQ(ratio.evaluate(fluid), 1);
}

TEST_F(Variables, WhatTheWordsMake) {
  const InterpVar plain = read("C1", 1), per = read("C1 PER MOL", 1);
  EXPECT_TRUE(plain.sameAs(per));  // a mole fraction either way
  const InterpVar mw = read("C7", 3);
  EXPECT_EQ(mw.denBasis, 0);
  EXPECT_EQ(read("L PER MASS C1", 1).denBasis, 2);
  // An unknown name is the whole fluid, and is left for the next read.
  const InterpVar whole = read("X7 PER MOL", 2);
  EXPECT_EQ(whole.numIndex, -1);
  EXPECT_FALSE(whole.numLump);
  EXPECT_EQ(streams.counts.errors, 0);
  // MW takes no mole or mass denominator: the reader's box, and no denominator.
  const InterpVar wrong = read("C7 PER MOL", 3);
  EXPECT_EQ(wrong.denBasis, 0);
  EXPECT_TRUE(wrong.sameAs(mw));
  EXPECT_EQ(streams.counts.errors, 1);
  EXPECT_NE(streams.outputText.str().find("Keyword \"MOL\" not recognized in current context"),
            std::string::npos);

  std::ostringstream label;
  per.label(&charz, label);
  label << "|";
  read("L PER MASS C1", 2).label(&charz, label);
  label << "|";
  mw.label(&charz, label);
  EXPECT_EQ(label.str(), "Moles C1 per Mole|Mass L per Mass C1|MW C7");
}

TEST_F(Variables, ALumpOfTheWrongSizeThrows) {
  const InterpVar lumped = read("L", 1);
  Charzation two("TWO", 0);
  for (const char* name : {"C1", "C3"}) {
    Compnent k;
    k.name.assign(name);
    k.mw = 20;
    two.addComponent(k);
  }
  Tank small("S", &two);
  small.setMoles(std::vector<double>{1, 1}.data(), 1);
  try {
    lumped.evaluate(small);
    FAIL() << "no BadLump";
  } catch (const BadLump& bad) {
    EXPECT_EQ(bad.name, "L");
  }
}

// ---------------------------------------------------------------------------------------------
// Interpolation

using Entries = Sep::EntryMap;

std::vector<double> interpolated(const Entries& table, const Sep::Key& key) {
  const DynPtr<ValArray<double>> v = Sep::interpolate(table, key, 0);
  return {v->begin(), v->end()};
}

TEST(SepInterpolation, OneVariable) {
  const Entries linear = {{{1.0}, {0.1, 7.0}}, {{3.0}, {0.7, 2.0}}};
  const Entries logarithmic = {{{std::log(0.1)}, {0.1, 7.0}}, {{std::log(0.4)}, {0.7, 2.0}}};
  struct Case {
    const Entries* table;
    double key;
    std::vector<double> expected;
    double tolerance;  // 0: bit for bit
  };
  const Case cases[] = {
      {&linear, 3.0, {0.7, 2.0}, 0},
      {&linear, 1.0, {0.1, 7.0}, 0},
      {&linear, 2.0, {(0.1 + 0.7) / 2, (7.0 + 2.0) / 2}, 0},
      {&linear, 2.5, {0.55, 3.25}, 1e-15},
      {&linear, -4.0, {0.1, 7.0}, 0},  // below: the first entry
      {&linear, 40.0, {0.7, 2.0}, 0},  // above: the last
      {&logarithmic, std::log(0.2), {0.4, 4.5}, 1e-15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    const std::vector<double> got = interpolated(*k.table, {k.key});
    ASSERT_EQ(got.size(), k.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      if (k.tolerance == 0)
        EXPECT_EQ(got[i], k.expected[i]);
      else
        EXPECT_TRUE(near(got[i], k.expected[i], k.tolerance)) << got[i];
  }
}

// Keys a subnormal distance apart would make the reciprocal of that distance infinite.
TEST(SepInterpolation, KeysTooCloseToDivideByTheirDistance) {
  const Entries table = {{{1e-310}, {1.0, 2.0}}, {{2e-310}, {3.0, 4.0}}};
  for (const Sep::Key& key : {Sep::Key{1.5e-310}, Sep::Key{1.2e-310}})
    for (double v : interpolated(table, key)) EXPECT_TRUE(std::isfinite(v)) << v;
}

// A grid of two variables, the second coordinate's points differing between the groups of the
// first, against bilinear interpolation written out here.
TEST(SepInterpolation, TwoVariablesAgainstBilinear) {
  auto f = [](double x, double y) { return std::vector<double>{x * x + 3 * y, std::sin(x * y)}; };
  const std::map<double, std::vector<double>> grid = {
      {1.0, {10.0, 20.0}}, {2.0, {10.0, 20.0, 30.0}}, {4.0, {15.0, 30.0}}};
  Entries table;
  for (const auto& [x, ys] : grid)
    for (double y : ys) table[{x, y}] = f(x, y);

  // Within one group: linear in y, held at the group's ends.
  auto inGroup = [&](double x, double y) {
    const std::vector<double>& ys = grid.at(x);
    if (y <= ys.front()) return f(x, ys.front());
    if (y >= ys.back()) return f(x, ys.back());
    std::size_t k = 1;
    while (ys[k] < y) ++k;
    const double t = (y - ys[k - 1]) / (ys[k] - ys[k - 1]);
    std::vector<double> a = f(x, ys[k - 1]), b = f(x, ys[k]);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += t * (b[i] - a[i]);
    return a;
  };
  auto bilinear = [&](double x, double y) {
    const double xs[] = {1.0, 2.0, 4.0};
    if (x <= xs[0]) return inGroup(xs[0], y);
    if (x >= xs[2]) return inGroup(xs[2], y);
    const int k = x < xs[1] ? 1 : 2;
    const double t = (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
    std::vector<double> a = inGroup(xs[k - 1], y), b = inGroup(xs[k], y);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += t * (b[i] - a[i]);
    return a;
  };
  const std::pair<double, double> points[] = {{1.5, 15.0}, {1.5, 25.0}, {3.0, 12.0}, {3.0, 29.0},
                                              {2.0, 17.5}, {0.5, 18.0}, {5.0, 5.0},  {1.0, 25.0},
                                              {2.5, 35.0}, {3.7, 20.0}, {4.0, 15.0}};
  for (const auto& [x, y] : points) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const std::vector<double> got = interpolated(table, {x, y}), expected = bilinear(x, y);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(near(got[i], expected[i], 1e-14, 1e-15));
  }
}

// ---------------------------------------------------------------------------------------------
// The block

TEST(SepBlock, EntriesAndScalesAsRead) {
  SepCell c;
  // Restating a variable closes the entry; an equal key replaces; the second KVAL line of one
  // entry overwrites only as far as it reaches.
  Sep& k = c.separator(
      "INTERP LIN\nMOL C1 0.3\nKVAL 1 2 3 4 5 6 7 8 9\nKVAL 10 20\n"
      "MOL C1 0.5\nKVAL 9*2\nMOL C1 0.5\nKVAL 9*3\nEND\n");
  ASSERT_EQ(k.table.size(), 2u);
  EXPECT_EQ(k.variables.size(), 1u);
  EXPECT_EQ(k.table.begin()->second, (std::vector<double>{10, 20, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(std::next(k.table.begin())->second, std::vector<double>(9, 3.0));
  EXPECT_EQ(k.valueScale, 1);

  // Gas factors only, then oil factors under another scale: the stored oil halves follow.
  Sep& f = c.separator(
      "MOL C1 0.2\nGAS 0.25\nINTERP LIN\nMOL C1 0.4\nOIL 0.5\nEND\n");
  ASSERT_EQ(f.table.size(), 2u);
  EXPECT_EQ(f.gasScale, 3);
  EXPECT_EQ(f.valueScale, 1);
  const std::vector<double>& first = f.table.begin()->second;
  EXPECT_TRUE(near(first[0], 0.75, 1e-15));                 // 1 - gas, linear
  EXPECT_TRUE(near(first[9], std::log(0.25), 1e-15));       // gas, logarithmic
  EXPECT_EQ(first[1], 1.0);                                  // neither given: oil 1
  EXPECT_EQ(first[10], -lnLargest);                          // and gas 0
  const std::vector<double>& second = std::next(f.table.begin())->second;
  EXPECT_EQ(second[0], 0.5);
  EXPECT_TRUE(near(second[9], std::log(0.5), 1e-15));
  EXPECT_EQ(c.streams.counts.errors, 0);
}

// ---------------------------------------------------------------------------------------------
// The report

std::vector<std::string> reportLines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : mlvtest::lines(text))
    if (!line.empty() && line.rfind("======  NOTE", 0) != 0) out.push_back(line);
  return out;
}

TEST(SepReport, ExactLines) {
  SepCell c;
  c.separator(
      "MOL C1 0.3\nMASS C20 PER MASS C1 1\nKVAL 9*2\nINTERP INV\nMOL C1 0.6\nKVAL 9*4\nEND\n",
      310.9277777777778, 5e5);
  // One entry: no variable lines, though a variable was given; gas factors only: no oil lines.
  c.separator("MOL C1 0.3\nGAS 0.25 0.5\nEND\n");
  const std::string text = c.streams.outputText.str();
  const std::string k1 = "K-Values =  2.00000e+00  2.00000e+00  2.00000e+00  2.00000e+00  2.00000e+00";
  const std::string k2 = "            2.00000e+00  2.00000e+00  2.00000e+00  2.00000e+00";
  EXPECT_EQ(k1.size(), 75u);
  const std::vector<std::string> expected = {
      "Separator \"S\"",
      "=============",
      "Temperature = 37.7778 C, Pressure = 5 bar",
      "Interpolated Logarithmically,  Moles C1 per Mole = 0.3",
      "Interpolated Logarithmically,  Mass C20 per Mass C1 = 1",
      "Interpolated Logarithmically,",
      k1,
      k2,
      "                               Moles C1 per Mole = 0.6",
      "                               Mass C20 per Mass C1 = 1",
      "K-Values =  4.00000e+00  4.00000e+00  4.00000e+00  4.00000e+00  4.00000e+00",
      "            4.00000e+00  4.00000e+00  4.00000e+00  4.00000e+00",
      "Separator \"S\"",
      "=============",
      "Temperature = 26.85 C, Pressure = 20 bar",
      "Gas-Factors =  2.50000e-01  5.00000e-01  1.00000e-99  1.00000e-99  1.00000e-99",
      "               1.00000e-99  1.00000e-99  1.00000e-99  1.00000e-99",
  };
  EXPECT_EQ(reportLines(text), expected);
  EXPECT_EQ(expected[3].find("Moles"), 31u);
  EXPECT_EQ(expected[15].size(), 78u);
}

// The conditions the separator takes from the cell: a temperature not above 0 K (unset
// included) becomes 60 F, a negative (or unset) pressure 1 atm, and 0 stays. A cell never set
// holds 0 C and 0 bar.
TEST(SepReport, ConditionsFromTheCell) {
  struct Case {
    double T, P;  // [K], [Pa]; unset, or 0 in the cell's own units
    const char* line;
  };
  const double fresh = -1;
  const Case cases[] = {
      {fresh, fresh, "Temperature = 0 C, Pressure = 0 bar"},
      {Quantity::unset, Quantity::unset, "Temperature = 60 F, Pressure = 1 atm"},
      {0, -5, "Temperature = 60 F, Pressure = 1 atm"},
      {300, 0, "Temperature = 26.85 C, Pressure = 0 bar"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    mlvtest::Streams streams;
    SepCell c;
    PVTCell cell(c.feed, c.eql, c.eqv, c.nfl, c.nfv, c.errors);
    cell.setCharacterization(c.fluid.get());
    if (k.T != fresh) cell.temperature.value = k.T;
    if (k.P != fresh) cell.pressure.value = k.P;
    Sep sep("SEP1", &cell);
    sep.define(streams.writer, &cell);
    EXPECT_EQ(reportLines(streams.outputText.str()),
              (std::vector<std::string>{"Separator \"SEP1\"", "================", k.line}));
    if (k.P == 0) {
      EXPECT_EQ(sep.pressure.value, 0.0);
    }
  }
}

}  // namespace
