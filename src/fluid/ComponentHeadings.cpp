/*
 * Builds the 22 component-table headings once, each binding a list of heading names and input
 * keywords to one field of the Compnent record, with an optional unit list, a group and a number
 * format. They live together in one function-local static, so the headings, the null-terminated
 * array that points at them and the dictionary built from that array are created in member order
 * on the first call. A start-up flag forces that first call during static initialisation. The two
 * exported functions hand every caller that same array and dictionary for the life of the program.
 */
#include "fluid/ComponentHeadings.h"

#include "base/Units.h"
#include "fluid/MW_SG_Correlation.h"

namespace {

// Each list holds one or more heading names, a null, the input keyword forms and a closing null;
// the name column has the single heading name "Component".
const char* const nameList[] = {"Component", nullptr, "COMP&", "NAME&", nullptr};
const char* const mwList[] = {"Molecular Weight", "Mol Wt", "MW", nullptr, "MW&", nullptr};
const char* const sgList[] = {"Specific Gravity", "Sp Gr", "SG", nullptr, "SG&", nullptr};
const char* const tbList[] = {"Boiling Temperature", "Boil Temp", "Tb", nullptr, "TB&", nullptr};
const char* const lowerMWList[] = {"Lower Molecular Weight", "Lower MW", "LMW", nullptr, "LMW&",
                                   nullptr};
const char* const lowerSGList[] = {"Lower Specific Gravity", "Lower SG", "LSG", nullptr, "LSG&",
                                   nullptr};
const char* const lowerTbList[] = {"Lower Boiling Temp", "Lower Tb", "LTb", nullptr, "LTB&",
                                   nullptr};
// The critical-property lists carry a plain keyword such as TC beside the ampersand form.
const char* const tcList[] = {"Critical Temperature", "Crit Temp", "Tc", nullptr, "TC", "TCR&",
                              nullptr};
const char* const pcList[] = {"Critical Pressure", "Crit Pres", "Pc", nullptr, "PC", "PCR&",
                              nullptr};
const char* const zcList[] = {"Critical Z-Factor", "Crit Z", "Zc", nullptr, "ZC", "ZCR&", nullptr};
const char* const vcList[] = {"Critical Volume", "Crit Vol", "Vc", nullptr, "VC", "VCR&", nullptr};
const char* const acentricList[] = {"Acentric Factor", "Acentric", "AF", nullptr, "AF&", "AC&",
                                    nullptr};
const char* const shiftList[] = {"Volume Translation", "Vol Tran", "VTran", nullptr, "VT&", "VS&",
                                 nullptr};
// The A and B parameter lists use the same one-letter word as short name and as keyword.
const char* const omegaAList[] = {"A-Parameter", "A", nullptr, "A", nullptr};
const char* const omegaBList[] = {"B-Parameter", "B", nullptr, "B", nullptr};
const char* const aModList[] = {"A-Parameter Modifier", "A-Mod", "A-Mod", nullptr, "AMOD&",
                                "A-MOD&", nullptr};
const char* const bModList[] = {"B-Parameter Modifier", "B-Mod", "B-Mod", nullptr, "BMOD&",
                                "B-MOD&", nullptr};
const char* const zcVisList[] = {"Viscosity Z-Factor", "Visc Zc", "ZcVis", nullptr, "VISZ&", "VZ&",
                                 "ZCV&", nullptr};
const char* const vcVisList[] = {"Viscosity Vc", "Visc Vc", "VcVis", nullptr, "VISV&", "VV&",
                                 "VCV&", nullptr};
// Viscosity has five name forms, more than any other list, and three keywords.
const char* const viscosityList[] = {"Liquid Viscosity", "Liq Viscosity", "Viscosity", "Liq Visc",
                                     "Visc", nullptr, "LVIS&", "VIS", "VISC&", nullptr};
const char* const parachorList[] = {"Parachor", "Pchor", nullptr, "PCHOR&", "PARA&", nullptr};
const char* const fullNameList[] = {"Full Name", "Full", nullptr, "FULL&", nullptr};

// The headings, made on first use so that no static initialiser depends on another file's.
struct ComponentColumnSet {
  // Members are built in declaration order. Only the name column has group 1 and only the full
  // name has group -1; every numeric column has group 0. The name and full-name columns use the
  // list-first constructor, which forwards to the field-first one.
  CompCol<UserWord> name{nameList, &Compnent::name, nullptr, 1, 5, 8, 6};
  // Eight columns (mw, sg, lowerMW, lowerSG, zc, acentric, volumeShift and zcVis) give -1 as the
  // third format number, where the rest give 8 or 7.
  CompCol<double> mw{&Compnent::mw, mwList, nullptr, 0, 3, -1, 6};
  CompCol<double> sg{&Compnent::sg, sgList, nullptr, 0, 5, -1, 6};
  // Only the temperature, pressure, molar-volume and viscosity columns are bound to a unit list;
  // the others pass null.
  CompCol<double> tb{&Compnent::tb, tbList, &temperatureUnits, 0, 5, 8, 6};
  CompCol<double> lowerMW{&Compnent::lowerMW, lowerMWList, nullptr, 0, 3, -1, 6};
  CompCol<double> lowerSG{&Compnent::lowerSG, lowerSGList, nullptr, 0, 5, -1, 6};
  CompCol<double> lowerTb{&Compnent::lowerTb, lowerTbList, &temperatureUnits, 0, 5, 8, 6};
  CompCol<double> tc{&Compnent::tc, tcList, &temperatureUnits, 0, 5, 8, 6};
  CompCol<double> pc{&Compnent::pc, pcList, &pressureUnits, 0, 5, 8, 6};
  CompCol<double> zc{&Compnent::zc, zcList, nullptr, 0, 5, -1, 6};
  CompCol<double> vc{&Compnent::vc, vcList, &molarVolumeUnits, 0, 5, 8, 6};
  CompCol<double> acentric{&Compnent::acentric, acentricList, nullptr, 0, 5, -1, 6};
  CompCol<double> volumeShift{&Compnent::volumeShift, shiftList, nullptr, 0, 5, -1, 6};
  CompCol<double> omegaA{&Compnent::omegaA, omegaAList, nullptr, 0, 5, 8, 6};
  CompCol<double> omegaB{&Compnent::omegaB, omegaBList, nullptr, 0, 5, 8, 6};
  CompCol<double> aMod{&Compnent::aMod, aModList, nullptr, 0, 5, 8, 6};
  CompCol<double> bMod{&Compnent::bMod, bModList, nullptr, 0, 5, 8, 6};
  CompCol<double> zcVis{&Compnent::zcVis, zcVisList, nullptr, 0, 5, -1, 6};
  CompCol<double> vcVis{&Compnent::vcVis, vcVisList, &molarVolumeUnits, 0, 5, 8, 6};
  CompCol<double> viscosity{&Compnent::viscosity, viscosityList, &viscosityUnits, 0, 5, 8, 6};
  // Parachor alone uses the 4, 7, 5 format instead of the 5, 8, 6 most columns share.
  CompCol<double> parachor{&Compnent::parachor, parachorList, nullptr, 0, 4, 7, 5};
  CompCol<Quote> fullName{fullNameList, &Compnent::fullName, nullptr, -1, 5, 8, 6};

