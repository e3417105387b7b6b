/*
 * Checks the component heading table in three ways: which input words select which heading, how a
 * table with unit tags is read into component records, and how chosen columns print. Every test
 * builds a Table over componentHeadings(), so the heading list, its default entry and the array
 * from componentColumns() must stay in step.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "fluid/ComponentHeadings.h"
#include "input/InputHarness.h"
#include "input/Reader.h"
#include "report/Table.h"

namespace {

// Unset marker: a record field that no column supplied compares equal to -DBL_MAX.
constexpr double u = -DBL_MAX;

// The long display name of the heading a word names, or "" when none.
std::string headingOf(const std::string& word) {
  // find returns null for a word that names no heading, so near-misses such as TCX, AB or VISX
  // give an empty string rather than a partial match.
  const AnyColHead* h = componentHeadings().find(word);
  return h ? h->names()[0] : "";
}

TEST(ComponentHeadings, WordsNameTheirColumns) {
  struct Case {
    const char* word;
    const char* heading;
  } cases[] = {{"COMP", "Component"},          {"NAME", "Component"},
               {"Components", "Component"},   {"MW", "Molecular Weight"},
               {"sg", "Specific Gravity"},     {"TB", "Boiling Temperature"},
               {"LMW", "Lower Molecular Weight"}, {"LTB", "Lower Boiling Temp"},
               {"TC", "Critical Temperature"}, {"TCRIT", "Critical Temperature"},
               {"PC", "Critical Pressure"},    {"ZC", "Critical Z-Factor"},
               {"VCRIT", "Critical Volume"},   {"ACENTRIC", "Acentric Factor"},
               {"AF", "Acentric Factor"},      {"VSHIFT", "Volume Translation"},
               {"A", "A-Parameter"},           {"B", "B-Parameter"},
               {"AMOD", "A-Parameter Modifier"}, {"A-MOD", "A-Parameter Modifier"},
               {"BMODIFIER", "B-Parameter Modifier"}, {"ZCVIS", "Viscosity Z-Factor"},
               {"VCV", "Viscosity Vc"},        {"VISCOSITY", "Liquid Viscosity"},
               {"VIS", "Liquid Viscosity"},    {"LVISC", "Liquid Viscosity"},
               {"PARACHOR", "Parachor"},       {"FULLNAME", "Full Name"},
               {"TCX", ""},                    {"AB", ""},
               {"VISX", ""},                   {"PCX", ""}};
  for (const Case& c : cases) EXPECT_EQ(headingOf(c.word), c.heading) << c.word;
  EXPECT_EQ(componentHeadings().defaultEntry(), componentColumns()[0]);
  int n = 0;
  while (componentColumns()[n]) ++n;
  // componentColumns() is null-terminated, so the count stops at the first null and must equal the
  // number of headings, 22.
  EXPECT_EQ(n, 22);
  // The two modifiers repeat their short name.
  const char* const* names = componentHeadings().find("AMOD")->names();
  // Index 0 holds the long name; for the modifier headings, indexes 1 and 2 both hold the short
  // form.
  EXPECT_STREQ(names[1], "A-Mod");
  EXPECT_STREQ(names[2], "A-Mod");
}

TEST(ComponentHeadings, ReadATableIntoComponentRecords) {
  inputtest::Input in(
      "COMP    MW      SG       TB F    PC psia   FULL\n"
      "C1      16.043                   667.8     \"Methane\"\n"
      "C7+     218.5   0.8515   600\n");
  Table table(&componentHeadings(), false);
  // read returns a positive count on success, and on failure the console text is printed to show
  // the reader's messages.
  ASSERT_GT(table.read(*in.reader), 0) << in.consoleText.str();
  ASSERT_EQ(table.rowCount(), 2u);

  Compnent c1, plus;
  // Clearing first leaves every field the row does not give at the unset marker, which is why C1's
  // blank SG cell reads back as u.
  table.clearRecord(c1);
  table.getRow(0, c1);
  table.clearRecord(plus);
  table.getRow(1, plus);
  EXPECT_EQ(c1.name.name(), "C1");
  EXPECT_EQ(c1.mw, 16.043);
  EXPECT_EQ(c1.sg, u);
  // The psia tag on the PC heading converts the value as it is read, so the stored pressure is
  // 667.8 divided by the psia factor.
  EXPECT_NEAR(c1.pc, 667.8 / 0.0001450377377302092, 1e-6);
  EXPECT_EQ(c1.fullName.text, "Methane");
  EXPECT_EQ(plus.name.name(), "C7+");
  EXPECT_EQ(plus.sg, 0.8515);
  // The F tag on TB converts 600 F to (600 + 459.67) / 1.8, about 588.71.
  EXPECT_NEAR(plus.tb, (600.0 + 459.67) / 1.8, 1e-9);

  // Which column supplies each property; the rest stay unset.
  Compnent index;
  // indexColumns writes each column's zero-based position into the field that column supplies: as
  // a number, or as text for the name fields.
  table.indexColumns(index);
  EXPECT_EQ(index.name.name(), "0");
  EXPECT_EQ(index.mw, 1.0);
  EXPECT_EQ(index.sg, 2.0);
  EXPECT_EQ(index.tb, 3.0);
  EXPECT_EQ(index.pc, 4.0);
  EXPECT_EQ(index.fullName.text, "5");
  EXPECT_EQ(index.tc, u);
  EXPECT_EQ(index.zcVis, u);
}

TEST(ComponentHeadings, PrintFormats) {
  Table table(&componentHeadings(), false);
  AnyColHead* const* h = componentColumns();
  // The selection is null-terminated, and the printed columns follow the heading-list order, so
  // h[21], listed first, prints last.
  const AnyColHead* const wanted[] = {h[21], h[0], h[1], h[2], h[7], nullptr};
  table.addColumnsFor(wanted);
  Compnent c;
  c.name.assign("C1");
  c.fullName.text = "Methane";
  c.mw = 16.043;
  c.sg = 0.3;
  c.tc = 190.56;
  table.setRow(c, 0);
  // clear resets every field between rows, so C20 prints a blank full name instead of keeping
  // Methane's.
  c.clear();
  c.name.assign("C20");
  c.mw = 282.55;
  c.sg = 0.8882;
  c.tc = 768.0;
  table.setRow(c, 1);

  std::stringbuf text;
  OutFile file(&text);
  OutputSet out(&file);
  // Tc is stored in kelvin and printed in C: 190.56 - 273.15 = -82.59 and 768 - 273.15 = 494.85.
  table.print(out, 2, 1, 0);
  // 3 decimals for MW and 5 for SG whatever their size; Tc in the adaptive format (shown in
  // the default unit, C); the full name last, in quotes.
  EXPECT_EQ(text.str(),
            "\n"
            " Component     Mol Wt     Sp Gr      Tc (C)    Full Name \n"
            "-----------  ---------  ---------  ---------  -----------\n"
            "    C1         16.043    0.30000    -82.590    \"Methane\"\n"
            "    C20       282.550    0.88820    494.850             \n");
}

}  // namespace
