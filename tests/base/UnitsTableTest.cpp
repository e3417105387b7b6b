// The unit table checked against the exact definitions it derives from (inch 0.0254 m, pound
// 0.45359237 kg, ...), so that a mistyped factor shows up as a wrong conversion, not as a
// different literal. Spellings and list contents are checked word for word.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/StringUtils.h"
#include "base/Units.h"
#include "support/Readme.h"

namespace {

// Exact definitions [SI per unit].
constexpr double inch = 0.0254;
// 12 × inch.
constexpr double ft = 0.3048;
// 3 × ft.
constexpr double yd = 0.9144;
// 5280 × ft.
constexpr double mile = 1609.344;
// 43560 × ft × ft.
constexpr double acre = 4046.8564224;
// 231 × inch³.
constexpr double gal = 0.003785411784;
// 42 × gal.
constexpr double bbl = 0.158987294928;
constexpr double lb = 0.45359237;
// 2000 × lb.
constexpr double ton = 907.18474;
// lb times standard gravity 9.80665 m/s².
constexpr double lbf = 4.4482216152605;
constexpr double atm = 101325.0;
// lbf / inch², about 6894.76 Pa.
constexpr double psi = 6894.757293168361;
// The pressure of one kgf/cm2, 9.80665 N over 1e-4 m², in Pa.
constexpr double kgf = 98066.5;
// atm / 760.
constexpr double torr = 101325.0 / 760.0;
// year / 12.
constexpr double month = 2629800.0;
// 365.25 days of 86400 s.
constexpr double year = 31557600.0;
constexpr double ft3 = ft * ft * ft;
// The standard molar volume at 60 F and 1 atm, on which the standard-volume units are built.
constexpr double v0 = (459.67 + 60.0) / 1.8 * 8314.46261815324 / 101325.0;

// One unit as the table must hold it: display name, input spellings in table order, factor and
// offset. By these rows a value in the unit equals the SI value × factor + offset: 300 K in F is
// 300 × 1.8 − 459.67 = 80.33, and 101325 Pa in psig is 14.696 − 14.696 = 0.
struct UnitRow {
  const char* name;
  std::vector<std::string> words;
  double factor;
  double offset;
};

// Rows follow allUnits index order, since the first test pairs them by index, so a unit inserted
// anywhere must be inserted here at the same place. The standard-volume rows scale by v0, about
// 23.69 m³ per kmol (288.71 K × 8314.46 / 101325), so 1 kmol is 23.69 sm3. Gauge rows share their
// absolute factor and subtract one atmosphere: psig's offset is −atm/psi, about −14.696. The same
// spelling may appear in two rows only when the rows sit in different lists, as "SM3/SM3" does.
const std::vector<UnitRow> unitRows = {
    {"", {""}, 1, 0},
    {"%", {"%"}, 100, 0},
    {"ppm", {"PPM"}, 1e6, 0},
    {"d", {"D", "DAY&"}, 1 / 86400.0, 0},
    {"s", {"S", "SEC&"}, 1, 0},
    {"min", {"MIN&"}, 1 / 60.0, 0},
    {"h", {"H", "HR&", "HOUR&"}, 1 / 3600.0, 0},
    {"wk", {"WK&", "WEEK&"}, 1 / 604800.0, 0},
    {"mo", {"MO&"}, 1 / month, 0},
    {"yr", {"YR&", "YEAR&"}, 1 / year, 0},
    {"a", {"A"}, 1 / year, 0},
    {"m", {"M"}, 1, 0},
    {"cm", {"CM"}, 100, 0},
    {"mm", {"MM"}, 1000, 0},
    {"km", {"KM"}, 1e-3, 0},
    {"ft", {"FT", "FEET", "FOOT"}, 1 / ft, 0},
    {"in", {"IN", "INCH&"}, 1 / inch, 0},
    {"yd", {"YD", "YARD&"}, 1 / yd, 0},
    {"mi", {"MI&"}, 1 / mile, 0},
    {"m2", {"M2"}, 1, 0},
    {"cm2", {"CM2"}, 1e4, 0},
    {"mm2", {"MM2"}, 1e6, 0},
    {"km2", {"KM2"}, 1e-6, 0},
    {"ha", {"HA", "HECT&"}, 1e-4, 0},
    {"ft2", {"FT2"}, 1 / (ft * ft), 0},
    {"in2", {"IN2"}, 1 / (inch * inch), 0},
    {"yd2", {"YD2"}, 1 / (yd * yd), 0},
    {"mi2", {"MI2", "MILE2"}, 1 / (mile * mile), 0},
    {"acre", {"ACRE&"}, 1 / acre, 0},
    {"m3", {"M3"}, 1, 0},
    {"dm3", {"DM3"}, 1e3, 0},
    {"cm3", {"CM3", "CC"}, 1e6, 0},
    {"mm3", {"MM3"}, 1e9, 0},
    {"l", {"L"}, 1e3, 0},
    {"dl", {"DL"}, 1e4, 0},
    {"ml", {"ML"}, 1e6, 0},
    {"ft3", {"FT3", "CF&"}, 1 / ft3, 0},
    {"in3", {"IN3", "CI&"}, 1 / (inch * inch * inch), 0},
    {"yd3", {"YD3", "CY&"}, 1 / (yd * yd * yd), 0},
    {"gal", {"GAL&"}, 1 / gal, 0},
    {"bbl", {"BBL"}, 1 / bbl, 0},
    {"Mcf", {"MCF"}, 1 / (1e3 * ft3), 0},
    {"MMcf", {"MMCF"}, 1 / (1e6 * ft3), 0},
    {"acre-in", {"ACRE-I&"}, 1 / (acre * inch), 0},
    {"acre-ft", {"ACRE-F&"}, 1 / (acre * ft), 0},
    {"kg", {"KG"}, 1, 0},
    {"g", {"G"}, 1e3, 0},
    {"lbm", {"LBM", "LB"}, 1 / lb, 0},
    {"t", {"T", "TONNE"}, 1e-3, 0},
    {"ton", {"TON"}, 1 / ton, 0},
    {"kmol", {"KMOL&", "KGMOL&", "KG-MOL&"}, 1, 0},
    {"mol", {"MOL&", "GMOL&", "G-MOL&"}, 1e3, 0},
    {"lbmol", {"LBMOL&", "LB-MOL&"}, 1 / lb, 0},
    {"sm3", {"SM3"}, v0, 0},
    {"scf", {"SCF", "SFT3"}, v0 / ft3, 0},
    {"Mscf", {"MSCF"}, v0 / ft3 / 1e3, 0},
    {"MMscf", {"MMSCF"}, v0 / ft3 / 1e6, 0},
    {"C", {"C", "CEL&"}, 1, -273.15},
    {"K", {"K", "KEL&"}, 1, 0},
    {"F", {"F", "FAH&"}, 1.8, -459.67},
    {"R", {"R", "RAN&"}, 1.8, 0},
    {"bar", {"BARA", "BAR"}, 1e-5, 0},
    {"Pa", {"PAA", "PA"}, 1, 0},
    {"kPa", {"KPAA", "KPA"}, 1e-3, 0},
    {"MPa", {"MPAA", "MPA"}, 1e-6, 0},
    {"atm", {"ATMA", "ATM"}, 1 / atm, 0},
    {"psia", {"PSIA", "PSI"}, 1 / psi, 0},
    {"kgf/cm2", {"KGF/CM2", "KGF/CM2A", "KG/CM2", "KG/CM2A"}, 1 / kgf, 0},
    {"torr", {"TORRA", "TORR"}, 1 / torr, 0},
    {"barg", {"BARG"}, 1e-5, -atm * 1e-5},
    {"Pag", {"PAG"}, 1, -atm},
    {"kPag", {"KPAG"}, 1e-3, -atm * 1e-3},
    {"MPag", {"MPAG"}, 1e-6, -atm * 1e-6},
    {"atmg", {"ATMG"}, 1 / atm, -1},
    {"psig", {"PSIG"}, 1 / psi, -atm / psi},
    {"kgf/cm2g", {"KG/CM2G", "KGF/CM2G"}, 1 / kgf, -atm / kgf},
    {"torrg", {"TORRG"}, 1 / torr, -760},
    {"bar/m", {"BAR/M"}, 1e-5, 0},
    {"Pa/m", {"PA/M"}, 1, 0},
    {"kPa/m", {"KPA/M"}, 1e-3, 0},
    {"MPa/m", {"MPA/M"}, 1e-6, 0},
    {"atm/m", {"ATM/M"}, 1 / atm, 0},
    {"atm/ft", {"ATM/FT"}, ft / atm, 0},
    {"psi/ft", {"PSI/FT"}, ft / psi, 0},
    {"kgf/cm2/m", {"KGF/CM2/M", "KGF/CM2-M", "KG/CM2/M", "KG/CM2-M"}, 1 / kgf, 0},
    {"kg/m3", {"KG/M3"}, 1, 0},
    {"g/cm3", {"G/CM3", "G/CC"}, 1e-3, 0},
    {"g/l", {"G/L"}, 1, 0},
    {"kg/dm3", {"KG/DM3"}, 1e-3, 0},
    {"kg/l", {"KG/L"}, 1e-3, 0},
    {"lbm/ft3", {"LBM/FT3", "LB/FT3", "LBM/CF", "LB/CF"}, ft3 / lb, 0},
    {"lbm/gal", {"LBM/GAL", "LB/GAL"}, gal / lb, 0},
    {"lbm/bbl", {"LBM/BBL", "LB/BBL"}, bbl / lb, 0},
    {"lbm/Mcf", {"LBM/MCF", "LB/MCF"}, 1e3 * ft3 / lb, 0},
    {"lbm/MMcf", {"LBM/MMCF", "LB/MMCF"}, 1e6 * ft3 / lb, 0},
    {"m3/kg", {"M3/KG"}, 1, 0},
    {"cm3/g", {"CM3/G", "CC/G"}, 1e3, 0},
    {"l/g", {"L/G"}, 1, 0},
    {"dm3/kg", {"DM3/KG"}, 1e3, 0},
    {"l/kg", {"L/KG"}, 1e3, 0},
    {"ft3/lbm", {"FT3/LBM", "FT3/LB", "CF/LBM", "CF/LB"}, lb / ft3, 0},
    {"gal/lbm", {"GAL/LBM", "GAL/LB"}, lb / gal, 0},
    {"bbl/lbm", {"BBL/LBM", "BBL/LB"}, lb / bbl, 0},
    {"Mcf/lbm", {"MCF/LBM", "MCF/LB"}, lb / (1e3 * ft3), 0},
    {"MMcf/lbm", {"MMCF/LBM", "MMCF/LB"}, lb / (1e6 * ft3), 0},
    {"kmol/m3", {"KMOL/M3", "KGMOL/M3"}, 1, 0},
    {"mol/cm3", {"MOL/CM3", "MOL/CC", "GMOL/CM3", "GMOL/CC"}, 1e-3, 0},
    {"mol/l", {"MOL/L", "GMOL/L"}, 1, 0},
    {"kmol/dm3", {"KMOL/DM3", "KGMOL/DM3"}, 1e-3, 0},
    {"kmol/l", {"KMOL/L", "KGMOL/L"}, 1e-3, 0},
    {"lbmol/ft3", {"LBMOL/FT3", "LBMOL/CF"}, ft3 / lb, 0},
    {"lbmol/gal", {"LBMOL/GAL"}, gal / lb, 0},
    {"lbmol/bbl", {"LBMOL/BBL"}, bbl / lb, 0},
    {"lbmol/Mcf", {"LBMOL/MCF"}, 1e3 * ft3 / lb, 0},
    {"lbmol/MMcf", {"LBMOL/MMCF"}, 1e6 * ft3 / lb, 0},
    {"sm3/cm3", {"SM3/CM3", "SM3/CC"}, v0 * 1e-6, 0},
    {"sm3/dm3", {"SM3/DM3"}, v0 * 1e-3, 0},
    {"sm3/l", {"SM3/L"}, v0 * 1e-3, 0},
    {"sm3/m3", {"SM3/M3"}, v0, 0},
    {"scf/ft3", {"SCF/FT3", "SCF/CF&", "MSCF/MCF"}, v0, 0},
    {"Mscf/ft3", {"MSCF/FT3", "MSCF/CF&", "MMSCF/MCF"}, v0 / 1e3, 0},
    {"MMscf/ft3", {"MMSCF/FT3", "MMSCF/CF&"}, v0 / 1e6, 0},
    {"scf/gal", {"SCF/GAL"}, v0 * gal / ft3, 0},
    {"Mscf/gal", {"MSCF/GAL"}, v0 * gal / ft3 / 1e3, 0},
    {"MMscf/gal", {"MMSCF/GAL"}, v0 * gal / ft3 / 1e6, 0},
    {"scf/bbl", {"SCF/BBL"}, v0 * bbl / ft3, 0},
    {"Mscf/bbl", {"MSCF/BBL"}, v0 * bbl / ft3 / 1e3, 0},
    {"MMscf/bbl", {"MMSCF/BBL"}, v0 * bbl / ft3 / 1e6, 0},
    {"m3/kmol", {"M3/KMOL", "M3/KGMOL"}, 1, 0},
    {"cm3/mol", {"CM3/MOL", "CC/MOL", "CM3/GMOL", "CC/GMOL"}, 1e3, 0},
    {"l/mol", {"L/MOL", "L/GMOL"}, 1, 0},
    {"dm3/kmol", {"DM3/KMOL", "DM3/KGMOL"}, 1e3, 0},
    {"l/kmol", {"L/KMOL", "L/KGMOL"}, 1e3, 0},
    {"ft3/lbmol", {"FT3/LBMOL", "CF/LBMOL"}, lb / ft3, 0},
    {"gal/lbmol", {"GAL/LBMOL"}, lb / gal, 0},
    {"bbl/lbmol", {"BBL/LBMOL"}, lb / bbl, 0},
    {"Mcf/lbmol", {"MCF/LBMOL"}, lb / (1e3 * ft3), 0},
    {"MMcf/lbmol", {"MMCF/LBMOL"}, lb / (1e6 * ft3), 0},
    {"cm3/sm3", {"CM3/SM3", "CC/SM3"}, 1e6 / v0, 0},
    {"dm3/sm3", {"DM3/SM3"}, 1e3 / v0, 0},
    {"l/sm3", {"L/SM3"}, 1e3 / v0, 0},
    {"m3/sm3", {"M3/SM3"}, 1 / v0, 0},
    {"ft3/scf", {"FT3/SCF", "CF/SCF", "MCF/MSCF"}, 1 / v0, 0},
    {"ft3/Mscf", {"FT3/MSCF", "CF/MSCF", "MCF/MMSCF"}, 1e3 / v0, 0},
    {"ft3/MMscf", {"FT3/MMSCF", "CF/MMSCF"}, 1e6 / v0, 0},
    {"gal/scf", {"GAL/SCF"}, ft3 / (gal * v0), 0},
    {"gal/Mscf", {"GAL/MSCF"}, 1e3 * ft3 / (gal * v0), 0},
    {"gal/MMscf", {"GAL/MMSCF"}, 1e6 * ft3 / (gal * v0), 0},
    {"bbl/scf", {"BBL/SCF"}, ft3 / (bbl * v0), 0},
    {"bbl/Mscf", {"BBL/MSCF"}, 1e3 * ft3 / (bbl * v0), 0},
    {"bbl/MMscf", {"BBL/MMSCF"}, 1e6 * ft3 / (bbl * v0), 0},
    {"cp", {"CP"}, 1e3, 0},
    {"P", {"P", "POISE"}, 10, 0},
    {"Pa-s", {"PA-S&"}, 1, 0},
    {"mPa-s", {"MPA-S&"}, 1e3, 0},
    {"psi-s", {"PSI-S&"}, 1 / psi, 0},
    {"lbm/ft-s", {"LBM/FT-S", "LB/FT-S"}, ft / lb, 0},
    {"lbm/ft-h", {"LBM/FT-H", "LB/FT-H"}, 3600 * ft / lb, 0},
    {"dyn/cm", {"DYN/CM", "DYNE/CM", "DYNES/CM"}, 1e3, 0},
    {"N/m", {"N/M"}, 1, 0},
    {"mN/m", {"MN/M"}, 1e3, 0},
    {"lbf/ft", {"LBF/FT"}, ft / lbf, 0},
    {"sm3/stm3", {"SM3/STM3", "SM3/SM3", "SM3/M3"}, 1, 0},
    {"scf/stb", {"SCF/STB"}, bbl / ft3, 0},
    {"Mscf/stb", {"MSCF/STB"}, bbl / ft3 / 1e3, 0},
    {"MMscf/stb", {"MMSCF/STB"}, bbl / ft3 / 1e6, 0},
    {"rm3/stm3", {"RM3/STM3", "RM3/SM3", "RM3/M3"}, 1, 0},
    {"rb/stb", {"RB/STB"}, 1, 0},
    {"stm3/rm3", {"STM3/RM3", "SM3/RM3", "M3/RM3"}, 1, 0},
    {"stb/rb", {"STB/RB"}, 1, 0},
    {"stm3/sm3", {"STM3/SM3", "SM3/SM3", "M3/SM3"}, 1, 0},
    {"stb/scf", {"STB/SCF"}, ft3 / bbl, 0},
    {"stb/Mscf", {"STB/MSCF"}, 1e3 * ft3 / bbl, 0},
    {"stb/MMscf", {"STB/MMSCF"}, 1e6 * ft3 / bbl, 0},
    {"rm3/sm3", {"RM3/SM3"}, 1, 0},
    {"rb/scf", {"RB/SCF"}, ft3 / bbl, 0},
    {"rb/Mscf", {"RB/MSCF"}, 1e3 * ft3 / bbl, 0},
    {"rb/MMscf", {"RB/MMSCF"}, 1e6 * ft3 / bbl, 0},
    {"sm3/rm3", {"SM3/RM3"}, 1, 0},
    {"scf/rb", {"SCF/RB"}, bbl / ft3, 0},
    {"Mscf/rb", {"MSCF/RB"}, bbl / ft3 / 1e3, 0},
    {"MMscf/rb", {"MMSCF/RB"}, bbl / ft3 / 1e6, 0},
};

// A unit list, the display names of its members, and the display name of its default unit.
struct ListRow {
  const UnitList* list;
  std::vector<std::string> members;
  const char* defaultUnit;
};

// 26 rows, matching the count checked at 1019. Some lists share members and differ only in their
// default, such as molar density (kmol/m3) and gas molar density (sm3/m3). The pressure list holds
// the gauge units, and the absolute pressure list does not.
const std::vector<ListRow> listRows = {
    {&fractionUnits, {"", "%", "ppm"}, ""},
    {&timeUnits, {"d", "s", "min", "h", "wk", "mo", "yr", "a"}, "d"},
    {&distanceUnits, {"m", "cm", "mm", "km", "ft", "in", "yd", "mi"}, "m"},
    {&areaUnits, {"m2", "cm2", "mm2", "km2", "ha", "ft2", "in2", "yd2", "mi2", "acre"}, "m2"},
    {&volumeUnits, {"m3", "dm3", "cm3", "mm3", "l", "dl", "ml", "ft3", "in3", "yd3", "gal", "bbl", "Mcf", "MMcf", "acre-in", "acre-ft"}, "m3"},
    {&massUnits, {"kg", "g", "lbm", "t", "ton"}, "kg"},
    {&moleUnits, {"kmol", "mol", "lbmol", "sm3", "scf", "Mscf", "MMscf"}, "kmol"},
    {&temperatureUnits, {"C", "K", "F", "R"}, "C"},
    {&absoluteTemperatureUnits, {"K", "R"}, "K"},
    {&pressureUnits, {"bar", "Pa", "kPa", "MPa", "atm", "psia", "kgf/cm2", "torr", "barg", "Pag", "kPag", "MPag", "atmg", "psig", "kgf/cm2g", "torrg"}, "bar"},
    {&absolutePressureUnits, {"bar", "Pa", "kPa", "MPa", "atm", "psia", "kgf/cm2", "torr"}, "bar"},
    {&pressureGradientUnits, {"bar/m", "Pa/m", "kPa/m", "MPa/m", "atm/m", "atm/ft", "psi/ft", "kgf/cm2/m"}, "bar/m"},
    {&densityUnits, {"kg/m3", "g/cm3", "g/l", "kg/dm3", "kg/l", "lbm/ft3", "lbm/gal", "lbm/bbl", "lbm/Mcf", "lbm/MMcf"}, "g/cm3"},
    {&specificVolumeUnits, {"m3/kg", "cm3/g", "l/g", "dm3/kg", "l/kg", "ft3/lbm", "gal/lbm", "bbl/lbm", "Mcf/lbm", "MMcf/lbm"}, "m3/kg"},
    {&molarDensityUnits, {"kmol/m3", "mol/cm3", "mol/l", "kmol/dm3", "kmol/l", "lbmol/ft3", "lbmol/gal", "lbmol/bbl", "lbmol/Mcf", "lbmol/MMcf", "sm3/cm3", "sm3/dm3", "sm3/l", "sm3/m3", "scf/ft3", "Mscf/ft3", "MMscf/ft3", "scf/gal", "Mscf/gal", "MMscf/gal", "scf/bbl", "Mscf/bbl", "MMscf/bbl"}, "kmol/m3"},
    {&molarVolumeUnits, {"m3/kmol", "cm3/mol", "l/mol", "dm3/kmol", "l/kmol", "ft3/lbmol", "gal/lbmol", "bbl/lbmol", "Mcf/lbmol", "MMcf/lbmol", "cm3/sm3", "dm3/sm3", "l/sm3", "m3/sm3", "ft3/scf", "ft3/Mscf", "ft3/MMscf", "gal/scf", "gal/Mscf", "gal/MMscf", "bbl/scf", "bbl/Mscf", "bbl/MMscf"}, "m3/kmol"},
    {&gasMolarDensityUnits, {"kmol/m3", "mol/cm3", "mol/l", "kmol/dm3", "kmol/l", "lbmol/ft3", "lbmol/gal", "lbmol/bbl", "lbmol/Mcf", "lbmol/MMcf", "sm3/cm3", "sm3/dm3", "sm3/l", "sm3/m3", "scf/ft3", "Mscf/ft3", "MMscf/ft3", "scf/gal", "Mscf/gal", "MMscf/gal", "scf/bbl", "Mscf/bbl", "MMscf/bbl"}, "sm3/m3"},
    {&gasMolarVolumeUnits, {"m3/kmol", "cm3/mol", "l/mol", "dm3/kmol", "l/kmol", "ft3/lbmol", "gal/lbmol", "bbl/lbmol", "Mcf/lbmol", "MMcf/lbmol", "cm3/sm3", "dm3/sm3", "l/sm3", "m3/sm3", "ft3/scf", "ft3/Mscf", "ft3/MMscf", "gal/scf", "gal/Mscf", "gal/MMscf", "bbl/scf", "bbl/Mscf", "bbl/MMscf"}, "m3/sm3"},
    {&viscosityUnits, {"cp", "P", "Pa-s", "mPa-s", "psi-s", "lbm/ft-s", "lbm/ft-h"}, "cp"},
    {&tensionUnits, {"dyn/cm", "N/m", "mN/m", "lbf/ft"}, "dyn/cm"},
    {&gasOilRatioUnits, {"sm3/stm3", "scf/stb", "Mscf/stb", "MMscf/stb"}, "sm3/stm3"},
    {&oilVolumeFactorUnits, {"rm3/stm3", "rb/stb"}, "rm3/stm3"},
    {&inverseOilVolumeFactorUnits, {"stm3/rm3", "stb/rb"}, "stm3/rm3"},
    {&oilGasRatioUnits, {"stm3/sm3", "stb/scf", "stb/Mscf", "stb/MMscf"}, "stm3/sm3"},
    {&gasVolumeFactorUnits, {"rm3/sm3", "rb/scf", "rb/Mscf", "rb/MMscf"}, "rm3/sm3"},
    {&inverseGasVolumeFactorUnits, {"sm3/rm3", "scf/rb", "Mscf/rb", "MMscf/rb"}, "sm3/rm3"},
};

// Derived factors may differ from the table's values in the last bits only.
void expectClose(double actual, double expected, const std::string& what) {
  // A relative tolerance of 1e-15, so an expected 0, the offset of most units, must match exactly.
  EXPECT_NEAR(actual, expected, 1e-15 * std::fabs(expected)) << what;
}

TEST(UnitTable, EveryUnitHasItsNameWordsFactorAndOffset) {
  ASSERT_EQ(unitRows.size(), std::size_t(unitCount));
  for (int i = 0; i < unitCount; ++i) {
    const UnitRow& row = unitRows[i];
    const Units* u = allUnits[i];
    ASSERT_NE(u, nullptr) << i;
    SCOPED_TRACE(std::string("unit \"") + row.name + "\"");
    EXPECT_STREQ(u->name(), row.name);
    ASSERT_NE(u->names(), nullptr);
    // names() is a null-terminated array holding exactly one display name.
    EXPECT_EQ(u->names()[1], nullptr) << "one display name only";
    std::vector<std::string> words;
    // keywords() may be null, which reads as no spellings; otherwise the loop stops at the
    // terminating null.
    for (const char* const* w = u->keywords(); w && *w; ++w) words.push_back(*w);
    EXPECT_EQ(words, row.words);
    expectClose(u->factor, row.factor, "factor");
    expectClose(u->offset, row.offset, "offset");
    // The tolerance must equal |offset| × 2^-51 exactly: 0 for units without an offset, and about
    // 1.2e-13 for C (273.15 × 2^-51).
    EXPECT_EQ(u->tolerance, std::fabs(u->offset) * std::ldexp(1.0, -51));
  }
  // allUnits carries a terminating null after its unitCount entries.
  EXPECT_EQ(allUnits[unitCount], nullptr);
}

TEST(UnitTable, DisplayNamesAreUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < unitCount; ++i) EXPECT_TRUE(seen.insert(allUnits[i]->name()).second);
  // unitNamed matches display names exactly, case included: "P" and "Pa" are different units, and
  // "PA" finds none, although PA is a keyword of Pa.
  EXPECT_EQ(unitNamed("P")->factor, 10.0);
  EXPECT_EQ(unitNamed("Pa")->factor, 1.0);
  EXPECT_EQ(unitNamed("PA"), nullptr);
}

