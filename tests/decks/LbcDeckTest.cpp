// The LBC command in whole runs: its note, and the warning for coefficients that let viscosity
// fall as density rises.
#include <gtest/gtest.h>

#include <string>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

const std::string readingNote = bannerLine("NOTE: Now reading file \"deck.dat\"", '=');

}  // namespace

TEST(LbcDeck, StandardAndModifiedCoefficients) {
  DeckRun run(
      "LBC\nEND\n"
      "LBC\n  P1 -0.02\n  F0\nEND\n"
      "LBC\n  STANDARD\nEND\n");
  EXPECT_EQ(run.status, 0) << run.console;
  const std::string standard =
      bannerLine("NOTE: Standard LBC correlation now used for viscosities", '=') +
      "P0 = 0.1023, P1 = 0.023364, P2 = 0.058533, P3 = -0.040758, P4 = 0.0093324, F0 = 0.1\n";
  const std::string modified =
      bannerLine("NOTE: Modified LBC correlation now used for viscosities", '=') +
      "P0 = 0.1023, P1 = -0.02, P2 = 0.058533, P3 = -0.040758, P4 = 0.0093324, F0 = 0.1\n";
  const std::string warning =
      bannerLine("WARNING: Physically inconsistent viscosities may be predicted", '#') +
      "With its current parameters, the modified LBC viscosity correlation is not a\n"
      "monotonically increasing function of reduced density.\n";
  EXPECT_EQ(run.report, startOfRun() + readingNote + "\n" + standard + "\n" + modified + "\n" +
                            warning + "\n" + standard +
                            abnormalEnd("Execution terminating normally, but with warnings",
                                        "Total abnormalities: 1 warning, 0 errors."));
  // The warning also reaches the console; the notes do not.
  EXPECT_NE(run.console.find(warning), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("LBC correlation now used"), std::string::npos) << run.console;
}

// A coefficient changed by a verb is checked as the LBC command checks its own: one that lets
// viscosity fall with density, or takes it below the dilute-gas viscosity (F0 above P0 makes
// every viscosity of low density negative), gets the WARNING either way.
TEST(LbcDeck, EveryCoefficientChangeIsChecked) {
  const std::string monotonic =
      bannerLine("WARNING: Physically inconsistent viscosities may be predicted", '#') +
      "With its current parameters, the modified LBC viscosity correlation is not a\n"
      "monotonically increasing function of reduced density.\n";
  const std::string diluteGas =
      bannerLine("WARNING: Physically inconsistent viscosities may be predicted", '#') +
      "With its current parameters, the modified LBC viscosity correlation predicts\n"
      "viscosities below the dilute-gas viscosity (possibly negative).\n";
  struct Case {
    const char* deck;
    const std::string* warning;  // null: none
  };
  for (const Case& c : {Case{"MUL LBC F0 2\n", &diluteGas},
                        Case{"LBC\n  F0 0.2\nEND\n", &diluteGas},
                        Case{"REP LBC P0 0.05\n", &diluteGas},
                        Case{"REP LBC P1 -0.01\n", &monotonic},
                        Case{"LBC\n  P1 -0.01\nEND\n", &monotonic},
                        Case{"MUL LBC P0 2\n", nullptr},
                        Case{"MUL LBC F0 2\nMUL LBC P0 2\n", &diluteGas}}) {
    SCOPED_TRACE(c.deck);
    DeckRun run(c.deck);
    EXPECT_EQ(run.status, 0) << run.console;
    if (!c.warning) {
      EXPECT_EQ(run.report.find("WARNING"), std::string::npos) << run.report;
      continue;
    }
    EXPECT_NE(run.report.find(*c.warning), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("Total abnormalities: 1 warning, 0 errors."), std::string::npos)
        << run.report;
  }
}
