#pragma once
// A heading of the experiment quantity table: one quantity of an experiment stage, bound to its
// field of the stage record ExptData. It adds nothing to a typed table heading but the record it
// belongs to.

#include "experiments/ExptData.h"
#include "report/TableHead.h"

template <class T>
class ExptCol : public TableHead<T> {
public:
  ExptCol(T ExptData::*field, const char* const* list, const UnitList* units, T lower, T upper,
          int group, int smallDigits, int digitLimit, int largeDigits)
      : TableHead<T>(field, list, units, lower, upper, group, smallDigits, digitLimit,
                     largeDigits) {}
  ~ExptCol() override = default;
};
