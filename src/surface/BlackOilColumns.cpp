// The headings of black-oil tables.
#include "surface/BlackOil.h"

// The defaulted destructor is defined here, out of line.
BO_Col::~BO_Col() = default;

namespace {

// Every list has two groups of words, each closed by a null: the first group holds one to three
// words and the second holds one. BO_Col hands the list to TableHead unchanged, so a new heading
// must keep this shape.
const char* const satPressureList[] = {"Saturation Pressure", "Sat Pres", "Psat", nullptr,
                                       "SATP&", nullptr};
const char* const eosOilDensityList[] = {"EOS Oil Density", "EOS Oil Den", "EOS Deno", nullptr,
                                         "EOS_LDEN&", nullptr};
const char* const eosGasDensityList[] = {"EOS Gas Density", "EOS Gas Den", "EOS Deng", nullptr,
                                         "EOS_GDEN&", nullptr};
const char* const boOilDensityList[] = {"BO Oil Density", "BO Oil Den", "BO Deno", nullptr,
                                        "BO_LDEN&", nullptr};
const char* const boGasDensityList[] = {"BO Gas Density", "BO Gas Den", "BO Deng", nullptr,
                                        "BO_GDEN&", nullptr};
// For the ratio and volume-factor headings, the first group holds a single word.
const char* const rsList[] = {"Rs", nullptr, "RS", nullptr};
const char* const rvList[] = {"Rv", nullptr, "RV", nullptr};
const char* const boList[] = {"Bo", nullptr, "BO", nullptr};
const char* const bgList[] = {"Bg", nullptr, "BG", nullptr};
const char* const inverseBoList[] = {"1/Bo", nullptr, "1/BO", nullptr};
const char* const inverseBgList[] = {"1/Bg", nullptr, "1/BG", nullptr};
const char* const oilViscosityList[] = {"Oil Viscosity", "Viso", nullptr, "VISO", nullptr};
const char* const gasViscosityList[] = {"Gas Viscosity", "Visg", nullptr, "VISG", nullptr};

}  // namespace

// The function-local statics are built once, on the first call. The returned array and its
// headings then last until the program ends, so callers may keep the pointer.
const BO_Col* const* blackOilColumns() {
  static const BO_Col satPressure(&BO_Props::satPressure, satPressureList, &pressureUnits);
  static const BO_Col eosOilDensity(&BO_Props::eosDensity, eosOilDensityList, &densityUnits);
  // The oil and gas density headings differ only in their word lists. Both read and write
  // eosDensity.
  static const BO_Col eosGasDensity(&BO_Props::eosDensity, eosGasDensityList, &densityUnits);
  static const BO_Col boOilDensity(&BO_Props::boDensity, boOilDensityList, &densityUnits);
  static const BO_Col boGasDensity(&BO_Props::boDensity, boGasDensityList, &densityUnits);
  // Rs and Rv share the ratio field but take different unit lists. The same stored number is
  // therefore shown in gas-oil or oil-gas ratio units, depending on the heading.
  static const BO_Col rs(&BO_Props::ratio, rsList, &gasOilRatioUnits);
  static const BO_Col rv(&BO_Props::ratio, rvList, &oilGasRatioUnits);
  static const BO_Col bo(&BO_Props::volumeFactor, boList, &oilVolumeFactorUnits);
  static const BO_Col bg(&BO_Props::volumeFactor, bgList, &gasVolumeFactorUnits);
  static const BO_Col inverseBo(&BO_Props::inverseVolumeFactor, inverseBoList,
                                &inverseOilVolumeFactorUnits);
  static const BO_Col inverseBg(&BO_Props::inverseVolumeFactor, inverseBgList,
                                &inverseGasVolumeFactorUnits);
  static const BO_Col oilViscosity(&BO_Props::viscosity, oilViscosityList, &viscosityUnits);
  static const BO_Col gasViscosity(&BO_Props::viscosity, gasViscosityList, &viscosityUnits);
  // Callers walk the array in this order until they reach the trailing null, so the array has
  // fourteen slots.
  static const BO_Col* const columns[] = {
      &satPressure, &eosOilDensity, &eosGasDensity, &boOilDensity, &boGasDensity,
      &rs,          &rv,            &bo,            &bg,           &inverseBo,
      &inverseBg,   &oilViscosity,  &gasViscosity,  nullptr};
  return columns;
}
