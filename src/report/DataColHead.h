#pragma once
// A heading of a typed quantity (cell type T: double, int, std::string, UserWord, Quote) with
// the quantity's limits. It makes DataColumn<T> columns. It addresses no field of a record:
// TableHead and VecTableHead add that.

#include <string>

#include "report/AnyColHead.h"
#include "report/Quote.h"

template <class T>
class DataColHead : public AnyColHead {
public:
  // lower, upper: the limits; the missing value of T (CellTraits) means no limit.
  DataColHead(const char* const* list, const UnitList* units, T lower, T upper, int group,
              int smallDigits, int digitLimit, int largeDigits);
  ~DataColHead() override;

  AnyColumn* copyColumn(const AnyColumn& source) const override;
  AnyColumn* makeColumn(int position) const override;
  // double: at physical scale (1) "[lower:upper]" from the limits in the display unit, "*" for an
  // unset limit and "*<0" for a negative lower one; every other case "[*:*]".
  std::string plotRange(const Units* displayUnits, int scaleMode) const override;

  // The field this heading addresses in the record, or null.
  virtual const T* constFieldPtr(const Row& record) const;
  virtual T* fieldPtr(Row& record) const;

  T lowerBound;
  T upperBound;
};

template <>
std::string DataColHead<double>::plotRange(const Units* displayUnits, int scaleMode) const;

extern template class DataColHead<double>;
extern template class DataColHead<int>;
extern template class DataColHead<std::string>;
extern template class DataColHead<UserWord>;
extern template class DataColHead<Quote>;
