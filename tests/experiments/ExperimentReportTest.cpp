// An experiment's figures and LaTeX tables in a report folder built for real by its script with
// zsh, gnuplot and pdflatex. The identifier and a component name hold a backquote, a dollar sign
// and a backslash: they must come out as typed and run nothing. The tools are part of the test
// environment: a missing tool fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExptLab.h"
#include "base/Messages.h"
#include "report/DataColumn.h"
#include "report/ReportFolderFixture.h"
#include "support/DeckRun.h"

using namespace expttest;

namespace {

namespace fs = std::filesystem;

constexpr const char* buildTimeLimit = "300";

std::string pdfText(const fs::path& pdf) {
  return mlvtest::runTool(pdf.parent_path(), {"pdftotext", "-enc", "UTF-8", pdf.string(), "-"})
      .out;
}

TEST(ExperimentReport, FiguresAndTablesAreBuiltByTheReportScript) {
  const mlvtest::RunResult tools = mlvtest::runTool(
      ".", {"sh", "-c", "command -v zsh gnuplot pdflatex pdfinfo pdftotext timeout"});
  ASSERT_EQ(tools.status, 0) << "zsh, gnuplot, pdflatex and poppler-utils are needed";

  reporttest::ReportRun run;
  PVTzExpt::shared() = PVTzExpt::ClassState();
  TestExpt::made().clear();
  Writer* savedWriter = Program::writer;
  Program::writer = &run.writer;
  {
    EOSLab lab;
    const Charzation c = namedCharacterization({"C1", "`ls`$A\\B"});
    lab.newCharacterization(c);
    lab.queueCommand(DynPtr<Command>(new wstest::Install(lab, c)));
    wstest::readDeck(lab,
                     "PLOT\nEND\n"
                     "LATEX\n"
                     "TESTEXP\n"
                     "  ID \"`touch ran` $A \\ B\"\n"
                     "  STG  P     SATP  Z-C1\n"
                     "       psia  psia\n"
                     "       X     Y\n"
                     "  LTX  LTX   LTX   LTX\n"
                     "  1    3000  2500  0.5\n"
                     "  2    2500  2450  0.45\n"
                     "  3    2000  2400  0.4\n"
                     "END\n",
                     run.writer);
    ASSERT_EQ(run.counts.errors, 0) << run.messages();

    // A name with these characters is no word of a heading line: its column joins the table as
    // the experiment would have read it.
    TestExpt& experiment = *TestExpt::made().at(0);
    const AnyColHead* odd = PVTzExpt::shared().workingDictionary.find("Z-`ls`$A\\B");
    ASSERT_NE(odd, nullptr);
    experiment.data.addColumnFor(odd);
    auto& column = dynamic_cast<DataColumn<double>&>(*experiment.data.columns.back());
    for (std::size_t r = 0; r < 3; ++r) column.setValue(0.5 - 0.05 * static_cast<double>(r), r);
    const int index = static_cast<int>(experiment.data.columnCount()) - 1;
    PlotLine plot;
    plot.x.push_back({1, false});
    plot.y.push_back({index, false});
    experiment.data.addPlotLine(plot);
    LaTeXLine line;
    line.columns = {0, index};
    experiment.data.addLaTeXLine(line);

    ErrorList messages;
    lab.runEvaluation(run.writer, messages, Fitter::finalEvaluation);
  }
  Program::writer = savedWriter;
  run.finish();

  const fs::path folder = run.folder();
  const fs::path script = folder / "make_report.command";
  ASSERT_TRUE(fs::exists(script));
  const mlvtest::RunResult build =
      mlvtest::runTool(run.root, {"timeout", buildTimeLimit, script.string()});
  EXPECT_EQ(build.status, 0) << build.out << build.err;

  const fs::path figure = folder / "Figures" / "Expt_001_SATP_vs_PRES_1.pdf";
  const fs::path oddFigure = folder / "Figures" / "Expt_001_Z--ls--A-B_vs_PRES_1.pdf";
  ASSERT_TRUE(fs::exists(figure));
  ASSERT_TRUE(fs::exists(oddFigure));
  EXPECT_NE(pdfText(figure).find("`touch ran` $A \\ B"), std::string::npos) << pdfText(figure);
  EXPECT_NE(pdfText(oddFigure).find("Overall `ls`$A\\B Mole Fraction"), std::string::npos)
      << pdfText(oddFigure);

  const fs::path pdf = folder / "Case1 Report.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << build.out;
  const std::string text = pdfText(pdf);
  // LaTeX sets backquotes as typographic quotes, every other character as typed.
  EXPECT_NE(text.find("\u2018touch ran\u2018 $A \\ B"), std::string::npos) << text;
  EXPECT_NE(text.find("\u2018ls\u2018$A\\B"), std::string::npos) << text;
  EXPECT_NE(text.find("RMS % Err"), std::string::npos) << text;
  for (const fs::path& place : {run.root, folder, folder / "Figures"})
    EXPECT_FALSE(fs::exists(place / "ran")) << place;
}

}  // namespace
