// Miscibility with an injectant of one component below its critical temperature (propane, CO2
// in a cool reservoir), against a textbook Peng-Robinson: above its vapour pressure such an
// injectant is a liquid that dissolves in the oil's liquid while the oil's gas stays, which is
// no miscibility; below it, a thin two-phase sliver lies next to the injectant's end of every
// dilution line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "MiscLab.h"
#include "MiscSweep.h"
#include "experiments/MCM_Expt.h"
#include "experiments/MMP_Expt.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

// Methane, propane and n-decane, interaction parameters 0: the oil of the miscibility decks.
FluidSpec propaneTernary() {
  using namespace eostest;
  return {{makeComponent(methane), makeComponent(propane), makeComponent(decane)},
          {0.2, 0.2, 0.6},
          {}};
}

// A dead oil of CO2, methane and n-decane whose bubble point lies far below CO2's vapour
// pressure at 295 K.
FluidSpec carbonDioxideTernary() {
  using namespace eostest;
  return {{makeComponent(carbonDioxide), makeComponent(methane), makeComponent(decane)},
          {0, 0.1, 0.9},
          {}};
}

// The fluid's bubble point [Pa] by geometric bisection on the textbook stability test, in a
// bracket [lo, hi] with the fluid unstable at lo and stable at hi.
double textbookBubblePoint(const FluidSpec& fluidSpec, double T, double lo, double hi) {
  while (hi > lo * (1 + 1e-5)) {
    const double mid = std::sqrt(lo * hi);
    (unstable(fluidSpec, fluidSpec.z, T, mid) ? lo : hi) = mid;
  }
  return std::sqrt(lo * hi);
}

struct Outcome {
  double pressure;  // [Pa]
  std::string report;
};

Outcome mmp(const FluidSpec& fluidSpec, const std::vector<double>& injectant, double T,
            int cells) {
  MiscLab lab(fluidSpec, injectant, T, 100 * bar);
  MMP_Expt test(*lab.scope, nullptr, cells);
  test.run();
  return {lab.cell().pressure.value, lab.report()};
}

double textbookVapourPressure(const eostest::PureData& component, double T) {
  using namespace eostest;
  // From the corresponding-states estimate, where the cubic has its two roots.
  const double start =
      component.pc * std::pow(10.0, 7.0 / 3.0 * (1 + component.omega) * (1 - component.tc / T));
  return textbook::vaporPressure(textbook::model(Kind::PR79), makeComponent(component), T, start);
}

}  // namespace

// Liquid propane and the ternary oil at 350 K. Between propane's vapour pressure (29.7 bar)
// and the oil's bubble point the oil is two-phase, and the only tie line whose extension
// passes through pure propane lies on the C1-C3 edge, still open at the bubble point: nothing
// is miscible there. From the bubble point up every blend of oil and propane is one phase, so
// the MMP is first-contact at the bubble point (not at propane's vapour pressure, where liquid
// propane dissolving in the oil's liquid used to read as condensing miscibility).
TEST(MiscPureInjectant, LiquidPropaneIsFirstContactAtTheOilsBubblePoint) {
  const double T = 350;
  const FluidSpec oil = propaneTernary();
  const std::vector<double> propane{0, 1, 0};
  const double bubble = textbookBubblePoint(oil, T, 35 * bar, 80 * bar);
  const double vapour = textbookVapourPressure(eostest::propane, T);
  ASSERT_GT(bubble, 1.5 * vapour);
  // The bubble point is the highest saturation pressure along the dilution line.
  for (const std::vector<double>& z : dilutionLine(oil.z, propane))
    EXPECT_FALSE(unstable(oil, z, T, 1.003 * bubble)) << z[0] << " " << z[1] << " " << z[2];
  // The tie line through propane with traces of methane and decane is open at the bubble point.
  EXPECT_GT(tieLineLength(oil, insideEdge(1e-3, 1 - 1e-3), T, 0.997 * bubble), 0.02);

  const Outcome found = mmp(oil, propane, T, 50);
  std::printf("propane at 350 K: bubble point %.3f bar, vapour pressure %.3f bar, MMP %.3f bar\n",
              bubble / bar, vapour / bar, found.pressure / bar);
  EXPECT_NEAR(found.pressure, bubble, 0.01 * bubble) << found.report;
  EXPECT_NE(found.report.find("Predicted Mechanism = First-Contact Miscibility"),
            std::string::npos)
      << found.report;
}

