// The report folder built for real: the generated script runs zsh, gnuplot and pdflatex, and
// the PDFs it leaves are checked with poppler's tools. The tools are part of the test
// environment; a missing tool fails the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ReportFolderFixture.h"
#include "TableFixture.h"

using namespace reporttest;

namespace {

// Seconds the whole build may take before it counts as hung.
constexpr int buildTimeLimit = 300;

int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool toolsPresent() {
  return shell("command -v zsh gnuplot pdflatex pdfinfo pdftotext timeout >/dev/null 2>&1") == 0;
}

// Runs the folder's build script without a desktop and with nothing to read: as a double click
// would (through its own path, from elsewhere), or as the README says (zsh make_report.command
// in the folder). Its standard output goes to build.log in the temporary root, its standard
// error to errors.log, which a build that works leaves empty.
enum class Start { byItsPath, asTheReadmeSays };
int runBuildScript(const ReportRun& run, const fs::path& folder, Start start = Start::byItsPath) {
  const std::string limit = "env -u DISPLAY -u WAYLAND_DISPLAY timeout " +
                            std::to_string(buildTimeLimit) + " ";
  const std::string logs = " </dev/null >" + quoted((run.root / "build.log").string()) + " 2>" +
                           quoted((run.root / "errors.log").string());
  if (start == Start::asTheReadmeSays)
    return shell("cd " + quoted(folder.string()) + " && " + limit + "zsh make_report.command" +
                 logs);
  return shell("cd " + quoted(run.root.string()) + " && " + limit +
               quoted((folder / "make_report.command").string()) + logs);
}

int pages(const fs::path& pdf) {
  const fs::path info = pdf.parent_path() / "pages.txt";
  if (shell("pdfinfo " + quoted(pdf.string()) + " 2>/dev/null | sed -n 's/^Pages: *//p' > " +
            quoted(info.string())) != 0)
    return -1;
  const std::string text = readFile(info);
  return text.empty() ? -1 : std::stoi(text);
}

std::string pdfText(const fs::path& pdf) {
  const fs::path text = pdf.parent_path() / "text.txt";
  shell("pdftotext -enc UTF-8 " + quoted(pdf.string()) + " " + quoted(text.string()));
  return readFile(text);
}

void plotTable(Table& table) {
  wellTable(table);
  PlotLine line;
  line.x.push_back({1, false});
  line.y.push_back({0, false});
  line.y.push_back({2, false});
  table.addPlotLine(line);
  LaTeXLine columns;
  columns.columns = {0, 1, 2};
  table.addLaTeXLine(columns);
}

// A title and a file name that would run commands if gnuplot, LaTeX or the shell took them as
// code.
const std::string hostileTitle = "Well `touch title-ran` $HOME \\ end";
const std::string hostileOutput = "Case'1 $(touch name-ran).out";
const std::string hostileFolder = "Case'1 $(touch name-ran) Report";

TEST(ReportTools, ReportAndFiguresAreBuiltAndTextStaysLiteral) {
  ASSERT_TRUE(toolsPresent()) << "zsh, gnuplot, pdflatex and poppler-utils are needed";
  ReportRun run(hostileOutput);
  plotSettings.plotting = true;
  plotSettings.latex = true;
  Table table(&WellHeadings::get().dictionary, false);
  plotTable(table);
  table.writeGnuplot(hostileTitle, 1, run.writer);
  table.writeLaTeXLines(hostileTitle, "", 1, run.writer);
  run.finish();

  const fs::path folder = run.folder(hostileFolder);
  ASSERT_TRUE(fs::exists(folder / "make_report.command"));
  EXPECT_EQ(runBuildScript(run, folder), 0) << readFile(run.root / "build.log");
  EXPECT_EQ(readFile(run.root / "errors.log"), "");

  const fs::path figure = folder / "Figures" / "Table_001_DEPTH_vs_PRES_1.pdf";
  EXPECT_EQ(pages(figure), 1);
  EXPECT_EQ(pages(folder / "Figures" / "Table_001_TEMP_vs_PRES_1.pdf"), 1);
  const fs::path report = folder / (hostileFolder + ".pdf");
  EXPECT_EQ(pages(report), 15);
  EXPECT_FALSE(fs::exists(folder / "pdflatex_file.pdf"));

  EXPECT_NE(pdfText(figure).find(hostileTitle), std::string::npos) << pdfText(figure);
  const std::string reportText = pdfText(report);
  // The plots inside the report show the title as typed; LaTeX sets a backquote as an opening
  // quote but every other character as typed.
  EXPECT_NE(reportText.find(hostileTitle), std::string::npos) << reportText;
  EXPECT_NE(reportText.find("Table 1: Well \u2018touch title-ran\u2018 $HOME \\ end"),
            std::string::npos)
      << reportText;
  for (const char* trace : {"title-ran", "name-ran"}) {
    EXPECT_FALSE(fs::exists(folder / trace)) << trace;
    EXPECT_FALSE(fs::exists(folder / "Figures" / trace)) << trace;
    EXPECT_FALSE(fs::exists(run.root / trace)) << trace;
  }
}

// Each plot's title is set with "show title", which gnuplot echoes; the script keeps the echo
// off the screen. A name that begins with "-" is no option to the commands that copy and open
// the PDF.
TEST(ReportTools, AllPlotsGoIntoOneFileCopiedUnderTheFolderName) {
  ASSERT_TRUE(toolsPresent()) << "zsh, gnuplot, pdflatex and poppler-utils are needed";
  struct Case {
    const char* output;
    const char* folder;
    const char* pdf;
  };
  for (const Case& c : {Case{"Case1.out", "Case1 Report", "Case1 Plots.pdf"},
                        Case{"-i case.out", "-i case report", "-i case plots.pdf"}}) {
    SCOPED_TRACE(c.output);
    ReportRun run(c.output);
    plotSettings.plotting = true;
    for (int number = 1; number <= 2; ++number) {
      Table table(&WellHeadings::get().dictionary, false);
      plotTable(table);
      table.writeGnuplot("Well " + std::to_string(number), number, run.writer);
    }
    run.finish();
    const fs::path folder = run.folder(c.folder);
    EXPECT_EQ(runBuildScript(run, folder, Start::asTheReadmeSays), 0)
        << readFile(run.root / "build.log");
    EXPECT_EQ(readFile(run.root / "errors.log"), "");
    EXPECT_EQ(pages(folder / c.pdf), 4);
    EXPECT_FALSE(fs::exists(folder / "all_plots.pdf"));
    EXPECT_NE(readFile(run.root / "build.log").find("The PDF is " + (folder / c.pdf).string()),
              std::string::npos);
  }
}

}  // namespace
