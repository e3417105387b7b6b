#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

#include "TableFixture.h"
#include "report/DataColumn.h"

namespace {

std::string cellText(const AnyColumn& column, std::size_t row) {
  std::ostringstream text;
  column.writeCell(row, text);
  return text.str();
}

// A heading with the given format triple and no field, for format cases.
struct FormatCase {
  int p, m, q;
  std::vector<double> values;
  std::vector<std::string> printed;  // per value
  std::size_t width;
};

}  // namespace

TEST(DoubleColumnFormat, ChoosesFixedOrScientificFromTheValues) {
  const double missing = -DBL_MAX, failed = DBL_MAX;
  const std::vector<FormatCase> cases = {
      {4, 8, 6, {1.2345, 98.7}, {"1.2345", "98.7000"}, 7},
      {4, 8, 6, {250, 3000}, {"250.00", "3000.00"}, 7},
      {4, 8, 6, {-3.25, 12.5}, {"-3.2500", "12.5000"}, 7},
      {4, 8, 6, {1.0, 123456.7}, {"1.00000e+00", "1.23457e+05"}, 11},
      // precision 0 still shows the decimal point
      {4, 8, 6, {3000, 123456}, {"3000.", "123456."}, 7},
      // zeros only, or zeros and missing values
      {4, 8, 6, {0.0, missing, 0.0}, {"0.0", "", "0.0"}, 3},
      // a failed value prints empty and plays no part in the format; nor does anything that
      // is not finite
      {4, 8, 6, {1.2345, failed, 98.7, NAN, -INFINITY}, {"1.2345", "", "98.7000", "", ""}, 7},
      // p < 0: scientific with -p-1 decimals
      {-6, 8, 6, {1.5, -250}, {"1.50000e+00", "-2.50000e+02"}, 12},
      // m < p: fixed with p decimals whatever the size
      {3, -1, 6, {16.043, 218.5}, {"16.043", "218.500"}, 7},
      // the smallest positive value can be the widest (three-digit exponent)
      {-3, 8, 6, {1e-300, 5.0}, {"1.00e-300", "5.00e+00"}, 9},
  };
  for (const FormatCase& c : cases) {
    DataColHead<double> heading(nullptr, nullptr, -DBL_MAX, -DBL_MAX, 0, c.p, c.m, c.q);
    DataColumn<double> column(&heading, 1);
    column.cells = c.values;
    EXPECT_EQ(column.fitFormat(), c.width) << c.p << "," << c.m << "," << c.q;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      std::ostringstream text;
      text.width(static_cast<std::streamsize>(column.width()));
      column.writeCell(i, text);
      const std::string padded = std::string(c.width - c.printed[i].size(), ' ') + c.printed[i];
      EXPECT_EQ(text.str(), padded) << "value " << i << " of " << c.p << "," << c.m << "," << c.q;
    }
  }
}

TEST(DoubleColumnFormat, AnEmptyColumnTakesWidthThree) {
  DataColHead<double> heading(nullptr, nullptr, -DBL_MAX, -DBL_MAX, 0, 4, 8, 6);
  DataColumn<double> column(&heading, 1);
  EXPECT_EQ(column.fitFormat(), 3u);
}

TEST(OtherColumnFormats, WidthsCountSignsAndQuotes) {
  DataColHead<int> intHead(nullptr, nullptr, INT_MIN, INT_MIN, 0, 4, 8, 6);
  DataColumn<int> ints(&intHead, 1);
  EXPECT_EQ(ints.fitFormat(), 1u);  // empty
  ints.cells = {5, INT_MIN, -3};
  EXPECT_EQ(ints.fitFormat(), 2u);  // "-3"
  ints.cells = {123, -45};
  EXPECT_EQ(ints.fitFormat(), 3u);
  std::ostringstream text;
  text.width(4);
  ints.writeCell(1, text);
  EXPECT_EQ(text.str(), " -45");  // right-aligned

  DataColHead<Quote> quoteHead(nullptr, nullptr, Quote(), Quote(), 0, 4, 8, 6);
  DataColumn<Quote> quotes(&quoteHead, 1);
  EXPECT_EQ(quotes.fitFormat(), 2u);
  quotes.cells = {Quote("Methane"), Quote()};
  EXPECT_EQ(quotes.fitFormat(), 9u);
  EXPECT_EQ(cellText(quotes, 0), "\"Methane\"");
  EXPECT_EQ(cellText(quotes, 1), "");

  DataColHead<UserWord> wordHead(nullptr, nullptr, UserWord(), UserWord(), 0, 4, 8, 6);
  DataColumn<UserWord> words(&wordHead, 1);
  words.cells = {UserWord("PSEUDOCOMPONENT"), UserWord("C1")};
  EXPECT_EQ(words.fitFormat(), 9u);  // only 9 characters are kept
  std::ostringstream left;
  left.width(9);
  words.writeCell(1, left);
  EXPECT_EQ(left.str(), "C1       ");
}