// Each list holds exactly its members, every spelling of a member resolves to it, and a word of
// another unit does not.
TEST(UnitTable, ListsHoldTheirMembersAndDefault) {
  ASSERT_EQ(listRows.size(), 26u);
  for (const ListRow& row : listRows) {
    SCOPED_TRACE(std::string("list with default ") + row.defaultUnit);
    std::set<const Units*> members;
    std::size_t spellings = 0;
    for (const std::string& name : row.members) {
      Units* u = unitNamed(name);
      ASSERT_NE(u, nullptr) << name;
      members.insert(u);
      // Each spelling of each member must resolve to that member, and every spelling is counted.
      for (const char* const* w = u->keywords(); *w; ++w, ++spellings)
        EXPECT_EQ(row.list->find(*w), u) << *w;
    }
    // The list's size is its number of spellings, so a spelling belonging to a unit outside the
    // row would raise it above the count.
    EXPECT_EQ(row.list->size(), spellings) << "spellings of units outside the list";
    EXPECT_EQ(row.list->defaultUnit(), unitNamed(row.defaultUnit));
    // entries() pairs each spelling with its unit, and each such unit must be one of the row's
    // members.
    for (const auto& entry : row.list->entries()) EXPECT_TRUE(members.count(entry.second));
  }
}

