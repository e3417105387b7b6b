// The Eclipse and Sensor table writers on hand-made entry sets: the records and their ends, the
// direction counts and their messages, the blank lines between table sets, an inactive file,
// values that could not be computed, the pairing of oils and gases, and the centred labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/Writer.h"
#include "eos/FlashSupport.h"
#include "report/PlotSettings.h"
#include "report/Table.h"
#include "surface/BlackOilEclipseText.h"
#include "surface/BlackOilWriters.h"
#include "surface/Collector.h"

namespace {

constexpr double bar = 1e5;

std::vector<std::string> texts(const ErrorList& list) {
  std::vector<std::string> out;
  for (const auto& m : list.messages) out.push_back(m->text);
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

bool anyContains(const std::vector<std::string>& list, const std::string& part) {
  for (const std::string& t : list)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The lines of one table from its keyword line to its "/" line.
std::vector<std::string> table(const std::string& text, const std::string& key) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& line : linesOf(text)) {
    if (line.rfind(key, 0) == 0) inside = true;
    if (!inside) continue;
    out.push_back(line);
    if (line == "/") break;
  }
  return out;
}

struct Fluid {
  int type;
  double pBar;
  double ratio;
  double b;
  std::vector<double> statesBar;  // states at these pressures, B falling slowly
  double tension = 0.001;         // [N/m]
};

struct Writers : testing::Test {
  flashtest::FlashCell fc{flashtest::binary()};
  Collector collector{"C", nullptr};
  BlackOil_Data data;
  BO_EntrySet entries;
  ErrorList problems;

  Writers() {
    closeBlackOilSideFiles();
    data.collector = &collector;
    data.setMetricUnits();
    data.units.pressureUnit = unitNamed("bar");
    completeOutputUnits(data.units);
  }
  ~Writers() override { closeBlackOilSideFiles(); }

  void add(const Fluid& f, const std::string& label = "E") {
    DynPtr<BO_Entry> e(new BO_Entry(label, TPzSet(fc.cell)));
    e->satType = f.type;
    e->satPressure = f.pBar * bar;
    e->ratio = f.ratio;
    e->volumeFactor = f.b;
    e->inverseVolumeFactor = f.b > 0 ? 1 / f.b : Quantity::unset;
    e->eosDensity = 600;
    e->viscosity = 1e-3;
    e->tension.value = f.tension;
    for (double p : f.statesBar) {
      DynPtr<BO_Props> s(new BO_Props(*e));
      s->satPressure = p * bar;
      s->volumeFactor = f.b * (1 - 1e-3 * (p - f.pBar));
      s->inverseVolumeFactor = 1 / s->volumeFactor;
      e->undersaturated.push_back(s);
    }
    ASSERT_TRUE(entries.insert(e));
  }

  std::string eclipse() {
    std::stringbuf text;
    OutFile file(&text);
    OutputSet set(&file);
    writeEclipseTables(data, set, entries, problems, 800, 1);
    set.flush();
    return text.str();
  }

