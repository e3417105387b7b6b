// The traced pressure-composition envelope against textbook references: every recorded point on
// the textbook bubble or dew curve of its mixture, the critical point against Michelsen's
// conditions on the mixture whose critical temperature is the envelope's, and the cell and the
// workspace left as the envelope found them.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "EnvPXSupport.h"
#include "eos/TPzSet.h"
#include "report/UnitView.h"
#include "support/DeckRun.h"

using namespace envtest;

namespace {

const std::vector<double> methaneOnly = {0, 0, 1, 0, 0, 0, 0, 0, 0};
const std::vector<double> co2Only = {0, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr double oilTemperature = 373.15;  // [K]

// A value as the report's lines print it, with six significant digits.
double printed(double v) {
  std::ostringstream text;
  text << v;
  return std::stod(text.str());
}

// Below this the textbook cubic's Cardano formula loses the liquid root to rounding.
constexpr double textbookLowestPressure = 1.0;  // [Pa]

}  // namespace

// Each point inside the window, mixed on its basis from its fractions, has its textbook bubble
// (liquid fraction from one half up) or dew pressure at the envelope temperature within 1e-6 of
// its pressure. Points close to the critical point, where successive substitution crawls, may
// be skipped, but only a few. No row of the table repeats the one before it.
TEST(EnvPXTrace, EveryPointLiesOnTheTextbookBoundary) {
  struct Case {
    const char* name;
    std::vector<double> injection;
    bool moles;
  };
  const Case cases[] = {{"P-X with methane", methaneOnly, true},
                        {"P-W with CO2", co2Only, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedPX t(volatileOil(), c.injection, oilTemperature, c.moles);
    t.trace();
    const EnvPX& e = t.envelope;
    ASSERT_GT(e.pressures.size(), 100u);
    ASSERT_FALSE(e.cutShortLastTime());
    int checked = 0, skipped = 0;
    for (std::size_t k = 0; k < e.pressures.size(); ++k) {
      const double P = e.pressures[k].value, f = e.feedFractions[k], i = e.injectantFractions[k];
      SCOPED_TRACE("point " + std::to_string(k) + " i " + std::to_string(i) + " P " +
                   std::to_string(P));
      ASSERT_TRUE(std::isfinite(P) && std::isfinite(f) && std::isfinite(i));
      EXPECT_NEAR(f + i, 1, 1e-12);
      ASSERT_GE(P, e.windowLow.value);
      ASSERT_LE(P, e.windowHigh.value);
      if (P >= e.windowHigh.value || P < textbookLowestPressure) continue;
      // A point of one phase (the critical point) has no incipient phase to check.
      if (e.phaseCodes[k] == 0 && e.liquidZFactors[k] == e.gasZFactors[k]) continue;
      const FluidSpec m = t.mixture(f, i);
      const bool bubble = e.liquidFractions[k] >= 0.5;
      std::vector<double> K = wilson(m, oilTemperature, P);
      bool on = bracketsSaturation(m, oilTemperature, P, 1e-6, K, bubble, 20000);
      if (!on && std::fabs(std::log(e.gasZFactors[k] / e.liquidZFactors[k])) < 0.05) {
        ++skipped;
        continue;
      }
      EXPECT_TRUE(on) << "liquid fraction " << e.liquidFractions[k];
      ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_LT(skipped, 5);
    // The table lists every point once.
    const std::string report = t.report();
    EXPECT_EQ(mlvtest::repeatedTableRows(report), std::vector<std::string>{});
    // The cricondenbar is the largest recorded pressure, and the report prints it.
    double highest = 0;
    for (const Quantity& P : e.pressures) highest = std::max(highest, P.value);
    EXPECT_EQ(e.cricondenbar.value, highest);
    std::ostringstream expected;
    expected << "Cricondenbar: " << highest / 1e5 << " bar\n";
    EXPECT_NE(report.find(expected.str()), std::string::npos) << expected.str();
  }
}

// The critical point of the P-X diagram: the injectant fraction at which the textbook critical
// temperature of the mixture is the envelope's (a secant), and that mixture's critical
// pressure, to 1e-6 beyond the six digits the report's line prints.
TEST(EnvPXTrace, CriticalPointOfTheMixture) {
  TracedPX t(volatileOil(), methaneOnly, oilTemperature);
  t.trace();
  const std::string report = t.report();
  const std::size_t at = report.find("Critical Point: ");
  ASSERT_NE(at, std::string::npos) << report;
  double value = 0, P = 0;
  char basis[32] = {};
  ASSERT_EQ(std::sscanf(report.c_str() + at, "Critical Point: %lf mole fraction %31[a-z], %lf bar",
                        &value, basis, &P),
            3);
  const double reported = std::string(basis) == "feed" ? 1 - value : value;
  // The table's row of the critical point is the line's point: one phase, every K-value 1.
  const EnvPX& e = t.envelope;
  std::size_t row = 0;
  for (std::size_t k = 1; k < e.pressures.size(); ++k)
    if (e.unsplit(k)) row = k;
  ASSERT_GT(row, 0u);
  EXPECT_EQ(e.lnKMin[row], 0);
  EXPECT_EQ(e.lnKMax[row], 0);
  const double rowFraction =
      std::string(basis) == "feed" ? e.feedFractions[row] : e.injectantFractions[row];
  EXPECT_EQ(value, printed(rowFraction));
  EXPECT_EQ(P, printed(e.pressures[row].value / 1e5));

  auto tcMinus = [&](double x, Critical* out) {
    const Critical c = textbookCritical(t.mixture(1 - x, x), oilTemperature);
    if (out) *out = c;
    return c.converged ? c.T - oilTemperature : NAN;
  };
  // Michelsen's conditions need a start near the answer: the secant starts close to the
  // reported fraction.
  double x0 = reported - 0.001, x1 = reported + 0.001;
  double f0 = tcMinus(x0, nullptr), f1 = tcMinus(x1, nullptr);
  Critical c;
  for (int it = 0; it < 50 && std::fabs(x1 - x0) > 1e-13; ++it) {
    ASSERT_TRUE(std::isfinite(f0) && std::isfinite(f1));
    const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
    x0 = x1;
    f0 = f1;
    x1 = x2;
    f1 = tcMinus(x1, &c);
  }
  ASSERT_TRUE(c.converged);
  std::printf("[ critical ] fraction %.3e, P %.3e relative to the textbook\n", reported - x1,
              P * 1e5 / c.P - 1);
  // 1e-6, plus half a unit of the sixth printed digit.
  EXPECT_NEAR(reported, x1, 1e-6 + 0.5e-6);
  EXPECT_NEAR(P * 1e5 / c.P, 1, 1e-6 + 0.5e-3 / 409) << c.P;
}

// Near the largest injectant fraction that still has two phases (the nose) the boundary turns
// back on itself: the rows come up the lower dew branch to the nose and leave it along the upper
// one, in order and none repeated, and between two neighbouring rows the straight line the plot
// draws stays within 1 % of the program's own saturation searches of the mixtures there (SATP,
// the upper saturation pressure, and DEWP, the lower one, each started from the line).
TEST(EnvPXTrace, NoseFollowedInOrderWithinOnePercent) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    std::vector<double> injection;
    double T;  // [K]
    bool moles;
    Kind kind;
  };
  const Case cases[] = {
      {"reference oil with methane, P-X", referenceOil(), methaneOnly, 350, true, Kind::PR77},
      {"volatile oil with CO2, P-W", volatileOil(), co2Only, oilTemperature, false, Kind::PR79}};
  // Rows this far in fraction below the nose's are near it.
  constexpr double nearNose = 0.02;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedPX t(c.fluidSpec, c.injection, c.T, c.moles, "bar", c.kind);
    t.trace();
    EnvPX& e = t.envelope;
    const std::size_t n = e.pressures.size();
    auto x = [&](std::size_t k) { return e.injectantFractions[k]; };
    auto P = [&](std::size_t k) { return e.pressures[k].value; };
    std::size_t nose = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (e.phaseCodes[k] == 2 && x(k) < 1 && P(k) < e.windowHigh.value && x(k) > x(nose))
        nose = k;
    std::size_t first = nose, last = nose;
    while (first > 0 && x(first - 1) >= x(nose) - nearNose) --first;
    while (last + 1 < n && x(last + 1) >= x(nose) - nearNose) ++last;
    ASSERT_GT(last - first, 20u);

    // The fraction rises to the nose and falls after it: one turn.
    int turns = 0;
    double lastStep = 0;
    for (std::size_t k = first; k < last; ++k) {
      const double step = x(k + 1) - x(k);
      EXPECT_FALSE(step == 0 && P(k + 1) == P(k)) << "row " << k << " repeated";
      if (step == 0) continue;
      if (lastStep != 0 && (step > 0) != (lastStep > 0)) ++turns;
      lastStep = step;
    }
    EXPECT_EQ(turns, 1);

    int checked = 0, unsearched = 0;
    double worst = 0;
    for (std::size_t k = first; k < last; ++k) {
      if (x(k) == x(k + 1)) continue;
      for (double s : {0.25, 0.5, 0.75}) {
        const double i = x(k) + s * (x(k + 1) - x(k));
        const double f = e.feedFractions[k] + s * (e.feedFractions[k + 1] - e.feedFractions[k]);
        const double line = P(k) + s * (P(k + 1) - P(k));
        const double miss = saturationMiss(t, f, i, line);
        if (miss == 1e300) {
          ++unsearched;
          continue;
        }
        EXPECT_LT(miss, 0.01) << "between rows " << k << " and " << k + 1 << " at " << i
                              << ": line " << line;
        worst = std::max(worst, miss);
        ++checked;
      }
    }
    std::printf("[ nose     ] %s: %d mixtures between %zu rows, the lines miss by %.2f %% at "
                "most\n",
                c.name, checked, last - first + 1, 100 * worst);
    EXPECT_GT(checked, 60);
    EXPECT_LE(unsearched, checked / 10);
  }
}

