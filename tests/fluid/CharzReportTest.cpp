// Characterisation reports: the text section and the LaTeX BIP table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Writer.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "input/InputHarness.h"
#include "report/PlotSettings.h"
#include "support/SampleFluids.h"
#include "support/DeckRun.h"

namespace {

// Adds nothing to Charz_User; reportOf drives the whole command cycle through this owner.
struct Owner : Charz_User {};

// The steps run in a fixed order: read the deck's commands, reset the owner, reset the commands,
// then execute them. The result is everything the input's writer captured, so a test sees the full
// report text.
std::string reportOf(const std::string& deck) {
  inputtest::Input input(deck);
  Owner owner;
  // immediate is cleared before any command is read, so the commands here run only in the execute
  // step at the end.
  owner.immediate = false;
  owner.readCommands(*input.reader);
  owner.reset();
  owner.resetCommands(input.writer);
  owner.executeCommands(input.writer);
  return input.outputText.str();
}

// The lines of text from the one equal to first, count of them.
std::vector<std::string> linesFrom(const std::string& text, const std::string& first, std::size_t count) {
  // Returns up to count lines, starting at the first line exactly equal to first, and fewer if the
  // text ends. With lines {a, b, c}, first "b" and count 5 it returns {b, c}. With no matching
  // line it returns an empty vector, so the comparison in the test fails and prints the whole
  // output.
  std::vector<std::string> all = mlvtest::lines(text);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == first)
      return std::vector<std::string>(all.begin() + static_cast<long>(i),
                                      all.begin() + static_cast<long>(std::min(all.size(), i + count)));
  return {};
}

// Builds n components named K0 to K(n-1) and sets every pair, the diagonal included, to 0.0. The
// BIP matrix therefore exists and every entry is set, and a test changes only the pairs it cares
// about.
Charzation named(int n, const std::string& prefix = "K") {
  Charzation c("BIG", n);
  for (int i = 0; i < n; ++i) {
    Compnent k;
    k.name.assign(prefix + std::to_string(i));
    c.addComponent(k);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) c.setBIP(i, j, 0.0);
  return c;
}

// Sends the table into an in-memory stream through OutFile and OutputSet. written receives
// writeBIPTable's result, and the text is returned even when nothing was written.
std::string latexOf(const Charzation& c, bool& written) {
  std::ostringstream text;
  OutFile file{text.rdbuf()};
  OutputSet out(&file);
  written = c.writeBIPTable(out, "Binary Interaction Parameters for Characterization");
  return text.str();
}

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // Each search restarts one character past the last hit, so overlapping matches are all counted.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(CharzReport, TitleEquationAndBIPMatrix) {
  // The BIPS block gives only the upper triangle; the expected matrix below is full and symmetric.
  const std::string out = reportOf(
      "CHAR OIL\n" + mlvtest::threeComponentTable +
      "  BIPS  C1      C3       NC10\n"
      "  C1            0.01     -0.012\n"
      "  C3                     0.02\n"
      "END\n");
  // The underline is as long as the title: "Fluid Characterization" is 22 characters, and the
  // space and "\"OIL\"" add 6, giving 28.
  const std::vector<std::string> head = {"Fluid Characterization \"OIL\"",
                                         std::string(28, '='), "",
                                         "EOS: Peng-Robinson (1979)", "", "Critical Properties:"};
  EXPECT_EQ(linesFrom(out, head[0], head.size()), head) << out;
  // Set values print with five decimals, and negative ones in the same width. The diagonal prints
  // as "0.0", padded to the column width.
  const std::vector<std::string> bips = {
      "Binary Interaction Parameters:",
      "",
      "                C1        C3       NC10",
      "            --------- --------- ---------",
      "C1           0.0       0.01000  -0.01200",
      "C3           0.01000   0.0       0.02000",
      "NC10        -0.01200   0.02000   0.0    "};
  EXPECT_EQ(linesFrom(out, bips[0], bips.size()), bips) << out;
}

