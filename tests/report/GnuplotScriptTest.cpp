// The report folder and the gnuplot script: folder names and places, the preamble, the data
// block and plot commands of a table, and the build script that makes the PDFs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ReportFolderFixture.h"
#include "TableFixture.h"

using namespace reporttest;

namespace {

TEST(ReportFolder, FolderIsNamedAfterTheStandardOutputFile) {
  struct Case {
    const char* output;
    const char* folder;
  };
  const Case cases[] = {
      {"Case1.out", "Case1 Report"}, {"case1.out", "case1 report"},
      {"CASE1.OUT", "CASE1 REPORT"}, {"run_a", "run report"},
      {"Mixed", "Mixed Report"},     {"", "marlovent report"},
  };
  for (const Case& c : cases) {
    ReportRun run(c.output);
    EXPECT_EQ(reportFolderName(), c.folder) << c.output;
  }
}

TEST(ReportFolder, FilesGoBesideAnOutputFileInAnotherFolder) {
  ReportRun run("sub/Case1.out");
  plotSettings.plotting = true;
  openGnuplotFile(run.writer);
  ASSERT_NE(Program::plotScript, nullptr);
  run.finish();
  EXPECT_TRUE(fs::exists(run.root / "sub" / "Case1 Report" / "gnuplot_file.plt"));
  EXPECT_TRUE(fs::exists(run.root / "sub" / "Case1 Report" / "make_report.command"));
}

TEST(ReportFolder, NothingPlottedLeavesNoFolder) {
  ReportRun run;
  Table table(&WellHeadings::get().dictionary, false);
  wellTable(table);
  PlotLine line;
  line.x.push_back({1, false});
  line.y.push_back({0, false});
  table.addPlotLine(line);
  table.writeGnuplot("Off", 1, run.writer);  // plotting is off
  table.writeLaTeXLines("Off", "", 1, run.writer);
  run.finish();
  EXPECT_FALSE(fs::exists(run.folder()));
}

TEST(ReportFolder, AFileThatCannotBeOpenedIsWarnedAboutEachTime) {
  ReportRun run;
  std::ofstream(run.root / "Case1 Report") << "a file where the folder should be";
  plotSettings.plotting = true;
  openGnuplotFile(run.writer);
  // Also while a calculation silences its warnings (a phase envelope does).
  run.writer.messageLevel = 3;
  openGnuplotFile(run.writer);
  EXPECT_EQ(run.writer.messageLevel, 3);
  EXPECT_EQ(Program::plotScript, nullptr);
  const std::string warning = "######  WARNING  ######\nCould not open plotting file \"" +
                              (run.root / "Case1 Report" / "gnuplot_file.plt").string() + "\".\n";
  EXPECT_EQ(countOf(run.messages(), warning), 2) << run.messages();
  // A plot asked for and not made fails the run.
  EXPECT_EQ(Program::shutDownStatus, 1);
  Program::shutDownStatus = 0;
}


TEST(GnuplotScript, DefaultPreambleThenTheTableBlock) {
  ReportRun run;
  plotSettings.plotting = true;
  Table table(&WellHeadings::get().dictionary, false);
  wellTable(table);
  PlotLine line;
  line.x.push_back({1, false});  // pressure
  line.x.push_back({2, true});   // temperature, logarithmic
  line.y.push_back({0, false});  // depth
  table.addPlotLine(line);
  table.addColumnFor(&WellHeadings::get().well);  // no cells: left out of the block
  table.writeGnuplot("Well `W1`", 7, run.writer);
  run.finish();

  EXPECT_EQ(run.read("gnuplot_file.plt"),
            "#!/usr/local/bin/gnuplot\n"
            "set terminal pdfcairo size 6in,4in linewidth 2.0 font \"Arial,8\" fontscale 1\n"
            "\n"
            "set title font \"Arial:Bold,10\" noenhanced\n"
            "set xlabel font \"Arial:Bold,8\" noenhanced\n"
            "set ylabel font \"Arial:Bold,8\" noenhanced\n"
            "set tics out nomirror font \"Arial,6\"\n"
            "set key outside right center spacing 1.25 font \"Arial,6\"\n"
            "\n"
            "set linetype 1 linewidth 2 pointtype 7\n"
            "set linetype 2 linewidth 2 pointtype 5\n"
            "set linetype 3 linewidth 2 pointtype 6\n"
            "set linetype 4 linewidth 2 pointtype 4\n"
            "\n"
            "set grid linetype -1 linewidth 0.5 linecolor \"gray\"\n"
            "\n"
            "set format \"%h\"\n"
            "\n"
            "set output \"all_plots.pdf\"\n"
            "\n"
            "set title \"Well \\140W1\\140\"\nshow title\n"
            "\n"
            "$Expt << END\n"
            "#  Depth        Pres        Temp  \n"
            "#   (ft)       (psia)       (C)   \n"
            "#---------   ---------   ---------\n"
            "  5000.00     2000.00     77.0000 \n"
            "  5500.00     2150.00     82.0000 \n"
            "  6000.00     2300.00         NaN \n"
            "END\n"
            "\n"
            "set xlabel \"Pressure (psia)\"\n"
            "set ylabel \"Depth (ft)\"\n"
            "set yrange [] reverse\n"
            "plot [*:*][*:*] $Expt using 2:1 with points notitle\n"
            "set yrange [] noreverse\n"
            "set xlabel \"Temperature (C)\"\n"
            "set logscale x\n"
            "set ylabel \"Depth (ft)\"\n"
            "set yrange [] reverse\n"
            "plot [*:*][*:*] $Expt using 3:1 with points notitle\n"
            "set yrange [] noreverse\n"
            "unset logscale x\n"
            "\n"
            "set output\n");
  // Nothing but all_plots.pdf is made, so the script copies that file under the folder's name.
  struct stat mode {};
  ASSERT_EQ(::stat((run.folder() / "make_report.command").c_str(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 07777, 0755u);
  EXPECT_EQ(run.read("make_report.command"),
            "#!/bin/zsh\n"
            "case $0 in */*) cd \"${0%/*}\" || exit 1 ;; esac\n"
            "ulimit -S -n 2048 2>/dev/null\n"
            "{ gnuplot 'gnuplot_file.plt' 2>&1 1>&3 | grep -v -e '^\ttitle is ' -e '^$' 1>&2; } "
            "3>&1\n"
            "if [ ! -f 'all_plots.pdf' ]; then\n"
            "\techo File all_plots.pdf does not exist. Script exiting.\n"
            "\texit 1\n"
            "fi\n"
            "ver=0\n"
            "file='Case1 Plots.pdf'\n"
            "cp -- 'all_plots.pdf' \"$file\"\n"
            "while [ $? -ne 0 ]; do\n"
            "\tver=$((ver+1))\n"
            "\tif [ $ver -gt 99 ]; then\n"
            "\t\techo Could not copy all_plots.pdf. Script exiting.\n"
            "\t\texit 1\n"
            "\tfi\n"
            "\tfile='Case1 Plots'\" $ver.pdf\"\n"
            "\tcp -- 'all_plots.pdf' \"$file\"\n"
            "done\n"
            "rm 'all_plots.pdf'\n"
            "if [ -n \"$DISPLAY$WAYLAND_DISPLAY\" ] && command -v xdg-open >/dev/null 2>&1; then\n"
            "\txdg-open \"$PWD/$file\"\n"
            "else\n"
            "\techo \"The PDF is $PWD/$file\"\n"
            "fi\n");
}


// The lines of the text from the first that equals first, as many as expected has.
std::vector<std::string> linesFrom(const std::string& text, const std::string& first,
                                   std::size_t count) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  auto at = std::find(all.begin(), all.end(), first);
  std::vector<std::string> part;
  for (; at != all.end() && part.size() < count; ++at) part.push_back(*at);
  return part;
}

// With LaTeX on, every plot gets a file of its own in the Figures folder and a figure line; a
// depth axis with physical limits runs from the deepest value down; a logarithmic axis is always
// autoscaled; a quantity shown twice in the same unit is plotted from its first data column.
TEST(GnuplotScript, LaTeXGivesEveryPlotItsOwnFigure) {
  ReportRun run;
  plotSettings.plotting = true;
  plotSettings.latex = true;
  plotSettings.xScale = plotSettings.yScale = PlotSettings::scalePhysical;
  Table table(&WellHeadings::get().dictionary, false);
  wellTable(table);
  const WellHeadings& h = WellHeadings::get();
  table.addColumn(h.pressure.makeColumn(INT_MAX));  // a second pressure column, same unit
  table.columns.back()->units = unit(pressureUnits, "PSIA");
  dynamic_cast<DataColumn<double>*>(table.columns.back().get())->setValue(1.0e7, 0);
  PlotLine line;
  line.x.push_back({3, false});  // the second pressure column
  line.y.push_back({0, false});  // depth
  line.y.push_back({1, true});   // pressure, logarithmic
  table.addPlotLine(line);
  table.writeGnuplot("Well \"A\" 50% C_7+", 1234, run.writer);
  run.finish();

  EXPECT_EQ(plotSettings.figurePrefix, "Figures/");
  EXPECT_EQ(plotSettings.groupMode, PlotSettings::groupExperiment);
  EXPECT_TRUE(fs::is_directory(run.folder() / "Figures"));
  const std::string script = run.read("gnuplot_file.plt");
  EXPECT_EQ(script.find("all_plots"), std::string::npos);
  const std::vector<std::string> expected = {
      "set xlabel \"Pressure (psia)\"",
      "set ylabel \"Depth (ft)\"",
      "set yrange [] reverse",
      "set output \"Figures/Table_1234_DEPTH_vs_PRES_1.pdf\"",
      "plot [0:14503.8][10000:0] $Expt using 2:1 with points notitle",
      "set yrange [] noreverse",
      "set ylabel \"Pressure (psia)\"",
      "set logscale y",
      "set output \"Figures/Table_1234_PRES_vs_PRES_1.pdf\"",
      "plot [0:14503.8][*:*] $Expt using 2:2 with points notitle",
      "unset logscale y",
      "",
      "set output",
  };
  EXPECT_EQ(linesFrom(script, expected.front(), expected.size()), expected);
  EXPECT_EQ(run.read("figures.tex"),
            "\\newfig{Figures/Table_1234_DEPTH_vs_PRES_1}{Depth vs.\\ Pressure for Well "
            "``A'' 50\\% C\\_7+.}\n"
            "\\newfig{Figures/Table_1234_PRES_vs_PRES_1}{Pressure vs.\\ Pressure for Well "
            "``A'' 50\\% C\\_7+.}\n");
}


// The script's ending follows the plot file layout chosen when the plot script was opened: a
// later GROUP cannot send the script looking for files that were never made.
TEST(GnuplotScript, BuildScriptEndsByTheLayoutFixedAtOpening) {
  const std::string copyAllPlots = "rm 'all_plots.pdf'\n";
  const std::string openFigures = "\txdg-open 'Figures'\n";
  struct Case {
    int modeAtOpening;
    int modeLater;
    const std::string& expected;
  };
  const Case cases[] = {
      {PlotSettings::groupAll, PlotSettings::groupAll, copyAllPlots},
      {PlotSettings::groupAll, PlotSettings::groupIndividual, copyAllPlots},
      {PlotSettings::groupExperiment, PlotSettings::groupExperiment, openFigures},
      {PlotSettings::groupIndividual, PlotSettings::groupAll, openFigures},
  };
  for (const Case& c : cases) {
    ReportRun run;
    plotSettings.plotting = true;
    plotSettings.groupMode = c.modeAtOpening;
    openGnuplotFile(run.writer);
    plotSettings.groupMode = c.modeLater;
    run.finish();
    const std::string script = run.read("make_report.command");
    EXPECT_NE(script.find(c.expected), std::string::npos) << c.modeAtOpening << c.modeLater;
    EXPECT_EQ(fs::is_directory(run.folder() / "Figures"), &c.expected == &openFigures);
  }
}

}  // namespace
