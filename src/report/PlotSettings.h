#pragma once
// The run's plot and LaTeX options. Every writer of gnuplot commands or LaTeX text reads the one
// instance `plotSettings`; the PLOT, LATEX and clear commands change it.

#include <cstdint>
#include <string>

class PlotSettings {
public:
  // Where a run's plots go.
  enum GroupMode : std::int32_t { groupAll = 0, groupExperiment = 1, groupIndividual = 2 };
  // How an axis range is chosen: left to gnuplot, or the quantity's physical limits.
  enum ScaleMode : std::int32_t { scaleAutomatic = 0, scalePhysical = 1 };
  // LaTeX paper sizes.
  enum Paper : std::int32_t { paperA4 = 0, paperLetter = 1, paperLegal = 2 };

  static constexpr const char* defaultFont = "Arial";

  // Every field at its default; paper A4 and LaTeX off.
  PlotSettings() = default;

  // Every field but `paper` and `latex` from a fresh record: what PLOT's reset restores.
  void resetPlotFields();

  std::string figurePrefix;           // before every figure file name ("Figures/" or empty)
  std::string font = defaultFont;     // of titles, labels, tics and keys
  std::int32_t groupMode = groupAll;
  std::int32_t xScale = scaleAutomatic;
  std::int32_t yScale = scaleAutomatic;
  double fontFactor = 1.0;            // font scale of the whole script, fixed when it opens
  bool plotting = false;
  bool color = true;                  // else black, two line types dashed
  bool grid = true;
  std::int32_t paper = paperA4;
  bool latex = false;
};

extern PlotSettings plotSettings;
