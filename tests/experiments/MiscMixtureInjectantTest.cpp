// The MMP of liquid-like and rich injectants against a row of textbook mixing cells: where no
// cell splits above the pressure at which the mixtures of the two fluids first stay one phase,
// that first-contact pressure is the MMP; where the cells' shortest tie line closes below it,
// the MMP is that closing, on either side of any average of the injectant's critical
// temperatures and of any share of its components.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MiscSweep.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

// Five cells hold the shortest tie line of these condensing drives: it forms at the injection
// end.
const MixingCellRow row{5, 0.2, 1.0};

MMPOutcome runCase(const MMPCase& c) {
  const MMPOutcome o = runMMPCase(c, row);
  std::printf("%s: MMP %.4f bar, cells: first contact %.4f bar, closing %.4f bar\n",
              c.name.c_str(), o.mmp / bar, o.cells.firstContact / bar, o.cells.closing / bar);
  return o;
}

}  // namespace

// The rich gas C1/C2/C3/NC4 into a C1/C3/NC10 oil at 296 and 297 K (its mole-average critical
// temperature 296.3 K between them), and methane/propane blends with 12 and 8 % methane into a
// dead oil at 355 K. All are bubble-point liquids; their contacts dissolve them in the oil's
// liquid, and the cells keep tie lines of 0.5 to 0.7 up to first contact. It used to be the
// injectant's own bubble point for the rich gas at 297 K and the 12 % blend.
TEST(MiscMixtureInjectant, FirstContactWhereNoTieLineCloses) {
  const MMPCase cases[] = {richGasCase(296), richGasCase(297), methanePropaneCase(0.12, 355),
                           methanePropaneCase(0.08, 355)};
  std::vector<double> found;
  for (const MMPCase& c : cases) {
    const MMPOutcome o = runCase(c);
    ASSERT_FALSE(o.cells.closing < o.cells.firstContact) << c.name;
    EXPECT_NEAR(o.mmp / o.cells.firstContact, 1, 0.003) << c.name << "\n" << o.report;
    EXPECT_EQ(o.mechanism, "First-Contact Miscibility") << c.name;
    found.push_back(o.mmp);
  }
  EXPECT_LT(std::fabs(found[1] - found[0]), 1.5 * bar);
}

// Where the injectant's own split closes toward a critical point below first contact, the
// condensing contacts follow it there, and so does the cells' shortest tie line: the rich gas at
// 330 K (it used to stop at the injectant's bubble point, 3.5 % lower) and a half-methane blend
// at 300 K (10 % lower).
TEST(MiscMixtureInjectant, CondensingWhereTheInjectantsSplitCloses) {
  for (const MMPCase& c : {richGasCase(330), methanePropaneCase(0.5, 300)}) {
    const MMPOutcome o = runCase(c);
    ASSERT_LT(o.cells.closing, 0.97 * o.cells.firstContact) << c.name;
    EXPECT_NEAR(o.mmp / o.cells.closing, 1, 0.003) << c.name << "\n" << o.report;
    EXPECT_EQ(o.mechanism, "Condensing Gas Drive Miscibility") << c.name;
  }
}