  // The messages of the Eclipse tables of these fluids alone.
  std::vector<std::string> messagesOf(const std::vector<Fluid>& fluids) {
    entries = BO_EntrySet();
    problems.clear();
    for (const Fluid& f : fluids) add(f);
    eclipse();
    return texts(problems);
  }
  std::string sensor(const std::vector<double>& pressuresBar) {
    std::vector<double> list;
    for (double p : pressuresBar) list.push_back(p * bar);
    std::stringbuf text;
    OutFile file(&text);
    OutputSet set(&file);
    writeSensorTables(data, set, entries, list, problems, 800, 1);
    set.flush();
    return text.str();
  }
};

// ---------------------------------------------------------------------------------------------
// Eclipse

TEST(AppendCentredLabel, CentresNearTheColumnWithAtLeastOneBlank) {
  struct Case {
    std::string line, label;
    int column;
    std::string expected;
  };
  const Case cases[] = {
      {"PVTO    ", "Oil Phase Properties", 31,
       "PVTO" + std::string(17, ' ') + "Oil Phase Properties"},
      {"--", "Rs", 10, "--" + std::string(7, ' ') + "Rs"},
      {"--", "a label wider than its column", 10, "-- a label wider than its column"},
      {"--xxxxxxxx", "ab", 11, "--xxxxxxxx ab"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(appendCentredLabel(c.label, line, c.column), c.expected);
  }
}

TEST(TableNumbers, TableAndGeneralForms) {
  EXPECT_EQ(tableNumber(123.45, nullptr, 15), "     1.2345e+02");
  EXPECT_EQ(tableNumber(-3.5e-5, nullptr, 14), "   -3.5000e-05");
  EXPECT_EQ(tableNumber(Quantity::unset, unitNamed("psia"), 14), "  -1.7977e+308");
  EXPECT_EQ(tableNumber(100 * bar, unitNamed("bar"), 14), "    1.0000e+02");
  EXPECT_EQ(generalNumber(49.9, nullptr), "49.9");
  EXPECT_EQ(generalNumber(1e6, nullptr), "1e+06");
  EXPECT_EQ(generalNumber(Quantity::unset, unitNamed("kg/m3")), "-1.79769e+308");
}

TEST_F(Writers, OneOilIsOneRecordEndedOnItsLastLineAndTooFew) {
  add({0, 100, 50, 1.3, {100, 200, 300}});
  const std::vector<std::string> pvto = table(eclipse(), "PVTO");
  ASSERT_EQ(pvto.size(), 9u);
  EXPECT_EQ(pvto[5], "     5.0000e+01    1.0000e+02    1.3000e+00    1.0000e+00");
  EXPECT_EQ(pvto[6].substr(0, 15), std::string(15, ' '));
  EXPECT_EQ(pvto[6].find('/'), std::string::npos);
  EXPECT_EQ(pvto[7], "                   3.0000e+02    1.0400e+00    1.0000e+00    /");
  EXPECT_EQ(pvto[8], "/");
  EXPECT_TRUE(has(texts(problems),
                  "Not enough oils were collected in C for a valid PVTO table.\n"
                  "The number (1) was less than the required minimum (2)"));
}

TEST_F(Writers, NoOilsOrGasesGiveEmptyTablesAndTheCountZero) {
  const std::string text = eclipse();
  const std::vector<std::string> pvto = table(text, "PVTO");
  ASSERT_EQ(pvto.size(), 6u);
  EXPECT_EQ(pvto[4], "--  ------------  ------------  ------------  ------------");
  EXPECT_EQ(pvto[5], "/");
  // The PVTG heading follows the PVTO table end directly.
  const std::vector<std::string> all = linesOf(text);
  const auto end = std::find(all.begin(), all.end(), "/");
  ASSERT_NE(end, all.end());
  EXPECT_EQ(*(end + 1), "--" + std::string(60, '-'));
  EXPECT_EQ(*(end + 2), "PVTG" + std::string(17, ' ') + "Gas Phase Properties");
  EXPECT_EQ(*(end + 4), "--    Pressure         Rv            Bg         Viscosity");
  const std::vector<std::string> t = texts(problems);
  EXPECT_TRUE(anyContains(t, "for a valid PVTO table.\nThe number (0) was less"));
  EXPECT_TRUE(anyContains(t,
                          "Not enough wet gases were collected in C for a valid PVTG table.\n"
                          "The number (0) was less than the required minimum (2)"));
}

TEST_F(Writers, TolerantlyEqualRsFormOneRecord) {
  add({0, 100, 50, 1.3, {}});
  add({0, 150, 50.003, 1.31, {}});
  const std::vector<std::string> pvto = table(eclipse(), "PVTO");
  ASSERT_EQ(pvto.size(), 8u);
  EXPECT_EQ(pvto[5].substr(0, 15), "     5.0000e+01");
  EXPECT_EQ(pvto[6].substr(0, 29), std::string(15, ' ') + "    1.5000e+02");
  EXPECT_EQ(pvto[6].substr(pvto[6].size() - 5), "    /");
  EXPECT_TRUE(anyContains(texts(problems), "The number (1)"));
}

TEST_F(Writers, DirectionChangesAndTheirMessages) {
  struct Case {
    const char* name;
    std::vector<Fluid> fluids;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"Rv alternating over five records",
       {{2, 100, 1e-4, 0.01, {}},
        {2, 200, 2e-4, 0.005, {}},
        {2, 300, 1e-4, 0.004, {}},
        {2, 400, 2e-4, 0.003, {}},
        {2, 500, 1e-4, 0.002, {}}},
       {"Most likely because of conflicting gases in collector C,\nthe PVTG table is probably "
        "not valid",
        "Rv is highly non-monotonic in Psat, changing direction 4 times"},
       {}},
      {"Rv rising over five records",
       {{2, 100, 1e-4, 0.01, {}},
        {2, 200, 2e-4, 0.005, {}},
        {2, 300, 3e-4, 0.004, {}},
        {2, 400, 4e-4, 0.003, {500}},
        {2, 500, 5e-4, 0.002, {}}},
       {},
       {"Rv is", "PVTG table is probably", "wet gases"}},
      {"Psat turning three times with Rs",
       {{0, 100, 10, 1.1, {}}, {0, 50, 20, 1.2, {}}, {0, 101, 30, 1.3, {}}, {0, 51, 40, 1.4, {}}},
       {"Because of conflicting oils in collector C,\nor a non-monotonic Rs vs Psat relationship,"
        "\nthe PVTO table is almost certainly not valid",
        "Psat is highly non-monotonic in Rs, changing direction 3 times"},
       {"Bo is", "might not be valid"}},
      {"Bo turning once",
       {{0, 100, 10, 1.2, {}}, {0, 200, 20, 1.1, {}}},
       {"The PVTO table from collector C might not be valid",
        "Bo is non-monotonic in Rs, changing direction 1 time"},
       {"Psat is", "almost certainly"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> t = messagesOf(c.fluids);
    for (const std::string& text : c.present) EXPECT_TRUE(has(t, text)) << text;
    for (const std::string& part : c.absent) EXPECT_FALSE(anyContains(t, part)) << part;
  }
}

// A simulator extrapolates the gas above the table along the last record's undersaturated
// gases, and OPM Flow refuses a PVTG table whose last record has none: that of a gas collector
// holding the gas of one depletion stage, say, whose records are one line each.
TEST_F(Writers, APvtgWhoseLastRecordHoldsNoUndersaturatedGasIsAnError) {
  const std::string error =
      "Not enough wet gases were collected in C for a valid PVTG table.\n"
      "Its last record, at 200 bar, holds no undersaturated gas, which a simulator needs:\n"
      "collect the gases of more depletion stages";
  struct Case {
    const char* name;
    std::vector<Fluid> gases;
    bool refused;
  };
  const Case cases[] = {
      {"one gas, its states as records of their own", {{2, 100, 1e-4, 0.01, {150, 200}}}, true},
      {"two gases, one line each", {{2, 100, 1e-4, 0.01, {}}, {2, 200, 2e-4, 0.005, {}}}, true},
      {"the leaner gas in the last record", {{2, 100, 1e-4, 0.01, {200}}, {2, 200, 2e-4, 0.005, {}}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> t = messagesOf(c.gases);
    EXPECT_EQ(has(t, error), c.refused);
    EXPECT_EQ(anyContains(t, "holds no undersaturated gas"), c.refused);
  }
}

TEST_F(Writers, TableSetsAreSeparatedByOneBlankLineAndAnInactiveSetTakesNoNumber) {
  add({0, 100, 50, 1.3, {200}});
  add({2, 100, 1e-4, 0.01, {200}});
  std::stringbuf text;
  OutFile file(&text);
  OutputSet set(&file);
  OutputSet inactive;
  writeEclipseTables(data, inactive, entries, problems, 800, 1);
  EXPECT_TRUE(problems.empty());
  writeEclipseTables(data, set, entries, problems, 800, 1);
  writeEclipseTables(data, set, entries, problems, 800, 1);
  set.flush();
  const std::vector<std::string> all = linesOf(text.str());
  EXPECT_EQ(all[1], "-- Eclipse Black Oil PVT Table 1");
  EXPECT_EQ(all.back(), "/");
  int sets = 0;
  for (std::size_t k = 1; k < all.size(); ++k) {
    if (all[k] != "-- Eclipse Black Oil PVT Table 2") continue;
    ++sets;
    ASSERT_GE(k, 4u);
    EXPECT_EQ(all[k - 2], "");
    EXPECT_EQ(all[k - 3], "/");
  }
  EXPECT_EQ(sets, 1);
}

TEST_F(Writers, AValueThatCouldNotBeComputedIsWrittenUnsetAndReported) {
  add({0, 100, 50, 1.3, {}}, "OIL-1");
  add({0, 200, 80, 1.4, {}}, "OIL-2");
  DynPtr<BO_Entry> odd = entries.items[1];
  odd->viscosity = std::nan("");
  const std::string text = eclipse();
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_NE(text.find("  -1.7977e+308    /"), std::string::npos) << text;
  EXPECT_TRUE(has(texts(problems),
                  "The PVTO table holds a value that could not be computed, of "
                  "entry \"OIL-2\";\nit is written as the unset value"));
  EXPECT_EQ(problems.level, 2);
}

TEST_F(Writers, PvtgRecordsTakeTheStatesTheConflictMarkSelects) {
  add({2, 100, 1e-4, 0.01, {50, 100, 200}});
  add({2, 200, 2e-4, 0.005, {100, 200, 300}});
  entries.items[0]->conflictMark = 0;
  entries.items[1]->conflictMark = 2;
  const std::vector<std::string> pvtg = table(eclipse(), "PVTG");
  // 100 bar: the second gas's state below its dew point, then the first gas; 200 bar: the
  // second gas, then the first gas's state above its dew point.
  std::vector<std::string> rows(pvtg.begin() + 5, pvtg.end());
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].substr(0, 43), "     1.0000e+02    2.0000e-04    5.5000e-03");
  EXPECT_EQ(rows[1].substr(0, 43), "                   1.0000e-04    1.0000e-02");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3].substr(0, 43), "     2.0000e+02    2.0000e-04    5.0000e-03");
  EXPECT_EQ(rows[4].substr(0, 43), "                   1.0000e-04    9.0000e-03");
  EXPECT_EQ(rows[5], "/");
}

// A simulator reads the printed digits, and needs the ordered values of its tables strictly in
// order: an oil at two close pressures (250 and 250.1 bar, the second listed by hand next to a
// collected one) has Bo that print alike, and the second line is left out of the PVTO record, as
// of the oil's Sensor block; the record end moves to the last line written. The direction checks
// count what the tables print: Bo falling by less than the digits show is no change.
TEST_F(Writers, LinesThePrintedDigitsCannotTellApartAreNotBothWritten) {
  add({0, 100, 50, 1.3, {200, 250, 250.1}});
  add({0, 200, 80, 1.40004, {250, 250.1}});
  add({0, 250, 110, 1.40001, {250.1}});
  add({2, 100, 1e-4, 0.01, {200, 250, 250.1}});
  add({2, 200, 2e-4, 0.005, {250, 250.1}});
  add({2, 250, 3e-4, 0.004, {250.1}});
  // Each oil's Bo at 250.1 bar falls by 2e-6 from the line before it.
  for (const DynPtr<BO_Entry>& e : entries.items) {
    if (e->satType != 0) continue;
    const auto last = std::prev(e->undersaturated.end());
    const double before =
        last == e->undersaturated.begin() ? e->volumeFactor : (*std::prev(last))->volumeFactor;
    (*last)->volumeFactor = before - 2e-6;
  }
  const std::vector<std::string> pvto = table(eclipse(), "PVTO");
  const std::vector<std::string> rows(pvto.begin() + 5, pvto.end());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "     5.0000e+01    1.0000e+02    1.3000e+00    1.0000e+00",
                      "                   2.0000e+02    1.1700e+00    1.0000e+00",
                      "                   2.5000e+02    1.1050e+00    1.0000e+00    /",
                      "",
                      "     8.0000e+01    2.0000e+02    1.4000e+00    1.0000e+00",
                      "                   2.5000e+02    1.3300e+00    1.0000e+00    /",
                      "",
                      "     1.1000e+02    2.5000e+02    1.4000e+00    1.0000e+00    /",
                      "/"}));
  EXPECT_FALSE(anyContains(texts(problems), "Bo is"));
  EXPECT_FALSE(anyContains(texts(problems), "might not be valid"));

  problems.clear();
  const std::string text = sensor({100, 200, 250, 250.1});
  const std::vector<std::string> oil = table(text, "c" + std::string(20, ' ') + "Oil Phase");
  std::vector<std::string> oilRows;
  for (std::size_t k = 5; k < oil.size() && oil[k].rfind("c ", 0) != 0; ++k)
    oilRows.push_back(oil[k].substr(0, 43));
  EXPECT_EQ(oilRows, (std::vector<std::string>{"     1.4504e+03    2.9008e+03    1.1700e+00",
                                               "                   3.6259e+03    1.1050e+00", "",
                                               "     2.9008e+03    3.6259e+03    1.3300e+00", "",
                                               "     3.6259e+03    3.6274e+03    1.4000e+00", ""}))
      << text;
  EXPECT_FALSE(anyContains(texts(problems), "Bo is")) << text;
}

