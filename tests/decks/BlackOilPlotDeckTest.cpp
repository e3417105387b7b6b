// The black-oil plots in whole runs: the report folder built for real by its script with gnuplot
// and pdflatex, with a table of oils alone between two full ones; the plot lines; the figure
// names of the group modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

// Seconds given to timeout for the report's build script; a build that runs longer is stopped, and
// its nonzero status fails the check after it.
const char* const buildTimeLimit = "120";

// Copies the example deck from the source tree into a temporary folder and returns its text up to
// the newline before its first BLACK block, so each test can append BLACK blocks of its own to the
// same fluid and train.
std::string exampleFluid() {
  TempDir source;
  fs::copy_file(testSourceDir() / ".." / "examples" / "black_oil_tables.dat",
                source.path() / "example.dat");
  const std::string text = source.read("example.dat");
  return text.substr(0, text.find("\nBLACK\n") + 1);
}

// The id is quoted, so an id with a space such as "Oils alone" stays one value. PLOT puts the
// table's figures into the report's gnuplot script.
std::string black(const std::string& id, const std::string& collector) {
  return "BLACK\n  ID '" + id + "'\n  COLL " + collector +
         "\n  PROC TRAIN\n  PRES psia 1000 3000 5000\n  PLOT\nEND\n";
}

// Oils alone: the reservoir fluid above its bubble point and the liquids below it.
const std::string oilsAlone =
    "PRES 4000 psia\nCOLL LIQ\n  EQL\nEND\nPRES 2000 psia\nCOLL LIQ\n  EQL\nEND\n";

// Overlapping hits count, because each search restarts one character past the last hit: "aaa"
// holds "aa" twice.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Returns -1 when pdfinfo fails or prints no "Pages:" line, so a missing PDF fails any check
// against a page count.
int pages(const fs::path& pdf) {
  const RunResult info = runTool(".", {"pdfinfo", pdf.string()});
  const std::size_t at = info.out.find("Pages:");
  if (info.status != 0 || at == std::string::npos) return -1;
  return std::stoi(info.out.substr(at + 6));
}

TEST(BlackOilPlotDeck, TheReportFolderIsBuiltWithATableOfOilsAlone) {
  // command -v exits nonzero when any one of the named tools is absent.
  const RunResult tools =
      runTool(".", {"sh", "-c", "command -v zsh gnuplot pdflatex pdfinfo timeout"});
  ASSERT_EQ(tools.status, 0) << "zsh, gnuplot, pdflatex and poppler-utils are needed";
  TempDir dir;
  // The tables are numbered in deck order, so the LIQ-only table is BOT_002 and the one after it
  // is BOT_003.
  const DeckRun run(dir,
                    "PLOT\nEND\nLATEX\n" + exampleFluid() + black("Full", "OILS") + oilsAlone +
                        black("Oils alone", "LIQ") + black("Later", "OILS"),
                    "Case1.out");
  ASSERT_EQ(run.status, 0) << run.report;
  const fs::path folder = dir.path() / "Case1 Report";
  const std::string script = dir.read((folder / "gnuplot_file.plt").string());
  const std::string figures = dir.read((folder / "figures.tex").string());
  // The oils-alone table has no gas curve: no Rv or 1/Bg plot, no gas curve in the others.
  EXPECT_EQ(script.find("BOT_002_Rv_vs_P"), std::string::npos);
  EXPECT_EQ(script.find("BOT_002_Bgi_vs_P"), std::string::npos);
  EXPECT_EQ(figures.find("BOT_002_Rv_vs_P"), std::string::npos);
  EXPECT_NE(script.find("set output \"Figures/BOT_002_R_vs_P_1.pdf\"\n"
                        "set xlabel \"Saturation Pressure (psia)\"\n"
                        "set ylabel \"Rs and 1/Rv (sm3/stm3)\"\nset logscale y\n"
                        "plot [*:*] [*:*]  \\\n     $BOT_BP using 1:4 with lines title \"Rs\"\n"),
            std::string::npos)
      << script;
  // Each full table has 7 figures and the oils-alone table has 5, since it lacks the Rv and 1/Bg
  // plots.
  EXPECT_EQ(count(figures, "\\newfig{"), 7 + 5 + 7);

  const RunResult build =
      runTool(dir.path(), {"timeout", buildTimeLimit, (folder / "make_report.command").string()});
  EXPECT_EQ(build.status, 0) << build.out << build.err;
  // These are gnuplot messages; "line " catches the line references in its error reports.
  for (const char* failure : {"x range is invalid", "all points y value undefined", "line "})
    EXPECT_EQ(build.err.find(failure), std::string::npos) << build.err;
  // Every figure line's plot exists and is one page, the later table's too.
  std::istringstream lines(figures);
  std::string line;
  int figuresFound = 0;
  // On each line, the text between the first '{' and the first '}' is read as a figure path
  // relative to the folder. Lines without both braces are skipped.
  while (std::getline(lines, line)) {
    const std::size_t open = line.find('{'), close = line.find('}');
    if (open == std::string::npos || close == std::string::npos) continue;
    const fs::path pdf = folder / (line.substr(open + 1, close - open - 1) + ".pdf");
    EXPECT_EQ(pages(pdf), 1) << pdf;
    ++figuresFound;
  }
  EXPECT_EQ(figuresFound, 19);
  EXPECT_TRUE(fs::exists(folder / "Figures" / "BOT_003_R_vs_P_1.pdf"));
  // The 13 pages of the characterisation's tables, then the 19 figures two a page.
  EXPECT_EQ(pages(folder / "Case1 Report.pdf"), 13 + 10);
}

