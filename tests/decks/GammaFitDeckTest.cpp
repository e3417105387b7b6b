// Gamma fits in whole runs: a regression through the GAMMA target of the verb commands, the
// fits' plots in the report folder (built with the real tools), and the limits of the modifier.
// The heavy end is six fractions of the distribution with shape 1.5, bound and origin 90 and
// average 250 between the lower MWs 90, 120, 150, 190, 250 and 350, computed outside the
// program with a textbook incomplete gamma function.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

// Six fractions with the distribution's MWs and lower MWs (LMW), then the mole amounts of OIL,
// which sum to 1 within rounding; their mole-weighted MW is 250, the AVE the decks give.
const std::string generatedOil =
    "CHAR OIL\n"
    "  COMP  MW                   LMW\n"
    "  C7    107.41470885716305   90\n"
    "  C8    135.14843076517994   120\n"
    "  C9    169.5958561872068    150\n"
    "  C10   218.36283324264687   190\n"
    "  C11   294.2631778695518    250\n"
    "  C12   470.89800777761457   350\n"
    "\n"
    "END\n"
    "MIX OIL 0.095039147014057 0.13391818474305267 0.17229103517532876 0.20712645679647274 "
    "0.2104427293075889 0.18118244696349994\n";

// Each line must match whole, leading blanks included, so a row with text after it does not count.
bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : lines(text))
    if (l == line) return true;
  return false;
}

// The lines of text from the first that equals first, count of them.
std::vector<std::string> linesFrom(const std::string& text, const std::string& first,
                                   std::size_t count) {
  // Only the first line equal to first is used, so callers pass a text cut to the section they
  // mean; fewer than count lines come back when the text ends first, and none when first is
  // absent.
  const std::vector<std::string> all = lines(text);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == first)
      return std::vector<std::string>(all.begin() + static_cast<long>(i),
                                      all.begin() + static_cast<long>(std::min(all.size(), i + count)));
  return {};
}

// std::system gives a wait status, not an exit code: a command ended by a signal maps to 128, so
// it never reads as success.
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

