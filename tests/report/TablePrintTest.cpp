#include <gtest/gtest.h>

#include "TableFixture.h"

namespace {

// A table printed into a report of its own.
std::string printed(Table& table) {
  std::stringbuf text;
  OutFile file(&text);
  OutputSet out(&file);
  table.print(out, 2, 1, 0);
  return text.str();
}

}  // namespace

TEST(TablePrint, CentredHeadingsRulesAndCellsInDescendingGroupOrder) {
  const SampleHeadings& h = SampleHeadings::get();
  Table table(&h.dictionary, false);
  const AnyColHead* const wanted[] = {&h.fullName, &h.mw, &h.temperature, &h.name, nullptr};
  table.addColumnsFor(wanted);
  SampleRow row;
  row.name = UserWord("C1");
  row.mw = 16.043;
  row.fullName = Quote("Methane");
  table.setRow(row, 0);
  row = SampleRow();
  row.name = UserWord("C7+");
  row.mw = 218.5;
  table.setRow(row, 1);

  // The temperature column holds no cell and is left out; the key column comes first and the
  // full name (group -1) last. "Comp" is wider than its values by an odd amount, so its column
  // grows by one more for symmetric centring.
  EXPECT_EQ(printed(table),
            "\n"
            "  Comp     Mol Wt    Full Name \n"
            "-------  ---------  -----------\n"
            "  C1       16.043    \"Methane\"\n"
            "  C7+     218.500             \n");
}

TEST(TablePrint, AUnitLabelLeavesRoomForAShorterName) {
  const SampleHeadings& h = SampleHeadings::get();
  Table table(&h.dictionary, false);
  table.addColumnFor(&h.name, nullptr);
  table.addColumnFor(&h.temperature, temperatureUnits.find("C"));
  SampleRow row;
  row.name = UserWord("A");
  row.temperature = 373.15;
  table.setRow(row, 0);
  // 100.000 is 7 wide; with " (C)" the name may take 3: "T".
  EXPECT_EQ(printed(table),
            "\n"
            "  Comp     T (C)  \n"
            "-------  ---------\n"
            "   A      100.000\n");
}

TEST(TablePrint, DuplicateColumnsShowOnceOnlyAfterRowsFromRecords) {
  TextInput input("COMP MW   MW\nC1   16   17\n");
  Table table(&SampleHeadings::get().dictionary, false);
  table.read(*input.reader);
  EXPECT_EQ(table.printedColumns().size(), 3u);  // typed input shows both
  SampleRow row;
  row.name = UserWord("C2");
  row.mw = 30.0;
  table.setRow(row, 1);
  EXPECT_EQ(table.printedColumns().size(), 2u);
  table.setPrintAllColumns(1);
  EXPECT_EQ(table.printedColumns().size(), 3u);
}

TEST(TablePrint, NothingForAnInactiveOutputOrAnEmptyTable) {
  const SampleHeadings& h = SampleHeadings::get();
  Table table(&h.dictionary, false);
  EXPECT_EQ(printed(table), "");
  table.addColumnFor(&h.mw, nullptr);
  EXPECT_EQ(printed(table), "");  // a column without cells
}
