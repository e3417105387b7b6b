// The MMP of liquid-like and rich injectants against a row of textbook mixing cells: where no
// cell splits above the pressure at which the mixtures of the two fluids first stay one phase,
// that first-contact pressure is the MMP; where the cells' shortest tie line closes below it,
// the MMP is that closing, on either side of any average of the injectant's critical
// temperatures and of any share of its components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MiscSweep.h"
#include "experiments/MME_Expt.h"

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

// Injectants into the nine-component volatile oil below its bubble point, the first-contact
// pressure of each (120.75 bar at 300 K, 159.19 bar at 350 K). CO2 with 5 % methane and ethane
// with 5 % methane at 300 K and propane with 15 % methane at 350 K are liquids there, below
// their critical temperatures: they dissolve in the oil's liquid while its gas stays, and
// twenty mixing cells develop no short tie line (the shortest is the oil's own, where the
// injection starts); the MMP is first contact, as for pure CO2, ethane and propane. (With 5 %
// methane the cells' shortest tie line does close near 76 bar, but in the injection cell once
// it holds the injectant alone: its own split near its critical point.) With 6 % methane CO2 is
// above its critical temperature, and its contacts, and the cells', near a critical point a few
// cells from the injection end by 76 bar, far below first contact, which is the oil's bubble
// point: there the oil is two-phase before any gas meets it, and the MMP is that bubble point as
// well (it was 76 bar). It used to follow the injectant's mole-average critical temperature,
// stepping near 3.5 % methane at 300 K and 11 % at 350 K: 75.6 bar with 5 % methane, 52.6 bar
// for the ethane blend, 120.2 bar for the propane blend.
TEST(MiscMixtureInjectant, LiquidOrNotIntoAnOilBelowItsBubblePoint) {
  const FluidSpec oil = flashtest::volatileOil();
  const MixingCellRow longRow{20, 0.2, 1.0};
  struct Case {
    const char* name;
    std::size_t component;  // blended with methane
    double methane, T;      // T [K]
    bool liquid;
    double Pa, Pb;  // [bar] where the cells are looked at
  };
  for (const Case& k : {Case{"CO2 with 5 % methane at 300 K", 1, 0.05, 300, true, 76, 90},
                        Case{"ethane with 5 % methane at 300 K", 3, 0.05, 300, true, 76, 90},
                        Case{"propane with 15 % methane at 350 K", 4, 0.15, 350, true, 100, 130},
                        Case{"CO2 with 6 % methane at 300 K", 1, 0.06, 300, false, 76, 76}}) {
    std::vector<double> injectant(oil.z.size(), 0.0);
    injectant[k.component] = 1 - k.methane;
    injectant[2] = k.methane;
    MiscLab lab(oil, injectant, k.T, 100 * bar);
    lab.cell().pressure.value = 100 * bar;
    MMP_Expt test(*lab.scope, nullptr, 20);
    test.run();
    const double mmp = lab.cell().pressure.value;
    const double first = firstContactPressure(oil, injectant, k.T, 100 * bar, 200 * bar);
    auto shortest = [&](double P) {
      return MixingCells(oil, k.T, P * bar).run(oil.z, injectant, longRow).shortest;
    };
    const double a = shortest(k.Pa), b = k.Pb == k.Pa ? a : shortest(k.Pb);
    std::printf("%s: MMP %.4f bar, first contact %.4f bar, cells' shortest tie line %.4f at "
                "%.0f bar, %.4f at %.0f bar\n",
                k.name, mmp / bar, first / bar, a, k.Pa, b, k.Pb);
    if (k.liquid)
      EXPECT_GT(std::min(a, b), 0.3) << k.name;
    else
      EXPECT_LT(a, 0.05) << k.name;
    EXPECT_NEAR(mmp / first, 1, 0.003) << k.name << "\n" << lab.report();
  }
}

// The enrichment of methane by a solvent of methane and propane (15/85) into the volatile oil to
// C16 at 360 K, whose bubble point is 100.15 bar. The solvent has no saturation point there; its
// condensing contacts close at 53.1 bar, below the bubble point, where its MMP now stays. At
// 80 bar no blend is miscible: more than the solvent alone is needed (it used to be miscible
// from 53 bar, and the MME was found between). At 105 bar the search crosses the blends on both
// sides of the solvent's share of methane at which the blend loses its saturation point, and
// the blend it finds has 105 bar as its MMP.
TEST(MiscMixtureInjectant, EnrichmentOnBothSidesOfTheBubblePoint) {
  const FluidSpec oil = volatileOilToC16();
  const std::vector<double> methane{0, 1, 0, 0, 0, 0, 0, 0, 0};
  const double T = 360;
  const double bubble = oilBubblePoint({"oil", oil, methane, T});
  ASSERT_NEAR(bubble / bar, 100.148, 0.01);
  auto enrichment = [&](double P, std::vector<double>& blend, std::string& report) {
    MiscLab lab(oil, methane, T, P);
    PtrTo<Tank> solvent = lab.lab.defineMixture("SOLV");
    lab.setMoles(*solvent, {0, 0.15, 0, 0.85, 0, 0, 0, 0, 0});
    MME_Expt test(*lab.scope, nullptr, "C1", "SOLV", 20);
    test.run();
    const Tank& injection = *lab.lab.INJ;
    blend.assign(injection.moles, injection.moles + injection.count);
    for (double& x : blend) x /= injection.totalMoles;
    report = lab.report();
  };
  std::vector<double> blend;
  std::string report;
  enrichment(80 * bar, blend, report);
  EXPECT_NE(report.find("Minimum Miscibility Enrichment > 100.00% \"SOLV\""), std::string::npos)
      << report;
  EXPECT_NE(report.find("Predicted Mechanism = Immiscibility"), std::string::npos) << report;

  enrichment(105 * bar, blend, report);
  const MMPOutcome o = programMMP({"the enrichment found", oil, blend, T});
  std::printf("MME at 105 bar: %.4f methane, whose MMP is %.4f bar\n", blend[1], o.mmp / bar);
  EXPECT_NE(report.find("Minimum Miscibility Enrichment = "), std::string::npos) << report;
  EXPECT_NEAR(o.mmp / (105 * bar), 1, 0.005) << report << o.report;
}
