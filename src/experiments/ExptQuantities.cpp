/*
 * Builds, once per process, the fixed list of quantity headings and the two heading dictionaries
 * drawn from it. doubleRows describes the double quantities as rows. QuantityTable turns the
 * stage, those rows, the stage weight and the fluid-name texts into ExptCol records, and a family
 * row becomes three consecutive records: plain, before removal, after removal. The constructor
 * then copies each dictionary's records, in display order, into a null-terminated pointer list and
 * hands it to HeadingDictionary::addAll. Every accessor goes through table(), whose static is also
 * forced into being during static initialisation.
 */
#include "experiments/ExptQuantities.h"

#include <cfloat>
#include <climits>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/Units.h"
#include "experiments/ExptCol.h"

namespace {

using Field = double ExptData::*;
// Passed as lower or upper where a row sets no limit, as for both limits of the temperature and
// the depth; it is the most negative finite double.
constexpr double none = -DBL_MAX;

// One row of the table: a single record, or a family of three (plain, before removal, after
// removal) whose variants are named from the plain record.
struct QuantityRow {
  // 1 makes one record; 3 makes the plain record followed by its before-removal and after-removal
  // variants, in that order.
  int family;  // 1 or 3 records
  const char* longName;
  std::vector<const char*> shortNames;  // of the plain record; empty: the long name only
  // Matching words of the plain record; each variant derives its own by appending "1" or "2" to
  // every keyword that does not end in "&".
  std::vector<const char*> keywords;
  // Null for the dimensionless quantities, such as the Z-factors, molecular weights and gravities.
  const UnitList* units;
  double lower;
  double upper;
  // Group of each record, indexed like fields; for a single only slot 0 is read.
  int groups[3];
  // Slot 0 is the plain record's member, slot 1 the before-removal one and slot 2 the
  // after-removal one; the amounts and before helpers make the plain slot repeat one of the other
  // two.
  Field fields[3];
  // Short headings of the variants of a family whose plain record has none.
  const char* variantShorts[2] = {nullptr, nullptr};
};

// Records 2 to 171 (the double quantities before the stage weight), in record order.
std::vector<QuantityRow> doubleRows() {
  // Local aliases for the unit lists, which keep the row table below short.
  const UnitList* fraction = &fractionUnits;
  const UnitList* distance = &distanceUnits;
  const UnitList* volume = &volumeUnits;
  const UnitList* mass = &massUnits;
  const UnitList* moles = &moleUnits;
  const UnitList* temperature = &temperatureUnits;
  const UnitList* pressure = &pressureUnits;
  const UnitList* density = &densityUnits;
  const UnitList* specificVolume = &specificVolumeUnits;
  const UnitList* molarDensity = &molarDensityUnits;
  const UnitList* gasPerVolume = &gasMolarDensityUnits;
  const UnitList* molarVolume = &molarVolumeUnits;
  const UnitList* volumePerGas = &gasMolarVolumeUnits;
  const UnitList* viscosity = &viscosityUnits;
  const UnitList* tension = &tensionUnits;
  using D = ExptData;
  // A single record: the group goes in slot 0, and the unused slots are zero and null.
  auto single = [](const char* longName, std::vector<const char*> shorts,
                   std::vector<const char*> keywords, const UnitList* units, double lower,
                   double upper, int group, Field field) {
    return QuantityRow{1,     longName, std::move(shorts), std::move(keywords), units,
                       lower, upper,    {group, 0, 0},     {field, nullptr, nullptr}};
  };
  // A three-record family, with the groups and fields given per variant.
  auto family = [](const char* longName, std::vector<const char*> shorts,
                   std::vector<const char*> keywords, const UnitList* units, double lower,
                   double upper, int g0, int g1, int g2, Field f0, Field f1, Field f2) {
    return QuantityRow{3,     longName, std::move(shorts), std::move(keywords), units,
                       lower, upper,    {g0, g1, g2},      {f0, f1, f2}};
  };
  // Plain amount and phase-fraction quantities address the after-removal field.
  auto amounts = [&](const char* longName, std::vector<const char*> shorts,
                     std::vector<const char*> keywords, const UnitList* units, double upper,
                     Field f1, Field f2) {
    // Every record of an amount family is in group -2 with a lower limit of 0. Slots {f2, f1, f2}
    // make the plain record share the after-removal member, so "Amount" and "Amount, After
    // Removal" read the same value.
    return family(longName, std::move(shorts), std::move(keywords), units, 0.0, upper, -2, -2,
                  -2, f2, f1, f2);
  };
  // Plain saturation results, ratios and overall properties address the before-removal field.
  auto before = [&](const char* longName, std::vector<const char*> shorts,
                    std::vector<const char*> keywords, const UnitList* units, int group, Field f1,
                    Field f2) {
    // Slots {f1, f1, f2} make the plain record share the before-removal member. The after-removal
    // variant is always group -2, even when the plain record is -1, as for the saturation
    // pressures; the limits are 0 and unset.
    return family(longName, std::move(shorts), std::move(keywords), units, 0.0, none, group,
                  group, -2, f1, f1, f2);
  };

  // The rows fill the records in order: the 13 singles give records 2 to 14, the 12 saturation and
  // ratio families 15 to 50, and the 26 amount and fraction families 51 to 128, and so on to the
  // removal rows at 166 to 171. The record numbers tested in the QuantityTable constructor depend
  // on this order. Some rows share a member: Gas Saturation and Gas Volume Fraction both read
  // gasVolumeFraction1/2.
  std::vector<QuantityRow> rows = {
      single("Temperature", {"Temp"}, {"TEMP&", "T"}, temperature, none, none, 1,
             &D::temperature),
      single("Pressure", {"Pres"}, {"PRES&", "P"}, pressure, 0.0, none, 1, &D::pressure),
      single("Depth", {"Depth"}, {"DEPTH", "DPTH"}, distance, none, none, 1, &D::depth),
      single("Amount Injected", {"Injected"}, {"MI", "MIN", "MINJ", "MINJE&"}, moles, 0.0, none,
             1, &D::injectedMoles),
      single("Amount Injected", {"Injected"}, {"MI/V&", "MIN/V&", "MINJ/V&"}, gasPerVolume, 0.0,
             none, 1, &D::injectedMolesPerVolume),
      single("Relative Moles Injected", {"Rel Moles Inj"}, {"RMI&", "MI/M&", "MIN/M&", "MINJ/M&"},
             fraction, 0.0, none, 1, &D::injectedRelativeMoles),
      single("Amount Injected", {"Injected"}, {"WI", "WIN", "WINJ", "WINJE&"}, mass, 0.0, none, 1,
             &D::injectedMass),
      single("Amount Injected", {"Injected"}, {"WI/V&", "WIN/V&", "WINJ/V&"}, density, 0.0, none,
             1, &D::injectedMassPerVolume),
      single("Relative Mass Injected", {"Rel Mass Inj"}, {"RWI&", "WI/W&", "WIN/W&", "WINJ/W&"},
             fraction, 0.0, none, 1, &D::injectedRelativeMass),
      single("Mole Fraction Injectant", {"Mole Frac Inj"}, {"MFI", "MFIN", "MFINJ", "MFINJE&"},
             fraction, 0.0, 1.0, 1, &D::injectantMoleFraction),
      single("Mass Fraction Injectant", {"Mass Frac Inj"}, {"WFI", "WFIN", "WFINJ", "WFINJE&"},
             fraction, 0.0, 1.0, 1, &D::injectantMassFraction),
      single("Temperature", {"Temp"}, {"TEMP&", "T"}, temperature, 0.0, none, -1,
             &D::temperature),
      single("Pressure", {"Pres"}, {"PRES&", "P"}, pressure, 0.0, none, -1, &D::pressure),
      before("Saturation Pressure", {"Sat Pres"},
             {"SATP", "SATPRES", "PSAT", "BUBP", "BUBPRES", "PBUB"}, pressure, -1,
             &D::saturationPressure1, &D::saturationPressure2),
      before("Dew Point Pressure", {"Dew Pres"}, {"DEWP", "DEWPRES", "PDEW"}, pressure, -1,
             &D::dewPointPressure1, &D::dewPointPressure2),
      before("Vapor Pressure", {"Vap Pres"}, {"VAPP", "VAPPRES", "PVAP"}, pressure, -1,
             &D::vaporPressure1, &D::vaporPressure2),
      before("Convergence Pressure", {"Con Pres"}, {"CONP", "CONPRES", "PCON"}, pressure, -1,
             &D::convergencePressure1, &D::convergencePressure2),
      before("Saturation Temperature", {"Sat Temp"},
             {"SATT", "SATTEMP", "TSAT", "DEWT", "DEWTEMP", "TDEW"}, temperature, -1,
             &D::saturationTemperature1, &D::saturationTemperature2),
      before("Bubble Point Temperature", {"Bub Temp"}, {"BUBT", "BUBTEMP", "TBUB"}, temperature,
             -1, &D::bubblePointTemperature1, &D::bubblePointTemperature2),
      before("Vapor Temperature", {"Vap Temp"}, {"VAPT", "VAPTEMP", "TVAP"}, temperature, -1,
             &D::vaporTemperature1, &D::vaporTemperature2),
      before("Convergence Temperature", {"Con Temp"}, {"CONT", "CONTEMP", "TCON"}, temperature,
             -1, &D::convergenceTemperature1, &D::convergenceTemperature2),
      before("Instantaneous GOR", {"GOR"}, {"GOR"}, gasPerVolume, -2, &D::gor1, &D::gor2),
      before("Instantaneous OGR", {"OGR"}, {"OGR"}, volumePerGas, -2, &D::ogr1, &D::ogr2),
      before("Cumulative GOR", {"Cum GOR"}, {"CGOR", "GORC", "CUMGOR", "GORCUM"}, gasPerVolume,
             -2, &D::cumulativeGor1, &D::cumulativeGor2),
      before("Cumulative OGR", {"Cum OGR"}, {"COGR", "OGRC", "CUMOGR", "OGRCUM"}, volumePerGas,
             -2, &D::cumulativeOgr1, &D::cumulativeOgr2),
      amounts("Amount", {}, {"M", "MOL", "MOLE&"}, moles, none, &D::moles1, &D::moles2),
      amounts("Gas Amount", {"Gas Amt"}, {"GM", "GMOL", "GMOLE&"}, moles, none, &D::gasMoles1,
              &D::gasMoles2),
      amounts("Liquid Amount", {"Liq Amt"}, {"LM", "LMOL", "LMOLE&"}, moles, none,
              &D::liquidMoles1, &D::liquidMoles2),
      amounts("Relative Moles", {"Rel Moles"}, {"RM", "RMOL", "RMOLE&"}, fraction, none,
              &D::relativeMoles1, &D::relativeMoles2),
      amounts("Gas Relative Moles", {"Gas Rel Moles"}, {"GRM", "GRMOL", "GRMOLE&"}, fraction,
              none, &D::gasRelativeMoles1, &D::gasRelativeMoles2),
      amounts("Liquid Relative Moles", {"Liq Rel Moles"}, {"LRM", "LRMOL", "LRMOLE&"}, fraction,
              none, &D::liquidRelativeMoles1, &D::liquidRelativeMoles2),
      amounts("Amount", {}, {"W", "MASS"}, mass, none, &D::mass1, &D::mass2),
      amounts("Gas Amount", {"Gas Amt"}, {"GW", "GMASS"}, mass, none, &D::gasMass1, &D::gasMass2),
      amounts("Liquid Amount", {"Liq Amt"}, {"LW", "LMASS"}, mass, none, &D::liquidMass1,
              &D::liquidMass2),
      amounts("Relative Mass", {"Rel Mass"}, {"RW", "RMASS"}, fraction, none, &D::relativeMass1,
              &D::relativeMass2),
      amounts("Gas Relative Mass", {"Gas Rel Mass"}, {"GRW", "GRMASS"}, fraction, none,
              &D::gasRelativeMass1, &D::gasRelativeMass2),
      amounts("Liquid Relative Mass", {"Liq Rel Mass"}, {"LRW", "LRMASS"}, fraction, none,
              &D::liquidRelativeMass1, &D::liquidRelativeMass2),
      amounts("Volume", {}, {"V", "VOL", "VOLU&"}, volume, none, &D::volume1, &D::volume2),
      amounts("Gas Volume", {"Gas Vol"}, {"GV", "GVOL", "GVOLU&"}, volume, none, &D::gasVolume1,
              &D::gasVolume2),
      amounts("Liquid Volume", {"Liq Vol"}, {"LV", "LVOL", "LVOLU&"}, volume, none,
              &D::liquidVolume1, &D::liquidVolume2),
      amounts("Relative Volume", {"Rel Vol"}, {"RV", "RVOL", "RVOLU&"}, fraction, none,
              &D::relativeVolume1, &D::relativeVolume2),
      amounts("Gas Relative Volume", {"Gas Rel Vol"}, {"GRV", "GRVOL", "GRVOLU&"}, fraction, none,
              &D::gasRelativeVolume1, &D::gasRelativeVolume2),
      amounts("Liquid Relative Volume", {"Liq Rel Vol"}, {"LRV", "LRVOL", "LRVOLU&"}, fraction,
              none, &D::liquidRelativeVolume1, &D::liquidRelativeVolume2),
      amounts("Gas Mole Fraction", {"Gas Mole Frac"}, {"GMF"}, fraction, 1.0,
              &D::gasMoleFraction1, &D::gasMoleFraction2),
      amounts("Liquid Mole Fraction", {"Liq Mole Frac"}, {"LMF"}, fraction, 1.0,
              &D::liquidMoleFraction1, &D::liquidMoleFraction2),
      amounts("Gas Mass Fraction", {"Gas Mass Frac"}, {"GWF"}, fraction, 1.0,
              &D::gasMassFraction1, &D::gasMassFraction2),
      amounts("Liquid Mass Fraction", {"Liq Mass Frac"}, {"LWF"}, fraction, 1.0,
              &D::liquidMassFraction1, &D::liquidMassFraction2),
      amounts("Gas Volume Fraction", {"Gas Vol Frac"}, {"GVF"}, fraction, 1.0,
              &D::gasVolumeFraction1, &D::gasVolumeFraction2),
      amounts("Liquid Volume Fraction", {"Liq Vol Frac"}, {"LVF"}, fraction, 1.0,
              &D::liquidVolumeFraction1, &D::liquidVolumeFraction2),
      amounts("Gas Saturation", {"Gas Sat"}, {"GS", "GSAT"}, fraction, 1.0,
              &D::gasVolumeFraction1, &D::gasVolumeFraction2),
      amounts("Liquid Saturation", {"Liq Sat"}, {"LS", "LSAT"}, fraction, 1.0,
              &D::liquidVolumeFraction1, &D::liquidVolumeFraction2),
      before("Overall Z-Factor", {"Z-Factor"}, {"Z"}, nullptr, -2, &D::zFactor1, &D::zFactor2),
      single("Gas Phase Z-Factor", {"Gas Z-Factor"}, {"GZ&"}, nullptr, 0.0, none, -2,
             &D::gasZFactor),
      single("Liquid Phase Z-Factor", {"Liq Z-Factor"}, {"LZ&"}, nullptr, 0.0, none, -2,
             &D::liquidZFactor),
      before("Overall Molecular Weight", {"MW"}, {"MW"}, nullptr, -2, &D::molecularWeight1,
             &D::molecularWeight2),
      single("Gas Phase Molecular Weight", {"Gas MW"}, {"GMW"}, nullptr, 0.0, none, -2,
             &D::gasMolecularWeight),
      single("Liquid Phase Molecular Weight", {"Liq MW"}, {"LMW"}, nullptr, 0.0, none, -2,
             &D::liquidMolecularWeight),
      before("Overall Density", {"Density"}, {"DEN", "DENS", "DENSI&"}, density, -2,
             &D::density1, &D::density2),
      single("Gas Phase Density", {"Gas Den"}, {"GDEN&"}, density, 0.0, none, -2,
             &D::gasDensity),
      single("Liquid Phase Density", {"Liq Den"}, {"LDEN&"}, density, 0.0, none, -2,
             &D::liquidDensity),
      before("Overall Specific Volume", {"Sp Vol"}, {"SV", "SVOL"}, specificVolume, -2,
             &D::specificVolume1, &D::specificVolume2),
      single("Gas Phase Specific Volume", {"Gas Sp Vol"}, {"GSV&"}, specificVolume, 0.0, none,
             -2, &D::gasSpecificVolume),
      single("Liquid Phase Specific Volume", {"Liq Sp Vol"}, {"LSV&"}, specificVolume, 0.0, none,
             -2, &D::liquidSpecificVolume),
      before("Overall Molar Density", {"Mol Den"}, {"MDEN", "MDENS"}, molarDensity, -2,
             &D::molarDensity1, &D::molarDensity2),
      single("Gas Phase Molar Density", {"Gas Mol Den"}, {"GMDEN&"}, molarDensity, 0.0, none, -2,
             &D::gasMolarDensity),
      single("Liquid Phase Molar Density", {"Liq Mol Den"}, {"LMDEN&"}, molarDensity, 0.0, none,
             -2, &D::liquidMolarDensity),
      before("Overall Molar Volume", {"Mol Vol"}, {"MV", "MVOL"}, molarVolume, -2,
             &D::molarVolume1, &D::molarVolume2),
      single("Gas Phase Molar Volume", {"Gas Mol Vol"}, {"GMV&"}, molarVolume, 0.0, none, -2,
             &D::gasMolarVolume),
      single("Liquid Phase Molar Volume", {"Liq Mol Vol"}, {"LMV&"}, molarVolume, 0.0, none, -2,
             &D::liquidMolarVolume),
      single("Viscosity", {}, {"VIS&"}, viscosity, 0.0, none, -2, &D::viscosity),
      single("Gas Phase Viscosity", {"Gas Vis"}, {"GVIS&"}, viscosity, 0.0, none, -2,
             &D::gasViscosity),
      single("Liquid Phase Viscosity", {"Liq Vis"}, {"LVIS&"}, viscosity, 0.0, none, -2,
             &D::liquidViscosity),
      single("Gas Specific Gravity", {"Gas Sp Gravity", "Gas Gravity", "Gas Grav", "Gas SG"},
             {"GSG&", "GGR&"}, nullptr, 0.0, none, -2, &D::gasSpecificGravity),
      single("Liquid Specific Gravity", {"Liq Sp Gravity", "Liquid SG", "Liq SG"},
             {"LSG&", "LGR&"}, nullptr, 0.0, none, -2, &D::liquidSpecificGravity),
      single("Liquid API Gravity", {"Liquid API", "Liq API"}, {"API", "LAPI"}, nullptr, 0.0, none,
             -2, &D::liquidApiGravity),
      single("Interfacial Tension", {"IFT"}, {"IFT"}, tension, 0.0, none, -2,
             &D::interfacialTension),
      single("Cumulative Removal", {"Removed"}, {"MR", "MREM", "MREMO&"}, moles, 0.0, none, -2,
             &D::removedMoles),
      single("Cumulative Removal", {"Removed"}, {"MR/V&", "MREM/V&"}, gasPerVolume, 0.0, none, -2,
             &D::removedMolesPerVolume),
      single("Relative Moles Removed", {"Rel Moles Rem"}, {"RMR&", "MR/M&", "MREM/M&"}, fraction,
             0.0, none, -2, &D::removedRelativeMoles),
      single("Cumulative Removal", {"Removed"}, {"WR", "WREM", "WREMO&"}, mass, 0.0, none, -2,
             &D::removedMass),
      single("Cumulative Removal", {"Removed"}, {"WR/V&", "WREM/V&"}, density, 0.0, none, -2,
             &D::removedMassPerVolume),
      single("Relative Mass Removed", {"Rel Mass Rem"}, {"RWR&", "WR/W&", "WREM/W&"}, fraction,
             0.0, none, -2, &D::removedRelativeMass),
  };
  // The three totals have no plain short heading, only their variants.
  for (QuantityRow& row : rows) {
    // Only the moles, mass and volume totals pass this test, being the three families built with
    // no short names.
    if (row.family != 3 || !row.shortNames.empty()) continue;
    // The volume total is told apart by its before-removal member; the moles and mass totals both
    // get "Tot Amt 1" and "Tot Amt 2".
    const bool isVolume = row.fields[1] == &D::volume1;
    row.variantShorts[0] = isVolume ? "Tot Vol 1" : "Tot Amt 1";
    row.variantShorts[1] = isVolume ? "Tot Vol 2" : "Tot Amt 2";
  }
  return rows;
}

// The records and the texts and name lists they point to, which live for the whole process.
class QuantityTable {
public:
  // Records are added in record order, so records[n - 1] is record n: the stage is 1, the double
  // rows 2 to 171, the stage weight 172 and the eight text records 173 to 180.
  QuantityTable() {
    records.reserve(ExptQuantities::recordCount);
    // Record 1, the only int column, in group 2, with INT_MIN passed for both limits.
    add(std::make_unique<ExptCol<int>>(&ExptData::stage, list({"Stage", "Stg"}, {"STG", "STAG&"}),
                                       nullptr, INT_MIN, INT_MIN, 2, 4, 7, 5));
    for (const QuantityRow& row : doubleRows()) addDoubleRow(row);
    // Record 172, in group 0, with the same unset limits as the double rows use.
    add(std::make_unique<ExptCol<double>>(
        &ExptData::stageWeight, list({"Stage Weight", "Stg Wgt"}, {"WGT&", "WT&", "WEIG&", "WGH&"}),
        nullptr, none, none, 0, 2, 6, 3));
    // Each text record gets empty-string limits and group 0 (see addText).
    addText(&ExptData::fluidZone, {"Fluid Zone", "Zone"}, {"ZONE"});
    addText(&ExptData::feedName1, {"Feed Stream", "Feed"}, {"FEED"});
    // "Feed Stream" and "Feed Stream, Before Removal" are separate records over the same feedName1
    // member, matched by different keywords.
    addText(&ExptData::feedName1, {"Feed Stream, Before Removal", "Feed 1"}, {"FEED1"});
    addText(&ExptData::feedName2, {"Feed Stream, After Removal", "Feed 2"}, {"FEED2"});
    addText(&ExptData::liquidName, {"Equilibrium Liquid", "Eq Liq"}, {"EQL&"});
    addText(&ExptData::vaporName, {"Equilibrium Vapor", "Eq Vap"}, {"EQV&"});
    addText(&ExptData::nfLiquidName, {"Negative Flash Liquid", "NF Liq"}, {"NFL&"});
    addText(&ExptData::nfVaporName, {"Negative Flash Vapor", "NF Vap"}, {"NFV&"});

    // Record order, except that the gravities follow the phase densities.
    std::vector<int> order;
    // Walks 1 to recordCount, skipping 162 to 164 and emitting them right after 143. The order is
    // ...142, 143, 162, 163, 164, 144, ..., 161, 165, ..., 180.
    for (int n = 1; n <= ExptQuantities::recordCount; ++n) {
      if (n >= 162 && n <= 164) continue;
      order.push_back(n);
      if (n == 143)
        for (int gravity = 162; gravity <= 164; ++gravity) order.push_back(gravity);
    }
    for (int n : order) {
      // Records 2 and 3 are the input temperature and pressure, 5 to 12 the injection quantities
      // and 166 to 171 the removal quantities.
      const bool expansionOnly = n == 2 || n == 3 || (n >= 5 && n <= 12) || (n >= 166 && n <= 171);
      // Record 4 is the depth, 13 and 14 the computed temperature and pressure, and 173 the fluid
      // zone. The lists therefore hold 176 and 164 records, the header's expansionCount and
      // segregationCount.
      const bool segregationOnly = n == 4 || n == 13 || n == 14 || n == 173;
      if (!segregationOnly) expansionList.push_back(records[static_cast<std::size_t>(n - 1)].get());
      if (!expansionOnly) segregationList.push_back(records[static_cast<std::size_t>(n - 1)].get());
    }
    // The null terminator is how addAll and the callers of expansionRecords and segregationRecords
    // find the end. The lists are not changed after this, so their data pointers stay fixed.
    expansionList.push_back(nullptr);
    segregationList.push_back(nullptr);
    expansion.addAll(expansionList.data());
    segregation.addAll(segregationList.data());
  }

