#pragma once
// Units of measure. Every value is held in SI inside the program (s, m, m2, m3, kg, kmol, K, Pa,
// Pa/m, kg/m3, m3/kg, kmol/m3, m3/kmol, Pa-s, N/m; ratios as plain numbers); a unit converts at
// the edges: shown = internal * factor + offset, internal = (shown - offset) / factor.

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StringUtils.h"
#include "input/Keyword.h"
#include "input/KeywordRegistry.h"

class Reader;
class Writer;

// One unit: a heading with exactly one display name and its input spellings.
class Units : public Heading {
public:
  // list: the display name, a null, the input words, a null; kept, not copied.
  Units(const char* const* list, double factor, double offset);
  ~Units() override;

  // The display name ("" for the plain fraction).
  const char* name() const;

  // The internal value shown in this unit. A shown value smaller in magnitude than the tolerance
  // is a rounding residue of the offset and becomes 0; the unset and failed markers (+-DBL_MAX)
  // pass unchanged.
  double toShown(double internal) const;
  // A value typed in this unit in internal units; the unset marker passes unchanged.
  double toInternal(double shown) const;

  double factor;     // shown per internal
  double offset;     // non-zero only for C, F and the gauge pressures
  double tolerance;  // |offset| * 2^-51 as built
};

// The units of one kind of quantity, keyed by every input word of its members (find), with the
// unit assumed when none is given. Two members sharing a spelling is fatal at start-up.
class UnitList : public KeywordRegistry<Units> {
public:
  // members: null-terminated; defaultUnit null means the first member.
  UnitList(Units* const* members, Units* defaultUnit);

  // The unit assumed when none is given.
  Units* defaultUnit() const noexcept { return defaultEntry(); }
  // The members in the order they were listed.
  const std::vector<Units*>& members() const noexcept { return memberList; }

private:
  std::vector<Units*> memberList;
};

// The display names of the list's units in order, joined by ", "; a list that takes a plain
// number (the unnamed fraction unit) ends in " (or none)".
std::string unitNames(const UnitList& list);

// A value in internal units and the unit it is shown in.
struct Quantity {
  static constexpr double unset = -DBL_MAX;

  double value = unset;
  Units* unit = nullptr;  // null: none

  bool isSet() const { return value != unset; }
  // The value in its unit (internal when there is none).
  double shown() const { return unit ? unit->toShown(value) : value; }
};

// The kinds of quantity, by their index into unitKindName.
enum UnitKind {
  fractionKind,
  timeKind,
  distanceKind,
  areaKind,
  volumeKind,
  massKind,
  moleKind,
  temperatureKind,
  absoluteTemperatureKind,
  pressureKind,
  absolutePressureKind,
  pressureGradientKind,
  densityKind,
  specificVolumeKind,
  molarDensityKind,
  molarVolumeKind,
  viscosityKind,
  tensionKind,
  gasOilRatioKind,
  oilGasRatioKind,
  unitKindCount
};

// What each kind measures, as named in messages.
extern const std::string unitKindName[unitKindCount];

inline constexpr int unitCount = 182;
inline constexpr int gaugeUnitCount = 8;

// Every unit, in table order, null-terminated.
extern Units* const allUnits[unitCount + 1];
// barg, Pag, kPag, MPag, atmg, psig, kgf/cm2g, torrg; null-terminated.
extern Units* const gaugeUnits[gaugeUnitCount + 1];

extern UnitList fractionUnits;
extern UnitList timeUnits;
extern UnitList distanceUnits;
extern UnitList areaUnits;
extern UnitList volumeUnits;
extern UnitList massUnits;
extern UnitList moleUnits;
extern UnitList temperatureUnits;
extern UnitList absoluteTemperatureUnits;
extern UnitList pressureUnits;
extern UnitList absolutePressureUnits;
extern UnitList pressureGradientUnits;
extern UnitList densityUnits;
extern UnitList specificVolumeUnits;
extern UnitList molarDensityUnits;
extern UnitList molarVolumeUnits;
extern UnitList gasMolarDensityUnits;
extern UnitList gasMolarVolumeUnits;
extern UnitList viscosityUnits;
extern UnitList tensionUnits;
extern UnitList gasOilRatioUnits;
extern UnitList oilVolumeFactorUnits;
extern UnitList inverseOilVolumeFactorUnits;
extern UnitList oilGasRatioUnits;
extern UnitList gasVolumeFactorUnits;
extern UnitList inverseGasVolumeFactorUnits;

// The unit with this display name (case matters: "P" is the poise, "Pa" the pascal), or null.
Units* unitNamed(const std::string& displayName);

// The gas constant [J/(kmol K)].
inline constexpr double gasConstant = 8314.46261815324;

