/*
 * The typed heading is built for the five cell types listed at the end. It makes DataColumn<T>
 * columns; when it converts a column of another type, it keeps only the display settings. For
 * doubles it turns the limits into a gnuplot range in the display unit. At this level the record
 * accessors return null, so the columns' loadFromRecord and storeToRecord leave records and cells
 * untouched.
 */
#include "report/DataColHead.h"

#include <sstream>

#include "report/DataColumn.h"
#include "report/UnitView.h"

template <class T>
DataColHead<T>::DataColHead(const char* const* list, const UnitList* units, T lower, T upper,
                            int group_, int smallDigits_, int digitLimit_, int largeDigits_)
    : AnyColHead(list, units, group_, smallDigits_, digitLimit_, largeDigits_),
      lowerBound(std::move(lower)),
      upperBound(std::move(upper)) {}

template <class T>
DataColHead<T>::~DataColHead() = default;

template <class T>
AnyColumn* DataColHead<T>::copyColumn(const AnyColumn& source) const {
  // A source of the same cell type is copied whole, cells included.
  if (const auto* typed = dynamic_cast<const DataColumn<T>*>(&source))
    return new DataColumn<T>(*typed);
  // A source without cells of this type: keep its settings, hold no values yet.
  auto* column = new DataColumn<T>(this, source.position);
  // Units, format, width and weight carry over, so a retyped column prints like the one it
  // replaces until fitFormat runs again.
  column->units = source.units;
  column->flags = source.flags;
  column->precision = source.precision;
  column->fieldWidth = source.fieldWidth;
  column->weight = source.weight;
  return column;
}

template <class T>
AnyColumn* DataColHead<T>::makeColumn(int position) const {
  return new DataColumn<T>(this, position);
}

template <class T>
std::string DataColHead<T>::plotRange(const Units*, int) const {
  return "[*:*]";
}

namespace {

// Gnuplot reads a bare number; 0 for values within the unit's display tolerance.
std::string rangeNumber(double shown) {
  std::ostringstream text;
  // The comparison maps a negative zero to 0, so gnuplot never receives "-0".
  text << (shown == 0.0 ? 0.0 : shown);
  return text.str();
}

}  // namespace

template <>
std::string DataColHead<double>::plotRange(const Units* displayUnits, int scaleMode) const {
  if (scaleMode != 1) return "[*:*]";
  std::string lower = "*";
  // -DBL_MAX is the missing double, so it means no limit on that side and the bound stays "*".
  if (lowerBound != -DBL_MAX) {
    const double shown = shownValue(lowerBound, displayUnits);
    lower = shown < 0.0 ? "*<0" : rangeNumber(shown);
  }
  std::string upper = "*";
  if (upperBound != -DBL_MAX) upper = rangeNumber(shownValue(upperBound, displayUnits));
  return "[" + lower + ":" + upper + "]";
}

template <class T>
const T* DataColHead<T>::constFieldPtr(const Row&) const {
  return nullptr;
}

template <class T>
T* DataColHead<T>::fieldPtr(Row&) const {
  return nullptr;
}

template class DataColHead<double>;
template class DataColHead<int>;
template class DataColHead<std::string>;
template class DataColHead<UserWord>;
template class DataColHead<Quote>;
