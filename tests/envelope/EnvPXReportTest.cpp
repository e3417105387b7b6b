// The report of hand-filled pressure-composition envelopes: summary lines, the table in both
// bases, the curve blocks with their breaks, the top of the pressure axis, the plot commands
// and figure lines; and the fraction schedule and gap steps of the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "EnvPXSupport.h"
#include "eos/TPzSet.h"
#include "report/PlotSettings.h"
#include "support/DeckRun.h"

using namespace envtest;

namespace {

struct Point {
  double i, P, x;  // injectant fraction, pressure [Pa], liquid fraction
  double Zl = 0.3, Zg = 0.9, lnKMin = -1, lnKMax = 1;
  int code = 2;
};

const double top = SolverLimits::maxPressure * 0.9999999999999996;

// An envelope filled by hand, its report written to strings.
struct HandPX {
  EnvPX e;
  std::ostringstream textOut, plotOut, figureOut;
  OutFile textFile{textOut.rdbuf()}, plotFile{plotOut.rdbuf()}, figureFile{figureOut.rdbuf()};
  OutputSet text{&textFile}, plot{&plotFile}, figures{&figureFile};
  PlotSettings saved = plotSettings;

  HandPX(const std::vector<Point>& points, const char* pUnit, bool moles = true) {
    e.setMoleBasis(moles);
    e.windowHigh = Quantity{top, unitNamed(pUnit)};
    Envelope::envelopeCount = 1;
    for (const Point& p : points) {
      e.injectantFractions.push_back(p.i);
      e.feedFractions.push_back(1 - p.i);
      e.pressures.push_back(Quantity{p.P, unitNamed(pUnit)});
      if (!e.cricondenbar.isSet() || p.P > e.cricondenbar.value)
        e.cricondenbar = e.pressures.back();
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
  ~HandPX() { plotSettings = saved; }
  void write(bool plotting, double MWf = 100, double MWi = 16, const char* tUnit = "K",
             double T = 373.15) {
    e.writeReport(text, plotting, nullptr, &plot, &figures, MWf, MWi,
                  Quantity{T, unitNamed(tUnit)});
    text.flush();
    plot.flush();
    figures.flush();
  }
};

// The data lines of a block "$<name> << END" ... "END", without the comment lines.
std::vector<std::string> block(const std::string& script, const std::string& name) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : mlvtest::lines(script)) {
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

double firstNumber(const std::string& line) { return std::stod(line); }

}  // namespace

// Liquid fractions from 0.45 up go to the bubble block, up to 0.55 to the dew block (0.5 to
// both).
TEST(EnvPXReport, CurveMembership) {
  HandPX h({{0.1, 100 * bar, 0.3}, {0.2, 110 * bar, 0.5}, {0.3, 120 * bar, 0.7}}, "bar");
  h.write(true);
  const std::vector<std::string> dew = block(h.plotOut.str(), "Env_DP");
  const std::vector<std::string> bubble = block(h.plotOut.str(), "Env_BP");
  ASSERT_EQ(dew.size(), 2u) << h.plotOut.str();
  ASSERT_EQ(bubble.size(), 2u);
  EXPECT_DOUBLE_EQ(firstNumber(dew[0]), 0.1);
  EXPECT_DOUBLE_EQ(firstNumber(dew[1]), 0.2);
  EXPECT_DOUBLE_EQ(firstNumber(bubble[0]), 0.2);
  EXPECT_DOUBLE_EQ(firstNumber(bubble[1]), 0.3);
}

// A run of one side breaks (a row of NaN) when it leaves its side, when the feed or the
// injectant fraction has just reached 0, and when the pressure has just reached the window top.
TEST(EnvPXReport, CurveBreaks) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    std::size_t rows;  // of the bubble block, breaks included
    std::size_t nanRow;
  };
  const Case cases[] = {
      {"side left", {{0.1, 100 * bar, 0.7}, {0.2, 110 * bar, 0.2}, {0.3, 120 * bar, 0.7}}, 3, 1},
      {"injectant reached 0", {{0.1, 100 * bar, 0.7}, {0, 110 * bar, 0.7}, {0.1, 120 * bar, 0.7}},
       4, 2},
      {"feed reached 0", {{0.9, 100 * bar, 0.7}, {1, 110 * bar, 0.7}, {0.9, 120 * bar, 0.7}}, 4,
       2},
      {"window top", {{0.1, 100 * bar, 0.7}, {0.2, top, 0.7}, {0.3, 120 * bar, 0.7}}, 4, 2},
      {"no break", {{0.1, 100 * bar, 0.7}, {0.2, 110 * bar, 0.7}, {0.3, 120 * bar, 0.7}}, 3, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandPX h(c.points, "bar");
    h.write(true);
    const std::vector<std::string> bubble = block(h.plotOut.str(), "Env_BP");
    ASSERT_EQ(bubble.size(), c.rows) << h.plotOut.str();
    for (std::size_t r = 0; r < bubble.size(); ++r)
      EXPECT_EQ(bubble[r].find("NaN") != std::string::npos, r == c.nanRow) << bubble[r];
  }
}

// The top of the pressure axis: without a local maximum below the window top, 1000 bar shown
// in the pressure unit and rounded up; with one, the golden ratio times it; with the
// cricondenbar at the local maximum, "*". The cricondenbar at the window top is "Infinite".
TEST(EnvPXReport, PressureAxisTop) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    const char* unit;
    const char* range;
    const char* cricondenbar;
  };
  const Case cases[] = {
      {"psia", {{0.1, 500 * bar, 1}, {0.2, 1500 * bar, 1}, {0.3, top, 1}}, "psia",
       "plot [*:*] [*:1.5e+04]", "Cricondenbar: Infinite"},
      {"bar", {{0.1, 500 * bar, 1}, {0.2, 1500 * bar, 1}, {0.3, top, 1}}, "bar",
       "plot [*:*] [*:1.0e+03]", "Cricondenbar: Infinite"},
      {"local maximum", {{0.1, 100 * bar, 1}, {0.2, 300 * bar, 1}, {0.3, 200 * bar, 1},
        {0.4, top, 1}}, "bar", "plot [*:*] [*:5.0e+02]", "Cricondenbar: Infinite"},
      {"maximum is the cricondenbar", {{0.1, 100 * bar, 1}, {0.2, 300 * bar, 1},
        {0.3, 200 * bar, 1}}, "bar", "plot [*:*] [*:*]", "Cricondenbar: 300 bar"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandPX h(c.points, c.unit);
    h.write(true);
    EXPECT_NE(h.plotOut.str().find(std::string(c.range) + " \\\n"), std::string::npos)
        << h.plotOut.str();
    EXPECT_NE(h.textOut.str().find(std::string("Temperature:  373.15 K\n") + c.cricondenbar +
                                   "\n"),
              std::string::npos)
        << h.textOut.str();
  }
}