// R T / P at the current standard conditions [m3/kmol], and its reciprocal.
extern double standardMolarVolume;
extern double inverseStandardMolarVolume;

// The program-wide conditions, each with the unit it is reported in.
struct StandardConditions {
  static const Quantity waterDensity;          // 999.024 [kg/m3], at the reference conditions
  static const Quantity referenceTemperature;  // 60 F [K]
  static const Quantity referencePressure;     // 1 atm [Pa]
  static Quantity temperature;                 // current standard temperature [K]
  static Quantity pressure;                    // current standard pressure [Pa]
  static Quantity gaugeZero;                   // absolute pressure of gauge 0 [Pa]
};

// Limits of the phase-equilibrium solver and the envelopes, derived from the unit definitions.
struct SolverLimits {
  static double relativeTolerance;       // 2^-26
  static double maxPressure;             // 1e5 atm [Pa]
  static double minPressure;             // 1e-13 atm [Pa]
  static double referencePressure;       // 1000 bar [Pa]
  static double logMaxPressure;          // ln of maxPressure [Pa]
  static double logMinPressure;          // ln of minPressure [Pa]
  static double normalisationTolerance;  // 5e-7, per component
  static double ratioLimit;              // 5
};

// Reads one value with its unit, number and unit in either order, the unit taken from any of
// the n lists (searched in order). A unit word after the number is taken from the current line
// only. A number without a unit takes the default unit of list defaultKind (clamped) with an
// ERROR naming kindNames[defaultKind], unless that unit is the unnamed fraction. Returns the
// index of the list that gave the unit, or -1 when neither a value nor a unit was read. A value
// beyond the input range leaves out unset after its ERROR, and sets *refused when given.
int readQuantity(Quantity& out, Reader& reader, const std::string* kindNames,
                 const UnitList* const* lists, int n, int defaultKind, bool* refused = nullptr);
// The same for one kind.
int readQuantity(Quantity& out, Reader& reader, const std::string& kindName,
                 const UnitList& list);
// The largest magnitude of a value typed in the input, in internal units: calculations multiply
// two such values (R T, P V, an amount by a molecular weight) and must not overflow doing so.
inline constexpr double largestInputMagnitude = machineConstants.sqrtHalfMax;
// The smallest positive absolute temperature [K] a value of the input may give. The equation of
// state's cubic grows as the cube of Tc / T: from about 1e-100 K on, a flash prints negative
// densities, then NaN, so this leaves fifty decades to spare. A temperature of 0 K or below is
// left to the calculations, which refuse it as nonphysical.
inline constexpr double smallestAbsoluteTemperature = 1e-50;
// Whether the unit is one of the temperature units (C, K, F, R).
bool isTemperatureUnit(const Units* unit);
// Where a value in internal units lies against the range the input may give: +1 above it, -1
// below it (a magnitude beyond largestInputMagnitude of a negative value, or an absolute
// temperature that is positive and below smallestAbsoluteTemperature), 0 within it.
int inputRangeExcess(double internal, bool absoluteTemperature);
// A value typed in the unit (null: internal units), in internal units. A value beyond the input
// range (inputRangeExcess; a value of a temperature unit is an absolute temperature unless it is
// a difference), in whatever unit it was typed, is reported like other values out of range, as
// an ERROR box pointing at the value (1-based display column valueColumn of the current line),
// and comes back unset, so that it is never used.
double internalFromInput(Reader& reader, const Units* unit, double typed,
                         std::uint32_t valueColumn, bool difference = false);

// A temperature [K] and a pressure [Pa] in either order; a later one of the same kind replaces
// the earlier, and reading stops once both are in or no quantity follows. A value not read is
// left as it was.
void readTemperatureAndPressure(Reader& reader, Quantity& temperature, Quantity& pressure);

// One unit word of the list on the current line. A word that is none of its units is left for
// the next read; the result is then the list's unnamed unit, or null.
Units* readUnit(Reader& reader, const UnitList* list);
inline Units* readUnit(Reader& reader, const UnitList& list) { return readUnit(reader, &list); }

// Sets the current standard conditions; a temperature or pressure that is not positive (unset
// included) becomes 60 F or 1 atm. Recomputes the standard molar volume and the nine units that
// follow it (sm3 and its ratios); field units (scf, ...) stay at 60 F and 1 atm.
void setStandardConditions(Quantity temperature, Quantity pressure);

// Moves gauge 0 to an absolute pressure. A new zero rewrites the offset of every gauge unit and
// writes a NOTE on the writer's console and output file; an unset or unchanged zero only takes
// the unit.
void setGaugeZero(Writer& writer, Quantity zero);
// Gauge 0 back to 1 atm.
void resetGaugeZero(Writer& writer);

// A value as the reports write it: six significant digits, shortest form.
std::string formatShown(double shown);
