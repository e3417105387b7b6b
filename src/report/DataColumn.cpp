/*
 * Typed columns are kept as a vector of cells, with if constexpr branches per cell type. A cell is
 * missing when it holds the CellTraits missing value, and so is every row at or past the vector's
 * end. That lets the vector grow lazily: growTo pads with missing values only when something is
 * stored. Reading, record loading, insertion and copying all write through that padding. writeCell
 * applies the column's flags and precision and then restores the stream's own. fitFormat derives
 * the flags, precision and fieldWidth from the stored values.
 */
#include "report/DataColumn.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <type_traits>

#include "base/NumberText.h"
#include "base/StringUtils.h"
#include "input/Reader.h"
#include "report/UnitView.h"

namespace {

// Missing (-DBL_MAX) and failed (+DBL_MAX) values print as empty cells; so does anything not
// finite that a calculation let through, which must never reach a report.
bool printable(double value) { return std::isfinite(value) && std::fabs(value) != DBL_MAX; }

// This mask clears the alignment and notation bits, so fitFormat can set exactly one alignment and
// one notation.
constexpr std::ios_base::fmtflags alignAndNotation =
    std::ios_base::adjustfield | std::ios_base::floatfield;

// Decimal digits of a non-negative count, at least 1.
std::size_t decimalDigits(long long value) {
  // Examples: 0 gives 1, 9 gives 1, 100 gives 3.
  std::size_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

template <class T>
DataColumn<T>::DataColumn(const DataColHead<T>* heading_, int position_)
    : AnyColumn(heading_, position_) {
  cells.reserve(16);
}

template <class T>
DataColumn<T>::DataColumn(const DataColumn& source) : AnyColumn(source), cells(source.cells) {}

template <class T>
DataColumn<T>::~DataColumn() = default;

template <class T>
void DataColumn<T>::clearValues() {
  cells.clear();
}

template <class T>
bool DataColumn<T>::hasData() const {
  return true;
}

template <class T>
bool DataColumn<T>::isNumeric() const {
  return CellTraits<T>::numeric;
}

template <class T>
std::size_t DataColumn<T>::size() const {
  return cells.size();
}

template <class T>
void DataColumn<T>::growTo(std::size_t count) {
  if (cells.size() < count) cells.resize(count, CellTraits<T>::missing());
}

template <class T>
int DataColumn<T>::readCell(Reader& reader, std::size_t row) {
  // The vector is padded to row cells even when nothing is read, so after the call the column
  // holds at least row cells.
  growTo(row);
  int result = 0;
  T value = CellTraits<T>::missing();
  if constexpr (std::is_same_v<T, double>) {
    double typed = -DBL_MAX;
    result = reader.readReal(typed, -DBL_MAX, DBL_MAX);
    // An empty field stays missing; a value out of range is reported and left missing too.
    if (result > 0 && !CellTraits<double>::isMissing(typed))
      value = internalFromInput(reader, units, typed, reader.current().tokenStart);
  } else if constexpr (std::is_same_v<T, int>) {
    result = reader.readInteger(value, INT_MIN, INT_MAX);
  } else {
    std::string text;
    if constexpr (std::is_same_v<T, Quote>)
      result = reader.readString(text);
    else
      result = reader.readWord(text);
    // For the text types the word read becomes the cell as it stands; an empty word is the missing
    // value.
    value = T(text);
  }
  // Only a positive result stores. On 0 or a negative result the row stays as padded, that is,
  // missing.
  if (result > 0) {
    growTo(row + 1);
    cells[row] = std::move(value);
  }
  return result;
}

namespace {

// The text in the stream's field width counted in display columns, not bytes, so that a column
// of names such as "Äthan" or "油" lines up on screen; the width is used up as an insertion uses
// it.
void writeText(const std::string& text, std::ostream& out) {
  // A negative stream width counts as no padding.
  const auto width = static_cast<std::size_t>(std::max<std::streamsize>(out.width(), 0));
  out.width(0);
  std::string cell;
  appendPadded(cell, text, width,
               (out.flags() & std::ios_base::adjustfield) == std::ios_base::left ? Alignment::left
                                                                                 : Alignment::right,
               out.fill());
  out << cell;
}

}  // namespace

template <class T>
void DataColumn<T>::writeCell(std::size_t row, std::ostream& out) const {
  const std::ios_base::fmtflags savedFlags = out.flags();
  const std::streamsize savedPrecision = out.precision();
  out.flags(flags);
  out.precision(precision);
  if (isMissing(row)) {
    out << "";
  } else if constexpr (std::is_same_v<T, double>) {
    const double value = cells[row];
    // Conversion to the display unit runs only on printable values. A value that overflows to
    // infinity in the display unit also prints as an empty cell.
    const double shown = printable(value) ? shownValue(value, units) : value;
    if (!printable(value) || !std::isfinite(shown))
      out << "";  // a failed calculation
    else
      out << unsignedZero(shown, out);
  } else if constexpr (std::is_same_v<T, int>) {
    out << cells[row];
  } else if constexpr (std::is_same_v<T, std::string>) {
    writeText(cells[row], out);
  } else if constexpr (std::is_same_v<T, UserWord>) {
    writeText(cells[row].name(), out);
  } else {
    writeText('"' + cells[row].text + '"', out);  // the field width spans the quotes
  }
  // Restoring the state leaves the caller's stream as it was for the next column written to it.
  out.flags(savedFlags);
  out.precision(savedPrecision);
}

template <class T>
void DataColumn<T>::loadFromRecord(const Row& record, std::size_t row) {
  const T* field = typedHeading()->constFieldPtr(record);
  // An absent or missing field leaves the cell unchanged, so loading never erases a value already
  // present.
  if (!field || CellTraits<T>::isMissing(*field)) return;
  growTo(row + 1);
  cells[row] = *field;
}

template <class T>
void DataColumn<T>::storeToRecord(std::size_t row, Row& record) const {
  if (isMissing(row)) return;
  if (T* field = typedHeading()->fieldPtr(record)) *field = cells[row];
}

template <class T>
void DataColumn<T>::insertCell(std::size_t row) {
  // Padding first lets row lie past the end: inserting at row 5 of a 2-cell column pads to 5
  // cells, then inserts, giving 6 cells with the new missing cell last.
  growTo(row);
  cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(row), CellTraits<T>::missing());
}

template <class T>
void DataColumn<T>::insertFromRecord(const Row& record, std::size_t row) {
  insertCell(row);
  loadFromRecord(record, row);
}

template <class T>
void DataColumn<T>::eraseCell(std::size_t row) {
  // A row past the end holds no cell and already reads as missing, so there is nothing to erase.
  if (row < cells.size()) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(row));
}

