#include <gtest/gtest.h>

#include <cmath>

#include "TableFixture.h"
#include "report/DataColumn.h"

namespace {

const HeadingDictionary* sample() { return &SampleHeadings::get().dictionary; }

template <class T>
const DataColumn<T>& cellsOf(const Table& table, std::size_t index) {
  const auto* column = dynamic_cast<const DataColumn<T>*>(table.column(index));
  if (!column) throw std::logic_error("column of another type");
  return *column;
}

std::string wordAt(const Table& table, std::size_t column, std::size_t row) {
  const auto& cells = cellsOf<UserWord>(table, column).cells;
  return row < cells.size() ? cells[row].name() : "";
}

double valueAt(const Table& table, std::size_t column, std::size_t row) {
  return cellsOf<double>(table, column).valueAt(row);
}

const std::string notRecognized(const std::string& word) {
  return "Keyword \"" + word + "\" not recognized in current context";
}

}  // namespace

TEST(TableRead, ValuesGoToTheRightmostColumnStartingAtOrLeftOfThem) {
  // Headings start in columns 1 and 11.
  TextInput input(
      "COMP      MW\n"
      "        ABC\n"          // starts in column 9: first column
      "P         16.5\n"       // column 11: second
      "Q             17.5\n"   // column 15: second
      "          18.5\n"       // only a value in column 11: second
      "Z   12\n"               // column 5 lies left of MW: out of place
      "END\n"
      "NEXT\n");
  Table table(sample(), false);
  input.reader->setLineBudget(5);
  EXPECT_GT(table.read(*input.reader), 0);
  EXPECT_EQ(input.reader->lineBudget(), 5);
  ASSERT_EQ(table.columnCount(), 2u);
  ASSERT_EQ(table.rowCount(), 5u);
  EXPECT_EQ(wordAt(table, 0, 0), "ABC");
  EXPECT_EQ(wordAt(table, 0, 1), "P");
  EXPECT_EQ(valueAt(table, 1, 1), 16.5);
  EXPECT_EQ(valueAt(table, 1, 2), 17.5);
  EXPECT_EQ(wordAt(table, 0, 3), "");
  EXPECT_EQ(valueAt(table, 1, 3), 18.5);
  EXPECT_EQ(wordAt(table, 0, 4), "Z");
  EXPECT_TRUE(table.column(1)->isMissing(4));
  EXPECT_EQ(countOf(input.messages(), notRecognized("12")), 1);
  EXPECT_EQ(input.counts.errors, 1);
  EXPECT_EQ(input.nextWord(), "NEXT");  // END was consumed
}

TEST(TableRead, TabsAreExpandedBeforePlacing) {
  // With tab stops every 8 columns, the value after the tab starts in column 9 (under MW).
  TextInput input("COMP    MW\nC1\t16.043\n");
  input.reader->current().setTabWidth(8);
  Table table(sample(), false);
  EXPECT_GT(table.read(*input.reader), 0);
  EXPECT_EQ(table.column(1)->position, 9);
  EXPECT_EQ(valueAt(table, 1, 0), 16.043);
}