// The table's columns in the basis order, the other basis converted by the molecular weights
// (left empty when one is 0), and "P_VS_X" plotting the mole fraction column.
TEST(EnvPXReport, ColumnsOfTheBasis) {
  for (bool moles : {true, false}) {
    SCOPED_TRACE(moles ? "P-X" : "P-W");
    HandPX h({{0.25, 100 * bar, 0.7}, {0.5, 110 * bar, 0.7}}, "bar", moles);
    h.e.addPlot(0);
    h.write(true, 100, 16);
    const std::string text = h.textOut.str();
    const std::size_t a = text.find("Mass Frac Inj"), b = text.find("Mass Frac Feed");
    const std::size_t c = text.find("Mole Frac Inj"), d = text.find("Mole Frac Feed");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos &&
                d != std::string::npos)
        << text;
    if (moles) {
      EXPECT_TRUE(c < d && d < a && a < b) << text;
    } else {
      EXPECT_TRUE(a < b && b < c && c < d) << text;
    }
    EXPECT_NE(h.plotOut.str().find(moles ? "$Env_BP using 1:5" : "$Env_BP using 3:5"),
              std::string::npos)
        << h.plotOut.str();
    // The other basis of the first point.
    const std::vector<std::string> rows = block(h.plotOut.str(), "Env_BP");
    ASSERT_FALSE(rows.empty());
    std::istringstream row(rows[0]);
    double c1, c2, c3, c4;
    row >> c1 >> c2 >> c3 >> c4;
    const double a1 = moles ? 16 * 0.25 : 0.25 / 16, b1 = moles ? 100 * 0.75 : 0.75 / 100;
    EXPECT_NEAR(c3, a1 / (a1 + b1), 1e-5);
    EXPECT_NEAR(c4, b1 / (a1 + b1), 1e-5);
  }
  HandPX empty({{0.25, 100 * bar, 0.7}}, "bar");
  empty.write(true, 100, 0);
  const std::vector<std::string> rows = block(empty.plotOut.str(), "Env_BP");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("NaN"), std::string::npos) << rows[0];
}

