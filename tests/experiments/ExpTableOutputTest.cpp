// The text, gnuplot and LaTeX forms of the measured-versus-calculated table against golden text
// built from the layout rules, with statistics recomputed here from the cells.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Writer.h"
#include "experiments/ExpTable.h"
#include "experiments/ExptData.h"
#include "experiments/ExptQuantities.h"
#include "report/DataColumn.h"
#include "report/PlotSettings.h"
#include "report/ReportFolderFixture.h"
#include "support/DeckRun.h"

namespace {

using reporttest::ReportRun;

// Marks a measured or calculated value that is absent. expectedStats skips rows whose measured
// value is this, and scores an absent calculated value as an error of -9999.
constexpr double missing = -DBL_MAX;
// Marks a calculated value that failed. Like an absent value, it prints blank in the text table
// and as NaN in the gnuplot data block.
constexpr double failed = DBL_MAX;
// Pascals per psi. Values given in psia are multiplied by this into internal units, and the table
// prints them back in psia.
const double psi = 6894.757293168361;

// One column of a test table: its keyword, unit, measured and calculated values (internal
// units), and the stage record field the calculated values go to.
struct ColumnSpec {
  // The heading keyword, looked up in the dictionary passed to madeTable.
  const char* word;
  const char* unit;  // null: the heading's default
  // One entry per row from the top. A list shorter than the table leaves the later rows unset.
  std::vector<double> measured;
  std::vector<double> calculated;
  // Where each row's calculated value is written in the stage record. madeTable writes it through
  // the pointer to member.
  double ExptData::*field;
};

// A data table with the stage and the given columns, made into a measured-versus-calculated
// table with one stage record per row (stage r + 1) and its errors computed.
ExpTable madeTable(const HeadingDictionary& dictionary, const std::vector<ColumnSpec>& specs,
                   std::size_t rows) {
  // The stage column is added first, so the columns of specs sit at index 1 onward. Tests rely on
  // this when they write table.columns[1] or put column 1 or 2 in a plot line.
  Table data(&dictionary, true);
  data.addColumnFor(&ExptQuantities::stage());
  for (const ColumnSpec& columnSpec : specs) {
    const AnyColHead* heading = dictionary.find(columnSpec.word);
    // A null unit leaves the choice to the heading. A named unit is found in the heading's own
    // unit list.
    data.addColumnFor(heading,
                      columnSpec.unit ? heading->unitList->find(columnSpec.unit) : nullptr);
    // A reference dynamic_cast throws std::bad_cast if the heading made a column that is not
    // DataColumn<double>.
    auto& column = dynamic_cast<DataColumn<double>&>(*data.columns.back());
    for (std::size_t r = 0; r < columnSpec.measured.size(); ++r)
      column.setValue(columnSpec.measured[r], r);
  }
  // The row count is set after the columns are filled. It, not the lengths of the measured lists,
  // decides how many stage records are made.
  data.rows = rows;
  ExpTable table(data);
  ExptData record(0, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    // One record is reused for every row, so it is cleared before each row. Calculated values from
    // one row must not carry into the next.
    table.clearRecord(record);
    record.stage = static_cast<int>(r) + 1;
    for (const ColumnSpec& columnSpec : specs)
      if (r < columnSpec.calculated.size()) record.*(columnSpec.field) = columnSpec.calculated[r];
    table.setRow(record, r);
  }
  // Errors are computed once here. A test that changes a column weight afterwards must call
  // computeErrors again.
  table.computeErrors(nullptr, nullptr);
  return table;
}

// Prints into an in-memory buffer and returns the text after the section break.
std::string printed(ExpTable& table) {
  std::stringbuf text;
  OutFile file(&text);
  OutputSet out(&file);
  table.print(out, 3, 1, 0);
  out.sectionBreak(0);
  return text.str();
}

// Two decimals, as the statistics lines print them; for example 4.0 gives "4.00".
std::string fixed2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A statistics line: the label, then the value ending at the given column.
std::string statsLine(const std::string& label, const std::string& value, std::size_t end) {
  // Pads between label and value so the value ends at column end. For example, "RMS % Err: " (11
  // characters), "4.00" and end 33 give 18 spaces. Requires end to be at least the two lengths
  // added together.
  return label + std::string(end - label.size() - value.size(), ' ') + value + "\n";
}

// Bias and RMS of the percent errors of rows compared by the scale of the largest measured value,
// every weight 1.
void expectedStats(const std::vector<double>& measured, const std::vector<double>& calculated,
                   double& bias, double& rms) {
  // The scale is the largest absolute measured value, so every row's percent error shares one
  // denominator.
  double largest = 0.0;
  for (double m : measured)
    if (m != missing) largest = std::max(largest, std::fabs(m));
  double sum = 0.0, squares = 0.0;
  int count = 0;
  for (std::size_t r = 0; r < measured.size(); ++r) {
    // Rows without a measured value add nothing to the sum or the count. With no measured value at
    // all the count stays 0 and both results are NaN.
    if (measured[r] == missing) continue;
    const double k = r < calculated.size() ? calculated[r] : missing;
    // For mwMeasured the scale is 1234.5. The row errors are (12.5-12.34)*100/1234.5 ≈ 0.013, then
    // ≈ 900.05, then -9999 for the absent value. The bias is therefore about -3033 and the RMS
    // about 5796.
    const double e = k == missing ? -9999.0 : (k - measured[r]) * 100.0 / largest;
    sum += e;
    squares += e * e;
    ++count;
  }
  bias = sum / count;
  rms = std::sqrt(squares / count);
}

// ---- text --------------------------------------------------------------------------------------

const std::vector<double> mwMeasured{12.34, 1234.5, 100.0};
// The third row has a measured value but no calculated one. Its Calc cell prints blank, yet it
// still counts in the statistics with an error of -9999.
const std::vector<double> mwCalculated{12.5, 12345.67, missing};

TEST(ExpTablePrint, ComparedColumnSideBySideWithItsStatistics) {
  ExpTable table = madeTable(
      expansionDictionary(),
      {{"MW", nullptr, mwMeasured, mwCalculated, &ExptData::molecularWeight1}}, 3);
  double bias = 0.0, rms = 0.0;
  expectedStats(mwMeasured, mwCalculated, bias, rms);
  // The values are 8 wide: an 18-character block in a 20-character field. The label is wider
  // than the stage's field and moves the statistics right by the difference.
  EXPECT_EQ(printed(table),
            "\n"
            "                 MW\n"
            " Stg       Expt      Calc\n"
            "-----   --------------------\n"
            "  1         12.34     12.50\n"
            "  2       1234.50  12345.67\n"
            "  3        100.00\n"
            "-----   --------------------\n" +
                statsLine("RMS % Err: ", fixed2(rms), 33) +
                statsLine("Ave % Bias:", fixed2(bias), 33) + "\n");
  // Column 1 is MW, after the stage. The row without a calculated value is counted, making 3.
  EXPECT_EQ(table.stats[1].count, 3);
}

// A bias that rounds to zero at two decimals prints without a sign, like every zero of a report.
TEST(ExpTablePrint, ABiasThatRoundsToZeroHasNoSign) {
  // The errors are +0.001 and -0.002 percent of 100, so the bias is -0.0005. That rounds to -0.00
  // with %.2f, and the test expects 0.00.
  ExpTable table = madeTable(
      expansionDictionary(),
      {{"MW", nullptr, {100.0, 100.0}, {100.001, 99.998}, &ExptData::molecularWeight1}}, 2);
  const std::string text = printed(table);
  const std::size_t bias = text.find("Ave % Bias:");
  ASSERT_NE(bias, std::string::npos) << text;
  // Skips the 11-character label "Ave % Bias:" and the padding to reach the printed value.
  EXPECT_EQ(text.substr(text.find_first_not_of(' ', bias + 11), 5), "0.00\n") << text;
  EXPECT_EQ(text.find("-0.00"), std::string::npos) << text;
}

TEST(ExpTablePrint, StatisticsLinesDependOnCountsAndWeights) {
  struct Case {
    const char* name;
    std::vector<double> mw;     // measured MW
    std::vector<double> z;      // measured Z
    double mwWeight;
    std::vector<std::string> statistics;  // the lines after the closing rule
  };
  double bias = 0.0, rms = 0.0;
  expectedStats(mwMeasured, mwCalculated, bias, rms);
  // In the cases shown, weight missing adds no Col Weight line and weight 2 adds one. Each
  // expected value is padded to end at column 33, as statsLine does.
  const Case cases[] = {
      {"no measured value anywhere", {}, {}, missing, {}},
      {"a column without measured values gets blanks",
       mwMeasured,
       {},
       missing,
       {"RMS % Err: " + std::string(33 - 11 - fixed2(rms).size(), ' ') + fixed2(rms),
        "Ave % Bias:" + std::string(33 - 11 - fixed2(bias).size(), ' ') + fixed2(bias)}},
      {"a weight other than 1 adds its line",
       mwMeasured,
       {},
       2.0,
       {"RMS % Err: " + std::string(33 - 11 - fixed2(rms).size(), ' ') + fixed2(rms),
        "Ave % Bias:" + std::string(33 - 11 - fixed2(bias).size(), ' ') + fixed2(bias),
        "Col Weight:" + std::string(33 - 11 - 1, ' ') + "2"}},
  };
  for (const Case& c : cases) {
    ExpTable table = madeTable(
        expansionDictionary(),
        {{"MW", nullptr, c.mw, mwCalculated, &ExptData::molecularWeight1},
         {"Z", nullptr, c.z, {0.85, 0.9, 0.95}, &ExptData::zFactor1}},
        3);
    // Weight is set after madeTable has already computed errors, hence the second computeErrors
    // below.
    table.columns[1]->weight = c.mwWeight;
    table.computeErrors(nullptr, nullptr);
    const std::vector<std::string> all = mlvtest::lines(printed(table));
    // A blank line, two heading lines, the rule, three rows and the closing rule come first.
    ASSERT_GE(all.size(), 8u) << c.name;
    // The statistics start after the first eight lines. Trailing blank lines are then dropped so
    // only the statistics lines are compared.
    std::vector<std::string> statistics(all.begin() + 8, all.end());
    while (!statistics.empty() && statistics.back().empty()) statistics.pop_back();
    EXPECT_EQ(statistics, c.statistics) << c.name << "\n" << printed(table);
  }
}

TEST(ExpTablePrint, MissingAndFailedValuesAreBlankAndEmptyTablesPrintNothing) {
  ExpTable table = madeTable(
      expansionDictionary(),
      {{"P", "PSIA", {3000 * psi, 2000 * psi}, {3000 * psi, 2000 * psi}, &ExptData::pressure},
       {"SATP", "PSIA", {2500 * psi, missing}, {2600 * psi, failed},
        &ExptData::saturationPressure1}},
      2);
  // Row 2 has no measured saturation pressure and a failed calculated one. Both cells are blank,
  // so the row ends after its pressure.
  const std::vector<std::string> all = mlvtest::lines(printed(table));
  ASSERT_GE(all.size(), 7u);
  EXPECT_EQ(all[1], "          Pres       Sat Pres (psia)");
  EXPECT_EQ(all[2], " Stg     (psia)       Expt    Calc");
  EXPECT_EQ(all[3], "-----   --------   ------------------");
  EXPECT_EQ(all[4], "  1      3000.0      2500.0  2600.0");
  EXPECT_EQ(all[5], "  2      2000.0");

  std::stringbuf text;
  OutFile file(&text);
  OutputSet out(&file);
  // Neither an empty table nor a print to an OutputSet without a file may write anything. Only the
  // empty table's print goes into text.
  ExpTable empty(Table(&expansionDictionary(), true));
  empty.print(out, 3, 1, 0);
  OutputSet inactive;
  table.print(inactive, 3, 1, 0);
  EXPECT_EQ(text.str(), "");
}

// ---- gnuplot -----------------------------------------------------------------------------------

ExpTable pressureTable() {
  // For Sat Pres, row 2 has no measured value, so the scale is 2500 psia. Row 1's error is
  // (2600-2500)*100/2500 = 4. That makes the RMS and bias 4.00, as the LaTeX test expects.
  ExpTable table = madeTable(
      expansionDictionary(),
      {{"P", "PSIA", {3000 * psi, 2000 * psi}, {3000 * psi, 2000 * psi}, &ExptData::pressure},
       {"SATP", "PSIA", {2500 * psi, missing}, {2600 * psi, failed},
        &ExptData::saturationPressure1}},
      2);
  PlotLine plot;
  // Column 1 is Pres and column 2 is Sat Pres. In the data block, stage is field 1 and Pres field
  // 2, and Sat Pres gives Expt in field 3 and Calc in field 4, hence "using 2:3" and "2:4".
  plot.x.push_back({1, false});
  plot.y.push_back({2, false});
  table.addPlotLine(plot);
  return table;
}

TEST(ExpTableGnuplot, DataBlockOfMeasuredAndCalculatedValuesAndPointsWithLines) {
  ReportRun run;
  plotSettings.plotting = true;
  plotSettings.groupMode = PlotSettings::groupExperiment;
  ExpTable table = pressureTable();
  // The number goes into the figure name, padded to three digits: 12 gives Expt_012. The 1234
  // below shows a longer number kept whole.
  table.writeGnuplot("Constant Composition Expansion", 12, run.writer);
  table.writeGnuplot("Second", 1234, run.writer);
  run.finish();
  const std::string script = run.read("gnuplot_file.plt");
  const std::string expected =
      "set title \"Constant Composition Expansion\"\n"
      "show title\n"
      "set output \"Figures/Expt_012.pdf\"\n"
      "\n"
      "$Expt << END\n"
      "#          Pres       Sat Pres (psia)\n"
      "# Stg     (psia)       Expt    Calc\n"
      "#-----   --------   ------------------\n"
      "    1     3000.0      2500.0  2600.0\n"
      "    2     2000.0         NaN     NaN\n"
      "END\n"
      "\n"
      "set xlabel \"Pressure (psia)\"\n"
      "set ylabel \"Saturation Pressure (psia)\"\n"
      "plot [*:*][*:*] $Expt using 2:3 with points title \"Expt\", $Expt using 2:4 with lines "
      "title \"Calc\"\n";
  EXPECT_NE(script.find(expected), std::string::npos) << script;
  EXPECT_NE(script.find("set output \"Figures/Expt_1234.pdf\""), std::string::npos) << script;
}

TEST(ExpTableGnuplot, ADepthAxisIsReversedForItsPlotOnly) {
  ReportRun run;
  plotSettings.plotting = true;
  plotSettings.latex = true;
  ExpTable table = madeTable(
      segregationDictionary(),
      {{"DEPTH", "FT", {5000 * 0.3048, 5500 * 0.3048}, {5000 * 0.3048, 5500 * 0.3048},
        &ExptData::depth},
       {"P", "PSIA", {3000 * psi, 3100 * psi}, {3010 * psi, 3090 * psi}, &ExptData::pressure}},
      2);
  PlotLine plot;
  plot.x.push_back({2, false});
  plot.y.push_back({1, false});
  // The true flag goes with "set logscale y" around that plot and "unset logscale y" after it in
  // the expected script.
  plot.y.push_back({2, true});
  table.addPlotLine(plot);
  // The title's quotes and comma test escaping. The figure captions show "A" as ``A.'' with a
  // period put inside the closing quotes.
  table.writeGnuplot("Well, \"A\"", 3, run.writer);
  run.finish();
  const std::string script = run.read("gnuplot_file.plt");
  const std::string expected =
      "set xlabel \"Pressure (psia)\"\n"
      "set ylabel \"Depth (ft)\"\n"
      "set yrange [] reverse\n"
      "set output \"Figures/Expt_003_DEPTH_vs_PRES_1.pdf\"\n"
      "plot [*:*][*:*] $Expt using 3:2 with points title \"Expt\", $Expt using 4:2 with lines "
      "title \"Calc\"\n"
      "set yrange [] noreverse\n"
      "set ylabel \"Pressure (psia)\"\n"
      "set logscale y\n"
      "set output \"Figures/Expt_003_PRES_vs_PRES_1.pdf\"\n"
      "plot [*:*][*:*] $Expt using 3:3 with points title \"Expt\", $Expt using 4:4 with lines "
      "title \"Calc\"\n"
      "unset logscale y\n";
  EXPECT_NE(script.find(expected), std::string::npos) << script;
  EXPECT_EQ(run.read("figures.tex"),
            "\\newfig{Figures/Expt_003_DEPTH_vs_PRES_1}"
            "{Depth vs.\\ Pressure for Well, ``A.''}\n"
            "\\newfig{Figures/Expt_003_PRES_vs_PRES_1}"
            "{Pressure vs.\\ Pressure for Well, ``A.''}\n");
}

// ---- LaTeX -------------------------------------------------------------------------------------

TEST(ExpTableLaTeX, OnePartWithUnitsExptAndCalcAndTheStatisticsRows) {
  ReportRun run;
  plotSettings.latex = true;
  ExpTable table = pressureTable();
  LaTeXLine line;
  line.columns = {0, 1, 2};
  // The caption escapes % as \% and turns the double quotes into `` and ''.
  table.writeLaTeX({line}, "CCE 100 % \"A\"", "", 701, run.writer);
  run.finish();
  EXPECT_EQ(run.read("tables.tex"),
            "\\starttable\n"
            "\\ContinuedFloat*\n"
            "\\caption{CCE 100 \\% ``A''}\n"
            "\\label{tab:Expt_701_1}\n"
            "\\preptable\n"
            "\\def;{\\kern\\digitwidth}\n"
            "\\newcommand{\\Center}[1]{\\multicolumn{1}{c}{\\textbf{#1}}}\n"
            "\\newcommand{\\Head}[1]{\\multicolumn{2}{c}{\\textbf{#1}}}\n"
            "\\newcommand{\\ErrHead}[1]{\\multicolumn{2}{l}{\\textbf{#1}}}\n"
            "\\begin{tabular}{ccrr}\n"
            "\\toprule\n"
            "\\Center{Stg}\t& \\Center{Pres}\t& \\Head{Sat Pres}\t\\tabularnewline\n"
            "\\Center{}\t& \\Center{(psia)}\t& \\Head{(psia)}\t\\tabularnewline\n"
            "\\cmidrule(lr){3-4}\n"
            "\t& \t& \\Center{Expt}\t& \\Center{Calc}\t\\tabularnewline\n"
            "\\midrule\n"
            "1\t& 3000.0\t& 2500.0\t& 2600.0\t\\tabularnewline\n"
            "2\t& 2000.0\t& ;;;;;;\t& ;;;;;;\t\\tabularnewline\n"
            "\\midrule\n"
            "\\ErrHead{RMS \\% Err}\t& \t& 4.00\t\\tabularnewline\n"
            "\\ErrHead{Ave \\% Bias}\t& \t& 4.00\t\\tabularnewline\n"
            "\\bottomrule\n"
            "\\end{tabular}\n"
            "\\stoptable\n"
            "\n");
}

// The parts of a long table: (rows, paper, with units) -> parts and the largest part.
TEST(ExpTableLaTeX, LongTablesAreCutIntoPartsAndNoPartIsEmpty) {
  struct Case {
    std::size_t rows;
    int paper;
    bool units;
    std::size_t parts;
    std::size_t largest;
  };
  const Case cases[] = {
      {100, PlotSettings::paperA4, false, 3, 35},
      {45, PlotSettings::paperA4, false, 1, 45},
      {46, PlotSettings::paperA4, false, 2, 25},
      // The written arithmetic gives 41 parts here, the last of them empty.
      {1720, PlotSettings::paperLetter, true, 40, 43},
      {3420, PlotSettings::paperLegal, false, 57, 60},
  };
  for (const Case& c : cases) {
    ReportRun run;
    plotSettings.latex = true;
    plotSettings.paper = c.paper;
    std::vector<double> measured(c.rows), calculated(c.rows);
    for (std::size_t r = 0; r < c.rows; ++r) {
      // With units, the column is saturation pressure 1000+r psia; without, it is Z from 0.5 in
      // steps of 0.001. The calculated values are 1% higher in both.
      measured[r] = c.units ? (1000.0 + static_cast<double>(r)) * psi : 0.5 + 0.001 * r;
      calculated[r] = measured[r] * 1.01;
    }
    ExpTable table = madeTable(
        expansionDictionary(),
        {{c.units ? "SATP" : "Z", c.units ? "PSIA" : nullptr, measured, calculated,
          c.units ? &ExptData::saturationPressure1 : &ExptData::zFactor1}},
        c.rows);
    LaTeXLine line;
    line.columns = {0, 1};
    table.writeLaTeX({line}, "Long", "", 800 + static_cast<int>(c.rows), run.writer);
    run.finish();
    const std::string tex = run.read("tables.tex");

    std::vector<std::size_t> partRows;
    std::size_t rows = 0, statistics = 0, continued = 0;
    bool inRows = false;
    for (const std::string& l : mlvtest::lines(tex)) {
      // Each \starttable begins a part, so its row count restarts.
      if (l == "\\starttable") rows = 0;
      if (l.rfind("\\caption[]{Long (cont.)}", 0) == 0) ++continued;
      // The first \midrule of a part (rows still 0) opens its data rows. The next one, before the
      // statistics, closes them.
      if (l == "\\midrule") inRows = !inRows && rows == 0;
      // Statistics lines end in \tabularnewline too, so they are counted apart and never as data
      // rows.
      if (l.rfind("\\ErrHead{", 0) == 0) ++statistics;
      else if (inRows && l.find("\\tabularnewline") != std::string::npos) ++rows;
      if (l == "\\stoptable") {
        partRows.push_back(rows);
        inRows = false;
      }
    }
    EXPECT_EQ(partRows.size(), c.parts) << c.rows;
    EXPECT_EQ(*std::max_element(partRows.begin(), partRows.end()), c.largest) << c.rows;
    // The parts' rows adding up to the table's rows shows no row is lost or repeated across parts.
    EXPECT_EQ(std::accumulate(partRows.begin(), partRows.end(), std::size_t{0}), c.rows) << c.rows;
    EXPECT_EQ(continued, c.parts - 1) << c.rows;
    EXPECT_EQ(statistics, 2u) << c.rows;
    // The statistics follow the last part.
    const std::size_t lastStart = tex.rfind("\\starttable");
    EXPECT_GT(tex.find("\\ErrHead{RMS"), lastStart) << c.rows;
  }
}

// A LaTeX line of compared columns only: the stage column goes in front to carry the labels.
TEST(ExpTableLaTeX, ComparedColumnsOnlyGetTheStageInFront) {
  ReportRun run;
  plotSettings.latex = true;
  ExpTable table = pressureTable();
  LaTeXLine line;
  // Only the compared column is chosen. The expected output has the stage column in front, so the
  // tabular is crr and \ErrHead spans one column.
  line.columns = {2};
  table.writeLaTeX({line}, "Only compared", "", 702, run.writer);
  run.finish();
  const std::string tex = run.read("tables.tex");
  EXPECT_NE(tex.find("\\newcommand{\\ErrHead}[1]{\\multicolumn{1}{l}{\\textbf{#1}}}\n"
                     "\\begin{tabular}{crr}\n"),
            std::string::npos)
      << tex;
  EXPECT_NE(tex.find("\\Center{Stg}\t& \\Head{Sat Pres}\t\\tabularnewline\n"), std::string::npos);
  EXPECT_NE(tex.find("1\t& 2500.0\t& 2600.0\t\\tabularnewline\n"), std::string::npos);
  EXPECT_NE(tex.find("\\ErrHead{RMS \\% Err}\t& \t& 4.00\t\\tabularnewline\n"),
            std::string::npos);
}

}  // namespace
