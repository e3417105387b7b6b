#pragma once
// The headings of a characterisation's component table: each names one property of a component
// in input and in reports and binds it to its field of the Compnent record.

#include "fluid/Compnent.h"
#include "report/AnyColHead.h"
#include "report/CellTraits.h"
#include "report/TableHead.h"

// A component-table heading; it adds only its own type. No heading has limits.
template <class T>
class CompCol : public TableHead<T> {
public:
  // Number columns: (field, names and keywords, units, group, format).
  CompCol(T Compnent::*field, const char* const* list, const UnitList* units, int group,
          int smallDigits, int digitLimit, int largeDigits)
      : TableHead<T>(field, list, units, CellTraits<T>::missing(), CellTraits<T>::missing(), group,
                     smallDigits, digitLimit, largeDigits) {}
  // Word and quote columns: (names and keywords, field, units, group, format).
  CompCol(const char* const* list, T Compnent::*field, const UnitList* units, int group,
          int smallDigits, int digitLimit, int largeDigits)
      : CompCol(field, list, units, group, smallDigits, digitLimit, largeDigits) {}
};

// The 22 component headings in table order, null-terminated.
AnyColHead* const* componentColumns();
// Their dictionary, keyed by every keyword form; the component name is its default entry.
const HeadingDictionary& componentHeadings();