  // Owns every record; the dictionaries and the lists only point into it.
  std::vector<std::unique_ptr<AnyColHead>> records;
  std::vector<AnyColHead*> expansionList;
  std::vector<AnyColHead*> segregationList;
  HeadingDictionary expansion;
  HeadingDictionary segregation;

private:
  // A deque never moves its elements when appending at the end. The returned c_str pointer
  // therefore survives later calls, even for a short string held inside the string object.
  const char* keep(const std::string& text) { return texts.emplace_back(text).c_str(); }

  // Display names, a null, keywords, a null: the form a heading takes.
  const char* const* list(const std::vector<std::string>& names,
                          const std::vector<std::string>& keywords) {
    // Each list gets its own deque element, so earlier lists keep their addresses. data() is taken
    // only after the last push, when the vector no longer reallocates. Example: list({"Stage",
    // "Stg"}, {"STG", "STAG&"}) gives {"Stage", "Stg", null, "STG", "STAG&", null}.
    std::vector<const char*>& made = lists.emplace_back();
    for (const std::string& name : names) made.push_back(keep(name));
    made.push_back(nullptr);
    for (const std::string& keyword : keywords) made.push_back(keep(keyword));
    made.push_back(nullptr);
    return made.data();
  }

  void add(std::unique_ptr<AnyColHead> record) { records.push_back(std::move(record)); }

