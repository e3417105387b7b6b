/*
 * Tests how a column heading reads, writes and clears one field of a row record, and what it does
 * when it has no field or the field's storage is missing. They also check the gnuplot range a
 * heading gives at physical scale and how the columns it makes or copies keep their settings.
 * Headings come from shared singletons, and columns move values between their cells and a record
 * through their heading.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TableFixture.h"
#include "report/DataColumn.h"
#include "report/RegVarHead.h"
#include "report/VecTableHead.h"

namespace {

// The element fields start empty: a null pointer and an empty vector. This lets the vector-heading
// test show both kinds of absent storage before filling them.
struct ArrayRow : Row {
  double* values = nullptr;
  std::vector<double> stages;
};

}  // namespace

TEST(Headings, AHeadingWithoutFieldLeavesRecordsAlone) {
  const SampleHeadings& h = SampleHeadings::get();
  SampleRow record;
  record.mw = 5.0;
  // The sg heading has no field, so clearing and setting change nothing and mw keeps 5.0.
  h.sg.clearField(record);
  h.sg.setFieldInt(record, 3);
  EXPECT_EQ(h.sg.constFieldPtr(record), nullptr);
  EXPECT_EQ(h.sg.fieldPtr(record), nullptr);
  EXPECT_EQ(record.mw, 5.0);

  // Storing row 0 into the record and loading row 1 from it neither change the record nor add a
  // cell, so size stays 1.
  DataColumn<double> column(&h.sg, 1);
  column.cells = {2.0};
  column.storeToRecord(0, record);
  column.loadFromRecord(record, 1);
  EXPECT_EQ(column.size(), 1u);
}

TEST(Headings, FieldsTakeMissingValuesAndColumnIndicesByType) {
  const SampleHeadings& h = SampleHeadings::get();
  SampleRow record;
  // The integer is converted to each field's type: text for the name fields, a double for mw and
  // an int for count.
  h.name.setFieldInt(record, 12);
  h.mw.setFieldInt(record, 3);
  h.count.setFieldInt(record, 4);
  h.fullName.setFieldInt(record, 5);
  EXPECT_EQ(record.name.name(), "12");
  EXPECT_EQ(record.mw, 3.0);
  EXPECT_EQ(record.count, 4);
  EXPECT_EQ(record.fullName.text, "5");
  // Clearing writes each type's missing value: empty text, -DBL_MAX for doubles and INT_MIN for
  // ints.
  h.name.clearField(record);
  h.mw.clearField(record);
  h.count.clearField(record);
  h.fullName.clearField(record);
  EXPECT_TRUE(record.name.empty());
  EXPECT_EQ(record.mw, -DBL_MAX);
  EXPECT_EQ(record.count, INT_MIN);
  EXPECT_TRUE(record.fullName.empty());
}

TEST(Headings, PlotRangeAtPhysicalScale) {
  const char* const names[] = {"X", nullptr, nullptr};
  // The third and fourth arguments are the physical lower and upper limits; -DBL_MAX for both
  // means no limits and an autoscaled [*:*].
  DataColHead<double> none(names, nullptr, -DBL_MAX, -DBL_MAX, 0, 4, 8, 6);
  DataColHead<double> unit(names, nullptr, 0.0, 1.0, 0, 4, 8, 6);
  DataColHead<double> negative(names, nullptr, -2.0, 3.5, 0, 4, 8, 6);
  DataColHead<double> kelvin(names, &temperatureUnits, 273.15, 373.15, 0, 4, 8, 6);
  EXPECT_EQ(none.plotRange(nullptr, 1), "[*:*]");
  // A second argument of 0 drops the limits, and a negative lower limit is written as [*<0:3.5]
  // rather than as a fixed bound.
  EXPECT_EQ(unit.plotRange(nullptr, 1), "[0:1]");
  EXPECT_EQ(unit.plotRange(nullptr, 0), "[*:*]");
  EXPECT_EQ(negative.plotRange(nullptr, 1), "[*<0:3.5]");
  // Limits are converted to the display unit: 273.15 K and 373.15 K shown in C give [0:100].
  EXPECT_EQ(kelvin.plotRange(temperatureUnits.find("C"), 1), "[0:100]");
  EXPECT_EQ(genericHeading().plotRange(nullptr, 1), "[*:*]");
  // An int heading gives [*:*] even with limits 0 and 9.
  DataColHead<int> ints(names, nullptr, 0, 9, 0, 4, 8, 6);
  EXPECT_EQ(ints.plotRange(nullptr, 1), "[*:*]");
}

TEST(Headings, TheGenericHeadingMakesColumnsThatHoldNothing) {
  std::unique_ptr<AnyColumn> column(genericHeading().makeColumn(7));
  EXPECT_FALSE(column->hasData());
  EXPECT_EQ(column->position, 7);
  TextInput input("12.5\n");
  // readCell returns 0 and stores no cell, yet cell 0 still counts as missing.
  EXPECT_EQ(column->readCell(*input.reader, 0), 0);
  EXPECT_EQ(column->size(), 0u);
  EXPECT_TRUE(column->isMissing(0));
}

TEST(Headings, CopyColumnKeepsSettingsAndCells) {
  const SampleHeadings& h = SampleHeadings::get();
  DataColumn<double> column(&h.temperature, 12);
  column.units = temperatureUnits.find("F");
  column.weight = 2.5;
  column.cells = {300.0, -DBL_MAX};
  // The copy must keep heading, units, position, weight and every cell, including the -DBL_MAX
  // missing one.
  std::unique_ptr<AnyColumn> copy(h.temperature.copyColumn(column));
  auto* typed = dynamic_cast<DataColumn<double>*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->heading, &h.temperature);
  EXPECT_EQ(typed->units, column.units);
  EXPECT_EQ(typed->position, 12);
  EXPECT_EQ(typed->weight, 2.5);
  EXPECT_EQ(typed->cells, column.cells);
}

TEST(Headings, VectorHeadingsAddressOneElement) {
  const char* const names[] = {"C1", nullptr, "C1", nullptr};
  // The second argument picks the element: index 1 of the pointed-to array, and index 2 of the
  // vector.
  VecTableHead<double, double*> pointerHead(&ArrayRow::values, 1, names, nullptr, -DBL_MAX,
                                            -DBL_MAX, 0, 4, 8, 6);
  VecTableHead<double, std::vector<double>> vectorHead(&ArrayRow::stages, 2, names, nullptr,
                                                       -DBL_MAX, -DBL_MAX, 0, 4, 8, 6);
  double values[3] = {1, 2, 3};
  ArrayRow record;
  EXPECT_EQ(pointerHead.fieldPtr(record), nullptr);  // no array yet
  EXPECT_EQ(vectorHead.fieldPtr(record), nullptr);   // vector too short
  pointerHead.setFieldInt(record, 9);                // nothing to write into
  record.values = values;
  record.stages = {0, 0, 0};
  pointerHead.setFieldInt(record, 9);
  vectorHead.setFieldInt(record, 4);
  EXPECT_EQ(values[1], 9.0);
  EXPECT_EQ(record.stages[2], 4.0);
  // Clearing through the pointer heading writes -DBL_MAX into the array element itself.
  pointerHead.clearField(record);
  EXPECT_EQ(values[1], -DBL_MAX);

  DataColumn<double> column(&vectorHead, 1);
  // Row 0 is loaded from element 2 of stages, the 4.0 written above.
  column.loadFromRecord(record, 0);
  EXPECT_EQ(column.cells, std::vector<double>{4.0});
}

TEST(Headings, RegressionVariableHeadingsPrintScientific) {
  const RegVarColumns& columns = RegVarColumns::get();
  EXPECT_EQ(columns.current.firstName(), "Current");
  // The first keyword entry is null, so this heading has no keyword.
  EXPECT_EQ(columns.current.keywords()[0], nullptr);
  Table table(&columns.dictionary, false);
  const AnyColHead* const shown[] = {&columns.varNum, &columns.variable, &columns.current,
                                     nullptr};
  table.addColumnsFor(shown);
  RegVarData row;
  row.varNum = 1;
  row.name = "KIJ";
  row.current = 0.0125;
  // The record goes into row 0 through the three columns and is read back the same way.
  table.setRow(row, 0);
  table.getRow(0, row);
  ASSERT_EQ(table.columnCount(), 3u);
  // fitFormat chooses the format from the data, and 0.0125 comes out in scientific form with five
  // decimals.
  table.column(2)->fitFormat();
  std::ostringstream text;
  table.column(2)->writeCell(0, text);
  EXPECT_EQ(text.str(), "1.25000e-02");
}
