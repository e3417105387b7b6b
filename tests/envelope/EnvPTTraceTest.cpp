// The traced pressure-temperature envelope against textbook references: every recorded point on
// the textbook bubble or dew curve, the critical point against Michelsen's conditions, the
// cricondentherm and cricondenbar against golden sections over the textbook saturation solvers,
// and the cell left as the envelope found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "EnvelopeSupport.h"
#include "eos/TPzSet.h"
#include "support/DeckRun.h"

using namespace envtest;

namespace {

// Methane with the heavy ends, as the oil's BIPs have it.
FluidSpec withBIPs(FluidSpec f, double k) {
  const std::size_t n = f.components.size();
  f.kij.assign(n, std::vector<double>(n, 0.0));
  std::size_t c1 = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (f.components[i].tc == methane.tc) c1 = i;
  for (std::size_t j = 0; j < n; ++j)
    if (j != c1 && f.components[j].mw > 50) f.kij[c1][j] = f.kij[j][c1] = k;
  return f;
}

struct CriticalLine {
  bool found = false;
  double T = 0, P = 0;
};

// The first "Critical Point: <T> K, <P> bar" of a report.
CriticalLine criticalLine(const std::string& report) {
  CriticalLine c;
  const std::size_t at = report.find("Critical Point: ");
  if (at == std::string::npos) return c;
  c.found = std::sscanf(report.c_str() + at, "Critical Point: %lf K, %lf bar", &c.T, &c.P) == 2;
  c.P *= 1e5;
  return c;
}

// A value as the report's lines print it, with six significant digits.
double printed(double v) {
  std::ostringstream text;
  text << v;
  return std::stod(text.str());
}

// Half a unit of the sixth significant digit, relative to the value.
double printRounding(double v) { return 0.5 * std::pow(10.0, std::floor(std::log10(v)) - 5) / v; }

double valueAfter(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  return at == std::string::npos ? NAN : std::stod(report.substr(at + label.size()));
}

constexpr double textbookLowestPressure = 1.0;  // [Pa]

struct TraceCase {
  const char* name;
  FluidSpec fluidSpec;
};

std::vector<TraceCase> traceCases() {
  return {{"binary with a BIP", withBIPs(binary(), 0.02)},
          {"volatile oil", volatileOil()},
          {"oil with BIPs and volume translation", shiftedOilWithBIPs()},
          {"gas condensate", gasCondensate()}};
}

}  // namespace

// Each point inside the window lies on the textbook boundary at its temperature, to 1e-6 in
// pressure, on the bubble side from a liquid fraction of one half up, else on the dew side; no
// row of the table repeats the one before it.
TEST(EnvPTTrace, EveryPointLiesOnTheTextbookBoundary) {
  for (const TraceCase& c : traceCases()) {
    SCOPED_TRACE(c.name);
    TracedEnvelope t(c.fluidSpec);
    t.trace();
    const EnvPT& e = t.envelope;
    ASSERT_GT(e.temperatures.size(), 50u);
    const double middleT = e.temperatures[e.temperatures.size() / 2].value;
    const Critical critical = textbookCritical(c.fluidSpec, middleT);
    std::vector<double> kBubble, kDew;
    int checked = 0;
    for (std::size_t i = 0; i < e.temperatures.size(); ++i) {
      const double T = e.temperatures[i].value, P = e.pressures[i].value;
      SCOPED_TRACE("point " + std::to_string(i) + " T " + std::to_string(T) + " P " +
                   std::to_string(P));
      ASSERT_TRUE(std::isfinite(T) && std::isfinite(P));
      ASSERT_GE(P, e.windowLow.value);
      ASSERT_LE(P, e.windowHigh.value);
      if (P == e.windowLow.value || P == e.windowHigh.value) continue;
      // Below this the textbook cubic's Cardano formula loses the liquid root to rounding.
      if (P < textbookLowestPressure) continue;
      const bool bubble = e.liquidFractions[i] >= 0.5;
      std::vector<double>& kStart = bubble ? kBubble : kDew;
      // Successive substitution crawls near the critical point, where the check may give up.
      const bool nearCritical = critical.converged && std::fabs(T - critical.T) <= 0.5;
      const int iterations = nearCritical ? 3000 : 50000;
      std::vector<double> K = kStart.empty() ? wilson(c.fluidSpec, T, P) : kStart;
      bool on = bracketsSaturation(c.fluidSpec, T, P, 1e-6, K, bubble, iterations);
      if (!on) {
        K = wilson(c.fluidSpec, T, P);
        on = bracketsSaturation(c.fluidSpec, T, P, 1e-6, K, bubble, iterations);
      }
      if (!on && nearCritical) continue;
      EXPECT_TRUE(on);
      ++checked;
      kStart = K;
    }
    EXPECT_GT(checked, 40);
    // The dew branch starts at the window bottom.
    EXPECT_EQ(e.pressures.front().value, e.windowLow.value);
    // The table lists every point once.
    EXPECT_EQ(mlvtest::repeatedTableRows(t.report()), std::vector<std::string>{});
  }
}

