// FLASH after another state under the default policies: decks of two FLASH lines over carbon
// dioxide rich fluids with heavy pseudo-components, where the second split, started from the
// first state's K-values, can converge on a split of higher Gibbs energy than the minimum. The
// second state must give what the textbook Peng-Robinson of the tests finds (its full
// tangent-plane test and the lowest split of two phases), with the third-phase message exactly
// where that split's phases are unstable, as a fresh cell gives it.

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

// The fluid as a deck types it: its component table, its interaction parameters with the first
// component of each pair, and FEED.
std::string deckOf(const FluidSpec& fluid) {
  std::string deck = "CHAR FL\n  COMP  MW       Tc K     Pc bar   AF\n";
  char line[160];
  for (const Compnent& c : fluid.components) {
    std::snprintf(line, sizeof line, "  %-5s %-8.4f %-8.4f %-8.4f %-8.5f\n",
                  c.name.name().c_str(), c.mw, c.tc, c.pc / bar, c.acentric);
    deck += line;
  }
  const std::size_t n = fluid.components.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string rows;
    for (std::size_t j = 0; j < n; ++j)
      if (j > i && fluid.kij[i][j] != 0) {
        std::snprintf(line, sizeof line, "  %-5s %.4f\n",
                      fluid.components[j].name.name().c_str(), fluid.kij[i][j]);
        rows += line;
      }
    if (!rows.empty()) deck += "  BIPS  " + fluid.components[i].name.name() + "\n" + rows;
  }
  deck += "END\nMIX FEED";
  for (const double z : fluid.z) {
    std::snprintf(line, sizeof line, " %.10g", z);
    deck += line;
  }
  return deck + "\n";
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
    const FluidSpec fluid = k.fluid();
    const TextbookEquilibrium ref = textbookEquilibrium(fluid, k.T, k.P * bar);
    ASSERT_GE(ref.phases, 2);

    EOSLab lab;
    Streams out;
    out.counts.errorLimit = 1000;
    char flashes[160];
    std::snprintf(flashes, sizeof flashes, "FLASH %.10g K %.10g bar\nFLASH %.10g K %.10g bar\n",
                  k.Tbefore, k.Pbefore, k.T, k.P);
    readDeck(lab, deckOf(fluid) + flashes, out.writer);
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
    const std::size_t second = report.find("Flash Calculation 2");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(occurrences(report.substr(second), "Equilibrium should exhibit at least three phases"),
              ref.phases == 3 ? 1 : 0);
  }
}

}  // namespace