// The first gas of a PVTG record is what a simulator takes for the gas saturated at the record's
// pressure. Gases collected at 100 and 200 bar and a pressure of 150 bar listed between them:
// the 150 bar record starts with the 100 bar gas, and a warning names it. Above the highest dew
// point (250 bar) the richest gas is what the table can hold, and nothing is said. Nor when a gas
// collected at 150 bar is level in Rv with the leanest gas's state there: the state, taken into
// the record first, stands for it (many close pressures near the leanest gas do this).
TEST_F(Writers, AWarningNamesEachPvtgRecordWithoutAGasSaturatedAtItsPressure) {
  struct Case {
    std::vector<Fluid> gases;
    std::string first150;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{{2, 100, 1e-4, 0.01, {150, 200, 250}}, {2, 200, 2e-4, 0.005, {250}}},
       "     1.5000e+02    1.0000e-04",
       {"The PVTG record at 150 bar has no gas saturated at its pressure:\n"
        "its first gas, saturated at 100 bar, stands in for it in a simulator"}},
      {{{2, 100, 2e-4, 0.01, {}}, {2, 150, 1.00001e-4, 0.007, {}}, {2, 200, 1e-4, 0.005, {150}}},
       "     1.5000e+02    1.0000e-04",
       {}},
  };
  for (const Case& c : cases) {
    entries = BO_EntrySet();
    problems.clear();
    add({0, 100, 50, 1.3, {150, 200, 250}});
    add({0, 200, 80, 1.4, {250}});
    for (const Fluid& g : c.gases) add(g);
    // The leanest gas gives all its states.
    for (const DynPtr<BO_Entry>& e : entries.items)
      if (e->satType == 2 && e->ratio < 1.00001e-4) e->conflictMark = 1;
    const std::vector<std::string> pvtg = table(eclipse(), "PVTG");
    const auto at = std::find_if(pvtg.begin(), pvtg.end(), [](const std::string& line) {
      return line.rfind("     1.5000e+02", 0) == 0;
    });
    ASSERT_NE(at, pvtg.end());
    EXPECT_EQ(at->substr(0, 29), c.first150);
    std::vector<std::string> records;
    for (const std::string& t : texts(problems))
      if (t.find("PVTG record") != std::string::npos) records.push_back(t);
    EXPECT_EQ(records, c.expected);
  }
}