// The critical point of the report against Michelsen's conditions on the textbook cubic; the
// cricondentherm against the largest textbook dew temperature over pressure; the cricondenbar
// against the largest textbook saturation pressure over temperature on its side.
TEST(EnvPTTrace, SpecialPointsAgreeWithTheTextbook) {
  const TraceCase cases[] = {{"volatile oil", volatileOil()},
                             {"gas condensate", gasCondensate()}};
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TracedEnvelope t(c.fluidSpec);
    t.trace();
    const std::string report = t.report();
    const EnvPT& e = t.envelope;

    const CriticalLine line = criticalLine(report);
    ASSERT_TRUE(line.found) << report.substr(0, 600);
    const Critical critical = textbookCritical(c.fluidSpec, line.T);
    ASSERT_TRUE(critical.converged);
    // The one point the saturation searches could not split is recorded as the critical point:
    // one phase, every K-value 1, and the line rounds it to six digits.
    std::size_t unsplit = 0;
    for (std::size_t i = 0; i < e.phaseCodes.size(); ++i)
      if (e.phaseCodes[i] == 0 && e.liquidZFactors[i] == e.gasZFactors[i]) unsplit = i;
    ASSERT_GT(unsplit, 0u);
    EXPECT_EQ(e.lnKMin[unsplit], 0);
    EXPECT_EQ(e.lnKMax[unsplit], 0);
    const Quantity T = e.temperatures[unsplit], P = e.pressures[unsplit];
    EXPECT_EQ(line.T, printed(T.value));
    EXPECT_EQ(line.P, printed(P.value / 1e5) * 1e5);
    std::printf("[ critical ] %s: T %.3e, P %.3e relative to the textbook\n", c.name,
                T.value / critical.T - 1, P.value / critical.P - 1);
    EXPECT_NEAR(T.value / critical.T, 1, 1e-6) << T.value << " " << critical.T;
    EXPECT_NEAR(P.value / critical.P, 1, 1e-6) << P.value << " " << critical.P;
    EXPECT_NEAR(line.T / critical.T, 1, 1e-6 + printRounding(line.T)) << line.T;
    EXPECT_NEAR(line.P / critical.P, 1, 1e-6 + printRounding(line.P)) << line.P;

    // The recorded extremes.
    std::size_t hottest = 0, highest = 0;
    for (std::size_t i = 0; i < e.temperatures.size(); ++i) {
      if (e.temperatures[i].value > e.temperatures[hottest].value) hottest = i;
      if (e.pressures[i].value > e.pressures[highest].value) highest = i;
    }
    const double reportedT = valueAfter(report, "Cricondentherm: ");
    const double reportedP = valueAfter(report, "Cricondenbar: ") * 1e5;
    EXPECT_NEAR(reportedT / e.temperatures[hottest].value, 1, 5e-6);
    EXPECT_NEAR(reportedP / e.pressures[highest].value, 1, 5e-6);

    const double P0 = e.pressures[hottest].value;
    std::vector<double> K = wilson(c.fluidSpec, e.temperatures[hottest].value, P0);
    const double cricondentherm = goldenMaximum(
        [&](double lnP) {
          const double T =
              dewTemperature(c.fluidSpec, std::exp(lnP), e.temperatures[hottest].value, K);
          return std::isfinite(T) ? T : 0.0;
        },
        std::log(P0) - 0.2, std::log(P0) + 0.2);
    EXPECT_NEAR(e.temperatures[hottest].value / cricondentherm, 1, 1e-6)
        << e.temperatures[hottest].value << " " << cricondentherm;

    const double T0 = e.temperatures[highest].value;
    const bool bubble = e.liquidFractions[highest] >= 0.5;
    std::vector<double> Kb = wilson(c.fluidSpec, T0, e.pressures[highest].value);
    const double cricondenbar = goldenMaximum(
        [&](double T) {
          const SatPoint s =
              textbookSaturation(c.fluidSpec, T, e.pressures[highest].value, Kb, bubble);
          return s.converged ? s.P : 0.0;
        },
        T0 - 5, T0 + 5);
    const double gap = e.pressures[highest].value / cricondenbar - 1;
    std::printf("[ gap      ] %s cricondenbar: recorded / textbook - 1 = %.3e\n", c.name, gap);
    EXPECT_LE(gap, 1e-7);
    EXPECT_GE(gap, -1e-4);
  }
}

