#pragma once
// The regression-variable table: its row record and its seven print-only headings (no keywords,
// no units, group 0, format (-6, 8, 6): doubles in scientific notation with 5 decimals).

#include <cfloat>
#include <climits>
#include <string>

#include "report/CellTraits.h"
#include "report/Row.h"
#include "report/TableHead.h"

struct RegVarData : Row {
  std::string name;
  double current = -DBL_MAX;
  double initial = -DBL_MAX;
  double lowerBound = -DBL_MAX;
  double upperBound = -DBL_MAX;
  int varNum = INT_MIN;  // the variable's number
  int regVar = INT_MIN;  // its number among the free (regressed) variables
};

template <class T>
class RegVarHead : public TableHead<T> {
public:
  // names: display names, a null, a null (the headings are never named in input).
  RegVarHead(const char* const* names, T RegVarData::*field)
      : TableHead<T>(field, names, nullptr, CellTraits<T>::missing(), CellTraits<T>::missing(), 0,
                     -6, 8, 6) {}
};

// The seven headings and their dictionary, made on first use.
class RegVarColumns {
public:
  static const RegVarColumns& get();

  RegVarHead<int> varNum;               // "Var Num"
  RegVarHead<int> regVar;               // "Reg Var"
  RegVarHead<std::string> variable;     // "Variable"
  RegVarHead<double> current;           // "Current"
  RegVarHead<double> initial;           // "Initial"
  RegVarHead<double> lowerBound;        // "Lower Bound"
  RegVarHead<double> upperBound;        // "Upper Bound"
  HeadingDictionary dictionary;

private:
  RegVarColumns();
};
