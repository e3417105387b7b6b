// Expansion and depletion experiments in whole runs: the basis, stored-fluid names, nonphysical
// stages, a table without rows, the saturation comparison and one-phase stages, with the report
// texts and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

const std::string oil =
    "CHAR OIL\n" + threeComponentTable + "END\nMIX FEED 0.5 0.2 0.3\nTEMP 350 K\n";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ExpansionDeck, ANonPositiveBasisIsAnInputError) {
  const DeckRun run(oil + "PRES 300 bar\nCCE\n  BAS 0 g\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  ERROR: Illegal experiment basis (0 g)  ######", 4),
            (std::vector<std::string>{
                "######  ERROR: Illegal experiment basis (0 g)  ######",
                "Problem detected at column 9 of line 11 of the file \"deck.dat\".",
                "Most recent line: \"  BAS 0 g\".", "Basis amount must be positive."}))
      << run.report;
}

// A basis beyond the input range has the range's error alone: a second one once called the
// basis illegal, quoting -1.79769e+308 mol.
TEST(ExpansionDeck, ABasisBeyondTheInputRangeHasOneError) {
  const DeckRun run(oil + "PRES 300 bar\nCCE\n  BAS 1e300 mol\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  ERROR: Input value too large  ######", 6),
            (std::vector<std::string>{
                "######  ERROR: Input value too large  ######",
                "Problem detected at column 7 of line 11 of the file \"deck.dat\".",
                "Most recent line: \"  BAS 1e300 mol\".", "Most recent word: \"mol\".",
                "The input value 1e+300 mol is beyond the range of the program's internal",
                "units and was not used."}))
      << run.report;
  EXPECT_FALSE(contains(run.report, "Illegal experiment basis")) << run.report;
  EXPECT_FALSE(contains(run.report, "e+308")) << run.report;
  EXPECT_TRUE(contains(run.report, "Total abnormalities: 0 warnings, 1 error.")) << run.report;
}

// A weight so large that its weighted error overflows leaves the RMS error finite: against a
// weight of 1 it is the heavy comparison's own percent error. WT 1e300 printed "-nan %", WT
// 2e153 "inf %".
TEST(ExpansionDeck, HugeWeightsGiveAFiniteRmsError) {
  for (const char* weight : {"2e153", "1e300", "1e308"}) {
    const DeckRun run(oil + "PRES 300 bar\nCCE\n  SATP 150 bar WT " + weight +
                      "\nEND\nCCE\n  SATP 170 bar WT 1\nEND\n");
    EXPECT_EQ(run.status, 0) << run.report;
    const std::string heavy = "Calc. Bubble Point Pressure =  161.109 bar,  Percent Error =   7.406";
    EXPECT_TRUE(contains(run.report, heavy)) << run.report;
    EXPECT_TRUE(contains(run.report, "7.406 % RMS average weighted error for 2 measurements"))
        << run.report;
    for (const char* never : {"nan", "inf"}) EXPECT_FALSE(contains(run.report, never)) << weight;
  }
}

// The number after the weight is no option: it goes back to the reader, which meets it after
// the experiment.
TEST(ExpansionDeck, TheNumberAfterTheWeightIsGivenBack) {
  const DeckRun run(oil + "PRES 300 bar\nCCE\n  DEWP WEIGHT 0.5 5000 psia\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.report, "ERROR: Keyword \"5000\" not recognized in current context"))
      << run.report;
  EXPECT_TRUE(contains(run.report, "Problem detected at column 19 of line 11 of the file"))
      << run.report;
}

