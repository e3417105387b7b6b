// Conversions, display tolerance, reading values with their units, standard conditions and the
// gauge zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "input/InputHarness.h"
#include "input/Reader.h"

namespace {

using inputtest::Input;

// The settings are program-wide: every test leaves them as it found them.
class UnitsTest : public ::testing::Test {
protected:
  void TearDown() override {
    setStandardConditions(Quantity{}, Quantity{});
    ErrorCounts counts;
    Writer silent(&counts, nullptr, nullptr);
    resetGaugeZero(silent);
  }
  static Units& unit(const char* name) { return *unitNamed(name); }
};

TEST_F(UnitsTest, TypedValuesConvertToInternalUnits) {
  struct Case {
    const char* unit;
    double typed;
    double internal;
  };
  const Case cases[] = {
      {"F", 100.0, 310.9277777777778},       {"C", 25.0, 298.15},
      {"psig", 0.0, 101325.0},               {"psia", 1000.0, 6894757.293168361},
      {"d", 1.0, 86400.0},                   {"R", 491.67, 273.15},
      {"bar", 1000.0, 99999999.99999999},    {"g/cm3", 0.999024, 999.024},
      {"lbmol", 1.0, 0.45359237},            {"%", 50.0, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(unit(c.unit).toInternal(c.typed), c.internal) << c.unit;
    EXPECT_NEAR(unit(c.unit).toShown(c.internal), c.typed, 1e-12 * std::fabs(c.typed) + 1e-13)
        << c.unit;
  }
}

TEST_F(UnitsTest, RoundingResidueOfAnOffsetShowsAsZero) {
  // One unit in the last place above 0 F.
  const double t = 255.37222222222226;
  EXPECT_EQ(t * 1.8 - 459.67, 5.684341886080802e-14);
  EXPECT_DOUBLE_EQ(unit("F").tolerance, 2.041344870917783e-13);
  EXPECT_EQ(unit("F").toShown(t), 0.0);
  EXPECT_EQ(unit("K").toShown(t), t);
  EXPECT_EQ(unit("C").toShown(273.15), 0.0);
  // Markers never convert, so no infinity can reach a report.
  for (double marker : {-DBL_MAX, DBL_MAX}) {
    EXPECT_EQ(unit("F").toShown(marker), marker);
    EXPECT_EQ(unit("psig").toInternal(marker), marker);
  }
}

TEST_F(UnitsTest, StartupConstants) {
  EXPECT_EQ(SolverLimits::relativeTolerance, std::ldexp(1.0, -26));
  EXPECT_EQ(SolverLimits::maxPressure, 10132500000.0);
  EXPECT_DOUBLE_EQ(SolverLimits::minPressure, 1.01325e-08);
  EXPECT_EQ(SolverLimits::referencePressure, 99999999.99999999);
  EXPECT_DOUBLE_EQ(SolverLimits::logMaxPressure, 23.039013916466736);
  EXPECT_DOUBLE_EQ(SolverLimits::logMinPressure, -18.407517757426085);
  EXPECT_EQ(SolverLimits::normalisationTolerance, 5e-07);
  EXPECT_EQ(SolverLimits::ratioLimit, 5.0);

  EXPECT_EQ(StandardConditions::waterDensity.value, 999.024);
  EXPECT_STREQ(StandardConditions::waterDensity.unit->name(), "g/cm3");
  EXPECT_EQ(StandardConditions::referenceTemperature.value, 288.7055555555556);
  EXPECT_STREQ(StandardConditions::referenceTemperature.unit->name(), "F");
  EXPECT_EQ(StandardConditions::referencePressure.value, 101325.0);
  EXPECT_STREQ(StandardConditions::referencePressure.unit->name(), "atm");
  EXPECT_EQ(StandardConditions::gaugeZero.value, 101325.0);
  EXPECT_DOUBLE_EQ(standardMolarVolume, 23.690417461829064);
  EXPECT_DOUBLE_EQ(standardMolarVolume * inverseStandardMolarVolume, 1.0);
}

TEST_F(UnitsTest, StandardConditionsMoveOnlyTheStandardVolumeUnits) {
  Quantity t{unit("C").toInternal(15.0), &unit("C")};
  Quantity p{101325.0, &unit("atm")};
  setStandardConditions(t, p);
  const double v = 288.15 * gasConstant / 101325.0;
  EXPECT_EQ(v, 23.644830036228534);
  EXPECT_EQ(standardMolarVolume, v);
  struct Case {
    const char* unit;
    double factor;
  };
  const Case cases[] = {
      {"sm3", v},           {"sm3/m3", v},          {"sm3/cm3", v * 1e-6},
      {"sm3/dm3", v / 1e3}, {"sm3/l", v / 1e3},     {"m3/sm3", 1 / v},
      {"cm3/sm3", 1e6 / v}, {"dm3/sm3", 1e3 / v},   {"l/sm3", 1e3 / v},
      // Field units stay at 60 F and 1 atm, and ratios of standard volumes are pure numbers.
      {"scf", 836.619197157427}, {"Mscf/bbl", 0.13301182304089443},
      {"ft3/scf", 0.04221115991777011}, {"sm3/stm3", 1.0}, {"rm3/sm3", 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(unit(c.unit).factor, c.factor) << c.unit;
  EXPECT_EQ(StandardConditions::temperature.unit, &unit("C"));
  EXPECT_EQ(StandardConditions::temperature.value, 288.15);

  // Unset or non-positive values fall back to 60 F and 1 atm in those units.
  for (double bad : {Quantity::unset, 0.0, -5.0}) {
    setStandardConditions(Quantity{bad, &unit("C")}, Quantity{bad, &unit("bar")});
    EXPECT_EQ(StandardConditions::temperature.value, 288.7055555555556);
    EXPECT_STREQ(StandardConditions::temperature.unit->name(), "F");
    EXPECT_EQ(StandardConditions::pressure.value, 101325.0);
    EXPECT_STREQ(StandardConditions::pressure.unit->name(), "atm");
    // Recomputed, so it may differ from the start-up value in the last bits.
    EXPECT_DOUBLE_EQ(standardMolarVolume, 23.690417461829064);
    EXPECT_DOUBLE_EQ(unit("cm3/sm3").factor, 42211.15991777011);
  }
}

TEST_F(UnitsTest, GaugeZeroMovesEveryGaugeUnitAndSaysSo) {
  Input input("");
  Quantity twoAtm{202650.0, &unit("atm")};
  setGaugeZero(input.writer, twoAtm);
  EXPECT_EQ(unit("atmg").toShown(202650.0), 0.0);
  EXPECT_DOUBLE_EQ(unit("psig").toInternal(0.0), 202650.0);
  EXPECT_DOUBLE_EQ(unit("barg").toInternal(1.0), 302650.0);
  // Absolute units do not move.
  EXPECT_EQ(unit("psia").offset, 0.0);
  EXPECT_EQ(input.consoleText.str(), input.outputText.str());
  EXPECT_EQ(input.outputText.str(),
            "\n======  NOTE: Zero gauge pressure reset from 1 to 2 atm  ======\n");

  // The same zero again: no note; no unit keeps the one in force.
  input.outputText.str("");
  setGaugeZero(input.writer, Quantity{202650.0, nullptr});
  EXPECT_EQ(input.outputText.str(), "");
  setGaugeZero(input.writer, Quantity{100000.0, nullptr});
  EXPECT_EQ(input.outputText.str(),
            "\n======  NOTE: Zero gauge pressure reset from 2 to 0.986923 atm  ======\n");
  // An unset zero only takes the unit.
  input.outputText.str("");
  setGaugeZero(input.writer, Quantity{Quantity::unset, &unit("bar")});
  EXPECT_EQ(StandardConditions::gaugeZero.value, 100000.0);
  EXPECT_EQ(StandardConditions::gaugeZero.unit, &unit("bar"));
  EXPECT_EQ(input.outputText.str(), "");

  resetGaugeZero(input.writer);
  EXPECT_EQ(StandardConditions::gaugeZero.value, 101325.0);
  EXPECT_STREQ(StandardConditions::gaugeZero.unit->name(), "atm");
  EXPECT_DOUBLE_EQ(unit("psig").offset, -14.695948775513449);
}

// A value and its unit, in either order, from any of the lists; the index of the list is the
// kind read.
TEST_F(UnitsTest, ReadQuantityTakesNumberAndUnitInEitherOrder) {
  const std::string kinds[] = {"temperature", "pressure"};
  const UnitList* lists[] = {&temperatureUnits, &pressureUnits};
  Input input("100 F psig 0 3000 PSIA\n  celsius 25");
  Quantity q;
  EXPECT_EQ(readQuantity(q, *input.reader, kinds, lists, 2, 0), 0);
  EXPECT_DOUBLE_EQ(q.value, 310.9277777777778);
  EXPECT_EQ(q.unit, &unit("F"));
  EXPECT_EQ(readQuantity(q, *input.reader, kinds, lists, 2, 0), 1);
  EXPECT_EQ(q.value, 101325.0);
  EXPECT_EQ(q.unit, &unit("psig"));
  EXPECT_EQ(readQuantity(q, *input.reader, kinds, lists, 2, 0), 1);
  EXPECT_DOUBLE_EQ(q.value, 20684271.879505083);
  EXPECT_EQ(readQuantity(q, *input.reader, kinds, lists, 2, 1), 0);
  EXPECT_DOUBLE_EQ(q.value, 298.15);
  EXPECT_EQ(readQuantity(q, *input.reader, kinds, lists, 2, 0), -1);
  EXPECT_FALSE(q.isSet());
  EXPECT_EQ(q.unit, nullptr);
  EXPECT_EQ(input.counts.errors, 0);
}

// An absolute temperature above 0 K but below 1e-50 K is beyond the input range, as a value
// beyond 9.48e153 is: 1e-320 K once ran a flash that printed NaN Z-factors, where 0 K is refused
// by the calculation. Zero and negative temperatures stay the calculation's to refuse, tiny
// pressures are no temperatures, and a temperature difference may be as small as it likes.
TEST_F(UnitsTest, TinyAbsoluteTemperaturesAreTooSmall) {
  struct Case {
    const char* text;
    const UnitList* list;
    bool refused;
    const char* shown;  // the value in the error, when refused
  };
  const Case cases[] = {
      {"1e-320 K", &temperatureUnits, true, "1e-320 K"},
      {"1e-300 K", &temperatureUnits, true, "1e-300 K"},
      {"9.9e-51 K", &temperatureUnits, true, "9.9e-51 K"},
      {"1e-320 R", &temperatureUnits, true, "1e-320 R"},
      {"-273.15 C", &temperatureUnits, false, ""},
      {"1e-50 K", &temperatureUnits, false, ""},
      {"0 K", &temperatureUnits, false, ""},
      {"-5 K", &temperatureUnits, false, ""},
      {"1e-320 Pa", &pressureUnits, false, ""},
      {"1e155 K", &temperatureUnits, true, "1e+155 K"},
  };
  for (const Case& c : cases) {
    Input input(c.text);
    Quantity q;
    bool refused = !c.refused;
    const std::string kind = "temperature";
    EXPECT_EQ(readQuantity(q, *input.reader, &kind, &c.list, 1, 0, &refused), 0) << c.text;
    EXPECT_EQ(refused, c.refused) << c.text;
    EXPECT_EQ(q.isSet(), !c.refused) << c.text;
    EXPECT_EQ(input.counts.errors, c.refused ? 1 : 0) << c.text;
    if (!c.refused) continue;
    const std::string text = input.outputText.str();
    const bool large = std::string(c.text) == "1e155 K";
    EXPECT_NE(text.find(large ? "ERROR: Input value too large" : "ERROR: Input value too small"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("The input value ") + c.shown +
                        " is beyond the range of the program's internal\nunits and was not used."),
              std::string::npos)
        << text;
  }
  EXPECT_EQ(inputRangeExcess(1e-320, false), 0);
  EXPECT_EQ(inputRangeExcess(1e-320, true), -1);
  EXPECT_EQ(inputRangeExcess(smallestAbsoluteTemperature, true), 0);
  EXPECT_EQ(inputRangeExcess(-1e300, false), -1);
  EXPECT_EQ(inputRangeExcess(1e300, true), 1);
}

TEST_F(UnitsTest, ReadQuantityLeavesOtherWordsForTheNextReader) {
  Input input("FLASH 100 F FOO");
  Quantity q;
  EXPECT_EQ(readQuantity(q, *input.reader, "temperature", temperatureUnits), -1);
  EXPECT_EQ(input.nextWord(), "FLASH");
  EXPECT_EQ(readQuantity(q, *input.reader, "temperature", temperatureUnits), 0);
  EXPECT_EQ(input.nextWord(), "FOO");

  // A unit with no number after it keeps the unit and leaves the value unset.
  Input unitOnly("psia\nEND");
  EXPECT_EQ(readQuantity(q, *unitOnly.reader, "pressure", pressureUnits), 0);
  EXPECT_FALSE(q.isSet());
  EXPECT_EQ(q.unit, &unit("psia"));
  EXPECT_EQ(unitOnly.nextWord(), "END");
}

// A bare number takes the default unit of the default kind with an ERROR that names the place;
// the plain fraction is assumed silently.
TEST_F(UnitsTest, MissingUnitIsAnErrorAndTheDefaultUnitIsAssumed) {
  struct Case {
    const UnitList* list;
    const char* kind;
    const char* assumed;
  };
  const Case cases[] = {
      {&temperatureUnits, "temperature", "C"},
      {&pressureUnits, "pressure", "bar"},
      {&timeUnits, "time", "d"},
      {&densityUnits, "density", "g/cm3"},
  };
  for (const Case& c : cases) {
    Input input("STP 12\nFLASH");
    input.nextWord();
    Quantity q;
    EXPECT_EQ(readQuantity(q, *input.reader, c.kind, *c.list), 0);
    EXPECT_EQ(q.unit, &unit(c.assumed));
    EXPECT_EQ(q.value, unit(c.assumed).toInternal(12.0));
    EXPECT_EQ(input.counts.errors, 1);
    const std::string expected = std::string("\n######  ERROR: No ") + c.kind +
                                 " units specified  ######\n"
                                 "Problem detected at column 5 of line 1 of the standard input.\n"
                                 "Most recent line: \"STP 12\".\n"
                                 "To allow further input, units of \"" + c.assumed +
                                 "\" will be assumed.\n";
    EXPECT_EQ(input.outputText.str(), expected);
    // The unit is looked for on the number's line only: the next command is not taken.
    EXPECT_EQ(input.nextWord(), "FLASH");
  }

  Input fraction("0.25");
  Quantity q;
  EXPECT_EQ(readQuantity(q, *fraction.reader, "fraction", fractionUnits), 0);
  EXPECT_EQ(q.value, 0.25);
  EXPECT_EQ(q.unit, &unit(""));
  EXPECT_EQ(fraction.counts.errors, 0);

  // With two kinds the default kind decides, clamped to the lists given.
  const std::string kinds[] = {"temperature", "pressure"};
  const UnitList* lists[] = {&temperatureUnits, &pressureUnits};
  Input second("7");
  EXPECT_EQ(readQuantity(q, *second.reader, kinds, lists, 2, 5), 1);
  EXPECT_EQ(q.unit, &unit("bar"));
  EXPECT_EQ(readQuantity(q, *second.reader, kinds, lists, 0, 0), -1);
}

TEST_F(UnitsTest, ReadUnitTakesOneWordOfTheCurrentLine) {
  Input input("P psia FOO\nbar");
  EXPECT_EQ(input.nextWord(), "P");
  EXPECT_EQ(readUnit(*input.reader, &pressureUnits), &unit("psia"));
  EXPECT_EQ(readUnit(*input.reader, &pressureUnits), nullptr);
  EXPECT_EQ(readUnit(*input.reader, &fractionUnits), &unit(""));
  EXPECT_EQ(input.nextWord(), "FOO");
  EXPECT_EQ(readUnit(*input.reader, &pressureUnits), nullptr);
  EXPECT_EQ(readUnit(*input.reader, nullptr), nullptr);
  EXPECT_EQ(input.nextWord(), "bar");
}

}  // namespace
