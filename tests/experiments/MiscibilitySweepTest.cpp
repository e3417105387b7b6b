// A slice of the sweep program tests/sweeps/MMPSweep.cpp: the rich gas across the temperature
// at which its own split starts to close below the first-contact pressure. The MMP is the
// mixing cells' within 0.3 % on both sides, and steps from one case to the next no more than
// the cells' does.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "MiscSweep.h"

using namespace misctest;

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
