/*
 * Holds a table of typed columns, read from the input or filled by a calculation, together with
 * the plot and LaTeX column requests attached to it. Reading runs from read to readHeadings, which
 * also tries a units line through readUnits, and then to a per-line loop that tries a weights
 * line, plot axes, an LTX line, terminators and finally a data row. Every word is matched to a
 * column by its start column through placeWord. A second read into a table that already has rows
 * reads a fresh table and merges it in by its key columns. Row records move values in and out
 * through getRow, setRow and the insert and erase helpers, and each of these recomputes rows from
 * the longest column.
 */
#include "report/Table.h"

#include <algorithm>

#include "input/Reader.h"
#include "report/UnitView.h"

// weighted is stored as 0 or 1. clear() leaves the table with no columns, no rows and an empty
// group range.
Table::Table(const HeadingDictionary* headings_, bool weighted_)
    : headings(headings_), weighted(weighted_ ? 1 : 0) {
  clear();
}

// headings is set first, and assign then copies every other field.
Table::Table(const Table& other) : headings(other.headings) { assign(other); }

Table& Table::operator=(const Table& other) {
  if (this != &other) assign(other);
  return *this;
}

Table::~Table() = default;

void Table::clear() {
  columns.clear();
  plotLines.clear();
  inputLaTeXLines.clear();
  programLaTeXLines.clear();
  rows = 0;
  // minGroup starts above every group and maxGroup below every group, so the first addColumn sets
  // both to that column's group.
  minGroup = INT_MAX;
  maxGroup = INT_MIN;
  // A cleared table prints every column. setRow and the insert helpers turn this off.
  printAllColumns = 1;
}

int Table::addColumn(AnyColumn* column) {
  if (!column) return 0;
  // Takes ownership of column at once, so it is freed with the table. A null column adds nothing
  // and returns 0.
  std::unique_ptr<AnyColumn> owned(column);
  // The heading's group widens the range [minGroup, maxGroup]. For example, groups 2 then 0 give
  // minGroup 0 and maxGroup 2.
  const int group = owned->heading->group;
  minGroup = std::min(minGroup, group);
  maxGroup = std::max(maxGroup, group);
  columns.push_back(std::move(owned));
  return group;
}

void Table::assign(const Table& other) {
  if (this == &other) return;
  // clear runs first, so this table's old columns and lines are replaced rather than added to.
  clear();
  headings = other.headings;
  minGroup = other.minGroup;
  maxGroup = other.maxGroup;
  rows = other.rows;
  printAllColumns = other.printAllColumns;
  weighted = other.weighted;
  for (const auto& column : other.columns)
    columns.emplace_back(column->heading->copyColumn(*column));
  plotLines = other.plotLines;
  inputLaTeXLines = other.inputLaTeXLines;
  programLaTeXLines = other.programLaTeXLines;
}

// ---- positional reading ------------------------------------------------------------------------

long Table::placeWord(std::size_t cursor, int startColumn) const {
  // Picks the rightmost column at or after cursor whose heading began at or left of startColumn,
  // which is the column the word stands under. For example, with columns at 1, 10 and 20 and
  // cursor 0, a word at 12 gets index 1 and a word at 25 gets index 2. With cursor 2, a word at 12
  // gets -1.
  long found = -1;
  for (std::size_t c = cursor; c < columns.size(); ++c)
    if (columns[c]->position <= startColumn) found = static_cast<long>(c);
  return found;
}

namespace {

bool isStopWord(const StopWords* stopWords, const std::string& word) {
  if (!stopWords) return false;
  return std::any_of(stopWords->begin(), stopWords->end(), [&](const std::string& stop) {
    return keywordCompare(stop, word) == 0;
  });
}

bool startsIgnoredColumn(const std::string& word) {
  // A heading word starting with ~, _ or ? makes a generic column that holds a position but names
  // no heading.
  return !word.empty() && (word[0] == '~' || word[0] == '_' || word[0] == '?');
}

// The 1-based display column of the token just read.
int tokenColumn(const Reader& reader) { return static_cast<int>(reader.current().tokenStart); }

// The next word of the current line: > 0 with the word and its start column.
int nextWord(Reader& reader, std::string& word, int& start) {
  const int result = reader.readWord(word);
  if (result > 0) start = tokenColumn(reader);
  return result;
}

// A word no column takes is an error. Once the words have run past the last column the rest of
// the line goes with it, so an excess of values costs one message; true then.
bool rejectWord(Reader& reader, const std::string& word, bool pastLastColumn) {
  reader.reportUnknownKeyword(word);
  if (!pastLastColumn) return false;
  reader.current().dropRestOfLine();
  return true;
}

}  // namespace