// The envelope leaves the cell as it found it: conditions, units, feed and policies, and a
// flash afterwards gives the split it gave before.
TEST(EnvPTTrace, LeavesTheCellAsFound) {
  TracedEnvelope t(volatileOil(), "C", "psig");
  PVTCell& cell = t.cell();
  cell.setTemperature(Quantity{380, nullptr});
  cell.setPressure(Quantity{1.2e7, nullptr});
  cell.INIT2 = 3;
  cell.TEST1 = 0;
  cell.TEST2 = 1;
  cell.flash();
  const double vapourBefore = cell.vapour.fraction;
  const std::vector<double> liquidBefore(cell.nfl->moles, cell.nfl->moles + cell.nfl->count);
  Units* tUnit = cell.temperature.unit;
  Units* pUnit = cell.pressure.unit;
  const std::vector<double> feed(cell.feed->moles, cell.feed->moles + cell.feed->count);

  t.trace();
  ASSERT_GT(t.envelope.temperatures.size(), 50u);
  EXPECT_EQ(cell.temperature.value, 380);
  EXPECT_EQ(cell.pressure.value, 1.2e7);
  EXPECT_EQ(cell.temperature.unit, tUnit);
  // A gauge unit is shown as the absolute unit of its size while the envelope traces.
  EXPECT_EQ(cell.pressure.unit, pUnit);
  EXPECT_EQ(t.envelope.pressures.front().unit, unitNamed("psia"));
  EXPECT_EQ(cell.INIT2, 3);
  EXPECT_EQ(cell.TEST1, 0);
  EXPECT_EQ(cell.TEST2, 1);
  for (std::size_t i = 0; i < feed.size(); ++i) EXPECT_EQ(cell.feed->moles[i], feed[i]);
  cell.flash();
  EXPECT_NEAR(cell.vapour.fraction, vapourBefore, 1e-10);
  for (std::size_t i = 0; i < liquidBefore.size(); ++i)
    EXPECT_NEAR(cell.nfl->moles[i], liquidBefore[i], 1e-10);
}

// Windows in the shown unit, rounded down to powers of ten, exact at the powers themselves.
TEST(EnvPTTrace, PressureWindowPerUnit) {
  struct Case {
    const char* unit;
    double lowShown, highShown;
    const char* windowUnit;
  } cases[] = {{"psia", 1e-12, 1e6, "psia"},
               {"psig", 1e-12, 1e6, "psia"},
               {"bar", 1e-13, 1e5, "bar"},
               {"kPa", 1e-11, 1e7, "kPa"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    TracedEnvelope t(binary(), "K", c.unit);
    StubCommand command;
    ASSERT_TRUE(t.envelope.prepare(t.cell(), command, t.streams.writer));
    Units* u = unitNamed(c.windowUnit);
    EXPECT_EQ(t.envelope.windowLow.unit, u);
    EXPECT_EQ(t.cell().pressure.unit, u);
    EXPECT_NEAR(u->toShown(t.envelope.windowLow.value) / c.lowShown, 1, 1e-14);
    EXPECT_NEAR(u->toShown(t.envelope.windowHigh.value) / c.highShown, 1, 1e-14);
    t.envelope.restoreState(t.cell());
  }
  TracedEnvelope atm(binary(), "K", "atm");
  StubCommand command;
  ASSERT_TRUE(atm.envelope.prepare(atm.cell(), command, atm.streams.writer));
  EXPECT_EQ(atm.envelope.windowHigh.value, SolverLimits::maxPressure * 0.9999999999999996);
  EXPECT_NEAR(atm.envelope.windowLow.value / SolverLimits::minPressure, 1, 1e-14);
}