// A one-component end member below its critical temperature splits only at its vapour
// pressure, where the bubble and dew branches meet. The trace reaches that end, records it
// once, turns there onto the other branch and closes the loop without a warning: at a pure
// injectant and at a pure feed, of a light component (propane) and of a heavy one (decane).
// Between neighbouring rows of one side the straight line the plot draws stays within 1 % of
// the program's own SATP or DEWP of the mixtures there, and at the middle composition the
// table holds both branches.
TEST(EnvPXTrace, OneComponentEndBelowItsCriticalTemperature) {
  const FluidSpec oil = volatileOil();
  FluidSpec propaneOnly = oil, decaneOnly = oil;
  propaneOnly.z = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  decaneOnly.z = {0, 0, 0, 0, 0, 0, 0, 1, 0};
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    std::vector<double> injection;
    double T;  // [K]
    bool pureInjectant;
  };
  const Case cases[] = {{"propane injectant", oil, propaneOnly.z, 340, true},
                        {"propane feed", propaneOnly, oil.z, 350, false},
                        {"decane injectant", oil, decaneOnly.z, 450, true},
                        {"decane feed", decaneOnly, oil.z, 450, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedPX t(c.fluidSpec, c.injection, c.T);
    t.trace();
    EnvPX& e = t.envelope;
    const std::size_t n = e.pressures.size();
    ASSERT_GT(n, 100u);
    EXPECT_FALSE(e.cutShortLastTime());
    auto P = [&](std::size_t k) { return e.pressures[k].value; };

    // The end member at its vapour pressure: once at the injectant's end; at the feed's, where
    // the loop starts and closes, as its first and last rows.
    PVTCell& cell = t.cell();
    const double endF = c.pureInjectant ? 0 : 1;
    e.mixAtFraction(*cell.feed, *e.feed, *e.injectant, endF, 1 - endF);
    cell.setPressure(Quantity{0, nullptr});
    ASSERT_TRUE(cell.saturationPressure(1));
    const double vapourPressure = cell.pressure.value;
    std::vector<std::size_t> endRows;
    for (std::size_t k = 0; k < n; ++k)
      if (e.feedFractions[k] == endF) endRows.push_back(k);
    if (c.pureInjectant)
      EXPECT_EQ(endRows.size(), 1u);
    else
      EXPECT_EQ(endRows, (std::vector<std::size_t>{0, n - 1}));
    for (std::size_t k : endRows) EXPECT_NEAR(P(k) / vapourPressure, 1, 1e-6) << "row " << k;

    int checked = 0, unsearched = 0;
    double worst = 0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
      const double x0 = e.injectantFractions[k], x1 = e.injectantFractions[k + 1];
      if (x0 == x1 || (e.liquidFractions[k] >= 0.5) != (e.liquidFractions[k + 1] >= 0.5) ||
          P(k) >= e.windowHigh.value || P(k + 1) >= e.windowHigh.value)
        continue;
      const double miss = saturationMiss(t, (e.feedFractions[k] + e.feedFractions[k + 1]) / 2,
                                         (x0 + x1) / 2, (P(k) + P(k + 1)) / 2);
      if (miss == 1e300) {
        ++unsearched;
        continue;
      }
      EXPECT_LT(miss, 0.01) << "between rows " << k << " and " << k + 1 << " at " << x0;
      worst = std::max(worst, miss);
      ++checked;
    }
    std::printf("[ pure end ] %s: %zu rows, the lines miss by %.2f %% at most\n", c.name, n,
                100 * worst);
    EXPECT_GT(checked, 100);
    EXPECT_LE(unsearched, checked / 10);
    for (bool bubble : {true, false}) {
      const std::vector<double> at = tablePressuresAt(e, 0.5, bubble);
      ASSERT_EQ(at.size(), 1u) << (bubble ? "bubble" : "dew");
      EXPECT_LT(saturationMiss(t, 0.5, 0.5, at[0]), 0.01);
    }
    const std::string report = t.report();
    EXPECT_EQ(rowsListedTwice(report), std::vector<std::string>{});
  }
}

