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
