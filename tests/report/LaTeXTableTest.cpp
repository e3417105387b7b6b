// LaTeX tables of a table: the fixed layout of one part, the cut into parts by paper size, the
// captions of first and continued parts, and the files the LaTeX set starts with.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ReportFolderFixture.h"
#include "TableFixture.h"

using namespace reporttest;

namespace {

// Adds a well column with one name per row. Unlike fillColumn it does not raise table.rows, so
// another filled column must set the row count.
void wellNames(Table& table, const std::vector<std::string>& names) {
  const WellHeadings& h = WellHeadings::get();
  table.addColumnFor(&h.well);
  auto* column = dynamic_cast<DataColumn<std::string>*>(table.columnFor(&h.well));
  for (std::size_t r = 0; r < names.size(); ++r) column->setValue(names[r], r);
}

// An index of -1 adds no column: {0, -1, 1} gives a two-column tabular, and {-1} alone gives no
// table.
LaTeXLine columnsOf(std::vector<int> indices) {
  LaTeXLine line;
  line.columns = std::move(indices);
  return line;
}

TEST(LaTeXTable, OnePartWithUnitsMinusSignsAndMissingCells) {
  ReportRun run;
  plotSettings.latex = true;
  Table table(&WellHeadings::get().dictionary, false);
  wellNames(table, {"W_1", "W#2", "W3"});
  // 263.15 K and 300.15 K shown in C are -10 and 27; the third cell is missing.
  fillColumn(table, WellHeadings::get().temperature, unit(temperatureUnits, "C"),
             {263.15, 300.15, -DBL_MAX});
  table.addLaTeXLine(columnsOf({0, -1, 1}));
  table.writeLaTeXLines("Wells & temperatures", "", 1, run.writer);
  run.finish();

  // Negative numbers take the \m macro, and padding and missing cells are ';' digit-width kerns.
  // Text cells are bold with LaTeX specials escaped, and a heading cell with no unit line is a
  // lone ';'.
  EXPECT_EQ(run.read("tables.tex"),
            "\\starttable\n"
            "\\ContinuedFloat*\n"
            "\\caption{Wells \\& temperatures}\n"
            "\\label{tab:Table_1}\n"
            "\\preptable\n"
            "\\def;{\\kern\\digitwidth}\n"
            "\\begin{tabular}{lc}\n"
            "\\toprule\n"
            "\\textbf{Well}\t& \\textbf{;Temp}\t\\tabularnewline\n"
            "\\textbf{;}\t& \\textbf{;(C)}\t\\tabularnewline\n"
            "\\midrule\n"
            "\\textbf{W\\_1}\t& \\m10.0000\t\\tabularnewline\n"
            "\\textbf{W\\#2}\t& ;27.0000\t\\tabularnewline\n"
            "\\textbf{W3}\t& ;;;;;;;;\t\\tabularnewline\n"
            "\\bottomrule\n"
            "\\end{tabular}\n"
            "\\stoptable\n"
            "\n");
}

// The data rows of each part, and the caption line of each part.
struct Parts {
  // One count per \midrule, holding the lines up to the next \bottomrule.
  std::vector<int> rows;
  std::vector<std::string> captions;
};

// Splits tables.tex into parts by their \midrule and \bottomrule lines, and collects every line
// that starts with \caption, whether first or continued.
Parts partsOf(const std::string& tables) {
  Parts parts;
  std::istringstream in(tables);
  bool inData = false;
  for (std::string line; std::getline(in, line);) {
    // rfind at position 0 matches only a prefix.
    if (line.rfind("\\caption", 0) == 0) parts.captions.push_back(line);
    if (line == "\\midrule") {
      inData = true;
      parts.rows.push_back(0);
    } else if (line == "\\bottomrule") {
      inData = false;
    } else if (inData) {
      // A data line is counted only after a \midrule has pushed a count, so back() always exists
      // here.
      ++parts.rows.back();
    }
  }
  return parts;
}

TEST(LaTeXTable, RowsAreCutIntoEvenPartsThatFitThePaper) {
  struct Case {
    int paper;
    std::vector<int> rows;
  };
  // A hundred rows are cut into even parts: 34, 34 and 32 on A4 and letter, two of 50 on legal.
  const Case cases[] = {
      {PlotSettings::paperA4, {34, 34, 32}},
      {PlotSettings::paperLetter, {34, 34, 32}},
      {PlotSettings::paperLegal, {50, 50}},
  };
  for (const Case& c : cases) {
    ReportRun run;
    plotSettings.latex = true;
    plotSettings.paper = c.paper;
    Table table(&WellHeadings::get().dictionary, false);
    fillColumn(table, WellHeadings::get().depth, unit(distanceUnits, "M"),
               std::vector<double>(100, 1000.0));
    table.addLaTeXLine(columnsOf({0}));
    table.writeLaTeXLines("Depths", "", 1, run.writer);
    run.finish();
    EXPECT_EQ(partsOf(run.read("tables.tex")).rows, c.rows) << c.paper;
  }
}

// The first table carries the caption and a label; the second the next caption when there is
// one, else it continues the first; every later part continues the caption in force.
TEST(LaTeXTable, CaptionsOfFirstSecondAndContinuedParts) {
  ReportRun run;
  plotSettings.latex = true;
  Table table(&WellHeadings::get().dictionary, false);
  fillColumn(table, WellHeadings::get().depth, unit(distanceUnits, "M"),
             std::vector<double>(50, 1000.0));
  // The first call gives EOS its own table and Physical a second one, each cut into a first and a
  // continued part.
  table.addProgramLaTeXLine(columnsOf({0}));
  table.addProgramLaTeXLine(columnsOf({0}));
  table.addProgramLaTeXLine(columnsOf({-1}));  // no columns: no table
  table.writeProgramLaTeXLines("EOS", "Physical", 1, run.writer);
  // With no second caption, the second table continues Again, so both its parts read Again
  // (cont.).
  table.writeProgramLaTeXLines("Again", "", 1, run.writer);
  run.finish();
  const std::vector<std::string> expected = {
      "\\caption{EOS}",          "\\caption[]{EOS (cont.)}",
      "\\caption{Physical}",     "\\caption[]{Physical (cont.)}",
      "\\caption{Again}",        "\\caption[]{Again (cont.)}",
      "\\caption[]{Again (cont.)}", "\\caption[]{Again (cont.)}",
  };
  const std::string tables = run.read("tables.tex");
  EXPECT_EQ(partsOf(tables).captions, expected);
  // There is one label per new caption: EOS, Physical and Again.
  EXPECT_EQ(countOf(tables, "\\label{tab:Table_"), 3);
  // \ContinuedFloat* comes with each of the three new captions, as in the one-part table above.
  EXPECT_EQ(countOf(tables, "\\ContinuedFloat*"), 3);
}

TEST(LaTeXTable, LaTeXFilesStartWithThePreambleOfThePaperInForce) {
  ReportRun run;
  plotSettings.latex = true;
  plotSettings.paper = PlotSettings::paperLegal;
  openLaTeXFiles(run.writer);
  plotSettings.paper = PlotSettings::paperA4;
  openLaTeXFiles(run.writer);  // already open: nothing changes
  run.finish();
  const std::string format = run.read("format.tex");
  // The class options and margins are those of legal paper, the paper in force at the first
  // opening.
  EXPECT_EQ(format.substr(0, format.find("\\usepackage[hidelinks]")),
            "\\pdfminorversion=7\n"
            "\\let\\mypdf\\pdfximage\n"
            "\\def\\pdfximage{\\immediate\\mypdf}\n"
            "\\documentclass[oneside,legalpaper,11pt]{book}\n"
            "\\usepackage[left=1.125in, top=1in, right=0.875in, bottom=0.75in]{geometry}\n");
  EXPECT_TRUE(format.ends_with(
            "\\pdfsuppresswarningpagegroup=1\n\\extrafloats{1000}\n\\maxdeadcycles=2000\n\n"));
  const std::string document = run.read("pdflatex_file.tex");
  EXPECT_EQ(document.substr(0, document.find("%")),
            "\\input{format}\n\n\\title{\\Huge\\bf " + Program::name +
                "-Generated \\LaTeX \\\\ Report Template}\n");
  EXPECT_TRUE(document.ends_with(
            "\\chapter{Tables}\n\\input{tables}\n\\chapter{Figures}\n\\input{figures}\n"
            "\\end{document}\n"));
  // The tables and figures files are created empty, and without plotting no gnuplot script is
  // made.
  EXPECT_EQ(run.read("tables.tex"), "");
  EXPECT_EQ(run.read("figures.tex"), "");
  EXPECT_FALSE(fs::exists(run.folder() / "gnuplot_file.plt"));
  // No plots: the script builds and copies the report only.
  const std::string script = run.read("make_report.command");
  EXPECT_EQ(script.find("gnuplot"), std::string::npos);
  // pdflatex runs twice, and the report PDF is copied under the folder's name.
  EXPECT_EQ(countOf(script, "\npdflatex -no-shell-escape 'pdflatex_file.tex'\n"), 2);
  EXPECT_NE(script.find("\nfile='Case1 Report.pdf'\n"), std::string::npos);
}

}  // namespace