// A trace that came back onto the same stretch until its step limit: an oil with ethane alone
// a little below its critical temperature, whose dew branch winds within 2e-6 of oil beside
// the ethane end, with a two-phase stretch under the bubble point there narrower than a
// pressure step. It encloses no three phases: the trace follows the whole loop to the ethane
// end without a warning; no point is recorded twice, and the upper branch at the middle
// composition is the program's own SATP there.
TEST(EnvPXTrace, TraceThatComesBackOntoItsOwnPoints) {
  FluidSpec oil = volatileOil();
  oil.z = {0.17875955314817205, 0.29332109058197181, 0.12440424338153194,
           0.58541498268684111, 0.19504714991354033, 0.54837652422285321,
           0.41101796790890183, 0.0017678206187535231, 0.10616671847221432};
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    std::vector<double> injection;
    double T;  // [K]
    Kind kind;
  };
  const Case cases[] = {{"oil with ethane", oil, {0, 0, 0, 1, 0, 0, 0, 0, 0}, 289.83499344401292,
                         Kind::PR79}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedPX t(c.fluidSpec, c.injection, c.T, true, "bar", c.kind);
    t.trace();
    EnvPX& e = t.envelope;
    const std::size_t n = e.pressures.size();
    std::printf("[ circling ] %s: %zu rows\n", c.name, n);
    ASSERT_GT(n, 100u);
    ASSERT_LT(n, 1000u);
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t j = k + 1; j < n; ++j)
        EXPECT_FALSE(e.injectantFractions[k] == e.injectantFractions[j] &&
                     std::fabs(e.pressures[k].value / e.pressures[j].value - 1) < 1e-6 &&
                     (e.liquidFractions[k] >= 0.5) == (e.liquidFractions[j] >= 0.5))
            << "rows " << k << " and " << j;
    const std::vector<double> upper = tablePressuresAt(e, 0.5, true);
    ASSERT_FALSE(upper.empty());
    const double top = *std::max_element(upper.begin(), upper.end());
    PVTCell& cell = t.cell();
    e.mixAtFraction(*cell.feed, *e.feed, *e.injectant, 0.5, 0.5);
    cell.setPressure(Quantity{top, nullptr});
    ASSERT_TRUE(cell.saturationPressure(1));
    EXPECT_NEAR(top / cell.pressure.value, 1, 0.01);
    const std::string report = t.report();
    EXPECT_EQ(rowsListedTwice(report), std::vector<std::string>{});
    EXPECT_FALSE(e.cutShortLastTime()) << report;
    std::size_t endRows = 0;
    for (std::size_t k = 0; k < n; ++k) endRows += e.feedFractions[k] == 0 ? 1 : 0;
    EXPECT_EQ(endRows, 1u);
  }
}

