// The report of hand-filled envelopes (summary lines, special points, table, plot blocks and
// plot commands), the vapour-pressure curve of one-component fluids, and the recording rules.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "EnvelopeSupport.h"
#include "eos/TPzSet.h"
#include "report/PlotSettings.h"
#include "support/DeckRun.h"

using namespace envtest;

namespace {

struct Point {
  double T, P, x, Zl, Zg, lnKMin, lnKMax;
  int code;
};

// An envelope filled by hand, its report written to strings.
struct HandEnvelope {
  EnvPT e;
  std::ostringstream textOut, plotOut, figureOut;
  OutFile textFile{textOut.rdbuf()}, plotFile{plotOut.rdbuf()}, figureFile{figureOut.rdbuf()};
  OutputSet text{&textFile}, plot{&plotFile}, figures{&figureFile};

  HandEnvelope(const std::vector<Point>& points, const char* tUnit, const char* pUnit) {
    e.windowHigh = Quantity{SolverLimits::maxPressure * 0.9999999999999996, nullptr};
    for (const Point& p : points) {
      e.temperatures.push_back(Quantity{p.T, unitNamed(tUnit)});
      e.pressures.push_back(Quantity{p.P, unitNamed(pUnit)});
      e.liquidFractions.push_back(p.x);
      e.vaporFractions.push_back(1 - p.x);
      e.liquidZFactors.push_back(p.Zl);
      e.gasZFactors.push_back(p.Zg);
      e.liquidMolecularWeights.push_back(100);
      e.gasMolecularWeights.push_back(20);
      e.lnKMin.push_back(p.lnKMin);
      e.lnKMax.push_back(p.lnKMax);
      e.phaseCodes.push_back(p.code);
    }
  }
  void write(bool plotting) {
    e.writeReport(text, plotting, nullptr, &plot, &figures);
    text.flush();
  }
};


std::vector<std::string> tableRow(const std::string& text, std::size_t row) {
  const std::vector<std::string> all = mlvtest::lines(text);
  std::size_t rule = 0;
  while (rule < all.size() && all[rule].find("-----") == std::string::npos) ++rule;
  std::istringstream line(all.at(rule + 1 + row));
  std::vector<std::string> words;
  for (std::string w; line >> w;) words.push_back(w);
  return words;
}

// The data lines of a block "$<name> << END" ... "END", without the comment lines.
std::vector<std::string> block(const std::string& script, const std::string& name) {
  std::vector<std::string> out;
  const std::vector<std::string> all = mlvtest::lines(script);
  bool in = false;
  for (const std::string& l : all) {
    if (l == "$" + name + " << END") {
      in = true;
    } else if (in && l == "END") {
      break;
    } else if (in && !l.empty() && l[0] != '#') {
      out.push_back(l);
    }
  }
  return out;
}

}  // namespace

// Pressures that rise to a first maximum, fall and rise above it at lower temperatures.
TEST(EnvPTReport, CricondenbarOfTheFirstRiseWithTheLaterOnes) {
  HandEnvelope h({{300, 10 * bar, 0, 1, 1, -1, 1, 2},
                  {310, 20 * bar, 0, 1, 1, -1, 1, 2},
                  {320, 15 * bar, 0, 1, 1, -1, 1, 2},
                  {330, 25 * bar, 0, 1, 1, -1, 1, 2},
                  {340, 5 * bar, 0, 1, 1, -1, 1, 2}},
                 "K", "bar");
  h.write(false);
  EXPECT_NE(h.textOut.str().find("Cricondentherm: 340 K\nCricondenbar: 20 bar (for temperatures "
                                 "above 330 K)\n"),
            std::string::npos)
      << h.textOut.str();
}

// A temperature within rounding of 0 C prints as 0, with its densities at 273.15 K.
TEST(EnvPTReport, TemperatureWithinRoundingOfZeroCelsius) {
  const double T = 273.15 + 1.5e-13;
  HandEnvelope h({{260, 5 * bar, 0, 0.01, 0.9, -1, 1, 2},
                  {T, 7 * bar, 0, 0.01, 0.9, -1, 1, 2},
                  {280, 9 * bar, 0, 0.01, 0.9, -1, 1, 2}},
                 "C", "bar");
  h.write(false);
  const std::vector<std::string> row = tableRow(h.textOut.str(), 1);
  ASSERT_GE(row.size(), 9u) << h.textOut.str();
  EXPECT_EQ(std::stod(row[0]), 0.0) << row[0];
  const double liquid = 100 * 7 * bar / (gasConstant * 273.15 * 0.01) / 1000;
  EXPECT_NEAR(std::stod(row[7]) / liquid, 1, 5e-6);
}

