// A slice of the sweep program tests/sweeps/MMPSweep.cpp: the rich gas across the temperature
// at which its injection tie line starts to close below the first-contact pressure. The MMP is
// the first-contact pressure within 0.3 % where that is the answer, lies below it elsewhere, and
// steps from case to case no more than the textbook pressures it follows.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "MiscSweep.h"

using namespace misctest;

TEST(MiscibilitySweep, AcrossTheSwitchFromFirstContact) {
  const std::vector<std::vector<MMPCase>> runs = {{richGasCase(316), richGasCase(317)}};
  for (const std::vector<MMPCase>& run : runs) {
    std::vector<MMPOutcome> outcomes;
    for (const MMPCase& c : run) {
      outcomes.push_back(runMMPCase(c));
      const MMPOutcome& o = outcomes.back();
      std::printf("%s: MMP %.4f bar, first contact %.4f bar, tie line closes at %.4f bar\n",
                  c.name.c_str(), o.mmp / 1e5, o.firstContact / 1e5, o.tieLineClosing / 1e5);
      if (firstContactIsTheAnswer(o))
        EXPECT_NEAR(o.mmp / o.firstContact, 1, 0.003) << c.name;
      else
        EXPECT_LT(o.mmp, 0.997 * o.firstContact) << c.name;
    }
    for (std::size_t k = 1; k < outcomes.size(); ++k)
      EXPECT_TRUE(continuousStep(outcomes[k - 1], outcomes[k])) << run[k].name;
  }
}