TEST(BlackOilPlotDeck, PlotLinesAndGroupModes) {
  struct Case {
    const char* settings;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // With IND each quantity of each table gets its own file, named by table number and quantity.
  // With EXP each table gets a single file, so no "_Rs_vs_P" name appears.
  const Case cases[] = {
      {"PLOT\n  GROUP IND\nEND\n",
       {"set output \"Figures/BOT_001_Rs_vs_P_1.pdf\"",
        "set output \"Figures/BOT_002_Rs_vs_P_1.pdf\"",
        "plot [*:*] [*:*] $BOT_BP using 1:4 with lines linetype 2 notitle\n",
        "set ylabel \"Rv (stm3/sm3)\"\nset logscale y\n"
        "plot [*:*] [*:*] $BOT_DP using 1:4 with lines linetype 2 notitle\nunset logscale y\n",
        "     $BOT_BP using 1:2 with points title \"Oil, EOS\",",
        "     $BOT_DP using 1:2 with points title \"Gas, EOS\",",
        "     $BOT_DP using 1:(1/$4) with lines title \"1/Rv\",",
        "\nset title \"Full\"\nshow title\n"},
       {"set output \"Figures/BOT_001.pdf\""}},
      {"PLOT\n  GROUP EXP\nEND\n",
       {"set output \"Figures/BOT_001.pdf\"\n", "set output \"Figures/BOT_002.pdf\"\n",
        "END\nset xlabel \"Saturation Pressure (psia)\"\n"},
       {"_Rs_vs_P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    TempDir dir;
    const DeckRun run(dir,
                      c.settings + exampleFluid() + black("Full", "OILS") + black("Again", "OILS"),
                      "Case1.out");
    ASSERT_EQ(run.status, 0) << run.report;
    const std::string script = dir.read("Case1 Report/gnuplot_file.plt");
    for (const std::string& part : c.present)
      EXPECT_NE(script.find(part), std::string::npos) << part << "\n" << script;
    for (const std::string& part : c.absent)
      EXPECT_EQ(script.find(part), std::string::npos) << part;
    // Each table writes its bubble-point data block once, so the two tables give exactly two.
    EXPECT_EQ(count(script, "$BOT_BP << END"), 2);
    // These decks have no LATEX block, unlike the first test's deck, and no figures.tex is
    // expected.
    EXPECT_FALSE(fs::exists(dir.path() / "Case1 Report" / "figures.tex"));
  }
}

}  // namespace