TEST(ExpansionDeck, BasisLines) {
  const DeckRun run(oil + "PRES 300 bar\nCCE\nEND\nCCE\n  BAS 100 cm3\nEND\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_TRUE(contains(run.report, "\nBasis: 1 mol at 350 K and 300 bar\n")) << run.report;
  EXPECT_TRUE(contains(run.report, "\nBasis: 100 cm3 at 350 K and 300 bar\n")) << run.report;
}

// Reserved names are reported all at once, as a name repeated within a row; a name used in
// two rows holds the fluid of the later stage.
TEST(ExpansionDeck, StoredFluidNames) {
  const DeckRun bad(oil +
                    "PRES 300 bar\n"
                    "CCE\n"
                    "  P     FEED    EQL     EQV        FEED2\n"
                    "  bar\n"
                    "  300   FEEDX   Eql2    TANK1      feed\n"
                    "  200   FEED    B       B\n"
                    "  100   A       C       INJECTION\n"
                    "END\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(block(bad.report, "######  ERROR: Input not valid for experiment 1  ######", 8),
            (std::vector<std::string>{
                "######  ERROR: Input not valid for experiment 1  ######",
                "Problem for keyword \"CCE\" (line 10, column 1, file \"deck.dat\").",
                "Illegal mixture name \"feed\" for storing a fluid at stage 1.",
                "Illegal mixture name \"Eql2\" for storing a fluid at stage 1.",
                "Illegal mixture name \"TANK1\" for storing a fluid at stage 1.",
                "Illegal mixture name \"FEED\" for storing a fluid at stage 2.",
                "Duplicate mixture name \"B\" for storing a fluid at stage 2.",
                "Illegal mixture name \"INJECTION\" for storing a fluid at stage 3."}))
      << bad.report;

  const DeckRun good(oil +
                     "PRES 300 bar\n"
                     "CCE\n"
                     "  P     EQL\n"
                     "  bar\n"
                     "  300   LIQ\n"
                     "  100   LIQ\n"
                     "END\n"
                     "MIX M2 LIQ\n");
  EXPECT_EQ(good.status, 0) << good.report;
  // The liquid of the 100 bar stage, not the whole oil of the 300 bar one.
  EXPECT_EQ(block(good.report, "Mixture \"M2\" Compositions", 8).back(),
            "NC10            0.432943       0.432943       61.60352       0.797885")
      << good.report;
}

TEST(ExpansionDeck, ANonPhysicalStagePressureAbandonsTheExperiment) {
  const DeckRun run(oil + "PRES 4500 psia\nCCE\n  P\n  psia\n  4000\n  3000\n  0\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  FATAL ERROR: Unable to perform experiment 1  ######", 3),
            (std::vector<std::string>{
                "######  FATAL ERROR: Unable to perform experiment 1  ######",
                "Problem for keyword \"CCE\" (line 10, column 1, file \"deck.dat\").",
                "The stage 3 pressure (0 psia) was nonphysical."}))
      << run.report;
  EXPECT_FALSE(contains(run.report, " Stg ")) << run.report;
}

// Without rows: the heading, the basis and the comparison; the comparison's measurement
// counts in the closing note.
TEST(ExpansionDeck, SaturationComparisonWithoutRows) {
  const DeckRun run(oil + "PRES 300 bar\nCCE\n  SATP 150 bar WT 2\nEND\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::vector<std::string> lines =
      block(run.report, "Experiment 1: Expansion Without Fluid Removal", 8);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Experiment 1: Expansion Without Fluid Removal",
                       "=============================================",
                       "",
                       "Basis: 1 mol at 350 K and 300 bar",
                       "",
                       "Expt. Saturation Pressure   =  150.000 bar,  Weight Factor =      2",
                       "Calc. Bubble Point Pressure =  161.109 bar,  Percent Error =  7.406",
                       ""}))
      << run.report;
  EXPECT_FALSE(contains(run.report, " Stg ")) << run.report;
  EXPECT_TRUE(contains(run.report, "RMS average weighted error for 1 measurement")) << run.report;
}