  // Text columns use empty strings as both limits and are in group 0.
  void addText(std::string ExptData::*field, const std::vector<std::string>& names,
               const std::vector<std::string>& keywords) {
    add(std::make_unique<ExptCol<std::string>>(field, list(names, keywords), nullptr,
                                               std::string(), std::string(), 0, 4, 7, 5));
  }

  // Adds one record for a single and three for a family, so a family occupies consecutive record
  // numbers with the plain record first.
  void addDoubleRow(const QuantityRow& row) {
    std::vector<std::string> keywords(row.keywords.begin(), row.keywords.end());
    // The long name is the first display name, followed by the row's short names.
    std::vector<std::string> names{row.longName};
    for (const char* name : row.shortNames) names.push_back(name);
    // Depths are read to the centimetre over kilometres.
    const bool depth = row.fields[0] == &ExptData::depth;
    add(std::make_unique<ExptCol<double>>(row.fields[0], list(names, keywords), row.units,
                                          row.lower, row.upper, row.groups[0], 4, depth ? 8 : 7,
                                          depth ? 6 : 5));
    // A single row stops after its one record.
    if (row.family != 3) return;

    static const char* const variantLong[2] = {", Before Removal", ", After Removal"};
    static const char* const variantSuffix[2] = {"1", "2"};
    for (int v = 0; v < 2; ++v) {
      // v 0 is before removal and v 1 after removal, taking fields and groups from slots 1 and 2.
      // Example: "Saturation Pressure" gives "Saturation Pressure, Before Removal" with the short
      // name "Sat Pres 1".
      std::vector<std::string> variantNames{row.longName + std::string(variantLong[v])};
      // A family with neither variant short names nor plain short names keeps only its long name.
      if (row.variantShorts[v])
        variantNames.emplace_back(row.variantShorts[v]);
      else if (!row.shortNames.empty())
        variantNames.push_back(row.shortNames[0] + std::string(" ") + variantSuffix[v]);
      // A keyword ending in "&" already accepts the suffixed word, so it has no variant.
      std::vector<std::string> variantKeywords;
      // Example: the moles total's keywords M, MOL and MOLE& give M1 and MOL1 for the first
      // variant and M2 and MOL2 for the second.
      for (const std::string& keyword : keywords)
        if (keyword.back() != '&') variantKeywords.push_back(keyword + variantSuffix[v]);
      // Variants always use 4, 7 and 5, with the plain row's units and limits.
      add(std::make_unique<ExptCol<double>>(row.fields[v + 1], list(variantNames, variantKeywords),
                                            row.units, row.lower, row.upper, row.groups[v + 1], 4,
                                            7, 5));
    }
  }