  // Twenty-two heading pointers in table order plus the null terminator, so adding a heading means
  // growing the size by one. The pointers are taken after every heading member above has been
  // constructed.
  AnyColHead* const list[23] = {&name,     &mw,        &sg,        &tb,        &lowerMW,
                                &lowerSG,  &lowerTb,   &tc,        &pc,        &zc,
                                &vc,       &acentric,  &volumeShift, &omegaA,  &omegaB,
                                &aMod,     &bMod,      &zcVis,     &vcVis,     &viscosity,
                                &parachor, &fullName,  nullptr};
  // Declared last so it is built from a finished list; moving it above list, or list above the
  // headings, would read members not yet constructed.
  HeadingDictionary dictionary{list, nullptr};
};

// A function-local static: C++ constructs it exactly once, on the first call, even if first calls
// run concurrently, and it lasts until program exit.
const ComponentColumnSet& columnSet() {
  static const ComponentColumnSet set;
  return set;
}

// Built during static initialisation, before the entry point, so a duplicate keyword stops the
// program at start-up; the correlation objects and the viscosity temperature come first.
[[maybe_unused]] const bool builtAtStart = (soreideCorrelation(), columnSet(), true);

}  // namespace

// Every call returns the same array, so callers may keep the pointer; iteration stops at the null
// entry.
AnyColHead* const* componentColumns() { return columnSet().list; }

// Returns the same dictionary object on each call, built from the array above.
const HeadingDictionary& componentHeadings() { return columnSet().dictionary; }