TEST(UnitTable, GaugeUnitsAreThePressureUnitsWithAnOffset) {
  std::vector<std::string> names;
  // gaugeUnits is a null-terminated array in table order.
  for (Units* const* g = gaugeUnits; *g; ++g) names.push_back((*g)->name());
  EXPECT_EQ(names, (std::vector<std::string>{"barg", "Pag", "kPag", "MPag", "atmg", "psig",
                                             "kgf/cm2g", "torrg"}));
}

// Typed spellings: case does not matter and a trailing "&" accepts any continuation.
TEST(UnitTable, SpellingsMatchAsKeywords) {
  struct Case {
    const UnitList* list;
    const char* word;
    const char* unit;  // null: no unit of the list
  };
  // "SE" is shorter than every spelling and "FEETS" runs past FEET, which has no "&", so both find
  // nothing. "psi" reaches psia through its PSI spelling, and "scf/cft" reaches scf/ft3 through
  // "SCF/CF&". The empty word finds the empty-named fraction unit. Lookup is per list: "psig"
  // finds no unit among absolute pressures, and "sm3/m3" means sm3/stm3 in the gas-oil ratio list.
  const Case cases[] = {
      {&timeUnits, "SEC", "s"},          {&timeUnits, "SECONDS", "s"},
      {&timeUnits, "sec", "s"},          {&timeUnits, "MIN", "min"},
      {&timeUnits, "MINUTES", "min"},    {&timeUnits, "days", "d"},
      {&timeUnits, "Years", "yr"},       {&timeUnits, "SE", nullptr},
      {&distanceUnits, "MI", "mi"},      {&distanceUnits, "MILES", "mi"},
      {&distanceUnits, "feet", "ft"},    {&distanceUnits, "FEETS", nullptr},
      {&pressureUnits, "psi", "psia"},   {&pressureUnits, "PSIG", "psig"},
      {&pressureUnits, "kg/cm2g", "kgf/cm2g"},
      {&absolutePressureUnits, "psig", nullptr},
      {&temperatureUnits, "celsius", "C"}, {&temperatureUnits, "Fahrenheit", "F"},
      {&absoluteTemperatureUnits, "C", nullptr},
      {&moleUnits, "gmoles", "mol"},     {&moleUnits, "kg-mol", "kmol"},
      {&fractionUnits, "", ""},          {&fractionUnits, "ppm", "ppm"},
      {&molarDensityUnits, "scf/cft", "scf/ft3"},
      {&gasOilRatioUnits, "sm3/m3", "sm3/stm3"},
      {&oilGasRatioUnits, "sm3/sm3", "stm3/sm3"},
  };
  for (const Case& c : cases) {
    Units* found = c.list->find(c.word);
    if (c.unit)
      EXPECT_EQ(found, unitNamed(c.unit)) << c.word;
    else
      EXPECT_EQ(found, nullptr) << c.word;
  }
}