// The default plot stays in the list; a choice given twice makes two figures; the figure
// names in IND mode and the LaTeX caption.
TEST(EnvPXReport, PlotsAndFigures) {
  {
    HandPX h({{0.25, 100 * bar, 0.7}, {0.5, 110 * bar, 0.7}}, "bar", false);
    h.write(true);
    EXPECT_EQ(h.e.plots, std::vector<int>{1});
  }
  HandPX h({{0.25, 100 * bar, 0.7}, {0.5, 110 * bar, 0.7}}, "bar");
  plotSettings.groupMode = PlotSettings::groupIndividual;
  plotSettings.figurePrefix = "Figures/";
  plotSettings.latex = true;
  h.e.id = "Oil & gas";
  h.write(true, 100, 16, "F", (200 - 32) / 1.8 + 273.15);
  EXPECT_EQ(h.e.plots, std::vector<int>{0});
  EXPECT_NE(h.plotOut.str().find("set output \"Figures/Env_001_P_vs_Xi_1.pdf\""),
            std::string::npos)
      << h.plotOut.str();
  EXPECT_NE(h.figureOut.str().find("\\newfig{Figures/Env_001_P_vs_Xi_1}{Saturation Pressure "
                                   "vs.\\ Mole Fraction Injectant at 200 F, Oil \\& gas.}"),
            std::string::npos)
      << h.figureOut.str();

  HandPX twice({{0.25, 100 * bar, 0.7}, {0.5, 110 * bar, 0.7}}, "bar");
  Envelope::envelopeCount = 41;
  twice.e.addPlot(15);
  twice.e.addPlot(15);
  twice.write(true);
  const std::string script = twice.plotOut.str();
  EXPECT_NE(script.find("Figures/Env_041_LogP_vs_LogWf_1.pdf"), std::string::npos) << script;
  EXPECT_NE(script.find("Figures/Env_041_LogP_vs_LogWf_2.pdf"), std::string::npos) << script;
  EXPECT_NE(script.find("set logscale x\nset logscale y\nplot [*:*] [*:*] \\\n     $Env_BP "
                        "using 4:5 with lines title \"Bubble Points\"\nunset logscale x\n"
                        "unset logscale y\n"),
            std::string::npos)
      << script;
}

// A logarithmic fraction axis cannot show fraction 0: a plot whose points all lie there is not
// written, the blocks are.
TEST(EnvPXReport, NoPlotWithoutPlottablePoints) {
  HandPX h({{0, 100 * bar, 0.7}, {0, 110 * bar, 0.2}}, "bar");
  h.e.addPlot(8);
  h.e.addPlot(0);
  h.write(true);
  const std::string script = h.plotOut.str();
  EXPECT_EQ(script.find("logscale"), std::string::npos) << script;
  EXPECT_NE(script.find("$Env_DP using 1:5"), std::string::npos) << script;
}

// Special points: a critical point recorded as such, one between two points of a short step,
// and the composition named by the nearer end.
TEST(EnvPXReport, SpecialPoints) {
  Point critical{0.3, 200 * bar, 0.5, 0.5, 0.5, 0, 0, 0};
  HandPX h({{0.2, 150 * bar, 0.7}, critical, {0.8, 180 * bar, 0.2, 0.7, 0.71, -0.001, 0.001, 2},
            {0.8 + 1e-8, 180 * bar * (1 + 1e-3), 0.6, 0.7, 0.71, -0.001, 0.001, 2},
            {0.8 + 2e-8, 180 * bar * (1 + 2e-3), 0.4, 0.7, 0.71, -0.001, 0.001, 2}},
           "bar");
  h.write(false);
  EXPECT_NE(h.textOut.str().find("Critical Point: 0.3 mole fraction injectant, 200 bar\n"
                                 "Critical Point: 0.2 mole fraction feed, 180.09 bar\n"),
            std::string::npos)
      << h.textOut.str();
}