  // Backing storage for the strings and name lists handed to the records; deques keep earlier
  // elements in place as more are appended.
  std::deque<std::string> texts;
  std::deque<std::vector<const char*>> lists;
};

// A function-local static, built on the first call; C++ runs that initialisation once, even with
// concurrent callers.
QuantityTable& table() {
  static QuantityTable made;
  return made;
}

// The comma expression calls table() during this file's static initialisation and yields true; the
// value itself is never read.
[[maybe_unused]] const bool builtAtStart = (table(), true);

}  // namespace

namespace ExptQuantities {

const AnyColHead* record(int n) {
  // 1-based: 0, negatives and anything past 180 give null.
  if (n < 1 || n > recordCount) return nullptr;
  return table().records[static_cast<std::size_t>(n - 1)].get();
}

// The stage number is always the first element, because the constructor adds it first.
const AnyColHead& stage() { return *table().records.front(); }

}  // namespace ExptQuantities

const HeadingDictionary& expansionDictionary() { return table().expansion; }

const HeadingDictionary& segregationDictionary() { return table().segregation; }

// Both lists end with a null entry; expansionCount and segregationCount give their lengths without
// it.
const AnyColHead* const* expansionRecords() { return table().expansionList.data(); }

const AnyColHead* const* segregationRecords() { return table().segregationList.data(); }