// Beside a pure end the dew branch may be nearly vertical and wind: CO2 into a dead oil of
// methane, n-butane and n-decane at 295 K, whose dew points between 2.3e-4 and 2.7e-4 of oil
// run from 25 to 55 bar, back and forth in composition; the reference oil with 98 % CO2 and 2 %
// methane at 300 K winds likewise near the injectant's end; CO2 into a black oil at 285 K
// winds within 2e-7 of the CO2 end, where the two-phase stretch between the dew and the bubble
// point of a mixture is narrower than a pressure step. The dew branch may wind in an S, whose
// middle leg runs back toward the oil, so that a mixture next to the pure end has two two-phase
// stretches: CO2 into a dead oil at 300 K (an S between 3.2e-4 and 4.5e-4 of oil, from 27 to
// 59 bar) and H2S with a volatile oil as the injectant at 310 K (within 3e-7 of oil); H2S with
// a black oil at 306 and 307 K (within 1.3e-7 of oil, from 8 to 22 bar), whose middle leg is
// steep and whose turns are sharp, the two-phase stretch beside them far narrower than a
// pressure step. Just above CO2's critical temperature (305 K) the dew branch of the dead oil
// turns up into a thin two-phase lens beside the CO2 end, whose tip is a critical point; at
// 310 K, with CO2 as the feed, the trace starts at 1e-3 of oil and the loop's nose lies short
// of it, near 5.8e-4. None encloses three phases.
// Such a stretch is neither a return nor a turn of the boundary: the whole loop is traced
// without a warning, every row on the textbook boundary of its mixture, no row twice, and no
// row jumps at one pressure from one branch to the other far away. The pure end is reached by
// both branches, at its vapour pressure, which is the cricondenbar where it is the highest
// saturation pressure on the line (CO2).
TEST(EnvPXTrace, SteepWindingDewBranchBesideAPureEnd) {
  const FluidSpec deadOil = fluidOf({{"C1", 16.043, 190.56, 45.99 * bar, 0.011},
                                     {"CO2", 44.010, 304.12, 73.74 * bar, 0.225},
                                     {"NC4", 58.123, 425.12, 37.96 * bar, 0.200},
                                     {"NC10", 142.290, 617.70, 21.10 * bar, 0.490}},
                                    {0.06, 0, 0.24, 0.70});
  FluidSpec co2 = deadOil;
  co2.z = {0, 1, 0, 0};
  const std::vector<SweepInjection> acidGas = acidGasInjections();
  FluidSpec acidGasDeadOil = acidGasFluid(), blackOil = acidGasFluid(), h2s = acidGasFluid();
  acidGasDeadOil.z = acidGas[0].oil;
  blackOil.z = acidGas[2].oil;
  h2s.z = acidGas[5].injectant;
  FluidSpec h2sBlackOil = blackOil;
  h2sBlackOil.z = acidGas[3].oil;
  // CO2 just above its critical temperature with the dead oil: the upper dew branch comes
  // down to a thin two-phase lens, 1.143e-3 of oil and 75.1 bar at its tip, under which a
  // single-phase tongue reaches in to 1.149e-3 of oil; the boundary turns at the lens's tip,
  // runs along the tongue's upper side and on down its lower side.
  FluidSpec acidGasCO2 = acidGasFluid();
  acidGasCO2.z = acidGas[0].injectant;
  // The volatile oil with CO2 3 K below its critical temperature: traces of the oil in CO2
  // split below a dew branch that rises to a tongue's tip, 3.76e-5 of oil at 67.5 bar, and
  // within a band just under CO2's vapour pressure; the boundary turns at the tip in several
  // steps at one mixture and runs back along the band to pure CO2. The black oil at 304 K
  // likewise, the tip at 1.3e-4 of oil and 73.0 bar, where the continuation hands back the
  // tip's dew point and the band's bubble point at one mixture: no critical point, a turn.
  // Just above CO2's critical temperature (the volatile oil at 304.25 K) the band is a lens
  // closed at 1.0e-4 of oil, 0.01 bar thick: the trace turns at its end onto its upper edge,
  // within the band of the stretches of its lower one, and passes the critical point there.
  // The dead oil at 303.5 K: past the nose at 7.2e-4 of oil the dew branch runs back up along
  // the band, where the searches of the next mixtures find the dew points of traces far below.
  // At 304.25 K its lens is 0.012 bar thick at 1e-4 of oil and closes at 8.93e-5: the searches
  // of the mixtures along its lower edge step past it, and the trace finds them by probing next
  // to the edge it follows. At the lens's end of the volatile oil, with CO2 as the feed, the
  // turn's search from inside the lens ends on the edge it came along, and one of its
  // reversals on the dew points of traces of the oil far below; the turn takes the lens's
  // other edge, probed for. The dead oil's lens with CO2 as the feed: the trace comes along the
  // upper edge, through its critical point, to the end, where the continuation hands back the
  // closing point; the lower edge runs on the same side of the boundary as the upper one's
  // last stretch, nearer to it than the trace tells apart from its own points, and is taken up
  // at the critical point's mixture. The loop closes on its first point, on the lens's upper
  // edge. The black oil at 304.25 K: the dew branch rises to the tip of a one-phase tongue,
  // 1.45e-4 of oil at 73.3 bar, over which a continuation steps onto the bubble branch above
  // (from a dew point at 71.98 bar to a bubble point at 73.89 bar, no critical point between):
  // the branch turns at the tip, runs along the tongue's upper side to the end of the lens
  // above it, and back along the lens's upper edge, 0.01 bar above the way it came.
  // CO2 0.2 K below its critical temperature as the feed of the volatile oil: the two-phase
  // sliver beside pure CO2 is 3e-5 bar thick at 5e-8 of oil, and the search of that mixture
  // steps past it; the trace finds its dew edge by probing next to the last point.
  FluidSpec volatileOil = acidGasFluid();
  volatileOil.z = acidGas[4].oil;
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    std::vector<double> injection;
    double T;  // [K]
    Kind kind;
    bool pureEnd;
    // The pure end is the feed, whose winding dew branch the trace starts on.
    bool pureFeed;
    // The pure end's component.
    std::size_t pure = 1;
  };
  const Case cases[] = {
      {"dead oil with CO2", deadOil, {0, 1, 0, 0}, 295, Kind::PR79, true, false},
      {"CO2 with dead oil", co2, {0.06, 0, 0.24, 0.70}, 295, Kind::PR79, true, true},
      {"CO2 with dead oil at 310 K", co2, {0.06, 0, 0.24, 0.70}, 310, Kind::PR79, false, true},
      {"CO2 with dead oil at 306 K", acidGasCO2, acidGas[0].oil, 306, Kind::PR79, false, true},
      {"black oil with CO2", blackOil, acidGas[2].injectant, 285, Kind::PR79, true, false},
      {"volatile oil with CO2 at 301 K", volatileOil, acidGas[4].injectant, 301, Kind::PR79,
       true, false},
      {"black oil with CO2 at 304 K", blackOil, acidGas[2].injectant, 304, Kind::PR79, true,
       false},
      {"volatile oil with CO2 at 304.25 K", volatileOil, acidGas[4].injectant, 304.25,
       Kind::PR79, false, false},
      {"dead oil with CO2 at 303.5 K", acidGasDeadOil, acidGas[0].injectant, 303.5, Kind::PR79,
       true, false},
      {"dead oil with CO2 at 304.25 K", acidGasDeadOil, acidGas[0].injectant, 304.25,
       Kind::PR79, false, false},
      {"CO2 with volatile oil at 304.25 K", acidGasCO2, acidGas[4].oil, 304.25, Kind::PR79,
       false, true},
      {"CO2 with dead oil at 304.25 K", acidGasCO2, acidGas[0].oil, 304.25, Kind::PR79, false,
       true},
      {"black oil with CO2 at 304.25 K", blackOil, acidGas[2].injectant, 304.25, Kind::PR79,
       false, false},
      {"CO2 with volatile oil at 303.9 K", acidGasCO2, acidGas[4].oil, 303.9, Kind::PR79, true,
       true},
      {"dead oil with CO2 at 300 K", acidGasDeadOil, acidGas[0].injectant, 300, Kind::PR79,
       true, false},
      {"dead oil with CO2 at 305 K", acidGasDeadOil, acidGas[0].injectant, 305, Kind::PR79,
       false, false},
      {"H2S with volatile oil", h2s, acidGas[5].oil, 310, Kind::PR79, true, true, 2},
      {"H2S with black oil at 306 K", h2s, acidGas[3].oil, 306, Kind::PR79, true, true, 2},
      {"black oil with H2S at 307 K", h2sBlackOil, acidGas[3].injectant, 307, Kind::PR79, true,
       false, 2},
      {"reference oil with CO2 and methane", referenceOil(), {0, 0.98, 0.02, 0, 0, 0, 0, 0, 0},
       300, Kind::PR77, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedPX t(c.fluidSpec, c.injection, c.T, true, "bar", c.kind);
    t.trace();
    const EnvPX& e = t.envelope;
    const std::size_t n = e.pressures.size();
    std::printf("[ steep branch ] %s: %zu rows, cricondenbar %.4f bar\n", c.name, n,
                e.cricondenbar.value / bar);
    ASSERT_GT(n, 100u);
    ASSERT_LT(n, 1000u);
    EXPECT_FALSE(e.cutShortLastTime());
    int checked = 0, skipped = 0;
    // Every row of the dead oil; every third of the reference oil, whose rows are many alike.
    for (std::size_t k = 0; k < n; k += c.pureEnd ? 1 : 3) {
      const double P = e.pressures[k].value;
      if (P >= e.windowHigh.value || P < textbookLowestPressure) continue;
      if (std::fabs(std::log(e.gasZFactors[k] / e.liquidZFactors[k])) < 0.05) {
        ++skipped;
        continue;
      }
      const FluidSpec m = t.mixture(e.feedFractions[k], e.injectantFractions[k]);
      std::vector<double> K = wilson(m, c.T, P);
      // The textbook cubic here is Peng-Robinson (1979): the reference oil's rows are checked
      // against the program's own SATP and DEWP instead.
      // Rows at a tongue's tip lie on both its sides, nearer each other than 1e-5.
      if (c.kind == Kind::PR79)
        EXPECT_TRUE(
            bracketsSaturation(m, c.T, P, 1e-5, K, e.liquidFractions[k] >= 0.5, 20000) ||
            bracketsSaturation(m, c.T, P, 1e-7, K, e.liquidFractions[k] >= 0.5, 20000))
            << "row " << k << " injectant " << e.injectantFractions[k] << " P " << P;
      else
        EXPECT_LT(saturationMiss(t, e.feedFractions[k], e.injectantFractions[k], P), 1e-4)
            << "row " << k << " injectant " << e.injectantFractions[k] << " P " << P;
      ++checked;
    }
    EXPECT_LE(skipped, checked / 20);
    // Rows of the two sides meet only near each other in composition: at a critical point, a
    // turn or an end, never across the envelope at one pressure.
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if ((e.liquidFractions[k] >= 0.5) == (e.liquidFractions[k + 1] >= 0.5)) continue;
      EXPECT_LT(std::fabs(e.injectantFractions[k] - e.injectantFractions[k + 1]), 0.01)
          << "rows " << k << " and " << k + 1;
    }
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t j = k + 1; j < n; ++j)
        EXPECT_FALSE(e.injectantFractions[k] == e.injectantFractions[j] &&
                     std::fabs(e.pressures[k].value / e.pressures[j].value - 1) < 1e-6 &&
                     (e.liquidFractions[k] >= 0.5) == (e.liquidFractions[j] >= 0.5))
            << "rows " << k << " and " << j;
    for (bool bubble : {true, false})
      EXPECT_FALSE(tablePressuresAt(e, 0.5, bubble).empty()) << (bubble ? "bubble" : "dew");
    const double highest =
        highestSaturationOnTheLine(c.fluidSpec, c.injection, c.T, e.windowHigh.value);
    if (c.pureEnd) {
      // From the corresponding-states estimate, where the cubic has its two roots.
      const Compnent& pure = c.fluidSpec.components[c.pure];
      const double vapour = textbook::vaporPressure(
          textbook::model(Kind::PR79), pure, c.T,
          pure.pc * std::pow(10.0, 7.0 / 3.0 * (1 + pure.acentric) * (1 - pure.tc / c.T)));
      std::vector<std::size_t> endRows;
      for (std::size_t k = 0; k < n; ++k)
        if ((c.pureFeed ? e.injectantFractions[k] : e.feedFractions[k]) == 0)
          endRows.push_back(k);
      if (c.pureFeed) {
        // The trace starts and closes there: its point opens the table on one branch and ends
        // it on the other.
        ASSERT_EQ(endRows, (std::vector<std::size_t>{0, n - 1}));
        EXPECT_NEAR(e.pressures[0].value / vapour, 1, 1e-5);
        EXPECT_NE(e.liquidFractions[1] >= 0.5, e.liquidFractions[n - 2] >= 0.5);
      } else {
        ASSERT_EQ(endRows.size(), 1u);
        EXPECT_NEAR(e.pressures[endRows[0]].value / vapour, 1, 1e-5);
        // Each branch reaches the end: the rows next to it are one dew and one bubble point.
        ASSERT_GT(endRows[0], 0u);
        ASSERT_LT(endRows[0] + 1, n);
        EXPECT_NE(e.liquidFractions[endRows[0] - 1] >= 0.5,
                  e.liquidFractions[endRows[0] + 1] >= 0.5);
      }
      if (vapour >= highest * (1 - 1e-3)) {
        EXPECT_NEAR(e.cricondenbar.value / vapour, 1, 1e-5);
      }
    }
    // Neighbouring rows of one side at one composition lie on one leg of the branch.
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if ((e.liquidFractions[k] >= 0.5) != (e.liquidFractions[k + 1] >= 0.5) ||
          std::fabs(e.injectantFractions[k + 1] - e.injectantFractions[k]) >
              1e-5 * e.injectantFractions[k])
        continue;
      EXPECT_LT(std::fabs(std::log(e.pressures[k + 1].value / e.pressures[k].value)), 0.2)
          << "rows " << k << " and " << k + 1;
    }
    EXPECT_NEAR(e.cricondenbar.value / highest, 1, 0.01);
    EXPECT_EQ(rowsListedTwice(t.report()), std::vector<std::string>{});
  }
}

