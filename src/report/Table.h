#pragma once
// A table: typed columns bound to the headings of one dictionary, with a row count and plot and
// LaTeX requests.
//
// Engineers type tables positionally: a heading line whose first word names a key heading (or
// an ignored column "~..."), optional units, weight, plot-axis ("X", "Y", "LOGX", "LOGY") and
// "LTX" lines, then data rows. A word belongs to the rightmost remaining column whose heading
// word starts at or left of the word's first character (tabs expanded), never to a column left
// of the previous word of its line. A table ends at "END" (consumed), "EOF" or a stop word (left
// for the caller), the first line that is no data row, or the end of the input. Reading into a
// table that already has rows reads a second table and merges it on the key columns.
//
// Calculations build tables the other way: addColumnFor the quantities they report, fill a row
// record and setRow it, then print.

#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "report/AnyColHead.h"
#include "report/AnyColumn.h"
#include "report/PlotLine.h"

class OutputSet;
class Reader;
class Row;
class Writer;

// Words that end a table and are left for the caller (compared like keywords, "&" allowed).
using StopWords = std::vector<std::string>;

class Table {
public:
  Table(const HeadingDictionary* headings, bool weighted);
  Table(const Table& other);
  Table& operator=(const Table& other);
  virtual ~Table();

  // Deletes every column, plot line and LaTeX line; no rows; prints all columns again.
  virtual void clear();
  // Takes ownership; widens the group range; returns the column's group.
  virtual int addColumn(AnyColumn* column);

  // Reads one positional table. 0 when the next word does not start a heading line (the word is
  // left for the caller), < 0 at the end of the input, > 0 when a table was read.
  virtual int read(Reader& reader, const StopWords* stopWords = nullptr);
  virtual int readHeadings(Reader& reader, std::string& word);
  virtual int readUnits(Reader& reader, std::string& word);
  virtual int readWeights(Reader& reader, std::string& word);
  virtual int readPlotAxes(Reader& reader, std::string& word);
  virtual int readLaTeXColumns(Reader& reader, std::string& word);
  virtual int readRow(Reader& reader, std::string& word, std::size_t row);
  // Appends the newer table's columns and fills them on the rows whose key values match.
  virtual void merge(Reader& reader, Table& newer);

  // Every field the dictionary's headings address becomes missing.
  virtual void clearRecord(Row& record) const;
  // Tells the record, in each quantity's field, the index of its first column.
  virtual void indexColumns(Row& record) const;
  // The same, the last of duplicate columns winning.
  virtual void indexColumnsLast(Row& record) const;
  virtual void getRow(std::size_t row, Row& record) const;
  virtual void setRow(const Row& record, std::size_t row);
  virtual void insertRow(std::size_t row);
  virtual void insertRowFrom(const Row& record, std::size_t row);
  virtual void eraseRow(std::size_t row);
  virtual void addColumnsLike(const Table& other);
  // Nothing when a column of the heading exists; units null: the heading's default unit.
  virtual void addColumnFor(const AnyColHead* heading, const Units* units = nullptr);
  // A null-terminated list.
  virtual void addColumnsFor(const AnyColHead* const* headings);

  virtual std::size_t rowCount() const;
  virtual std::size_t columnCount() const;
  // The first column at or after start (-1 means 0) with the heading, or -1.
  virtual long findColumn(const AnyColHead* heading, long start = -1) const;
  virtual long findColumnByName(const std::string& word, long start = -1) const;
  virtual AnyColumn* column(std::size_t index) const;
  virtual AnyColumn* columnFor(const AnyColHead* heading, long start = -1) const;
  virtual AnyColumn* columnByName(const std::string& word, long start = -1) const;
  virtual void setPrintAllColumns(int value);

  // The text table: headings centred over their columns with " (unit)", a rule, one line per
  // row; columns in descending group order, empty columns left out. Callers pass 2, 1, 0.
  virtual void print(OutputSet& out, int gap, int margin, int centreWidth);

  // The data block and the plots of the table's plot lines, into the plot script (and their
  // figure lines into "figures.tex" while LaTeX is on); only while plotting is on. The caller
  // numbers its plots.
  virtual void writeGnuplot(const std::string& title, int plotNumber, Writer& w);
  // The start of writeGnuplot: false when the table has nothing to plot or no plot script is
  // open; else out is the plot script and figures the LaTeX figure list (empty while LaTeX is
  // off), the LaTeX files opened.
  bool openPlotOutputs(Writer& w, OutputSet& out, OutputSet& figures);
  // The gnuplot data rows of the columns under three comment lines; a cell without a printable
  // value is "NaN".
  virtual void writePlotData(const std::vector<AnyColumn*>& columnList, OutputSet& out);
  virtual void writeAllPlotData(OutputSet& out);
  // One LaTeX table per LaTeX line, cut into parts that fit the paper, into "tables.tex"; only
  // while LaTeX is on. The first line's table carries the caption, the second's nextCaption
  // when given; later parts say "(cont.)". number is for overrides that number their tables.
  virtual void writeLaTeX(const std::vector<LaTeXLine>& lines, const std::string& caption,
                          const std::string& nextCaption, int number, Writer& w);
  void writeLaTeXLines(const std::string& caption, const std::string& nextCaption, int number,
                       Writer& w);
  void writeProgramLaTeXLines(const std::string& caption, const std::string& nextCaption,
                              int number, Writer& w);

  virtual void addPlotLine(const PlotLine& line);
  virtual void addLaTeXLine(const LaTeXLine& line);
  virtual void addProgramLaTeXLine(const LaTeXLine& line);
  virtual std::size_t laTeXLineCount() const;
  virtual std::size_t programLaTeXLineCount() const;
  // Sum over the plot lines of x axes times y axes.
  virtual int plotCount() const;
  virtual void assign(const Table& other);

  // The columns the text table shows, in print order.
  std::vector<AnyColumn*> printedColumns() const;

  const HeadingDictionary* headings;  // not owned
  std::vector<std::unique_ptr<AnyColumn>> columns;
  std::vector<PlotLine> plotLines;
  std::vector<LaTeXLine> inputLaTeXLines;
  std::vector<LaTeXLine> programLaTeXLines;
  std::size_t rows = 0;
  int minGroup = INT_MAX;
  int maxGroup = INT_MIN;
  int printAllColumns = 1;
  int weighted = 0;

private:
  // The column a word starting at startColumn goes to, from the cursor on; -1 when out of place.
  long placeWord(std::size_t cursor, int startColumn) const;
  std::size_t longestColumn() const;
};
