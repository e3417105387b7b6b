#pragma once
// A heading for one element of an array member of a row record: one heading per element (per
// component of a BIP row, per component and quantity of an experiment stage). V is the array
// member's type: double* (a pointer to an array the record points at) or std::vector<double>.
// An element the array does not have (null pointer, index past a vector's end) is no field.

#include <cfloat>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "report/DataColHead.h"
#include "report/Row.h"

template <class T, class V>
class VecTableHead : public DataColHead<T> {
public:
  using ArrayField = V Row::*;

  template <class R>
  VecTableHead(V R::*arrayField, std::size_t index, const char* const* list,
               const UnitList* units, T lower, T upper, int group, int smallDigits,
               int digitLimit, int largeDigits)
      : DataColHead<T>(list, units, lower, upper, group, smallDigits, digitLimit, largeDigits),
        arrayField(static_cast<ArrayField>(arrayField)),
        index(index) {
    static_assert(std::is_base_of_v<Row, R>, "a heading addresses a member of a Row record");
  }
  VecTableHead(std::nullptr_t, std::size_t index, const char* const* list, const UnitList* units,
               T lower, T upper, int group, int smallDigits, int digitLimit, int largeDigits)
      : DataColHead<T>(list, units, lower, upper, group, smallDigits, digitLimit, largeDigits),
        arrayField(nullptr),
        index(index) {}

  void clearField(Row& record) const override {
    if (T* element = fieldPtr(record)) *element = -DBL_MAX;
  }
  void setFieldInt(Row& record, int n) const override {
    if (T* element = fieldPtr(record)) *element = static_cast<T>(n);
  }
  const T* constFieldPtr(const Row& record) const override {
    return arrayField ? elementOf(record.*arrayField) : nullptr;
  }
  T* fieldPtr(Row& record) const override {
    return arrayField ? elementOf(record.*arrayField) : nullptr;
  }

  const ArrayField arrayField;
  const std::size_t index;

private:
  T* elementOf(T* array) const { return array ? array + index : nullptr; }
  const T* elementOf(const std::vector<T>& array) const {
    return index < array.size() ? &array[index] : nullptr;
  }
  T* elementOf(std::vector<T>& array) const {
    return index < array.size() ? &array[index] : nullptr;
  }
};
