/*
 * Tests for the built-in component library, reached through the singleton CompLibrary::instance().
 * find returns a record in the table's own units. fill copies a record into a Compnent only where
 * a value is unset, converting units and deriving Vc, Zc and SG along the way. Names beyond the
 * table (normal paraffins "N-C<number>") are filled from the Twu correlation. Further tests check
 * how names are matched and the list of names in the README against the library, and
 * nameSpelledLike.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fluid/CompLibrary.h"
#include "fluid/TwuCorrelation.h"
#include "support/Readme.h"

namespace {

constexpr double u = -DBL_MAX;
// The gas constant per kmol, used to rebuild Zc as Pc·Vc/(R·Tc) from the values fill converts.
constexpr double R = 8314.46261815324;

Compnent named(const std::string& name) {
  Compnent c;
  c.name.assign(name);
  return c;
}

// Rows copied from the library table (table units), to catch transcription slips.
TEST(CompLibrary, SpotRowsMatchTheTable) {
  // find returns the raw record, so these values are in table units: pc in bar and vc in cm³/mol.
  // fill turns these into Pa and m³/kmol, as CO2's 73.74 and 94.07 become 7374000 and 0.09407 in a
  // later test. The liquidVolume column lands in the sg field unconverted.
  struct Row {
    const char* synonym;
    const char* display;
    double mw, tb, tc, pc, vc, zc, omega, liquidVolume, liquidT, parachor, muTb, muExp;
  } rows[] = {
      {"HE", "Helium", 4.003, 4.3, 5.19, 2.27, 57.3, 0.301, -0.39, 32.54, 4.3, 19.2, u, u},
      {"N2", "Nitrogen", 28.014, 77.35, 126.2, 33.98, 90.1, 0.289, 0.037, 34.84, 78, 59.1, 0.1612,
       2.955},
      {"CO2", "Carbon Dioxide", 44.01, u, 304.12, 73.74, 94.07, 0.274, 0.225, 48.25, 273.15, 80,
       0.5064, 4.232},
      {"NO2", "Nitrogen Dioxide", 46.006, 294.3, 431, 101, 167.8, u, 0.834, 31.73, 293.15, 72.8, u,
       u},
      {"water", "Water", 18.015, 373.15, 647.14, 220.64, 55.95, 0.229, 0.344, 18.07, 298.15, 52.8,
       0.2646, 4.953},
      {"I-C4", "Isobutane", 58.123, 261.34, 407.85, 36.4, 262.7, 0.278, 0.186, 104.36, 298.15, 188.8,
       0.2323, 2.746},
      {"BENZENE", "Benzene", 78.114, 353.24, 562.05, 48.95, 256, 0.268, 0.21, 89.41, 298.15, 205.1,
       0.3199, 3.453},
      {"1ME-BENZENE", "Cumene", 120.194, 425.52, 631, 32.09, 434.7, 0.261, 0.326, 140.17, 298.15,
       322.9, 0.2312, 2.712},
      {"124TM-Benzene", "1,2,4-Trimethylbenzene", 120.194, 442.49, 649.1, 32.32, 435, 0.256, 0.377,
       136, 278.7, 325.1, u, u},
      {"N-C19", "Nonadecane", 268.527, 602.34, 755, 11.6, u, u, 0.845, 343.25, 298.15, 791, u, u},
      {"12DPH-BENZENE", "1,2-Diphenylbenzene", 230.309, 605.15, 857, 29.9, u, u, u, u, 298.15, 553.3,
       u, u},
      {"ANTHRACENE", "Anthracene", 178.233, 614.39, 869.3, 28.7, 554, 0.22, 0.501, 138.92, 298.15,
       417.1, 0.3156, 2.706},
      {"TETRACOSANE", "Tetracosane", 338.661, 664.45, 800, 8.7, u, u, u, 434.96, 324.25, 991, u, u},
  };
  for (const Row& r : rows) {
    const Compnent* l = CompLibrary::instance().find(r.synonym);
    ASSERT_NE(l, nullptr) << r.synonym;
    EXPECT_EQ(l->fullName.text, r.display);
    const double expected[] = {r.mw, r.tb, r.tc, r.pc, r.vc, r.zc, r.omega,
                               r.liquidVolume, r.liquidT, r.parachor, r.muTb, r.muExp};
    const double actual[] = {l->mw, l->tb, l->tc, l->pc, l->vc, l->zc, l->acentric,
                             l->sg, l->sgTemperature, l->parachor, l->viscosityAtTb,
                             l->viscosityExponent};
    // All 12 numbers are compared exactly, and u marks values the table does not give.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(actual[i], expected[i]) << r.synonym << " column " << i;
    // No record carries an SG pressure.
    EXPECT_EQ(l->sgPressure, 0.0);
  }
}

TEST(CompLibrary, HoldsEightyEightEntriesUnderDistinctSynonyms) {
  // Every entry is reached through its first synonym; count the distinct records.
  const char* firstSynonyms[] = {
      "HE", "NE", "AR", "KR", "XE", "RN", "H2", "N2", "CO", "O2", "NO", "N2O", "CO2", "H2S", "NH3",
      "SO2", "NO2", "N2O4", "H2O", "C1", "C2", "C3", "C-C3", "I-C4", "N-C4", "NEO-C5", "C-C4",
      "I-C5", "N-C5", "C-C5", "22DM-C4", "23DM-C4", "2M-C5", "3M-C5", "N-C6", "MC-C5", "22DM-C5",
      "Benzene", "24DM-C5", "C-C6", "223TM-C4", "33DM-C5", "23DM-C5", "2M-C6", "3M-C6", "3E-C5",
      "N-C7", "MC-C6", "EC-C5", "Toluene", "C-C7", "N-C8", "E-Benzene", "P-Xylene", "M-Xylene",
      "O-Xylene", "N-C9", "C-C8", "Cumene", "P-Benzene", "1E4M-Benzene", "135TM-Benzene",
      "124TM-Benzene", "N-C10", "123TM-Benzene", "N-C11", "N-C12", "Naphthalene", "N-C13",
      "2M-Naphthalene", "1M-Naphthalene", "N-C14", "DPH-C1", "N-C15", "N-C16", "N-C17", "N-C18",
      "N-C19", "12DPH-BENZENE", "PHENANTHRENE", "ANTHRACENE", "N-C20", "N-C21", "13DPH-BENZENE",
      "N-C22", "14DPH-BENZENE", "N-C23", "N-C24"};
  // The set is keyed by record address, so synonyms that led to the same record would count once;
  // 88 means every name reached a different record.
  std::set<const Compnent*> records;
  for (const char* s : firstSynonyms) {
    const Compnent* l = CompLibrary::instance().find(s);
    ASSERT_NE(l, nullptr) << s;
    records.insert(l);
  }
  EXPECT_EQ(records.size(), 88u);
}

TEST(CompLibrary, FillsMethaneWithConsistentCriticalVolume) {
  Compnent c = named("C1");
  ASSERT_TRUE(CompLibrary::instance().fill(c));
  EXPECT_EQ(c.fullName.text, "Methane");
  EXPECT_EQ(c.mw, 16.043);
  EXPECT_EQ(c.tb, 111.66);
  EXPECT_EQ(c.tc, 190.56);
  EXPECT_NEAR(c.pc, 4599000.0, 1e-8);
  EXPECT_EQ(c.acentric, 0.011);
  EXPECT_EQ(c.parachor, 71.0);
  // vc is 98.6 cm³/mol in the table, stored as 0.0986 m³/kmol.
  EXPECT_NEAR(c.vc, 0.0986, 1e-17);
  // With no Zc given, it is derived from the converted Pc, Vc and Tc: 4599000 × 0.0986 / (R ×
  // 190.56) ≈ 0.2862.
  EXPECT_NEAR(c.zc, 4599000.0 * 0.0986 / (R * 190.56), 1e-15);
  EXPECT_NEAR(c.zc, 0.28620314073767633, 1e-15);
  // SG is MW over the liquid molar volume, divided by 0.999024: 16.043 / 35.54 = 0.45141, and
  // dividing by 0.999024 gives 0.45185.
  EXPECT_NEAR(c.sg, (16.043 / 35.54) / 0.999024, 1e-15);
  EXPECT_NEAR(c.sg, 0.45184786902382507, 1e-15);
  // The SG temperature is the table's liquid-volume temperature.
  EXPECT_EQ(c.sgTemperature, 90.68);
  EXPECT_EQ(c.sgPressure, 0.0);
  EXPECT_EQ(c.viscosityAtTb, 0.1171);
  EXPECT_EQ(c.viscosityExponent, 2.176);
}

TEST(CompLibrary, GivenValuesAreNeverReplaced) {
  Compnent co2 = named("co2");
  co2.tc = 300.0;
  // fill still succeeds when some values are already set.
  ASSERT_TRUE(CompLibrary::instance().fill(co2));
  EXPECT_EQ(co2.tc, 300.0);
  EXPECT_EQ(co2.fullName.text, "Carbon Dioxide");
  EXPECT_EQ(co2.tb, u);  // the entry has none
  EXPECT_NEAR(co2.sg, (44.01 / 48.25) / 0.999024, 1e-15);
  EXPECT_NEAR(co2.sg, 0.9130154554160922, 1e-15);
  EXPECT_EQ(co2.sgTemperature, 273.15);
  // Zc follows the library's own Tc, not the given one.
  EXPECT_NEAR(co2.zc, 7374000.0 * 0.09407 / (R * 304.12), 1e-15);

  // A given SG keeps its own temperature, pressure and display name; none of them is replaced from
  // the record.
  Compnent withSG = named("N-C7");
  withSG.sg = 0.7;
  withSG.sgTemperature = 300.0;
  withSG.sgPressure = 2e5;
  withSG.fullName.text = "my heptane";
  ASSERT_TRUE(CompLibrary::instance().fill(withSG));
  EXPECT_EQ(withSG.sg, 0.7);
  EXPECT_EQ(withSG.sgTemperature, 300.0);
  EXPECT_EQ(withSG.sgPressure, 2e5);
  EXPECT_EQ(withSG.fullName.text, "my heptane");

  Compnent withZc = named("C2");
  withZc.zc = 0.3;
  ASSERT_TRUE(CompLibrary::instance().fill(withZc));
  // Giving Zc alone also stops Vc from being filled.
  EXPECT_EQ(withZc.zc, 0.3);
  EXPECT_EQ(withZc.vc, u);
}

TEST(CompLibrary, NamesMatchByTheirFirstNineCharacters) {
  struct Case {
    const char* name;
    const char* display;  // null: no match
  } cases[] = {{"CYCLOPROPYL", "Cyclopropane"}, {"HELIUM", "Helium"}, {"helium", "Helium"},
               {"n-tetradecanol", "Tetradecane"}, {"benzene", "Benzene"},
               {"N-HEXANE", "Hexane"}, {"N-HEXADECANE", "Hexadecane"}, {"HEL", nullptr},
               {"METHANES", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    Compnent comp = named(c.name);
    // "CYCLOPROPYL" shares its leading letters with a cyclopropane name and "n-tetradecanol" with
    // a tetradecane name, so both match. N-HEXANE and N-HEXADECANE reach different records. "HEL",
    // "METHANES" and the empty name all fail.
    EXPECT_EQ(CompLibrary::instance().fill(comp), c.display != nullptr) << c.name;
    if (c.display) {
      EXPECT_EQ(comp.fullName.text, c.display) << c.name;
    }
  }
}

TEST(CompLibrary, NonadecaneHasNeitherVcNorZc) {
  Compnent c = named("N-C19");
  ASSERT_TRUE(CompLibrary::instance().fill(c));
  EXPECT_EQ(c.vc, u);
  EXPECT_EQ(c.zc, u);
  // Vc alone listed: Zc follows from it.
  Compnent n2o4 = named("N2O4");
  ASSERT_TRUE(CompLibrary::instance().fill(n2o4));
  // Only Vc is listed for N2O4, 167 cm³/mol, which becomes 0.167; Zc is then worked out from it.
  EXPECT_NEAR(n2o4.vc, 0.167, 1e-16);
  EXPECT_NEAR(n2o4.zc, 101e5 * 0.167 / (R * 431.01), 1e-15);
  Compnent diphenyl = named("12DPH-BENZENE");
  ASSERT_TRUE(CompLibrary::instance().fill(diphenyl));
  // With no liquid volume, SG and its temperature both stay unset, even though the row lists a
  // liquid temperature of 298.15.
  EXPECT_EQ(diphenyl.sg, u);  // no liquid volume
  EXPECT_EQ(diphenyl.sgTemperature, u);
}

TEST(CompLibrary, NormalParaffinsBeyondTheTable) {
  Compnent c = named("N-C25");
  ASSERT_TRUE(CompLibrary::instance().fill(c));
  // MW rises by one CH2 per carbon plus one H2: 14.02688 × 25 + 2.01588 = 352.68788.
  const double mw = 14.026879999999998 * 25 + 2.01588;
  EXPECT_EQ(c.mw, mw);
  EXPECT_EQ(c.mw, 352.68787999999995);
  // The expected parachor is 40 per carbon plus 31: 40 × 25 + 31 = 1031.
  EXPECT_EQ(c.parachor, 1031.0);
  TwuCorrelation twu;
  // Twu is solved from ln MW with a second argument of 0.0, and every critical property must equal
  // its result exactly.
  ASSERT_TRUE(twu.solveFromMW(std::log(mw), 0.0));
  EXPECT_EQ(c.tb, twu.getTb());
  EXPECT_EQ(c.sg, twu.getSG());
  EXPECT_EQ(c.tc, twu.computeTc());
  EXPECT_EQ(c.pc, twu.computePc());
  EXPECT_EQ(c.vc, twu.computeVc());
  EXPECT_EQ(c.zc, twu.computeZc());
  // Real n-C25 boils near 675 K with SG near 0.80.
  EXPECT_NEAR(c.tb, 675.0, 7.0);
  EXPECT_NEAR(c.sg, 0.80, 0.02);

  // Each of these names is refused, and MW is left unset.
  for (const char* name : {"N-C2", "N-CX", "N-C0x10", "N-Cinf", "X-C25"}) {
    Compnent other = named(name);
    EXPECT_FALSE(CompLibrary::instance().fill(other)) << name;
    EXPECT_EQ(other.mw, u) << name;
  }
  Compnent half = named("n-c30.5");
  ASSERT_TRUE(CompLibrary::instance().fill(half));
  // A fractional carbon count is accepted: 40 × 30.5 + 31 = 1251.
  EXPECT_EQ(half.parachor, 40 * 30.5 + 31);
}

// The README lists the library's names for a newcomer, one substance a line ("Display: A, B").
// Every name listed must be one the library answers to, under that substance, and every name
// the library answers to must be listed.
TEST(CompLibrary, TheReadmeListsEveryNameAndOnlyThose) {
  const std::string block = mlvtest::readmeBlockUnder("Component library names");
  ASSERT_FALSE(block.empty());

  std::vector<std::string> listed;
  std::set<const Compnent*> records;
  std::istringstream lines(block);
  // Each line has the form "Display: A, B". Names are split at commas, and one leading space is
  // dropped from each.
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    const std::string display = line.substr(0, colon);
    std::istringstream names(line.substr(colon + 2));
    for (std::string name; std::getline(names, name, ',');) {
      if (name.front() == ' ') name.erase(0, 1);
      const Compnent* entry = CompLibrary::instance().find(name);
      ASSERT_NE(entry, nullptr) << name;
      // Every listed name must reach a record whose display name is the one on its line.
      EXPECT_EQ(entry->fullName.text, display) << name;
      records.insert(entry);
      listed.push_back(name);
    }
  }
  // The listed names must cover all 88 records.
  EXPECT_EQ(records.size(), 88u);
  // The names are compared as a whole sequence, so order and repeats must match names() exactly.
  EXPECT_EQ(listed, CompLibrary::instance().names());
}

// A name the library does not know is matched to the library name it spells apart from case
// and punctuation, for the note that points the user to it.
TEST(CompLibrary, NameSpelledLike) {
  const struct {
    const char* typed;
    const char* library;
  } cases[] = {{"iC4", "I-C4"}, {"IC4", "I-C4"},     {"nc10", "N-C10"}, {"NC4", "N-C4"},
               {"co2", "CO2"},  {"i c 5", "I-C5"},   {"C7", ""},        {"", ""},
               {"--", ""},      {"nPentane", "N-PENTANE"}};
  for (const auto& c : cases)
    EXPECT_EQ(CompLibrary::instance().nameSpelledLike(c.typed), c.library) << c.typed;
}

}  // namespace
