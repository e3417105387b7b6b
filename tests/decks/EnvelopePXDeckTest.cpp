// The P-X and P-W commands in whole runs: their plot choices and numbering, the messages of an
// envelope that cannot be traced, and the report folder of both built for real by its script
// with zsh, gnuplot and pdflatex (the tools are part of the test environment).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

const std::string oil =
    "CHAR OIL\n"
    "  COMP  MW      Tc K     Pc bar   AF\n"
    "  C1    16.043  190.56   45.99    0.011\n"
    "  C4    58.12   425.12   37.96    0.2002\n"
    "  C10   142.28  617.7    21.1     0.4923\n"
    "END\n"
    "MIX FEED 0.2 0.3 0.5\n"
    "MIX INJ 1 0 0\n"
    "FLASH 400 K 100 bar\n";

std::size_t count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    ++n;
  return n;
}

}  // namespace

// Plot choices in any case and with continuations; P-W accepts the mole-fraction choices; a
// P-X directly followed by another command has no id and the default plot; envelopes are
// numbered in run order.
TEST(EnvelopePXDeck, PlotChoicesAndNumbering) {
  TempDir dir;
  const DeckRun run(dir,
                    "PLOT\nEND\n" + oil +
                        "P-X\n"
                        "P-W\n"
                        "  P_VS_XI\n"
                        "END\n"
                        "P-X\n"
                        "  p_vs_xinj\n"
                        "  P_VS_XFEED\n"
                        "END\n");
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.report.find("Phase Envelope 1: Pressure-Composition Phase Envelope\n"),
            std::string::npos)
      << run.report;
  EXPECT_NE(run.report.find("Phase Envelope 2: Pressure-Composition Phase Envelope\n"),
            std::string::npos);
  EXPECT_NE(run.report.find("Phase Envelope 3: Pressure-Composition Phase Envelope\n"),
            std::string::npos);
  // The critical point lies past the middle: named by the feed fraction on the mole basis; by
  // mass, methane is the lighter share and names it.
  EXPECT_NE(run.report.find("Critical Point: 0.22"), std::string::npos);
  EXPECT_NE(run.report.find(" mole fraction feed, 279."), std::string::npos);
  EXPECT_NE(run.report.find(" mass fraction injectant, 279."), std::string::npos);
  const std::string script = dir.read("out report/gnuplot_file.plt");
  // Envelope 1 the default (column 1), envelope 2 the mole fractions of P-W (column 3),
  // envelope 3 plots 0 and 2 (columns 1 and 2).
  EXPECT_EQ(count(script, "$Env_BP using 1:5"), 2u) << script;
  EXPECT_EQ(count(script, "$Env_BP using 3:5"), 1u);
  EXPECT_EQ(count(script, "$Env_BP using 2:5"), 1u);
  EXPECT_LT(script.find("$Env_BP using 3:5"), script.find("$Env_BP using 2:5"));
  EXPECT_EQ(count(script, "set title \"Pressure-Composition Phase Envelope\""), 3u);
}

// A choice the table does not hold, and a P-X choice inside a P-T block, are words the
// workspace does not know.
TEST(EnvelopePXDeck, UnknownChoices) {
  for (const char* block : {"P-X\n  P_VS_XA\nEND\n", "P-T\n  P_VS_XI\nEND\n"}) {
    const DeckRun run(oil + block);
    const std::string word = std::string(block).find("XA") != std::string::npos ? "P_VS_XA"
                                                                                : "P_VS_XI";
    EXPECT_NE(run.report.find("######  ERROR: Keyword \"" + word +
                              "\" not recognized in current context  ######\n"),
              std::string::npos)
        << run.report;
  }
}

