#pragma once
// Plot and LaTeX requests of a table, by column index. Every pair of one x and one y axis of a
// plot line is one plot; a LaTeX line is one LaTeX table of its columns (negative indices skipped).

#include <cstdint>
#include <vector>

struct PlotAxis {
  std::int32_t column = 0;
  bool logarithmic = false;
};

class PlotLine {
public:
  virtual ~PlotLine() = default;

  std::vector<PlotAxis> x;
  std::vector<PlotAxis> y;
};

class LaTeXLine {
public:
  virtual ~LaTeXLine() = default;

  std::vector<int> columns;
};