template <class T>
bool DataColumn<T>::isMissing(std::size_t row) const {
  return row >= cells.size() || CellTraits<T>::isMissing(cells[row]);
}

template <class T>
void DataColumn<T>::copyCell(const AnyColumn* from, std::size_t fromRow, std::size_t toRow) {
  // Columns of different headings never exchange cells, and a missing source cell leaves the
  // target as it was.
  if (!from || from->heading != heading || from->isMissing(fromRow)) return;
  const auto* source = dynamic_cast<const DataColumn<T>*>(from);
  // A column with the same heading but of another class, such as a plain AnyColumn, supplies
  // nothing.
  if (!source) return;
  growTo(toRow + 1);
  cells[toRow] = source->cells[fromRow];
}

template <class T>
bool DataColumn<T>::cellEquals(const AnyColumn& other, std::size_t otherRow,
                               std::size_t row) const {
  if (other.heading != heading) return false;
  const auto* that = dynamic_cast<const DataColumn<T>*>(&other);
  if (!that) return false;
  // Two present cells compare through CellTraits. A cell past the end equals the other only when
  // that cell is missing, and two cells past the end are equal.
  const bool mine = row < cells.size();
  const bool theirs = otherRow < that->cells.size();
  if (mine && theirs) return CellTraits<T>::equal(cells[row], that->cells[otherRow]);
  if (mine) return CellTraits<T>::isMissing(cells[row]);
  if (theirs) return CellTraits<T>::isMissing(that->cells[otherRow]);
  return true;
}


