#pragma once
// One column of a table: the values of one quantity for every row, with what the column needs to
// be read and printed. AnyColumn itself holds no values: it is the column of an ignored heading
// word and the base of the typed DataColumn. Values are held in internal units and shown in
// `units`. Missing is a state of every cell; a missing cell prints as an empty cell.

#include <cfloat>
#include <climits>
#include <cstddef>
#include <ios>
#include <ostream>
#include <string>

class AnyColHead;
class Reader;
class Row;
class Units;

class AnyColumn {
public:
  AnyColumn(const AnyColHead* heading, int position);
  virtual ~AnyColumn();

  virtual void clearValues();
  virtual bool hasData() const;
  virtual bool isNumeric() const;
  virtual std::size_t size() const;
  // Reads one value into the row; > 0 when a value was read and stored, 0 when the input holds
  // no value of this type here, < 0 at the end of the input.
  virtual int readCell(Reader& reader, std::size_t row);
  // The value in the column's format; a missing cell writes "", so the caller's width pads it.
  virtual void writeCell(std::size_t row, std::ostream& out) const;
  // The heading's field of the record into the cell, unless the field is absent or missing.
  virtual void loadFromRecord(const Row& record, std::size_t row);
  // The cell into the heading's field of the record, unless the cell is missing.
  virtual void storeToRecord(std::size_t row, Row& record) const;
  // Pads to row cells, then inserts a missing cell at row.
  virtual void insertCell(std::size_t row);
  virtual void insertFromRecord(const Row& record, std::size_t row);
  virtual void eraseCell(std::size_t row);
  virtual bool isMissing(std::size_t row) const;
  // Copies from's cell fromRow into toRow when from has the same heading and the cell is present.
  virtual void copyCell(const AnyColumn* from, std::size_t fromRow, std::size_t toRow);
  // Key matching for merges: a cell past the end equals a missing one.
  virtual bool cellEquals(const AnyColumn& other, std::size_t otherRow, std::size_t row) const;
  // Chooses the format from the values (the heading's triple for doubles); returns the width.
  virtual std::size_t fitFormat();
  virtual std::size_t width() const;
  virtual std::string plotRange(int scaleMode) const;

  // The word as a unit of the heading's list: stored and returned, or null.
  const Units* setUnitsByName(const std::string& word);
  // A dimensioned column without a unit takes the list's default unit, with an ERROR when the
  // unit has a name. 1 when the default was taken.
  int checkUnits(Reader& reader);
  // The ERROR for a word under the column that is none of its units: where it stands, and the
  // units the column takes.
  void reportForeignUnit(Reader& reader, const std::string& word) const;

  const AnyColHead* heading;  // not owned, never null: the generic heading for ignored columns
  const Units* units = nullptr;  // shown and typed in; null = internal units
  int position;  // display column of the heading word (INT_MAX: added by the program)
  std::ios_base::fmtflags flags = std::ios_base::left | std::ios_base::fixed | std::ios_base::showpoint;
  int precision = 3;
  std::size_t fieldWidth = 0;  // found by fitFormat
  double weight = -DBL_MAX;    // from a weight line; -DBL_MAX = unset

protected:
  AnyColumn(const AnyColumn& source) = default;  // settings only; used by copyColumn
  AnyColumn& operator=(const AnyColumn&) = default;

  friend class AnyColHead;
};