// The cell's conditions, policies and FEED are as before the envelope, bit for bit; INJ is only
// cleaned (normalised to one mole).
// CO2 just above its critical temperature with a trace of the dead oil: the first mixture of
// the schedule that splits, 1e-4 of oil, does so only in a lens 0.01 bar thick at 73.9 bar,
// from which the dew-point search ends on the trivial solution. The trace starts at the
// saturation point the schedule found, not where that search gave up.
TEST(EnvPXTrace, StartsOnTheSaturationPointTheScanFound) {
  const std::vector<SweepInjection> acidGas = acidGasInjections();
  FluidSpec co2 = acidGasFluid();
  co2.z = acidGas[0].injectant;
  const double T = 304.25;
  TracedPX t(co2, acidGas[0].oil, T);
  t.trace();
  const EnvPX& e = t.envelope;
  ASSERT_FALSE(e.pressures.empty());
  // The lens's upper edge: two phases just below, one just above (the textbook's tangent-plane
  // test, as the sum conditions from Wilson's K-values fall to the trivial solution here).
  const FluidSpec m = t.mixture(e.feedFractions[0], e.injectantFractions[0]);
  const double P = e.pressures[0].value;
  EXPECT_GE(e.liquidFractions[0], 0.5);
  EXPECT_LT(flashtest::textbookMinimumTpd(m, m.z, T, P * (1 - 1e-5)), -1e-12) << "P " << P;
  EXPECT_GE(flashtest::textbookMinimumTpd(m, m.z, T, P * (1 + 1e-5)), -1e-12) << "P " << P;
}