// Positions count characters, in heading, units and data lines alike: rows named ÄÄÄÄÄÄÄÄ or
// €€€€ once gave their values to the columns one or two to the right (SG 100, Tc 0.80 K), and a
// heading word with multi-byte characters moved every heading after it. Bytes that are no UTF-8
// are one character each; a tab after a multi-byte word stops where it does on screen.
TEST(TableRead, PositionsCountCharactersNotBytes) {
  const std::string A = "\xC3\x84", E = "\xE2\x82\xAC", mu = "\xC2\xB5";  // Ä € µ
  TextInput input("~Gr\xC3\xB6\xC3\x9F" "e COMP     TEMP    ~" + mu + mu + mu + mu + mu + mu +
                  " MW      TEMP\n"                                        // ~Größe ~µµµµµµ
                  "                K       " + mu + "               R\n" +
                  A + A + "     " + A + A + A + A + A + A + A + A + " 300     " + A +
                  "       100     500\n" +
                  E + E + "     " + E + E + E + E + "\t300\t" + E + E + "\t16\t500\n" +
                  "aa     AAAAAAAA 300     a       100     500\n"
                  "\x80\x80     \xE2\x82xxxxxx 300     \xFF       100     500\n" +
                  E + E + "     " + E + E + E + E + "     300     " + E + "       16      500 9\n");
  input.reader->current().setTabWidth(8);
  Table table(sample(), false);
  EXPECT_GT(table.read(*input.reader), 0);
  ASSERT_EQ(table.columnCount(), 6u);
  EXPECT_EQ(table.column(2)->units, temperatureUnits.find("K"));
  EXPECT_EQ(table.column(5)->units, temperatureUnits.find("R"));
  ASSERT_EQ(table.rowCount(), 5u);
  const double mw[] = {100, 16, 100, 100, 16};
  for (std::size_t row = 0; row < 5; ++row) {
    EXPECT_FALSE(table.column(1)->isMissing(row)) << row;
    EXPECT_EQ(valueAt(table, 2, row), 300.0) << row;
    EXPECT_EQ(valueAt(table, 4, row), mw[row]) << row;
    EXPECT_DOUBLE_EQ(valueAt(table, 5, row), 500 / 1.8) << row;
  }
  // The excess value is shown at the column where it stands.
  EXPECT_NE(input.messages().find(notRecognized("9") + "  ######\nProblem detected at column 45 "
                                                       "of line 7 of the standard input.\n"),
            std::string::npos)
      << input.messages();
  EXPECT_EQ(input.counts.errors, 1);
}

