/*
 * Turns a verb word and a value into one change of a numeric target, with messages for each stage.
 * The constructor picks the verb's texts, starting value and operation from the verb table.
 * readValue then parses the value or a regression variable and its unit. operate applies the
 * operation to a copy of the target and keeps the result only if it is defined and in range. apply
 * and the report functions word the outcome from the same infinitive, participle, value and unit.
 */
#include "base/Modifier.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "input/Keyword.h"
#include "input/Reader.h"

namespace {

// Marks an undefined value: each operation checks target and value against it before doing
// arithmetic.
constexpr double unsetValue = -DBL_MAX;

struct Verb {
    const char* keyword;
    const char* infinitive;
    const char* participle;
    double initialValue;
    int needsUnits;
    Modifier::Operation operation;
};

// Searched in order and the first keyword match wins; needsUnits is 1 only for replace, increase
// and decrease, since factors carry no unit.
const Verb verbs[] = {
    {"REP&", "replace ", "Replacing ", 0.0, 1, &Modifier::replaceValue},
    {"MUL&", "multiply ", "Multiplying ", 1.0, 0, &Modifier::multiplyValue},
    {"DIV&", "divide ", "Dividing ", 1.0, 0, &Modifier::divideValue},
    {"INCR&", "increase ", "Increasing ", 0.0, 1, &Modifier::increaseValue},
    {"DECR&", "decrease ", "Decreasing ", 0.0, 1, &Modifier::decreaseValue},
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The unit's name after a blank, nothing for a unit without a name.
std::string unitSuffix(const Units* unit) {
    if (!unit || !*unit->name()) return "";
    return std::string(" ") + unit->name();
}

}  // namespace

Modifier::Modifier(Fitter* regression, const std::string& verb)
    : fitter(regression), operation(&Modifier::failValue) {
    for (const Verb& v : verbs) {
        if (keywordCompare(v.keyword, verb) != 0) continue;
        infinitive = v.infinitive;
        participle = v.participle;
        value = v.initialValue;
        needsUnits = v.needsUnits;
        operation = v.operation;
        return;
    }
    // An unknown verb keeps failValue, and its texts quote the word as typed: "frob" gives
    // "\"frob\" " and "\"Frob\"-ing ".
    std::string capitalised = verb;
    if (!capitalised.empty())
        capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    infinitive = quoted(verb) + " ";
    participle = quoted(capitalised) + "-ing ";
}

Modifier::~Modifier() = default;

double Modifier::effectiveValue() const {
    // Falls back to the typed value when there is no variable, no fitter, or the index is past the
    // fitter's variables.
    if (variableIndex < 0 || !fitter || variableIndex >= fitter->variableCount()) return value;
    return fitter->value(variableIndex);
}

void Modifier::readValue(Reader& reader, const std::string& targetText, const UnitList* units) {
    target = targetText;
    // Accepts "number", "BY number", "word" or "BY word"; in the word cases the word is taken as a
    // variable name. valueColumn keeps the number's token start for range messages.
    bool isNumber = reader.readReal(value, -DBL_MAX, DBL_MAX) > 0;
    std::uint32_t valueColumn = isNumber ? reader.current().tokenStart : 0;
    if (!isNumber) {
        std::string word;
        reader.readWord(word);
        if (keywordCompare(word, "BY") == 0) {
            isNumber = reader.readReal(value, -DBL_MAX, DBL_MAX) > 0;
            if (isNumber) valueColumn = reader.current().tokenStart;
            if (!isNumber) {
                word.clear();
                reader.readWord(word);
            }
        }
        if (!isNumber) {
            variableName = word;
            variableIndex = fitter ? fitter->findVariable(variableName) : -1;
            if (variableIndex < 0)
                reader.reportProblemHere(quoted(variableName) + " not recognized as a variable.");
        }
    }
    // For a number, variableName holds its formatted text, so messages can name the value either
    // way.
    if (isNumber) variableName = formatShown(value);

    targetUnits = units;
    // Factors, and a missing unit list, return here without reading a unit and without the range
    // check below.
    if (!units || !needsUnits) return;
    if (Units* given = readUnit(reader, units)) {
        unit = given;
    } else {
        unit = units->defaultUnit();
        // A default unit without a name is assumed without an error box, and the range check below
        // is skipped.
        if (!unit || !*unit->name()) return;
        std::string location[3];
        int count = reader.describeLocation(location, 3, false, "Problem detected");
        std::vector<std::string> lines{"Cannot " + infinitive + target + " by " + variableName +
                                       " without valid units."};
        lines.insert(lines.end(), location, location + count);
        lines.push_back("To allow further input, units of " + quoted(unit->name()) +
                        " will be assumed.");
        reader.writeError(lines, Writer::boxWidth);
    }
    // A constant beyond the range of the program's internal units is refused where it stands,
    // and the operation can then only fail: it never reaches the target.
    if (isNumber && internalFromInput(reader, unit, value, valueColumn,
                                      operation != &Modifier::replaceValue) == Quantity::unset)
        operation = &Modifier::failValue;
}

bool Modifier::operate(double& targetValue) const {
    // Works on a copy, so the caller's target keeps its value on any failure. resultOutOfRange is
    // reset first so it describes only this call.
    double result = targetValue;
    resultOutOfRange = false;
    if (!(this->*operation)(result, effectiveValue())) return false;
    // An unset result is not range-checked. The temperature check is chosen by comparing the list
    // pointer with temperatureUnits.
    if (result != unsetValue && inputRangeExcess(result, targetUnits == &temperatureUnits) != 0) {
        resultOutOfRange = true;
        return false;
    }
    targetValue = result;
    return true;
}

void Modifier::apply(Writer& writer) {
    if (!writer.outputOnly.isActive()) return;
    std::string line = participle + target + " by " + formatShown(effectiveValue()) + unitSuffix(unit);
    // Variables are shown numbered from 1, so index 0 prints as "variable 1".
    if (variableIndex < 0)
        line += ".";
    else
        line += " (variable " + std::to_string(variableIndex + 1) + ", " + variableName + ").";
    // Width 1: as wide as the narrowest stream allows, so the text stays on the banner line.
    writer.outputOnly.writeMessageBox("UPDATE", &line, 1, 1, '*');
}

void Modifier::reportUndefinedFor(Writer& writer, const std::string& detail,
                                  const std::string& targetText, int level) {
    if (writer.messageLevel > level) return;
    // The reason uses resultOutOfRange from the last operate first, then a verb that cannot
    // succeed or a division by zero, and otherwise blames the target's initial value.
    bool undefinedResult = operation == &Modifier::failValue ||
                           (operation == &Modifier::divideValue && effectiveValue() == 0.0);
    reportFailureFor(writer,
                     resultOutOfRange ? "The result would have been beyond the range of the "
                                        "program's internal units."
                     : undefinedResult ? "The result would have been undefined."
                                       : "The initial value was undefined.",
                     detail, targetText, level);
}

void Modifier::reportUndefined(Writer& writer, const std::string& detail, int level) {
    reportUndefinedFor(writer, detail, target, level);
}

void Modifier::reportFailureFor(Writer& writer, const std::string& reason,
                                const std::string& detail, const std::string& targetText,
                                int level) {
    if (writer.messageLevel > level) return;
    std::vector<std::string> lines{"Could not " + infinitive + targetText + " by " +
                                   formatShown(effectiveValue()) + unitSuffix(unit) + "."};
    if (!detail.empty()) lines.push_back(detail);
    if (!reason.empty()) lines.push_back(reason);
    switch (level) {
    case 3: writer.writeFatalError(lines, Writer::boxWidth);
    case 2: writer.writeError(lines, Writer::boxWidth); break;
    case 1: writer.writeWarning(lines, Writer::boxWidth); break;
    default: writer.all.writeNote(lines, Writer::boxWidth); break;
    }
}

void Modifier::reportFailure(Writer& writer, const std::string& reason, const std::string& detail,
                             int level) {
    reportFailureFor(writer, reason, detail, target, level);
}

bool Modifier::replaceValue(double& t, double v) const {
    // An unset value makes the target unset; otherwise the value is converted through the unit,
    // offset included.
    if (v == unsetValue) t = unsetValue;
    else t = unit ? unit->toInternal(v) : v;
    return true;
}

bool Modifier::multiplyValue(double& t, double v) const {
    // For an unset target, a factor of 1 succeeds and leaves it unset, a factor of 0 falls through
    // and gives 0, and any other factor fails.
    if (t == unsetValue && v != 0.0) return v == 1.0;
    // An unset target times 0 is a plain 0, not -0.
    t = v == 0.0 ? 0.0 : t * v;
    return true;
}

bool Modifier::divideValue(double& t, double v) const {
    // An unset target or a zero divisor succeeds only when dividing by 1, and the target is left
    // unchanged; 5 divided by 0 returns false.
    if (t != unsetValue && v != 0.0) {
        t /= v;
        return true;
    }
    return v == 1.0;
}

bool Modifier::increaseValue(double& t, double v) const {
    // An unset target can only be increased by 0. A step of 10 in a unit with factor 2 adds 5
    // internal units.
    if (t == unsetValue) return v == 0.0;
    // A difference converts without the offset.
    t += unit ? v / unit->factor : v;
    return true;
}

bool Modifier::decreaseValue(double& t, double v) const {
    if (t == unsetValue) return v == 0.0;
    t -= unit ? v / unit->factor : v;
    return true;
}

// Used for unknown verbs and for constants refused in readValue.
bool Modifier::failValue(double&, double) const { return false; }