// Above its last saturated oil a simulator extrapolates Rs and 1/Bo along the last two (OPM Flow
// does, linearly); where Rs x Rv of the saturated gas reaches 1 oil and gas are alike, and its
// runs fail some way short of that; where 1/Bo reaches 0 it fails at once. Oils saturated at 100
// and 200 bar with Rs 500 and 1000, gas records up to 400 bar with Rv 6e-4: by hand, Rs = 1000 +
// 5 (p - 200) reaches 0.75 / 6e-4 at p = 200 + (1250 - 1000) / 5 = 250 bar, and 1 / 6e-4 at 200 +
// (1666.67 - 1000) / 5 = 333.333 bar. With Rv 4e-4 the product is 0.75 at 200 + (1875 - 1000) / 5
// = 375 bar and only 0.8 at the top (2000 x 4e-4); with 8e-4 it is 0.8 at the last oil already,
// and 1 at 250 bar. A gas four times leaner is covered to the top of its table. With Bo 1.3 and
// 1.6, 1/Bo would reach 0 at 200 + 100 (1 / 1.6) / (1 / 1.3 - 1 / 1.6) = 633.333 bar, above the
// table; with Bo 2.6 at 200 bar, twice the first, at 300 bar, a tenth of the last oil's at 290:
// after the product's 250 bar, before its 375 bar, and alone for the leanest gas.
TEST_F(Writers, AWarningSaysFromWhichPressureThePvtoNoLongerCoversThePvtg) {
  struct Case {
    double rv;
    double lastBo;
    std::vector<std::string> expected;
  };
  const std::string thinOil =
      "The PVTO table no longer covers the PVTG table from 290 bar:\n"
      "a simulator extrapolates the oil above the last saturated one (200 bar);\n"
      "its 1/Bo, extrapolated along the last two, is a tenth of the last oil's at\n"
      "290 bar and reaches 0 at 300 bar, where OPM Flow's solver fails\n"
      "as soon as a gas cell's pressure passes it";
  const Case cases[] = {
      {6e-4,
       1.6,
       {"The PVTO table no longer covers the PVTG table from 250 bar:\n"
        "a simulator extrapolates Rs above the last saturated oil (200 bar); that Rs\n"
        "times the saturated gas's Rv is 0.75 at 250 bar and 1 at 333.333 bar,\n"
        "where oil and gas are alike; OPM Flow runs may fail from about 0.9"}},
      {4e-4,
       1.6,
       {"The PVTO table no longer covers the PVTG table from 375 bar:\n"
        "a simulator extrapolates Rs above the last saturated oil (200 bar); that Rs\n"
        "times the saturated gas's Rv is 0.75 at 375 bar, and below 1 up to 400 bar,\n"
        "the table's highest pressure; OPM Flow runs may fail from about 0.9"}},
      {8e-4,
       1.6,
       {"The PVTO table no longer covers the PVTG table from 200 bar:\n"
        "a simulator extrapolates Rs above the last saturated oil (200 bar); that Rs\n"
        "times the saturated gas's Rv is 0.8 at 200 bar and 1 at 250 bar,\n"
        "where oil and gas are alike; OPM Flow runs may fail from about 0.9"}},
      {1.5e-4, 1.6, {}},
      {6e-4,
       2.6,
       {"The PVTO table no longer covers the PVTG table from 250 bar:\n"
        "a simulator extrapolates Rs above the last saturated oil (200 bar); that Rs\n"
        "times the saturated gas's Rv is 0.75 at 250 bar and 1 at 333.333 bar,\n"
        "where oil and gas are alike; OPM Flow runs may fail from about 0.9.\n"
        "The oil's 1/Bo, extrapolated along the last two, reaches 0 at 300 bar,\n"
        "where OPM Flow's solver fails as soon as a gas cell's pressure passes it"}},
      {4e-4, 2.6, {thinOil}},
      {1.5e-4, 2.6, {thinOil}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rv << ", Bo " << c.lastBo);
    entries = BO_EntrySet();
    problems.clear();
    add({0, 100, 500, 1.3, {200, 300, 400}});
    add({0, 200, 1000, c.lastBo, {300, 400}});
    add({2, 100, c.rv / 2, 0.01, {}});
    add({2, 200, c.rv, 0.005, {300, 400}});
    eclipse();
    std::vector<std::string> covering;
    for (const std::string& t : texts(problems))
      if (t.find("covers") != std::string::npos) covering.push_back(t);
    EXPECT_EQ(covering, c.expected);
  }
}