// Liquid fractions at least 0.45 go to the bubble block, at most 0.55 to the dew block (0.5 to
// both); a run that leaves a block and comes back is separated by a row of NaN.
TEST(EnvPTReport, PlotBlocksSplitBySide) {
  HandEnvelope h({{300, 10 * bar, 0, 0.1, 0.9, -1, 1, 2},
                  {310, 20 * bar, 0, 0.1, 0.9, -1, 1, 2},
                  {320, 30 * bar, 0.5, 0.2, 0.8, -1, 1, 2},
                  {310, 40 * bar, 1, 0.3, 0.7, -1, 1, 2},
                  {300, 35 * bar, 1, 0.3, 0.7, -1, 1, 2},
                  {290, 30 * bar, 0, 0.3, 0.7, -1, 1, 2}},
                 "K", "bar");
  h.write(true);
  const std::string script = h.plotOut.str();
  const std::vector<std::string> dew = block(script, "Env_DP");
  const std::vector<std::string> bubble = block(script, "Env_BP");
  ASSERT_EQ(dew.size(), 5u) << script;
  EXPECT_NE(dew[3].find("NaN"), std::string::npos);
  EXPECT_EQ(dew[3].find("300"), std::string::npos);
  ASSERT_EQ(bubble.size(), 3u) << script;
  EXPECT_NE(bubble[0].find("320"), std::string::npos);
  for (const std::string& row : bubble) EXPECT_EQ(row.find("NaN"), std::string::npos);
  EXPECT_EQ(block(script, "Env_VP").size(), 0u);
  // No plot choice: pressure against temperature alone.
  EXPECT_NE(script.find("plot [*:*] [*:*] \\\n     $Env_DP using 1:2 with lines title \"Dew "
                        "Points\", \\\n     $Env_BP using 1:2 with lines title \"Bubble "
                        "Points\"\n"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("logscale"), std::string::npos);
  EXPECT_EQ(h.e.plots, std::vector<int>{EnvPT::pVsT});
}

// A near-duplicate pair across a liquid fraction of one half with phases that are not distinct
// is a critical point at the pair's mean; special points are listed by kind.
TEST(EnvPTReport, SpecialPointsOfNearDuplicatePairs) {
  HandEnvelope h({{400, 50 * bar, 1, 0.3, 0.9, -1, 1, 2},
                  {400.0004, 50.01 * bar, 0, 0.3, 0.9, -2, 2, 2},
                  {500, 100 * bar, 0.9, 0.5, 0.52, -0.001, 0.001, 2},
                  {500.002, 100.1 * bar, 0.1, 0.5, 0.52, -0.001, 0.001, 2}},
                 "K", "bar");
  h.write(false);
  const std::string text = h.textOut.str();
  const std::size_t critical = text.find("Critical Point: 500.001 K, 100.05 bar\n");
  const std::size_t inversion = text.find("Phase Inversion: 500.001 K, 100.05 bar\n");
  const std::size_t incipient = text.find("Incipient Phase Change: 400 K, 50.005 bar\n");
  ASSERT_NE(critical, std::string::npos) << text;
  ASSERT_NE(inversion, std::string::npos) << text;
  ASSERT_NE(incipient, std::string::npos) << text;
  EXPECT_LT(critical, inversion);
  EXPECT_LT(inversion, incipient);
}

// The point the saturation searches could not split lies at the edge of its stretch: the
// critical point is placed where the signed K-value spreads of the resolved split points around
// it reach zero, interpolated in the spread. The spreads here fall linearly to zero at 500 K,
// where the pressure is 100 bar; the unresolved spreads at the stretch's edges are skipped.
// Without two resolved points on a side, the two neighbours are interpolated alone, and
// without split neighbours the point stays as recorded. The trace moves the point there; the
// report names the point as recorded, so that summary and table agree.
TEST(EnvPTReport, CriticalPointWhereTheSpreadsMeet) {
  auto point = [](double T, double x, double spread, int code) {
    return Point{T, (100 + 0.2 * (T - 500)) * bar, x, 0.5, code ? 0.6 : 0.5, -spread / 2,
                 spread / 2, code};
  };
  HandEnvelope h({point(490, 0, 0.10, 2), point(495, 0, 0.05, 2), point(499.8, 0, 0.012, 2),
                  point(500.3, 0.5, 0, 0), point(500.6, 1, 0.013, 2), point(505, 1, 0.05, 2),
                  point(510, 1, 0.10, 2)},
                 "K", "bar");
  Quantity T, P;
  h.e.criticalPair(3, T, P);
  EXPECT_NEAR(T.value, 500, 1e-9);
  EXPECT_NEAR(P.value / bar, 100, 1e-9);
  h.write(false);
  EXPECT_NE(h.textOut.str().find("Critical Point: 500.3 K, 100.06 bar\n"), std::string::npos)
      << h.textOut.str();

  // The two neighbours alone, where they meet in spread.
  HandEnvelope near({point(499.8, 0, 0.01, 2), point(500.3, 0.5, 0, 0),
                     point(500.6, 1, 0.03, 2)},
                    "K", "bar");
  near.e.criticalPair(1, T, P);
  EXPECT_NEAR(T.value, 0.75 * 499.8 + 0.25 * 500.6, 1e-9);
  // No split neighbour on one side: the point as recorded.
  HandEnvelope alone({point(499.8, 0, 0.01, 2), point(500.3, 0.5, 0, 0)}, "K", "bar");
  alone.e.criticalPair(1, T, P);
  EXPECT_EQ(T.value, 500.3);
}

// Degrees Fahrenheit: the reciprocal axis in the Rankine unit; the pressure axis capped at 1000
// bar shown in psia.
TEST(EnvPTReport, ReciprocalAxisAndPressureCap) {
  const double psia = 6894.757293168361;
  HandEnvelope h({{300, 500 * psia, 0, 0.1, 0.9, -1, 1, 2},
                  {310, 800 * bar, 0, 0.1, 0.9, -1, 1, 2},
                  {305, 700 * bar, 1, 0.3, 0.7, -1, 1, 2},
                  {290, 2000 * bar, 1, 0.3, 0.7, -1, 1, 2}},
                 "F", "psia");
  h.e.addPlot(EnvPT::pVsT);
  h.e.addPlot(EnvPT::logPVsInverseT);
  h.write(true);
  const std::string script = h.plotOut.str();
  EXPECT_NE(script.find("set xlabel \"1/Temperature (1/R)\"\n"), std::string::npos) << script;
  EXPECT_NE(script.find("$Env_DP using (1/($1+459.67)):2 with lines"), std::string::npos);
  EXPECT_NE(script.find("plot [*:*] [*:1.5e+04] \\\n"), std::string::npos) << script;
  EXPECT_NE(script.find("set logscale y\nplot [*:*] [*:*] \\\n"), std::string::npos);
  EXPECT_NE(script.find("set xlabel \"Temperature (F)\"\nset ylabel \"Saturation Pressure "
                        "(psia)\"\n"),
            std::string::npos);
}

// A one-component fluid gives its vapour-pressure curve: the critical point first, then one
// row per grid temperature down past the window bottom, on the textbook vapour pressure.
TEST(EnvPTReport, VapourPressureCurve) {
  struct Case {
    const char* name;
    FluidSpec fluidSpec;
    const char* unit;
    double step;  // [K]
  };
  FluidSpec pair{{makeComponent(propane), makeComponent(propane)}, {0.3, 0.7}, {}};
  const Case cases[] = {{"propane", FluidSpec{{makeComponent(propane)}, {1.0}, {}}, "K", 2.5},
                        {"identical pair", pair, "F", 5 / 1.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TracedEnvelope t(c.fluidSpec, c.unit, "bar");
    t.trace();
    const EnvPT& e = t.envelope;
    ASSERT_TRUE(e.vaporPressureCurve);
    ASSERT_GT(e.temperatures.size(), 20u);
    const double Tc = e.temperatures[0].value;
    EXPECT_NEAR(Tc / propane.tc, 1, 1e-5);
    const textbook::Model m = textbook::model(Kind::PR79);
    for (std::size_t i = 1; i < e.temperatures.size(); ++i) {
      const double T = e.temperatures[i].value, P = e.pressures[i].value;
      if (i + 1 < e.temperatures.size()) {
        const double shown = e.temperatures[i].shown();
        const double perStep = shown / (c.step * e.temperatures[i].unit->factor);
        EXPECT_NEAR(perStep, std::round(perStep), 1e-9);
        if (i > 1) {
          EXPECT_NEAR(e.temperatures[i - 1].value - T, c.step, 1e-9);
        }
        if (P > 1.0) {
          EXPECT_NEAR(textbook::vaporPressure(m, c.fluidSpec.components[0], T, P) / P, 1, 1e-8);
        }
      } else {
        EXPECT_EQ(P, e.windowLow.value);
      }
    }
    const std::string report = t.report();
    EXPECT_NE(report.find("Critical Point: "), std::string::npos);
    EXPECT_EQ(report.find("Liq Mole Frac"), std::string::npos);
    EXPECT_EQ(report.find("Liq MW"), std::string::npos);
    EXPECT_EQ(report.find("Kmin/Kmax"), std::string::npos);
    EXPECT_NE(report.find("Liq Den"), std::string::npos);

    std::ostringstream textOut, plotOut;
    OutFile textFile(textOut.rdbuf()), plotFile(plotOut.rdbuf());
    OutputSet text(&textFile), plot(&plotFile), figures;
    t.envelope.writeReport(text, true, nullptr, &plot, &figures);
    plot.flush();
    EXPECT_EQ(block(plotOut.str(), "Env_VP").size(), e.temperatures.size());
    EXPECT_EQ(plotOut.str().find("$Env_DP"), std::string::npos);
    EXPECT_EQ(plotOut.str().find("$Env_BP"), std::string::npos);
  }
  // With an interaction parameter between them the two are two components.
  pair.kij = {{0, 0.05}, {0.05, 0}};
  TracedEnvelope two(pair);
  two.trace();
  EXPECT_FALSE(two.envelope.vaporPressureCurve);
}

// Distinct components: a copy of the first with a zero interaction parameter is the same one.
TEST(EnvPTReport, DistinctComponents) {
  FluidSpec pair{{makeComponent(propane), makeComponent(propane), makeComponent(decane)},
                 {0.3, 0.7, 0.0},
                 {}};
  TracedEnvelope t(pair);
  EXPECT_EQ(Envelope::countDistinctComponents(*t.lab.FEED), 1);
  t.lab.FEED->setComponentMoles(2, 1e-3);
  EXPECT_EQ(Envelope::countDistinctComponents(*t.lab.FEED), 2);
  t.lab.FEED->setComponentMoles(2, 1e-160);
  EXPECT_EQ(Envelope::countDistinctComponents(*t.lab.FEED), 1);
}

// Two single-phase points in a row with x = 0.5 record the first only; x = 1 marks the last
// point's state, so that the next single-phase point is recorded too.
TEST(EnvPTReport, SinglePhasePointsInARow) {
  for (double x : {0.5, 1.0}) {
    TracedEnvelope t(binary());
    StubCommand command;
    ASSERT_TRUE(t.envelope.prepare(t.cell(), command, t.streams.writer));
    t.cell().setTemperature(Quantity{700, nullptr});
    t.cell().setPressure(Quantity{1e7, nullptr});
    t.cell().flash();
    ASSERT_TRUE(Envelope::isSinglePhase(t.cell()));
    EXPECT_TRUE(t.envelope.recordPoint(t.cell(), x));
    EXPECT_EQ(t.envelope.recordPoint(t.cell(), x), x == 1.0);
    EXPECT_EQ(t.envelope.phaseCodes.front(), x == 1.0 ? 1 : 0);
    EXPECT_EQ(t.envelope.liquidFractions.front(), 1 - x);
    t.envelope.restoreState(t.cell());
  }
}
