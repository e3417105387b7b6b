#pragma once
// A column holding its values as cells of type T (double, int, std::string, UserWord, Quote).
// A column may be shorter than its table: a row past its end counts as missing.

#include <cstddef>
#include <string>
#include <vector>

#include "report/AnyColumn.h"
#include "report/CellTraits.h"
#include "report/DataColHead.h"

template <class T>
class DataColumn : public AnyColumn {
public:
  DataColumn(const DataColHead<T>* heading, int position);
  // The source's settings and cells (the source must be on a heading of the same type).
  DataColumn(const DataColumn& source);
  DataColumn& operator=(const DataColumn&) = delete;
  ~DataColumn() override;

  void clearValues() override;
  bool hasData() const override;
  bool isNumeric() const override;
  std::size_t size() const override;
  int readCell(Reader& reader, std::size_t row) override;
  void writeCell(std::size_t row, std::ostream& out) const override;
  void loadFromRecord(const Row& record, std::size_t row) override;
  void storeToRecord(std::size_t row, Row& record) const override;
  void insertCell(std::size_t row) override;
  void insertFromRecord(const Row& record, std::size_t row) override;
  void eraseCell(std::size_t row) override;
  bool isMissing(std::size_t row) const override;
  void copyCell(const AnyColumn* from, std::size_t fromRow, std::size_t toRow) override;
  bool cellEquals(const AnyColumn& other, std::size_t otherRow, std::size_t row) const override;
  std::size_t fitFormat() override;

  const DataColHead<T>* typedHeading() const {
    return static_cast<const DataColHead<T>*>(heading);
  }

  // Grows the column to at least count cells, filling with the missing value.
  void growTo(std::size_t count);

  // Text columns: an empty text is ignored; otherwise the row's cell becomes the text.
  void setValue(const T& value, std::size_t row);
  // Assigns out only when the cell exists and is present.
  void getValue(std::size_t row, T& out) const;
  // The cell, or the missing value past the end.
  T valueAt(std::size_t row) const;

  std::vector<T> cells;
};

extern template class DataColumn<double>;
extern template class DataColumn<int>;
extern template class DataColumn<std::string>;
extern template class DataColumn<UserWord>;
extern template class DataColumn<Quote>;