// The record sets against their definition, inserted one element at a time into a plain list:
// an element level in both keys with a held one is dropped, and a new one goes before the first
// held one it comes before. The keys come in tight clusters, so that tolerantly equal values
// chain (a level with b, b with c, a below c) and the order is not transitive; among them the
// values a failed calculation leaves (unset, zero, negative, NaN, infinite, the largest double).
TEST(BlackOilRowSets, TheTreeKeepsTheOrderOfTheDefinition) {
  auto pvtoLess = [](const BO_Row& a, const BO_Row& b) {
    if (tolerantlyBelow(a.props->ratio, b.props->ratio)) return true;
    if (tolerantlyBelow(b.props->ratio, a.props->ratio)) return false;
    return tolerantlyBelow(a.props->satPressure, b.props->satPressure);
  };
  auto pvtgLess = [](const BO_Row& a, const BO_Row& b) {
    if (tolerantlyBelow(a.props->satPressure, b.props->satPressure)) return true;
    if (tolerantlyBelow(b.props->satPressure, a.props->satPressure)) return false;
    return tolerantlyBelow(b.props->ratio, a.props->ratio);
  };
  auto referenceInsert = [](std::vector<BO_Row>& items, const BO_Row& row, auto less) {
    for (const BO_Row& held : items)
      if (!less(row, held) && !less(held, row)) return false;
    auto at = items.begin();
    while (at != items.end() && !less(row, *at)) ++at;
    items.insert(at, row);
    return true;
  };
  const double odd[] = {Quantity::unset, 0.0, -0.0, -2.5, DBL_MAX, 4.9e-324,
                        std::nan(""), INFINITY, -INFINITY};
  std::mt19937 random(36);
  auto draw = [&](double centre) {
    if (random() % 16 == 0) return odd[random() % std::size(odd)];
    // Steps of 0.6 of the tolerance band: neighbours are level, next-but-one mostly not.
    return centre * (1 + 1.2e-4 * static_cast<double>(random() % 7));
  };
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const int clusters = 1 + trial % 5;
    std::vector<BO_Props> pool(250);
    for (BO_Props& p : pool) {
      p.ratio = draw(10.0 * static_cast<double>(1 + random() % clusters));
      p.satPressure = draw(1e7 * static_cast<double>(1 + random() % clusters));
    }
    PvtoRowSet pvto;
    PvtgRowSet pvtg;
    std::vector<BO_Row> pvtoExpected, pvtgExpected;
    for (const BO_Props& p : pool) {
      const BO_Row row{&p, nullptr, false};
      ASSERT_EQ(pvto.insert(row), referenceInsert(pvtoExpected, row, pvtoLess));
      ASSERT_EQ(pvtg.insert(row), referenceInsert(pvtgExpected, row, pvtgLess));
    }
    auto order = [](const std::vector<BO_Row>& rows) {
      std::vector<const BO_Props*> out;
      for (const BO_Row& r : rows) out.push_back(r.props);
      return out;
    };
    EXPECT_EQ(order(pvto.items()), order(pvtoExpected));
    EXPECT_EQ(order(pvtg.items()), order(pvtgExpected));
    EXPECT_EQ(pvto.size(), pvtoExpected.size());
  }
}

