/*
 * Holds a fixed table of pure-substance properties and uses it to complete components identified
 * by name. The constructor runs once through instance(). It walks the table rows and registers one
 * shared record per row under each of its synonyms, and keeps the synonyms as written for
 * nameSpelledLike. fill looks a component's name up with find and copies only the properties the
 * component still holds as unset, converting table units to internal ones on the way. A name that
 * is not in the table but reads as a normal paraffin gets Twu correlation values instead. Only the
 * private constructor adds entries, so the library does not change once built.
 */
#include "fluid/CompLibrary.h"

#include <cctype>
#include <cmath>

#include "base/Units.h"
#include "fluid/DistCut.h"
#include "fluid/FluidConstants.h"
#include "fluid/TwuCorrelation.h"

namespace {

using fluid::unset;

// Parachor of a normal paraffin: 40 per carbon plus 31.
constexpr double parachorPerCarbon = 40.0;
// Checks against the table: decane gives 40 x 10 + 31 = 431 and n-tetracosane 40 x 24 + 31 = 991,
// the parachor values of their rows. fill applies the same rule to paraffins beyond the table.
constexpr double parachorOffset = 31.0;

// Size of each row's synonym array. Aggregate initialisation leaves the unused trailing slots
// null, and add stops reading at the first null.
constexpr int maxSynonyms = 5;

// One table row in table units. The field order after the synonyms must match the parameter order
// of add, because build passes them positionally. liquidVolume and liquidTemperature end up in the
// record's sg and sgTemperature.
struct LibraryRow {
  const char* displayName;
  const char* synonyms[maxSynonyms];
  double mw, tb, tc, pc, vc, zc, acentric, liquidVolume, liquidTemperature, parachor,
      viscosityAtTb, viscosityExponent;
};

// Short alias that keeps the rows readable. Any u reaches the record unchanged and stays unset
// after conversion, because toInternal passes unset through.
constexpr double u = unset;

// Units: MW kg/kmol; Tb, Tc and the liquid-volume temperature K; Pc bar; Vc and the liquid molar
// volume cm3/mol; viscosity at Tb cP. u marks a value the entry does not have.
const LibraryRow libraryRows[] = {
    {"Helium", {"HE", "HELIUM"}, 4.003, 4.3, 5.19, 2.27, 57.3, 0.301, -0.39, 32.54, 4.3, 19.2, u, u},
    {"Neon", {"NE", "NEON"}, 20.18, 27.07, 44.4, 27.6, 41.7, 0.312, -0.016, 16.76, 27, 41.3, u, u},
    {"Argon", {"AR", "ARGON"}, 39.948, 87.27, 150.86, 48.98, 74.57, 0.291, -0.002, 29.1, 90, 74.7, u, u},
    {"Krypton", {"KR", "KRYPTON"}, 83.8, 119.74, 209.4, 55, 91.2, 0.288, u, 34.63, 120, 148.8, u, u},
    {"Xenon", {"XE", "XENON"}, 131.29, 165.01, 289.74, 58.4, 118, 0.286, u, 42.91, 165, 229, u, u},
    {"Radon", {"RN", "RADON"}, 222.018, 209.8, 377, 63, 140, 0.281, u, 50.46, 211.15, 382.3, u, u},
    {"Hydrogen", {"H2", "HYDROGEN"}, 2.016, 20.27, 32.98, 12.93, 64.2, 0.303, -0.217, 28.39, 20, 35, u, u},
    {"Nitrogen", {"N2", "NITROGEN"}, 28.014, 77.35, 126.2, 33.98, 90.1, 0.289, 0.037, 34.84, 78, 59.1, 0.1612, 2.955},
    {"Carbon Monoxide", {"CO"}, 28.01, 81.66, 132.85, 34.94, 93.1, 0.292, 0.045, 34.88, 81, 61.7, u, u},
    {"Oxygen", {"O2", "OXYGEN"}, 31.999, 90.17, 154.58, 50.43, 73.37, 0.288, u, 27.85, 90, 53.1, u, u},
    {"Nitric Oxide", {"NO"}, 30.006, 121.38, 180, 64.8, 58, 0.251, 0.582, 23.44, 121, 56.6, u, u},
    {"Nitrous Oxide", {"N2O"}, 44.013, 184.67, 309.6, 72.55, 97, 0.273, u, 35.9, 184, 41.3, u, u},
    {"Carbon Dioxide", {"CO2"}, 44.01, u, 304.12, 73.74, 94.07, 0.274, 0.225, 48.25, 273.15, 80, 0.5064, 4.232},
    {"Hydrogen Sulfide", {"H2S"}, 34.082, 212.84, 373.4, 89.63, 98, 0.283, 0.09, 34.32, 214, 80.1, 0.2882, 4.516},
    {"Ammonia", {"NH3", "AMMONIA"}, 17.031, 239.82, 405.4, 113.53, 72.47, 0.255, 0.257, 24.96, 239.15, 58, u, u},
    {"Sulfur Dioxide", {"SO2"}, 64.065, 263.13, 430.8, 78.84, 122, 0.269, u, 44.03, 263.15, 127.3, u, u},
    {"Nitrogen Dioxide", {"NO2"}, 46.006, 294.3, 431, 101, 167.8, u, 0.834, 31.73, 293.15, 72.8, u, u},
    {"Nitrogen Tetroxide", {"N2O4"}, 92.011, 302.22, 431.01, 101, 167, u, 1.007, 63.59, 293.15, 145.6, u, u},
    {"Water", {"H2O", "WATER"}, 18.015, 373.15, 647.14, 220.64, 55.95, 0.229, 0.344, 18.07, 298.15, 52.8, 0.2646, 4.953},
    {"Methane", {"C1", "CH4", "METHANE"}, 16.043, 111.66, 190.56, 45.99, 98.6, 0.286, 0.011, 35.54, 90.68, 71, 0.1171, 2.176},
    {"Ethane", {"C2", "C2H6", "ETHANE"}, 30.07, 184.55, 305.32, 48.72, 145.5, 0.279, 0.099, 46.15, 90.36, 111, 0.1703, 1.958},
    {"Propane", {"C3", "C3H8", "PROPANE"}, 44.097, 231.02, 369.83, 42.48, 200, 0.276, 0.152, 74.87, 233.15, 151, 0.2024, 2.194},
    {"Cyclopropane", {"C-C3", "CYCLO-C3", "C-PROPANE", "CYCLOPROPANE"}, 42.081, 240.34, 398.25, 55.75, 162.8, 0.274, 0.13, 71.76, 233.15, 132, u, u},
    {"Isobutane", {"I-C4", "ISO-C4", "I-BUTANE", "ISOBUTANE"}, 58.123, 261.34, 407.85, 36.4, 262.7, 0.278, 0.186, 104.36, 298.15, 188.8, 0.2323, 2.746},
    {"Butane", {"N-C4", "N-BUTANE", "BUTANE"}, 58.123, 272.66, 425.12, 37.96, 255, 0.274, 0.2, 100.48, 298.15, 191, 0.2055, 2.35},
    {"Neopentane", {"NEO-C5", "NEOPENTANE"}, 72.15, 282.65, 433.75, 31.99, 303.2, 0.269, 0.197, 122.16, 298.15, 225.9, 0.3055, 3.586},
    {"Cyclobutane", {"C-C4", "CYCLO-C4", "C-BUTANE", "CYCLOBUTANE"}, 56.108, 285.64, 460, 49.9, 218, 0.275, 0.185, 81.43, 298.15, 166, u, u},
    {"Isopentane", {"I-C5", "ISO-C5", "I-PENTANE", "ISOPENTANE"}, 72.15, 300.99, 460.39, 33.81, 308.3, 0.272, 0.229, 116.46, 298.15, 227.4, 0.2089, 2.765},
    {"Pentane", {"N-C5", "N-PENTANE", "PENTANE"}, 72.15, 309.22, 469.7, 33.7, 311, 0.268, 0.252, 115.22, 298.15, 231, 0.1985, 2.41},
    {"Cyclopentane", {"C-C5", "CYCLO-C5", "C-PENTANE", "CYCLOPENTANE"}, 70.134, 322.38, 511.6, 45.08, 260, 0.276, u, 94.73, 298.15, 203, 0.323, 3.06},
    {"2,2-Dimethylbutane", {"22DM-C4", "22DM-BUTANE"}, 86.177, 322.87, 488.7, 30.8, 359.1, 0.272, 0.233, 133.73, 298.15, 263, u, u},
    {"2,3-Dimethylbutane", {"23DM-C4", "23DM-BUTANE"}, 86.177, 331.12, 499.9, 31.3, 357.6, 0.269, 0.248, 131.17, 298.15, 263.4, u, u},
    {"2-Methylpentane", {"2M-C5", "2M-PENTANE"}, 86.177, 333.4, 497.5, 30.1, 366.7, 0.267, 0.278, 132.89, 298.15, 268.8, u, u},
    {"3-Methylpentane", {"3M-C5", "3M-PENTANE"}, 86.177, 336.4, 504.4, 31.2, 366.7, 0.273, 0.273, 130.62, 298.15, 267.4, u, u},
    {"Hexane", {"N-C6", "N-HEXANE", "HEXANE"}, 86.177, 341.88, 507.6, 30.25, 368, 0.264, 0.3, 131.59, 298.15, 271, 0.2041, 2.483},
    {"Methylcyclopentane", {"MC-C5", "MC-PENTANE"}, 84.161, 344.98, 532.79, 37.84, 319, 0.272, 0.227, 113.13, 298.15, 243, 0.3008, 2.919},
    {"2,2-Dimethylpentane", {"22DM-C5", "22DM-PENTANE"}, 100.204, 352.32, 520.4, 27.7, 415.8, 0.266, 0.287, 149.67, 298.15, 305.9, u, u},
    {"Benzene", {"Benzene"}, 78.114, 353.24, 562.05, 48.95, 256, 0.268, 0.21, 89.41, 298.15, 205.1, 0.3199, 3.453},
    {"2,4-Dimethylpentane", {"24DM-C5", "24DM-PENTANE"}, 100.204, 353.62, 519.7, 27.4, 417.5, 0.265, 0.304, 149.95, 298.15, 306.6, u, u},
    {"Cyclohexane", {"C-C6", "CYCLO-C6", "C-HEXANE", "CYCLOHEXANE"}, 84.161, 353.93, 553.5, 40.73, 308, 0.273, 0.211, 108.75, 298.15, 240.8, 0.4091, 4.189},
    {"2,2,3-Trimethylbutane", {"223TM-C4", "223TM-BUTANE"}, 100.204, 354.01, 531.1, 29.5, 397.6, 0.266, 0.25, 146.15, 298.15, 299, u, u},
    {"3,3-Dimethylpentane", {"33DM-C5", "33DM-PENTANE"}, 100.204, 359.19, 536.3, 29.5, 414.1, 0.274, 0.269, 145.4, 298.15, 303, u, u},
    {"2,3-Dimethylpentane", {"23DM-C5", "23DM-PENTANE"}, 100.204, 362.91, 537.3, 29.1, 393, 0.256, 0.297, 145.05, 298.15, 303.4, u, u},
    {"2-Methylhexane", {"2M-C6", "2M-HEXANE"}, 100.204, 363.18, 530.1, 27.3, 421, 0.261, 0.331, 148.6, 298.15, 308.8, u, u},
    {"3-Methylhexane", {"3M-C6", "3M-HEXANE"}, 100.204, 365, 535.2, 28.1, 404, 0.255, 0.323, 146.74, 298.15, 307.4, u, u},
    {"3-Ethylpentane", {"3E-C5", "3E-PENTANE"}, 100.204, 366.63, 540.5, 28.9, 415.8, 0.267, 0.311, 144.4, 298.15, 305, u, u},
    {"Heptane", {"N-C7", "N-HEPTANE", "HEPTANE"}, 100.204, 371.57, 540.2, 27.4, 428, 0.261, 0.35, 147.47, 298.15, 311, u, u},
    {"Methylcyclohexane", {"MC-C6", "MC-HEXANE"}, 98.188, 374.09, 572.19, 34.71, 368, 0.268, 0.235, 128.35, 298.15, 280.8, 0.3307, 2.912},
    {"Ethylcyclopentane", {"EC-C5", "EC-PENTANE"}, 98.188, 376.59, 569.5, 33.97, 375, 0.269, 0.27, 128.83, 298.15, 283, u, u},
    {"Toluene", {"Toluene"}, 92.141, 383.79, 591.75, 41.08, 316, 0.264, 0.264, 106.87, 298.15, 245.1, 0.2357, 3.062},
    {"Cycloheptane", {"C-C7", "CYCLO-C7", "C-HEPTANE", "CYCLOHEPTANE"}, 98.188, 391.95, 604.3, 38.4, 359, 0.274, 0.242, 121.73, 298.15, 280, u, u},
    {"Octane", {"N-C8", "N-OCTANE", "OCTANE"}, 114.231, 398.82, 568.7, 24.9, 492, 0.259, 0.399, 163.53, 298.15, 351, u, u},
    {"Ethylbenzene", {"E-Benzene"}, 106.167, 409.36, 617.15, 36.09, 374, 0.263, 0.304, 123.08, 298.15, 285.1, 0.2364, 2.677},
    {"p-Xylene", {"P-Xylene"}, 106.167, 411.53, 616.2, 35.11, 378, 0.259, 0.322, 123.93, 298.15, 285.1, 0.2197, 2.552},
    {"m-Xylene", {"M-Xylene"}, 106.167, 412.34, 617, 35.41, 375, 0.259, 0.327, 123.47, 298.15, 285.1, 0.2197, 2.552},
    {"o-Xylene", {"O-Xylene"}, 106.167, 417.59, 630.3, 37.32, 370, 0.263, 0.312, 121.25, 298.15, 285.1, 0.2454, 2.833},
    {"Nonane", {"N-C9", "N-NONANE", "NONANE"}, 128.258, 423.97, 594.6, 22.9, 555, 0.257, 0.445, 179.7, 298.15, 391, u, u},
    {"Cyclooctane", {"C-C8", "CYCLO-C8", "C-OCTANE", "CYCLOOCTANE"}, 112.215, 424.31, 647.2, 35.7, 410, 0.271, 0.254, 134.87, 298.15, 320, u, u},
    {"Cumene", {"Cumene", "I-C3-BENZENE", "1ME-BENZENE"}, 120.194, 425.52, 631, 32.09, 434.7, 0.261, 0.326, 140.17, 298.15, 322.9, 0.2312, 2.712},
    {"Propylbenzene", {"P-Benzene"}, 120.194, 432.35, 638.35, 32, 440, 0.265, 0.345, 140.2, 298.15, 325.1, u, u},
    {"1-Ethyl-4-methylbenzene", {"1E4M-Benzene"}, 120.194, 435.13, 640.2, 32.3, 440, 0.259, 0.364, 139.6, 293.15, 325.1, u, u},
    {"1,3,5-Trimethylbenzene", {"135TM-Benzene"}, 120.194, 437.9, 637.3, 31.27, 430, 0.252, 0.399, 142.99, 298.15, 325.1, u, u},
    {"1,2,4-Trimethylbenzene", {"124TM-Benzene"}, 120.194, 442.49, 649.1, 32.32, 435, 0.256, 0.377, 136, 278.7, 325.1, u, u},
    {"Decane", {"N-C10", "N-DECANE", "DECANE"}, 142.285, 447.3, 617.7, 21.1, 624, 0.256, 0.49, 195.95, 298.15, 431, u, u},
    {"1,2,3-Trimethylbenzene", {"123TM-Benzene"}, 120.194, 449.23, 664.5, 34.54, 435, 0.267, 0.367, 133.22, 278.7, 325.1, u, u},
    {"Undecane", {"N-C11", "N-UNDECANE", "UNDECANE"}, 156.312, 469.08, 639, 19.8, 689, 0.257, 0.537, 212.24, 298.15, 471, u, u},
    {"Dodecane", {"N-C12", "N-DODECANE", "DODECANE"}, 170.338, 489.48, 658, 18.2, 754, 0.251, 0.576, 228.59, 298.15, 511, u, u},
    {"Naphthalene", {"Naphthalene"}, 128.174, 491.16, 748.4, 40.5, 407, 0.265, 0.304, 129.13, 333.15, 311.1, 0.2769, 3.211},
    {"Tridecane", {"N-C13", "N-TRIDECANE", "TRIDECANE"}, 184.365, 508.63, 675, 16.8, 823, 0.246, 0.618, 244.94, 298.15, 551, u, u},
    {"2-Methylnaphthalene", {"2M-Naphthalene"}, 142.2, 514.2, 761, 35.4, 462, 0.258, 0.374, 145.77, 333.15, 351.1, u, u},
    {"1-Methylnaphthalene", {"1M-Naphthalene"}, 142.2, 517.84, 772, 36, 462, 0.259, 0.348, 139.37, 293.15, 351.1, u, u},
    {"Tetradecane", {"N-C14", "N-TETRADECANE", "TETRADECANE"}, 198.392, 526.76, 693, 15.7, 894, 0.244, 0.644, 261.32, 298.15, 591, u, u},
    {"Diphenylmethane", {"DPH-C1", "DPH-METHANE"}, 168.238, 537.65, 760, 27.1, 563, 0.241, 0.481, 167.23, 293.15, 419.2, u, u},
    {"Pentadecane", {"N-C15", "N-PENTADECANE", "PENTADECANE"}, 212.419, 543.83, 708, 14.8, 966, 0.243, 0.685, 277.71, 298.15, 631, u, u},
    {"Hexadecane", {"N-C16", "N-HEXADECANE", "HEXADECANE"}, 226.446, 559.98, 723, 14, 1034, 0.241, 0.718, 294.11, 298.15, 671, u, u},
    {"Heptadecane", {"N-C17", "N-HEPTADECANE", "HEPTADECANE"}, 240.473, 574.56, 736, 13.4, 1103, 0.242, 0.753, 310.45, 298.15, 711, u, u},
    {"Octadecane", {"N-C18", "N-OCTADECANE", "OCTADECANE"}, 254.5, 588.3, 747, 12.9, 1189, 0.247, 0.8, 326.66, 298.15, 751, u, u},
    {"Nonadecane", {"N-C19", "N-NONADECANE", "NONADECANE"}, 268.527, 602.34, 755, 11.6, u, u, 0.845, 343.25, 298.15, 791, u, u},
    {"1,2-Diphenylbenzene", {"12DPH-BENZENE"}, 230.309, 605.15, 857, 29.9, u, u, u, u, 298.15, 553.3, u, u},
    {"Phenanthrene", {"PHENANTHRENE"}, 178.233, 611.55, 869, 28.7, 554, 0.22, 0.479, 181.87, 277.15, 417.1, u, u},
    {"Anthracene", {"ANTHRACENE"}, 178.233, 614.39, 869.3, 28.7, 554, 0.22, 0.501, 138.92, 298.15, 417.1, 0.3156, 2.706},
    {"Eicosane", {"N-C20", "N-EICOSANE", "EICOSANE"}, 282.554, 616.84, 768, 10.7, u, u, 0.865, 361.18, 298.15, 831, u, u},
    {"Heneicosane", {"N-C21", "N-HENEICOSANE", "HENEICOSANE"}, 296.58, 629.65, 778, 10.3, u, u, u, 381.11, 313.15, 871, u, u},
    {"1,3-Diphenylbenzene", {"13DPH-BENZENE"}, 230.309, 636.15, 883, 24.8, 724, 0.245, u, u, 298.15, 553.3, u, u},
    {"Docosane", {"N-C22", "N-DOCOSANE", "DOCOSANE"}, 310.607, 641.75, 786, 9.8, u, u, u, 399.14, 318.15, 911, u, u},
    {"1,4-Diphenylbenzene", {"14DPH-BENZENE"}, 230.309, 649.15, 908, 29.9, 729, 0.289, u, u, 298.15, 553.3, u, u},
    {"Tricosane", {"N-C23", "N-TRICOSANE", "TRICOSANE"}, 324.634, 653.35, 790, 9.2, u, u, u, u, 298.15, 951, u, u},
    {"Tetracosane", {"N-C24", "N-TETRACOSANE", "TETRACOSANE"}, 338.661, 664.45, 800, 8.7, u, u, u, 434.96, 324.25, 991, u, u},
};

// Converts a table value to internal units through the named unit and keeps unset as unset, so a
// missing table value is never scaled into an ordinary-looking number.
double toInternal(const char* unitName, double shown) {
  return shown == unset ? unset : unitNamed(unitName)->toInternal(shown);
}

// The fill rule: the component's own value wins, and the library value is taken only while the
// field is still exactly unset. A library value that is itself unset leaves the field unset.
void takeIfUnset(double& field, double value) {
  if (field == unset) field = value;
}

}  // namespace

