// A slice of the sweep program tests/sweeps/PXCricondenbarSweep.cpp: CO2 and H2S into oils from
// lean to rich, where the trace used to miss the top of the loop or stop short of it. The
// cricondenbar is the highest saturation pressure on the mixing line, within 1 % of the
// textbook's (each mixture's top of the two-phase region met going up from low pressure).
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "EnvPXSupport.h"

using namespace envtest;

TEST(EnvPXCricondenbarSweep, AcidGasesIntoOilsLeanToRich) {
  const std::vector<SweepInjection> injections = acidGasInjections();
  struct Slice {
    std::size_t injection;
    double T;  // [K]
    // The acid gas is the feed and the oil the injectant.
    bool swap;
    // The whole loop is traced without a warning; otherwise the report must say the envelope
    // is incomplete, never list part of it as the whole.
    bool whole;
  };
  // CO2 into the dead oil at 305 K, just above CO2's critical temperature, where a thin
  // two-phase lens beside the CO2 end joins the top of the loop: the dew branch turns up into
  // the lens, whose tip, a critical point, the trace passes onto its upper branch; H2S at 340 K,
  // whose dew branch winds beside the pure end; H2S into the volatile oil at 285 K, with a
  // liquid-liquid region apart from the loop at higher pressures. The dead oil into CO2 at
  // 310 K, above CO2's critical temperature, whose upper dew branch falls steeply from the
  // critical point toward the CO2 end: the trace starts on its lower one, next to that end.
  // The black oil into H2S at 305 K, whose dew branch winds in an S within 1e-7 of oil beside
  // the H2S end; it encloses no three phases. The dead oil into CO2 at 290 K, whose dew branch
  // winds in an S within 1.6e-4 of oil, its middle leg running back toward the oil. H2S into
  // the black oil at 307 K, whose dew branch winds in an S within 1.3e-7 of oil, its middle
  // leg steep, rising with the oil, and the two-phase stretch beside its first turn narrow.
  // The dead oil into CO2 at 304 K and the black oil at 304.1 K, just below CO2's critical
  // temperature: the thin lens beside the CO2 end, a few hundredths of a bar across, joins the
  // main loop through a dew branch that falls almost vertically near 3e-4 of oil; the trace
  // follows it on where it stops beside the lens, rather than closing round the lens alone.
  // The volatile oil into CO2 at 304 K, where the dew branch along the lens's lower side turns
  // at the tip of a thin single-phase tongue, 2.03e-4 of oil and 73.0 bar, whose mixtures have
  // their dew points on both sides of it: the turn goes on down the tongue's lower side, not
  // across it to the lens's bubble side.
  // The dead oil into CO2 at 315 K, above CO2's critical temperature, whose upper dew branch
  // falls steeply from the mixture critical point near 1.1e-2 of oil, where a continuation's
  // search loses it; at 308 K it also turns at a nose within 5.2e-4 of oil, its lower branch
  // below the stop in pressure where the alternation of the trace's turns looks above it
  // first; the black oil into CO2 at 328 K turns so as well. The dead oil into CO2 at 305 K,
  // whose dew branch turns at the tip of a single-phase tongue, 9.3e-4 of oil and 71 bar, below
  // the bubble branch of the thin lens at the top of the loop (74.7 bar): the turn goes on down
  // the dew branch, not up to the lens.
  const Slice slices[] = {{0, 305, false, true},   {1, 340, false, true}, {5, 285, false, true},
                          {0, 310, true, true},    {3, 305, true, true},  {0, 290, true, true},
                          {3, 307, false, true},   {0, 304, true, true},  {2, 304.1, true, true},
                          {4, 304, true, true},   {0, 315, true, true},  {0, 308, true, true},
                          {2, 328, true, true},    {0, 305, true, true}};
  for (const Slice& s : slices) {
    SweepInjection c = injections[s.injection];
    if (s.swap) std::swap(c.oil, c.injectant);
    const CricondenbarCheck r = checkCricondenbar(c, s.T);
    std::printf("%s%s at %.1f K: %zu rows, cricondenbar %.4f bar, textbook %.4f bar\n",
                s.swap ? "into " : "", c.name, s.T, r.rows, r.traced / bar, r.textbook / bar);
    EXPECT_NEAR(r.traced / r.textbook, 1, 0.01) << c.name << " at " << s.T;
    EXPECT_EQ(r.warned, !s.whole) << c.name << " at " << s.T;
  }
}
