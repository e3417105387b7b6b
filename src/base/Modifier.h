#pragma once
// One change of one numeric model parameter by a verb (replace, multiply, divide, increase,
// decrease) and a value that is either a number typed in the input or the current value of a
// regression variable. A modifier is made while its command is read and applied every time the
// command executes, so under regression it carries each evaluation's variable value into the
// model. Subclasses own the target: they read their own arguments, end with readValue, and in
// apply() call the base version (which announces the change) and then operate() on the target.

#include <string>

class Fitter;
class Reader;
class UnitList;
class Units;
class Writer;

class Modifier {
public:
    // A verb: changes target (internal units) by value; false when the result is undefined.
    using Operation = bool (Modifier::*)(double& target, double value) const;

    // The verb is the first of REP&, MUL&, DIV&, INCR&, DECR& matching the word; any other word
    // gives an operation that always fails.
    Modifier(Fitter* fitter, const std::string& verb);
    virtual ~Modifier();
    Modifier(const Modifier&) = default;
    Modifier& operator=(const Modifier&) = default;

    // Reads "[BY] number" or "[BY] variable-name" and, for verbs that need one, a unit of the
    // list (none is read with a null list). Input errors are ERROR boxes through the reader.
    void readValue(Reader& reader, const std::string& targetText, const UnitList* units);

    // Announces the change in an UPDATE box on the standard output file.
    virtual void apply(Writer& writer);
    // Reports a failed operation, choosing the reason from the verb and the value.
    virtual void reportUndefinedFor(Writer& writer, const std::string& detail,
                                    const std::string& targetText, int level);
    virtual void reportUndefined(Writer& writer, const std::string& detail, int level);
    // "Could not <verb><target> by <value>." with the detail and reason, as a box of the level
    // (3 FATAL ERROR, 2 ERROR, 1 WARNING, 0 NOTE).
    virtual void reportFailureFor(Writer& writer, const std::string& reason,
                                  const std::string& detail, const std::string& targetText,
                                  int level);
    virtual void reportFailure(Writer& writer, const std::string& reason,
                               const std::string& detail, int level);

    // The number typed, or the regression variable's current value.
    double effectiveValue() const;
    // Applies the verb with the effective value to a target in internal units. False, with the
    // target as it was, when the result is undefined or beyond the range of values the input may
    // give (inputRangeExcess): a temperature multiplied into the hundreds of digits once ran as
    // "inf K", and one multiplied by 1e-320 as NaN densities.
    bool operate(double& targetValue) const;

    bool replaceValue(double& t, double v) const;
    bool multiplyValue(double& t, double v) const;
    bool divideValue(double& t, double v) const;
    bool increaseValue(double& t, double v) const;
    bool decreaseValue(double& t, double v) const;
    bool failValue(double& t, double v) const;

    Fitter* fitter;                // owner of the regression variables; not owned
    std::string infinitive;        // "replace " ...
    std::string participle;        // "Replacing " ...
    Operation operation;
    std::string target;            // what is changed, as messages name it
    std::string variableName;      // the regression variable (or the value as text)
    const Units* unit = nullptr;   // the unit the value was given in; null: none
    double value = 0.0;            // as typed, not converted
    int variableIndex = -1;        // -1: the value is a number
    int needsUnits = 1;            // 0 for factors (multiply, divide)
    const UnitList* targetUnits = nullptr;  // the target's units; null: none

private:
    mutable bool resultOutOfRange = false;  // the last operate() failed for that reason
};