// No MMP of a one-component injectant lies below its vapour pressure: liquid propane (pure, or
// nearly) with the ternary and with the nine-component oil (where the combined search used to
// stop below it), ethane with that oil, and CO2 at 295 K with an oil whose bubble point lies far
// below CO2's vapour pressure, whose first-contact pressure is then CO2's vapour pressure at any
// cell count.
TEST(MiscPureInjectant, NoMMPBelowTheInjectantsVapourPressure) {
  struct Case {
    const char* name;
    FluidSpec fluid;
    std::vector<double> injectant;
    eostest::PureData component;
    double T;  // [K]
    int cells;
    // First-contact at: 0 not checked, 1 the injectant's vapour pressure, 2 the oil's bubble
    // point.
    int firstContactAt;
  };
  const Case cases[] = {
      {"propane, ternary", propaneTernary(), {0, 1, 0}, eostest::propane, 350, 50, 2},
      {"propane with a trace of methane", propaneTernary(), {0.001, 0.999, 0}, eostest::propane,
       350, 50, 2},
      {"propane, nine components", flashtest::volatileOil(), {0, 0, 0, 0, 1, 0, 0, 0, 0},
       eostest::propane, 350, 20, 0},
      // Just below its vapour pressure ethane splits with traces of the oil into a liquid and
      // a gas of nearly its own composition, tie lines short but far from any critical point.
      {"ethane, nine components", flashtest::volatileOil(), {0, 0, 0, 1, 0, 0, 0, 0, 0},
       flashtest::ethane, 300, 20, 0},
      {"CO2, 20 cells", carbonDioxideTernary(), {1, 0, 0}, eostest::carbonDioxide, 295, 20, 1},
      {"CO2, 200 cells", carbonDioxideTernary(), {1, 0, 0}, eostest::carbonDioxide, 295, 200, 1},
  };
  for (const Case& c : cases) {
    const double vapour = textbookVapourPressure(c.component, c.T);
    const Outcome found = mmp(c.fluid, c.injectant, c.T, c.cells);
    std::printf("%s: vapour pressure %.4f bar, MMP %.4f bar\n", c.name, vapour / bar,
                found.pressure / bar);
    EXPECT_GE(found.pressure, 0.999 * vapour) << c.name << "\n" << found.report;
    if (c.firstContactAt == 2) {
      // The oil's bubble point, as in the test above.
      const double bubble = textbookBubblePoint(c.fluid, c.T, 35 * bar, 80 * bar);
      EXPECT_NEAR(found.pressure, bubble, 0.01 * bubble) << c.name;
    }
    if (c.firstContactAt == 1) {
      // The oil's bubble point lies far below; the highest saturation pressure of the dilution
      // line is the injectant's end, where a sliver next to pure CO2 splits just below it.
      EXPECT_FALSE(unstable(c.fluid, c.fluid.z, c.T, 0.9 * vapour)) << c.name;
      bool sliver = false;
      for (const std::vector<double>& z : dilutionLine(c.fluid.z, c.injectant)) {
        EXPECT_FALSE(unstable(c.fluid, z, c.T, 1.003 * vapour)) << c.name << " " << z[0];
        sliver = sliver || unstable(c.fluid, z, c.T, 0.997 * vapour);
      }
      EXPECT_TRUE(sliver) << c.name;
      EXPECT_NEAR(found.pressure, vapour, 0.005 * vapour) << c.name;
    }
    if (c.firstContactAt != 0) {
      EXPECT_NE(found.report.find("Predicted Mechanism = First-Contact Miscibility"),
                std::string::npos)
          << c.name << "\n" << found.report;
    }
  }
}

// MCM of liquid propane with the ternary oil at 35 bar: the condensing contacts dissolve the
// propane in the oil's liquid while its gas stays, so they are immiscible, as the vaporizing
// ones are.
TEST(MiscPureInjectant, ContactsOfLiquidPropaneAreImmiscible) {
  MiscLab lab(propaneTernary(), {0, 1, 0}, 350, 35 * bar);
  MCM_Expt test(*lab.scope, nullptr, 20);
  ASSERT_TRUE(test.findKeyComponents());
  EXPECT_GT(test.multiContactTest(lab.streams.writer, 1, true), 0);
  EXPECT_GT(test.multiContactTest(lab.streams.writer, 2, true), 0);
  for (const char* kind : {"VGD", "CGD"}) {
    std::istringstream in(lab.report());
    std::string line;
    while (std::getline(in, line) && line != std::string(kind) + " Miscibility Test:") {
    }
    for (int i = 0; i < 3; ++i) std::getline(in, line);
    int rows = 0;
    for (; std::getline(in, line) && !line.empty(); ++rows) {
      int contact = 0;
      double value = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf", &contact, &value), 2) << line;
      EXPECT_GT(value, 0) << kind << " " << line << "\n" << lab.report();
    }
    EXPECT_GT(rows, 0) << kind << "\n" << lab.report();
  }
}

// Single components into the nine-component volatile oil below its bubble point, against the
// mixing cells. Liquid propane dissolves in the oil's liquid while the oil's gas stays: no tie
// line closes before first contact, the oil's bubble point (the MMP was once the
// methane-propane critical pressure, 60 % lower). CO2 6 K above its critical temperature is a
// dense gas whose tie line with the oil's light ends closes at 82 bar (83.5 in five cells), far
// below the oil's bubble point: there the oil is two-phase before any gas meets it, and the MMP
// is the bubble point (it was that closing). Propane just above its critical temperature and
// LPG are liquid-like: they dissolve in the oil's liquid while the contacts follow the oil's gas
// (their MMP was once the methane-propane critical pressure, a quarter of the first-contact
// pressure).
TEST(MiscPureInjectant, IntoAVolatileOilBelowItsBubblePoint) {
  struct Case {
    MMPCase mmp;
    bool firstContact;
  };
  const FluidSpec oil = flashtest::volatileOil();
  MMPCase lpg = componentCase(oil, 4, "LPG 60/40", 350);
  lpg.injectant[4] = 0.6;
  lpg.injectant[5] = 0.4;
  const Case cases[] = {{componentCase(oil, 4, "propane", 350), true},
                        {componentCase(oil, 4, "propane above its critical temperature", 372),
                         true},
                        {lpg, true},
                        {componentCase(oil, 1, "CO2", 310), false}};
  for (const Case& c : cases) {
    const MMPOutcome o = runMMPCase(c.mmp, {5, 0.2, 1.0});
    const double bubble = oilBubblePoint(c.mmp);
    std::printf("%s: MMP %.4f bar, cells: first contact %.4f bar, closing %.4f bar; bubble "
                "point %.4f bar\n",
                c.mmp.name.c_str(), o.mmp / bar, o.cells.firstContact / bar,
                o.cells.closing / bar, bubble / bar);
    ASSERT_EQ(o.cells.closing < o.cells.firstContact, !c.firstContact) << c.mmp.name;
    EXPECT_NEAR(o.mmp / std::max(o.cells.mmp(), bubble), 1, 0.003)
        << c.mmp.name << "\n" << o.report;
  }
}