// Butane alone as the injectant, below its critical temperature: the envelope goes through the
// butane's vapour pressure onto the bubble branch and closes without a warning, and its
// cricondenbar is the feed's bubble point, which SATP of the same feed prints.
TEST(EnvelopePXDeck, OneComponentInjectantBelowItsCriticalTemperature) {
  std::string deck = oil;
  deck.replace(deck.find("MIX INJ 1 0 0"), 13, "MIX INJ 0 1 0");
  deck.replace(deck.find("FLASH 400 K"), 11, "FLASH 380 K");
  const DeckRun run(deck + "SATP 380 K\nP-X\nEND\n");
  ASSERT_EQ(run.status, 0) << run.report;
  const std::string head = "One Phase at Temperature = 380 K, Pressure = ";
  const std::size_t at = run.report.find(head, run.report.find("Saturation Pressure Calculation"));
  ASSERT_NE(at, std::string::npos) << run.report;
  const std::size_t from = at + head.size();
  const std::string bubble = run.report.substr(from, run.report.find(':', from) - from);
  EXPECT_NE(run.report.find("Cricondenbar: " + bubble + "\n"), std::string::npos)
      << bubble << "\n" << run.report;
  EXPECT_EQ(run.report.find("incomplete"), std::string::npos) << run.report;
  EXPECT_EQ(repeatedTableRows(run.report), std::vector<std::string>{});
}

// Feed and injectant both far above their cricondentherms: the report is only the warning. An
// empty injectant: only the error of the preparation.
TEST(EnvelopePXDeck, Messages) {
  const DeckRun none(oil + "MIX FEED 1 0 0\nMIX INJ 0.9 0.1 0\nFLASH 600 K 100 bar\nP-X\nEND\n");
  ASSERT_EQ(none.status, 0) << none.report;
  const std::size_t at = none.report.find("Phase Envelope 1: Pressure-Composition Phase Envelope");
  ASSERT_NE(at, std::string::npos) << none.report;
  const std::string after = none.report.substr(at);
  EXPECT_NE(after.find("=====\n\n######  WARNING: Uncertain results from P-X phase envelope "
                       "generation  ######\n"
                       "Problem for keyword \"P-X\" (line 13, column 1, file \"deck.dat\").\n"
                       "A phase envelope could not be generated\n"
                       "because no two-phase mixture could be found.\n"),
            std::string::npos)
      << after;
  EXPECT_EQ(after.find("Temperature:"), std::string::npos);

  std::string withoutInjectant = oil;
  withoutInjectant.erase(withoutInjectant.find("MIX INJ"), 14);
  const DeckRun empty(withoutInjectant + "P-W\nEND\n");
  const std::string text = empty.report.substr(empty.report.find("Phase Envelope 1"));
  EXPECT_NE(text.find("######  FATAL ERROR: Unable to perform phase envelope generation  ######\n"
                      "Problem for keyword \"P-W\" (line 9, column 1, file \"deck.dat\").\n"
                      "The injection stream was empty (or never defined properly).\n"),
            std::string::npos)
      << empty.report;
  EXPECT_EQ(text.find("Temperature:"), std::string::npos);
}

// A P-X and a P-W with logarithmic axes, in IND and EXP modes with LaTeX, build their PDF with
// the real tools, gnuplot without a word.
TEST(EnvelopePXDeck, ReportFolderIsBuiltByItsScript) {
  const RunResult tools = runTool(".", {"sh", "-c", "command -v zsh gnuplot pdflatex timeout"});
  ASSERT_EQ(tools.status, 0) << "zsh, gnuplot and pdflatex are needed";
  for (const char* group : {"IND", "EXP"}) {
    SCOPED_TRACE(group);
    TempDir dir;
    const DeckRun run(dir,
                      std::string("PLOT\n  GROUP ") + group + "\nEND\nLATEX\n" + oil +
                          "P-X\n  P_VS_LOGXI\n  LOGP_VS_LOGXF\n  P_VS_X\nEND\n"
                          "P-W\n  ID \"Oil & methane by mass\"\n  LOGP_VS_LOGW\nEND\n",
                      "Case.out");
    ASSERT_EQ(run.status, 0) << run.report;
    const fs::path folder = dir.path() / "Case Report";
    const RunResult build =
        runTool(dir.path(), {"timeout", "300", (folder / "make_report.command").string()});
    EXPECT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_EQ(build.err.find("gnuplot"), std::string::npos) << build.err;
    EXPECT_EQ(build.out.find("warning: "), std::string::npos) << build.out;
    EXPECT_TRUE(fs::exists(folder / "Case Report.pdf"));
    for (const char* figure : {"Env_001_P_vs_LogXi_1.pdf", "Env_001_LogP_vs_LogXf_1.pdf",
                               "Env_001_P_vs_Xi_1.pdf", "Env_002_LogP_vs_LogWi_1.pdf"})
      EXPECT_TRUE(fs::exists(folder / "Figures" / figure)) << figure;
  }
}
