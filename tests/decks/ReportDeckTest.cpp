// The plot and LaTeX settings commands in whole runs: their notes, the warning of a clamped font
// factor, no report folder when nothing is drawn, and a characterisation's report folder built
// for real by its script with zsh, gnuplot and pdflatex. The tools are part of the test
// environment: a missing tool fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

// Seconds the whole build may take before it counts as hung.
constexpr const char* buildTimeLimit = "300";

struct DeckReport {
  int status;
  std::string report;
  bool folderMade;
};

DeckReport runDeck(const std::string& deck) {
  TempDir dir;
  const DeckRun run(dir, deck, "Case1.out");
  return {run.status, run.report, fs::exists(dir.path() / "Case1 Report")};
}

std::string noteBox(const std::string& first, const std::string& rest = "") {
  return bannerLine("NOTE: " + first, '=') + rest;
}

std::string pdfText(const fs::path& pdf) {
  return runTool(pdf.parent_path(), {"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}).out;
}

TEST(ReportDeck, SettingsNotesAndNoFolderWithoutPlots) {
  struct Case {
    const char* deck;
    std::string note;
  };
  const Case cases[] = {
      {"PLOT\n", noteBox("Plotting On (Color)",
                         "        Font:    \"Arial\"\n"
                         "        Factor:   1\n"
                         "        Grid:     On\n"
                         "        Group:    All\n"
                         "        X-Scale:  Automatic\n"
                         "        Y-Scale:  Automatic\n")},
      {"PLOT OFF\n  COLOR\n  FONT Courier\nEND\n", noteBox("Plotting Off") + "\n"},
      // A bare LATEX keeps the paper chosen before it.
      {"LATEX LETTER\nLATEX\n",
       noteBox("LaTeX On (Letter)") + "\n" + noteBox("LaTeX On (Letter)")},
      {"PLOT\nLATEX\nCLEARTAB\nCLRFIG\nCLEARPAGE\n", noteBox("LaTeX On (A4)")},
  };
  for (const Case& c : cases) {
    const DeckReport run = runDeck(c.deck);
    EXPECT_EQ(run.status, 0) << c.deck;
    EXPECT_NE(run.report.find(c.note), std::string::npos) << c.deck << run.report;
    EXPECT_NE(run.report.find("Execution terminating normally"), std::string::npos) << c.deck;
    EXPECT_FALSE(run.folderMade) << c.deck;
  }
}

TEST(ReportDeck, FontScaleAboveTwoIsTwoWithAWarning) {
  const DeckReport run = runDeck("PLOT\n  FONTSCALE 3\nEND\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.report.find("WARNING: Input value too large"), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("        Factor:   2\n"), std::string::npos) << run.report;
}

std::vector<fs::path> filesStarting(const fs::path& folder, const std::string& start) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(start)) found.push_back(entry.path());
  return found;
}

// A file of the report folder whose name reaches the deck, or a file the deck includes, stays
// beside it, as the report and the black-oil files do, and the file read is kept: the run once
// replaced it with the folder's file, and ended well.
TEST(ReportDeck, AReportFolderFileNeverReplacesAFileTheRunRead) {
  struct Case {
    const char* file;  // in the folder "deck report"
    const char* what;
    bool isTheDeck;
  };
  const Case cases[] = {{"gnuplot_file.plt", "plotting file", true},
                        {"format.tex", "LaTeX file", false},
                        {"tables.tex", "LaTeX file", false},
                        {"make_report.command", "script file", false}};
  const std::string readText = "! read by the run\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const fs::path folder = dir.path() / "deck report";
    const fs::path read = folder / c.file;
    RunResult run;
    if (c.isTheDeck) {
      // The deck itself, its report one folder up: the folder is the deck's own.
      dir.write("deck report/gnuplot_file.plt", plottedOil());
      run = runMarlovent(dir.path(), {"deck report/gnuplot_file.plt", "../deck.out"});
    } else {
      dir.write("deck.dat", "INCL 'deck report/" + std::string(c.file) + "'\n" + plottedOil());
      dir.write(read.lexically_relative(dir.path()).string(), readText);
      run = runMarlovent(dir.path(), {"deck.dat", "deck.out"});
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.read(read.lexically_relative(dir.path()).string()),
              c.isTheDeck ? plottedOil() : readText);
    const std::vector<fs::path> kept = filesStarting(folder, std::string(c.file) + ".part-");
    ASSERT_EQ(kept.size(), 1u);
    const std::string shown = (fs::canonical(folder) / c.file).string();
    EXPECT_NE(run.err.find(bannerLine("FATAL ERROR", '#') + "The " + c.what +
                           " may not replace file \"" + shown + "\": the run read it.\nThe " +
                           c.what + " is kept in file \"" + kept[0].string() + "\".\n"),
              std::string::npos)
        << run.err;
    // The other files are in place, and nothing else is left beside them: the six files, the
    // folder of figures and the file kept.
    EXPECT_NE(dir.read("deck report/figures.tex").find("\\newfig"), std::string::npos);
    EXPECT_EQ(filesStarting(folder, "").size(), 8u);
  }
}

