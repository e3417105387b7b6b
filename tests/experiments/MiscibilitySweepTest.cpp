// Slices of the sweep program tests/sweeps/MMPSweep.cpp, each MMP within 0.3 % of its
// reference and stepping from one case to the next no more than the reference does.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "MiscSweep.h"

using namespace misctest;

// The rich gas across the temperature at which its own split starts to close below the
// first-contact pressure, against the mixing cells.
TEST(MiscibilitySweep, AcrossTheSwitchFromFirstContact) {
  std::vector<MMPOutcome> outcomes;
  for (const MMPCase& c : {richGasCase(316), richGasCase(317)}) {
    outcomes.push_back(runMMPCase(c, {5, 0.2, 1.0}));
    const MMPOutcome& o = outcomes.back();
    std::printf("%s: MMP %.4f bar, cells %.4f bar (first contact %.4f bar)\n", c.name.c_str(),
                o.mmp / 1e5, o.cells.mmp() / 1e5, o.cells.firstContact / 1e5);
    EXPECT_NEAR(o.mmp / o.cells.mmp(), 1, 0.003) << c.name;
  }
  EXPECT_GE(outcomes[0].cells.closing, outcomes[0].cells.firstContact);
  EXPECT_LT(outcomes[1].cells.closing, outcomes[1].cells.firstContact);
  EXPECT_TRUE(continuousStep(outcomes[0], outcomes[1]));
}

// Methane/propane into the dead oil at 355 K on both sides of the blend's critical composition
// (between 20.5 and 21 % methane): at 15 % first contact comes before the tie line through the
// injectant closes, at 20 % (a liquid) and 25 % that tie line closes first, at the binary's
// critical pressure, and at 30 % it closes inside the diagram. The MMP is the key tie lines'
// within 0.3 % and steps with them.
TEST(MiscibilitySweep, BlendsAcrossTheirCriticalComposition) {
  double previous = 0, previousReference = 0, previousFirstContact = 0;
  const struct {
    double methane;
    bool closesFirst;
  } cases[] = {{0.15, false}, {0.2, true}, {0.25, true}, {0.3, true}};
  for (const auto& k : cases) {
    const MMPCase c = methanePropaneCase(k.methane, 355);
    const MMPOutcome o = programMMP(c);
    const TieLineMMP theory = tieLineMMP(c);
    std::printf("%s: MMP %.4f bar, first contact %.4f bar, tie line through the injectant "
                "closes at %.4f bar\n",
                c.name.c_str(), o.mmp / 1e5, theory.firstContact / 1e5,
                theory.closing / 1e5);
    EXPECT_EQ(theory.closing < theory.firstContact, k.closesFirst) << c.name;
    EXPECT_NEAR(o.mmp / theory.mmp(), 1, 0.003) << c.name << "\n" << o.report;
    if (previous > 0) {
      EXPECT_TRUE(continuousStep(previous, o.mmp, previousReference, theory.mmp(),
                                 previousFirstContact, theory.firstContact))
          << c.name;
    }
    previous = o.mmp;
    previousReference = theory.mmp();
    previousFirstContact = theory.firstContact;
  }
}

// Blends 5 % apart on both sides of the share at which the blend stops having a saturation
// point at the test's temperature (C1/C3 with 10 % methane has one at 49.6 bar at 360 K, with
// 15 % none), into the volatile oil to C16. Beyond that share the condensing contacts close at
// the C1/C3 critical pressure (53.1 bar at 360 K, 71.8 at 340 K), far below the oil's bubble
// point, and that closing was the MMP: 26 to 47 bar below its neighbour's. Below its bubble
// point the oil is two-phase before any gas meets it, so both blends of each pair give the
// bubble point, named first contact where that is the first-contact pressure too.
TEST(MiscibilitySweep, BlendsAcrossTheInjectantsCricondentherm) {
  const FluidSpec oil = volatileOilToC16();
  const struct {
    std::size_t light;
    const char* name;
    double shares[2], T;
  } pairs[] = {{1, "C1/C3", {0.10, 0.15}, 360},
               {1, "C1/C3", {0.35, 0.40}, 340},
               {2, "C2/C3", {0.50, 0.60}, 340},
               {0, "CO2/C3", {0.50, 0.60}, 340}};
  for (const auto& pair : pairs)
    for (double share : pair.shares) {
      const MMPCase c = blendCase(oil, pair.light, 3, share, pair.T, pair.name);
      const MMPOutcome o = programMMP(c);
      const double bubble = oilBubblePoint(c);
      const double first = firstContactPressure(c.fluid, c.injectant, c.T, 20e5, 200e5);
      std::printf("%s: MMP %.4f bar, bubble point %.4f bar, first contact %.4f bar, %s\n",
                  c.name.c_str(), o.mmp / 1e5, bubble / 1e5, first / 1e5, o.mechanism.c_str());
      ASSERT_GT(bubble, 0) << c.name;
      EXPECT_NEAR(o.mmp / bubble, 1, 1e-5) << c.name << "\n" << o.report;
      EXPECT_EQ(o.mechanism == "First-Contact Miscibility", first < bubble * (1 + 1e-4))
          << c.name << "\n" << o.report;
    }
}

