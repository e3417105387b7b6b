#pragma once
// A typed heading bound to one member of a row record. Calculations fill records and tables move
// them in and out of columns through this binding (Table::setRow, Table::getRow), and a table
// tells a record which quantities it holds (Table::indexColumns) by writing column indices into
// the bound fields. Subclasses per record family (components, experiments, envelopes, black-oil
// tables) add nothing but their type.
//
//   struct MyRow : Row { double pressure = -DBL_MAX; };
//   TableHead<double> pressureHead(&MyRow::pressure, names, &pressureUnits, -DBL_MAX, -DBL_MAX,
//                                  0, 5, 8, 6);
//
// A heading bound to MyRow must only be used with MyRow records (or records derived from it).

#include <cstddef>
#include <type_traits>
#include <utility>

#include "report/CellTraits.h"
#include "report/DataColHead.h"
#include "report/Row.h"

template <class T>
class TableHead : public DataColHead<T> {
public:
  using Field = T Row::*;

  template <class R>
  TableHead(T R::*field, const char* const* list, const UnitList* units, T lower, T upper,
            int group, int smallDigits, int digitLimit, int largeDigits)
      : DataColHead<T>(list, units, std::move(lower), std::move(upper), group, smallDigits,
                       digitLimit, largeDigits),
        field(static_cast<Field>(field)) {
    static_assert(std::is_base_of_v<Row, R>, "a heading addresses a member of a Row record");
  }
  // A heading that addresses no field ("none"): columns on it neither load nor store.
  TableHead(std::nullptr_t, const char* const* list, const UnitList* units, T lower, T upper,
            int group, int smallDigits, int digitLimit, int largeDigits)
      : DataColHead<T>(list, units, std::move(lower), std::move(upper), group, smallDigits,
                       digitLimit, largeDigits),
        field(nullptr) {}

  void clearField(Row& record) const override {
    if (field) record.*field = CellTraits<T>::missing();
  }
  void setFieldInt(Row& record, int n) const override {
    if (field) record.*field = CellTraits<T>::fromInt(n);
  }
  const T* constFieldPtr(const Row& record) const override {
    return field ? &(record.*field) : nullptr;
  }
  T* fieldPtr(Row& record) const override { return field ? &(record.*field) : nullptr; }

  const Field field;
};