int Table::read(Reader& reader, const StopWords* stopWords) {
  // A table that already has rows reads the next table into a new Table with the same headings and
  // weighting, then merges it. The result is that of the new read, and a failed read leaves this
  // table unchanged.
  if (rows > 0) {
    Table newer(headings, weighted != 0);
    const int result = newer.read(reader, stopWords);
    if (result > 0) merge(reader, newer);
    return result;
  }

  // The caller's budget comes back on every exit, also when an error box ends the run.
  const LineBudget callersBudget(reader, -1);
  std::string word;
  // The result of this first read is what read returns, and 0 or less means there was nothing to
  // read.
  const int first = reader.readWord(word);
  if (first <= 0) return first;
  // A first line that is no heading line is pushed back for the caller, and 0 is returned.
  if (readHeadings(reader, word) == 0) {
    reader.unreadToken();
    return 0;
  }

  for (;;) {
    // Each pass may reach one more line. The line handlers narrow the budget to 0 while they read
    // within their line and set it back to 1 at their end.
    reader.setLineBudget(1);
    // A blank line, a record end or the end of the input ends the table.
    if (reader.readWord(word) <= 0) break;
    // The order matters. A line whose first word is a weight word (in a weighted table only), an
    // axis word or LTX is taken by that handler and is never read as data.
    if (weighted && readWeights(reader, word)) continue;
    if (readPlotAxes(reader, word)) continue;
    if (readLaTeXColumns(reader, word)) continue;
    // END is consumed. EOF and the caller's stop words are pushed back so the caller reads them.
    if (keywordCompare(word, "END") == 0) break;
    if (keywordCompare(word, "EOF") == 0 || isStopWord(stopWords, word)) {
      reader.unreadToken();
      break;
    }
    if (readRow(reader, word, rows) == 0) break;  // not a data row: left for the caller
    ++rows;
  }
  return first;
}

int Table::readHeadings(Reader& reader, std::string& word) {
  // Budget 0 keeps the headings on their own line.
  reader.setLineBudget(0);
  int start = tokenColumn(reader);
  int count = 0;
  bool first = true;
  // The loop begins on the word read already (result 1), and nextWord then moves along the line,
  // recording each word's start column.
  for (int result = 1; result > 0; result = nextWord(reader, word, start)) {
    if (word.empty()) continue;  // an empty field names nothing
    const AnyColHead* heading = headings ? headings->find(word) : nullptr;
    // The first word must be a heading of group 1 or more, or an ignored-column marker. A first
    // word naming a group-0 heading, or no heading, makes this no heading line, and the table is
    // left untouched.
    if (heading && (!first || heading->group >= 1)) {
      // Cleared only once the line is known to be a heading line.
      if (first) clear();
      AnyColumn* column = heading->makeColumn(start);
      if (heading->unitList)
        if (const Units* units = readUnit(reader, heading->unitList)) column->units = units;
      addColumn(column);
      ++count;
    } else if (startsIgnoredColumn(word)) {
      if (first) clear();
      addColumn(genericHeading().makeColumn(start));
      ++count;
    } else if (first) {
      return 0;
    } else {
      // Keeps the positions of the later words right.
      addColumn(genericHeading().makeColumn(start));
      reader.reportUnknownKeyword(word);
    }
    first = false;
  }
  // A units line, if the next line is one, is read before returning.
  readUnits(reader, word);
  // count covers recognized headings and ignored-column markers, but not the placeholders for
  // unknown words.
  return count;
}