// ---------------------------------------------------------------------------------------------
// Sensor

TEST_F(Writers, SensorPairsOilsWithGasesByPressure) {
  add({0, 100, 20, 1.2, {100, 200, 300, 400}});
  add({0, 200, 40, 1.3, {200, 300, 400}});
  add({0, 300, 60, 1.4, {300, 400}});
  add({2, 200, 1e-4, 0.005, {100, 200, 300, 400}});
  add({2, 300, 2e-4, 0.004, {100, 200, 300, 400}});
  const std::string text = sensor({100, 200, 300, 400});
  const std::vector<std::string> t = texts(problems);
  EXPECT_TRUE(has(t, "A collected oil was ignored because of no corresponding gas at 100 bar"));
  EXPECT_TRUE(has(t, "The oil property tables might not be as intended"));
  EXPECT_FALSE(anyContains(t, "gas property"));
  const std::vector<std::string> all = linesOf(text);
  const auto at = std::find_if(all.begin(), all.end(),
                               [](const std::string& l) { return l.rfind("PRESSURES", 0) == 0; });
  ASSERT_NE(at, all.end());
  EXPECT_EQ(*at, "PRESSURES 2 3 ! (psia)");
  EXPECT_EQ(*(at + 1), "     2.9008e+03");
  EXPECT_EQ(*(at + 3), "     5.8015e+03");
  EXPECT_EQ(*(at + 4), "");
  EXPECT_EQ(*(at + 6), "c" + std::string(17, ' ') + "Saturated Phase Properties");
  EXPECT_EQ(*(at + 8), "        PSAT           RS            SRS           IFT");
  EXPECT_EQ(*(at + 9), "c       psia         scf/stb      stb/MMscf      dyn/cm");
  // Field units whatever the command chose: Rs 40 sm3/stm3 in scf/stb, the tension in dyn/cm.
  EXPECT_EQ(*(at + 11), "     2.9008e+03    2.2458e+02    1.7811e+01    1.0000e+00");
  EXPECT_NE(text.find("DENSITY 49.9424 0.062428 0 0 ! optimized to fit reservoir densities"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nPVTBO 1\n"), std::string::npos);
  // The leanest gas (200 bar) lists all its states at table pressures, the richer one only
  // those at and above its dew point.
  const std::vector<std::string> gas = table(text, "c" + std::string(20, ' ') + "Gas Phase");
  std::vector<std::string> rows;
  for (std::size_t k = 5; k < gas.size(); ++k) rows.push_back(gas[k].substr(0, 29));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "     2.9008e+03    2.9008e+03", "                   4.3511e+03",
                      "                   5.8015e+03", "", "     4.3511e+03    4.3511e+03",
                      "                   5.8015e+03"}));
}