// Every unit's display name is one of its own spellings, so that a message naming the units of
// a column names words the input takes.
TEST(UnitTable, EveryDisplayNameIsAnInputWord) {
  // allUnits is walked to its null terminator, and each unit must be found under its own display
  // name in at least one of these lists. Lookup ignores case, so "Mcf" finds MCF.
  for (Units* const* u = allUnits; *u; ++u) {
    Units* unit = *u;
    bool listed = false;
    for (const UnitList* list : {&fractionUnits, &timeUnits, &distanceUnits, &areaUnits,
                                 &volumeUnits, &massUnits, &moleUnits, &temperatureUnits,
                                 &pressureUnits, &pressureGradientUnits, &densityUnits,
                                 &specificVolumeUnits, &molarDensityUnits, &molarVolumeUnits,
                                 &viscosityUnits, &tensionUnits, &gasOilRatioUnits,
                                 &oilVolumeFactorUnits, &inverseOilVolumeFactorUnits,
                                 &oilGasRatioUnits, &gasVolumeFactorUnits,
                                 &inverseGasVolumeFactorUnits}) {
      // Matching the found unit to this unit, not just finding something, keeps a display name
      // that is another unit's spelling from passing.
      if (list->find(unit->name()) == unit) listed = true;
    }
    EXPECT_TRUE(listed) << unit->name();
  }
}

