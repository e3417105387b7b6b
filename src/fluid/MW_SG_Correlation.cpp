/*
 * Implements two molecular weight to specific gravity correlations: a power form SG = sg0 + sg1
 * (MW − mw0)^n, and a straight line in MW/SG fixed by the SGs at two anchor MWs. Each correlation
 * converts either way, optionally with the derivative, and returns false when its coefficients or
 * the input fall outside the form's domain. One instance of each lives at namespace scope and is
 * reached through accessors, and the power form starts as the active one.
 */
#include "fluid/MW_SG_Correlation.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "base/Writer.h"

namespace {

// The Jacoby aromaticity form: SG = jacobyBase - jacobySlope/MW + a (jacobyAromaticBase -
// jacobyAromaticSlope/MW).
constexpr double jacobyBase = 0.8468;
constexpr double jacobySlope = 15.8;
constexpr double jacobyAromaticBase = 0.2456;
constexpr double jacobyAromaticSlope = 1.77;
// 1/jacobyAromaticBase and jacobyBase/jacobyAromaticBase, as the report recovers a from SG0.
constexpr double jacobyInverseAromaticBase = 4.071661237785016;
constexpr double jacobyBaseOverAromaticBase = 3.4478827361563518;

// Anchors of the MW/SG line.
constexpr double lightAnchorMW = 84.0;
constexpr double heavyAnchorMW = 500.0;

std::string number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

MW_SG_Correlation::MW_SG_Correlation(std::vector<double> values)
    : coefficients(std::move(values)) {}

MW_SG_Correlation::~MW_SG_Correlation() = default;

void MW_SG_Correlation::report(Writer& writer) const {
  if (!writer.outputOnly.isActive()) return;
  writer.outputOnly.writeNote(reportLines(), 80);
}

const std::vector<double> Soreide::defaults = {66.0, 0.13, 0.29, 0.2855};

Soreide::Soreide() : MW_SG_Correlation(defaults) {}

bool Soreide::computeSG(double& sg, double* dSGdMW, double mw) const {
  const double mw0 = coefficients[0], n = coefficients[1], sg1 = coefficients[2];
  const double sg0 = coefficients[3];
  // A non-positive n*sg1 marks the correlation inactive. A positive one makes dSG/dMW = n sg1
  // x^(n−1) positive, so SG rises with MW.
  if (n * sg1 <= 0.0) return false;
  const double x = mw - mw0;
  // A negative exponent at x = 0 would give an infinite SG.
  if (x < 0.0 || (x == 0.0 && n < 0.0)) return false;
  const double power = std::pow(x, n);
  sg = sg0 + sg1 * power;
  // x^(n−1) is taken as power/x, with x floored at 0.05 against division by zero. With the
  // defaults at MW 100: x = 34, 34^0.13 ≈ 1.582, so SG ≈ 0.2855 + 0.459 ≈ 0.744.
  if (dSGdMW) *dSGdMW = n * sg1 * power / std::max(x, 0.05);
  return true;
}

bool Soreide::computeMW(double& mw, double* dMWdSG, double sg) const {
  const double mw0 = coefficients[0], n = coefficients[1], sg1 = coefficients[2];
  const double sg0 = coefficients[3];
  if (n * sg1 <= 0.0) return false;
  const double q = (sg - sg0) / sg1;
  // q stands for x^n, so a negative q has no real root, and q = 0 fits no non-positive n.
  if (q < 0.0 || (n <= 0.0 && q == 0.0)) return false;
  const double root = std::pow(q, 1.0 / n);
  mw = mw0 + root;
  // dMW/dSG = root/(n (SG − sg0)), taken as an absolute value with the SG difference floored at
  // 0.0001.
  if (dMWdSG) *dMWdSG = std::fabs(root / n) / std::max(std::fabs(sg - sg0), 0.0001);
  return true;
}

std::vector<std::string> Soreide::reportLines() const {
  const double mw0 = coefficients[0], n = coefficients[1], sg1 = coefficients[2];
  const double sg0 = coefficients[3];
  if (n * sg1 <= 0.0) return {"Soreide/Jacoby correlation is now inactive."};
  std::string formula = "    SG  =  " + number(sg0) + (sg1 <= 0.0 ? " - " : " + ") +
                        number(std::fabs(sg1)) + "*(MW";
  if (mw0 != 0.0) formula += (mw0 > 0.0 ? " - " : " + ") + number(std::fabs(mw0));
  if (n != 1.0) formula += ")^(" + number(n);
  formula += ")";
  // Here mw0 = 0 and n = −1 match the form setJacoby writes. a is recovered from sg0 = jacobyBase
  // + jacobyAromaticBase·a, and b = jacobyAromaticSlope·a + sg1 makes the second line equal sg0 +
  // sg1/MW.
  if (mw0 == 0.0 && n == -1.0) {
    const double a = jacobyInverseAromaticBase * sg0 - jacobyBaseOverAromaticBase;
    const double b = jacobyAromaticSlope * a + sg1;
    formula += "\n        =  " + number(jacobyBase) + (b > 0.0 ? " + " : " - ") +
               number(std::fabs(b)) + "/MW" + (a >= 0.0 ? " + " : " - ") + number(std::fabs(a)) +
               "*(" + number(jacobyAromaticBase) + " - " + number(jacobyAromaticSlope) + "/MW)";
  }
  return {"Soreide/Jacoby correlation update.", "", formula};
}

const std::vector<double>& Soreide::setJacoby(double a) {
  // With a = 0 this gives sg0 0.8468 and sg1 −15.8. Then n*sg1 = 15.8 > 0, so the correlation
  // stays active.
  coefficients = {0.0, -1.0, -jacobySlope - jacobyAromaticSlope * a,
                  jacobyBase + jacobyAromaticBase * a};
  return coefficients;
}

const std::vector<double> MW_over_SG::defaults = {0.681, 0.922};

MW_over_SG::MW_over_SG() : MW_SG_Correlation(defaults) {}

void MW_over_SG::line(double& intercept, double& slope) const {
  const double sg84 = coefficients[0], sg500 = coefficients[1];
  // The line runs through (84, 84/sg84) and (500, 500/sg500). With the defaults, 123.35 and 542.30
  // give a slope of about 1.0071 and an intercept of about 38.75.
  slope = (heavyAnchorMW / sg500 - lightAnchorMW / sg84) / (heavyAnchorMW - lightAnchorMW);
  intercept = lightAnchorMW * (1.0 / sg84 - slope);
}

bool MW_over_SG::computeSG(double& sg, double* dSGdMW, double mw) const {
  double a, b;
  line(a, b);
  const double ratio = a + b * mw;
  if (mw < 0.0 || ratio <= 0.0) return false;
  sg = mw / ratio;
  if (dSGdMW) *dSGdMW = a / (ratio * ratio);
  return true;
}

bool MW_over_SG::computeMW(double& mw, double* dMWdSG, double sg) const {
  double a, b;
  line(a, b);
  // Inverting SG = MW/(a + b MW) needs b·SG < 1, which with the defaults means SG below about
  // 0.993.
  const double denominator = 1.0 - b * sg;
  if (sg < 0.0 || a <= 0.0 || denominator <= 0.0) return false;
  mw = a * sg / denominator;
  if (dMWdSG) *dMWdSG = a / (denominator * denominator);
  return true;
}

std::vector<std::string> MW_over_SG::reportLines() const {
  double a, b;
  line(a, b);
  const std::string formula = "    MW/SG  =  " + number(a) + (b >= 0.0 ? " + " : " - ") +
                              number(std::fabs(b)) + "*MW\n" + "\n    SG( " +
                              number(lightAnchorMW) + ")  =  " + number(coefficients[0]) +
                              "\n    SG(" + number(heavyAnchorMW) + ")  =  " +
                              number(coefficients[1]);
  return {"MW/SG correlation update.", "", formula};
}

namespace {
Soreide runSoreide;
MW_over_SG runMWOverSG;
}  // namespace

Soreide& soreideCorrelation() { return runSoreide; }
MW_over_SG& mwOverSGCorrelation() { return runMWOverSG; }
MW_SG_Correlation* activeSGCorrelation = &runSoreide;

double jacobyFactor = 0.0;