TEST(EnvPXTrace, LeavesTheWorkspaceAsFound) {
  std::vector<double> injection = {0, 0, 3, 0, 0, 0, 0, 0, 0};
  TracedPX t(volatileOil(), injection, oilTemperature);
  PVTCell& cell = t.cell();
  cell.setPressure(Quantity{123e5, unitNamed("psig")});
  cell.TEST1 = 0;
  cell.TEST2 = 1;
  cell.INIT2 = 2;
  const std::vector<double> feedBefore(t.lab.FEED->moles, t.lab.FEED->moles + t.lab.FEED->count);
  const Quantity T = cell.temperature, P = cell.pressure;
  t.trace();
  ASSERT_GT(t.envelope.pressures.size(), 10u);
  const std::vector<double> feedAfter(t.lab.FEED->moles, t.lab.FEED->moles + t.lab.FEED->count);
  EXPECT_EQ(feedAfter, feedBefore);
  EXPECT_EQ(cell.temperature.value, T.value);
  EXPECT_EQ(cell.pressure.value, P.value);
  EXPECT_EQ(cell.temperature.unit, T.unit);
  EXPECT_EQ(cell.pressure.unit, P.unit);
  EXPECT_EQ(cell.INIT2, 2);
  EXPECT_EQ(cell.TEST1, 0);
  EXPECT_EQ(cell.TEST2, 1);
  EXPECT_EQ(t.lab.INJ->totalMoles, 1);
  EXPECT_EQ(t.lab.INJ->moles[2], 1);
  // The pressures of a psig cell are recorded in psia.
  EXPECT_EQ(unitName(t.envelope.pressures[0].unit), "psia");
}