// A cell beyond the range of values the input may give, whatever its unit, is an error at the
// cell and stays missing: a temperature of 1e200 K was once taken as typed.
TEST(TableRead, ACellBeyondTheInternalRangeIsReportedAndLeftMissing) {
  TextInput input("COMP TEMP K\nC1   1e200\nC2   1e150\nC3   -1e155\n");
  Table table(sample(), false);
  table.read(*input.reader);
  ASSERT_EQ(table.rowCount(), 3u);
  EXPECT_TRUE(table.column(1)->isMissing(0));
  EXPECT_EQ(valueAt(table, 1, 1), 1e150);
  EXPECT_TRUE(table.column(1)->isMissing(2));
  const std::string messages = input.messages();
  EXPECT_NE(messages.find("ERROR: Input value too large  ######\n"
                          "Problem detected at column 6 of line 2 of the standard input.\n"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("The input value 1e+200 K is beyond the range"), std::string::npos);
  EXPECT_NE(messages.find("ERROR: Input value too small  ######\n"
                          "Problem detected at column 6 of line 4 of the standard input.\n"),
            std::string::npos)
      << messages;
  EXPECT_EQ(input.counts.errors, 2);
}

TEST(TableRead, AnExcessValueIsReportedOnceAndTheRestOfTheLineDropped) {
  TextInput input(
      "COMP MW\n"
      "C1   16.0 99 100 101\n"
      "C2   30.0\n");
  Table table(sample(), false);
  table.read(*input.reader);
  EXPECT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(valueAt(table, 1, 1), 30.0);
  const std::string messages = input.messages();
  EXPECT_EQ(countOf(messages, notRecognized("99")), 1);
  EXPECT_EQ(countOf(messages, notRecognized("100")), 0);
  EXPECT_EQ(input.counts.errors, 1);
}

TEST(TableRead, AHeadingLineMustStartWithAKeyHeading) {
  TextInput input("MW COMP\nC1 16\n");
  Table table(sample(), false);
  input.reader->setLineBudget(5);
  EXPECT_EQ(table.read(*input.reader), 0);
  EXPECT_EQ(input.reader->lineBudget(), 5);  // the caller's budget is restored
  EXPECT_EQ(table.columnCount(), 0u);
  EXPECT_EQ(input.nextWord(), "MW");
  EXPECT_EQ(input.counts.errors, 0);
}

TEST(TableRead, IgnoredAndUnknownColumns) {
  TextInput input(
      "~    COMP  MW  BOGUS  COUNT\n"
      "skip C1    16  x      3\n");
  Table table(sample(), false);
  EXPECT_GT(table.read(*input.reader), 0);
  ASSERT_EQ(table.columnCount(), 5u);
  EXPECT_FALSE(table.column(0)->hasData());
  EXPECT_FALSE(table.column(3)->hasData());
  EXPECT_EQ(wordAt(table, 1, 0), "C1");
  EXPECT_EQ(cellsOf<int>(table, 4).valueAt(0), 3);
  // Only the unknown heading word is reported; ignored columns swallow their words silently.
  EXPECT_EQ(countOf(input.messages(), notRecognized("BOGUS")), 1);
  EXPECT_EQ(input.counts.errors, 1);
}

TEST(TableRead, UnitsAfterTheHeadingWordOrOnAUnitsLine) {
  {
    TextInput input("COMP TEMP F MW\nC1   100    16\n");
    Table table(sample(), false);
    table.read(*input.reader);
    EXPECT_EQ(table.column(1)->units, temperatureUnits.find("F"));
    EXPECT_DOUBLE_EQ(valueAt(table, 1, 0), 310.9277777777778);
    EXPECT_EQ(valueAt(table, 2, 0), 16.0);
    EXPECT_EQ(input.counts.errors, 0);
  }
  {
    TextInput input("COMP TEMP  MW\n     K\nC1   300   16\n");
    Table table(sample(), false);
    table.read(*input.reader);
    EXPECT_EQ(table.column(1)->units, temperatureUnits.find("K"));
    EXPECT_EQ(table.rowCount(), 1u);
    EXPECT_EQ(valueAt(table, 1, 0), 300.0);
    EXPECT_EQ(input.counts.errors, 0);
  }
  {
    // No unit anywhere: the default unit with an error; the data row is not taken for units.
    TextInput input("COMP TEMP\nC1   100\n");
    Table table(sample(), false);
    table.read(*input.reader);
    EXPECT_EQ(table.column(1)->units, temperatureUnits.defaultUnit());
    EXPECT_DOUBLE_EQ(valueAt(table, 1, 0), 373.15);
    const std::string messages = input.messages();
    EXPECT_NE(messages.find("No units assigned to \"Temperature\" column"), std::string::npos);
    EXPECT_NE(messages.find("To allow further input, units of \"C\" will be assumed."),
              std::string::npos);
    EXPECT_EQ(input.counts.errors, 1);
  }
}

TEST(TableRead, AnIgnoredFirstColumnDoesNotMakeADataRowAUnitsLine) {
  TextInput input("~    COMP TEMP C\nskip C1   100\n");
  Table table(sample(), false);
  table.read(*input.reader);
  EXPECT_EQ(table.rowCount(), 1u);
  EXPECT_EQ(wordAt(table, 1, 0), "C1");
  EXPECT_EQ(input.counts.errors, 0);
}

TEST(TableRead, WeightPlotAndLaTeXLines) {
  TextInput input(
      "COMP MW   TEMP C COUNT\n"
      "WT   2.0  0.5\n"
      "X    Y    LOGY\n"
      "     X    Y\n"
      "LTX  LTX         LTX\n"
      "C1   16   100    3\n");
  Table table(sample(), true);
  table.read(*input.reader);
  EXPECT_EQ(table.rowCount(), 1u);
  EXPECT_EQ(table.column(0)->weight, -DBL_MAX);
  EXPECT_EQ(table.column(1)->weight, 2.0);
  EXPECT_EQ(table.column(2)->weight, 0.5);
  EXPECT_EQ(table.column(3)->weight, -DBL_MAX);

  // The X under the word column is refused; the other two lines make plot lines.
  ASSERT_EQ(table.plotLines.size(), 2u);
  ASSERT_EQ(table.plotLines[0].x.size(), 0u);
  ASSERT_EQ(table.plotLines[0].y.size(), 2u);
  EXPECT_EQ(table.plotLines[0].y[0].column, 1);
  EXPECT_FALSE(table.plotLines[0].y[0].logarithmic);
  EXPECT_EQ(table.plotLines[0].y[1].column, 2);
  EXPECT_TRUE(table.plotLines[0].y[1].logarithmic);
  EXPECT_EQ(table.plotLines[1].x[0].column, 1);
  EXPECT_EQ(table.plotLines[1].y[0].column, 2);
  EXPECT_EQ(table.plotCount(), 1);
  EXPECT_EQ(countOf(input.messages(), notRecognized("X")), 1);

  ASSERT_EQ(table.laTeXLineCount(), 1u);
  EXPECT_EQ(table.inputLaTeXLines[0].columns, (std::vector<int>{0, 1, 3}));
}

TEST(TableRead, AnUnweightedTableTakesNoWeightLine) {
  TextInput input("COMP MW\nWT   2.0\n");
  Table table(sample(), false);
  table.read(*input.reader);
  EXPECT_EQ(table.rowCount(), 1u);  // read as a row named WT
  EXPECT_EQ(table.column(1)->weight, -DBL_MAX);
}

TEST(TableRead, EndOfFileAndStopWordsAreLeftForTheCaller) {
  const StopWords stops = {"CHAR&"};
  for (const char* ending : {"EOF", "CHARACTERISATION"}) {
    TextInput input(std::string("COMP MW\nC1   16\n") + ending + "\n");
    Table table(sample(), false);
    table.read(*input.reader, &stops);
    EXPECT_EQ(table.rowCount(), 1u);
    EXPECT_EQ(input.nextWord(), ending);
  }
  {
    // A line that is no data row ends the table and is read again by the caller.
    TextInput input("COMP MW\nC1   16\n     FLASH\n");
    Table table(sample(), false);
    table.read(*input.reader);
    EXPECT_EQ(table.rowCount(), 1u);
    EXPECT_EQ(input.nextWord(), "FLASH");
  }
  {
    TextInput input("COMP COUNT\nC1   3\nC2   4");
    Table table(sample(), false);
    EXPECT_GT(table.read(*input.reader), 0);
    EXPECT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(cellsOf<int>(table, 1).valueAt(1), 4);
  }
}

TEST(TableRead, QuotedTextsAreReadWhole) {
  TextInput input("COMP FULL          MW\nC1   \"Methane, pure\" 16\n");
  Table table(sample(), false);
  table.read(*input.reader);
  EXPECT_EQ(cellsOf<Quote>(table, 1).valueAt(0).text, "Methane, pure");
  EXPECT_EQ(valueAt(table, 2, 0), 16.0);
}

TEST(TableMerge, RowsMatchOnKeyColumns) {
  TextInput input(
      "COMP MW\n"
      "B    20\n"
      "C    30\n"
      "END\n"
      "COMP COUNT\n"
      "A    1\n"
      "b    2\n"
      "     Y\n"
      "END\n");
  Table table(sample(), false);
  table.read(*input.reader);
  EXPECT_GT(table.read(*input.reader), 0);
  ASSERT_EQ(table.columnCount(), 4u);  // the key heading is not merged: two name columns
  EXPECT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(wordAt(table, 2, 0), "b");
  EXPECT_EQ(cellsOf<int>(table, 3).valueAt(0), 2);
  EXPECT_TRUE(table.column(3)->isMissing(1));  // C got nothing
  EXPECT_EQ(table.plotLines.size(), 0u);  // a line without an x axis makes no plot

  EXPECT_NE(input.messages().find("######  ERROR: Table merger incomplete  ######\n"
                                  "Problem detected at line 9 of the standard input.\n"
                                  "Most recent line: \"END\".\n"
                                  "Row 1 of the most recent table had no corresponding\n"
                                  "row in the previously existing table.\n"),
            std::string::npos)
      << input.messages();
  EXPECT_EQ(input.counts.errors, 1);
}

TEST(TableMerge, PlotLinesMoveWithTheirColumns) {
  TextInput input(
      "COMP MW\nB    20\nEND\n"
      "COMP TEMP C COUNT\n"
      "     X      Y\n"
      "B    100    2\nEND\n");
  Table table(sample(), false);
  table.read(*input.reader);
  table.read(*input.reader);
  ASSERT_EQ(table.plotLines.size(), 1u);
  EXPECT_EQ(table.plotLines[0].x[0].column, 3);
  EXPECT_EQ(table.plotLines[0].y[0].column, 4);
  EXPECT_DOUBLE_EQ(valueAt(table, 3, 0), 373.15);
}

TEST(TableMerge, WithoutKeysRowsPairByPosition) {
  const char* const list[] = {"Value", nullptr, "VAL&", nullptr};
  TableHead<double> value(nullptr, list, nullptr, -DBL_MAX, -DBL_MAX, 1, 4, 8, 6);
  AnyColHead* const all[] = {&value, nullptr};
  HeadingDictionary dictionary(all);
  Table older(&dictionary, false), newer(&dictionary, false);
  auto* column = new DataColumn<double>(&value, 1);
  column->cells = {1.0, 2.0};
  older.addColumn(column);
  older.rows = 2;
  // A newer table whose only column is ignored has no key column.
  newer.addColumn(genericHeading().makeColumn(1));
  newer.rows = 3;
  TextInput input("");
  older.merge(*input.reader, newer);
  EXPECT_EQ(older.columnCount(), 2u);
  EXPECT_EQ(input.counts.errors, 1);  // row 3 has no partner
}

TEST(TableRows, RecordsLearnTheColumnsAndTakeTheirRows) {
  TextInput input("COMP MW   COUNT MW\nC1   16         17\nC2         4\n");
  Table table(sample(), false);
  table.read(*input.reader);
  ASSERT_EQ(table.rowCount(), 2u);

  SampleRow record;
  record.temperature = 1.0;
  table.indexColumns(record);
  EXPECT_EQ(record.mw, 1.0);  // the first of the two MW columns
  EXPECT_EQ(record.count, 2);
  EXPECT_EQ(record.temperature, -DBL_MAX);  // no such column
  table.indexColumnsLast(record);
  EXPECT_EQ(record.mw, 3.0);

  SampleRow row;
  table.getRow(0, row);
  EXPECT_EQ(row.name.name(), "C1");
  EXPECT_EQ(row.mw, 17.0);  // the later column stores last
  EXPECT_EQ(row.count, INT_MIN);
  table.getRow(1, row);  // missing cells leave the fields as they were
  EXPECT_EQ(row.name.name(), "C2");
  EXPECT_EQ(row.mw, 17.0);
  EXPECT_EQ(row.count, 4);

  table.insertRow(1);
  EXPECT_EQ(table.rowCount(), 3u);
  EXPECT_TRUE(table.column(0)->isMissing(1));
  table.eraseRow(1);
  table.eraseRow(7);
  EXPECT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(wordAt(table, 0, 1), "C2");

  Table copy(table);
  EXPECT_EQ(copy.columnCount(), 4u);
  EXPECT_EQ(copy.rowCount(), 2u);
  EXPECT_EQ(cellsOf<int>(copy, 2).valueAt(1), 4);
  EXPECT_NE(copy.column(2), table.column(2));
}

TEST(TableRows, AddColumnForTakesEachHeadingOnce) {
  const SampleHeadings& h = SampleHeadings::get();
  Table table(sample(), false);
  table.addColumnFor(&h.temperature);
  table.addColumnFor(&h.temperature, temperatureUnits.find("F"));
  ASSERT_EQ(table.columnCount(), 1u);
  EXPECT_EQ(table.column(0)->units, temperatureUnits.defaultUnit());
  EXPECT_EQ(table.column(0)->position, INT_MAX);
  EXPECT_EQ(table.findColumnByName("temperature"), 0);
  EXPECT_EQ(table.findColumnByName("BOGUS"), -1);
  EXPECT_EQ(table.columnByName("MW"), nullptr);
}