TEST(ColumnUnits, ValuesAreHeldInternallyAndShownInTheColumnUnit) {
  const SampleHeadings& h = SampleHeadings::get();
  DataColumn<double> column(&h.temperature, 1);
  column.units = temperatureUnits.find("F");
  ASSERT_NE(column.units, nullptr);
  TextInput input("100 0\n");
  ASSERT_GT(column.readCell(*input.reader, 0), 0);
  ASSERT_GT(column.readCell(*input.reader, 1), 0);
  EXPECT_DOUBLE_EQ(column.cells[0], 310.9277777777778);
  EXPECT_NEAR(column.cells[1], 255.37222222222223, 1e-12);
  column.fitFormat();
  EXPECT_EQ(cellText(column, 0), "100.000");
  // a shown value within the unit's tolerance of zero prints as zero
  column.cells[1] = 255.37222222222226;
  column.fitFormat();
  EXPECT_EQ(cellText(column, 1), "0.000");
}

TEST(ColumnCells, MissingAndFailedValuesMoveBetweenColumnsAndRecords) {
  const SampleHeadings& h = SampleHeadings::get();
  DataColumn<double> mw(&h.mw, 1);
  mw.cells = {DBL_MAX, -DBL_MAX};

  SampleRow record;
  record.mw = 42.0;
  mw.storeToRecord(1, record);  // missing: the field keeps its value
  EXPECT_EQ(record.mw, 42.0);
  mw.storeToRecord(5, record);  // past the end
  EXPECT_EQ(record.mw, 42.0);
  mw.storeToRecord(0, record);  // failed: stored
  EXPECT_EQ(record.mw, DBL_MAX);

  DataColumn<double> copy(&h.mw, 1);
  copy.copyCell(&mw, 0, 3);
  ASSERT_EQ(copy.size(), 4u);
  EXPECT_EQ(copy.cells[3], DBL_MAX);
  EXPECT_TRUE(copy.isMissing(0));
  copy.copyCell(&mw, 1, 5);  // a missing cell is not copied
  EXPECT_EQ(copy.size(), 4u);

  DataColumn<double> other(&h.sg, 1);  // same cell type, other heading
  other.copyCell(&mw, 0, 0);
  EXPECT_EQ(other.size(), 0u);

  record.mw = 16.043;
  mw.loadFromRecord(record, 4);
  ASSERT_EQ(mw.size(), 5u);
  EXPECT_TRUE(mw.isMissing(2));
  EXPECT_EQ(mw.cells[4], 16.043);
  record.mw = -DBL_MAX;
  mw.loadFromRecord(record, 0);  // a missing field leaves the cell
  EXPECT_EQ(mw.cells[0], DBL_MAX);
}

TEST(ColumnCells, InsertPadsAndEraseShifts) {
  const SampleHeadings& h = SampleHeadings::get();
  DataColumn<int> column(&h.count, 1);
  column.cells = {1, 2};
  column.insertCell(4);
  EXPECT_EQ(column.cells, (std::vector<int>{1, 2, INT_MIN, INT_MIN, INT_MIN}));
  column.insertCell(0);
  EXPECT_EQ(column.cells.front(), INT_MIN);
  EXPECT_EQ(column.cells[1], 1);
  column.eraseCell(0);
  column.eraseCell(99);
  EXPECT_EQ(column.cells, (std::vector<int>{1, 2, INT_MIN, INT_MIN, INT_MIN}));
}

TEST(ColumnCells, KeyComparison) {
  const SampleHeadings& h = SampleHeadings::get();
  DataColumn<UserWord> a(&h.name, 1), b(&h.name, 1);
  a.cells = {UserWord("PSEUDOCOMP1"), UserWord()};
  b.cells = {UserWord("pseudocomp")};
  EXPECT_TRUE(a.cellEquals(b, 0, 0));   // 9 significant characters, any case
  EXPECT_TRUE(b.cellEquals(a, 1, 5));   // past the end equals missing
  EXPECT_FALSE(b.cellEquals(a, 0, 5));  // past the end differs from a present cell
  EXPECT_TRUE(a.cellEquals(b, 7, 8));   // neither exists

  DataColumn<double> x(&h.mw, 1), y(&h.sg, 1);
  x.cells = {1.0};
  y.cells = {1.0};
  EXPECT_FALSE(x.cellEquals(y, 0, 0));  // different headings never match
}