// Private, so the only object is the one built inside instance().
CompLibrary::CompLibrary() { build(); }

// Function-local static: constructed on the first call, and C++ guarantees this initialisation
// happens once even under concurrent first calls.
const CompLibrary& CompLibrary::instance() {
  static const CompLibrary library;
  return library;
}

namespace {
// Builds the library during static initialisation, before the entry point.
const CompLibrary& libraryAtStart = CompLibrary::instance();
}  // namespace

// Registers the rows in table order. When two rows share a synonym, the later row owns the key,
// and writtenNames lists the synonyms in this same order.
void CompLibrary::build() {
  for (const LibraryRow& row : libraryRows)
    add(row.displayName, row.synonyms, row.mw, row.tb, row.tc, row.pc, row.vc, row.zc,
        row.acentric, row.liquidVolume, row.liquidTemperature, row.parachor, row.viscosityAtTb,
        row.viscosityExponent);
}

// Builds one record for the row and maps every one of its synonyms to that same record, so a
// lookup by any synonym reaches the same pointer. Values stay in table units here; fill converts
// them.
void CompLibrary::add(const char* displayName, const char* const* synonyms, double mw, double tb,
                      double tc, double pc, double vc, double zc, double acentric,
                      double liquidVolume, double liquidTemperature, double parachor,
                      double viscosityAtTb, double viscosityExponent) {
  DynPtr<Compnent> record(new Compnent());
  record->fullName.text = displayName;
  record->mw = mw;
  record->tb = tb;
  record->tc = tc;
  record->pc = pc;
  record->vc = vc;
  record->zc = zc;
  record->acentric = acentric;
  // The record's sg field carries the liquid molar volume in cm3/mol, not a specific gravity. fill
  // turns it into one using the component's molecular weight.
  record->sg = liquidVolume;
  record->sgTemperature = liquidTemperature;
  record->sgPressure = 0.0;
  record->parachor = parachor;
  record->viscosityAtTb = viscosityAtTb;
  record->viscosityExponent = viscosityExponent;
  // Stops at the first null synonym or after maxSynonyms entries. insert_or_assign replaces a key
  // that already exists, while writtenNames gets every synonym appended, duplicates included.
  for (int i = 0; i < maxSynonyms && synonyms[i]; ++i) {
    const UserWord key(synonyms[i]);
    // The key is the synonym's match form, and the map orders it with KeywordLess, so lookups
    // follow the keyword matching rules rather than plain string equality.
    entries.insert_or_assign(key.matchForm(), record);
    writtenNames.emplace_back(synonyms[i]);
  }
}