// Where the combined drive leaves the oil's bubble point: C1/C3 with 45 % methane into the oil to
// C16 at 360 K reaches combined miscibility just below the bubble point (it was 98.36 bar, under
// 100.15), so that search runs again from the bubble point, where it is miscible; with 50 % it
// lies above (110.22 bar). The MMP steps from one to the other with the first-contact pressure.
TEST(MiscibilitySweep, CombinedDriveLeavingTheBubblePoint) {
  const FluidSpec oil = volatileOilToC16();
  double mmp[2], first[2], bubble = 0;
  for (int k = 0; k < 2; ++k) {
    const MMPCase c = blendCase(oil, 1, 3, 0.45 + 0.05 * k, 360, "C1/C3");
    const MMPOutcome o = programMMP(c);
    if (k == 0) bubble = oilBubblePoint(c);
    mmp[k] = o.mmp;
    first[k] = firstContactPressure(c.fluid, c.injectant, c.T, 20e5, 200e5);
    std::printf("%s: MMP %.4f bar, bubble point %.4f bar, first contact %.4f bar, %s\n",
                c.name.c_str(), mmp[k] / 1e5, bubble / 1e5, first[k] / 1e5, o.mechanism.c_str());
    EXPECT_EQ(o.mechanism, "Condensing/Vaporizing Miscibility") << c.name << "\n" << o.report;
  }
  EXPECT_NEAR(mmp[0] / bubble, 1, 1e-5);
  EXPECT_GT(mmp[1], 1.05 * bubble);
  EXPECT_TRUE(stepsWithFirstContact(mmp[0], mmp[1], first[0], first[1]));
}

// C1/C3 with 80 % methane into the oil to C16 at 360 K: the combined test reads barely
// immiscible (6e-4) over a band of half a bar just below the condensing MMP (259.4 bar) and
// miscible from there down to about 222 bar, as its neighbours do at 75 and 85 % methane. The
// combined search, started just below the condensing MMP, took its one immiscible trial for the
// answer and gave 259.4 bar, 27 % above the 75 % blend's 197.6 where the first-contact pressure
// steps 8.5 %. The MMP steps with the first-contact pressure as the rest of the methane-rich
// blends do (they rise up to 1.4 times as fast, as a row of mixing cells does).
TEST(MiscibilitySweep, CombinedDriveBelowABarelyImmiscibleBand) {
  const FluidSpec oil = volatileOilToC16();
  double mmp[2], first[2];
  for (int k = 0; k < 2; ++k) {
    const MMPCase c = blendCase(oil, 1, 3, 0.75 + 0.05 * k, 360, "C1/C3");
    const MMPOutcome o = programMMP(c);
    mmp[k] = o.mmp;
    first[k] = firstContactPressure(c.fluid, c.injectant, c.T, 20e5, 200e5);
    std::printf("%s: MMP %.4f bar, first contact %.4f bar, %s\n", c.name.c_str(), mmp[k] / 1e5,
                first[k] / 1e5, o.mechanism.c_str());
  }
  EXPECT_TRUE(continuousStep(mmp[0], mmp[1], first[0], first[1], first[0], first[1]));
}