// The units the input takes for each quantity, as the README lists them: each unit by its
// display name, then its other spellings in parentheses ("..." where a word may go on, as in
// min... for MINUTES); a list that takes a plain number ends in "(or none)". Units are packed
// into lines of at most 98 columns, continued with an indent of two.
std::string readmeUnitLine(const std::string& title, const UnitList& list) {
  // One display string per member, in the list's member order.
  std::vector<std::string> items;
  bool plain = false;
  for (const Units* unit : list.members()) {
    std::string name = unit->name();
    // The empty-named unit is not shown; it only marks that the list takes a plain number.
    if (name.empty()) {
      plain = true;
      continue;
    }
    std::vector<std::string> others;
    for (const char* const* w = unit->keywords(); *w; ++w) {
      std::string word = *w;
      const bool goesOn = !word.empty() && word.back() == '&';
      if (goesOn) word.pop_back();
      // The spelling that equals the display name apart from case is not repeated in parentheses,
      // but its "&" still shows as "..." on the name: "MIN&" makes "min...".
      if (compareNoCase(word.c_str(), name.c_str()) == 0) {
        if (goesOn) name += "...";
        continue;
      }
      // Time's h with {"H", "HR&", "HOUR&"} becomes "h (HR..., HOUR...)".
      others.push_back(goesOn ? word + "..." : word);
    }
    std::string item = name;
    for (std::size_t i = 0; i < others.size(); ++i)
      item += (i ? ", " : " (") + others[i] + (i + 1 == others.size() ? ")" : "");
    items.push_back(item);
  }
  // The note goes on the last item whatever the empty unit's place in the list: fraction's list
  // gives "%, ppm (or none)".
  if (plain) items.back() += " (or none)";
  std::string text, line = title + ":";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A comma ends every item but the last.
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // The test counts the space and the item, so no line passes 98 columns. A line that would
    // overflow is emitted, and the next one starts with " ", so its first item is indented by two.
    if (line.size() + 1 + item.size() > 98) {
      text += line + "\n";
      line = " ";
    }
    line += " " + item;
  }
  // The last, partial line is always emitted, ending in a newline like the others.
  return text + line + "\n";
}

