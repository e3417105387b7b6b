// The flash report block on a cell filled by hand; expected lines composed from the layout
// (column ends 15, 27, 40, 53, 67) with values worked out apart from the program.

#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>

#include "PVTCellFixture.h"
#include "base/File.h"
#include "base/Writer.h"

using namespace celltest;

namespace {

// Fills the cell by hand so that the report alone is under test: feed, liquid and vapour tanks,
// K-values, conditions, phase fractions, Z-factors and densities. Everything printed lands in
// text.
struct ReportFixture : CellFixture {
  // text, file and out must stay in this order, since members are built in declaration order and
  // each one is built from the address of the one before it.
  std::stringbuf text;
  OutFile file{&text};
  OutputSet out{&file};

  ReportFixture() {
    setFeed({0.5, 0.3, 0.2});
    nfl->reset(fluid.get());
    const double x[3] = {0.2, 0.3, 0.5}, y[3] = {0.7, 0.3, 0.0};
    nfl->setMoles(x, 1);
    nfv->reset(fluid.get());
    nfv->setMoles(y, 1);
    cell.K = {3.5, 1.0, 1.234567e-3};
    // The pressure is held in Pa but carries the bar unit, so the report prints it as 200 bar.
    cell.setTemperature(Quantity{temperatureUnits.find("C")->toInternal(100), nullptr});
    cell.setPressure(Quantity{2e7, pressureUnits.find("bar")});
    cell.liquid.fraction = 0.4;
    cell.vapour.fraction = 0.6;
    cell.liquid.zFactor = 0.3;
    cell.vapour.zFactor = 0.9;
    cell.liquid.density = 600;
    cell.vapour.density = 100;
  }
};

// The column header shared by the expected blocks; the dashes mark where each column begins and
// ends.
const char* const tableHead =
    "Component          Overall      Liquid        Vapor       K-Value\n"
    "---------        ----------   ----------   ----------   -----------\n";

TEST(FlashReport, TwoPhaseBlock) {
  ReportFixture f;
  // Liquid weight, as an example: 0.2 x 16.043 + 0.3 x 44.097 + 0.5 x 142.285 = 87.580. The '='
  // underline is as long as the title, 19 characters.
  f.cell.printFlash(f.out, "Flash Calculation 1", 0, '=');
  // Overall Z = 0.4 x 0.3 + 0.6 x 0.9 = 0.66; overall density = (0.4 x 0.3 x 600 +
  // 0.6 x 0.9 x 100) / 0.66 = 190.909 kg/m3; molecular weights from 16.043, 44.097, 142.285.
  const std::string expected =
      std::string("\n\n"
                  "Flash Calculation 1\n"
                  "===================\n"
                  "\n"
                  "Two Phases at Temperature = 100 C, Pressure = 200 bar:\n"
                  "\n") +
      tableHead +
      "C1               0.50000000   0.20000000   0.70000000   3.50000e+00\n"
      "C3               0.30000000   0.30000000   0.30000000   1.00000e+00\n"
      "NC10             0.20000000   0.50000000   0.00000000   1.23457e-03\n"
      "\n"
      "Rel. Moles:      1.0000e+00   4.0000e-01   6.0000e-01\n"
      "Mol. Weight:         49.708       87.580       24.459\n"
      "Z-Factor:        6.6000e-01   3.0000e-01   9.0000e-01\n"
      "Density (g/cc):  1.9091e-01   6.0000e-01   1.0000e-01\n";
  EXPECT_EQ(f.text.str(), expected);
  // The block ends by leaving one blank line pending instead of writing it.
  EXPECT_EQ(f.file.pendingBlankLines, 1);
}

TEST(FlashReport, OnePhaseTakesTheOverallRecordAndStillShowsBothSides) {
  ReportFixture f;
  f.cell.liquid.fraction = 0;
  f.cell.vapour.fraction = 1;
  f.cell.overall.zFactor = 0.85;
  f.cell.overall.density = -DBL_MAX;  // unset: printed as the marker itself
  f.cell.feedAmount = 2.5;
  // An unset value leaves the pressure at 2e7 Pa and changes only the unit: 2e7 / 6894.76 =
  // 2900.75 psia.
  f.cell.setPressure(Quantity{Quantity::unset, pressureUnits.find("psia")});
  f.cell.printFlash(f.out, "Saturation Pressure 17", 1, '-');
  const std::string text = f.text.str();
  EXPECT_NE(text.find("Saturation Pressure 17\n----------------------\n"), std::string::npos);
  EXPECT_NE(text.find("\nOne Phase at Temperature = 100 C, Pressure = 2900.75 psia:\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nNC10             0.20000000   0.50000000   0.00000000   1.23457e-03\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nRel. Moles:      2.5000e+00   0.0000e+00   1.0000e+00\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nZ-Factor:        8.5000e-01   3.0000e-01   9.0000e-01\n"),
            std::string::npos);
  // The 11-character value fills its column, so it runs straight on from the label with no space.
  EXPECT_NE(text.find("\nDensity (g/cc):-1.7977e+308   6.0000e-01   1.0000e-01\n"),
            std::string::npos);
}

TEST(FlashReport, NegativeFlashIsReportedAsOnePhase) {
  ReportFixture f;
  // Fractions outside 0 to 1 count as one phase.
  f.cell.liquid.fraction = 1.2;
  f.cell.vapour.fraction = -0.2;
  f.cell.printFlash(f.out, "T", 0, '=');
  EXPECT_NE(f.text.str().find("\nOne Phase at "), std::string::npos);
}

TEST(FlashReport, NothingReachesAnInactiveSet) {
  ReportFixture f;
  // Level 0 is below threshold 1, so nothing is written and no blank line is left pending.
  f.file.level = 0;
  f.file.threshold = 1;
  f.cell.printFlash(f.out, "Flash Calculation 1", 0, '=');
  EXPECT_EQ(f.text.str(), "");
  EXPECT_EQ(f.file.pendingBlankLines, 0);
}

}  // namespace
