// A slice of the sweep program tests/sweeps/PXCricondenbarSweep.cpp: CO2 and H2S into oils from
// lean to rich, where the trace used to miss the top of the loop or stop short of it. The
// cricondenbar is the highest saturation pressure on the mixing line, within 1 % of the
// textbook's (each mixture's top of the two-phase region met going up from low pressure).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "EnvPXSupport.h"

using namespace envtest;

TEST(EnvPXCricondenbarSweep, AcidGasesIntoOilsLeanToRich) {
  const std::vector<SweepInjection> injections = acidGasInjections();
  struct Slice {
    std::size_t injection;
    double T;  // [K]
  };
  // Near CO2's critical temperature, where the loop closes next to the CO2 end; H2S at 340 K,
  // whose dew branch winds beside the pure end; H2S into the volatile oil at 285 K, with a
  // liquid-liquid region apart from the loop at higher pressures.
  const Slice slices[] = {{0, 305}, {1, 340}, {5, 285}};
  for (const Slice& s : slices) {
    const SweepInjection& c = injections[s.injection];
    const CricondenbarCheck r = checkCricondenbar(c, s.T);
    std::printf("%s at %.0f K: %zu rows, cricondenbar %.4f bar, textbook %.4f bar\n", c.name,
                s.T, r.rows, r.traced / bar, r.textbook / bar);
    EXPECT_NEAR(r.traced / r.textbook, 1, 0.01) << c.name << " at " << s.T;
  }
}
