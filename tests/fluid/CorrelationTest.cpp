/*
 * Checks the MW/SG correlations and the Twu characterization against the plain formulas of
 * PlainTwu.h, covering values, derivatives, inverses, report text and the limits where each call
 * returns false. The Soreide and MW/SG coefficients, the active correlation and the Twu damping
 * factor are run-wide state, so tests that change them hold a CorrelationStateGuard. The plain
 * helpers take temperatures in Rankine, and their results are converted to the units
 * TwuCorrelation returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Writer.h"
#include "fluid/MW_SG_Correlation.h"
#include "fluid/TwuCorrelation.h"
#include "PlainTwu.h"

namespace {

using namespace plain;

// Restores the run-wide correlation state a test changes.
struct CorrelationStateGuard {
  // Member initializers capture the state at construction, and the destructor writes it back even
  // when an assertion ends the test early.
  std::vector<double> soreide = soreideCorrelation().coefficients;
  std::vector<double> mwsg = mwOverSGCorrelation().coefficients;
  MW_SG_Correlation* active = activeSGCorrelation;
  double damping = twuDampingFactor;
  ~CorrelationStateGuard() {
    soreideCorrelation().coefficients = soreide;
    mwOverSGCorrelation().coefficients = mwsg;
    activeSGCorrelation = active;
    twuDampingFactor = damping;
  }
};

TEST(Soreide, DefaultsMatchTheFormulaAndPublishedValue) {
  Soreide s;
  struct Case {
    double mw;
  } cases[] = {{66.0}, {100.0}, {200.0}, {500.0}};
  for (const Case& c : cases) {
    double sg = 0.0, d = 0.0;
    ASSERT_TRUE(s.computeSG(sg, &d, c.mw)) << c.mw;
    const double x = c.mw - 66.0;
    EXPECT_NEAR(sg, 0.2855 + 0.29 * std::pow(x, 0.13), 1e-15) << c.mw;
    // The derivative divides by max(x, 0.05), so it stays finite at MW 66, where x is 0 and the
    // power term is 0.
    EXPECT_NEAR(d, 0.13 * 0.29 * std::pow(x, 0.13) / std::max(x, 0.05), 1e-15) << c.mw;
    double mw = 0.0;
    // computeMW inverts the formula, MW = 66 + ((SG - 0.2855) / 0.29)^(1/0.13), and must
    // round-trip to 1e-9 relative.
    ASSERT_TRUE(s.computeMW(mw, nullptr, sg));
    EXPECT_NEAR(mw, c.mw, 1e-9 * c.mw);
  }
  double sg = 0.0;
  ASSERT_TRUE(s.computeSG(sg, nullptr, 200.0));
  EXPECT_NEAR(sg, 0.833678, 5e-7);
  ASSERT_TRUE(s.computeSG(sg, nullptr, 66.0));
  EXPECT_EQ(sg, 0.2855);
  sg = -1.0;
  // Below MW0 the base of the power is negative and has no real result, so computeSG returns false
  // and leaves its output untouched.
  EXPECT_FALSE(s.computeSG(sg, nullptr, 65.9));
  EXPECT_EQ(sg, -1.0);
  double mw = -1.0;
  EXPECT_FALSE(s.computeMW(mw, nullptr, 0.28));  // below SG0
  EXPECT_EQ(mw, -1.0);
}

TEST(Soreide, InactiveWhenSlopeIsZero) {
  Soreide s;
  // Index 2 is the slope, and zero makes the correlation inactive, so both directions refuse.
  s.coefficients[2] = 0.0;
  double value = -1.0;
  EXPECT_FALSE(s.computeSG(value, nullptr, 200.0));
  EXPECT_FALSE(s.computeMW(value, nullptr, 0.8));
  EXPECT_EQ(s.reportLines(), std::vector<std::string>{"Soreide/Jacoby correlation is now inactive."});
}

TEST(Soreide, JacobyForm) {
  Soreide s;
  const std::vector<double> coefficients = s.setJacoby(0.0);
  EXPECT_EQ(coefficients, (std::vector<double>{0.0, -1.0, -15.8, 0.8468}));
  for (double mw : {80.0, 150.0, 400.0}) {
    double sg = 0.0;
    ASSERT_TRUE(s.computeSG(sg, nullptr, mw));
    EXPECT_NEAR(sg, 0.8468 - 15.8 / mw, 1e-15);
  }
  // No infinite SG at MW 0.
  double sg = -1.0;
  // The Jacoby form has exponent -1, so MW 0 would divide by zero, and computeSG refuses instead.
  EXPECT_FALSE(s.computeSG(sg, nullptr, 0.0));

  EXPECT_EQ(s.reportLines(), (std::vector<std::string>{
                                 "Soreide/Jacoby correlation update.", "",
                                 "    SG  =  0.8468 - 15.8*(MW)^(-1)\n"
                                 "        =  0.8468 - 15.8/MW + 0*(0.2456 - 1.77/MW)"}));

  s.setJacoby(0.5);
  ASSERT_TRUE(s.computeSG(sg, nullptr, 150.0));
  // The 0.5 factor folds into the coefficients: 0.8468 + 0.5*0.2456 = 0.9696 and 15.8 + 0.5*1.77 =
  // 16.685, as the report's first formula shows.
  EXPECT_NEAR(sg, 0.8468 - 15.8 / 150.0 + 0.5 * (0.2456 - 1.77 / 150.0), 1e-15);
  EXPECT_EQ(s.reportLines()[2],
            "    SG  =  0.9696 - 16.685*(MW)^(-1)\n"
            "        =  0.8468 - 15.8/MW + 0.5*(0.2456 - 1.77/MW)");
}

TEST(Soreide, ReportOfDefaultAndShiftedForms) {
  Soreide s;
  EXPECT_EQ(s.reportLines(),
            (std::vector<std::string>{"Soreide/Jacoby correlation update.", "",
                                      "    SG  =  0.2855 + 0.29*(MW - 66)^(0.13)"}));
  s.coefficients = {-10.0, 1.0, 0.001, 0.5};
  // An exponent of 1 drops the power and a negative MW0 prints as plus; the next case shows that
  // an exponent of -1 prints as ^(-1).
  EXPECT_EQ(s.reportLines().back(), "    SG  =  0.5 + 0.001*(MW + 10)");
  s.coefficients = {-10.0, -1.0, -0.5, 0.9};
  EXPECT_EQ(s.reportLines().back(), "    SG  =  0.9 - 0.5*(MW + 10)^(-1)");
}

TEST(MW_over_SG, DefaultsReproduceAnchorsAndInterpolateLinearly) {
  MW_over_SG c;
  // MW/SG is linear in MW, a + b*MW, through SG 0.681 at MW 84 and 0.922 at MW 500. That gives b ≈
  // 1.00709 and a ≈ 38.75, as the report prints.
  const double b = (500.0 / 0.922 - 84.0 / 0.681) / 416.0;
  const double a = 84.0 * (1.0 / 0.681 - b);
  for (double mw : {30.0, 84.0, 200.0, 500.0, 900.0}) {
    double sg = 0.0, d = 0.0;
    ASSERT_TRUE(c.computeSG(sg, &d, mw));
    EXPECT_NEAR(sg, mw / (a + b * mw), 1e-15);
    // The derivative of MW/(a + b*MW) with respect to MW is a/(a + b*MW)^2.
    EXPECT_NEAR(d, a / ((a + b * mw) * (a + b * mw)), 1e-15);
    double back = 0.0;
    ASSERT_TRUE(c.computeMW(back, nullptr, sg));
    EXPECT_NEAR(back, mw, 1e-10 * mw);
  }
  double sg = 0.0;
  c.computeSG(sg, nullptr, 84.0);
  EXPECT_NEAR(sg, 0.681, 1e-15);
  c.computeSG(sg, nullptr, 500.0);
  EXPECT_NEAR(sg, 0.922, 1e-15);
  c.computeSG(sg, nullptr, 200.0);
  EXPECT_NEAR(sg, 0.832740, 5e-7);
  EXPECT_FALSE(c.computeSG(sg, nullptr, -1.0));
  double mw = 0.0;
  // Solving SG = MW/(a + b*MW) for MW gives a*SG/(1 - b*SG), which has no finite value at SG =
  // 1/b; a negative SG is refused too.
  EXPECT_FALSE(c.computeMW(mw, nullptr, 1.0 / b));  // 1 - b SG = 0: no finite MW
  EXPECT_FALSE(c.computeMW(mw, nullptr, -0.1));
}

TEST(MW_over_SG, Report) {
  MW_over_SG c;
  const std::vector<std::string> lines = c.reportLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "MW/SG correlation update.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2],
            "    MW/SG  =  38.7521 + 1.00709*MW\n\n    SG( 84)  =  0.681\n    SG(500)  =  0.922");
}


TEST(TwuCorrelation, ReferenceAlkaneAgreesWithFormulasAndRealAlkanes) {
  // Boiling point [K] with the real normal alkane's MW, SG, Tc [K] and Pc [bar].
  struct Case {
    double tb, mw, sg, tc, pcBar;
  } cases[] = {{371.57, 100.204, 0.6880, 540.2, 27.4}, {447.3, 142.285, 0.7342, 617.7, 21.1}};
  for (const Case& c : cases) {
    const TwuReference r = referenceAlkane(c.tb * kelvinToRankine);
    TwuCorrelation twu;
    // SG 0 asks for the reference alkane itself, so getSG returns the reference SG and lnMW equals
    // the reference lnMW.
    ASSERT_TRUE(twu.setTbSG(c.tb, 0.0)) << c.tb;
    EXPECT_NEAR(twu.referenceLnMW(), r.lnMW0, 1e-12 * r.lnMW0);
    EXPECT_NEAR(twu.getSG(), r.sg0, 1e-12);
    EXPECT_NEAR(twu.computeLnMW(), r.lnMW0, 1e-12 * r.lnMW0);
    EXPECT_NEAR(twu.computeTc(), r.tc0 / kelvinToRankine, 1e-10 * c.tc);
    EXPECT_NEAR(twu.computePc(), r.pc0 * psiaToPa, 1e-10 * r.pc0 * psiaToPa);
    EXPECT_NEAR(twu.computeVc(), r.vc0 * ft3PerLbmolToM3PerKmol, 1e-12);
    // Zc is Pc*Vc/(R*Tc), with R in J/(kmol·K) to match Pa, m3/kmol and K.
    EXPECT_NEAR(twu.computeZc(),
                twu.computePc() * twu.computeVc() / (8314.46261815324 * twu.computeTc()), 1e-15);
    // The reference alkane is a normal alkane: within about 1 % of the real one.
    EXPECT_NEAR(std::exp(twu.computeLnMW()), c.mw, 0.01 * c.mw);
    EXPECT_NEAR(twu.getSG(), c.sg, 0.01 * c.sg);
    EXPECT_NEAR(twu.computeTc(), c.tc, 0.01 * c.tc);
    EXPECT_NEAR(twu.computePc(), c.pcBar * 1e5, 0.02 * c.pcBar * 1e5);
  }
}

TEST(TwuCorrelation, FractionPropertiesAgreeWithFormulas) {
  struct Case {
    double tb, sg;
  } cases[] = {{371.57, 0.72}, {447.3, 0.78}, {600.0, 0.90}, {400.0, 0.65}};
  for (const Case& c : cases) {
    // The plain helper takes Rankine and returns Tc, Vc and Pc in Rankine, ft3/lbmol and psia;
    // each is converted before comparing.
    const TwuFraction f = twuFraction(c.tb * kelvinToRankine, c.sg);
    TwuCorrelation twu;
    ASSERT_TRUE(twu.setTbSG(c.tb, c.sg));
    EXPECT_NEAR(std::exp(twu.computeLnMW()), f.mw, 1e-10 * f.mw) << c.tb;
    EXPECT_NEAR(twu.computeTc(), f.tc / kelvinToRankine, 1e-10 * f.tc) << c.tb;
    EXPECT_NEAR(twu.computeVc(), f.vc * ft3PerLbmolToM3PerKmol, 1e-10 * f.vc) << c.tb;
    EXPECT_NEAR(twu.computePc(), f.pc * psiaToPa, 1e-10 * f.pc * psiaToPa) << c.tb;
    EXPECT_NEAR(twu.getTb(), c.tb, 1e-12 * c.tb);
  }
}

TEST(TwuCorrelation, InversionsRoundTrip) {
  // The inverse takes the branch of the quadratic nearer the reference alkane, which holds for
  // SG above about 0.7 at this boiling point.
  for (double sg : {0.74, 0.8, 0.9}) {
    TwuCorrelation twu;
    ASSERT_TRUE(twu.setTbSG(450.0, sg));
    const double lnMW = twu.computeLnMW();
    TwuCorrelation back;
    // setTbLnMW takes lnMW first and then Tb, the reverse of setTbSG's order.
    ASSERT_TRUE(back.setTbLnMW(lnMW, 450.0));
    EXPECT_NEAR(back.getSG(), sg, 1e-12) << sg;

    TwuCorrelation solved;
    // solveFromMW recovers the boiling point that gives this lnMW at this SG.
    ASSERT_TRUE(solved.solveFromMW(lnMW, sg));
    EXPECT_NEAR(solved.getTb(), 450.0, 1e-9) << sg;
  }
  // SG <= 0: the reference alkane of that molecular weight, with its own SG.
  TwuCorrelation alkane;
  ASSERT_TRUE(alkane.solveFromMW(std::log(142.285), 0.0));
  const TwuReference r = referenceAlkane(alkane.getTb() * kelvinToRankine);
  EXPECT_NEAR(r.lnMW0, std::log(142.285), 1e-12);
  EXPECT_NEAR(alkane.getSG(), r.sg0, 1e-12);
  // lnMW <= 0: the reference alkane whose own SG is the one given.
  TwuCorrelation bySG;
  ASSERT_TRUE(bySG.solveFromMW(0.0, 0.75));
  EXPECT_NEAR(referenceAlkane(bySG.getTb() * kelvinToRankine).sg0, 0.75, 1e-12);
  // With neither a positive lnMW nor a positive SG there is nothing to solve from.
  EXPECT_FALSE(TwuCorrelation().solveFromMW(0.0, 0.0));
}

TEST(TwuCorrelation, DampingScalesTheMolecularWeightExcess) {
  CorrelationStateGuard guard;
  TwuCorrelation full;
  full.setTbSG(450.0, 0.82);
  const double lnFull = full.computeLnMW();
  const double lnMW0 = full.referenceLnMW();
  twuDampingFactor = 0.5;
  TwuCorrelation half;
  half.setTbSG(450.0, 0.82);
  // Damping 0.5 halves the log excess over the reference alkane, and the reference lnMW is
  // unaffected, so the undamped run's lnMW0 is reused.
  EXPECT_NEAR(half.computeLnMW() - lnMW0, 0.5 * (lnFull - lnMW0), 1e-12);
}

TEST(TwuCorrelation, OutOfRangeGivesNothing) {
  // alpha >= 1: no reference critical temperature, hence nothing else.
  TwuCorrelation hot;
  hot.setTbSG(3000.0, 1.0);
  EXPECT_FALSE(hot.computeReferenceTc());
  // These compute calls signal failure by a negative return value rather than by a flag.
  EXPECT_LT(hot.computeLnMW(), 0.0);
  EXPECT_LT(hot.computeTc(), 0.0);
  EXPECT_LT(hot.computePc(), 0.0);
  // SG so far below SG0 that |y| >= 1: the molecular weight is unset, not of the wrong sign.
  TwuCorrelation light;
  ASSERT_TRUE(light.setTbSG(300.0, 0.1));
  EXPECT_LT(light.computeLnMW(), 0.0);
  // A negative boiling point is rejected at once.
  EXPECT_FALSE(TwuCorrelation().setTb(-5.0));
}

}  // namespace

namespace {

TEST(MW_SG_Correlation, ReportGoesToTheStandardOutputFileOnly) {
  std::stringbuf consoleText, outputText;
  OutFile console(&consoleText), output(&outputText);
  ErrorCounts counts;
  Writer writer(&counts, &console, &output);
  // report writes through Writer to the standard output file only, with a NOTE prefix, and the
  // console stays empty.
  MW_over_SG().report(writer);
  EXPECT_EQ(consoleText.str(), "");
  const std::string text = outputText.str();
  EXPECT_NE(text.find("NOTE: MW/SG correlation update  ="), std::string::npos) << text;
  EXPECT_NE(text.find("    MW/SG  =  38.7521 + 1.00709*MW\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    SG(500)  =  0.922\n"), std::string::npos) << text;

  // Without a standard output file nothing is written.
  std::stringbuf onlyConsole;
  OutFile lone(&onlyConsole);
  Writer consoleWriter(&counts, &lone, nullptr);
  // With no output file the report is dropped rather than sent to the console.
  Soreide().report(consoleWriter);
  EXPECT_EQ(onlyConsole.str(), "");
}

}  // namespace