template <class T>
std::size_t DataColumn<T>::fitFormat() {
  if constexpr (std::is_same_v<T, double>) {
    // Doubles align right and always show the decimal point; the old notation is cleared so that
    // exactly one notation is set below.
    flags = (flags & ~alignAndNotation) | std::ios_base::right | std::ios_base::showpoint;
    auto fixedWidth3 = [this] {
      flags |= std::ios_base::fixed;
      precision = 1;
      fieldWidth = 3;  // "0.0"
      return fieldWidth;
    };
    if (cells.empty()) return fixedWidth3();

    double largest = 0.0, smallest = 0.0;
    double smallestPositive = DBL_MAX, largestNegative = -DBL_MAX;
    double smallestMagnitude = DBL_MAX, largestMagnitude = 0.0;
    for (double cell : cells) {
      if (!printable(cell)) continue;  // missing or failed
      const double value = shownValue(cell, units);
      if (!std::isfinite(value)) continue;
      largest = std::max(largest, value);
      smallest = std::min(smallest, value);
      if (value > 0.0) smallestPositive = std::min(smallestPositive, value);
      if (value < 0.0) largestNegative = std::max(largestNegative, value);
      if (value != 0.0) {
        smallestMagnitude = std::min(smallestMagnitude, std::fabs(value));
        largestMagnitude = std::max(largestMagnitude, std::fabs(value));
      }
    }
    // largest and smallest start at 0, so they stay equal only when every printable value is 0 or
    // there is none; such a column, like an empty one, prints as fixed "0.0" in width 3.
    if (largest == smallest) return fixedWidth3();

    // Example with (p, m, q) = (4, 8, 6) and values 0.5 and 1234: no k from 0 to 3 lets 0.5 reach
    // the threshold (10^4-0.5)/10^(k+1). At k=4 it passes, and 1234 passes the q test, so the
    // choice is fixed with 4 decimals: "0.5000" and "1234.0000", width 9.
    const int p = heading->smallDigits, m = heading->digitLimit, q = heading->largeDigits;
    bool fixed = true;
    int chosen = 0;
    if (p < 0) {
      fixed = false;
      chosen = -p - 1;
    } else if (m < p) {
      chosen = p;
    } else {
      // The fewest decimals at which the smallest value shows p significant digits and the
      // largest q, as long as the largest still fits in m digits.
      int candidate = -1;
      bool decided = false;
      for (int k = 0; k <= m; ++k) {
        const double scale = std::pow(10.0, k);
        // Past this precision the largest would need more than m digits, so higher k is never
        // tried. With m=8, a value of 1e9 breaks at k=0 and the column falls back to scientific
        // notation.
        if (largestMagnitude >= (std::pow(10.0, m) - 0.5) / scale) break;
        if (p == 0 || smallestMagnitude >= (std::pow(10.0, p) - 0.5) / (scale * 10.0))
          candidate = k;
        if (candidate >= 0 && largestMagnitude >= (std::pow(10.0, q) - 0.5) / (scale * 10.0)) {
          decided = true;
          break;
        }
      }
      // decided implies that a candidate was found. So any candidate is taken, even when the
      // largest never reached q significant digits before the m limit.
      if (decided || candidate >= 0) {
        chosen = candidate;
      } else {
        fixed = false;
        // Scientific notation with q-1 decimals shows q significant digits.
        chosen = std::max(q - 1, 0);
      }
    }
    flags |= fixed ? std::ios_base::fixed : std::ios_base::scientific;
    precision = std::max(chosen, 0);

    // The widest of the extreme values decides the width.
    std::size_t widest = 0;
    auto sample = [&](double value) {
      std::ostringstream text;
      text.flags(flags);
      text.precision(precision);
      text << value;
      widest = std::max(widest, text.str().size());
    };
    // Only the extremes are sampled: the largest, the smallest positive, the smallest and the
    // largest negative. A sample is skipped when it is absent (left at ±DBL_MAX or 0) or equal to
    // one already taken.
    if (largest > 0.0) sample(largest);
    if (smallestPositive < largest) sample(smallestPositive);
    if (smallest < 0.0) sample(smallest);
    if (largestNegative > smallest) sample(largestNegative);
    fieldWidth = widest;
  } else if constexpr (std::is_same_v<T, int>) {
    // Ints align right; their notation flags are left as they were.
    flags = (flags & ~std::ios_base::adjustfield) | std::ios_base::right;
    // Both bounds start at 0, so an empty or all-missing column still gets width 1. Example: cells
    // 42 and -7 give max(42, 70) = 70, which has 2 digits, enough for "-7"; a cell of -100 gives
    // 1000, 4 digits for "-100".
    long long largest = 0, smallest = 0;
    for (int cell : cells) {
      if (CellTraits<int>::isMissing(cell)) continue;
      largest = std::max<long long>(largest, cell);
      smallest = std::min<long long>(smallest, cell);
    }
    // -10 x the smallest counts the minus sign as one more digit.
    fieldWidth = decimalDigits(std::max(largest, -10 * smallest));
  } else {
    // Text widths count display columns, as writeText's padding does; missing cells are empty
    // strings.
    std::size_t longest = 0;
    for (const T& cell : cells) {
      if constexpr (std::is_same_v<T, std::string>)
        longest = std::max(longest, displayWidth(cell));
      else if constexpr (std::is_same_v<T, UserWord>)
        longest = std::max(longest, displayWidth(cell.name()));
      else
        longest = std::max(longest, displayWidth(cell.text));
    }
    // This adds room for the two quotes that writeCell puts around a Quote's text.
    if constexpr (std::is_same_v<T, Quote>) longest += 2;
    fieldWidth = longest;
  }
  return fieldWidth;
}

template <class T>
void DataColumn<T>::setValue(const T& value, std::size_t row) {
  // Storing the missing value is ignored, so setValue never clears a present cell.
  if (CellTraits<T>::isMissing(value)) return;
  growTo(row + 1);
  cells[row] = value;
}

template <class T>
void DataColumn<T>::getValue(std::size_t row, T& out) const {
  // A missing row leaves out unchanged, so the caller's earlier value acts as the default.
  if (!isMissing(row)) out = cells[row];
}

template <class T>
T DataColumn<T>::valueAt(std::size_t row) const {
  // A row past the end reads as the missing value instead of indexing outside the vector.
  return row < cells.size() ? cells[row] : CellTraits<T>::missing();
}

template class DataColumn<double>;
template class DataColumn<int>;
template class DataColumn<std::string>;
template class DataColumn<UserWord>;
template class DataColumn<Quote>;
