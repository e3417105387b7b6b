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