// The README's list of units is made from the unit table: a unit added, dropped or spelled
// anew fails this test, whose message holds the list to put in the README.
TEST(UnitTable, TheReadmeListsTheUnitsOfEveryQuantity) {
  // One line per set of units; the lists of one line hold the same units (their default units
  // differ).
  struct Line {
    // The heading of one README line and the lists it covers.
    const char* title;
    std::vector<const UnitList*> lists;
  };
  const Line table[] = {{"Temperature", {&temperatureUnits}},
                        {"Pressure", {&pressureUnits}},
                        {"Absolute pressure", {&absolutePressureUnits}},
                        {"Depth and distance", {&distanceUnits}},
                        {"Volume", {&volumeUnits}},
                        {"Mass", {&massUnits}},
                        {"Amount", {&moleUnits}},
                        {"Density", {&densityUnits}},
                        {"Specific volume", {&specificVolumeUnits}},
                        {"Molar density and gas-oil ratio",
                         {&molarDensityUnits, &gasMolarDensityUnits}},
                        {"Molar volume and oil-gas ratio",
                         {&molarVolumeUnits, &gasMolarVolumeUnits}},
                        {"Viscosity", {&viscosityUnits}},
                        {"Interfacial tension", {&tensionUnits}},
                        {"Fraction", {&fractionUnits}}};
  std::string expected;
  for (const Line& line : table) {
    // Every list of a line must hold the same members in the same order as the first one, since
    // only the first is printed.
    for (const UnitList* list : line.lists)
      EXPECT_EQ(list->members(), line.lists.front()->members()) << line.title;
    expected += readmeUnitLine(line.title, *line.lists.front());
  }

  // The README's block under the heading must match the generated text character for character;
  // the failure message holds the generated text.
  EXPECT_EQ(mlvtest::readmeBlockUnder("Units of measure"), expected) << expected;
}

}  // namespace