// Three files of the report folder that the run read, the build script among them: the end-of-run
// summary counts the three refusals and comes after them. The script was written after the
// summary, which counted two errors, and its refusal followed it.
TEST(ReportDeck, TheSummaryCountsEveryRefusedFileOfTheFolderAndComesLast) {
  const char* const files[] = {"gnuplot_file.plt", "tables.tex", "make_report.command"};
  TempDir dir;
  std::string deck;
  for (const char* file : files) {
    deck += "INCL 'deck report/" + std::string(file) + "'\n";
    dir.write(std::string("deck report/") + file, "! read by the run\n");
  }
  dir.write("deck.dat", deck + plottedOil());
  const RunResult run = runMarlovent(dir.path(), {"deck.dat", "deck.out"});
  EXPECT_EQ(run.status, 1);
  const std::string summary = bannerLine("Execution terminating due to a fatal error", '#') +
                              "Total abnormalities: 0 warnings, 3 errors.\n";
  const std::size_t summaryAt = run.err.find(summary);
  ASSERT_NE(summaryAt, std::string::npos) << run.err;
  for (const char* file : files) {
    const std::size_t refusedAt = run.err.find("may not replace file \"" +
                                               (fs::canonical(dir.path()) / "deck report" / file)
                                                   .string() +
                                               "\": the run read it.");
    EXPECT_LT(refusedAt, summaryAt) << file << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("FATAL ERROR", summaryAt), std::string::npos) << run.err;
}

// The characterisation's name would run commands if gnuplot, LaTeX or the shell took it as code.
TEST(ReportDeck, ReportFolderIsBuiltByItsScript) {
  const RunResult tools =
      runTool(".", {"sh", "-c", "command -v zsh gnuplot pdflatex pdfinfo pdftotext timeout"});
  ASSERT_EQ(tools.status, 0) << "zsh, gnuplot, pdflatex and poppler-utils are needed";

  TempDir dir;
  const DeckRun run(dir,
                    "PLOT\nEND\n"
                    "LATEX\n"
                    "CHAR \"`touch ran` $A \\ B\"\n"
                    "  COMP  MW      Tc K     Pc bar   AF\n"
                    "        Y       X\n"
                    "  LTX   LTX              LTX\n"
                    "  C1    16.043  190.56   45.99    0.011\n"
                    "  C3    44.097  369.83   42.48    0.152\n"
                    "  NC10  142.29  617.7    21.1     0.49\n"
                    "  BIPS  C1      C3       NC10\n"
                    "  C1            0.01     -0.04\n"
                    "  C3                     0.02\n"
                    "  LATEX\n"
                    "END\n",
                    "Case1.out");
  ASSERT_EQ(run.status, 0) << run.report;

  const fs::path folder = dir.path() / "Case1 Report";
  const fs::path script = folder / "make_report.command";
  ASSERT_TRUE(fs::exists(script));
  const RunResult build = runTool(dir.path(), {"timeout", buildTimeLimit, script.string()});
  EXPECT_EQ(build.status, 0) << build.out << build.err;
  EXPECT_NE(build.out.find("The PDF is " + folder.string() + "/Case1 Report.pdf"),
            std::string::npos)
      << build.out;

  const fs::path figure = folder / "Figures" / "Table_001_MW_vs_TC_1.pdf";
  EXPECT_EQ(pdfPages(figure), 1);
  EXPECT_EQ(pdfPages(folder / "Case1 Report.pdf"), 14);
  EXPECT_FALSE(fs::exists(folder / "pdflatex_file.pdf"));
  const std::string title = "EOS Fluid Characterization \"`touch ran` $A \\ B\"";
  EXPECT_NE(pdfText(figure).find(title), std::string::npos) << pdfText(figure);
  // LaTeX sets quotes and backquotes as typographic quotes, every other character as typed.
  EXPECT_NE(pdfText(folder / "Case1 Report.pdf")
                .find("Table 3: Additional Properties for Characterization "
                      "\u201c\u2018touch ran\u2018 $A \\ B\u201d"),
            std::string::npos);
  for (const fs::path& place : {dir.path(), folder, folder / "Figures"})
    EXPECT_FALSE(fs::exists(place / "ran")) << place;
}

}  // namespace
