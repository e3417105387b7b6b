// The miscibility tests on the methane/n-butane/n-decane ternary at 160 F against the tie-line
// criterion of three-component displacements, computed here with the textbook flash: the
// vaporizing drive develops miscibility where the tie line through the oil shrinks to a point,
// the condensing drive where the one through the gas does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MiscLab.h"
#include "experiments/MME_Expt.h"
#include "experiments/MMP_Expt.h"

using namespace misctest;

namespace {

const std::vector<double> oil{0.2, 0.2, 0.6};
const std::vector<double> methaneGas{1, 0, 0};
const std::vector<double> richGas{0.6, 0.4, 0};
const std::vector<double> richGasInside = insideEdge(0.6, 0.4);

double mmp(const std::vector<double>& gas, int cells, std::string* report = nullptr) {
  MiscLab lab(ternary(), gas, fahrenheit160, 2000 * psi);
  MMP_Expt test(*lab.scope, nullptr, cells);
  test.run();
  if (report) *report = lab.report();
  return lab.cell().pressure.value;
}

double tieLineMMP(const std::vector<double>& z) {
  return vanishingPoint(1000 * psi, 8000 * psi, true,
                        [&](double P) { return tieLineLength(ternary(), z, fahrenheit160, P); });
}

// The two reference pressures, computed once.
double oilTieLineMMP() {
  static const double P = tieLineMMP(oil);
  return P;
}
double gasTieLineMMP() {
  static const double P = tieLineMMP(richGasInside);
  return P;
}

}  // namespace

TEST(MiscReference, VaporizingDriveOfMethane) {
  const double expected = oilTieLineMMP();
  std::string report;
  const double found = mmp(methaneGas, 50, &report);
  std::printf("VGD MMP: tie line %.1f psia, 50 cells %.1f psia\n", expected / psi, found / psi);
  EXPECT_NEAR(found, expected, 0.02 * expected);
  EXPECT_NE(report.find("Predicted Mechanism = Vaporizing Gas Drive Miscibility"),
            std::string::npos)
      << report;
  // Three components: no combined search.
  EXPECT_EQ(report.find("C/V Miscibility Test"), std::string::npos);
}

// Above its own saturation pressure the rich gas is a liquid whose contacts dissolve it in the
// oil's liquid before the tie line through it has closed: the MMP is where it closes, not where
// the contacts first stay one phase.
TEST(MiscReference, CondensingDriveOfRichGas) {
  const double expected = gasTieLineMMP();
  std::string report;
  const double found = mmp(richGas, 50, &report);
  std::printf("CGD MMP: tie line %.1f psia, 50 cells %.1f psia\n", expected / psi, found / psi);
  EXPECT_NEAR(found, expected, 0.005 * expected);
  EXPECT_NE(report.find("Predicted Mechanism = Condensing Gas Drive Miscibility"),
            std::string::npos)
      << report;
}

// The enrichment at which the tie line through the blend vanishes, below the vaporizing MMP.
TEST(MiscReference, EnrichmentOfMethaneWithButane) {
  const double P = 2500 * psi;
  const double expected = vanishingPoint(0.05, 0.95, false, [&](double e) {
    return tieLineLength(ternary(), insideEdge(1 - e, e), fahrenheit160, P);
  });
  MiscLab lab(ternary(), methaneGas, fahrenheit160, 2500);
  lab.cell().pressure.value = P;
  MME_Expt test(*lab.scope, nullptr, "C1", "NC4", 50);
  test.run();
  const double found = lab.lab.INJ->moles[1] / lab.lab.INJ->totalMoles;
  std::printf("MME at 2500 psia: tie line %.4f, 50 cells %.4f\n", expected, found);
  EXPECT_NEAR(found, expected, 0.01) << lab.report();
}

// More cells come closer to the tie-line pressures.
TEST(MiscReference, TwoHundredCells) {
  const double vaporizing = oilTieLineMMP(), condensing = gasTieLineMMP();
  const double foundV = mmp(methaneGas, 200), foundC = mmp(richGas, 200);
  std::printf("200 cells: VGD %.1f psia (tie line %.1f), CGD %.1f psia (tie line %.1f)\n",
              foundV / psi, vaporizing / psi, foundC / psi, condensing / psi);
  EXPECT_NEAR(foundV, vaporizing, 0.02 * vaporizing);
  EXPECT_NEAR(foundC, condensing, 0.02 * condensing);
}