int Table::readUnits(Reader& reader, std::string& word) {
  // Budget 1 lets the first word come from the next line. After each word the budget drops to 0,
  // so the rest must stay on that line.
  reader.setLineBudget(1);
  int start = 0;
  int count = 0;
  std::size_t cursor = 0;
  bool first = true;
  for (int result = nextWord(reader, word, start); result > 0;
       result = nextWord(reader, word, start)) {
    reader.setLineBudget(0);
    if (word.empty()) continue;
    const long c = placeWord(cursor, start);
    // A units line starts with a unit under a data column; anything else is some other line.
    const bool isUnit =
        c >= 0 && columns[c]->hasData() && findUnit(columns[c]->heading->unitList, word);
    // If the first word is not a unit, it is pushed back and the whole line is left for read's
    // loop, as a data row is.
    if (first && !isUnit) {
      reader.unreadToken();
      break;
    }
    first = false;
    ++count;
    // A word under no column still counts toward the line, but it is rejected.
    if (c < 0) {
      if (rejectWord(reader, word, cursor >= columns.size())) break;
      continue;
    }
    // The cursor moves past the column just taken, so two words never land in one column.
    cursor = static_cast<std::size_t>(c) + 1;
    if (!columns[c]->hasData()) continue;
    // A name that is not among the column's units is reported through the column itself.
    if (!columns[c]->setUnitsByName(word)) columns[c]->reportForeignUnit(reader, word);
  }
  // checkUnits runs on every column, even when no units line was found.
  for (auto& column : columns) column->checkUnits(reader);
  reader.setLineBudget(1);
  return count;
}

int Table::readWeights(Reader& reader, std::string& word) {
  // A line starting with any of these forms is a weights line that gives a weight per column.
  static const char* const weightWords[] = {"WT&", "WGT&", "WEIG&", "WGH&"};
  if (std::none_of(std::begin(weightWords), std::end(weightWords),
                   [&](const char* form) { return keywordCompare(form, word) == 0; }))
    return 0;
  reader.setLineBudget(0);
  std::size_t cursor = 0;
  int start = 0;
  while (nextWord(reader, word, start) > 0) {
    if (word.empty()) continue;  // an empty field leaves the weight unset
    const long c = placeWord(cursor, start);
    if (c < 0) {
      if (rejectWord(reader, word, cursor >= columns.size())) break;
      continue;
    }
    // The word is pushed back and read again as a real, so only numbers become weights. A word
    // that is not a number is read once more only to name it in the error.
    reader.unreadToken();
    double weight = -DBL_MAX;
    if (reader.readReal(weight, -DBL_MAX, DBL_MAX) <= 0) {
      reader.readWord(word);
      reader.reportUnknownKeyword(word);
      continue;
    }
    // The cursor advances only for a weight that was read as a number.
    cursor = static_cast<std::size_t>(c) + 1;
    // -DBL_MAX marks no weight, so such a column keeps the weight it had.
    if (weight != -DBL_MAX) columns[c]->weight = weight;
  }
  reader.setLineBudget(1);
  // Once the first word has matched, the line counts as handled, even if every weight failed.
  return 1;
}

namespace {

// 0 for a word that is no axis word; else 'x' or 'y', with the logarithmic flag.
char axisOf(const std::string& word, bool& logarithmic) {
  struct AxisWord {
    const char* word;
    char axis;
    bool log;
  };
  // X and Y give linear axes. LOGX or XLOG and LOGY or YLOG give the same axes on a logarithmic
  // scale.
  static const AxisWord axisWords[] = {{"X", 'x', false},   {"Y", 'y', false},
                                       {"LOGX", 'x', true}, {"XLOG", 'x', true},
                                       {"LOGY", 'y', true}, {"YLOG", 'y', true}};
  for (const AxisWord& axis : axisWords)
    if (keywordCompare(axis.word, word) == 0) {
      logarithmic = axis.log;
      return axis.axis;
    }
  return 0;
}

}  // namespace

int Table::readPlotAxes(Reader& reader, std::string& word) {
  bool logarithmic = false;
  // logarithmic is set again from every axis word, so each word carries its own scale.
  if (!axisOf(word, logarithmic)) return 0;
  reader.setLineBudget(0);
  std::size_t cursor = 0;
  int start = tokenColumn(reader);
  bool appended = false;
  // The loop starts on the axis word already read, so the leading word is also placed under its
  // own column.
  for (int result = 1; result > 0; result = nextWord(reader, word, start)) {
    if (word.empty()) continue;
    const char axis = axisOf(word, logarithmic);
    // A word that is no axis word gets no column and is rejected. The rest of the line is dropped
    // only for an axis word past the last column.
    const long c = axis ? placeWord(cursor, start) : -1;
    if (c < 0) {
      if (rejectWord(reader, word, axis && cursor >= columns.size())) break;
      continue;
    }
    cursor = static_cast<std::size_t>(c) + 1;
    // Columns without data are skipped silently, but a non-numeric column under an axis word is an
    // error.
    if (!columns[c]->hasData()) continue;
    if (!columns[c]->isNumeric()) {
      reader.reportUnknownKeyword(word);
      continue;
    }
    // One PlotLine per input line, appended when the first usable axis appears. A line with no
    // usable axis adds nothing.
    if (!appended) {
      plotLines.emplace_back();
      appended = true;
    }
    // For example, X over column 0 and Y over columns 2 and 3 give x {0} and y {2, 3}, which
    // plotCount counts as 2 plots.
    PlotAxis placed{static_cast<std::int32_t>(c), logarithmic};
    (axis == 'x' ? plotLines.back().x : plotLines.back().y).push_back(placed);
  }
  reader.setLineBudget(1);
  return 1;
}

