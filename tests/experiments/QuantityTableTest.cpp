// The experiment quantity table: every spelling of every record selects that record in its
// dictionary, the dictionaries hold what they should, and the plain forms of the before/after
// families address the fields the experiments compare.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "experiments/ExptCol.h"
#include "experiments/ExptData.h"
#include "experiments/ExptQuantities.h"
#include "report/DataColHead.h"

namespace {

// The address the heading gives for its field of the record, whatever its type.
const void* fieldOf(const AnyColHead* heading, const ExptData& record) {
  // Each typed heading is tried in turn with dynamic_cast, so only double, int and string headings
  // give an address; a heading of any other type yields nullptr, which cannot equal a real member
  // address in the caller's comparison.
  if (const auto* d = dynamic_cast<const DataColHead<double>*>(heading))
    return d->constFieldPtr(record);
  if (const auto* i = dynamic_cast<const DataColHead<int>*>(heading))
    return i->constFieldPtr(record);
  if (const auto* s = dynamic_cast<const DataColHead<std::string>*>(heading))
    return s->constFieldPtr(record);
  return nullptr;
}

// The list ends at its first null pointer, which is not copied; a list whose first entry is null
// gives an empty vector.
std::vector<const AnyColHead*> records(const AnyColHead* const* list) {
  std::vector<const AnyColHead*> result;
  for (; *list; ++list) result.push_back(*list);
  return result;
}

// For both dictionaries, the record list must have the count ExptQuantities declares, stage must
// be the default entry, and each keyword of each record must find that very record.
TEST(QuantityTable, EverySpellingOfEveryRecordSelectsItInItsDictionary) {
  // The name only labels failure messages; the expected count comes from ExptQuantities, so a
  // record added to a list without its count changing shows up here.
  struct Dictionary {
    const char* name;
    const HeadingDictionary& dictionary;
    std::vector<const AnyColHead*> records;
    std::size_t expected;
  };
  const Dictionary dictionaries[] = {
      {"expansion", expansionDictionary(), records(expansionRecords()),
       static_cast<std::size_t>(ExptQuantities::expansionCount)},
      {"segregation", segregationDictionary(), records(segregationRecords()),
       static_cast<std::size_t>(ExptQuantities::segregationCount)},
  };
  for (const Dictionary& d : dictionaries) {
    EXPECT_EQ(d.records.size(), d.expected) << d.name;
    EXPECT_EQ(d.dictionary.defaultEntry(), &ExptQuantities::stage()) << d.name;
    std::size_t spellings = 0;
    for (const AnyColHead* record : d.records) {
      // keywords() is a null-terminated array of C strings, and each form counts once towards the
      // dictionary's size checked below.
      for (const char* const* form = record->keywords(); *form; ++form) {
        ++spellings;
        EXPECT_EQ(d.dictionary.find(*form), record) << d.name << " " << *form;
        // A form ending in "&" accepts its continuations, lower case included.
        std::string word = *form;
        // Replacing the trailing '&' with a lower-case 'x' checks in one lookup both that text
        // after the stem is accepted and that lower case is.
        if (word.back() == '&') {
          word.back() = 'x';
          EXPECT_EQ(d.dictionary.find(word), record) << d.name << " " << word;
        }
      }
    }
    // Registration keeps the first of two clashing forms, so distinct spellings fill the map.
    EXPECT_EQ(d.dictionary.size(), spellings) << d.name;
  }
}

// Each case names a spelling and the ExptData member it must address; segregation picks the
// dictionary the spelling is looked up in, so words like TEMPERATURE or STAGE are checked where
// the segregation experiment reads them.
TEST(QuantityTable, SpellingsSelectTheFieldsTheExperimentsCompare) {
  struct Case {
    const char* word;
    const void* (*field)(const ExptData&);
    bool segregation;
  };
// The captureless lambda converts to the plain function pointer in Case, returning the member's
// address in whatever record it is given.
#define FIELD(member) [](const ExptData& r) -> const void* { return &r.member; }
  const Case cases[] = {
      {"SATP", FIELD(saturationPressure1), false},
      {"SATP1", FIELD(saturationPressure1), false},
      {"PBUB2", FIELD(saturationPressure2), false},
      {"DEWPRES1", FIELD(dewPointPressure1), false},
      {"TSAT2", FIELD(saturationTemperature2), false},
      {"GOR", FIELD(gor1), false},
      {"CUMOGR2", FIELD(cumulativeOgr2), false},
      {"M", FIELD(moles2), false},
      {"moles", FIELD(moles2), false},
      {"M1", FIELD(moles1), false},
      {"M2", FIELD(moles2), false},
      {"MASS1", FIELD(mass1), false},
      {"VOLUME", FIELD(volume2), false},
      {"GS", FIELD(gasVolumeFraction2), false},
      {"GVF", FIELD(gasVolumeFraction2), false},
      {"GSAT1", FIELD(gasVolumeFraction1), false},
      {"LS2", FIELD(liquidVolumeFraction2), false},
      {"Z", FIELD(zFactor1), false},
      {"Z2", FIELD(zFactor2), false},
      {"GZFACTOR", FIELD(gasZFactor), false},
      {"MW", FIELD(molecularWeight1), false},
      {"DENSITY", FIELD(density1), false},
      {"DEN2", FIELD(density2), false},
      {"GGRAV", FIELD(gasSpecificGravity), false},
      {"LAPI", FIELD(liquidApiGravity), false},
      {"VISCOSITY", FIELD(viscosity), false},
      {"T", FIELD(temperature), false},
      {"TEMPERATURE", FIELD(temperature), true},
      {"P", FIELD(pressure), false},
      {"MI/V", FIELD(injectedMolesPerVolume), false},
      {"MINJ/MOLES", FIELD(injectedRelativeMoles), false},
      {"MR/V", FIELD(removedMolesPerVolume), false},
      {"WREM/W", FIELD(removedRelativeMass), false},
      {"MFI", FIELD(injectantMoleFraction), false},
      {"WGT", FIELD(stageWeight), false},
      {"WEIGHT", FIELD(stageWeight), true},
      {"STG", FIELD(stage), false},
      {"STAGE", FIELD(stage), true},
      {"FEED", FIELD(feedName1), false},
      {"FEED1", FIELD(feedName1), false},
      {"FEED2", FIELD(feedName2), false},
      {"EQLIQ", FIELD(liquidName), false},
      {"NFV", FIELD(nfVaporName), true},
      {"DEPTH", FIELD(depth), true},
      {"ZONE", FIELD(fluidZone), true},
  };
#undef FIELD
  // One record serves both sides of the comparison, so matching addresses prove the heading reads
  // that exact member, not merely an equal value; the sizes follow the lump and component counts
  // used in the StageRecord test.
  const ExptData record(2, 5);
  for (const Case& c : cases) {
    const HeadingDictionary& d = c.segregation ? segregationDictionary() : expansionDictionary();
    const AnyColHead* heading = d.find(c.word);
    ASSERT_NE(heading, nullptr) << c.word;
    EXPECT_EQ(fieldOf(heading, record), c.field(record)) << c.word;
  }
}

// Words of one experiment must be absent from the other's dictionary, so a lookup there gives
// nullptr.
TEST(QuantityTable, EachDictionaryLeavesOutTheOtherExperimentsQuantities) {
  for (const char* word : {"DEPTH", "DPTH", "ZONE"})
    EXPECT_EQ(expansionDictionary().find(word), nullptr) << word;
  for (const char* word : {"MI", "MR", "WINJ", "WREMOVED", "MFI"})
    EXPECT_EQ(segregationDictionary().find(word), nullptr) << word;
  // Temperature and pressure exist twice: the input conditions and the computed values.
  const auto* input = dynamic_cast<const DataColHead<double>*>(expansionDictionary().find("T"));
  const auto* computed =
      dynamic_cast<const DataColHead<double>*>(segregationDictionary().find("T"));
  // Both casts must succeed before their fields are read; a failed cast would otherwise be
  // dereferenced.
  ASSERT_TRUE(input && computed);
  EXPECT_NE(input, computed);
  // The input temperature sits in group 1 with no lower bound, while the computed one sits in
  // group -1 and may not go below zero.
  EXPECT_EQ(input->group, 1);
  EXPECT_EQ(input->lowerBound, -DBL_MAX);
  EXPECT_EQ(computed->group, -1);
  EXPECT_EQ(computed->lowerBound, 0.0);
}

// Each case gives a record number, its long and short names in order, its group, the three digit
// settings compared as smallDigits, digitLimit and largeDigits, and its unit list, or nullptr for
// a quantity without units.
TEST(QuantityTable, RecordsCarryTheirNamesGroupsFormatsAndUnits) {
  struct Case {
    int record;
    std::vector<std::string> names;
    int group;
    int format[3];
    const UnitList* units;
  };
  const Case cases[] = {
      {1, {"Stage", "Stg"}, 2, {4, 7, 5}, nullptr},
      {4, {"Depth", "Depth"}, 1, {4, 8, 6}, &distanceUnits},
      {6, {"Amount Injected", "Injected"}, 1, {4, 7, 5}, &gasMolarDensityUnits},
      {16, {"Saturation Pressure, Before Removal", "Sat Pres 1"}, -1, {4, 7, 5}, &pressureUnits},
      {17, {"Saturation Pressure, After Removal", "Sat Pres 2"}, -2, {4, 7, 5}, &pressureUnits},
      {42, {"Instantaneous OGR", "OGR"}, -2, {4, 7, 5}, &gasMolarVolumeUnits},
      {51, {"Amount"}, -2, {4, 7, 5}, &moleUnits},
      {53, {"Amount, After Removal", "Tot Amt 2"}, -2, {4, 7, 5}, &moleUnits},
      {88, {"Volume, Before Removal", "Tot Vol 1"}, -2, {4, 7, 5}, &volumeUnits},
      {159, {"Viscosity"}, -2, {4, 7, 5}, &viscosityUnits},
      {162,
       {"Gas Specific Gravity", "Gas Sp Gravity", "Gas Gravity", "Gas Grav", "Gas SG"},
       -2,
       {4, 7, 5},
       nullptr},
      {172, {"Stage Weight", "Stg Wgt"}, 0, {2, 6, 3}, nullptr},
      {176, {"Feed Stream, After Removal", "Feed 2"}, 0, {4, 7, 5}, nullptr},
      {180, {"Negative Flash Vapor", "NF Vap"}, 0, {4, 7, 5}, nullptr},
  };
  for (const Case& c : cases) {
    const AnyColHead* heading = ExptQuantities::record(c.record);
    ASSERT_NE(heading, nullptr) << c.record;
    std::vector<std::string> names;
    // names() is null-terminated like keywords(), so a record with a single name yields a
    // one-element vector.
    for (const char* const* name = heading->names(); *name; ++name) names.emplace_back(*name);
    EXPECT_EQ(names, c.names) << c.record;
    EXPECT_EQ(heading->group, c.group) << c.record;
    EXPECT_EQ(heading->smallDigits, c.format[0]) << c.record;
    EXPECT_EQ(heading->digitLimit, c.format[1]) << c.record;
    EXPECT_EQ(heading->largeDigits, c.format[2]) << c.record;
    EXPECT_EQ(heading->unitList, c.units) << c.record;
  }
  // Record numbers outside 1 to 180 return nullptr, and record 1 is the same object as stage().
  EXPECT_EQ(ExptQuantities::record(0), nullptr);
  EXPECT_EQ(ExptQuantities::record(181), nullptr);
  EXPECT_EQ(ExptQuantities::record(1), &ExptQuantities::stage());
  // The variants of a family take the plain keywords without "&", suffixed.
  std::vector<std::string> keywords;
  for (const char* const* k = ExptQuantities::record(52)->keywords(); *k; ++k)
    keywords.emplace_back(*k);
  EXPECT_EQ(keywords, (std::vector<std::string>{"M1", "MOL1"}));
}

// In each list, record 143 must be followed directly by 162, by 164 two places on and by 144 three
// places on; the entry between 162 and 164 is not checked.
TEST(QuantityTable, GravitiesFollowThePhaseDensitiesInBothDictionaries) {
  for (const AnyColHead* const* list : {expansionRecords(), segregationRecords()}) {
    std::vector<const AnyColHead*> order = records(list);
    std::size_t liquidDensity = 0;
    while (liquidDensity < order.size() && order[liquidDensity] != ExptQuantities::record(143))
      ++liquidDensity;
    // If 143 is missing the index equals the size and this fails; it also keeps index
    // liquidDensity + 4 in range.
    ASSERT_LT(liquidDensity + 4, order.size());
    EXPECT_EQ(order[liquidDensity + 1], ExptQuantities::record(162));
    EXPECT_EQ(order[liquidDensity + 3], ExptQuantities::record(164));
    EXPECT_EQ(order[liquidDensity + 4], ExptQuantities::record(144));
    EXPECT_EQ(order.front(), &ExptQuantities::stage());
  }
}

// A new record marks its doubles missing as -DBL_MAX and its ints as INT_MIN; the first argument
// sizes the lump vectors and the second the per-component ones.
TEST(StageRecord, StartsMissingAndSizesItsVectorsAndCopiesWhole) {
  ExptData record(2, 7);
  EXPECT_EQ(record.temperature, -DBL_MAX);
  EXPECT_EQ(record.injectantMassFraction, -DBL_MAX);
  EXPECT_EQ(record.stage, INT_MIN);
  EXPECT_EQ(record.kValues.size(), 7u);
  EXPECT_EQ(record.gasMassFractions.size(), 7u);
  EXPECT_EQ(record.lumpMolecularWeights1.size(), 2u);
  EXPECT_EQ(record.gasLumpMolecularWeights.size(), 2u);
  // Negative counts leave the vectors empty.
  EXPECT_EQ(ExptData(-1, -1).kValues.size(), 0u);

  record.pressure = 2.0e7;
  record.moleFractions2[6] = 0.25;
  record.vaporName = "GAS1";
  record.stage = 3;
  // The copy starts with empty vectors, so the sizes checked after the assignment show that it
  // resizes them as well as copying the values.
  ExptData copy(0, 0);
  copy = record;
  EXPECT_EQ(copy.pressure, 2.0e7);
  EXPECT_EQ(copy.moleFractions2.size(), 7u);
  EXPECT_EQ(copy.moleFractions2[6], 0.25);
  EXPECT_EQ(copy.vaporName, "GAS1");
  EXPECT_EQ(copy.stage, 3);
  // Assigning the copy to itself through a reference must keep its contents.
  const ExptData& same = copy;
  copy = same;
  EXPECT_EQ(copy.moleFractions2[6], 0.25);
}

}  // namespace