// A critical point enclosed by a dew point and a bubble point close to it in K-value spread is
// placed where their signed spreads meet (here a quarter of the way); a distant one is not. The
// trace moves the point there; the report names the point as recorded.
TEST(EnvPXReport, CriticalPointBetweenItsSplitNeighbours) {
  Point critical{0.4, 200 * bar, 0.5, 0.5, 0.5, 0, 0, 0};
  HandPX h({{0.2, 150 * bar, 0, 0.5, 0.6, -0.005, 0.005, 2}, critical,
            {0.6, 250 * bar, 1, 0.5, 0.6, -0.02, 0.01, 2}},
           "bar");
  double f = 0, j = 0;
  Quantity P;
  h.e.criticalMixture(1, f, j, P);
  EXPECT_NEAR(j, 0.3, 1e-12);
  EXPECT_NEAR(f, 0.7, 1e-12);
  EXPECT_NEAR(P.value / bar, 175, 1e-9);
  h.write(false);
  EXPECT_NE(h.textOut.str().find("Critical Point: 0.4 mole fraction injectant, 200 bar\n"),
            std::string::npos)
      << h.textOut.str();
  HandPX far({{0.2, 150 * bar, 0, 0.5, 0.6, -0.5, 0.5, 2}, critical,
              {0.6, 250 * bar, 1, 0.5, 0.6, -0.02, 0.01, 2}},
             "bar");
  far.e.criticalMixture(1, f, j, P);
  EXPECT_EQ(j, 0.4);
  EXPECT_EQ(P.value, 200 * bar);
}

// One or two recorded points: the cyclic look-back stays inside the lists.
TEST(EnvPXReport, OneOrTwoPoints) {
  for (std::size_t n : {1u, 2u}) {
    std::vector<Point> points = {{0.1, 100 * bar, 0.7}, {0.2, 120 * bar, 0.7}};
    points.resize(n);
    HandPX h(points, "bar");
    h.write(true);
    EXPECT_EQ(block(h.plotOut.str(), "Env_BP").size(), n);
  }
}

// The schedule from the pure feed to the pure injectant.
TEST(EnvPXSchedule, CompositionsFromEndToEnd) {
  double a = 1, b = 0;
  int counter = 0, count = 1;
  std::vector<double> small;
  while (a > 0 && count < 1000) {
    EnvPX::nextFraction(&a, &b, &counter);
    ++count;
    EXPECT_DOUBLE_EQ(a + b, 1);
    if (b < 0.0101) small.push_back(b);
  }
  EXPECT_EQ(count, EnvPX::scheduleLength);
  EXPECT_EQ(a, 0);
  ASSERT_GE(small.size(), 3u);
  EXPECT_EQ(small[0], 1e-12);
  EXPECT_EQ(small[1], 2e-12);
  EXPECT_EQ(small[2], 5e-12);
}

// Snapped to b = 2e-4, the next steps keep to the schedule's own values.
TEST(EnvPXSchedule, SnappingKeepsTheSchedule) {
  double a = 1 - 3e-4, b = 3e-4;
  int counter = 0;
  EnvPX::advanceFractionTo(&a, &b, &counter);
  EXPECT_NEAR(b, 2e-4, 1e-15);
  const double expected[] = {5e-4, 1e-3, 2e-3, 5e-3, 0.01};
  for (double next : expected) {
    EnvPX::nextFraction(&a, &b, &counter);
    EXPECT_NEAR(b, next, 1e-15);
  }
}

// Gap steps: none below a ratio of 1.05 at 1000 bar, wider steps far from it, at most 25.
TEST(EnvPXSchedule, GapSteps) {
  struct Case {
    double P1, P2;  // [bar]
    int n;
  };
  const Case cases[] = {{1000, 1040, 1}, {1000, 1060, 2}, {10, 100, 17}, {1, 1000, 142}};
  for (const Case& c : cases) {
    const int n = Envelope::gapSteps(std::log(c.P1 * bar), std::log(c.P2 * bar));
    EXPECT_EQ(n, c.n) << c.P1 << " " << c.P2;
    EXPECT_EQ(Envelope::gapSteps(std::log(c.P2 * bar), std::log(c.P1 * bar)), c.n);
  }
}