int Table::readLaTeXColumns(Reader& reader, std::string& word) {
  if (keywordCompare("LTX", word) != 0) return 0;
  reader.setLineBudget(0);
  std::size_t cursor = 0;
  int start = tokenColumn(reader);
  bool appended = false;
  for (int result = 1; result > 0; result = nextWord(reader, word, start)) {
    if (word.empty()) continue;
    // Only LTX words are placed, and any other word is rejected like a stray axis word.
    const long c = keywordCompare("LTX", word) == 0 ? placeWord(cursor, start) : -1;
    if (c < 0) {
      if (rejectWord(reader, word, keywordCompare("LTX", word) == 0 && cursor >= columns.size()))
        break;
      continue;
    }
    cursor = static_cast<std::size_t>(c) + 1;
    if (!columns[c]->hasData()) continue;
    if (!appended) {
      // One LaTeXLine per LTX line, holding the indices of the marked data columns from left to
      // right.
      inputLaTeXLines.emplace_back();
      appended = true;
    }
    inputLaTeXLines.back().columns.push_back(static_cast<int>(c));
  }
  reader.setLineBudget(1);
  return 1;
}

int Table::readRow(Reader& reader, std::string& word, std::size_t row) {
  reader.setLineBudget(0);
  std::size_t cursor = 0;
  int start = tokenColumn(reader);
  int count = 0;
  for (int result = 1; result > 0; result = nextWord(reader, word, start)) {
    // Each word goes into the column it stands under, and count tracks the non-empty words of the
    // line.
    if (word.empty()) continue;  // an empty field leaves no cell
    const bool first = count == 0;
    ++count;
    const long c = placeWord(cursor, start);
    if (c < 0) {
      // A first word under no column means the line is no data row. It is pushed back and 0 is
      // returned, so read ends the table and the caller sees the word.
      if (first) {
        reader.unreadToken();
        return 0;
      }
      if (rejectWord(reader, word, cursor >= columns.size())) break;
      continue;
    }
    cursor = static_cast<std::size_t>(c) + 1;
    AnyColumn& column = *columns[c];
    // A column without data takes no cell, but the word still counts for the row.
    if (!column.hasData()) continue;
    // Read again as the column's type, so a quoted text or a repeat count is taken whole.
    reader.unreadToken();
    if (column.readCell(reader, row) > 0) continue;
    // If the first word cannot be read as its column's type, the line is also no data row. Later
    // failures are reported and skipped.
    if (first) {
      reader.unreadToken();
      return 0;
    }
    reader.readWord(word);
    reader.reportUnknownKeyword(word);
  }
  reader.setLineBudget(1);
  // Any count above 0 makes read accept the row and advance rows.
  return count;
}

// ---- merging -----------------------------------------------------------------------------------

