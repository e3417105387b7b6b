#pragma once
// The plot commands every table's gnuplot form shares: per pair of axes of the table's plot
// lines, the axis labels, logarithmic scales, a reversed depth axis, the output file of the plot
// and its LaTeX figure line.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "report/PlotLine.h"

class OutputSet;
class Table;

// The title lines of a table's plots; returns the stem of its figure names: the figure prefix,
// kind, "_" and the plot number in at least three digits. Every plot goes to stem.pdf when
// plots are grouped by experiment and LaTeX is off.
std::string startPlots(const std::string& title, const std::string& kind, int plotNumber,
                       OutputSet& out);

// What one plot draws after "plot [x range][y range]", such as
// " $Expt using 1:2 with points notitle"; the numbers are the axes' columns in the data block.
using PlotDrawing = std::function<std::string(const PlotAxis& x, std::size_t xNumber,
                                              const PlotAxis& y, std::size_t yNumber)>;

// dataNumber: each column's number in the data block, 0 for a column that is not there (its axes
// are left out: gnuplot would stop at them and lose every later plot of the run). Each plot goes
// to a file of its own, stem + "_" + y + "_vs_" + x, when plots are individual or LaTeX is on;
// its figure line, captioned with title, goes to figures when that set is active. Figure names
// keep letters, digits and . + - _ of the keywords only (component names reach them, and they
// reach LaTeX and the shell).
void writePlotCommands(const Table& table, const std::vector<std::size_t>& dataNumber,
                       const std::string& stem, const std::string& title, OutputSet& out,
                       OutputSet& figures, const PlotDrawing& drawing);