namespace {
// Letters and digits only, upper-cased.
std::string squeezed(const std::string& name) {
  // Example: "i-C4" and "I-C4" both become "IC4". Casting to unsigned char keeps isalnum and
  // toupper defined for bytes above 127.
  std::string letters;
  for (const char ch : name)
    if (std::isalnum(static_cast<unsigned char>(ch)))
      letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return letters;
}
}  // namespace

// Scans writtenNames linearly in table order and returns the first synonym whose squeezed form
// equals the squeezed input. A name with no letters or digits squeezes to empty and matches
// nothing.
std::string CompLibrary::nameSpelledLike(const std::string& name) const {
  const std::string wanted = squeezed(name);
  if (wanted.empty()) return {};
  for (const std::string& written : writtenNames)
    if (squeezed(written) == wanted) return written;
  return {};
}

// An empty name returns null before any key is built. Otherwise the name is normalised through
// UserWord and looked up in the keyed map.
const Compnent* CompLibrary::find(const std::string& name) const {
  if (name.empty()) return nullptr;
  const auto entry = entries.find(UserWord(name).name());
  // The pointer refers to the library's own record, which lives as long as the library.
  return entry == entries.end() ? nullptr : entry->second.get();
}

// Has two paths: a table entry, which returns true once found, or the normal-paraffin correlation
// for names beyond the table. Every copy goes through takeIfUnset or an unset test, so values the
// engineer gave are kept.
bool CompLibrary::fill(Compnent& c) const {
  if (const Compnent* entry = find(c.name.name())) {
    const Compnent& l = *entry;
    // The display name is copied only when the component has none.
    if (c.fullName.empty()) c.fullName = l.fullName;
    takeIfUnset(c.mw, l.mw);
    // Tb, Tc and Pc are stored in K and bar in the table and are converted here. MW, the acentric
    // factor, the parachor and the Tb viscosity data are copied as they are.
    takeIfUnset(c.tb, toInternal("K", l.tb));
    takeIfUnset(c.tc, toInternal("K", l.tc));
    takeIfUnset(c.pc, toInternal("bar", l.pc));
    takeIfUnset(c.acentric, l.acentric);
    takeIfUnset(c.parachor, l.parachor);
    takeIfUnset(c.viscosityAtTb, l.viscosityAtTb);
    takeIfUnset(c.viscosityExponent, l.viscosityExponent);

    // c.mw is by now either the user's value or the library's. Density is MW over the liquid molar
    // volume in g/cm3, converted and divided by the water density; for water, 18.015 / 18.07 gives
    // 0.997 g/cm3 before that division. A row without a positive liquid volume leaves sg alone,
    // and sgTemperature is set only together with sg.
    const double liquidVolume = l.sg;
    if (c.sg == unset && liquidVolume > 0.0) {
      const double density = toInternal("g/cm3", c.mw / liquidVolume);
      c.sg = density / StandardConditions::waterDensity.value;
      c.sgTemperature = toInternal("K", l.sgTemperature);
      c.sgPressure = 0.0;
    }

    // The entry's Zc and Vc are made to agree with its own Tc and Pc.
    if (c.vc == unset && c.zc == unset) {
      // Runs only when neither Zc nor Vc was given, so the pair is never half filled from the
      // library next to a user value. With a positive library Vc, Zc is recomputed as Pc Vc / (R
      // Tc) from the library's own Tc and Pc. Argon's 48.98 bar x 74.57 cm3/mol over R x 150.86 K
      // gives about 0.291. Otherwise Vc follows from the library Zc.
      c.zc = l.zc;
      c.vc = toInternal("cm3/mol", l.vc);
      const double tc = toInternal("K", l.tc);
      const double pc = toInternal("bar", l.pc);
      // When the row lacks Tc or Pc, the raw library Zc and the converted Vc stay as they are.
      if (tc > 0.0 && pc > 0.0) {
        if (c.vc > 0.0)
          c.zc = pc * c.vc / (fluid::gasConstant * tc);
        else if (l.zc != unset)
          c.vc = l.zc * fluid::gasConstant * tc / pc;
      }
    }
    return true;
  }

  // Fallback for names not in the table. The name must match the keyword pattern "N-C&", and the
  // text after its first three characters must start with a number above 3. A NaN or a smaller
  // count returns false with nothing changed.
  const std::string& name = c.name.name();
  if (name.empty() || keywordCompare(name, "N-C&") != 0) return false;
  const double n = DistCut::leadingDecimal(name.substr(3));
  if (!(n > 3.0)) return false;

  // Example N-C25: n = 25, MW from the paraffin MW rule, and the Twu solution from ln MW gives SG,
  // Tb, Tc, Pc and the critical volume pair. The parachor is 40 x 25 + 31 = 1031.
  const double mw = DistCut::paraffinMW(n);
  TwuCorrelation twu;
  twu.solveFromMW(std::log(mw), 0.0);
  takeIfUnset(c.mw, mw);
  takeIfUnset(c.sg, twu.getSG());
  takeIfUnset(c.tb, twu.getTb());
  takeIfUnset(c.tc, twu.computeTc());
  takeIfUnset(c.pc, twu.computePc());
  // Vc and Zc are taken together, and only when both were missing, as in the table path.
  if (c.vc == unset && c.zc == unset) {
    c.vc = twu.computeVc();
    c.zc = twu.computeZc();
  }
  takeIfUnset(c.parachor, parachorPerCarbon * n + parachorOffset);
  return true;
}
