// Black-oil tables: the entries against a textbook separator chain, the tolerant orders, the
// surface-density fit, the conflict marks, the direction checks and their messages, the
// selection of undersaturated rows, the command's block, and the workspace put back.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "eos/PVTCell.h"
#include "eos/SaturationSupport.h"
#include "fluid/Charzation.h"
#include "surface/BlackOilCommands.h"
#include "surface/Collector.h"
#include "surface/Process.h"
#include "workspace/LabDeck.h"
#include "workspace/ProblemScope.h"

using namespace wstest;

namespace {

namespace tb = eostest::textbook;

// Closeness is measured relative to the larger magnitude: near(100, 100.00001, 1e-7) holds, since
// 1e-5 <= 1e-5. Two zeros count as near, and a NaN on either side never does.
bool near(double a, double b, double rtol) {
  return std::fabs(a - b) <= rtol * std::max(std::fabs(a), std::fabs(b));
}

// Each value follows a space and is printed with 17 significant digits, so the text reads back as
// the same double. readTrain uses it to build the MIX FEED line, and traces use it to show their
// inputs.
std::string numbers(const std::vector<double>& values) {
  std::ostringstream text;
  text.precision(17);
  for (double v : values) text << " " << v;
  return text.str();
}

// Message texts in the list's order, so that a test can compare a whole sequence of messages at
// once.
std::vector<std::string> texts(const ErrorList& list) {
  std::vector<std::string> out;
  for (const auto& m : list.messages) out.push_back(m->text);
  return out;
}

// BLACKOIL sits in the lab's registry, while the sub-keywords sit in the BLACK command's registry
// and the unit-system words sit in the registry of its UNITS sub-command.
TEST(BlackOilKeywords, EveryFormIsRegistered) {
  EXPECT_NE(EOSLab::ensureKeywordRegistry().find("BLACKOIL"), nullptr);
  for (const char* form : {"ID", "COLLECTOR", "PROCESS", "PRESSURES", "VERSION", "PLOTS",
                           "ECLIPSE", "SENSOR", "UNITS"})
    EXPECT_NE(BlackOilCommand::ensureKeywordRegistry().find(form), nullptr) << form;
  for (const char* form : {"METRIC", "DEFAULT", "FIELD", "LABORATORY"})
    EXPECT_NE(BlackOilUnitsCommand::ensureKeywordRegistry().find(form), nullptr) << form;
}

// ---------------------------------------------------------------------------------------------
// Tolerant orders

TEST(TolerantOrder, NoValueLiesBelowItselfAndNaNIsLevelOnlyWithNaN) {
  // Every value, including the extremes and NaN, must not lie tolerantly below itself.
  const double nan = std::nan("");
  for (double v : {1.0, 1e5, 0.0, -1.0, -14.696, -DBL_MAX, DBL_MAX, DBL_MIN, nan})
    EXPECT_FALSE(tolerantlyBelow(v, v)) << v;
  struct Case {
    double a, b;
    bool below;
  };
  // The cases put the tolerance near a relative step of 2e-4: 100.02 is level with 100 while
  // 100.021 lies above it, and -9.9985 is level with -10. Zero lies below 1e-300, so tiny
  // magnitudes get no absolute band, and NaN ranks above 1.
  const Case cases[] = {
      {100, 100.02, false},   {100, 100.021, true},  {-10, -9.9985, false},
      {-10, -9.9, true},      {-DBL_MAX, -1, true},  {-1, -DBL_MAX, false},
      {1, nan, true},         {nan, 1, false},       {-DBL_MAX, -DBL_MAX * 0.99995, false},
      {0, 1e-300, true},      {-1e-300, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(tolerantlyBelow(c.a, c.b), c.below) << c.a << " " << c.b;
}

TEST(TolerantOrder, TheSetKeepsTheFirstOfLevelValues) {
  struct Case {
    std::vector<double> typed;
    std::vector<double> held;
  };
  // lo and hi are the ratios at the edge of levelness: 100 * hi and 100 * lo stay level with 100,
  // while a further factor of 1.000001 makes a distinct value.
  const double lo = 0.9999 / 1.0001, hi = 1.0001 / 0.9999;
  // Held items come out ascending. Of several level values, the one inserted first stays, so
  // {100.005, 100} keeps 100.005.
  const Case cases[] = {
      {{100, 100.005, 200}, {100, 200}},
      {{200, 100, 100.005}, {100, 200}},
      {{100.005, 100}, {100.005}},
      {{100, 100 * hi}, {100}},
      {{100, 100 * lo}, {100}},
      {{100, 100 * hi * 1.000001}, {100, 100 * hi * 1.000001}},
      // A gauge unit's values: below zero the set still holds distinct values in order.
      {{-10, -10.0005, -5, 0, -14.696}, {-14.696, -10, -5, 0}},
      {{-DBL_MAX, -DBL_MAX, 1}, {-DBL_MAX, 1}},
  };
  for (const Case& c : cases) {
    TolerantSet set;
    for (double v : c.typed) set.insert(v);
    EXPECT_EQ(set.items, c.held) << numbers(c.typed);
  }
}

// The cases expect the following. When no held pressure lies above the largest saturation
// pressure, the larger of one atmosphere and 1.05 times that pressure is added: 100 bar adds 105
// bar, and 0.5 atm adds 1 atm. A held 101 bar already lies above 100 bar, so nothing is added.
TEST(TolerantOrder, PressuresReachPastTheSaturationPressures) {
  const double atm = 101325;
  struct Case {
    std::vector<double> pressures;
    double largestSat;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{}, 0.5 * atm, {atm}},
      {{0.3 * atm}, 0.9 * atm, {0.3 * atm, atm}},
      {{}, 100e5, {105e5}},
      {{50e5, 100e5}, 100e5, {50e5, 100e5, 105e5}},
      {{50e5, 101e5}, 100e5, {50e5, 101e5}},
      {{2 * atm}, 0.5 * atm, {2 * atm}},
  };
  for (const Case& c : cases) {
    TolerantSet set;
    for (double p : c.pressures) set.insert(p);
    completeTablePressures(set, c.largestSat);
    EXPECT_EQ(set.items, c.expected) << c.largestSat;
  }
}

// ---------------------------------------------------------------------------------------------
// Synthetic entries over one saved state.

struct SyntheticEntries : testing::Test {
  // A binary fluid cell whose saved state every synthetic entry is built over; only the fields
  // that make sets matter to these tests.
  flashtest::FlashCell fc{flashtest::binary()};
  // Fields are set directly, with no flash. The volume factor is 1/F, or unset when F is zero, and
  // density and viscosity default to 1.
  DynPtr<BO_Entry> make(int type, double P, double R, double F, double rho = 1, double mu = 1) {
    DynPtr<BO_Entry> e(new BO_Entry("E", TPzSet(fc.cell)));
    e->satType = type;
    e->satPressure = P;
    e->ratio = R;
    e->inverseVolumeFactor = F;
    e->volumeFactor = F != 0 ? 1 / F : Quantity::unset;
    e->eosDensity = rho;
    e->viscosity = mu;
    return e;
  }
};

// The expected order sorts by saturation type, then saturation pressure, then density. At equal
// pressure, oils come by rising ratio and gases by falling ratio.
TEST_F(SyntheticEntries, TheSetOrdersByTypePressureRatioDensityAndDropsLevelEntries) {
  BO_EntrySet set;
  EXPECT_TRUE(set.insert(make(2, 200e5, 1e-4, 1)));
  EXPECT_TRUE(set.insert(make(0, 200e5, 100, 1)));
  EXPECT_TRUE(set.insert(make(0, 100e5, 50, 1)));
  EXPECT_TRUE(set.insert(make(2, 150e5, 2e-4, 1)));
  EXPECT_TRUE(set.insert(make(1, 0, 1, 1)));
  // Level with a held oil within the tolerance in every key: dropped.
  EXPECT_FALSE(set.insert(make(0, 100.001e5, 50.001, 1)));
  // Same pressure: oils by rising R, gases by falling R.
  EXPECT_TRUE(set.insert(make(0, 100e5, 40, 1)));
  EXPECT_TRUE(set.insert(make(2, 150e5, 3e-4, 1)));
  // Unset ratios and viscosities leave the order to the density.
  EXPECT_TRUE(set.insert(make(1, 0, Quantity::unset, 1, 2, Quantity::unset)));
  // An exact repeat of the entry just inserted is level in every key, so it is refused.
  EXPECT_FALSE(set.insert(make(1, 0, Quantity::unset, 1, 2, Quantity::unset)));
  std::vector<std::string> order;
  for (const DynPtr<BO_Entry>& e : set) {
    std::ostringstream t;
    // Each key is written as type:pressure in bar:ratio:density; an unset ratio prints as
    // -1.79769e+308.
    t << e->satType << ":" << e->satPressure / 1e5 << ":" << e->ratio << ":" << e->eosDensity;
    order.push_back(t.str());
  }
  const std::vector<std::string> expected = {"0:100:40:1",     "0:100:50:1",
                                             "0:200:100:1",    "1:0:1:1",
                                             "1:0:-1.79769e+308:2", "2:150:0.0003:1",
                                             "2:150:0.0002:1", "2:200:0.0001:1"};
  EXPECT_EQ(order, expected);
}

// Densities are built from the black-oil relation with known surface densities os and gs. The fit
// must recover them to rounding, or fall back when one kind of row is missing.
TEST_F(SyntheticEntries, TheFitRecoversTheSurfaceDensities) {
  const double os = 812.5, gs = 0.9375;
  const double Vstd = standardMolarVolume;
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rows;  // type, R, 1/B
    double expectedOs, expectedGs;
  };
  // Gas products of 20 kg/kmol and oil products of 750 kg/m3 give the fallbacks.
  const Case cases[] = {
      {"oils and gases", {{0, 80, 0.7}, {0, 120, 0.6}, {2, 1e-4, 150}, {2, 3e-4, 250}}, os, gs},
      {"oils only", {{0, 80, 0.7}, {0, 120, 0.6}, {0, 150, 0.55}}, os, gs},
      {"oils without gas: g0", {{0, 0, 0.9}, {0, -1, 0.8}}, os, 20 / Vstd},
      {"gases without oil: o0", {{2, 0, 150}, {2, 0, 200}}, 750, gs},
      {"nothing contributes", {{1, 0.1, 0.5}, {0, 50, 0}}, 750, 20 / Vstd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BO_EntrySet set;
    // Pressures rise by 10 bar per row, so no two rows are level and every insert is kept.
    double P = 100e5;
    for (const std::vector<double>& r : c.rows) {
      const int type = static_cast<int>(r[0]);
      // Negative ratios are clamped to zero before the density is built, as for the row with R =
      // -1.
      const double R = r[1], F = r[2], Rp = std::max(R, 0.0);
      const double gsUsed = c.expectedGs, osUsed = c.expectedOs;
      // For oils, rho = (os + R*gs)*F; for gases, rho = (gs + R*os)*F, where F is the inverse
      // volume factor. For the first row this gives (812.5 + 80*0.9375)*0.7 = 621.25.
      const double rho = type == 0 ? (osUsed + Rp * gsUsed) * F : (gsUsed + Rp * osUsed) * F;
      DynPtr<BO_Entry> e = make(type, P, R, F, rho);
      e->gasMolarMass = 20;
      e->oilDensity = 750;
      ASSERT_TRUE(set.insert(e));
      P += 10e5;
    }
    double fittedOs = 0, fittedGs = 0;
    // Besides returning the two densities, the fit writes each entry's boDensity, which the loop
    // below checks.
    fitSurfaceDensities(set, fittedOs, fittedGs);
    EXPECT_TRUE(near(fittedOs, c.expectedOs, 1e-12)) << fittedOs;
    EXPECT_TRUE(near(fittedGs, c.expectedGs, 1e-12)) << fittedGs;
    for (const DynPtr<BO_Entry>& e : set) {
      // The check clamps ratio and inverse factor at zero and expects exact equality, so it
      // repeats the fit's arithmetic. Type 1 entries get a density of zero.
      const double R = std::max(e->ratio, 0.0), F = std::max(e->inverseVolumeFactor, 0.0);
      const double expected = e->satType == 1 ? 0
                              : e->satType == 0 ? (R * fittedGs + fittedOs) * F
                                                : (R * fittedOs + fittedGs) * F;
      EXPECT_EQ(e->boDensity, expected);
    }
  }
}

// Each case lists gases in collection order with their saturation pressure and ratio. The expected
// marks are 0, 1 or 2 per gas, and the count is what markConflicts returns. A single gas is marked
// 1, and an empty list counts 0.
TEST(MarkConflicts, PairTripleAndLeanestGas) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> gases;  // Psat, R in collection order
    std::vector<int> marks;
    int count;
  };
  const Case cases[] = {
      {"one gas", {{100, 1}}, {1}, 1},
      {"R rising with P", {{100, 1}, {200, 2}, {300, 3}}, {1, 0, 0}, 1},
      {"pair against P: the richer marked", {{100, 2}, {200, 1}}, {2, 1}, 1},
      {"pair against P, collected downwards", {{200, 1}, {100, 2}}, {1, 2}, 1},
      // R lowest at B within one pressure direction: B 1, the lower-pressure neighbour 2.
      {"triple turning point", {{100, 3}, {200, 1}, {300, 4}}, {2, 1, 0}, 1},
      {"two turning points",
       {{100, 3}, {200, 1}, {300, 4}, {400, 2}, {500, 5}},
       {2, 1, 2, 1, 0},
       2},
      {"triple turning point with an equal R", {{100, 1}, {200, 1}, {300, 4}}, {1, 1, 0}, 1},
      {"triple falling", {{100, 3}, {200, 2}, {300, 1}}, {2, 2, 1}, 1},
      {"pressure turns back: no triple", {{100, 1}, {300, 3}, {200, 2}}, {1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // owned keeps every BO_Props alive for the case, while gases holds PtrTo handles to the same
    // objects. Marks written through the list are therefore read back through owned.
    std::vector<DynPtr<BO_Props>> owned;
    std::list<PtrTo<BO_Props>> gases;
    for (const auto& [P, R] : c.gases) {
      owned.push_back(DynPtr<BO_Props>(new BO_Props()));
      owned.back()->satPressure = P;
      owned.back()->ratio = R;
      owned.back()->satType = 2;
      gases.push_back(owned.back());
    }
    EXPECT_EQ(markConflicts(gases), c.count);
    std::vector<int> marks;
    for (const auto& g : owned) marks.push_back(g->conflictMark);
    EXPECT_EQ(marks, c.marks);
  }
  std::list<PtrTo<BO_Props>> none;
  EXPECT_EQ(markConflicts(none), 0);
}

// ---------------------------------------------------------------------------------------------
// Direction checks and their messages.

TEST_F(SyntheticEntries, DirectionChangesGiveTheirMessages) {
  struct Case {
    const char* what;
    std::vector<double> oilRs;  // the oils' Rs in pressure order (Bo kept rising)
    std::vector<double> gasRv;  // the gases' Rv in pressure order (1/Bg kept rising)
    int conflicts;
    std::vector<std::string> messages;
  };
  const std::string hint1 =
      "If the collections are not corrected, then any generated black oil tables\n"
      "are unlikely to be valid without some manual editing";
  const std::string hint2 = "See the \"case.bot\" file for help in resolving the problems";
  const Case cases[] = {
      {"monotonic", {10, 20, 30}, {3, 2, 1}, 1, {}},
      {"Rs changing twice",
       {10, 30, 20, 40},
       {},
       1,
       {"Questionable oils or condensates were collected in OILS",
        "Rs is non-monotonic in Psat, changing direction 2 times", hint1, hint2}},
      {"Rs changing once", {10, 30, 20}, {}, 1,
       {"Questionable oils or condensates were collected in OILS",
        "Rs is non-monotonic in Psat, changing direction 1 time", hint1, hint2}},
      {"Rs changing three times",
       {10, 30, 20, 40, 35},
       {},
       1,
       {"Conflicting oils or condensates were seemingly collected in OILS",
        "Pressure-dependent oil properties are multi-valued and\nwill require manual sorting",
        hint1, hint2}},
      {"Rv changing three times", {}, {5, 6, 4, 7}, 1, {}},
      {"Rv changing four times",
       {},
       {5, 6, 4, 7, 3},
       1,
       {"Conflicting gases were seemingly collected in OILS",
        "Pressure-dependent gas properties are multi-valued and\nwill require manual sorting",
        hint1, hint2}},
      {"two conflicts",
       {},
       {3, 2},
       2,
       {"Conflicting gases were seemingly collected in OILS",
        "Pressure-dependent gas properties are multi-valued and\nwill require manual sorting",
        hint1, hint2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BO_EntrySet set;
    double P = 100e5, F = 0.5;
    for (double Rs : c.oilRs) {
      // P is raised before it is used, so the first oil sits at 110 bar and each later entry 10
      // bar higher; the gases continue above the oils.
      DynPtr<BO_Entry> e = make(0, P += 10e5, Rs, F);
      // Replaces make's 1/F value with the pressure itself, so Bo keeps rising while F stays at
      // 0.5.
      e->volumeFactor = P;  // rising
      set.insert(e);
    }
    // Each gas raises both pressure and F by one step, so 1/Bg rises with pressure.
    for (double Rv : c.gasRv) set.insert(make(2, P += 10e5, Rv, F += 0.1));
    // The expected messages show the thresholds. Rs changing direction once or twice gives the
    // questionable-oil lines, and three times gives the conflicting-oil lines. Rv is accepted up
    // to three changes, and a conflict count of 2 gives the conflicting-gas lines even for
    // monotonic gases.
    const BlackOilChecks checks = checkBlackOilDirections(set, c.conflicts);
    ErrorList list;
    // The collector name OILS and the file name case.bot are written into the texts, as hint2
    // shows.
    addBlackOilCheckMessages(checks, "OILS", "case.bot", list);
    EXPECT_EQ(texts(list), c.messages);
    // The first Rv counts no change; Rv = 3 changes are still accepted.
    if (std::string(c.what) == "Rv changing three times") {
      EXPECT_EQ(checks.rvChanges, 3);
    }
  }
  ErrorList list;
  BlackOilChecks bad;
  bad.oilOk = false;
  // With an empty file name, the last message says the help file could not be opened, in place of
  // the hint that names it.
  addBlackOilCheckMessages(bad, "OILS", "", list);
  EXPECT_EQ(texts(list).back(),
            "The black oil table file that would help in resolving the problems could not be "
            "opened");
}

// ---------------------------------------------------------------------------------------------
// Undersaturated rows of the report.

TEST_F(SyntheticEntries, TheReportShowsUndersaturatedStatesBySaturationTypeAndMark) {
  // The saturation pressure is 100, with states on both sides and a pair (100, 100.005) level with
  // it. The cases show which states a report shows for each saturation type, conflict mark and
  // report version.
  const std::vector<double> pressures = {50, 80, 100, 100.005, 120, 150};
  struct Case {
    int type, mark, version;
    std::vector<double> shown;
  };
  // Oils and unmarked gases show only the states above saturation, with the level pair excluded. A
  // gas marked 2 shows the states below, and version 2 adds the level pair. Type 1 shows all six.
  const Case cases[] = {
      {0, 0, 2, {120, 150}},         {0, 0, 1, {120, 150}},
      {1, 0, 2, pressures},          {2, 0, 2, {120, 150}},
      {2, 2, 1, {50, 80}},           {2, 2, 2, {50, 80, 100, 100.005}},
      {2, 1, 1, {50, 80, 120, 150}},         {2, 1, 2, {50, 80, 100, 100.005, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " " << c.mark << " v" << c.version);
    // satPressure 100 is in the same units as the state pressures, so levelness compares them
    // directly.
    DynPtr<BO_Entry> e = make(c.type, 100, 1, 1);
    e->conflictMark = c.mark;
    for (double p : pressures) {
      DynPtr<BO_Props> s(new BO_Props());
      s->satPressure = p;
      e->undersaturated.push_back(s);
    }
    std::vector<double> shown;
    // The returned pointers are compared by their pressures, in the order reportedStates gives
    // them.
    for (const BO_Props* s : reportedStates(*e, c.version)) shown.push_back(s->satPressure);
    EXPECT_EQ(shown, c.shown);
  }
}

// A gas entry whose gas product has a temperature and pressure, but whose oil product's condition
// was never set.
TEST_F(SyntheticEntries, AnUnsetProductConditionKeepsTheColumns) {
  DynPtr<BO_Entry> e = make(2, 100e5, 1e-4, 100, 50, 2e-5);
  e->oilComposition = e->gasComposition = {0.5, 0.5};
  e->gasTemperature = Quantity{300, unitNamed("K")};
  e->gasPressure = Quantity{1e5, unitNamed("bar")};
  BlackOilUnits units;
  // Fills every output unit slot with its default before the row is written.
  completeOutputUnits(units);
  std::ostringstream text;
  OutFile file(text.rdbuf());
  OutputSet set(&file);
  writeBlackOilEntryRow(*e, set, fc.cell, units);
  const std::string row = text.str();
  // The unset condition is written as two -999999 fields rather than dropped, so the column count
  // stays fixed.
  EXPECT_NE(row.find("\t-999999\t-999999\t"), std::string::npos) << row;
  // The gas product's condition appears in its two fields as 3.00000e+02 and 1.00000e+00.
  EXPECT_NE(row.find("\t3.00000e+02\t1.00000e+00\t"), std::string::npos) << row;
  // Label, type, MW, depth, T, P, two densities, viscosity, IFT, 6 black-oil fields, 5 + 5
  // product fields, 2 + 2 product fractions and the 2 feed fractions.
  EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 10 + 6 + 5 + 5 + 6 - 1);
  EXPECT_NE(row.find("\tDP\t"), std::string::npos);
  // A gas leaves Rs, Bo and 1/Bo empty.
  EXPECT_NE(row.find("\t\t\t\t1.00000e-04\t1.00000e-02\t1.00000e+02\t"), std::string::npos)
      << row;
}

// ---------------------------------------------------------------------------------------------
// Entries against a textbook separator chain.

struct BlackOilDeck : LabDeck {
  // Process P of the deck read by readTrain or prepare. It is dereferenced without a check, so the
  // deck must define it.
  Process& process() { return *lab.findProcess("P"); }
  PVTCell& cell() { return *lab.cell; }
  // Passes nullptr and uses the returned pointer as the lab's current characterization.
  Charzation* charz() { return lab.setCurrentCharacterization(nullptr); }

  // The two-stage train of the process test, at 320 K and 40 bar, then 330 K and 2 bar.
  void readTrain(const flashtest::FluidSpec& fluidSpec) {
    // The characterization is made from the fluid spec, so the program and the textbook flash work
    // on the same components.
    install(*flashtest::makeCharacterization(fluidSpec));
    read("MIX FEED" + numbers(fluidSpec.z) +
         "\nTEMP 320 K\nPRES 40 bar\nSEP S1\nEND\n"
         "TEMP 330 K\nPRES 2 bar\nSEP S2\nEND\n"
         "PROC P\n  STAGE 1\n    SEP S1\n  STAGE 2\n    SEP S2\nEND\nTEMP 360 K\n");
    // The trailing TEMP 360 K sets the workspace temperature; evaluate then runs the deck.
    evaluate();
  }

  // The cell at the fluid's saturation point, the process run on it, and its entry.
  DynPtr<BO_Entry> entryAt(const std::vector<double>& z, double T, double feedAmount = 1) {
    // The feed is reset to one mole of z at T, and the pressure is cleared before the saturation
    // search. The process then runs with the given feed amount, and the entry is built from the
    // cell and the process's OIL and GAS products.
    PVTCell& c = cell();
    c.feed->reset(charz());
    c.feed->setMoles(z.data(), 1);
    c.temperature.value = T;
    c.pressure.value = 0;
    EXPECT_TRUE(c.saturationPressure(+1));
    c.feedAmount = feedAmount;
    process().run(streams.writer);
    return DynPtr<BO_Entry>(new BO_Entry("fluid", c, process().findProduct("OIL").get(),
                                         process().findProduct("GAS").get()));
  }
};

// What the train makes of one mole of z, by the textbook flash.
struct TextbookTrain {
  // Moles of stock-tank oil and gas made from one mole of feed, with the oil's molar mass and its
  // density at the last separator.
  double oilMoles = 0, gasMoles = 0, oilMW = 0, oilDensity = 0;
};

// Stage one splits the feed at 320 K and 40 bar, and its liquid L1 = 1 - V1 feeds stage two at 330
// K and 2 bar. Oil moles are L1*(1 - V2) and gas moles are V1 + L1*V2. For example, V1 = 0.4 and
// V2 = 0.25 give oil 0.45 and gas 0.55.
TextbookTrain textbookTrain(const flashtest::FluidSpec& fluidSpec) {
  const double T1 = 320, P1 = 40e5, T2 = 330, P2 = 2e5;
  const flashtest::TextbookResult s1 = flashtest::textbookFlash(fluidSpec, T1, P1);
  EXPECT_TRUE(s1.split);
  flashtest::FluidSpec liquid = fluidSpec;
  const double L1 = 1 - s1.V;
  liquid.z = s1.x;
  const flashtest::TextbookResult s2 = flashtest::textbookFlash(liquid, T2, P2);
  EXPECT_TRUE(s2.split);
  TextbookTrain t;
  t.oilMoles = L1 * (1 - s2.V);
  t.gasMoles = s1.V + L1 * s2.V;
  for (std::size_t i = 0; i < fluidSpec.z.size(); ++i)
    t.oilMW += s2.x[i] * fluidSpec.components[i].mw;
  const tb::Model m = tb::model(eostest::Kind::PR79);
  // Z of the stage-two liquid from the PR79 textbook cubic, which gives rho = M*P/(Z*R*T).
  const double Z = tb::solve(m, tb::parameters(m, fluidSpec.components, T2), s2.x, T2, P2).z;
  t.oilDensity = t.oilMW * P2 / (Z * T2 * eostest::R);
  return t;
}

// The molar mass of the mixture, as the mole-fraction weighted sum of the component MWs.
double molarMass(const flashtest::FluidSpec& fluidSpec) {
  double M = 0;
  for (std::size_t i = 0; i < fluidSpec.z.size(); ++i)
    M += fluidSpec.z[i] * fluidSpec.components[i].mw;
  return M;
}

// rho [kg/m3] of z at T, P by the textbook cubic.
double textbookDensity(const flashtest::FluidSpec& fluidSpec, double T, double P) {
  const tb::Model m = tb::model(eostest::Kind::PR79);
  const double Z = tb::solve(m, tb::parameters(m, fluidSpec.components, T), fluidSpec.z, T, P).z;
  return P * molarMass(fluidSpec) / (Z * T * eostest::R);
}

// Each fluid is either the volatile oil or a liquid left at a depletion stage. The program's
// entries are checked to 1e-7 against bubble points, densities, Rs and Bo built from the textbook
// flash.
TEST_F(BlackOilDeck, OilEntriesAgainstTheTextbookChain) {
  const flashtest::FluidSpec oil = flashtest::volatileOil();
  readTrain(oil);
  ASSERT_EQ(streams.counts.errors, 0) << report();
  const double T = 360;
  const double Vstd = standardMolarVolume;
  // The program's standard molar volume must hold its start-up value here;
  // StandardConditionsMoveTheStandardVolume puts it back after changing it.
  EXPECT_EQ(Vstd, 23.690417461829064);

  // The oil at its bubble point, then the liquids of three depletion stages. The textbook
  // search starts next to the point found, as its successive substitution needs.
  auto textbookBubblePoint = [&](const flashtest::FluidSpec& fluid, double near) {
    return sattest::textbookSaturation(fluid, T, near * 1.001, sattest::wilson(fluid, T, near / 3),
                                       true);
  };
  // The program's bubble point seeds the textbook search, which must then converge on its own.
  const double pb = entryAt(oil.z, T)->satPressure;
  const sattest::SatPoint oilPoint = textbookBubblePoint(oil, pb);
  ASSERT_TRUE(oilPoint.converged);
  std::vector<flashtest::FluidSpec> fluids = {oil};
  // Liquids flashed at 80, 60 and 40 percent of the textbook bubble point give oils that have
  // given up part of their gas.
  for (double f : {0.8, 0.6, 0.4}) {
    const flashtest::TextbookResult d = flashtest::textbookFlash(oil, T, f * oilPoint.P);
    ASSERT_TRUE(d.split);
    flashtest::FluidSpec liquid = oil;
    liquid.z = d.x;
    fluids.push_back(liquid);
  }
  // Multiples of the first oil's bubble point, used for every fluid.
  const std::vector<double> tablePressures = {1.5 * pb, 2 * pb, 3 * pb};
  const double os = 800, gs = 1.1;
  for (const flashtest::FluidSpec& fluid : fluids) {
    DynPtr<BO_Entry> e = entryAt(fluid.z, T);
    const sattest::SatPoint sat = textbookBubblePoint(fluid, e->satPressure);
    ASSERT_TRUE(sat.converged);
    SCOPED_TRACE(sat.P);
    const TextbookTrain train = textbookTrain(fluid);
    const double M = molarMass(fluid);
    const double rho = textbookDensity(fluid, T, sat.P);
    const double mo = train.oilMoles * train.oilMW;
    // Rs is the standard gas volume, Vstd*gasMoles, divided by the stock-tank oil volume,
    // mo/oilDensity.
    const double Rs = Vstd * train.gasMoles * train.oilDensity / mo;
    // Bo is the reservoir volume of one mole, M/rho, divided by the same stock-tank volume.
    const double Bo = train.oilDensity * M / (rho * mo);

    EXPECT_EQ(e->satType, 0);
    EXPECT_TRUE(near(e->satPressure, sat.P, 1e-7)) << e->satPressure;
    EXPECT_TRUE(near(e->eosDensity, rho, 1e-7)) << e->eosDensity << " against " << rho;
    EXPECT_TRUE(near(e->ratio, Rs, 1e-7)) << e->ratio << " against " << Rs;
    EXPECT_TRUE(near(e->volumeFactor, Bo, 1e-7)) << e->volumeFactor << " against " << Bo;
    EXPECT_TRUE(near(e->inverseVolumeFactor, 1 / Bo, 1e-7));

    // The undersaturated states keep Rs, so only the density changes: 1/Bo scales with rhoP/rho,
    // and the BO density is (Rs*gs + os)/Bo with the given surface densities.
    e->addUndersaturatedStates(cell(), tablePressures, os, gs);
    ASSERT_EQ(e->undersaturated.size(), tablePressures.size());
    auto s = e->undersaturated.begin();
    for (double p : tablePressures) {
      SCOPED_TRACE(p);
      const double rhoP = textbookDensity(fluid, T, p);
      const double inverseBo = mo * rhoP / (train.oilDensity * M);
      EXPECT_TRUE(near((*s)->eosDensity, rhoP, 1e-7));
      EXPECT_TRUE(near((*s)->inverseVolumeFactor, inverseBo, 1e-7));
      EXPECT_TRUE(near((*s)->boDensity, (Rs * gs + os) * inverseBo, 1e-7));
      // Exact equality holds because the ratio is carried over from the entry, not computed again.
      EXPECT_EQ((*s)->ratio, e->ratio);
      ++s;
    }
  }
}

// The gas condensate's dew point, Rv and Bg are checked the same way as the oils.
TEST_F(BlackOilDeck, CondensateEntryAgainstTheTextbookChain) {
  const flashtest::FluidSpec gas = flashtest::gasCondensate();
  readTrain(gas);
  ASSERT_EQ(streams.counts.errors, 0) << report();
  const double T = 360;
  const double Vstd = standardMolarVolume;
  DynPtr<BO_Entry> e = entryAt(gas.z, T);
  const sattest::SatPoint pd = sattest::textbookSaturation(
      gas, T, e->satPressure * 1.001, sattest::wilson(gas, T, e->satPressure / 3), false);
  ASSERT_TRUE(pd.converged);
  const TextbookTrain train = textbookTrain(gas);
  const double M = molarMass(gas);
  const double rho = textbookDensity(gas, T, pd.P);
  const double mo = train.oilMoles * train.oilMW;
  // Rv is the stock-tank oil volume divided by the standard gas volume, the inverse of the oil's
  // Rs formula.
  const double Rv = mo / (Vstd * train.gasMoles * train.oilDensity);
  // Bg is the reservoir volume of one mole divided by the standard gas volume.
  const double Bg = M / (Vstd * train.gasMoles * rho);

  EXPECT_EQ(e->satType, 2);
  EXPECT_TRUE(near(e->satPressure, pd.P, 1e-7)) << e->satPressure << " against " << pd.P;
  EXPECT_TRUE(near(e->ratio, Rv, 1e-7)) << e->ratio << " against " << Rv;
  EXPECT_TRUE(near(e->volumeFactor, Bg, 1e-7)) << e->volumeFactor << " against " << Bg;
  EXPECT_TRUE(near(e->inverseVolumeFactor, 1 / Bg, 1e-7));

  const double os = 800, gs = 1.1;
  const std::vector<double> tablePressures = {1.2 * pd.P, 1.5 * pd.P};
  e->addUndersaturatedStates(cell(), tablePressures, os, gs);
  auto s = e->undersaturated.begin();
  for (double p : tablePressures) {
    const double rhoP = textbookDensity(gas, T, p);
    // An undersaturated gas keeps Rv, so 1/Bg follows the density as gasMoles*Vstd*rhoP/M.
    const double inverseBg = train.gasMoles * Vstd * rhoP / M;
    EXPECT_TRUE(near((*s)->inverseVolumeFactor, inverseBg, 1e-7)) << p;
    EXPECT_TRUE(near((*s)->boDensity, (Rv * os + gs) * inverseBg, 1e-7)) << p;
    ++s;
  }
}

// Moving standard conditions to 293.15 K and 1e5 Pa scales Rs with the standard molar volume. Bo,
// a ratio of reservoir to stock-tank oil volumes, stays the same.
TEST_F(BlackOilDeck, StandardConditionsMoveTheStandardVolume) {
  const flashtest::FluidSpec oil = flashtest::volatileOil();
  readTrain(oil);
  const DynPtr<BO_Entry> before = entryAt(oil.z, 360);
  const double defaultVstd = standardMolarVolume;
  EXPECT_EQ(defaultVstd, 23.690417461829064);
  const Quantity T0 = StandardConditions::temperature, P0 = StandardConditions::pressure;
  setStandardConditions(Quantity{293.15, nullptr}, Quantity{100000, nullptr});
  const double Vstd = standardMolarVolume;
  const DynPtr<BO_Entry> after = entryAt(oil.z, 360);
  // Back to the start-up state: recomputing the defaults differs from the tabled volume in the
  // last digit.
  setStandardConditions(T0, P0);
  standardMolarVolume = defaultVstd;
  inverseStandardMolarVolume = 1 / defaultVstd;
  // The new standard molar volume equals R*T/P at the new conditions.
  EXPECT_TRUE(near(Vstd, eostest::R * 293.15 / 100000, 1e-15));
  EXPECT_TRUE(near(after->ratio, before->ratio * Vstd / defaultVstd, 1e-12));
  EXPECT_TRUE(near(after->volumeFactor, before->volumeFactor, 1e-12));
}

// ---------------------------------------------------------------------------------------------
// Generation over a collector, with the table taken from the writers' hook.

struct Captured {
  // What the writers' hook saw of the last table: the labels, the rows sliced to BO_Props, and the
  // pressure list.
  std::vector<std::string> labels;
  std::vector<BO_Props> rows;
  std::vector<double> pressures;
};
// A global, because the hook is a plain function pointer with no state of its own.
Captured captured;

void capture(BlackOilTable& table) {
  // Reset first, so rows from an earlier table never linger.
  captured = Captured();
  for (const DynPtr<BO_Entry>& e : *table.entries) {
    captured.labels.push_back(e->label);
    captured.rows.push_back(*e);
  }
  captured.pressures = *table.pressureList;
}

struct Generation : BlackOilDeck {
  // The hook is installed for each test of the fixture and cleared in the destructor, so no later
  // code calls capture.
  Generation() { blackOilTableWriters = &capture; }
  ~Generation() override { blackOilTableWriters = nullptr; }

  // Snapshots of the fluid flashed at each pressure [bar], the kind's phase stored.
  void collect(Collector& c, const std::vector<double>& z, double T,
               const std::vector<std::pair<double, int>>& stores) {
    // Each store starts from a fresh feed of z at T and flashes at P bar. It stores the phase
    // named by kind under the label F1, F2, ..., numbered by the count of snapshots so far.
    for (const auto& [P, kind] : stores) {
      cell().feed->reset(charz());
      cell().feed->setMoles(z.data(), 1);
      cell().temperature.value = T;
      cell().pressure.value = P * 1e5;
      cell().flash();
      c.store(cell(), kind, std::string("F").append(std::to_string(c.snapshots.size() + 1)));
    }
  }
  // Points the data at the collector and process, then runs generation inside a problem scope of
  // an Install command. The empty OutputSet writes no files, so only the hook sees the table.
  void generate(Collector& c, BlackOil_Data& data) {
    data.collector = &c;
    data.process = &process();
    Install command(lab, Charzation("X", 0));
    ProblemScope scope(command, lab, streams.writer, "Black Oil Table", "black oil table", 1, 0);
    OutputSet none;
    generateBlackOilTables(data, scope, none);
  }
};

// Five snapshots of the volatile oil. The first, second and fifth are the same 300 bar liquid, so
// they must merge into one entry.
TEST_F(Generation, IdenticalSnapshotsGiveOneEntryAndNumbersHaveNoGaps) {
  const flashtest::FluidSpec oil = flashtest::volatileOil();
  readTrain(oil);
  Collector c("OILS", nullptr);
  collect(c, oil.z, 360, {{300, Collector::eql}, {300, Collector::eql}, {100, Collector::eql},
                          {100, Collector::eqv}, {300, Collector::eql}});
  BlackOil_Data data;
  data.pressures.insert(400);
  // 400 is read in bar, which puts 400e5 among the table pressures.
  data.units.pressureUnit = unitNamed("bar");
  generate(c, data);
  // The oils by rising saturation pressure, each numbered in collection order.
  EXPECT_EQ(captured.labels, (std::vector<std::string>{"F3", "F1", "F4"}));
  std::vector<std::pair<int, int>> numbering;
  for (const BO_Props& r : captured.rows) numbering.push_back({r.satType, r.index});
  // Each saturation type is numbered from 1 in collection order, while the table itself is sorted
  // by saturation pressure.
  EXPECT_EQ(numbering, (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {2, 1}}));
  // 300 bar and 400 bar as given, 100 bar as collected, and the bubble point.
  ASSERT_EQ(captured.pressures.size(), 4u);
  // captured.pressures[1] is the bubble point, which is not checked exactly.
  EXPECT_EQ(captured.pressures[0], 100e5);
  EXPECT_EQ(captured.pressures[2], 300e5);
  EXPECT_EQ(captured.pressures[3], 400e5);
}

TEST_F(Generation, AFeedAmountOtherThanOneChangesNoProperty) {
  const flashtest::FluidSpec oil = flashtest::volatileOil();
  readTrain(oil);
  Collector one("ONE", nullptr), three("THREE", nullptr);
  // Two collectors hold the same 300 bar liquid; the second's snapshot is then given three times
  // the feed.
  collect(one, oil.z, 360, {{300, Collector::eql}});
  collect(three, oil.z, 360, {{300, Collector::eql}});
  three.snapshots.front()->feedAmount = 3;
  BlackOil_Data data;
  generate(one, data);
  const BO_Props a = captured.rows.at(0);
  generate(three, data);
  // Read after a second generate, which replaced captured through the hook.
  const BO_Props b = captured.rows.at(0);
  EXPECT_TRUE(near(a.volumeFactor, b.volumeFactor, 1e-12))
      << a.volumeFactor << " " << b.volumeFactor;
  EXPECT_TRUE(near(a.inverseVolumeFactor, b.inverseVolumeFactor, 1e-12));
  EXPECT_TRUE(near(a.ratio, b.ratio, 1e-12));
}

// A hook that throws, so generation ends with an exception after the table is built.
void failAtTheEnd(BlackOilTable&) { throw FatalError(); }

// Generation must put back the characterization, INIT2, temperature, pressure, vapour fraction and
// feed moles, both when it finishes and when it throws.
TEST_F(Generation, TheWorkspaceIsLeftAsFound) {
  const flashtest::FluidSpec oil = flashtest::volatileOil();
  readTrain(oil);
  Collector c("OILS", nullptr);
  collect(c, oil.z, 360, {{300, Collector::eql}, {100, Collector::eqv}});
  // The workspace's fluid: another composition, two phases, a policy of its own.
  cell().feed->reset(charz());
  cell().feed->setMoles(flashtest::gasCondensate().z.data(), 1);
  cell().temperature.value = 300;
  cell().pressure.value = 80e5;
  cell().flash();
  Charzation* before = charz();
  // A copy of temperature, pressure and feed to compare against after each run.
  const TPzSet saved(cell());
  // Also when the table ends by an exception, as a failed product's FATAL box ends it.
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    // INIT2 is given a value of its own before each run, to see that it is restored.
    cell().INIT2 = 2;
    BlackOil_Data data;
    if (failing) {
      // The fixture's destructor still clears the hook afterwards, so the throwing writer does not
      // outlive the test.
      blackOilTableWriters = &failAtTheEnd;
      EXPECT_THROW(generate(c, data), FatalError);
    } else {
      generate(c, data);
    }
    EXPECT_EQ(charz(), before);
    EXPECT_EQ(cell().INIT2, 2);
    EXPECT_EQ(cell().temperature.value, 300);
    EXPECT_EQ(cell().pressure.value, 80e5);
    EXPECT_EQ(cell().vapour.fraction, saved.vapour.fraction);
    for (int i = 0; i < saved.feed.count; ++i)
      EXPECT_EQ(cell().feed->moles[i], saved.feed.moles[i]);
    // A flash afterwards splits the fluid as it did before.
    cell().INIT2 = 4;
    cell().flash();
    // A new flash that reaches the same vapour fraction to 1e-9 shows that the restored feed and
    // conditions are complete.
    EXPECT_TRUE(near(cell().vapour.fraction, saved.vapour.fraction, 1e-9));
    // The message level is back at 1 after the problem scope closes, in the throwing case too.
    EXPECT_EQ(streams.writer.messageLevel, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// The command's block.

struct CommandDeck : BlackOilDeck {
  CommandDeck() { closeBlackOilFiles(); }
  // The newest BlackOilCommand in the lab's commands, searched from the back; throws a
  // runtime_error if the deck holds none.
  BlackOil_Data& last() {
    for (auto it = lab.commands.rbegin(); it != lab.commands.rend(); ++it)
      if (auto* b = dynamic_cast<BlackOilCommand*>(it->get())) return b->data;
    throw std::runtime_error("no BLACK command");
  }
  void prepare() {
    // A library characterization rather than typed-in properties. The deck gives a separator S, an
    // empty process P and a collector C that stores the liquid.
    install(libraryCharacterization({"C1", "C3", "NC10"}));
    read("MIX FEED 0.5 0.2 0.3\nTEMP 350 K\nPRES 100 bar\nSEP S\nEND\nPROC P\nEND\n"
         "COLL C\n EQL\nEND\n");
  }
};

TEST_F(CommandDeck, SubKeywords) {
  prepare();
  // UNIT without a word selects metric (1), and VER without a number selects version 2.
  read("BLACK\n COLL C\n PROC P\n UNIT\n VER\nEND\n");
  EXPECT_EQ(last().units.unitSystem, 1);
  EXPECT_EQ(last().units.version, 2);
  EXPECT_STREQ(last().units.rsUnit->name(), "sm3/stm3");
  read("BLACK\n COLL C\n PROC P\n UNIT LABORATORY\n VER 1\n PLOT\n ECLIPSE OFF\n SENSOR YES\n"
       " ID 'A table'\nEND\n");
  EXPECT_EQ(last().units.unitSystem, 3);
  EXPECT_STREQ(last().units.densityUnit->name(), "g/cm3");
  EXPECT_EQ(last().units.version, 1);
  EXPECT_TRUE(last().plot);
  EXPECT_FALSE(last().eclipse);
  EXPECT_TRUE(last().sensor);
  EXPECT_EQ(last().ID, "A table");
  // Each PRES line names its own unit. 100.005 is level with 100 and dropped, the psia line's 300
  // is held as typed, and the unit named last becomes the pressure unit.
  read("BLACK\n COLL C\n PROC P\n UNIT FIELD\n PRES bar 100 100.005 200\n PRES psia 300\nEND\n");
  EXPECT_EQ(last().units.unitSystem, 2);
  EXPECT_STREQ(last().units.rsUnit->name(), "Mscf/stb");
  EXPECT_EQ(last().pressures.items, (std::vector<double>{100, 200, 300}));
  EXPECT_STREQ(last().units.pressureUnit->name(), "psia");
  EXPECT_EQ(streams.counts.errors, 0) << report();
  EXPECT_EQ(streams.counts.warnings, 0) << report();
  // UNIT& followed by a word that is no unit system: METRIC, and the word read next.
  read("BLACK\n COLL C\n UNIT PROC P\nEND\n");
  EXPECT_EQ(last().units.unitSystem, 1);
  EXPECT_NE(last().process, nullptr);
  // A gauge unit admits the values below its zero.
  read("BLACK\n COLL C\n PROC P\n PRES psig -5 -10 100\nEND\n");
  EXPECT_EQ(last().pressures.items, (std::vector<double>{-10, -5, 100}));
  EXPECT_EQ(streams.counts.errors, 0) << report();
}

// VER 3 gives a warning and leaves version 2. The block lacks COLL and PROC, which draws one error
// naming both.
TEST_F(CommandDeck, InputProblems) {
  prepare();
  read("BLACK\n VER 3\nEND\n");
  EXPECT_EQ(last().units.version, 2);
  EXPECT_EQ(streams.counts.warnings, 1) << report();
  const std::string r = report();
  EXPECT_NE(r.find("ERROR: Input not valid for black oil table 1"), std::string::npos) << r;
  EXPECT_NE(r.find("No collector was specified.\nNo surface process was specified.\n"),
            std::string::npos)
      << r;
  // Unknown names each give their own error. PRES without a unit reports the column and line,
  // assumes bar and keeps the value 100.
  read("BLACK\n COLL X\n PROC Y\n PRES 100\nEND\n");
  const std::string r2 = report();
  EXPECT_NE(r2.find("ERROR: Bad collector name \"X\""), std::string::npos) << r2;
  EXPECT_NE(r2.find("ERROR: Bad process name \"Y\""), std::string::npos) << r2;
  EXPECT_NE(r2.find("ERROR: No pressure units specified  ######\nProblem detected at column 2 of "
                    "line 4 of the standard input.\nMost recent line: \" PRES 100\".\n"),
            std::string::npos)
      << r2;
  EXPECT_NE(r2.find("To allow further input, units of \"bar\" will be assumed.\n"),
            std::string::npos)
      << r2;
  EXPECT_EQ(last().pressures.items, (std::vector<double>{100}));
  EXPECT_STREQ(last().units.pressureUnit->name(), "bar");
}

}  // namespace

namespace {

// blackOilColumns returns a null-terminated array, and nameFitting(SIZE_MAX) gives each full
// heading.
TEST(BlackOilColumns, ThirteenHeadingsOverTheirFields) {
  const BO_Col* const* columns = blackOilColumns();
  std::vector<std::string> names;
  for (; *columns; ++columns) names.push_back((*columns)->nameFitting(SIZE_MAX));
  EXPECT_EQ(names, (std::vector<std::string>{"Saturation Pressure", "EOS Oil Density",
                                             "EOS Gas Density", "BO Oil Density", "BO Gas Density",
                                             "Rs", "Rv", "Bo", "Bg", "1/Bo", "1/Bg",
                                             "Oil Viscosity", "Gas Viscosity"}));
  BO_Props row;
  row.ratio = 42;
  // Columns 5 and 6, Rs and Rv, both read the single ratio field.
  EXPECT_EQ(*blackOilColumns()[5]->constFieldPtr(row), 42);
  EXPECT_EQ(*blackOilColumns()[6]->constFieldPtr(row), 42);
}

}  // namespace

namespace {

// Every slot of every preset names a unit of the table; the inverse factors pair with theirs.
TEST(BlackOilUnitPresets, EverySlotIsFilled) {
  struct Case {
    // Each case applies a preset through a member function pointer. A null pointer leaves
    // everything to completeOutputUnits, which gives unit system 0 with bar and g/cm3.
    void (BlackOil_Data::*preset)();
    std::vector<std::string> names;  // table P, Rs, Bo, 1/Bo, Rv, Bg, 1/Bg, density, viscosity, IFT
    int system;
  };
  const Case cases[] = {
      {&BlackOil_Data::setMetricUnits,
       {"bar", "sm3/stm3", "rm3/stm3", "stm3/rm3", "stm3/sm3", "rm3/sm3", "sm3/rm3", "kg/m3", "cp",
        "dyn/cm"},
       1},
      {&BlackOil_Data::setFieldUnits,
       {"psia", "Mscf/stb", "rb/stb", "stb/rb", "stb/Mscf", "rb/Mscf", "Mscf/rb", "lbm/ft3", "cp",
        "dyn/cm"},
       2},
      {&BlackOil_Data::setLabUnits,
       {"atm", "sm3/stm3", "rm3/stm3", "stm3/rm3", "stm3/sm3", "rm3/sm3", "sm3/rm3", "g/cm3", "cp",
        "dyn/cm"},
       3},
      {nullptr,
       {"bar", "sm3/stm3", "rm3/stm3", "stm3/rm3", "stm3/sm3", "rm3/sm3", "sm3/rm3", "g/cm3", "cp",
        "dyn/cm"},
       0},
  };
  for (const Case& c : cases) {
    BlackOil_Data data;
    if (c.preset) (data.*c.preset)();
    completeOutputUnits(data.units);
    const BlackOilUnits& u = data.units;
    std::vector<std::string> names;
    for (const Units* unit : {u.tablePressureUnit, u.rsUnit, u.boUnit, u.boInverseUnit, u.rvUnit,
                              u.bgUnit, u.bgInverseUnit, u.densityUnit, u.viscosityUnit,
                              u.tensionUnit})
      names.push_back(unit ? unit->name() : "(none)");
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(u.unitSystem, c.system);
    // Depth in m and temperature in C, whichever preset is used.
    EXPECT_STREQ(u.depthUnit->name(), "m");
    EXPECT_STREQ(u.temperatureUnit->name(), "C");
  }
  // The field ratio units show the internal m3/m3 in their scale.
  EXPECT_EQ(unitNamed("Mscf/stb")->factor, 0.005614583333333333);
  EXPECT_EQ(unitNamed("stb/Mscf")->factor, 178.10760667903526);
}

}  // namespace

namespace {

// Fluids across the phase diagram of a three-component system: every entry's values are finite
// or unset, the table's order agrees with compareBOEntries pair by pair, and each saturation
// type is numbered 1, 2, ... without gaps.
struct BlackOilSweep : Generation {};

// Unset is a value of its own and is not taken as a failure.
bool finiteOrUnset(double v) { return std::isfinite(v) || v == Quantity::unset; }

TEST_F(BlackOilSweep, TablesAreFiniteOrderedAndNumbered) {
  const flashtest::FluidSpec fluidSpec{{eostest::makeComponent(eostest::methane),
                                   eostest::makeComponent(eostest::propane),
                                   eostest::makeComponent(eostest::decane)},
                                  {0.5, 0.2, 0.3},
                                  {}};
  install(*flashtest::makeCharacterization(fluidSpec));
  read("MIX FEED 0.5 0.2 0.3\nTEMP 300 K\nPRES 20 bar\nSEP S1\nEND\n"
       "TEMP 288.7 K\nPRES 1 atm\nSEP S2\nEND\n"
       "PROC P\n  STAGE 1\n    SEP S1\n  STAGE 2\n    SEP S2\nEND\n");
  evaluate();
  ASSERT_EQ(streams.counts.errors, 0) << report();
  // Feeds range from the base oil through lean gases to a heavy liquid, each at three
  // temperatures, for 15 tables in all.
  const std::vector<std::vector<double>> feeds = {
      {0.5, 0.2, 0.3}, {0.8, 0.15, 0.05}, {0.95, 0.04, 0.01}, {0.3, 0.3, 0.4}, {0.1, 0.1, 0.8}};
  int tables = 0;
  for (double T : {300.0, 380.0, 460.0}) {
    for (const std::vector<double>& z : feeds) {
      SCOPED_TRACE(::testing::Message() << T << " K, " << numbers(z));
      Collector c("C", nullptr);
      collect(c, z, T,
              {{400, Collector::eql}, {150, Collector::eql}, {150, Collector::eqv},
               {50, Collector::eql}, {50, Collector::eqv}, {5, Collector::eqv}});
      BlackOil_Data data;
      data.units.pressureUnit = unitNamed("bar");
      // 1, 100 and 300 bar are added as table pressures.
      for (double p : {1.0, 100.0, 300.0}) data.pressures.insert(p);
      captured = Captured();
      generate(c, data);
      ASSERT_FALSE(captured.rows.empty());
      ++tables;
      // Indexes collected per saturation type 0, 1 and 2.
      std::vector<std::vector<int>> seen(3);
      for (std::size_t i = 0; i < captured.rows.size(); ++i) {
        const BO_Props& r = captured.rows[i];
        for (double v : {r.satPressure, r.eosDensity, r.boDensity, r.ratio, r.volumeFactor,
                         r.inverseVolumeFactor, r.viscosity})
          EXPECT_TRUE(finiteOrUnset(v)) << captured.labels[i] << " " << v;
        ASSERT_GE(r.satType, 0);
        ASSERT_LE(r.satType, 2);
        seen[r.satType].push_back(r.index);
        if (i > 0) {
          // No row may order before the row ahead of it, so the table's order agrees with
          // compareBOEntries.
          EXPECT_FALSE(compareBOEntries(r, captured.rows[i - 1])) << captured.labels[i];
        }
      }
      for (std::vector<int>& indexes : seen) {
        std::sort(indexes.begin(), indexes.end());
        // After sorting, the k-th index must be k+1, which rules out gaps and repeats.
        for (std::size_t k = 0; k < indexes.size(); ++k) EXPECT_EQ(indexes[k], int(k) + 1);
      }
      // Every table pressure must be finite and positive.
      for (double p : captured.pressures) EXPECT_TRUE(std::isfinite(p) && p > 0) << p;
    }
  }
  EXPECT_EQ(tables, 15);
  EXPECT_EQ(streams.counts.fatal, 0) << report();
}

}  // namespace