TEST_F(Writers, SensorGasesBelowTheLeanestListTheirStatesUpToTheirDewPoint) {
  for (double p : {100.0, 200.0, 300.0}) add({0, p, p / 5, 1 + p / 1000, {p, 400}});
  add({2, 100, 2e-4, 0.01, {100, 200, 300, 400}});
  add({2, 200, 1e-4, 0.005, {100, 200, 300, 400}});
  add({2, 300, 3e-4, 0.004, {100, 200, 300, 400}});
  const std::string text = sensor({400});
  EXPECT_TRUE(problems.empty()) << texts(problems).front();
  const std::vector<std::string> gas = table(text, "c" + std::string(20, ' ') + "Gas Phase");
  std::vector<std::string> rows;
  for (std::size_t k = 5; k < gas.size(); ++k) rows.push_back(gas[k].substr(0, 29));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "     1.4504e+03    1.4504e+03", "", "     2.9008e+03    1.4504e+03",
                      "                   2.9008e+03", "                   4.3511e+03",
                      "                   5.8015e+03", "", "     4.3511e+03    4.3511e+03",
                      "                   5.8015e+03"}));
}

TEST_F(Writers, SensorWithoutGasesEndsAfterThePressures) {
  add({0, 100, 20, 1.2, {100, 200}});
  add({0, 200, 40, 1.3, {200}});
  const std::string text = sensor({100, 200, 300});
  const std::vector<std::string> t = texts(problems);
  EXPECT_TRUE(has(t, "A collected oil was ignored because of no corresponding gas at 100 bar"));
  EXPECT_TRUE(has(t, "A collected oil was ignored because of no corresponding gas at 200 bar"));
  EXPECT_TRUE(has(t, "There were no pressures at which both an oil and a gas were collected"));
  EXPECT_TRUE(has(t, "Sensor black oil tables could not be generated"));
  const std::vector<std::string> all = linesOf(text);
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[all.size() - 4], "PRESSURES 0 3 ! (psia)");
  EXPECT_EQ(all.back(), "     4.3511e+03");
}