// Pathological pairs end in bounded time with a report: an injectant equal to the feed (every
// mixture is the feed), and an injectant of a component the feed does not hold.
TEST(EnvPXTrace, PathologicalPairsEnd) {
  FluidSpec noNitrogen = volatileOil();
  noNitrogen.z[0] = 0;
  const std::vector<double> nitrogenOnly = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    std::vector<double> injection;
  };
  const Case cases[] = {{"injectant equal to the feed", volatileOil(), volatileOil().z},
                        {"injectant absent from the feed", noNitrogen, nitrogenOnly}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedPX t(c.fluidSpec, c.injection, oilTemperature);
    t.trace();
    const std::string report = t.report();
    EXPECT_NE(report.find("Temperature:  373.15 K"), std::string::npos) << report;
    for (const Quantity& P : t.envelope.pressures) EXPECT_TRUE(std::isfinite(P.value));
  }
}

// The pressure steps towards the two-phase region go down for d = +1 (from above the bubble
// point) and up for d = -1 (from below the lower dew point); each ends on its saturation point.
TEST(EnvPXSteps, StepPressureToTwoPhase) {
  TracedPX t(volatileOil(), methaneOnly, oilTemperature);
  PVTCell& cell = t.cell();
  const SatPoint bubble = textbookSaturation(volatileOil(), oilTemperature, 200 * bar,
                                             wilson(volatileOil(), oilTemperature, 200 * bar),
                                             true);
  ASSERT_TRUE(bubble.converged);
  struct Case {
    int d;
    double start;  // [Pa]
  };
  for (const Case& c : {Case{+1, 1.5 * bubble.P}, Case{-1, 1.0}}) {
    SCOPED_TRACE(c.d);
    cell.setPressure(Quantity{c.start, nullptr});
    ASSERT_TRUE(t.envelope.stepPressureToTwoPhase(cell, c.d));
    if (c.d > 0) {
      EXPECT_NEAR(cell.pressure.value / bubble.P, 1, 1e-6);
    } else {
      EXPECT_GT(cell.pressure.value, c.start);
    }
  }
}

