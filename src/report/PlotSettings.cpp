/*
 * Holds the single settings instance and resets everything except paper and LaTeX.
 */
#include "report/PlotSettings.h"

PlotSettings plotSettings;

void PlotSettings::resetPlotFields() {
  const PlotSettings fresh;
  const std::int32_t keptPaper = paper;
  const bool keptLatex = latex;
  *this = fresh;
  paper = keptPaper;
  latex = keptLatex;
}
