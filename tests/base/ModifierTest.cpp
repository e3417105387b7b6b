/*
 * Tests Modifier, which changes a target double by a verb (replace, multiply, divide, increase,
 * decrease) and a value, optionally in units or taken from a Fitter variable. The tests walk the
 * order the code uses: construct from a verb word, readValue from an input Deck, then operate on a
 * target, with apply or reportUndefined writing the matching box to a Writer. An undefined number
 * is marked by -DBL_MAX on both sides. operate returns false and leaves the target as it was when
 * a result would be undefined or out of the input range.
 */
#include "base/Modifier.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "input/InputHarness.h"
#include "input/Reader.h"

namespace {

// The undefined marker, the most negative double; it is compared exactly, never within a
// tolerance.
constexpr double unset = -DBL_MAX;

// A Fitter whose evaluate does nothing, so a test can hold variables without fitting anything.
class NoResiduals : public Fitter {
public:
    void evaluate(Writer&, ErrorList&, int) override {}
};

using Deck = inputtest::Input;

// Looks up a unit by display name and records a failure when none is found, still returning the
// null so the caller's check fails too.
Units* unit(const char* name) {
    Units* u = unitNamed(name);
    EXPECT_NE(u, nullptr) << name;
    return u;
}

// REPLACE converts with the unit's offset: 10 F becomes (10 + 459.67) / 1.8 = 260.93 K. INCR and
// DECR use the factor only, so 10 F adds 5.556 K. An undefined target stays undefined and succeeds
// only when the operation would keep any value, as with MUL by 1, DIV by 1 or INCR by 0. MUL by 0
// defines it as 0. The range cases show the limit is inclusive: half of largestInputMagnitude
// times 2 is accepted, while REP by 1e200 is refused.
TEST(ModifierVerbs, OperationsOnSetAndUnsetTargets) {
    struct Case {
        const char* verb;
        const char* unitName;  // nullptr: none
        double target, value;
        bool ok;
        double result;
    };
    const double kelvin = 300.0;
    const Case cases[] = {
        {"REP", nullptr, 5.0, 7.0, true, 7.0},
        {"REP", nullptr, 5.0, unset, true, unset},
        {"REPLACE", "F", kelvin, 10.0, true, (10.0 + 459.67) / 1.8},
        {"rep", "C", unset, 25.0, true, 298.15},
        {"MUL", nullptr, 4.0, 2.5, true, 10.0},
        {"MUL", nullptr, unset, 1.0, true, unset},
        {"MUL", nullptr, unset, 2.0, false, unset},
        {"MUL", nullptr, unset, 0.0, true, 0.0},
        {"DIV", nullptr, 9.0, 3.0, true, 3.0},
        {"DIV", nullptr, 9.0, 0.0, false, 9.0},
        {"DIV", nullptr, unset, 1.0, true, unset},
        {"DIVIDE", nullptr, unset, 2.0, false, unset},
        {"INCR", nullptr, 1.0, 0.5, true, 1.5},
        {"INCREASE", "F", kelvin, 10.0, true, kelvin + 10.0 / 1.8},
        {"INCR", "C", kelvin, 10.0, true, kelvin + 10.0},
        {"INCR", nullptr, unset, 0.0, true, unset},
        {"INCR", nullptr, unset, 1.0, false, unset},
        {"DECR", "F", kelvin, 18.0, true, kelvin - 10.0},
        {"DECREASE", nullptr, unset, 3.0, false, unset},
        {"CHUEH", nullptr, 1.0, 1.0, false, 1.0},
        // A result beyond the range a typed value may have is refused, and the target stays.
        {"MUL", nullptr, kelvin, 1e306, false, kelvin},
        {"MUL", nullptr, -kelvin, 1e306, false, -kelvin},
        {"DIV", nullptr, 1e100, 1e-100, false, 1e100},
        {"REP", nullptr, 5.0, 1e200, false, 5.0},
        {"INCR", nullptr, largestInputMagnitude, largestInputMagnitude, false,
         largestInputMagnitude},
        {"MUL", nullptr, largestInputMagnitude / 2, 2.0, true, largestInputMagnitude},
    };
    NoResiduals fitter;
    for (const Case& c : cases) {
        // The trace names the verb, target and value of whichever case fails.
        SCOPED_TRACE(testing::Message() << c.verb << " " << c.target << " by " << c.value);
        Modifier m(&fitter, c.verb);
        if (c.unitName) m.unit = unit(c.unitName);
        m.value = c.value;
        double t = c.target;
        EXPECT_EQ(m.operate(t), c.ok);
        // The undefined marker must come back bit for bit.
        if (c.result == unset) {
            EXPECT_EQ(t, unset);
        } else {
            // The tolerance is relative, so a result of 0 must match exactly.
            EXPECT_NEAR(t, c.result, 1e-12 * std::fabs(c.result));
        }
    }
}

// A verb is matched by a prefix in any case ("REPL", "mult", "decr"). It sets the two verb
// phrases, each ending in a space, and an identity value: 0 for replace, increase and decrease, 1
// for multiply and divide. It also sets whether units are needed, 0 only for the two factor verbs.
// An unknown word is quoted as typed, takes "-ing" with a capital first letter, and defaults like
// replace.
TEST(ModifierVerbs, WordsDefaultsAndFallback) {
    struct Case { const char* verb; const char* infinitive; const char* participle; double value; int units; };
    const Case cases[] = {
        {"REPL", "replace ", "Replacing ", 0.0, 1},   {"mult", "multiply ", "Multiplying ", 1.0, 0},
        {"DIV", "divide ", "Dividing ", 1.0, 0},      {"INCR", "increase ", "Increasing ", 0.0, 1},
        {"decr", "decrease ", "Decreasing ", 0.0, 1}, {"chu", "\"chu\" ", "\"Chu\"-ing ", 0.0, 1},
    };
    for (const Case& c : cases) {
        Modifier m(nullptr, c.verb);
        EXPECT_EQ(m.infinitive, c.infinitive);
        EXPECT_EQ(m.participle, c.participle);
        EXPECT_EQ(m.value, c.value) << c.verb;
        EXPECT_EQ(m.needsUnits, c.units) << c.verb;
        EXPECT_EQ(m.variableIndex, -1);
    }
}

// readValue takes a number, an optional "BY", or a variable name in any case. "shift" finds SHIFT
// at index 0, and effectiveValue then returns that variable's 0.25. Under MUL no unit is read even
// though a unit list is passed.
TEST(ModifierReading, NumbersVariablesAndBy) {
    NoResiduals fitter;
    fitter.addVariable("SHIFT", 0.25, 0.0, 1.0);
    struct Case { const char* text; int index; double value; const char* next; };
    const Case cases[] = {
        {"2.5 NEXT", -1, 2.5, "NEXT"},
        {"BY 3 NEXT", -1, 3.0, "NEXT"},
        {"shift NEXT", 0, 0.25, "NEXT"},
        {"by SHIFT NEXT", 0, 0.25, "NEXT"},
        {"2 F", -1, 2.0, "F"},  // a factor takes no unit: the word is left for what follows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Deck deck(c.text);
        Modifier m(&fitter, "MUL");
        // The unit list is for temperature while the target is named pressure; the reading cases
        // only need the list.
        m.readValue(*deck.reader, "pressure", &temperatureUnits);
        EXPECT_EQ(m.variableIndex, c.index);
        EXPECT_EQ(m.effectiveValue(), c.value);
        EXPECT_EQ(m.unit, nullptr);
        EXPECT_EQ(deck.nextWord(), c.next);
        EXPECT_EQ(deck.counts.errors, 0);
    }
}

TEST(ModifierReading, UnitsOfVerbsThatNeedThem) {
    NoResiduals fitter;
    {
        // A verb that needs units consumes the unit word "F" after the number and leaves NEXT for
        // what follows.
        Deck deck("10 F NEXT");
        Modifier m(&fitter, "INCR");
        m.readValue(*deck.reader, "temperature", &temperatureUnits);
        EXPECT_EQ(m.unit, unit("F"));
        EXPECT_EQ(deck.nextWord(), "NEXT");
        EXPECT_EQ(deck.counts.errors, 0);
    }
    {
        // The value ends its line, so no unit follows it. readValue falls back to the list's
        // default unit and reports one input error explaining the assumption.
        Deck deck("10\nNEXT");
        Modifier m(&fitter, "REP");
        m.readValue(*deck.reader, "temperature", &temperatureUnits);
        EXPECT_EQ(m.unit, temperatureUnits.defaultUnit());
        EXPECT_EQ(deck.counts.errors, 1);
        std::string text = deck.outputText.str();
        EXPECT_NE(text.find("ERROR: Cannot replace temperature by 10 without valid units  #"),
                  std::string::npos) << text;
        EXPECT_NE(text.find(std::string("To allow further input, units of \"") +
                            temperatureUnits.defaultUnit()->name() + "\" will be assumed."),
                  std::string::npos) << text;
    }
}

// A temperature multiplied or divided below 1e-50 K, or replaced by a value there, is beyond the
// input range: the target keeps its value, as for a result beyond 9.48e153. A pressure may go
// that low, and so may a temperature difference. MULT TEMP BY 1e-320 once flashed at 3e-318 K
// and printed NaN densities.
TEST(ModifierReading, TinyTemperatureResultsAreOutOfRange) {
    // A temperature product or quotient below 1e-50 K keeps the target: 300 × 1e-320 and 300 /
    // 1e300 are refused, while 300 × 1e-40 = 3e-38 is kept. Under pressure units the same 1e-320
    // product stands. REP 1e-320 K is refused already while reading, as one input error. DECR by
    // 1e-320 K is a difference and is allowed; in doubles 300 - 1e-320 equals 300.
    NoResiduals fitter;
    struct Case {
        const char* verb;
        const char* value;
        const UnitList* units;
        double target;
        double expected;  // the target afterwards
        int errors;       // input errors of the value itself
    };
    const Case cases[] = {
        {"MULT", "1e-320", &temperatureUnits, 300.0, 300.0, 0},
        {"DIV", "1e300", &temperatureUnits, 300.0, 300.0, 0},
        {"MULT", "1e-320", &pressureUnits, 300.0, 300.0 * 1e-320, 0},
        {"MULT", "1e-40", &temperatureUnits, 300.0, 300.0 * 1e-40, 0},
        {"REP", "1e-320 K", &temperatureUnits, 300.0, 300.0, 1},
        {"DECR", "1e-320 K", &temperatureUnits, 300.0, 300.0 - 1e-320, 0},
    };
    for (const Case& c : cases) {
        Deck deck(c.value);
        Modifier m(&fitter, c.verb);
        m.readValue(*deck.reader, "temperature", c.units);
        EXPECT_EQ(deck.counts.errors, c.errors) << c.verb << " " << c.value;
        double target = c.target;
        // Only the target is compared afterwards, so operate's result is not checked here.
        m.operate(target);
        EXPECT_EQ(target, c.expected) << c.verb << " " << c.value;
    }
}

// A word that is neither a number nor a known variable is one input error at its column and line,
// and variableIndex stays -1. A null unit list is accepted here.
TEST(ModifierReading, UnknownVariableIsAnInputError) {
    NoResiduals fitter;
    fitter.addVariable("A", 1.0, 1.0, 1.0);
    Deck deck("LATER");
    Modifier m(&fitter, "REP");
    m.readValue(*deck.reader, "pressure", nullptr);
    EXPECT_EQ(m.variableIndex, -1);
    EXPECT_EQ(deck.counts.errors, 1);
    std::string text = deck.outputText.str();
    EXPECT_NE(text.find("\"LATER\" not recognized as a variable"), std::string::npos) << text;
    EXPECT_NE(text.find("Problem detected at column 1 of line 1"), std::string::npos) << text;
}

// apply writes an UPDATE box with the participle, target, value and unit name. For a variable it
// prints the variable's current value, 0.5, with a 1-based number and the variable's name.
TEST(ModifierReports, UpdateAndFailureBoxes) {
    NoResiduals fitter;
    fitter.addVariable("X", 0.5, 0.0, 1.0);
    Deck deck("");
    {
        Modifier m(&fitter, "INCR");
        m.target = "temperature";
        m.value = 10.0;
        m.unit = unit("F");
        m.apply(deck.writer);
        Modifier byVariable(&fitter, "REP");
        byVariable.target = "pressure";
        // Index 0 is shown as "variable 1".
        byVariable.variableIndex = 0;
        byVariable.variableName = "X";
        byVariable.apply(deck.writer);
        std::string text = deck.outputText.str();
        EXPECT_NE(text.find("******  UPDATE: Increasing temperature by 10 F  ******"),
                  std::string::npos) << text;
        EXPECT_NE(text.find("UPDATE: Replacing pressure by 0.5 (variable 1, X)  ******"),
                  std::string::npos) << text;
    }
    // The reason depends on the failure: an undefined target gives "initial value was undefined".
    // A zero divisor or an unknown verb gives "result would have been undefined". A product beyond
    // range, here 5e6 × 1e306, gives the range message. Only that last case sets a defined target.
    struct Case {
        const char* verb;
        double value;
        const char* first;
        const char* reason;
        double target = unset;
    };
    const Case cases[] = {
        {"MUL", 2.0, "Could not multiply pressure by 2.", "The initial value was undefined."},
        {"DIV", 0.0, "Could not divide pressure by 0.", "The result would have been undefined."},
        {"BOGUS", 1.0, "Could not \"BOGUS\" pressure by 1.", "The result would have been undefined."},
        {"MUL", 1e306, "Could not multiply pressure by 1e+306.",
         "The result would have been beyond the range of the program's internal units.", 5e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        // The output is cleared and the warning count noted on each pass, so each check sees only
        // this case's box.
        deck.outputText.str("");
        int warnings = deck.counts.warnings;
        Modifier m(&fitter, c.verb);
        m.target = "pressure";
        m.value = c.value;
        double t = c.target;
        EXPECT_FALSE(m.operate(t));
        // At level 1 the report is a WARNING box, counted as one warning, with the given location
        // line and the reason each on its own line.
        m.reportUndefined(deck.writer, "Problem for keyword \"MUL\" (line 3, column 1).", 1);
        EXPECT_EQ(deck.counts.warnings, warnings + 1);
        std::string text = deck.outputText.str();
        std::string first = c.first;
        first.pop_back();  // the banner line drops the period
        EXPECT_NE(text.find("WARNING: " + first), std::string::npos) << text;
        EXPECT_NE(text.find("Problem for keyword \"MUL\" (line 3, column 1).\n"), std::string::npos);
        EXPECT_NE(text.find(std::string(c.reason) + "\n"), std::string::npos) << text;
    }
    // A writer that is quieter than the level shows nothing and counts nothing.
    deck.writer.messageLevel = 2;
    Modifier m(&fitter, "MUL");
    m.value = 2.0;
    m.reportUndefined(deck.writer, "", 1);
    // The total still equals one warning per case, so the last report added nothing.
    EXPECT_EQ(deck.counts.warnings, static_cast<int>(std::size(cases)));
}

}  // namespace