void Table::merge(Reader& reader, Table& newer) {
  // before marks where newer's columns start in this table. They are appended as empty copies and
  // filled row by row below.
  const std::size_t before = columns.size();
  for (const auto& column : newer.columns) {
    AnyColumn* copy = column->heading->copyColumn(*column);
    copy->clearValues();
    addColumn(copy);
  }

  // Key values of each key heading, one temporary column per table: a later column of the same
  // heading overrides an earlier one where it holds a value.
  struct KeyPair {
    std::unique_ptr<AnyColumn> existing;
    std::unique_ptr<AnyColumn> incoming;
  };
  std::vector<KeyPair> keys;
  for (const auto& column : newer.columns) {
    const AnyColHead* heading = column->heading;
    // Only headings of group above 0 act as keys, and each is taken once, however many columns
    // share it.
    if (!heading || heading->group <= 0) continue;
    if (std::any_of(keys.begin(), keys.end(),
                    [&](const KeyPair& pair) { return pair.existing->heading == heading; }))
      continue;
    // Two temporary columns made with position 0, one gathering the key values of this table and
    // one of newer. They are freed when merge returns.
    KeyPair pair{std::unique_ptr<AnyColumn>(heading->makeColumn(0)),
                 std::unique_ptr<AnyColumn>(heading->makeColumn(0))};
    for (std::size_t c = 0; c < before; ++c)
      if (columns[c]->heading == heading)
        for (std::size_t r = 0; r < rows; ++r) pair.existing->copyCell(columns[c].get(), r, r);
    for (const auto& other : newer.columns)
      if (other->heading == heading)
        for (std::size_t r = 0; r < newer.rows; ++r) pair.incoming->copyCell(other.get(), r, r);
    keys.push_back(std::move(pair));
  }

  // Without keys, newer row i goes to row i. With keys, it goes to the first existing row whose
  // key values all equal its own. For example, existing key values 7 and 9 send a newer row
  // holding 9 to row 1.
  for (std::size_t i = 0; i < newer.rows; ++i) {
    std::size_t match = i;
    if (!keys.empty()) {
      // rows stands for no match.
      match = rows;
      for (std::size_t r = 0; r < rows && match == rows; ++r)
        if (std::all_of(keys.begin(), keys.end(), [&](const KeyPair& pair) {
              return pair.existing->cellEquals(*pair.incoming, i, r);
            }))
          match = r;
    }
    // rows never changes here, so a newer row without a match is reported and its values are
    // dropped. Without keys, every newer row past the existing count is such a row: 5 newer rows
    // against 3 existing rows give two reports.
    if (match < rows) {
      for (std::size_t c = 0; c < newer.columns.size(); ++c)
        columns[before + c]->copyCell(newer.columns[c].get(), i, match);
    } else {
      std::vector<std::string> lines{"Table merger incomplete."};
      std::string location[3];
      const int count = reader.describeLocation(location, 2, false, "Problem detected");
      lines.insert(lines.end(), location, location + count);
      lines.push_back("Row " + std::to_string(i + 1) +
                      " of the most recent table had no corresponding");
      lines.push_back("row in the previously existing table.");
      reader.writeError(lines, 80);
    }
  }

  // newer's column indices become this table's by adding before. Plot lines lacking an x or a y
  // column are dropped on the way.
  const int shift = static_cast<int>(before);
  for (const PlotLine& line : newer.plotLines) {
    if (line.x.empty() || line.y.empty()) continue;
    PlotLine moved = line;
    for (PlotAxis& axis : moved.x) axis.column += shift;
    for (PlotAxis& axis : moved.y) axis.column += shift;
    plotLines.push_back(moved);
  }
  auto shiftLaTeX = [shift](const std::vector<LaTeXLine>& from, std::vector<LaTeXLine>& to) {
    for (const LaTeXLine& line : from) {
      LaTeXLine moved = line;
      // Negative indices stay as they are, and only indices of 0 or more are shifted.
      for (int& index : moved.columns)
        if (index >= 0) index += shift;
      to.push_back(moved);
    }
  };
  shiftLaTeX(newer.inputLaTeXLines, inputLaTeXLines);
  shiftLaTeX(newer.programLaTeXLines, programLaTeXLines);
}

// ---- rows and records --------------------------------------------------------------------------

std::size_t Table::longestColumn() const {
  // rows is recomputed from this after a change, so the longest column sets the row count.
  std::size_t longest = 0;
  for (const auto& column : columns) longest = std::max(longest, column->size());
  return longest;
}

void Table::clearRecord(Row& record) const {
  // A heading is registered under each of its forms; clearing it twice does no harm. Headings
  // without keywords are in no form of the dictionary, so the columns' own headings are cleared
  // as well.
  if (headings) {
    for (const auto& entry : headings->entries()) entry.second->clearField(record);
    if (const AnyColHead* first = headings->defaultEntry()) first->clearField(record);
  }
  for (const auto& column : columns) column->heading->clearField(record);
}

void Table::indexColumns(Row& record) const {
  clearRecord(record);
  // Walks backward, so where several columns share a heading the lowest index is written last and
  // stays. For example, a heading on columns 2 and 5 gets 2. Headings with no column keep what
  // clearRecord left.
  for (std::size_t c = columns.size(); c-- > 0;)
    columns[c]->heading->setFieldInt(record, static_cast<int>(c));
}