TEST_F(Writers, SensorIftIsUnsetWhenEitherTensionIs) {
  add({0, 100, 20, 1.2, {}});
  add({2, 100, 1e-4, 0.01, {}});
  entries.items[1]->tension.value = Quantity::unset;
  const std::string text = sensor({100});
  EXPECT_NE(text.find("    1.7811e+01  -1.7977e+308\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_TRUE(anyContains(texts(problems), "The Sensor saturated phase table holds a value"));
}

// ---------------------------------------------------------------------------------------------
// Plots

// The plot tables as the plot writer builds them: pressure, EOS and BO density, R, B, 1/B and
// viscosity, over the oil or the gas headings.
struct PlotTable {
  std::vector<AnyColHead*> heads;
  HeadingDictionary registry;
  Table table;
  PlotTable(bool gas, const std::vector<BO_Props>& rows)
      : heads(columnsFor(gas)), registry(heads.data()), table(&registry, false) {
    for (AnyColHead* h : heads)
      if (h) table.addColumnFor(h);
    for (std::size_t r = 0; r < rows.size(); ++r) table.setRow(rows[r], r);
  }
  static std::vector<AnyColHead*> columnsFor(bool gas) {
    const BO_Col* const* all = blackOilColumns();
    const int oil[] = {0, 1, 3, 5, 7, 9, 11}, gasColumns[] = {0, 2, 4, 6, 8, 10, 12};
    std::vector<AnyColHead*> out;
    for (int k : gas ? gasColumns : oil) out.push_back(const_cast<BO_Col*>(all[k]));
    out.push_back(nullptr);
    return out;
  }
};

BO_Props plotRow(double pBar, double ratio) {
  BO_Props p;
  p.satPressure = pBar * bar;
  p.eosDensity = p.boDensity = 600;
  p.ratio = ratio;
  p.volumeFactor = 1.2;
  p.inverseVolumeFactor = 1 / 1.2;
  p.viscosity = 1e-3;
  return p;
}

TEST(BlackOilPlotLines, CurveStylesFollowTheChecksAndEmptyCurvesAreLeftOut) {
  const PlotSettings saved = plotSettings;
  plotSettings.groupMode = PlotSettings::groupAll;
  plotSettings.latex = false;
  BlackOil_Data data;
  const PlotTable oils(false, {plotRow(100, 50), plotRow(200, 80)});
  // Dry gases: an Rv of 0 has no place on the log axis.
  const PlotTable gases(true, {plotRow(100, 0), plotRow(200, 0)});
  std::stringbuf text;
  OutFile file(&text);
  OutputSet script(&file), figures;
  writeBlackOilCurvePlot(data, 0, false, 3, false, "_Rs_vs_P", 0, oils.table, false, "BOT_001",
                         script, figures);
  writeBlackOilCurvePlot(data, 0, false, 3, true, "_Rv_vs_P", 1, gases.table, true, "BOT_001",
                         script, figures);
  writeBlackOilPairPlot(data, 6, 6, false, true, "Viscosity", "_Vis_vs_P", "Oil", "Gas", oils.table,
                        gases.table, "$BOT_BP using ", "$BOT_DP using ", false, true, "BOT_001",
                        script, figures);
  writeBlackOilPairPlot(data, 3, 3, true, true, "Rs and 1/Rv", "_R_vs_P", "Rs", "1/Rv", oils.table,
                        gases.table, "$BOT_BP using ", "$BOT_DP using ", true, true, "BOT_001",
                        script, figures);
  script.flush();
  plotSettings = saved;
  const std::string s = text.str();
  EXPECT_NE(s.find("plot [*:*] [*:*] $BOT_BP using 1:4 with points linetype 1 notitle\n"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("$BOT_DP using 1:4"), std::string::npos) << s;
  EXPECT_NE(s.find("plot [*:*] [*:*]  \\\n     $BOT_DP using 1:7 with lines title \"Gas\", \\\n"
                   "     $BOT_BP using 1:7 with points title \"Oil\"\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("plot [*:*] [*:*]  \\\n     $BOT_BP using 1:4 with lines title \"Rs\"\n"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("(1/$4)"), std::string::npos);
}

}  // namespace
