// The single calculations in whole runs: what the cell keeps for the next command, the report
// of a search that finds nothing, the point counts of the scans, numbering and keyword forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// The line after the first occurrence of the heading (and its rule and blank line).
std::string conditionsAfter(const std::string& report, const std::string& heading) {
  const std::vector<std::string> all = lines(report);
  for (std::size_t i = 0; i + 3 < all.size(); ++i)
    if (all[i] == heading) return all[i + 3];
  return {};
}

std::size_t count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++n;
  return n;
}

const std::string oil = "CHAR OIL\n" + threeComponentTable + "END\nMIX FEED 0.5 0.2 0.3\n";

}  // namespace

// A FLASH without arguments flashes at the pressure SATP found; after TCRIT at the
// pseudo-critical temperature it found.
TEST(CalculationDeck, LaterCommandsStartFromTheCell) {
  const DeckRun run(oil +
                    "SATP 350 K\n"
                    "FLASH\n"
                    "TCRIT\n"
                    "FLASH 3000 psia\n");
  EXPECT_EQ(run.status, 0);
  const std::string sat = conditionsAfter(run.report, "Saturation Pressure Calculation 1");
  ASSERT_EQ(sat.rfind("One Phase at Temperature = 350 K, Pressure = ", 0), 0u) << sat;
  const std::string pressure = sat.substr(sat.find("Pressure = "));
  EXPECT_EQ(conditionsAfter(run.report, "Flash Calculation 1").find(pressure),
            conditionsAfter(run.report, "Flash Calculation 1").size() - pressure.size());
  const std::string second = conditionsAfter(run.report, "Flash Calculation 2");
  EXPECT_EQ(second.find("350 K"), std::string::npos) << second;
  EXPECT_NE(second.find(", Pressure = 3000 psia:"), std::string::npos) << second;
}

// A gas far above its cricondentherm: each search reports why it found nothing, and the
// report still prints.
TEST(CalculationDeck, NoSaturationPoint) {
  const DeckRun run(
      "CHAR GAS\n"
      "  COMP  MW      Tc K     Pc bar   AF\n"
      "  C1    16.043  190.56   45.99    0.011\n"
      "  C2    30.07   305.32   48.72    0.0995\n"
      "END\n"
      "MIX FEED 0.95 0.05\n"
      "SATP 400 K\n"
      "DEWPOINT\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.report.find("######  WARNING  ######\n"
                            "Uncertain results from saturation pressure calculation 1.\n"
                            "Problem for keyword \"SATP\" (line 7, column 1, file \"deck.dat\").\n"
                            "A saturation pressure (if one exists) could not be found\n"
                            "because no two-phase pressure could be found.\n"),
            std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find("######  WARNING: Uncertain results from dew-point pressure "
                            "calculation 1  ######\n"
                            "Problem for keyword \"DEWPOINT\" (line 8, column 1, file "
                            "\"deck.dat\").\n"
                            "A dew-point pressure (if one exists) could not be found\n"
                            "because no two-phase pressure could be found.\n"),
            std::string::npos)
      << run.report;
  EXPECT_EQ(count(run.report, "One Phase at Temperature = 400 K"), 2u);
}

// Methane alone at 250 K, above its critical temperature, has no saturation point: each
// search ends as it does for a mixture without one, with the same message at the same place
// (VAPP, which has no mixture counterpart, with its own), and no pressure is shown as found.
TEST(CalculationDeck, NoSaturationPointOfOneComponent) {
  const std::string gas = "CHAR GAS\n"
                          "  COMP  MW      Tc K     Pc bar   AF\n"
                          "  C1    16.043  190.56   45.99    0.011\n"
                          "  N2    28.014  126.2    33.98    0.0377\n"
                          "END\n";
  const std::string searches = "PRES 50 bar\nSATP 250 K\nPRES 50 bar\nDEWP\n"
                               "PRES 50 bar\nVAPP\nPRES 50 bar\nCONP\n";
  const DeckRun pure(gas + "MIX FEED 1 0\n" + searches);
  const DeckRun mixture(gas + "MIX FEED 0.5 0.5\n" + searches);
  EXPECT_EQ(pure.status, 0);
  auto problem = [](const std::string& report, const std::string& heading) {
    const std::size_t at = report.find(heading);
    const std::size_t from = report.find("Problem for keyword", at);
    const std::size_t to = report.find(".\n\n", from);
    if (at == std::string::npos || from == std::string::npos) return std::string();
    return report.substr(report.find('\n', from) + 1, to - report.find('\n', from));
  };
  for (const char* heading : {"Saturation Pressure Calculation 1",
                              "Dew-Point Pressure Calculation 1",
                              "Convergence Pressure Calculation 1"}) {
    SCOPED_TRACE(heading);
    EXPECT_FALSE(problem(pure.report, heading).empty()) << pure.report;
    EXPECT_EQ(problem(pure.report, heading), problem(mixture.report, heading));
  }
  EXPECT_EQ(problem(pure.report, "Vapor Pressure Calculation 1"),
            "A vapor pressure (if one exists) could not be found\n"
            "because no two-phase pressure could be found.")
      << pure.report;
  EXPECT_EQ(count(pure.report, "One Phase at Temperature = 250 K"), 4u);
  EXPECT_EQ(count(pure.report, "Two Phases"), 0u);
}

