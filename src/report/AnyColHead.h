#pragma once
// A column heading: one static object per quantity a table can hold. Its keywords name the column
// in the heading line of a typed table, its display names (long first) head the printed column,
// its unit list is the family of units the quantity may be given in, and its format triple
// (smallDigits p, digitLimit m, largeDigits q) decides how a double column prints:
//   p < 0        scientific with -p-1 decimals;
//   0 <= m < p   fixed with p decimals;
//   otherwise    the smallest precision 0..m at which the smallest magnitude shows p significant
//                digits and the largest q, while the largest still fits in m digits; else
//                scientific with q-1 decimals.
// A positive group marks a key column (it identifies rows when tables merge and must head a
// typed table), 0 a plain column, a negative group a measured-and-calculated column; tables print
// columns in descending group order.
//
// Headings are used as keys everywhere (columns keep plain pointers to them), so they must exist
// before anything looks them up: declare them as function-local statics or inside an object made
// on first use, never as namespace-scope globals that other files' static initialisers may read.

#include <string>

#include "base/Units.h"
#include "input/Keyword.h"
#include "input/KeywordRegistry.h"

class AnyColumn;
class Row;

class AnyColHead : public Heading {
public:
  // list: display names, a null, keywords, a null (may be null: no names, no keywords).
  // units: not owned; null = dimensionless (no unit is read or printed).
  AnyColHead(const char* const* list, const UnitList* units, int group, int smallDigits,
             int digitLimit, int largeDigits);
  AnyColHead(const AnyColHead&) = delete;
  AnyColHead& operator=(const AnyColHead&) = delete;
  ~AnyColHead() override;

  // A new column of this heading's cell type holding a copy of the source's settings (and, for
  // data headings, of its cells). The caller owns it.
  virtual AnyColumn* copyColumn(const AnyColumn& source) const;
  // A new empty column on this heading; the plain heading makes an ignored column.
  virtual AnyColumn* makeColumn(int position) const;
  // Marks this heading's field of the record as missing (nothing without a field).
  virtual void clearField(Row& record) const;
  // Stores n, as the field's type, in this heading's field of the record (nothing without one).
  virtual void setFieldInt(Row& record, int n) const;
  // The gnuplot range of the quantity: "[*:*]" unless scaleMode is 1 (physical scale) and the
  // heading knows limits; displayUnits may be null.
  virtual std::string plotRange(const Units* displayUnits, int scaleMode) const;

  // The display name that fits width, or "" for a heading without names.
  std::string nameFor(std::size_t width) const;
  // The first (longest) display name, or "".
  std::string firstName() const;

  const UnitList* unitList;
  int group;
  int smallDigits;
  int digitLimit;
  int largeDigits;
};

// A heading dictionary: every keyword form of its headings, for the table reader to look up.
using HeadingDictionary = KeywordRegistry<AnyColHead>;

// The nameless heading of ignored columns: no keywords, no units, group 0, format (4, 8, 6).
const AnyColHead& genericHeading();
