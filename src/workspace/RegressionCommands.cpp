/*
 * Reads the VAR and verb commands, and prints the regression's variable table. VAR takes a name
 * and up to three reals and hands them to the owner's `addVariable`. A verb command stores the
 * verb as typed and then reads one target sub-keyword. `printVariableTable` picks a title by mode
 * and builds the columns from whether any variable is free.
 */
#include "workspace/RegressionCommands.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <string>

#include "base/StringUtils.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "report/RegVarHead.h"
#include "report/Table.h"

template <>
void UserCmd<EOSLab, RegVar_Data>::readArguments(Reader& reader, std::string&) {
    std::string name;
    // No name at all ends the command with nothing added.
    if (reader.readWord(name) <= 0) return;
    // A name given as empty ('') is no name a modifier could give.
    if (name.empty()) reader.reportProblemHere("Regression variable names cannot appear empty.");
    double numbers[3] = {0.0, 0.0, 0.0};
    int count;
    {
        LineBudget onThisLine(reader, 0);
        count = reader.readReals(numbers, 3, -DBL_MAX, DBL_MAX);
    }
    // A negative count is turned into its complement, so -3 becomes 2, and the numbers read so far
    // are still used.
    if (count < 0) count = ~count;
    // The numbers are read before this return even for an empty name, so they are not left for the
    // next keyword.
    if (name.empty()) return;
    // One number is a constant that modifiers can still name; two give the range from the
    // value to the second; three the range spanned by all of them.
    switch (count) {
    case 0: return;
    case 1: owner->addVariable(name, numbers[0], numbers[0], numbers[0]); return;
    // For example, "VAR X 1 5" calls `addVariable(X, 1, 5, 5)`.
    case 2: owner->addVariable(name, numbers[0], numbers[1], numbers[1]); return;
    default: owner->addVariable(name, numbers[0], numbers[1], numbers[2]); return;
    }
}

template <>
void UserCmd<EOSLab, Modify_Data>::readArguments(Reader& reader, std::string& word) {
    // The verb is kept before `readSubKeyword` reads the target.
    data.verb = word;
    // A word that is no target is left for the next command.
    readSubKeyword(reader, word);
}

namespace {

UserKey<EOSLab, RegVar_Data> variableKey({"VAR&"});
UserKey<EOSLab, Modify_Data> verbKey({"REP&", "MUL&", "DIV&", "INCR&", "DECR&"});

std::string variableTableTitle(const Fitter& fitter, bool anyFree) {
    if (!anyFree) return "Variable Definitions";
    switch (fitter.mode()) {
    case Fitter::initialEvaluation: return "Initial Variable Definitions";
    case Fitter::finalEvaluation: return "Final Variable Definitions";
    default:
        // The iteration shown is capped at the limit: with a limit of 20 and a count of 21 it
        // shows 20.
        return "Variable Definitions (for iteration " +
               std::to_string(std::min(fitter.iterationLimit(), fitter.iterationCount())) +
               ", evaluation " + std::to_string(fitter.evaluationCount()) + ")";
    }
}

}  // namespace

void printVariableTable(const Fitter& fitter, OutputSet& out) {
    // No table and no title are written without variables or while the set is inactive.
    if (fitter.variableCount() == 0 || !out.isActive()) return;
    const bool anyFree = fitter.freeCount() > 0;
    const std::string title = variableTableTitle(fitter, anyFree);
    // The rule under the title is as wide as the title takes on screen.
    const std::string rule(displayWidth(title), '=');
    out.writeLines(&title, 1, 2, 0);
    out.writeLines(&rule, 1, 0, 1);

    const RegVarColumns& headings = RegVarColumns::get();
    Table table(&headings.dictionary, false);
    table.addColumnFor(&headings.varNum);
    if (anyFree) table.addColumnFor(&headings.regVar);
    table.addColumnFor(&headings.variable);
    table.addColumnFor(&headings.current);
    // The initial value is shown only once the evaluation is past its initial one, since before
    // that it equals the current value.
    if (anyFree && fitter.mode() != Fitter::initialEvaluation) table.addColumnFor(&headings.initial);
    if (anyFree) {
        table.addColumnFor(&headings.lowerBound);
        table.addColumnFor(&headings.upperBound);
    }
    // Free variables get their own numbering, from 1 and in variable order. Fixed rows keep the
    // `RegVarData` defaults in the free-only fields.
    int regressed = 0;
    for (int i = 0; i < fitter.variableCount(); ++i) {
        RegVarData row;
        row.varNum = i + 1;
        row.name = fitter.variableName(i);
        row.current = fitter.value(i);
        if (fitter.isFree(i)) {
            row.regVar = ++regressed;
            row.initial = fitter.initialValue(i);
            row.lowerBound = fitter.lowerBound(i);
            row.upperBound = fitter.upperBound(i);
        }
        table.setRow(row, static_cast<std::size_t>(i));
    }
    // The trailing blank lines are requested, not written, which leaves the spacing to whatever is
    // written next.
    table.print(out, 2, 1, 0);
    out.requestBlankLines(2);
}