// A point inserted between two boundary points across the boundary lies within 0.1 of their
// middle in both fractions.
TEST(EnvPXSteps, InsertMidpointNearTheMiddle) {
  TracedPX t(volatileOil(), methaneOnly, oilTemperature);
  t.trace();
  ASSERT_TRUE(t.envelope.feed && t.envelope.injectant);
  PVTCell& cell = t.cell();
  EnvPX& e = t.envelope;
  e.mixAtFraction(*cell.feed, *e.feed, *e.injectant, 0.3, 0.7);
  cell.setPressure(Quantity{0, nullptr});
  ASSERT_TRUE(cell.saturationPressure(1));
  const TPzSet other(cell);
  e.mixAtFraction(*cell.feed, *e.feed, *e.injectant, 0.9, 0.1);
  cell.setPressure(Quantity{0, nullptr});
  ASSERT_TRUE(cell.saturationPressure(1));
  const std::size_t before = e.pressures.size();
  const bool recorded = e.insertMidpoint(cell, other, 0.9, 0.1, 0.3, 0.7);
  ASSERT_EQ(recorded, e.pressures.size() == before + 1);
  ASSERT_TRUE(recorded);
  EXPECT_NEAR(e.injectantFractions.back(), 0.4, 0.1);
  EXPECT_NEAR(e.feedFractions.back(), 0.6, 0.1);
}
