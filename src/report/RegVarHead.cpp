/*
 * Builds the seven regression-variable headings once, each tied by a member pointer to its field
 * of RegVarData, and files them all in one dictionary.
 */
#include "report/RegVarHead.h"

namespace {

// Each name list is one display name followed by two nulls, the form RegVarHead passes on to
// TableHead.
const char* const varNumNames[] = {"Var Num", nullptr, nullptr};
const char* const regVarNames[] = {"Reg Var", nullptr, nullptr};
const char* const variableNames[] = {"Variable", nullptr, nullptr};
const char* const currentNames[] = {"Current", nullptr, nullptr};
const char* const initialNames[] = {"Initial", nullptr, nullptr};
const char* const lowerBoundNames[] = {"Lower Bound", nullptr, nullptr};
const char* const upperBoundNames[] = {"Upper Bound", nullptr, nullptr};

}  // namespace

RegVarColumns::RegVarColumns()
    : varNum(varNumNames, &RegVarData::varNum),
      regVar(regVarNames, &RegVarData::regVar),
      variable(variableNames, &RegVarData::name),
      current(currentNames, &RegVarData::current),
      initial(initialNames, &RegVarData::initial),
      lowerBound(lowerBoundNames, &RegVarData::lowerBound),
      upperBound(upperBoundNames, &RegVarData::upperBound) {
  // The array passed to addAll ends in a null entry after the seven headings.
  AnyColHead* const all[] = {&varNum, &regVar, &variable, &current, &initial,
                             &lowerBound, &upperBound, nullptr};
  dictionary.addAll(all);
}

const RegVarColumns& RegVarColumns::get() {
  // A function-local static: it is built on the first call, and every later call gets the same
  // instance.
  static const RegVarColumns columns;
  return columns;
}
