#pragma once
// Row records: the plain structs whose fields table headings address. A calculation fills one
// record per table row and moves it into a table (Table::setRow); a reader of measured data
// walks a table's rows back into its record (Table::getRow).

#include <cfloat>

class Row {
public:
  virtual ~Row() = default;
};

// One observation value: lets a measured and a calculated value share one printed format.
struct DoubleRow : Row {
  double value = -DBL_MAX;
};