TEST(CharzReport, UnnamedCharacterizationWithViscosityTemperature) {
  const std::string out = reportOf(
      "CHAR\n"
      "  COMP  MW      Visc cp\n"
      "  C7    96      0.5\n"
      "\n"
      "END\n");
  // With no name the title is the bare 22-character text, with an underline to match. The Visc
  // column in the deck adds the viscosity temperature line.
  const std::vector<std::string> head = {"Fluid Characterization", std::string(22, '='), "",
                                         "EOS: Peng-Robinson (1979)", "Viscosity Temperature: 60 F"};
  EXPECT_EQ(linesFrom(out, head[0], head.size()), head) << out;
}

TEST(CharzReport, LaTeXBIPTableIsSplitByColumnsAndPages) {
  {
    Charzation c = named(11);
    // Pairs (9,10) and (1,0) are the only nonzero entries; the rest stay at the 0.0 set by named.
    c.setBIP(9, 10, 0.05);
    c.setBIP(1, 0, -0.012);
    bool written = false;
    const std::string tex = latexOf(c, written);
    ASSERT_TRUE(written);
    // Columns 0 to 9 in two groups of five; the second group's rows start at K6.
    EXPECT_EQ(occurrences(tex, "\\begin{tabular}{lccccc}\n"), 2) << tex;
    EXPECT_EQ(occurrences(tex, "\\ContinuedFloat*\n"), 1);
    EXPECT_EQ(occurrences(tex, "\\caption[]{Binary Interaction Parameters for Characterization (cont.)}\n"), 1);
    EXPECT_NE(tex.find("\\label{tab:BIPS_"), std::string::npos);
    // The second group's header begins at K5, and its first row is K6, the row just below that
    // column.
    EXPECT_NE(tex.find("\\toprule\n\t& \\textbf{;K5}\t& \\textbf{;K6}"), std::string::npos) << tex;
    // In these expectations, nonnegative values carry a ";" prefix and the negative one at K1
    // carries "\m".
    EXPECT_NE(tex.find("\\midrule\n\\textbf{K6}\t& ;0.00000\t&\t&\t&\t&\t\\tabularnewline\n"),
              std::string::npos)
        << tex;
    EXPECT_NE(tex.find("\\textbf{K1}\t& \\m0.01200\t&\t&\t&\t&\t\\tabularnewline\n"), std::string::npos)
        << tex;
    // K10 is the last row in the second group: columns K5 to K9, with the 0.05 from pair (9,10) in
    // the last one.
    EXPECT_NE(tex.find("\\textbf{K10}\t& ;0.00000\t& ;0.00000\t& ;0.00000\t& ;0.00000\t& ;0.05000\t\\tabularnewline"),
              std::string::npos)
        << tex;
  }
  {
    // 100 rows below one column on A4 paper: parts of 34, 34 and 32 rows.
    plotSettings.paper = PlotSettings::paperA4;
    // 101 components give 100 rows below column K0.
    Charzation c = named(101);
    c.setBIP(1, 0, 0.1);
    bool written = false;
    const std::string tex = latexOf(c, written);
    EXPECT_EQ(occurrences(tex, "\\starttable"), 3);
    const std::vector<std::string> lines = mlvtest::lines(tex);
    std::vector<int> rowsPerPart;
    // Every "\midrule" opens a new part. Each line that starts with "\textbf{" is counted as a
    // row; header cells start with a tab and so are not counted.
    for (const std::string& line : lines) {
      if (line == "\\midrule") rowsPerPart.push_back(0);
      else if (line.rfind("\\textbf{", 0) == 0) ++rowsPerPart.back();
    }
    EXPECT_EQ(rowsPerPart, (std::vector<int>{34, 34, 32}));
  }
  {
    // All off-diagonal entries are zero, so the table is skipped.
    Charzation zeros = named(4);
    // written starts true, so the false checked below must come from the call.
    bool written = true;
    EXPECT_TRUE(latexOf(zeros, written).empty());
    EXPECT_FALSE(written);
    // One component has no pair at all, so no table is written either.
    Charzation single = named(1);
    latexOf(single, written);
    EXPECT_FALSE(written);
  }
}
