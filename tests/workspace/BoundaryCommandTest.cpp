// BOUND along a mixing line toward a fluid of one component: the boundary found lies where the
// textbook Peng-Robinson of the equation-of-state tests puts the bubble point at the cell's
// pressure.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LabDeck.h"
#include "eos/PVTCell.h"
#include "eos/SaturationSupport.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

using namespace wstest;

namespace {

struct BoundaryDeck : LabDeck {
  void TestBody() override {}
};

}  // namespace

// Propane, or propane with 1 % of methane, at 340 K and 30 bar, toward pure methane (a mixture
// of one component, or the component named alone) and toward a 50/50 mixture: the mixing line
// leaves the liquid at a bubble point near 3.3 % methane, where the far side of the boundary
// is two-phase and the textbook bubble point of its feed is 30 bar. Pure methane at the end is
// one phase that no split describes, as pure propane at the start.
TEST(BoundaryCommand, TowardAFluidOfOneComponent) {
  using namespace sattest;
  const std::vector<Compnent> components = {makeComponent(methane), makeComponent(propane)};
  Charzation two("TWO", 0);
  for (const Compnent& c : components) two.addComponent(c);
  struct Case {
    const char* feed;
    const char* target;
    const char* policy;
  };
  const Case cases[] = {{"0 1", "PC1", ""},
                        {"0 1", "C1", ""},
                        {"0.01 0.99", "PC1", ""},
                        {"0 1", "HALF", ""},
                        {"0 1", "PC1", "STAB ON\n"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.policy) + k.feed + " to " + k.target);
    BoundaryDeck d;
    d.install(two);
    d.read(std::string("MIX PC1 1 0\nMIX HALF 0.5 0.5\n") + k.policy + "MIX FEED " + k.feed +
           "\nFLASH 340 K 30 bar\nBOUND MIX " + k.target + "\n");
    d.evaluate();
    const PVTCell& cell = *d.lab.cell;
    EXPECT_EQ(d.report().find("No boundary could be found"), std::string::npos) << d.report();
    ASSERT_GE(cell.phaseState, 2) << d.report();
    const double x = cell.feed->moles[0];
    FluidSpec boundary{components, {x, 1 - x}, {}};
    const SatPoint bubble = textbookSaturation(boundary, 340, 28e5,
                                               wilson(boundary, 340, 28e5), true);
    ASSERT_TRUE(bubble.converged);
    EXPECT_NEAR(bubble.P, 30e5, 1e-6 * 30e5);
  }
}
