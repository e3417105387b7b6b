// The fixed set of units of measure and the lists through which input words resolve to them.
// Factors are the double values derived from the exact definitions of the foot, pound, gallon,
// barrel, psi and so on; they are kept as literals so that every build converts identically.
#include "base/Units.h"

#include <cmath>

// Everything here is built before any other static object, so that headings and keyword tables
// elsewhere may read the units and lists while they are initialised.
#define MLV_UNITS_FIRST [[gnu::init_priority(1000)]]

namespace {

// Factors the solver limits are derived from.
constexpr double atmFactor = 9.869232667160129e-06;
// A bar is 1e5 Pa, so with Pa's factor of 1 a typed 2 bar becomes (2 - 0) / 1e-05 = 200000
// internal units.
constexpr double barFactor = 1e-05;
// At 60 F and 1 atm; computing it again gives a value one bit larger, and the tabled factors of
// the standard-volume units were made from this one.
constexpr double tabledStandardMolarVolume = 23.690417461829064;

// Each spelling list: the display name, a null, the input words, a null.
const char* const w_none[] = {"", nullptr, "", nullptr};
// The display name comes first, then a null. The words after it are what input is matched against,
// written in upper case. Here the single input word is the symbol itself.
const char* const w_percent[] = {"%", nullptr, "%", nullptr};
const char* const w_ppm[] = {"ppm", nullptr, "PPM", nullptr};
// A list may hold any number of input words before its closing null; the day takes two, D and
// DAY&.
const char* const w_d[] = {"d", nullptr, "D", "DAY&", nullptr};
const char* const w_s[] = {"s", nullptr, "S", "SEC&", nullptr};
const char* const w_min[] = {"min", nullptr, "MIN&", nullptr};
// H, HR& and HOUR& all resolve to the one unit whose display name is h.
const char* const w_h[] = {"h", nullptr, "H", "HR&", "HOUR&", nullptr};
const char* const w_wk[] = {"wk", nullptr, "WK&", "WEEK&", nullptr};
const char* const w_mo[] = {"mo", nullptr, "MO&", nullptr};
const char* const w_yr[] = {"yr", nullptr, "YR&", "YEAR&", nullptr};
// A second spelling of the year: its factor below is the same as yr's.
const char* const w_a[] = {"a", nullptr, "A", nullptr};
const char* const w_m[] = {"m", nullptr, "M", nullptr};
const char* const w_cm[] = {"cm", nullptr, "CM", nullptr};
const char* const w_mm[] = {"mm", nullptr, "MM", nullptr};
const char* const w_km[] = {"km", nullptr, "KM", nullptr};
// FEET and FOOT spell the foot alongside FT.
const char* const w_ft[] = {"ft", nullptr, "FT", "FEET", "FOOT", nullptr};
const char* const w_in[] = {"in", nullptr, "IN", "INCH&", nullptr};
const char* const w_yd[] = {"yd", nullptr, "YD", "YARD&", nullptr};
const char* const w_mi[] = {"mi", nullptr, "MI&", nullptr};
const char* const w_m2[] = {"m2", nullptr, "M2", nullptr};
const char* const w_cm2[] = {"cm2", nullptr, "CM2", nullptr};
const char* const w_mm2[] = {"mm2", nullptr, "MM2", nullptr};
const char* const w_km2[] = {"km2", nullptr, "KM2", nullptr};
const char* const w_ha[] = {"ha", nullptr, "HA", "HECT&", nullptr};
const char* const w_ft2[] = {"ft2", nullptr, "FT2", nullptr};
const char* const w_in2[] = {"in2", nullptr, "IN2", nullptr};
const char* const w_yd2[] = {"yd2", nullptr, "YD2", nullptr};
const char* const w_mi2[] = {"mi2", nullptr, "MI2", "MILE2", nullptr};
const char* const w_acre[] = {"acre", nullptr, "ACRE&", nullptr};
const char* const w_m3[] = {"m3", nullptr, "M3", nullptr};
const char* const w_dm3[] = {"dm3", nullptr, "DM3", nullptr};
// CC spells cm3 here and recurs in compound words below such as G/CC, CC/G and MOL/CC.
const char* const w_cm3[] = {"cm3", nullptr, "CM3", "CC", nullptr};
const char* const w_mm3[] = {"mm3", nullptr, "MM3", nullptr};
const char* const w_l[] = {"l", nullptr, "L", nullptr};
const char* const w_dl[] = {"dl", nullptr, "DL", nullptr};
const char* const w_ml[] = {"ml", nullptr, "ML", nullptr};
// CF& spells the cubic foot and recurs in compounds such as LBM/CF and SCF/CF&.
const char* const w_ft3[] = {"ft3", nullptr, "FT3", "CF&", nullptr};
const char* const w_in3[] = {"in3", nullptr, "IN3", "CI&", nullptr};
const char* const w_yd3[] = {"yd3", nullptr, "YD3", "CY&", nullptr};
const char* const w_gal[] = {"gal", nullptr, "GAL&", nullptr};
const char* const w_bbl[] = {"bbl", nullptr, "BBL", nullptr};
const char* const w_Mcf[] = {"Mcf", nullptr, "MCF", nullptr};
const char* const w_MMcf[] = {"MMcf", nullptr, "MMCF", nullptr};
const char* const w_acre_in[] = {"acre-in", nullptr, "ACRE-I&", nullptr};
const char* const w_acre_ft[] = {"acre-ft", nullptr, "ACRE-F&", nullptr};
const char* const w_kg[] = {"kg", nullptr, "KG", nullptr};
const char* const w_g[] = {"g", nullptr, "G", nullptr};
// LB is accepted for lbm. Every lbm compound below repeats each of its words with LB in place of
// LBM.
const char* const w_lbm[] = {"lbm", nullptr, "LBM", "LB", nullptr};
const char* const w_t[] = {"t", nullptr, "T", "TONNE", nullptr};
const char* const w_ton[] = {"ton", nullptr, "TON", nullptr};
// KGMOL& and KG-MOL& spell kmol, just as GMOL& and G-MOL& spell mol on the next line.
const char* const w_kmol[] = {"kmol", nullptr, "KMOL&", "KGMOL&", "KG-MOL&", nullptr};
const char* const w_mol[] = {"mol", nullptr, "MOL&", "GMOL&", "G-MOL&", nullptr};
const char* const w_lbmol[] = {"lbmol", nullptr, "LBMOL&", "LB-MOL&", nullptr};
const char* const w_sm3[] = {"sm3", nullptr, "SM3", nullptr};
// SFT3 is one more input word for scf.
const char* const w_scf[] = {"scf", nullptr, "SCF", "SFT3", nullptr};
const char* const w_Mscf[] = {"Mscf", nullptr, "MSCF", nullptr};
const char* const w_MMscf[] = {"MMscf", nullptr, "MMSCF", nullptr};
// C, K, F and R are single-letter input words of the four temperature units.
const char* const w_C[] = {"C", nullptr, "C", "CEL&", nullptr};
const char* const w_K[] = {"K", nullptr, "K", "KEL&", nullptr};
const char* const w_F[] = {"F", nullptr, "F", "FAH&", nullptr};
const char* const w_R[] = {"R", nullptr, "R", "RAN&", nullptr};
// Each absolute pressure unit accepts its word with an A suffix beside the bare word, so both BARA
// and BAR resolve to bar.
const char* const w_bar[] = {"bar", nullptr, "BARA", "BAR", nullptr};
const char* const w_Pa[] = {"Pa", nullptr, "PAA", "PA", nullptr};
const char* const w_kPa[] = {"kPa", nullptr, "KPAA", "KPA", nullptr};
const char* const w_MPa[] = {"MPa", nullptr, "MPAA", "MPA", nullptr};
const char* const w_atm[] = {"atm", nullptr, "ATMA", "ATM", nullptr};
const char* const w_psia[] = {"psia", nullptr, "PSIA", "PSI", nullptr};
// KG/CM2 is accepted as well, with and without the A suffix; the gauge twin below takes the same
// words with G.
const char* const w_kgf_per_cm2[] = {"kgf/cm2", nullptr, "KGF/CM2", "KGF/CM2A", "KG/CM2", "KG/CM2A", nullptr};
const char* const w_torr[] = {"torr", nullptr, "TORRA", "TORR", nullptr};
// A gauge unit has only its G-suffixed word, so a bare BAR resolves to bar and never to barg.
const char* const w_barg[] = {"barg", nullptr, "BARG", nullptr};
const char* const w_Pag[] = {"Pag", nullptr, "PAG", nullptr};
const char* const w_kPag[] = {"kPag", nullptr, "KPAG", nullptr};
const char* const w_MPag[] = {"MPag", nullptr, "MPAG", nullptr};
const char* const w_atmg[] = {"atmg", nullptr, "ATMG", nullptr};
const char* const w_psig[] = {"psig", nullptr, "PSIG", nullptr};
const char* const w_kgf_per_cm2g[] = {"kgf/cm2g", nullptr, "KG/CM2G", "KGF/CM2G", nullptr};
const char* const w_torrg[] = {"torrg", nullptr, "TORRG", nullptr};
const char* const w_bar_per_m[] = {"bar/m", nullptr, "BAR/M", nullptr};
const char* const w_Pa_per_m[] = {"Pa/m", nullptr, "PA/M", nullptr};
const char* const w_kPa_per_m[] = {"kPa/m", nullptr, "KPA/M", nullptr};
const char* const w_MPa_per_m[] = {"MPa/m", nullptr, "MPA/M", nullptr};
const char* const w_atm_per_m[] = {"atm/m", nullptr, "ATM/M", nullptr};
const char* const w_atm_per_ft[] = {"atm/ft", nullptr, "ATM/FT", nullptr};
const char* const w_psi_per_ft[] = {"psi/ft", nullptr, "PSI/FT", nullptr};
// A slash or a hyphen may join the final metre: KGF/CM2/M and KGF/CM2-M both resolve here.
const char* const w_kgf_per_cm2_per_m[] = {"kgf/cm2/m", nullptr, "KGF/CM2/M", "KGF/CM2-M", "KG/CM2/M", "KG/CM2-M", nullptr};
const char* const w_kg_per_m3[] = {"kg/m3", nullptr, "KG/M3", nullptr};
const char* const w_g_per_cm3[] = {"g/cm3", nullptr, "G/CM3", "G/CC", nullptr};
const char* const w_g_per_l[] = {"g/l", nullptr, "G/L", nullptr};
const char* const w_kg_per_dm3[] = {"kg/dm3", nullptr, "KG/DM3", nullptr};
const char* const w_kg_per_l[] = {"kg/l", nullptr, "KG/L", nullptr};
const char* const w_lbm_per_ft3[] = {"lbm/ft3", nullptr, "LBM/FT3", "LB/FT3", "LBM/CF", "LB/CF", nullptr};
const char* const w_lbm_per_gal[] = {"lbm/gal", nullptr, "LBM/GAL", "LB/GAL", nullptr};
const char* const w_lbm_per_bbl[] = {"lbm/bbl", nullptr, "LBM/BBL", "LB/BBL", nullptr};
const char* const w_lbm_per_Mcf[] = {"lbm/Mcf", nullptr, "LBM/MCF", "LB/MCF", nullptr};
const char* const w_lbm_per_MMcf[] = {"lbm/MMcf", nullptr, "LBM/MMCF", "LB/MMCF", nullptr};
const char* const w_m3_per_kg[] = {"m3/kg", nullptr, "M3/KG", nullptr};
const char* const w_cm3_per_g[] = {"cm3/g", nullptr, "CM3/G", "CC/G", nullptr};
const char* const w_l_per_g[] = {"l/g", nullptr, "L/G", nullptr};
const char* const w_dm3_per_kg[] = {"dm3/kg", nullptr, "DM3/KG", nullptr};
const char* const w_l_per_kg[] = {"l/kg", nullptr, "L/KG", nullptr};
const char* const w_ft3_per_lbm[] = {"ft3/lbm", nullptr, "FT3/LBM", "FT3/LB", "CF/LBM", "CF/LB", nullptr};
const char* const w_gal_per_lbm[] = {"gal/lbm", nullptr, "GAL/LBM", "GAL/LB", nullptr};
const char* const w_bbl_per_lbm[] = {"bbl/lbm", nullptr, "BBL/LBM", "BBL/LB", nullptr};
const char* const w_Mcf_per_lbm[] = {"Mcf/lbm", nullptr, "MCF/LBM", "MCF/LB", nullptr};
const char* const w_MMcf_per_lbm[] = {"MMcf/lbm", nullptr, "MMCF/LBM", "MMCF/LB", nullptr};
const char* const w_kmol_per_m3[] = {"kmol/m3", nullptr, "KMOL/M3", "KGMOL/M3", nullptr};
const char* const w_mol_per_cm3[] = {"mol/cm3", nullptr, "MOL/CM3", "MOL/CC", "GMOL/CM3", "GMOL/CC", nullptr};
const char* const w_mol_per_l[] = {"mol/l", nullptr, "MOL/L", "GMOL/L", nullptr};
const char* const w_kmol_per_dm3[] = {"kmol/dm3", nullptr, "KMOL/DM3", "KGMOL/DM3", nullptr};
const char* const w_kmol_per_l[] = {"kmol/l", nullptr, "KMOL/L", "KGMOL/L", nullptr};
const char* const w_lbmol_per_ft3[] = {"lbmol/ft3", nullptr, "LBMOL/FT3", "LBMOL/CF", nullptr};
const char* const w_lbmol_per_gal[] = {"lbmol/gal", nullptr, "LBMOL/GAL", nullptr};
const char* const w_lbmol_per_bbl[] = {"lbmol/bbl", nullptr, "LBMOL/BBL", nullptr};
const char* const w_lbmol_per_Mcf[] = {"lbmol/Mcf", nullptr, "LBMOL/MCF", nullptr};
const char* const w_lbmol_per_MMcf[] = {"lbmol/MMcf", nullptr, "LBMOL/MMCF", nullptr};
const char* const w_sm3_per_cm3[] = {"sm3/cm3", nullptr, "SM3/CM3", "SM3/CC", nullptr};
const char* const w_sm3_per_dm3[] = {"sm3/dm3", nullptr, "SM3/DM3", nullptr};
const char* const w_sm3_per_l[] = {"sm3/l", nullptr, "SM3/L", nullptr};
const char* const w_sm3_per_m3[] = {"sm3/m3", nullptr, "SM3/M3", nullptr};
// MSCF/MCF also resolves to scf/ft3 because a thousand over a thousand keeps the ratio; in the
// same way MMSCF/MCF on the next line spells Mscf/ft3.
const char* const w_scf_per_ft3[] = {"scf/ft3", nullptr, "SCF/FT3", "SCF/CF&", "MSCF/MCF", nullptr};
const char* const w_Mscf_per_ft3[] = {"Mscf/ft3", nullptr, "MSCF/FT3", "MSCF/CF&", "MMSCF/MCF", nullptr};
const char* const w_MMscf_per_ft3[] = {"MMscf/ft3", nullptr, "MMSCF/FT3", "MMSCF/CF&", nullptr};
const char* const w_scf_per_gal[] = {"scf/gal", nullptr, "SCF/GAL", nullptr};
const char* const w_Mscf_per_gal[] = {"Mscf/gal", nullptr, "MSCF/GAL", nullptr};
const char* const w_MMscf_per_gal[] = {"MMscf/gal", nullptr, "MMSCF/GAL", nullptr};
const char* const w_scf_per_bbl[] = {"scf/bbl", nullptr, "SCF/BBL", nullptr};
const char* const w_Mscf_per_bbl[] = {"Mscf/bbl", nullptr, "MSCF/BBL", nullptr};
const char* const w_MMscf_per_bbl[] = {"MMscf/bbl", nullptr, "MMSCF/BBL", nullptr};
const char* const w_m3_per_kmol[] = {"m3/kmol", nullptr, "M3/KMOL", "M3/KGMOL", nullptr};
const char* const w_cm3_per_mol[] = {"cm3/mol", nullptr, "CM3/MOL", "CC/MOL", "CM3/GMOL", "CC/GMOL", nullptr};
const char* const w_l_per_mol[] = {"l/mol", nullptr, "L/MOL", "L/GMOL", nullptr};
const char* const w_dm3_per_kmol[] = {"dm3/kmol", nullptr, "DM3/KMOL", "DM3/KGMOL", nullptr};
const char* const w_l_per_kmol[] = {"l/kmol", nullptr, "L/KMOL", "L/KGMOL", nullptr};
const char* const w_ft3_per_lbmol[] = {"ft3/lbmol", nullptr, "FT3/LBMOL", "CF/LBMOL", nullptr};
const char* const w_gal_per_lbmol[] = {"gal/lbmol", nullptr, "GAL/LBMOL", nullptr};
const char* const w_bbl_per_lbmol[] = {"bbl/lbmol", nullptr, "BBL/LBMOL", nullptr};
const char* const w_Mcf_per_lbmol[] = {"Mcf/lbmol", nullptr, "MCF/LBMOL", nullptr};
const char* const w_MMcf_per_lbmol[] = {"MMcf/lbmol", nullptr, "MMCF/LBMOL", nullptr};
const char* const w_cm3_per_sm3[] = {"cm3/sm3", nullptr, "CM3/SM3", "CC/SM3", nullptr};
const char* const w_dm3_per_sm3[] = {"dm3/sm3", nullptr, "DM3/SM3", nullptr};
const char* const w_l_per_sm3[] = {"l/sm3", nullptr, "L/SM3", nullptr};
const char* const w_m3_per_sm3[] = {"m3/sm3", nullptr, "M3/SM3", nullptr};
// MCF/MSCF spells ft3/scf for the same reason, and MCF/MMSCF on the next line spells ft3/Mscf.
const char* const w_ft3_per_scf[] = {"ft3/scf", nullptr, "FT3/SCF", "CF/SCF", "MCF/MSCF", nullptr};
const char* const w_ft3_per_Mscf[] = {"ft3/Mscf", nullptr, "FT3/MSCF", "CF/MSCF", "MCF/MMSCF", nullptr};
const char* const w_ft3_per_MMscf[] = {"ft3/MMscf", nullptr, "FT3/MMSCF", "CF/MMSCF", nullptr};
const char* const w_gal_per_scf[] = {"gal/scf", nullptr, "GAL/SCF", nullptr};
const char* const w_gal_per_Mscf[] = {"gal/Mscf", nullptr, "GAL/MSCF", nullptr};
const char* const w_gal_per_MMscf[] = {"gal/MMscf", nullptr, "GAL/MMSCF", nullptr};
const char* const w_bbl_per_scf[] = {"bbl/scf", nullptr, "BBL/SCF", nullptr};
const char* const w_bbl_per_Mscf[] = {"bbl/Mscf", nullptr, "BBL/MSCF", nullptr};
const char* const w_bbl_per_MMscf[] = {"bbl/MMscf", nullptr, "BBL/MMSCF", nullptr};
const char* const w_cp[] = {"cp", nullptr, "CP", nullptr};
const char* const w_P[] = {"P", nullptr, "P", "POISE", nullptr};
// PA-S& and MPA-S& join pressure and second with a hyphen.
const char* const w_Pa_s[] = {"Pa-s", nullptr, "PA-S&", nullptr};
const char* const w_mPa_s[] = {"mPa-s", nullptr, "MPA-S&", nullptr};
const char* const w_psi_s[] = {"psi-s", nullptr, "PSI-S&", nullptr};
const char* const w_lbm_per_ft_s[] = {"lbm/ft-s", nullptr, "LBM/FT-S", "LB/FT-S", nullptr};
const char* const w_lbm_per_ft_h[] = {"lbm/ft-h", nullptr, "LBM/FT-H", "LB/FT-H", nullptr};
// DYN/CM, DYNE/CM and DYNES/CM are three spellings of one unit.
const char* const w_dyn_per_cm[] = {"dyn/cm", nullptr, "DYN/CM", "DYNE/CM", "DYNES/CM", nullptr};
const char* const w_N_per_m[] = {"N/m", nullptr, "N/M", nullptr};
const char* const w_mN_per_m[] = {"mN/m", nullptr, "MN/M", nullptr};
const char* const w_lbf_per_ft[] = {"lbf/ft", nullptr, "LBF/FT", nullptr};
// SM3/SM3 and SM3/M3 also appear in the spelling lists of stm3/sm3 and sm3/m3, whose units sit in
// other lists below.
const char* const w_sm3_per_stm3[] = {"sm3/stm3", nullptr, "SM3/STM3", "SM3/SM3", "SM3/M3", nullptr};
const char* const w_scf_per_stb[] = {"scf/stb", nullptr, "SCF/STB", nullptr};
const char* const w_Mscf_per_stb[] = {"Mscf/stb", nullptr, "MSCF/STB", nullptr};
const char* const w_MMscf_per_stb[] = {"MMscf/stb", nullptr, "MMSCF/STB", nullptr};
// RM3/SM3 is also the word of rm3/sm3 further down.
const char* const w_rm3_per_stm3[] = {"rm3/stm3", nullptr, "RM3/STM3", "RM3/SM3", "RM3/M3", nullptr};
const char* const w_rb_per_stb[] = {"rb/stb", nullptr, "RB/STB", nullptr};
// SM3/RM3 is also the word of sm3/rm3. Likewise M3/SM3 on the stm3/sm3 list is also the word of
// m3/sm3.
const char* const w_stm3_per_rm3[] = {"stm3/rm3", nullptr, "STM3/RM3", "SM3/RM3", "M3/RM3", nullptr};
const char* const w_stb_per_rb[] = {"stb/rb", nullptr, "STB/RB", nullptr};
const char* const w_stm3_per_sm3[] = {"stm3/sm3", nullptr, "STM3/SM3", "SM3/SM3", "M3/SM3", nullptr};
const char* const w_stb_per_scf[] = {"stb/scf", nullptr, "STB/SCF", nullptr};
const char* const w_stb_per_Mscf[] = {"stb/Mscf", nullptr, "STB/MSCF", nullptr};
const char* const w_stb_per_MMscf[] = {"stb/MMscf", nullptr, "STB/MMSCF", nullptr};
const char* const w_rm3_per_sm3[] = {"rm3/sm3", nullptr, "RM3/SM3", nullptr};
const char* const w_rb_per_scf[] = {"rb/scf", nullptr, "RB/SCF", nullptr};
const char* const w_rb_per_Mscf[] = {"rb/Mscf", nullptr, "RB/MSCF", nullptr};
const char* const w_rb_per_MMscf[] = {"rb/MMscf", nullptr, "RB/MMSCF", nullptr};
const char* const w_sm3_per_rm3[] = {"sm3/rm3", nullptr, "SM3/RM3", nullptr};
const char* const w_scf_per_rb[] = {"scf/rb", nullptr, "SCF/RB", nullptr};
const char* const w_Mscf_per_rb[] = {"Mscf/rb", nullptr, "MSCF/RB", nullptr};
const char* const w_MMscf_per_rb[] = {"MMscf/rb", nullptr, "MMSCF/RB", nullptr};


// First listed in fractionUnits.
MLV_UNITS_FIRST Units u_none(w_none, 1.0, 0.0);
// The second argument is how many of the unit make one internal unit, and the third is the offset.
// For percent, a typed 25 % becomes (25 - 0) / 100 = 0.25.
MLV_UNITS_FIRST Units u_percent(w_percent, 100.0, 0.0);
// A typed 5000 ppm becomes 5000 / 1e6 = 0.005.
MLV_UNITS_FIRST Units u_ppm(w_ppm, 1000000.0, 0.0);

// First listed in timeUnits.
MLV_UNITS_FIRST Units u_d(w_d, 1.1574074074074073e-05, 0.0);
// The second has factor 1, so time is held in seconds. The day above is 1/86400 of that, so a
// typed 2 d becomes 2 / 1.1574e-05 = 172800.
MLV_UNITS_FIRST Units u_s(w_s, 1.0, 0.0);
// A typed 90 min becomes 90 / (1/60) = 5400 s.
MLV_UNITS_FIRST Units u_min(w_min, 0.016666666666666666, 0.0);
MLV_UNITS_FIRST Units u_h(w_h, 0.0002777777777777778, 0.0);
// The week factor is 1/604800, so a typed 1 wk becomes 604800 s.
MLV_UNITS_FIRST Units u_wk(w_wk, 1.6534391534391535e-06, 0.0);
// The month factor is exactly twelve times yr's, so a typed 12 mo converts to the same value as a
// typed 1 yr.
MLV_UNITS_FIRST Units u_mo(w_mo, 3.8025705376834734e-07, 0.0);
MLV_UNITS_FIRST Units u_yr(w_yr, 3.168808781402895e-08, 0.0);
// This is the same factor as yr, so a and yr convert identically and differ only in name.
MLV_UNITS_FIRST Units u_a(w_a, 3.168808781402895e-08, 0.0);

// First listed in distanceUnits.
MLV_UNITS_FIRST Units u_m(w_m, 1.0, 0.0);
// The metre has factor 1, so distance is held in metres, and a typed 150 cm becomes 150 / 100 =
// 1.5.
MLV_UNITS_FIRST Units u_cm(w_cm, 100.0, 0.0);
MLV_UNITS_FIRST Units u_mm(w_mm, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_km(w_km, 0.001, 0.0);
// 3.28084 is 1 / 0.3048, so a typed 10 ft becomes 3.048 m.
MLV_UNITS_FIRST Units u_ft(w_ft, 3.2808398950131235, 0.0);
// The inch factor is twelve times the foot's: 39.37 is 1 / 0.0254.
MLV_UNITS_FIRST Units u_in(w_in, 39.37007874015748, 0.0);
MLV_UNITS_FIRST Units u_yd(w_yd, 1.0936132983377078, 0.0);
// 0.000621371 is 1 / 1609.344, so a typed 1 mi becomes 1609.344 m.
MLV_UNITS_FIRST Units u_mi(w_mi, 0.000621371192237334, 0.0);

// First listed in areaUnits.
MLV_UNITS_FIRST Units u_m2(w_m2, 1.0, 0.0);
// Area factors are the squares of the distance factors; 10000 is 100 squared.
MLV_UNITS_FIRST Units u_cm2(w_cm2, 10000.0, 0.0);
MLV_UNITS_FIRST Units u_mm2(w_mm2, 1000000.0, 0.0);
MLV_UNITS_FIRST Units u_km2(w_km2, 1e-06, 0.0);
MLV_UNITS_FIRST Units u_ha(w_ha, 0.0001, 0.0);
// 10.7639 is ft's 3.28084 squared.
MLV_UNITS_FIRST Units u_ft2(w_ft2, 10.763910416709724, 0.0);
MLV_UNITS_FIRST Units u_in2(w_in2, 1550.0031000062002, 0.0);
MLV_UNITS_FIRST Units u_yd2(w_yd2, 1.1959900463010804, 0.0);
MLV_UNITS_FIRST Units u_mi2(w_mi2, 3.861021585424459e-07, 0.0);
// A typed 1 acre becomes 1 / 0.000247105, about 4046.86 m2.
MLV_UNITS_FIRST Units u_acre(w_acre, 0.0002471053814671654, 0.0);

// First listed in volumeUnits.
MLV_UNITS_FIRST Units u_m3(w_m3, 1.0, 0.0);
// Volume is held in cubic metres. dm3 and l share the factor 1000, so a typed 1 l and a typed 1
// dm3 both become 0.001.
MLV_UNITS_FIRST Units u_dm3(w_dm3, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_cm3(w_cm3, 1000000.0, 0.0);
MLV_UNITS_FIRST Units u_mm3(w_mm3, 1000000000.0, 0.0);
MLV_UNITS_FIRST Units u_l(w_l, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_dl(w_dl, 10000.0, 0.0);
MLV_UNITS_FIRST Units u_ml(w_ml, 1000000.0, 0.0);
// 35.3147 is ft's 3.28084 cubed.
MLV_UNITS_FIRST Units u_ft3(w_ft3, 35.31466672148859, 0.0);
MLV_UNITS_FIRST Units u_in3(w_in3, 61023.74409473229, 0.0);
MLV_UNITS_FIRST Units u_yd3(w_yd3, 1.3079506193143924, 0.0);
MLV_UNITS_FIRST Units u_gal(w_gal, 264.17205235814845, 0.0);
// With this factor, a typed 1 bbl becomes about 0.158987 m3.
MLV_UNITS_FIRST Units u_bbl(w_bbl, 6.289810770432106, 0.0);
// Mcf is a thousand cubic feet, so its factor is ft3's divided by 1000; MMcf divides by 10^6.
MLV_UNITS_FIRST Units u_Mcf(w_Mcf, 0.03531466672148859, 0.0);
MLV_UNITS_FIRST Units u_MMcf(w_MMcf, 3.531466672148859e-05, 0.0);
MLV_UNITS_FIRST Units u_acre_in(w_acre_in, 0.009728558325478953, 0.0);
// One acre-ft is twelve acre-in: 0.00972856 / 12 = 0.000810713.
MLV_UNITS_FIRST Units u_acre_ft(w_acre_ft, 0.0008107131937899126, 0.0);

// First listed in massUnits.
MLV_UNITS_FIRST Units u_kg(w_kg, 1.0, 0.0);
MLV_UNITS_FIRST Units u_g(w_g, 1000.0, 0.0);
// 2.20462 lbm make a kilogram, so a typed 1 lbm becomes 0.45359237 kg.
MLV_UNITS_FIRST Units u_lbm(w_lbm, 2.2046226218487757, 0.0);
MLV_UNITS_FIRST Units u_t(w_t, 0.001, 0.0);
// This factor is lbm's divided by 2000, so a typed 1 ton becomes about 907.18 kg.
MLV_UNITS_FIRST Units u_ton(w_ton, 0.001102311310924388, 0.0);

// First listed in moleUnits.
MLV_UNITS_FIRST Units u_kmol(w_kmol, 1.0, 0.0);
// Amounts are held in kmol, and mol is 1000 per kmol.
MLV_UNITS_FIRST Units u_mol(w_mol, 1000.0, 0.0);
// lbmol takes lbm's factor, so a typed 1 lbmol is 0.45359237 kmol, mirroring the mass units.
MLV_UNITS_FIRST Units u_lbmol(w_lbmol, 2.2046226218487757, 0.0);
// The factor is tabledStandardMolarVolume itself, so a typed 23.690417 sm3 becomes exactly 1 kmol.
MLV_UNITS_FIRST Units u_sm3(w_sm3, 23.690417461829064, 0.0);
// 836.619 is the tabled volume times ft3's 35.3147. Mscf and MMscf divide it by 1000 and by 10^6.
MLV_UNITS_FIRST Units u_scf(w_scf, 836.619197157427, 0.0);
MLV_UNITS_FIRST Units u_Mscf(w_Mscf, 0.836619197157427, 0.0);
MLV_UNITS_FIRST Units u_MMscf(w_MMscf, 0.000836619197157427, 0.0);

// First listed in temperatureUnits.
MLV_UNITS_FIRST Units u_C(w_C, 1.0, -273.15);
// Kelvin has factor 1 and no offset, so temperature is held in kelvin. Through its offset, Celsius
// above gives (20 + 273.15) / 1 = 293.15 for a typed 20 C.
MLV_UNITS_FIRST Units u_K(w_K, 1.0, 0.0);
// A typed 60 F becomes (60 + 459.67) / 1.8, about 288.71 K.
MLV_UNITS_FIRST Units u_F(w_F, 1.8, -459.67);
// Rankine shares F's factor with no offset, so a typed 0 R is 0 K.
MLV_UNITS_FIRST Units u_R(w_R, 1.8, 0.0);

// First listed in pressureUnits.
MLV_UNITS_FIRST Units u_bar(w_bar, barFactor, 0.0);
// Pa has factor 1, so pressure is held in pascals.
MLV_UNITS_FIRST Units u_Pa(w_Pa, 1.0, 0.0);
MLV_UNITS_FIRST Units u_kPa(w_kPa, 0.001, 0.0);
MLV_UNITS_FIRST Units u_MPa(w_MPa, 1e-06, 0.0);
// atmFactor is 1/101325, so a typed 1 atm becomes 101325 Pa.
MLV_UNITS_FIRST Units u_atm(w_atm, atmFactor, 0.0);
// A typed 1 psia becomes 1 / 0.000145038, about 6894.76 Pa.
MLV_UNITS_FIRST Units u_psia(w_psia, 0.0001450377377302092, 0.0);
MLV_UNITS_FIRST Units u_kgf_per_cm2(w_kgf_per_cm2, 1.0197162129779284e-05, 0.0);
MLV_UNITS_FIRST Units u_torr(w_torr, 0.007500616827041698, 0.0);
// Each gauge unit shares its absolute twin's factor and has as its offset minus one atmosphere in
// its own unit. A typed 0 barg becomes (0 + 1.01325) / 1e-05 = 101325 Pa, and a typed 1 barg
// becomes 201325 Pa.
MLV_UNITS_FIRST Units u_barg(w_barg, 1e-05, -1.01325);
MLV_UNITS_FIRST Units u_Pag(w_Pag, 1.0, -101325.0);
MLV_UNITS_FIRST Units u_kPag(w_kPag, 0.001, -101.325);
MLV_UNITS_FIRST Units u_MPag(w_MPag, 1e-06, -0.101325);
MLV_UNITS_FIRST Units u_atmg(w_atmg, 9.869232667160129e-06, -1.0);
// 14.695949 psi is one atmosphere, so a typed 0 psig becomes 14.695949 / 0.000145038 = 101325 Pa.
MLV_UNITS_FIRST Units u_psig(w_psig, 0.0001450377377302092, -14.695948775513449);
MLV_UNITS_FIRST Units u_kgf_per_cm2g(w_kgf_per_cm2g, 1.0197162129779284e-05, -1.033227452799886);
// 760 torr is one atmosphere, so a typed 0 torrg is also 101325 Pa.
MLV_UNITS_FIRST Units u_torrg(w_torrg, 0.007500616827041698, -760.0);

// First listed in pressureGradientUnits.
MLV_UNITS_FIRST Units u_bar_per_m(w_bar_per_m, 1e-05, 0.0);
// Gradients are held in Pa/m, and the per-metre units reuse the pressure factors unchanged.
MLV_UNITS_FIRST Units u_Pa_per_m(w_Pa_per_m, 1.0, 0.0);
MLV_UNITS_FIRST Units u_kPa_per_m(w_kPa_per_m, 0.001, 0.0);
MLV_UNITS_FIRST Units u_MPa_per_m(w_MPa_per_m, 1e-06, 0.0);
MLV_UNITS_FIRST Units u_atm_per_m(w_atm_per_m, 9.869232667160129e-06, 0.0);
// A per-foot factor is the pressure factor times 0.3048: 9.8692e-06 × 0.3048 = 3.00814e-06.
MLV_UNITS_FIRST Units u_atm_per_ft(w_atm_per_ft, 3.008142116950407e-06, 0.0);
// This is psia's 0.000145038 times 0.3048.
MLV_UNITS_FIRST Units u_psi_per_ft(w_psi_per_ft, 4.4207502460167764e-05, 0.0);
MLV_UNITS_FIRST Units u_kgf_per_cm2_per_m(w_kgf_per_cm2_per_m, 1.0197162129779284e-05, 0.0);

// First listed in densityUnits.
MLV_UNITS_FIRST Units u_kg_per_m3(w_kg_per_m3, 1.0, 0.0);
// Density is held in kg/m3, so a typed 1 g/cm3 becomes 1 / 0.001 = 1000.
MLV_UNITS_FIRST Units u_g_per_cm3(w_g_per_cm3, 0.001, 0.0);
// g/l equals kg/m3 and so has factor 1.
MLV_UNITS_FIRST Units u_g_per_l(w_g_per_l, 1.0, 0.0);
MLV_UNITS_FIRST Units u_kg_per_dm3(w_kg_per_dm3, 0.001, 0.0);
MLV_UNITS_FIRST Units u_kg_per_l(w_kg_per_l, 0.001, 0.0);
// 0.062428 is lbm's 2.20462 divided by ft3's 35.3147.
MLV_UNITS_FIRST Units u_lbm_per_ft3(w_lbm_per_ft3, 0.0624279605761446, 0.0);
MLV_UNITS_FIRST Units u_lbm_per_gal(w_lbm_per_gal, 0.00834540445201933, 0.0);
MLV_UNITS_FIRST Units u_lbm_per_bbl(w_lbm_per_bbl, 0.35050698698481186, 0.0);
// The factor per Mcf is a thousand times the factor per ft3, and the factor per MMcf on the next
// line is a million times it.
MLV_UNITS_FIRST Units u_lbm_per_Mcf(w_lbm_per_Mcf, 62.4279605761446, 0.0);
MLV_UNITS_FIRST Units u_lbm_per_MMcf(w_lbm_per_MMcf, 62427.9605761446, 0.0);

// First listed in specificVolumeUnits.
MLV_UNITS_FIRST Units u_m3_per_kg(w_m3_per_kg, 1.0, 0.0);
// Specific volume is held in m3/kg and inverts the density factors: cm3/g has 1000 where g/cm3 had
// 0.001.
MLV_UNITS_FIRST Units u_cm3_per_g(w_cm3_per_g, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_l_per_g(w_l_per_g, 1.0, 0.0);
MLV_UNITS_FIRST Units u_dm3_per_kg(w_dm3_per_kg, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_l_per_kg(w_l_per_kg, 1000.0, 0.0);
// 16.0185 is ft3's 35.3147 divided by lbm's 2.20462.
MLV_UNITS_FIRST Units u_ft3_per_lbm(w_ft3_per_lbm, 16.01846337396014, 0.0);
MLV_UNITS_FIRST Units u_gal_per_lbm(w_gal_per_lbm, 119.82642731689666, 0.0);
MLV_UNITS_FIRST Units u_bbl_per_lbm(w_bbl_per_lbm, 2.853010174211825, 0.0);
MLV_UNITS_FIRST Units u_Mcf_per_lbm(w_Mcf_per_lbm, 0.01601846337396014, 0.0);
MLV_UNITS_FIRST Units u_MMcf_per_lbm(w_MMcf_per_lbm, 1.601846337396014e-05, 0.0);

// First listed in molarDensityUnits.
MLV_UNITS_FIRST Units u_kmol_per_m3(w_kmol_per_m3, 1.0, 0.0);
// Molar density is held in kmol/m3. Its factors repeat the density factors, with kmol in place of
// kg and lbmol in place of lbm.
MLV_UNITS_FIRST Units u_mol_per_cm3(w_mol_per_cm3, 0.001, 0.0);
MLV_UNITS_FIRST Units u_mol_per_l(w_mol_per_l, 1.0, 0.0);
MLV_UNITS_FIRST Units u_kmol_per_dm3(w_kmol_per_dm3, 0.001, 0.0);
MLV_UNITS_FIRST Units u_kmol_per_l(w_kmol_per_l, 0.001, 0.0);
MLV_UNITS_FIRST Units u_lbmol_per_ft3(w_lbmol_per_ft3, 0.0624279605761446, 0.0);
MLV_UNITS_FIRST Units u_lbmol_per_gal(w_lbmol_per_gal, 0.00834540445201933, 0.0);
MLV_UNITS_FIRST Units u_lbmol_per_bbl(w_lbmol_per_bbl, 0.35050698698481186, 0.0);
MLV_UNITS_FIRST Units u_lbmol_per_Mcf(w_lbmol_per_Mcf, 62.4279605761446, 0.0);
MLV_UNITS_FIRST Units u_lbmol_per_MMcf(w_lbmol_per_MMcf, 62427.9605761446, 0.0);
// The standard-volume entries scale sm3's 23.6904; per cm3 that is divided by 10^6.
MLV_UNITS_FIRST Units u_sm3_per_cm3(w_sm3_per_cm3, 2.3690417461829064e-05, 0.0);
MLV_UNITS_FIRST Units u_sm3_per_dm3(w_sm3_per_dm3, 0.023690417461829063, 0.0);
MLV_UNITS_FIRST Units u_sm3_per_l(w_sm3_per_l, 0.023690417461829063, 0.0);
// sm3/m3 and scf/ft3 both carry 23.6904, since scf relates to ft3 as sm3 relates to m3.
MLV_UNITS_FIRST Units u_sm3_per_m3(w_sm3_per_m3, 23.690417461829064, 0.0);
MLV_UNITS_FIRST Units u_scf_per_ft3(w_scf_per_ft3, 23.690417461829064, 0.0);
MLV_UNITS_FIRST Units u_Mscf_per_ft3(w_Mscf_per_ft3, 0.023690417461829063, 0.0);
MLV_UNITS_FIRST Units u_MMscf_per_ft3(w_MMscf_per_ft3, 2.3690417461829064e-05, 0.0);
// scf's 836.619 divided by gal's 264.172 is about 3.16695.
MLV_UNITS_FIRST Units u_scf_per_gal(w_scf_per_gal, 3.166948167640343, 0.0);
MLV_UNITS_FIRST Units u_Mscf_per_gal(w_Mscf_per_gal, 0.003166948167640343, 0.0);
MLV_UNITS_FIRST Units u_MMscf_per_gal(w_MMscf_per_gal, 3.166948167640343e-06, 0.0);
// 836.619 divided by 6.28981 is about 133.012.
MLV_UNITS_FIRST Units u_scf_per_bbl(w_scf_per_bbl, 133.01182304089443, 0.0);
MLV_UNITS_FIRST Units u_Mscf_per_bbl(w_Mscf_per_bbl, 0.13301182304089443, 0.0);
MLV_UNITS_FIRST Units u_MMscf_per_bbl(w_MMscf_per_bbl, 0.0001330118230408944, 0.0);

// First listed in molarVolumeUnits.
MLV_UNITS_FIRST Units u_m3_per_kmol(w_m3_per_kmol, 1.0, 0.0);
// Molar volume is held in m3/kmol and mirrors specific volume, with kmol in place of kg.
MLV_UNITS_FIRST Units u_cm3_per_mol(w_cm3_per_mol, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_l_per_mol(w_l_per_mol, 1.0, 0.0);
MLV_UNITS_FIRST Units u_dm3_per_kmol(w_dm3_per_kmol, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_l_per_kmol(w_l_per_kmol, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_ft3_per_lbmol(w_ft3_per_lbmol, 16.01846337396014, 0.0);
MLV_UNITS_FIRST Units u_gal_per_lbmol(w_gal_per_lbmol, 119.82642731689666, 0.0);
MLV_UNITS_FIRST Units u_bbl_per_lbmol(w_bbl_per_lbmol, 2.853010174211825, 0.0);
MLV_UNITS_FIRST Units u_Mcf_per_lbmol(w_Mcf_per_lbmol, 0.01601846337396014, 0.0);
MLV_UNITS_FIRST Units u_MMcf_per_lbmol(w_MMcf_per_lbmol, 1.601846337396014e-05, 0.0);
// This inverts sm3/cm3: 10^6 / 23.6904 is about 42211.16.
MLV_UNITS_FIRST Units u_cm3_per_sm3(w_cm3_per_sm3, 42211.15991777011, 0.0);
MLV_UNITS_FIRST Units u_dm3_per_sm3(w_dm3_per_sm3, 42.21115991777011, 0.0);
MLV_UNITS_FIRST Units u_l_per_sm3(w_l_per_sm3, 42.21115991777011, 0.0);
// m3/sm3 and ft3/scf share the factor 1 / 23.6904, about 0.0422112.
MLV_UNITS_FIRST Units u_m3_per_sm3(w_m3_per_sm3, 0.04221115991777011, 0.0);
MLV_UNITS_FIRST Units u_ft3_per_scf(w_ft3_per_scf, 0.04221115991777011, 0.0);
MLV_UNITS_FIRST Units u_ft3_per_Mscf(w_ft3_per_Mscf, 42.21115991777011, 0.0);
MLV_UNITS_FIRST Units u_ft3_per_MMscf(w_ft3_per_MMscf, 42211.15991777011, 0.0);
// gal's 264.172 divided by scf's 836.619 is about 0.315761.
MLV_UNITS_FIRST Units u_gal_per_scf(w_gal_per_scf, 0.3157614040602024, 0.0);
MLV_UNITS_FIRST Units u_gal_per_Mscf(w_gal_per_Mscf, 315.76140406020244, 0.0);
MLV_UNITS_FIRST Units u_gal_per_MMscf(w_gal_per_MMscf, 315761.4040602024, 0.0);
// 6.28981 divided by 836.619 is about 0.00751813.
MLV_UNITS_FIRST Units u_bbl_per_scf(w_bbl_per_scf, 0.007518128668100057, 0.0);
MLV_UNITS_FIRST Units u_bbl_per_Mscf(w_bbl_per_Mscf, 7.518128668100057, 0.0);
MLV_UNITS_FIRST Units u_bbl_per_MMscf(w_bbl_per_MMscf, 7518.1286681000565, 0.0);

// First listed in viscosityUnits.
MLV_UNITS_FIRST Units u_cp(w_cp, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_P(w_P, 10.0, 0.0);
MLV_UNITS_FIRST Units u_Pa_s(w_Pa_s, 1.0, 0.0);
MLV_UNITS_FIRST Units u_mPa_s(w_mPa_s, 1000.0, 0.0);
// psi-s reuses psia's factor.
MLV_UNITS_FIRST Units u_psi_s(w_psi_s, 0.0001450377377302092, 0.0);
// lbm's 2.20462 divided by ft's 3.28084 is about 0.671969; the per-hour unit on the next line
// multiplies it by 3600 to give 2419.09.
MLV_UNITS_FIRST Units u_lbm_per_ft_s(w_lbm_per_ft_s, 0.6719689751395068, 0.0);
MLV_UNITS_FIRST Units u_lbm_per_ft_h(w_lbm_per_ft_h, 2419.0883105022244, 0.0);

// First listed in tensionUnits.
MLV_UNITS_FIRST Units u_dyn_per_cm(w_dyn_per_cm, 1000.0, 0.0);
// Tension is held in N/m, and dyn/cm and mN/m share the factor 1000.
MLV_UNITS_FIRST Units u_N_per_m(w_N_per_m, 1.0, 0.0);
MLV_UNITS_FIRST Units u_mN_per_m(w_mN_per_m, 1000.0, 0.0);
MLV_UNITS_FIRST Units u_lbf_per_ft(w_lbf_per_ft, 0.06852176585679176, 0.0);

// First listed in gasOilRatioUnits.
MLV_UNITS_FIRST Units u_sm3_per_stm3(w_sm3_per_stm3, 1.0, 0.0);
// 5.61458 is ft3's 35.3147 divided by bbl's 6.28981. A typed 1000 scf/stb therefore becomes about
// 178.1 in sm3/stm3.
MLV_UNITS_FIRST Units u_scf_per_stb(w_scf_per_stb, 5.614583333333333, 0.0);
MLV_UNITS_FIRST Units u_Mscf_per_stb(w_Mscf_per_stb, 0.005614583333333333, 0.0);
MLV_UNITS_FIRST Units u_MMscf_per_stb(w_MMscf_per_stb, 5.614583333333333e-06, 0.0);

// First listed in oilVolumeFactorUnits.
MLV_UNITS_FIRST Units u_rm3_per_stm3(w_rm3_per_stm3, 1.0, 0.0);
// rb/stb, like rm3/stm3, carries factor 1.
MLV_UNITS_FIRST Units u_rb_per_stb(w_rb_per_stb, 1.0, 0.0);

// First listed in inverseOilVolumeFactorUnits.
MLV_UNITS_FIRST Units u_stm3_per_rm3(w_stm3_per_rm3, 1.0, 0.0);
MLV_UNITS_FIRST Units u_stb_per_rb(w_stb_per_rb, 1.0, 0.0);

// First listed in oilGasRatioUnits.
MLV_UNITS_FIRST Units u_stm3_per_sm3(w_stm3_per_sm3, 1.0, 0.0);
// This inverts scf/stb: 1 / 5.61458 is about 0.178108. Per Mscf and per MMscf multiply it by 1000
// and by 10^6.
MLV_UNITS_FIRST Units u_stb_per_scf(w_stb_per_scf, 0.17810760667903525, 0.0);
MLV_UNITS_FIRST Units u_stb_per_Mscf(w_stb_per_Mscf, 178.10760667903526, 0.0);
MLV_UNITS_FIRST Units u_stb_per_MMscf(w_stb_per_MMscf, 178107.60667903526, 0.0);

// First listed in gasVolumeFactorUnits.
MLV_UNITS_FIRST Units u_rm3_per_sm3(w_rm3_per_sm3, 1.0, 0.0);
// The same 0.178108 scaling applies here, barrels over standard cubic feet.
MLV_UNITS_FIRST Units u_rb_per_scf(w_rb_per_scf, 0.17810760667903525, 0.0);
MLV_UNITS_FIRST Units u_rb_per_Mscf(w_rb_per_Mscf, 178.10760667903526, 0.0);
MLV_UNITS_FIRST Units u_rb_per_MMscf(w_rb_per_MMscf, 178107.60667903526, 0.0);

// First listed in inverseGasVolumeFactorUnits.
MLV_UNITS_FIRST Units u_sm3_per_rm3(w_sm3_per_rm3, 1.0, 0.0);
// This reuses scf/stb's 5.61458, with Mscf and MMscf scaled down by 1000 and 10^6.
MLV_UNITS_FIRST Units u_scf_per_rb(w_scf_per_rb, 5.614583333333333, 0.0);
MLV_UNITS_FIRST Units u_Mscf_per_rb(w_Mscf_per_rb, 0.005614583333333333, 0.0);
MLV_UNITS_FIRST Units u_MMscf_per_rb(w_MMscf_per_rb, 5.614583333333333e-06, 0.0);

// Each member array ends in a null, as allUnits does. A unit may appear in more than one of these
// arrays.
Units* const fractionUnitsMembers[] = {&u_none, &u_percent, &u_ppm, nullptr};
Units* const timeUnitsMembers[] = {&u_d, &u_s, &u_min, &u_h, &u_wk, &u_mo, &u_yr, &u_a, nullptr};
Units* const distanceUnitsMembers[] = {
    &u_m, &u_cm, &u_mm, &u_km, &u_ft, &u_in, &u_yd, &u_mi, nullptr};
Units* const areaUnitsMembers[] = {
    &u_m2, &u_cm2, &u_mm2, &u_km2, &u_ha, &u_ft2, &u_in2, &u_yd2, &u_mi2, &u_acre, nullptr};
Units* const volumeUnitsMembers[] = {
    &u_m3, &u_dm3, &u_cm3, &u_mm3, &u_l, &u_dl, &u_ml, &u_ft3, &u_in3, &u_yd3, &u_gal, &u_bbl,
    &u_Mcf, &u_MMcf, &u_acre_in, &u_acre_ft, nullptr};
Units* const massUnitsMembers[] = {&u_kg, &u_g, &u_lbm, &u_t, &u_ton, nullptr};
Units* const moleUnitsMembers[] = {
    &u_kmol, &u_mol, &u_lbmol, &u_sm3, &u_scf, &u_Mscf, &u_MMscf, nullptr};
Units* const temperatureUnitsMembers[] = {&u_C, &u_K, &u_F, &u_R, nullptr};
// Only K and R, the temperature units with no offset, belong here; C and F carry offsets and are
// left out.
Units* const absoluteTemperatureUnitsMembers[] = {&u_K, &u_R, nullptr};
Units* const pressureUnitsMembers[] = {
    &u_bar, &u_Pa, &u_kPa, &u_MPa, &u_atm, &u_psia, &u_kgf_per_cm2, &u_torr, &u_barg, &u_Pag,
    &u_kPag, &u_MPag, &u_atmg, &u_psig, &u_kgf_per_cm2g, &u_torrg, nullptr};
// This repeats the first eight pressure units and leaves out every gauge unit.
Units* const absolutePressureUnitsMembers[] = {
    &u_bar, &u_Pa, &u_kPa, &u_MPa, &u_atm, &u_psia, &u_kgf_per_cm2, &u_torr, nullptr};
Units* const pressureGradientUnitsMembers[] = {
    &u_bar_per_m, &u_Pa_per_m, &u_kPa_per_m, &u_MPa_per_m, &u_atm_per_m, &u_atm_per_ft,
    &u_psi_per_ft, &u_kgf_per_cm2_per_m, nullptr};
Units* const densityUnitsMembers[] = {
    &u_kg_per_m3, &u_g_per_cm3, &u_g_per_l, &u_kg_per_dm3, &u_kg_per_l, &u_lbm_per_ft3,
    &u_lbm_per_gal, &u_lbm_per_bbl, &u_lbm_per_Mcf, &u_lbm_per_MMcf, nullptr};
Units* const specificVolumeUnitsMembers[] = {
    &u_m3_per_kg, &u_cm3_per_g, &u_l_per_g, &u_dm3_per_kg, &u_l_per_kg, &u_ft3_per_lbm,
    &u_gal_per_lbm, &u_bbl_per_lbm, &u_Mcf_per_lbm, &u_MMcf_per_lbm, nullptr};
Units* const molarDensityUnitsMembers[] = {
    &u_kmol_per_m3, &u_mol_per_cm3, &u_mol_per_l, &u_kmol_per_dm3, &u_kmol_per_l, &u_lbmol_per_ft3,
    &u_lbmol_per_gal, &u_lbmol_per_bbl, &u_lbmol_per_Mcf, &u_lbmol_per_MMcf, &u_sm3_per_cm3,
    &u_sm3_per_dm3, &u_sm3_per_l, &u_sm3_per_m3, &u_scf_per_ft3, &u_Mscf_per_ft3, &u_MMscf_per_ft3,
    &u_scf_per_gal, &u_Mscf_per_gal, &u_MMscf_per_gal, &u_scf_per_bbl, &u_Mscf_per_bbl,
    &u_MMscf_per_bbl, nullptr};
Units* const molarVolumeUnitsMembers[] = {
    &u_m3_per_kmol, &u_cm3_per_mol, &u_l_per_mol, &u_dm3_per_kmol, &u_l_per_kmol, &u_ft3_per_lbmol,
    &u_gal_per_lbmol, &u_bbl_per_lbmol, &u_Mcf_per_lbmol, &u_MMcf_per_lbmol, &u_cm3_per_sm3,
    &u_dm3_per_sm3, &u_l_per_sm3, &u_m3_per_sm3, &u_ft3_per_scf, &u_ft3_per_Mscf, &u_ft3_per_MMscf,
    &u_gal_per_scf, &u_gal_per_Mscf, &u_gal_per_MMscf, &u_bbl_per_scf, &u_bbl_per_Mscf,
    &u_bbl_per_MMscf, nullptr};
// These are the same units in the same order as molarDensityUnitsMembers.
Units* const gasMolarDensityUnitsMembers[] = {
    &u_kmol_per_m3, &u_mol_per_cm3, &u_mol_per_l, &u_kmol_per_dm3, &u_kmol_per_l, &u_lbmol_per_ft3,
    &u_lbmol_per_gal, &u_lbmol_per_bbl, &u_lbmol_per_Mcf, &u_lbmol_per_MMcf, &u_sm3_per_cm3,
    &u_sm3_per_dm3, &u_sm3_per_l, &u_sm3_per_m3, &u_scf_per_ft3, &u_Mscf_per_ft3, &u_MMscf_per_ft3,
    &u_scf_per_gal, &u_Mscf_per_gal, &u_MMscf_per_gal, &u_scf_per_bbl, &u_Mscf_per_bbl,
    &u_MMscf_per_bbl, nullptr};
// These are the same units in the same order as molarVolumeUnitsMembers.
Units* const gasMolarVolumeUnitsMembers[] = {
    &u_m3_per_kmol, &u_cm3_per_mol, &u_l_per_mol, &u_dm3_per_kmol, &u_l_per_kmol, &u_ft3_per_lbmol,
    &u_gal_per_lbmol, &u_bbl_per_lbmol, &u_Mcf_per_lbmol, &u_MMcf_per_lbmol, &u_cm3_per_sm3,
    &u_dm3_per_sm3, &u_l_per_sm3, &u_m3_per_sm3, &u_ft3_per_scf, &u_ft3_per_Mscf, &u_ft3_per_MMscf,
    &u_gal_per_scf, &u_gal_per_Mscf, &u_gal_per_MMscf, &u_bbl_per_scf, &u_bbl_per_Mscf,
    &u_bbl_per_MMscf, nullptr};
Units* const viscosityUnitsMembers[] = {
    &u_cp, &u_P, &u_Pa_s, &u_mPa_s, &u_psi_s, &u_lbm_per_ft_s, &u_lbm_per_ft_h, nullptr};
Units* const tensionUnitsMembers[] = {
    &u_dyn_per_cm, &u_N_per_m, &u_mN_per_m, &u_lbf_per_ft, nullptr};
Units* const gasOilRatioUnitsMembers[] = {
    &u_sm3_per_stm3, &u_scf_per_stb, &u_Mscf_per_stb, &u_MMscf_per_stb, nullptr};
Units* const oilVolumeFactorUnitsMembers[] = {&u_rm3_per_stm3, &u_rb_per_stb, nullptr};
Units* const inverseOilVolumeFactorUnitsMembers[] = {&u_stm3_per_rm3, &u_stb_per_rb, nullptr};
Units* const oilGasRatioUnitsMembers[] = {
    &u_stm3_per_sm3, &u_stb_per_scf, &u_stb_per_Mscf, &u_stb_per_MMscf, nullptr};
Units* const gasVolumeFactorUnitsMembers[] = {
    &u_rm3_per_sm3, &u_rb_per_scf, &u_rb_per_Mscf, &u_rb_per_MMscf, nullptr};
Units* const inverseGasVolumeFactorUnitsMembers[] = {
    &u_sm3_per_rm3, &u_scf_per_rb, &u_Mscf_per_rb, &u_MMscf_per_rb, nullptr};

}  // namespace

// Each of the 182 units above appears once, in definition order. unitNamed stops at the first
// null, so the nullptr must follow the last unit. The bound of unitCount + 1 makes a longer
// initialiser fail to compile.
Units* const allUnits[unitCount + 1] = {
    &u_none, &u_percent, &u_ppm, &u_d, &u_s, &u_min, &u_h, &u_wk, &u_mo, &u_yr, &u_a, &u_m, &u_cm,
    &u_mm, &u_km, &u_ft, &u_in, &u_yd, &u_mi, &u_m2, &u_cm2, &u_mm2, &u_km2, &u_ha, &u_ft2, &u_in2,
    &u_yd2, &u_mi2, &u_acre, &u_m3, &u_dm3, &u_cm3, &u_mm3, &u_l, &u_dl, &u_ml, &u_ft3, &u_in3,
    &u_yd3, &u_gal, &u_bbl, &u_Mcf, &u_MMcf, &u_acre_in, &u_acre_ft, &u_kg, &u_g, &u_lbm, &u_t,
    &u_ton, &u_kmol, &u_mol, &u_lbmol, &u_sm3, &u_scf, &u_Mscf, &u_MMscf, &u_C, &u_K, &u_F, &u_R,
    &u_bar, &u_Pa, &u_kPa, &u_MPa, &u_atm, &u_psia, &u_kgf_per_cm2, &u_torr, &u_barg, &u_Pag,
    &u_kPag, &u_MPag, &u_atmg, &u_psig, &u_kgf_per_cm2g, &u_torrg, &u_bar_per_m, &u_Pa_per_m,
    &u_kPa_per_m, &u_MPa_per_m, &u_atm_per_m, &u_atm_per_ft, &u_psi_per_ft, &u_kgf_per_cm2_per_m,
    &u_kg_per_m3, &u_g_per_cm3, &u_g_per_l, &u_kg_per_dm3, &u_kg_per_l, &u_lbm_per_ft3,
    &u_lbm_per_gal, &u_lbm_per_bbl, &u_lbm_per_Mcf, &u_lbm_per_MMcf, &u_m3_per_kg, &u_cm3_per_g,
    &u_l_per_g, &u_dm3_per_kg, &u_l_per_kg, &u_ft3_per_lbm, &u_gal_per_lbm, &u_bbl_per_lbm,
    &u_Mcf_per_lbm, &u_MMcf_per_lbm, &u_kmol_per_m3, &u_mol_per_cm3, &u_mol_per_l, &u_kmol_per_dm3,
    &u_kmol_per_l, &u_lbmol_per_ft3, &u_lbmol_per_gal, &u_lbmol_per_bbl, &u_lbmol_per_Mcf,
    &u_lbmol_per_MMcf, &u_sm3_per_cm3, &u_sm3_per_dm3, &u_sm3_per_l, &u_sm3_per_m3, &u_scf_per_ft3,
    &u_Mscf_per_ft3, &u_MMscf_per_ft3, &u_scf_per_gal, &u_Mscf_per_gal, &u_MMscf_per_gal,
    &u_scf_per_bbl, &u_Mscf_per_bbl, &u_MMscf_per_bbl, &u_m3_per_kmol, &u_cm3_per_mol, &u_l_per_mol,
    &u_dm3_per_kmol, &u_l_per_kmol, &u_ft3_per_lbmol, &u_gal_per_lbmol, &u_bbl_per_lbmol,
    &u_Mcf_per_lbmol, &u_MMcf_per_lbmol, &u_cm3_per_sm3, &u_dm3_per_sm3, &u_l_per_sm3,
    &u_m3_per_sm3, &u_ft3_per_scf, &u_ft3_per_Mscf, &u_ft3_per_MMscf, &u_gal_per_scf,
    &u_gal_per_Mscf, &u_gal_per_MMscf, &u_bbl_per_scf, &u_bbl_per_Mscf, &u_bbl_per_MMscf, &u_cp,
    &u_P, &u_Pa_s, &u_mPa_s, &u_psi_s, &u_lbm_per_ft_s, &u_lbm_per_ft_h, &u_dyn_per_cm, &u_N_per_m,
    &u_mN_per_m, &u_lbf_per_ft, &u_sm3_per_stm3, &u_scf_per_stb, &u_Mscf_per_stb, &u_MMscf_per_stb,
    &u_rm3_per_stm3, &u_rb_per_stb, &u_stm3_per_rm3, &u_stb_per_rb, &u_stm3_per_sm3, &u_stb_per_scf,
    &u_stb_per_Mscf, &u_stb_per_MMscf, &u_rm3_per_sm3, &u_rb_per_scf, &u_rb_per_Mscf,
    &u_rb_per_MMscf, &u_sm3_per_rm3, &u_scf_per_rb, &u_Mscf_per_rb, &u_MMscf_per_rb,
    nullptr};

// Each UnitList is built with the same priority as the units, from the member arrays above, which
// are constant pointer data. Most lists are given a null second argument.
MLV_UNITS_FIRST UnitList fractionUnits(fractionUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList timeUnits(timeUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList distanceUnits(distanceUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList areaUnits(areaUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList volumeUnits(volumeUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList massUnits(massUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList moleUnits(moleUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList temperatureUnits(temperatureUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList absoluteTemperatureUnits(absoluteTemperatureUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList pressureUnits(pressureUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList absolutePressureUnits(absolutePressureUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList pressureGradientUnits(pressureGradientUnitsMembers, nullptr);
// density is one of three lists given a non-null second argument, here g/cm3.
MLV_UNITS_FIRST UnitList densityUnits(densityUnitsMembers, &u_g_per_cm3);
MLV_UNITS_FIRST UnitList specificVolumeUnits(specificVolumeUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList molarDensityUnits(molarDensityUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList molarVolumeUnits(molarVolumeUnitsMembers, nullptr);
// This has the same members as molarDensityUnits; only the second argument, sm3/m3, differs.
MLV_UNITS_FIRST UnitList gasMolarDensityUnits(gasMolarDensityUnitsMembers, &u_sm3_per_m3);
// This has the same members as molarVolumeUnits; only the second argument, m3/sm3, differs.
MLV_UNITS_FIRST UnitList gasMolarVolumeUnits(gasMolarVolumeUnitsMembers, &u_m3_per_sm3);
MLV_UNITS_FIRST UnitList viscosityUnits(viscosityUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList tensionUnits(tensionUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList gasOilRatioUnits(gasOilRatioUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList oilVolumeFactorUnits(oilVolumeFactorUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList inverseOilVolumeFactorUnits(inverseOilVolumeFactorUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList oilGasRatioUnits(oilGasRatioUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList gasVolumeFactorUnits(gasVolumeFactorUnitsMembers, nullptr);
MLV_UNITS_FIRST UnitList inverseGasVolumeFactorUnits(inverseGasVolumeFactorUnitsMembers, nullptr);

// This holds the eight gauge units, each with a nonzero offset, in pressure-list order. The bound
// gaugeUnitCount + 1 makes a longer list fail to compile.
Units* const gaugeUnits[gaugeUnitCount + 1] = {
    &u_barg, &u_Pag, &u_kPag, &u_MPag, &u_atmg, &u_psig, &u_kgf_per_cm2g, &u_torrg, nullptr};

// A std::string array is built at run time, so it takes the early priority too. It holds twenty
// names, fewer than the UnitLists above; there is no name here for the gas molar lists or the
// volume factor lists.
MLV_UNITS_FIRST const std::string unitKindName[unitKindCount] = {
    "fraction", "time", "distance", "area", "volume", "mass", "mole", "temperature",
    "absolute temperature", "pressure", "absolute pressure", "pressure gradient", "density",
    "specific volume", "molar density", "molar volume", "viscosity", "interfacial tension",
    "gas-oil ratio", "oil-gas ratio"};

// Unlike the tabled constant this is mutable. Its initialiser is a constant expression, so it
// holds its value before any dynamic initialiser runs.
double standardMolarVolume = tabledStandardMolarVolume;
// This starts as the double reciprocal of the tabled value. Both are plain globals, so assigning
// one leaves the other unchanged.
double inverseStandardMolarVolume = 1.0 / tabledStandardMolarVolume;

// Each Quantity holds the internal value together with the unit it is shown in; this one reads
// u_g_per_cm3, so that unit must already be constructed.
MLV_UNITS_FIRST const Quantity StandardConditions::waterDensity{
    u_g_per_cm3.toInternal(0.999024), &u_g_per_cm3};
// 60 F is held as (60 + 459.67) / 1.8, about 288.71 K, and shown back in F.
MLV_UNITS_FIRST const Quantity StandardConditions::referenceTemperature{u_F.toInternal(60.0), &u_F};
// 1 atm is held as 101325 Pa and shown in atm.
MLV_UNITS_FIRST const Quantity StandardConditions::referencePressure{u_atm.toInternal(1.0), &u_atm};
// temperature and pressure are the mutable working values and start as copies of the const
// references; assigning them leaves the references unchanged.
MLV_UNITS_FIRST Quantity StandardConditions::temperature{StandardConditions::referenceTemperature};
MLV_UNITS_FIRST Quantity StandardConditions::pressure{StandardConditions::referencePressure};
// gaugeZero also starts at one atmosphere. The gauge units above take their one-atmosphere offsets
// as separate literals.
MLV_UNITS_FIRST Quantity StandardConditions::gaugeZero{StandardConditions::referencePressure};

// 2^-26, the same value as machineConstants.sqrtEpsilon.
double SolverLimits::relativeTolerance = 1.4901161193847656e-08;
// Converted as typed values are, (value - offset) / factor, so 1000 bar is one bit below 1e8 Pa.
double SolverLimits::maxPressure = (1e5 - 0.0) / atmFactor;
// 1e-13 atm is about 1.01325e-08 Pa. maxPressure above, 1e5 atm, is about 1.01325e+10 Pa.
double SolverLimits::minPressure = (1e-13 - 0.0) / atmFactor;
// 1000 bar divided by barFactor gives 1e8 Pa, up to the one-bit difference the note above
// describes.
double SolverLimits::referencePressure = (1000.0 - 0.0) / barFactor;
// These are the logs of the two limits just set, about 23.04 for the maximum and -18.41 for the
// minimum.
double SolverLimits::logMaxPressure = std::log(SolverLimits::maxPressure);
double SolverLimits::logMinPressure = std::log(SolverLimits::minPressure);
double SolverLimits::normalisationTolerance = 5e-07;
double SolverLimits::ratioLimit = 5.0;

// Scans allUnits in order and compares each unit's name() exactly, so case counts. It returns the
// first match, or nullptr when it reaches the closing null.
Units* unitNamed(const std::string& displayName) {
  for (Units* const* u = allUnits; *u; ++u)
    if (displayName == (*u)->name()) return *u;
  return nullptr;
}
