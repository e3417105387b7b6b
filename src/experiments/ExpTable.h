#pragma once
// The measured-versus-calculated table of one experiment run: a copy of the experiment's
// measured-data table in which every column holds the n measured rows followed by the n
// calculated ones (cell n + i is the calculated value of row i). A column of doubles whose
// heading group is negative is compared; every other column shows the calculated records'
// values in both halves. computeErrors turns each compared column into percent errors, hands
// them to the regression and keeps the column's statistics for the text, gnuplot and LaTeX
// forms, which print "Expt" and "Calc" side by side under every compared quantity.
//
// Order of use: construct from the data table; setRow each calculated stage (insertRowFrom for
// stages that were not measured); computeErrors; print, and in the final evaluation
// writeGnuplot and writeLaTeX.

#include <cstddef>
#include <string>
#include <vector>

#include "report/Table.h"

class Fitter;

// One column's statistics; a column that is not compared has {1, 0, 0, 0}.
struct ColumnStats {
  double columnWeight = 1.0;  // from the table's weight line; 1 without one
  double averageBias = 0.0;   // weighted average percent error
  double rmsError = 0.0;      // weighted root-mean-square percent error
  int count = 0;              // rows compared
};

class ExpTable : public Table {
public:
  explicit ExpTable(const Table& data);
  ~ExpTable() override;

  // The record into the calculated cell of row i, and also into the measured cell of columns
  // that are not compared; a missing field leaves the cell. i must be a measured row, else
  // LogicError.
  void setRow(const Row& record, std::size_t i) override;
  // A missing row before row i in both halves; i < row count, else LogicError.
  void insertRow(std::size_t i) override;
  // A row before row i holding the record as calculated values and no measured value in the
  // compared columns; i < row count, else LogicError.
  void insertRowFrom(const Row& record, std::size_t i) override;
  // Removes row i from both halves; nothing for an index past the rows.
  void eraseRow(std::size_t i) override;

  // The text table with the error statistics under it; callers pass 3, 1, 0.
  void print(OutputSet& out, int gap, int margin, int centreWidth) override;
  // The "$Expt" data block with measured and calculated values and, per axis pair, measured
  // points and the calculated line.
  void writeGnuplot(const std::string& title, int plotNumber, Writer& w) override;
  // One LaTeX table per LaTeX line, "Expt" and "Calc" under every compared quantity, the RMS and
  // bias rows after the last part.
  void writeLaTeX(const std::vector<LaTeXLine>& lines, const std::string& caption,
                  const std::string& nextCaption, int number, Writer& w) override;

  // The percent errors of every compared column, limited to the workspace's error cap (a failed
  // calculation +cap, a missing one -cap), each added to the fitter (may be null) with its
  // weight; rowWeights has one weight per measured row, null for weight 1 everywhere. A negative
  // column or row weight (not both) compares that row relative to its own measured value instead
  // of the column's largest.
  virtual void computeErrors(Fitter* fitter, const double* rowWeights);

  // A column of doubles with a negative heading group.
  static bool isCompared(const AnyColumn& column);

  std::vector<ColumnStats> stats;  // one per column after computeErrors

private:
  void requireMeasuredRow(std::size_t i, const char* operation) const;

  std::vector<double> errorBuffer;  // one column's percent errors while they are summed
};