// A one-phase oil without a saturation keyword is labelled liquid: GOR 0 and no OGR, so a
// measured OGR there is a failed comparison.
TEST(ExpansionDeck, AOnePhaseOilIsLabelledLiquid) {
  const DeckRun run(oil +
                    "PRES 300 bar\n"
                    "CCE\n"
                    "  P     GOR      OGR\n"
                    "  bar   sm3/m3   m3/sm3\n"
                    "  300            0.001\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::vector<std::string> table =
      block(run.report, "          Pres      GOR (sm3/m3)         OGR (m3/sm3)", 7);
  ASSERT_EQ(table.size(), 7u) << run.report;
  EXPECT_EQ(table[3], "  1      300.00             0.0      0.0010000");
  EXPECT_EQ(table[5], "RMS % Err:                                              9999.00");
}

// Propane at 350 K is a vapour below its vapour pressure (29.7 bar with Peng-Robinson): the
// stages at 20 and 10 bar hold gas only, as the flash at 20 bar says, whether the cell was left
// at 20 bar or at the saturation pressure.
TEST(ExpansionDeck, PropaneBelowItsVapourPressureIsGas) {
  const std::string propane =
      "CHAR P\n"
      "  COMP  MW      Tc K     Pc bar   AF\n"
      "  C3    44.097  369.83   42.48    0.152\n"
      "END\n"
      "MIX FEED 1\n"
      "TEMP 350 K\n";
  const std::string cce =
      "CCE\n"
      "  P     LVF   LMF   GMF\n"
      "  bar\n"
      "  20\n"
      "  10\n"
      "END\n"
      "FLASH 350 K 20 bar\n";
  for (const char* start : {"PRES 20 bar\n", "SATP 350 K\n"}) {
    const DeckRun run(propane + start + cce);
    EXPECT_EQ(run.status, 0) << run.report;
    const std::string heading =
        "          Pres      Liq Vol Frac      Liq Mole Frac      Gas Mole Frac";
    const std::vector<std::string> table = block(run.report, heading, 5);
    ASSERT_EQ(table.size(), 5u) << run.report;
    EXPECT_EQ(table[3], "  1      20.000             0.0               0.0               1.0000")
        << start;
    EXPECT_EQ(table[4], "  2      10.000             0.0               0.0               1.0000")
        << start;
    EXPECT_TRUE(contains(run.report, "\nRel. Moles:      1.0000e+00   0.0000e+00   1.0000e+00\n"))
        << run.report;
  }
}

// The viscosities come from the workspace's viscosity model when their columns exist: the
// liquid's above the gas's, the whole fluid's between them.
TEST(ExpansionDeck, ViscositiesOfTheStage) {
  const DeckRun run(oil +
                    "PRES 100 bar\n"
                    "CCE\n"
                    "  P     VIS   LVIS  GVIS\n"
                    "  bar   cp    cp    cp\n"
                    "  100\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::size_t at = run.report.find("\n  1      100.00");
  ASSERT_NE(at, std::string::npos) << run.report;
  std::istringstream row(run.report.substr(at + 1, run.report.find('\n', at + 1) - at - 1));
  int stage = 0;
  double pressure = 0, whole = 0, liquid = 0, gas = 0;
  ASSERT_TRUE(row >> stage >> pressure >> whole >> liquid >> gas) << run.report;
  EXPECT_GT(gas, 0.0);
  EXPECT_GT(liquid, whole);
  EXPECT_GT(whole, gas);
}

// 55 % carbon dioxide over a live oil (0.12 between carbon dioxide and every hydrocarbon):
// above its bubble point the flash is a negative flash beside a denser liquid rich in carbon
// dioxide, whose split names the oil its vapour by mass density. Every stage above the bubble
// point is the liquid all the same, whatever the policy; every stage below it two phases.
TEST(ExpansionDeck, TheLiquidAboveItsBubblePointBesideACarbonDioxideRichLiquid) {
  const std::string fluid =
      "CHAR FL\n"
      "  COMP  MW        Tc K      Pc bar   AF\n"
      "  CO2\n  C1\n  C2\n  C3\n  N-C4\n  N-C5\n  N-C7\n  N-C10\n  N-C16\n  N-C20\n"
      "  PSH2  520.0     920.0     9.0      1.30\n"
      "  BIPS   CO2\n"
      "  C1     0.12\n  C2     0.12\n  C3     0.12\n  N-C4   0.12\n  N-C5   0.12\n"
      "  N-C7   0.12\n  N-C10  0.12\n  N-C16  0.12\n  N-C20  0.12\n  PSH2   0.12\n"
      "END\nEND\n"
      "MIX FEED 0.55 0.045 0.0225 0.0225 0.018 0.018 0.036 0.063 0.081 0.072 0.072\n";
  const std::string cce =
      "PRES 200 bar\n"
      "CCE\n"
      "  SATP 60 bar\n"
      "  P     LVF   GMF\n"
      "  bar\n"
      "  200\n  150\n  100\n  90\n  80\n  70\n  60\n  50\n  40\n  30\n"
      "END\n";
  for (const char* conditions : {"TEMP 280 K\n", "TEMP 305 K\n", "TEMP 305 K\nSTAB ON\n",
                                 "TEMP 310 K\n"}) {
    SCOPED_TRACE(conditions);
    const DeckRun run(fluid + conditions + cce);
    EXPECT_EQ(run.status, 0) << run.report;
    const std::string bubble = "Calc. Bubble Point Pressure =";
    const std::size_t at = run.report.find(bubble);
    ASSERT_NE(at, std::string::npos) << run.report;
    const double bubblePoint = std::stod(run.report.substr(at + bubble.size()));
    int above = 0, below = 0;
    for (int stage = 1; stage <= 10; ++stage) {
      char start[16];
      std::snprintf(start, sizeof start, "\n%4d  ", stage);
      const std::size_t row = run.report.find(start, at);
      ASSERT_NE(row, std::string::npos) << run.report;
      std::istringstream fields(
          run.report.substr(row + 1, run.report.find('\n', row + 1) - row - 1));
      int number = 0;
      double pressure = 0, liquidVolume = 0, gasMoles = 0;
      ASSERT_TRUE(fields >> number >> pressure >> liquidVolume >> gasMoles) << run.report;
      if (pressure > bubblePoint) {
        ++above;
        EXPECT_EQ(gasMoles, 0.0) << "stage " << stage << " at " << pressure << " bar";
        EXPECT_EQ(liquidVolume, 1.0) << "stage " << stage << " at " << pressure << " bar";
      } else {
        ++below;
        EXPECT_GT(gasMoles, 0.0) << "stage " << stage;
        EXPECT_LT(gasMoles, 1.0) << "stage " << stage;
      }
    }
    EXPECT_GE(above, 3);
    EXPECT_GE(below, 2);
  }
}

}  // namespace