void Table::indexColumnsLast(Row& record) const {
  clearRecord(record);
  // Walks forward, so the highest index wins: 5 in the same example.
  for (std::size_t c = 0; c < columns.size(); ++c)
    columns[c]->heading->setFieldInt(record, static_cast<int>(c));
}

void Table::getRow(std::size_t row, Row& record) const {
  // Each column moves its cell at row into its own field of the record.
  for (const auto& column : columns) column->storeToRecord(row, record);
}

void Table::setRow(const Row& record, std::size_t row) {
  for (auto& column : columns) column->loadFromRecord(record, row);
  rows = longestColumn();
  // A change made through a record or an insert turns off printing of all columns, while eraseRow
  // leaves that flag as it is.
  printAllColumns = 0;
}

void Table::insertRow(std::size_t row) {
  for (auto& column : columns) column->insertCell(row);
  rows = longestColumn();
  printAllColumns = 0;
}

void Table::insertRowFrom(const Row& record, std::size_t row) {
  for (auto& column : columns) column->insertFromRecord(record, row);
  rows = longestColumn();
  printAllColumns = 0;
}

void Table::eraseRow(std::size_t row) {
  // Rows at or beyond the row count are ignored.
  if (row >= rows) return;
  for (auto& column : columns) column->eraseCell(row);
  rows = longestColumn();
}

// ---- columns -----------------------------------------------------------------------------------

void Table::addColumnsLike(const Table& other) {
  // Each heading of other gets one column here with other's units, unless this table already has a
  // column for it.
  for (const auto& column : other.columns) addColumnFor(column->heading, column->units);
}

void Table::addColumnFor(const AnyColHead* heading, const Units* units) {
  // A null heading, or one already present, adds nothing.
  if (!heading || findColumn(heading) >= 0) return;
  // Position INT_MAX keeps placeWord from putting a typed word under a column added this way.
  AnyColumn* column = heading->makeColumn(INT_MAX);
  // Units that are given take priority, and otherwise the heading's default unit is used.
  column->units = units ? units : defaultUnitOf(heading->unitList);
  addColumn(column);
}

void Table::addColumnsFor(const AnyColHead* const* list) {
  if (!list) return;
  // The list ends at its first null entry.
  for (; *list; ++list) addColumnFor(*list, nullptr);
}

std::size_t Table::rowCount() const { return rows; }

std::size_t Table::columnCount() const { return columns.size(); }

long Table::findColumn(const AnyColHead* heading, long start) const {
  // A negative start searches from 0. The result is the first match at or after start, so a second
  // call with that result plus 1 finds the next column of the same heading.
  for (std::size_t c = start < 0 ? 0 : static_cast<std::size_t>(start); c < columns.size(); ++c)
    if (columns[c]->heading == heading) return static_cast<long>(c);
  return -1;
}

long Table::findColumnByName(const std::string& word, long start) const {
  // A word no heading knows, or a table without a dictionary, gives -1.
  const AnyColHead* heading = headings ? headings->find(word) : nullptr;
  return heading ? findColumn(heading, start) : -1;
}

AnyColumn* Table::column(std::size_t index) const {
  // An index out of range gives null.
  return index < columns.size() ? columns[index].get() : nullptr;
}

AnyColumn* Table::columnFor(const AnyColHead* heading, long start) const {
  const long index = findColumn(heading, start);
  return index < 0 ? nullptr : column(static_cast<std::size_t>(index));
}

AnyColumn* Table::columnByName(const std::string& word, long start) const {
  const long index = findColumnByName(word, start);
  return index < 0 ? nullptr : column(static_cast<std::size_t>(index));
}

void Table::setPrintAllColumns(int value) { printAllColumns = value; }

// ---- plot and LaTeX requests -------------------------------------------------------------------

void Table::addPlotLine(const PlotLine& line) { plotLines.push_back(line); }

void Table::addLaTeXLine(const LaTeXLine& line) { inputLaTeXLines.push_back(line); }

void Table::addProgramLaTeXLine(const LaTeXLine& line) { programLaTeXLines.push_back(line); }

std::size_t Table::laTeXLineCount() const { return inputLaTeXLines.size(); }

std::size_t Table::programLaTeXLineCount() const { return programLaTeXLines.size(); }

int Table::plotCount() const {
  int count = 0;
  // Each plot line gives one plot per pair of x and y columns, so 1 x column and 3 y columns count
  // as 3.
  for (const PlotLine& line : plotLines)
    count += static_cast<int>(line.x.size() * line.y.size());
  return count;
}
