// FLASH under the default policies, in a fresh cell and after another state: decks over carbon
// dioxide rich fluids with heavy ends, where a split from the feed's first negative trial or
// from the state before can converge on a split of higher Gibbs energy than the minimum. The
// last state must give what the textbook Peng-Robinson of the tests finds (its full
// tangent-plane test and the lowest split of two phases), with the third-phase message exactly
// where that split's phases are unstable.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../eos/GibbsMinimumSweep.h"
#include "LabDeck.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"

using namespace wstest;
using namespace flashtest;

namespace {

// The deck's last FLASH at T, P (after the FLASH lines given) against the textbook minimum: the
// phase count, the lowest split of two and its compositions, and the third-phase message
// exactly where that split is unstable.
void expectTheLowestSplit(const FluidSpec& fluid, const std::string& before, double T, double P) {
  const TextbookEquilibrium ref = textbookEquilibrium(fluid, T, P * bar);
  ASSERT_GE(ref.phases, 2);

  EOSLab lab;
  Streams out;
  out.counts.errorLimit = 1000;
  char last[80];
  std::snprintf(last, sizeof last, "FLASH %.10g K %.10g bar\n", T, P);
  readDeck(lab, deckOf(fluid) + before + last, out.writer);
  ErrorList messages;
  lab.runEvaluation(out.writer, messages, Fitter::finalEvaluation);

  const PVTCell& cell = *lab.cell;
  EXPECT_EQ(cell.phaseState, ref.phases);
  EXPECT_NEAR(cell.vapour.fraction, ref.split.V, 1e-9);
  const Tank& x = *lab.NFL;
  const Tank& y = *lab.NFV;
  for (std::size_t i = 0; i < fluid.z.size(); ++i) {
    EXPECT_NEAR(x.moles[i], ref.split.x[i], 1e-9 * ref.split.x[i] + 1e-15) << "x of " << i;
    EXPECT_NEAR(y.moles[i], ref.split.y[i], 1e-9 * ref.split.y[i] + 1e-15) << "y of " << i;
  }
  const std::string report = out.output.text();
  const int flashes = occurrences(before, "FLASH");
  const std::size_t at = report.find("Flash Calculation " + std::to_string(flashes + 1));
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(occurrences(report.substr(at), "Equilibrium should exhibit at least three phases"),
            ref.phases == 3 ? 1 : 0);
}

std::string flashLine(double T, double P) {
  char line[80];
  std::snprintf(line, sizeof line, "FLASH %.10g K %.10g bar\n", T, P);
  return line;
}

TEST(FlashAfterAnotherState, ReachesTheLowestSplitAndMarksAThirdPhaseAsAFreshCell) {
  struct Case {
    const char* name;
    FluidSpec (*fluid)();
    double Tbefore, Pbefore, T, P;  // K, bar
  };
  // Each second state alone in a deck was right; after the first, its split converged from
  // the first state's K-values on a local minimum (V 0.61559 for 0.49034 at 280.862 K, 0.594008
  // for 0.551760 at 66 bar, 0.0386 for 0.2741 at 281.034 K) and stood unchecked.
  const Case cases[] = {
      {"CO2 80 % and heavy oil, a liquid-liquid-vapour state after a dense one",
       [] { return carbonDioxideHeavyOil(0.10); }, 299.828, 133.4, 280.862, 46.424},
      {"CO2 80 % and heavy oil, two phases below a state of the same temperature",
       [] { return carbonDioxideHeavyOil(0.10); }, 298.103, 74.213, 298.103, 66},
      {"CO2 60 % and live oil, two phases after a cold state at low pressure",
       [] { return carbonDioxideLiveOil(); }, 252.069, 25.1355, 281.034, 66.638},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    expectTheLowestSplit(k.fluid(), flashLine(k.Tbefore, k.Pbefore), k.T, k.P);
  }
}

// Under the default policies the split of a fresh cell is tested as one from another state's
// K-values is, and a split that its test shows unstable is searched further. The cases, from
// the default policies before: a fresh cell's split that was a local minimum (V 0.031 of a
// vapour of carbon dioxide and methane where a liquid rich in carbon dioxide is 0.388 of the
// lowest split, 0.026 RT lower), and another of hydrogen sulphide (V 0.0727 for 0.7199); a
// split from the state before shown unstable that stood unsearched when the search from the
// feed came back with it (V 0.022602 for 0.775777, no third-phase message); the lowest split
// of a fresh cell whose third phase went unreported.
TEST(FlashAtDefaultPolicies, ReachesTheLowestSplitAndMarksAThirdPhaseExactlyWhereOneIs) {
  struct Case {
    const char* name;
    FluidSpec (*fluid)();
    double Tbefore, Pbefore, T, P;  // K, bar; no state before where Tbefore is 0
  };
  const Case cases[] = {
      {"CO2 65 % over an oil, a fresh cell",
       [] { return acidGasOverOil(carbonDioxide, 0.65, 0.12, false); }, 0, 0, 256.087, 39.636},
      {"H2S 50 % over an oil, a fresh cell",
       [] { return acidGasOverOil(hydrogenSulphide, 0.50, 0.09, false); }, 0, 0, 230,
       12.3842299},
      {"less CO2 over an oil, a split from the state before shown unstable",
       leanCarbonDioxideOil, 248.261, 21.938, 232.609, 21.938},
      {"CO2 65 % over an oil at a reservoir temperature, the lowest split of a fresh cell",
       [] { return acidGasOverOil(carbonDioxide, 0.65, 0.12, false); }, 0, 0, 292, 71.8661965},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    expectTheLowestSplit(k.fluid(), k.Tbefore > 0 ? flashLine(k.Tbefore, k.Pbefore) : "", k.T,
                         k.P);
  }
}

}  // namespace
