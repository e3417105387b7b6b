// P-T in whole runs: titles and their numbering, the summary lines, a feed that cannot be
// prepared, the plot choices and ID, the final evaluation of a regression, and the report
// folder built for real by its script with zsh, gnuplot and pdflatex.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

// Without methane the bubble curve leaves the window above the tracing's temperature floor,
// so the envelope is complete and the report has no warning.
const std::string oil = "CHAR OIL\n" + threeComponentTable + "END\nMIX FEED 0.0 0.4 0.6\n";

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

}  // namespace

// Titles numbered in input order, underlined over their whole length; an ID replaces the
// default title, and a second ID wins.
TEST(EnvelopeDeck, TitlesAndSummary) {
  const DeckRun run(oil + "P-T\nEND\nP-T\n  ID \"First\"\n  ID \"My Oil\"\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string first = "Phase Envelope 1: Pressure-Temperature Phase Envelope\n";
  const std::string second = "Phase Envelope 2: My Oil\n";
  EXPECT_NE(run.report.find(first + std::string(first.size() - 1, '=') + "\n\nCricondentherm: "),
            std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find(second + std::string(second.size() - 1, '=') + "\n"),
            std::string::npos);
  EXPECT_EQ(run.report.find("First"), std::string::npos);
  EXPECT_EQ(count(run.report, "Cricondentherm: "), 2);
  // The summary in the units of the cell, a critical point, and no warning.
  const std::size_t at = run.report.find("Cricondentherm: ");
  const std::vector<std::string> summary = lines(run.report.substr(at, 200));
  EXPECT_EQ(summary[0].substr(summary[0].size() - 2), " C") << summary[0];
  EXPECT_EQ(summary[1].rfind("Cricondenbar: ", 0), 0u);
  EXPECT_EQ(summary[1].substr(summary[1].size() - 4), " bar") << summary[1];
  EXPECT_EQ(summary[2].rfind("Critical Point: ", 0), 0u) << summary[2];
  EXPECT_EQ(run.report.find("#####"), std::string::npos);
}

// The bubble curve of a methane-rich oil stays inside the window down to the tracing's
// temperature floor, where it is already below 1 bar: the walk ends there by design, which the
// summary says in a line of its own, without a warning.
TEST(EnvelopeDeck, TemperatureFloorIsNamedInTheSummary) {
  const DeckRun run("CHAR OIL\n" + nineComponentTable +
                    "END\nMIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\nP-T\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::size_t at = run.report.find("Cricondentherm: ");
  ASSERT_NE(at, std::string::npos) << run.report;
  const std::vector<std::string> summary = lines(run.report.substr(at, 300));
  EXPECT_EQ(summary[2].rfind("Critical Point: ", 0), 0u) << summary[2];
  double T = 0, P = 0;
  ASSERT_EQ(std::sscanf(summary[3].c_str(), "Lowest Temperature Traced: %lf C, %lf bar", &T, &P),
            2)
      << summary[3];
  EXPECT_EQ(summary[4], "");
  EXPECT_LT(P, 1);
  // The table ends on that point, the lowest temperature of the table.
  const std::size_t first = run.report.find('\n', run.report.find("-----------", at)) + 1;
  const std::vector<std::string> rows =
      lines(run.report.substr(first, run.report.find("\n\n", first) - first));
  ASSERT_GT(rows.size(), 100u);
  double rowT = 0, rowP = 0;
  ASSERT_EQ(std::sscanf(rows.back().c_str(), "%lf %lf", &rowT, &rowP), 2) << rows.back();
  EXPECT_EQ(rowT, T);
  EXPECT_NEAR(rowP / P, 1, 1e-5);
  for (const std::string& row : rows) EXPECT_GE(std::stod(row), T) << row;
  EXPECT_EQ(run.report.find("#####"), std::string::npos);
  EXPECT_EQ(run.report.find("incomplete"), std::string::npos);
}

// A feed that cannot be prepared: the title, then only the box of the problem.
TEST(EnvelopeDeck, FeedThatCannotBePrepared) {
  const DeckRun run(oil +
                    "CHAR TWO\n"
                    "  COMP  MW      Tc K     Pc bar   AF\n"
                    "  C2    30.07   305.32   48.72    0.0995\n"
                    "  NC4   58.123  425.12   37.96    0.2002\n"
                    "END\n"
                    "P-T\n");
  const std::string title = "Phase Envelope 1: Pressure-Temperature Phase Envelope\n";
  const std::size_t at = run.report.find(title);
  ASSERT_NE(at, std::string::npos) << run.report;
  const std::vector<std::string> after = lines(run.report.substr(at));
  EXPECT_EQ(after[2], "");
  EXPECT_EQ(after[3] + "\n",
            bannerLine("FATAL ERROR: Unable to perform phase envelope generation", '#'));
  EXPECT_EQ(after[4], "Problem for keyword \"P-T\" (line 13, column 1, file \"deck.dat\").");
  EXPECT_EQ(run.report.find("Cricondentherm"), std::string::npos);
  EXPECT_EQ(run.report.find("Sat Pres"), std::string::npos);
}

// P_VS_1/T is P_VS_TI and LOGP_VS_1/T is LOGP_VS_TI; the plot files are named by the choice.
TEST(EnvelopeDeck, PlotChoicesAndTheirNames) {
  std::string scripts[2];
  const char* choices[2] = {"  P_VS_1/T\n  LOGP_VS_1/T\n", "  p_vs_ti\n  LOGP_VS_TI\n"};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    const DeckRun run(dir, "PLOT\n  GROUP IND\nEND\n" + oil + "P-T\n" + choices[i] + "END\n",
                      "Case1.out");
    ASSERT_EQ(run.status, 0) << run.report;
    scripts[i] = dir.read("Case1 Report/gnuplot_file.plt");
  }
  EXPECT_EQ(scripts[0], scripts[1]);
  EXPECT_NE(scripts[0].find("set output \"Figures/Env_001_P_vs_TI_1.pdf\""), std::string::npos)
      << scripts[0];
  EXPECT_NE(scripts[0].find("set output \"Figures/Env_001_LogP_vs_TI_1.pdf\""),
            std::string::npos);
  EXPECT_EQ(scripts[0].find("_P_vs_T_"), std::string::npos);
}

// The envelope report silences warnings below errors, and took with them the warning that its
// report folder could not be made: the run ended with exit status 0 and no plot, without a word.
TEST(EnvelopeDeck, AReportFolderThatCannotBeMadeIsAWarningAndFailsTheRun) {
  struct Case {
    const char* settings;
    const char* kind;
    const char* file;
  } cases[] = {{"PLOT\nEND\n", "plotting", "gnuplot_file.plt"},
               {"PLOT\nEND\nLATEX\n", "LaTeX", "tables.tex"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TempDir dir;
    dir.write("Case1 Report", "a file in the folder's place\n");
    const DeckRun run(dir, c.settings + oil + "P-T\nEND\n", "Case1.out");
    EXPECT_EQ(run.status, 1) << run.report;
    // A warning box, its first line in the banner where that fits.
    const std::string warning = std::string("Could not open ") + c.kind +
                                " file \"Case1 Report/" + c.file + "\"";
    for (const std::string* text : {&run.report, &run.console}) {
      const std::size_t at = text->find(warning);
      ASSERT_NE(at, std::string::npos) << *text;
      const std::string before = text->substr(0, at);
      EXPECT_TRUE(before.ends_with("######  WARNING  ######\n") ||
                  before.ends_with("######  WARNING: "))
          << *text;
    }
    EXPECT_EQ(dir.read("Case1 Report"), "a file in the folder's place\n");
  }
}

// A free variable runs a regression first: the envelope is traced once, in the final
// evaluation, as number 1.
TEST(EnvelopeDeck, TracedOnlyInTheFinalEvaluation) {
  const DeckRun run("VAR X 2 1\n" + oil + "P-T\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.report.find("Regression finished"), std::string::npos) << run.report;
  EXPECT_EQ(count(run.report, "Phase Envelope "), 1);
  EXPECT_NE(run.report.find("Phase Envelope 1: Pressure-Temperature Phase Envelope"),
            std::string::npos);
}

// The report folder of envelope plots in the three group modes, built by its script; the ID
// would run commands if gnuplot, LaTeX or the shell took it as code.
TEST(EnvelopeDeck, ReportFolderIsBuiltByItsScript) {
  const RunResult tools =
      runTool(".", {"sh", "-c", "command -v zsh gnuplot pdflatex pdfinfo timeout"});
  ASSERT_EQ(tools.status, 0) << "zsh, gnuplot, pdflatex and poppler-utils are needed";
  struct Case {
    const char* group;
    const char* figure;
  } cases[] = {{"ALL", "Env_001_P_vs_T_1.pdf"},
               {"EXP", "Env_001_P_vs_T_1.pdf"},
               {"IND", "Env_001_P_vs_T_1.pdf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    TempDir dir;
    const DeckRun run(dir,
                      std::string("PLOT\n  GROUP ") + c.group + "\nEND\nLATEX\n" + oil +
                          "P-T\n  ID \"`touch ran` $A \\ B\"\n  P_VS_T\n  P_VS_1/T\n"
                          "  LOGP_VS_T\n  LOGP_VS_1/T\nEND\n",
                      "Case1.out");
    ASSERT_EQ(run.status, 0) << run.report;
    const fs::path folder = dir.path() / "Case1 Report";
    const fs::path script = folder / "make_report.command";
    ASSERT_TRUE(fs::exists(script));
    const RunResult build = runTool(dir.path(), {"timeout", "300", script.string()});
    EXPECT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_EQ(build.out.find("gnuplot_file.plt\", line"), std::string::npos) << build.out;
    EXPECT_EQ(build.err.find("gnuplot_file.plt\", line"), std::string::npos) << build.err;
    EXPECT_EQ(pdfPages(folder / "Figures" / c.figure), 1);
    for (const char* name : {"Env_001_P_vs_TI_1.pdf", "Env_001_LogP_vs_T_1.pdf",
                             "Env_001_LogP_vs_TI_1.pdf"})
      EXPECT_EQ(pdfPages(folder / "Figures" / name), 1) << name;
    // The characterisation's tables and figures, then the four envelope figures.
    EXPECT_EQ(pdfPages(folder / "Case1 Report.pdf"), 16);
    for (const fs::path& place : {dir.path(), folder, folder / "Figures"})
      EXPECT_FALSE(fs::exists(place / "ran")) << place;
  }
}