// VAR X starts at 1.2 with bounds 1 and 2, and REP GAMMA SHAPE X puts X in the model's shape
// before each evaluation; the regression row below holds the found 1.5, then 1.2, 1 and 2.
TEST(GammaFitDeck, RegressionOfTheShapeWithPlots) {
  // The model's shape is the regression variable, which must find the generating 1.5; the fit
  // after it recovers the distribution by itself. Both commands keep their numbers (and plot
  // file names) in every evaluation.
  TempDir dir;
  dir.write("deck.dat", generatedOil +
                            "PLOT\n  GROUP IND\nEND\n"
                            "VAR X 1.2 1 2\n"
                            "REP GAMMA SHAPE X\n"
                            "GAMMA\n"
                            "  AVE 250\n"
                            "  BOUND 90 80 100\n"
                            "  MOD OIL C7 AM\n"
                            "    PLOT MOLE\n"
                            "  END\n"
                            "  FIT OIL C7\n"
                            "    PLOT LOGMASS\n"
                            "  END\n"
                            "END\n");
  RunResult run = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string out = dir.read("out.txt");
  EXPECT_TRUE(hasLine(out, "    1          1           X        1.50000e+00    1.20000e+00    "
                           "1.00000e+00    2.00000e+00"))
      << out;

  // The final evaluation's report of the fit.
  const std::vector<std::string> fit = {
      "Gamma Distribution 2: Fit of OIL MWs",
      "====================================",
      "",
      "Shape Parameter (Alpha) ... :    1.50000     Beta Parameter .... :    106.667",
      "Average MW Multiplier ..... :    1.00000     Average Plus MW ... :    250.000",
      "Bounding MW Multiplier .... :    0.83787     Bounding MW ....... :     90.000",
      "Origin MW Multiplier ...... :    1.00000     Origin MW ......... :     90.000"};
  // The fit report opens with distribution 2, after the model's distribution 1; rfind takes the
  // last evaluation's model, so the fit found after it is the final one. Beta is (250 − 90) / 1.5
  // = 106.667, and the bounding multiplier 0.83787 matches 90 / 107.4147 to the printed digits.
  ASSERT_NE(out.rfind("Gamma Distribution 1:"), std::string::npos) << out;
  const std::string last = out.substr(out.rfind("Gamma Distribution 1:"));
  EXPECT_EQ(linesFrom(last, fit[0], fit.size()), fit) << last;
  // C9's row: reported and calculated mole fractions, then mass fractions, lower MW 150 and MW
  // 169.60 twice.
  EXPECT_NE(last.find("\nC9          0.172291    0.172291    0.116879    0.116879     150.00      "
                      "169.60      169.60"),
            std::string::npos)
      << last;

  // The data rows repeat the deck's table: mass is mole fraction times MW over the average 250, so
  // C7 gives 0.095039 × 107.41 / 250 = 0.040834.
  const std::string script = dir.read("out report/gnuplot_file.plt");
  const std::vector<std::string> data = {
      "$Expt << END",
      "#    Lower     Reported   Calculated    Reported     Calculated     Reported     Calculated",
      "#     MW          MW          MW          Moles         Moles         Mass          Mass",
      "# ----------  ----------  ----------  ------------  ------------  ------------  ------------",
      "     90.00      107.41      107.41     9.5039e-02    9.5039e-02    4.0834e-02    4.0834e-02",
      "    120.00      135.15      135.15     1.3392e-01    1.3392e-01    7.2395e-02    7.2395e-02",
      "    150.00      169.60      169.60     1.7229e-01    1.7229e-01    1.1688e-01    1.1688e-01",
      "    190.00      218.36      218.36     2.0713e-01    2.0713e-01    1.8091e-01    1.8091e-01",
      "    250.00      294.26      294.26     2.1044e-01    2.1044e-01    2.4770e-01    2.4770e-01",
      "    350.00      470.90      470.90     1.8118e-01    1.8118e-01    3.4127e-01    3.4127e-01",
      "END",
      ""};
  ASSERT_NE(script.find("Gamma Fit of"), std::string::npos) << script;
  // The model's section lies before "Gamma Fit of" and the fit's from it on, so each linesFrom
  // finds the $Expt block of its own section.
  const std::string model = script.substr(0, script.find("Gamma Fit of"));
  const std::string fitPart = script.substr(script.find("Gamma Fit of"));
  EXPECT_EQ(linesFrom(model, "set title \"Gamma Model of OIL C7+ Moles\"", 2),
            (std::vector<std::string>{"set title \"Gamma Model of OIL C7+ Moles\"", "show title"}));
  EXPECT_EQ(linesFrom(model, "$Expt << END", data.size()), data) << script;
  EXPECT_EQ(linesFrom(fitPart, "$Expt << END", data.size()), data) << script;
  // PLOT MOLE draws columns 2:4 (reported MW, reported moles) and 3:5 (calculated); the figure
  // number 001 follows the order of the plot commands.
  const std::vector<std::string> modelPlot = {
      "set xlabel \"Component Molecular Weight\"",
      "set ylabel \"Component Moles\"",
      "set output \"Figures/Gamma_001_Moles_1.pdf\"",
      "plot [*:*] [*:*] $Expt using 2:4 with points title \"Data\", $Expt using 3:5 with lines "
      "title \"Model\""};
  EXPECT_EQ(linesFrom(model, modelPlot[0], modelPlot.size()), modelPlot) << script;
  // PLOT LOGMASS draws the mass columns 2:6 and 3:7 on a log scale, which is unset again after its
  // plot command.
  const std::vector<std::string> fitPlot = {
      "set xlabel \"Component Molecular Weight\"",
      "set ylabel \"Component Mass\"",
      "set logscale y",
      "set output \"Figures/Gamma_002_LogMass_1.pdf\"",
      "plot [*:*] [*:*] $Expt using 2:6 with points title \"Data\", $Expt using 3:7 with lines "
      "title \"Model\"",
      "unset logscale y"};
  EXPECT_EQ(linesFrom(fitPart, fitPlot[0], fitPlot.size()), fitPlot) << script;

  // The plots build with gnuplot through the folder's own script.
  ASSERT_EQ(shell("command -v zsh gnuplot >/dev/null 2>&1"), 0) << "zsh and gnuplot are needed";
  const std::filesystem::path folder = dir.path() / "out report";
  // DISPLAY is removed and input comes from /dev/null so nothing waits on a screen or a prompt,
  // and timeout caps the build at 300 seconds; the build's status is not checked, the two PDFs
  // are.
  shell("cd '" + folder.string() + "' && env -u DISPLAY timeout 300 ./make_report.command "
        "</dev/null >build.log 2>&1");
  EXPECT_TRUE(std::filesystem::exists(folder / "Figures" / "Gamma_001_Moles_1.pdf"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Figures" / "Gamma_002_LogMass_1.pdf"));
}

// A shape of 10000 is over its limit, so it is reset to 1000 with one warning and the run still
// ends with status 0; the other values in the report are the ones an untouched block prints.
TEST(GammaFitDeck, ShapeMultipliedPastItsLimit) {
  TempDir dir;
  dir.write("deck.dat", "MUL GAMMA SHAPE 10000\nGAMMA\n  SPLIT C7\nEND\n");
  RunResult run = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  EXPECT_EQ(run.status, 0);
  // maskSeconds hides the timing so the whole report can be compared exactly.
  EXPECT_EQ(maskSeconds(dir.read("out.txt")),
            startOfRun() + bannerLine("NOTE: Now reading file \"deck.dat\"", '=') + "\n" +
                bannerLine("UPDATE: Multiplying Gamma SHAPE by 10000", '*') + "\n" +
                bannerLine("WARNING: Illegal modification of Gamma shape", '#') +
                "Problem for keyword \"MUL\" (line 1, column 1, file \"deck.dat\").\n"
                "The parameter went out of bounds and was reset to 1000.\n\n\n"
                "Gamma Parameters (for splitting C7 and heavier into C7 and heavier)\n"
                "===================================================================\n\n"
                "Shape:  1000,  Average:  1,  Bound:  0.95,  Origin:  1\n\n" +
                abnormalEnd("Execution terminating normally, but with warnings",
                            "Total abnormalities: 1 warning, 0 errors."));
}

// SIZE is no Gamma parameter, and the error stops the run; column 11 is where SIZE starts in "MUL
// GAMMA SIZE 2".
TEST(GammaFitDeck, UnknownGammaParameterStopsTheRun) {
  TempDir dir;
  dir.write("deck.dat", "MUL GAMMA SIZE 2\n");
  RunResult run = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(dir.read("out.txt").find(
                bannerLine("ERROR: Keyword \"SIZE\" not recognized in current context", '#') +
                "Problem detected at column 11 of line 1 of the file \"deck.dat\".\n"),
            std::string::npos);
}

TEST(GammaFitDeck, ConservationSwitchTakesEffectWhereItStands) {
  // Half a mole of C1 and half a mole of C7+ (MW 260) converted over a gamma split whose average
  // is 250: conserving moles the heavy end weighs 0.5 x 250 = 125, conserving mass it holds
  // 130 / 250 = 0.52 moles. The conversion before CONS MASS conserves moles.
  TempDir dir;
  dir.write("deck.dat",
            "CHAR A\n  COMP  MW\n  C1    16.043\n  C7+   260\n\nEND\n"
            "MIX FA 0.5 0.5\n"
            "CHAR B\n  COMP  MW       LMW\n  C1    16.043\n"
            "  C7    107.41470885716305   90\n  C8    135.14843076517994   120\n"
            "  C9    169.5958561872068    150\n  C10   218.36283324264687   190\n"
            "  C11   294.2631778695518    250\n  C12   470.89800777761457   350\n\nEND\n"
            "GAMMA\n  SPLIT C7+ C7\n  SHAPE 1.5\n  AVE 250\n  BOUND 90\nEND\n"
            "MIX M 1 FA\n"
            "CONS MASS\n"
            "MIX K 1 FA\n");
  RunResult run = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string out = dir.read("out.txt");
  // Each mixture's table is taken from its heading up to the first three newlines, so the Totals
  // row checked is its own and not the other mixture's.
  const std::string m = out.substr(out.find("Mixture \"M\" Compositions"));
  const std::string k = out.substr(out.find("Mixture \"K\" Compositions"));
  // Conserving moles: 0.5 × 16.043 + 0.5 × 250 = 133.0215 in the third total, with 1 mole.
  EXPECT_TRUE(hasLine(m.substr(0, m.find("\n\n\n")),
                      "Totals:         1.000000       1.000000       133.0215       1.000000"))
      << m;
  // Conserving mass: 0.5 + 0.52 = 1.02 moles, and 8.0215 + 130 = 138.0215.
  EXPECT_TRUE(hasLine(k.substr(0, k.find("\n\n\n")),
                      "Totals:         1.020000       1.000000       138.0215       1.000000"))
      << k;
}