// GIBB 0 scans one point after the reader's warning, GIBB 20000 scans 10000, GIBB alone 100.
TEST(CalculationDeck, ScanPointCounts) {
  const DeckRun run(oil +
                    "MIX INJ 0.3 0.4 0.3\n"
                    "FLASH 350 K 100 bar\n"
                    "GIBB 0\n"
                    "GIBB 20000\n"
                    "GIBBS\n"
                    "TANGENT 10\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.report.find("######  WARNING: Input value too small  ######"), std::string::npos);
  EXPECT_NE(run.report.find("######  WARNING: Input value too large  ######"), std::string::npos);
  // Stage rows between each heading and the next blank line.
  auto rows = [&](const std::string& heading) {
    const std::vector<std::string> all = lines(run.report);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == heading) {
        std::size_t j = i + 3;
        if (all[j].find("Stg") != std::string::npos) ++j;
        std::size_t n = 0;
        while (j < all.size() && !all[j].empty()) ++n, ++j;
        return n;
      }
    return std::size_t(0);
  };
  // Every component of the injectant within a factor of 3 of the feed's: eL = eH = 0.4995,
  // a = b = int(0.4995 N), rL = rH = round(0.4995 N), and 2b + m + 3 + a rows, m = N + a - 2 rL.
  auto expected = [](int N) {
    const int a = static_cast<int>(0.4995 * N), r = static_cast<int>(0.4995 * N + 0.5);
    const int m = N + a - 2 * r;
    return static_cast<std::size_t>(2 * a + m + 3 + a);
  };
  EXPECT_EQ(rows("Gibbs Energy Calculation 1"), expected(1));
  EXPECT_EQ(rows("Gibbs Energy Calculation 2"), expected(10000));
  EXPECT_EQ(rows("Gibbs Energy Calculation 3"), expected(100));
  EXPECT_EQ(rows("Tangent Distance Calculation 1"), 11u);
}

// Numbering per kind, and the continuations every keyword accepts.
TEST(CalculationDeck, NumberingAndKeywordForms) {
  const DeckRun run(oil +
                    "SATPRES 350 K\n"
                    "FLASH\n"
                    "PSATURATION\n"
                    "BUBPOINT\n"
                    "PBUB\n"
                    "DEWPOINT\n"
                    "PDEW\n"
                    "VAPPRES\n"
                    "VAPR\n"
                    "CONPRES 300 K\n"
                    "TCRITICAL\n"
                    "TCAVE\n"
                    "FLASH 1000 psia\n");
  EXPECT_EQ(run.status, 0);
  for (const char* heading :
       {"Saturation Pressure Calculation 1", "Saturation Pressure Calculation 4",
        "Dew-Point Pressure Calculation 2", "Vapor Pressure Calculation 2",
        "Convergence Pressure Calculation 1", "Flash Calculation 2"})
    EXPECT_NE(run.report.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  EXPECT_EQ(run.report.find("Saturation Pressure Calculation 5"), std::string::npos);
  // TCAV: sum z Tc^2/Pc over sum z Tc/Pc = 513.17629 K by hand.
  EXPECT_NE(conditionsAfter(run.report, "Flash Calculation 2")
                .find(" at Temperature = 513.176 K, Pressure = 1000 psia:"),
            std::string::npos)
      << conditionsAfter(run.report, "Flash Calculation 2");
  EXPECT_EQ(run.report.find("not recognized"), std::string::npos);
}
