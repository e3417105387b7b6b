// The report of a pressure-composition envelope: temperature, cricondenbar and the special
// points (critical points, phase inversions, incipient phase changes), the table of boundary
// points in both bases, and with plotting the gnuplot data blocks of the dew and bubble sides,
// the chosen plots and their LaTeX figure lines.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Program.h"
#include "base/Writer.h"
#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "envelope/EnvPX.h"
#include "fluid/Tank.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Table.h"
#include "report/UnitView.h"
#include "workspace/EOSLab.h"

namespace {

// A step between two points is short when the injectant fraction moved by at most
// pxShortStep and ln P by the loose margin, or both by the tight one.
constexpr double shortPressure = 0.005;
// The second, tight test: both the injectant-fraction change and the log-pressure distance must be
// within this, whatever pxShortStep is.
constexpr double tightStep = 5e-6;
// s is the product of the two points' liquid fractions minus 0.5, so a crossing counts only if
// clear of 0.5: liquid fractions of 0.6 then 0.35 give 0.1 × -0.15 = -0.015, which crosses, while
// 0.55 then 0.45 give -0.0025, which does not.
constexpr double crossingMargin = -0.01;
// The two ranges overlap, so points with liquid fractions from 0.45 to 0.55 go into both curve
// tables and the dew and bubble curves meet.
constexpr double bubbleFrom = 0.45;
constexpr double dewUpTo = 0.55;
// The pressure axis shows up to the golden ratio times the highest local maximum, never above
// 1000 bar.
constexpr double axisCapFactor = 1.618033988749895;
constexpr double axisCapPressure = 1e8;  // [Pa]

// The values index specialLabel and, through the stable sort, order the summary: critical points,
// then phase inversions, then incipient phase changes.
enum SpecialKind { criticalPoint = 0, phaseInversion = 1, incipientChange = 2 };
const char* const specialLabel[] = {"Critical Point: ", "Phase Inversion: ",
                                    "Incipient Phase Change: "};

// One summary line: the smaller of the two fractions with the text of its unit, and a pressure.
struct SpecialPoint {
  double composition;
  const char* compositionUnit;
  Quantity pressure;
  int kind;
};

// The fifteen envelope headings.
const HeadingDictionary& pxHeadings() {
  // The heading list is null-terminated, so it has sixteen slots for fifteen headings; it holds
  // non-const pointers, hence the casts.
  struct Set {
    AnyColHead* list[16];
    HeadingDictionary dictionary;
    Set()
        : list{const_cast<EnvCol<double>*>(&EnvelopeColumns::get().temperature),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().moleFractionInjectant),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().massFractionInjectant),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().moleFractionFeed),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().massFractionFeed),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().saturationPressure),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidMoleFraction),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidZFactor),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().gasZFactor),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidMolecularWeight),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().gasMolecularWeight),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().liquidDensity),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().gasDensity),
               const_cast<EnvCol<double>*>(&EnvelopeColumns::get().kRatio),
               const_cast<EnvCol<int>*>(&EnvelopeColumns::get().phases),
               nullptr},
          dictionary(list, nullptr) {}
  };
  // Built on the first call and shared by every later report.
  static const Set set;
  return set.dictionary;
}

// The cell value that marks a missing table entry, used where a derived value is not finite or
// cannot be computed.
double missing() { return CellTraits<double>::missing(); }

}  // namespace

// The molecular weight of a missing FEED or INJ mixture is passed as 0, which leaves the fractions
// of the other basis missing. Plots are made only at final evaluation and only with plotting
// switched on.
void EnvPX::report(Command& command, EOSLab& workspace, Writer& writer) {
  const PtrTo<Tank> feedMixture = workspace.findMixture("FEED");
  const PtrTo<Tank> injMixture = workspace.findMixture("INJ");
  writeReport(writer.outputOnly,
              workspace.mode() >= Fitter::finalEvaluation && plotSettings.plotting, &writer,
              nullptr, nullptr, feedMixture ? mixtureMolecularWeight(*feedMixture) : 0,
              injMixture ? mixtureMolecularWeight(*injMixture) : 0,
              workspace.cell->temperature);

  reportProblems(command, workspace, writer,
                 moleBasis ? "P-X phase envelope generation" : "P-W phase envelope generation");
}

// Builds the full table and, when plotting, copies of it for the dew and bubble curves. While
// filling them it collects the special points from pairs of neighbouring points, then writes the
// summary and the table. With plotting it writes the plots, opening the output files through
// writer when no plotSet or figureSet is given. An empty trace writes nothing.
void EnvPX::writeReport(OutputSet& text, bool plotting, Writer* writer, OutputSet* plotSet,
                        OutputSet* figureSet, double MWf, double MWi, const Quantity& T) {
  const std::size_t n = pressures.size();
  if (n == 0) return;
  const EnvelopeColumns& col = EnvelopeColumns::get();
  Table table(&pxHeadings(), false);
  // The basis the envelope was traced in comes first, and the other basis follows as derived
  // columns.
  if (moleBasis) {
    table.addColumnFor(&col.moleFractionInjectant, nullptr);
    table.addColumnFor(&col.moleFractionFeed, nullptr);
    table.addColumnFor(&col.massFractionInjectant, nullptr);
    table.addColumnFor(&col.massFractionFeed, nullptr);
  } else {
    table.addColumnFor(&col.massFractionInjectant, nullptr);
    table.addColumnFor(&col.massFractionFeed, nullptr);
    table.addColumnFor(&col.moleFractionInjectant, nullptr);
    table.addColumnFor(&col.moleFractionFeed, nullptr);
  }
  // Saturation pressure must stay the fifth column: writePlots plots the pressure as gnuplot
  // column 5. It is shown in the unit of the first point.
  table.addColumnFor(&col.saturationPressure, pressures[0].unit);
  table.addColumnFor(&col.liquidMoleFraction, fractionUnits.defaultUnit());
  table.addColumnFor(&col.liquidZFactor, nullptr);
  table.addColumnFor(&col.gasZFactor, nullptr);
  table.addColumnFor(&col.liquidMolecularWeight, nullptr);
  table.addColumnFor(&col.gasMolecularWeight, nullptr);
  Units* gramsPerCc = unitNamed("g/cm3");
  table.addColumnFor(&col.liquidDensity, gramsPerCc);
  table.addColumnFor(&col.gasDensity, gramsPerCc);
  table.addColumnFor(&col.kRatio, nullptr);

  // Both copies start with the table's columns and no rows. writePlots dereferences both, so they
  // exist whenever plotting is true.
  std::unique_ptr<Table> bubble, dew;
  if (plotting) {
    bubble = std::make_unique<Table>(table);
    dew = std::make_unique<Table>(table);
  }
  // With a single distinct injectant component, an incipient change is not reported between two
  // points whose feed fraction is zero.
  const int D = injectant ? countDistinctComponents(*injectant) : 0;
  const char* injectantUnit = moleBasis ? "mole fraction injectant" : "mass fraction injectant";
  const char* feedUnit = moleBasis ? "mole fraction feed" : "mass fraction feed";
  // Gives the smaller fraction and its unit, with ties going to the injectant: j = 0.3 and f = 0.7
  // give 0.3 in injectant units.
  auto composition = [&](double j, double f, double& value) {
    value = j <= f ? j : f;
    return j <= f ? injectantUnit : feedUnit;
  };

  auto P = [&](std::size_t k) { return pressures[k].value; };
  // A non-finite result, such as from a zero Z-factor, becomes a missing cell.
  auto density = [&](double mw, double p, double Z) {
    const double d = p * mw / (Z * gasConstant * T.value);
    return std::isfinite(d) ? d : missing();
  };

  // M is the highest local pressure maximum below the window top found so far, and 0 when there is
  // none. yUnit starts with the window's unit so it is always set.
  double M = 0;
  const Units* yUnit = windowHigh.unit;
  bool bubbleRun = false, dewRun = false;
  std::vector<SpecialPoint> special;
  EnvRow row;
  for (std::size_t i = 0; i < n; ++i) {
    // The two points before i, cyclically.
    const std::size_t p = (i + n - 1) % n, q = (i + 2 * n - 2) % n;
    // Point p is a local maximum when it is above the point before it and not below the point
    // after it. The wrap lets the last points count for i = 0 and 1.
    if (P(p) > P(q) && P(p) >= P(i) && P(p) < windowHigh.value && P(p) > M) {
      M = P(p);
      yUnit = pressures[p].unit;
    }

    const double f = feedFractions[i], j = injectantFractions[i];
    table.clearRecord(row);
    double otherInj = missing(), otherFeed = missing();
    // Converts to the other basis. On the mole basis with j = f = 0.5, MWi = 20 and MWf = 100, a =
    // 10 and b = 50, so the injectant mass fraction is 10/60 ≈ 0.167. The mass basis divides by
    // the molecular weights instead.
    if (MWf != 0 && MWi != 0) {
      const double a = moleBasis ? MWi * j : j / MWi;
      const double b = moleBasis ? MWf * f : f / MWf;
      if (a + b != 0 && std::isfinite(a + b)) {
        otherInj = a / (a + b);
        otherFeed = b / (a + b);
      }
    }
    if (moleBasis) {
      row.moleFractionFeed = f;
      row.moleFractionInjectant = j;
      row.massFractionInjectant = otherInj;
      row.massFractionFeed = otherFeed;
    } else {
      row.massFractionFeed = f;
      row.massFractionInjectant = j;
      row.moleFractionInjectant = otherInj;
      row.moleFractionFeed = otherFeed;
    }
    row.saturationPressure = P(i);
    row.liquidMoleFraction = liquidFractions[i];
    row.liquidZFactor = liquidZFactors[i];
    row.gasZFactor = gasZFactors[i];
    row.liquidMolecularWeight = liquidMolecularWeights[i];
    row.gasMolecularWeight = gasMolecularWeights[i];
    row.liquidDensity = density(liquidMolecularWeights[i], P(i), liquidZFactors[i]);
    row.gasDensity = density(gasMolecularWeights[i], P(i), gasZFactors[i]);
    // Kmin/Kmax is taken as a difference of logarithms. A critical record, with both lnK set to 0,
    // shows 1.
    const double ratio = std::exp(lnKMin[i] - lnKMax[i]);
    row.kRatio = std::isfinite(ratio) ? ratio : missing();
    row.phases = phaseCodes[i];
    // Setting the row at rowCount appends it.
    table.setRow(row, table.rowCount());

    if (bubble) {
      // A row of missing cells (NaN in the plot data) breaks a curve between runs of points.
      if (liquidFractions[i] >= bubbleFrom) {
        if (!bubbleRun && bubble->rowCount() > 0) bubble->insertRow(bubble->rowCount());
        bubble->setRow(row, bubble->rowCount());
        bubbleRun = true;
      } else {
        bubbleRun = false;
      }
      if (liquidFractions[i] <= dewUpTo) {
        if (!dewRun && dew->rowCount() > 0) dew->insertRow(dew->rowCount());
        dew->setRow(row, dew->rowCount());
        dewRun = true;
      } else {
        dewRun = false;
      }
      // Nor is the trace's gap drawn: it could not follow the boundary between the rows on
      // either side.
      if (i + 1 == gapRow) bubbleRun = dewRun = false;
      // The run is also ended after a point where the feed or injectant fraction has just dropped
      // to zero, or the pressure has just reached the window top. Any later point then starts a
      // new segment.
      if (i >= 1 && ((f == 0 && feedFractions[i - 1] > 0) ||
                     (j == 0 && injectantFractions[i - 1] > 0) ||
                     (P(i) >= windowHigh.value && P(i - 1) < windowHigh.value)))
        bubbleRun = dewRun = false;
    }

    // The tests below need a previous point.
    if (i == 0) continue;
    const std::size_t k = i - 1;
    // An unsplit record is reported at its own composition and pressure, and the step tests are
    // skipped for it.
    if (unsplit(i)) {
      // The trace has put the critical point into the record of the point it could not split.
      double value;
      const char* unit = composition(j, f, value);
      special.push_back({value, unit, pressures[i], criticalPoint});
      continue;
    }
    const double dj = std::fabs(j - injectantFractions[k]);
    const double dP = boundary::logDistance(P(i), P(k));
    const bool shortStep =
        (dj <= pxShortStep && dP <= shortPressure) || (dj <= tightStep && dP <= tightStep);
    // Only short steps are judged, and none that starts at an unsplit record, since that record
    // has already been reported.
    if (!shortStep || unsplit(k)) continue;
    // A point found between two records is placed at the midpoint of their compositions and
    // pressures.
    double value;
    const char* unit = composition((injectantFractions[k] + j) / 2, (feedFractions[k] + f) / 2,
                                   value);
    const Quantity Pmid{(P(k) + P(i)) / 2, pressures[i].unit};
    const double s = (liquidFractions[k] - 0.5) * (liquidFractions[i] - 0.5);
    // The tests run in order, so each step gives at most one point: a critical point needs a
    // crossing with no distinct phases at either end, then an incipient change needs a jump in
    // blended Z, and an inversion needs a crossing with swapped K extremes.
    if (!distinctPhases(k) && !distinctPhases(i) && s < crossingMargin) {
      special.push_back({value, unit, Pmid, criticalPoint});
    } else if (mixedZChanged(k, i)) {
      if (!(D == 1 && f == 0 && feedFractions[k] == 0))
        special.push_back({value, unit, Pmid, incipientChange});
    } else if (s < crossingMargin && kValuesInverted(k, i)) {
      special.push_back({value, unit, Pmid, phaseInversion});
    }
  }
  // The sort is stable, so points of one kind keep the order of the trace.
  std::stable_sort(special.begin(), special.end(),
                   [](const SpecialPoint& a, const SpecialPoint& b) { return a.kind < b.kind; });

  std::ostringstream summary;
  summary << "Temperature:  " << boundary::shownWithUnit(T) << "\nCricondenbar: ";
  // A cricondenbar at or above the window top means the trace reached the window top.
  if (cricondenbar.value >= windowHigh.value)
    summary << "Infinite";
  else
    summary << boundary::shownWithUnit(cricondenbar);
  const std::string summaryText = summary.str();
  text.writeLines(&summaryText, 1, 1, 0);
  for (const SpecialPoint& point : special) {
    std::ostringstream line;
    line << specialLabel[point.kind] << point.composition << ' ' << point.compositionUnit << ", "
         << boundary::shownWithUnit(point.pressure);
    text.writeLine(line.str());
  }
  text.requestBlankLines(1);
  table.print(text, 2, 1, 0);
  text.requestBlankLines(1);

  if (!plotting) return;
  // The plot script must be active before any LaTeX files are opened or written.
  if (!plotSet && writer) openGnuplotFile(*writer);
  OutputSet script(Program::plotScript);
  OutputSet& out = plotSet ? *plotSet : script;
  if (!out.isActive()) return;
  if (!figureSet && writer && plotSettings.latex) openLaTeXFiles(*writer);
  OutputSet latexFigures(plotSettings.latex ? Program::latexFigures : nullptr);
  OutputSet& figures = figureSet ? *figureSet : latexFigures;
  writePlots(out, figures, table, *bubble, *dew, M, yUnit, T);
  out.flush();
  figures.flush();
}

// Writes the title, the two named data blocks and one plot command per selected plot code. When a
// LaTeX figure set is active, each plot also gets a figure line.
void EnvPX::writePlots(OutputSet& out, OutputSet& figures, const Table& table,
                       const Table& bubble, const Table& dew, double localMax,
                       const Units* yUnit, const Quantity& T) {
  const std::string title = id.empty() ? getTitle() : id;
  const std::string titleText = "set title \"" + gnuplotText(title) + "\"\nshow title";
  out.writeLines(&titleText, 1, 1, 0);

  std::ostringstream stemText;
  // The stem is the figure prefix plus Env_ and the envelope number padded to three digits;
  // envelope 7 gives Env_007.
  stemText << plotSettings.figurePrefix << "Env_" << std::setw(3) << std::setfill('0')
           << envelopeCount;
  const std::string stem = stemText.str();
  if (plotSettings.groupMode == PlotSettings::groupExperiment && !plotSettings.latex)
    out.writeLine("set output \"" + gnuplotText(stem) + ".pdf\"");

  // Each curve becomes a gnuplot data block named $name and closed by END. writeAllPlotData is not
  // const, hence the cast.
  auto block = [&](const char* name, const Table& data) {
    const std::string head = std::string("$") + name + " << END";
    out.writeLines(&head, 1, 1, 0);
    const_cast<Table&>(data).writeAllPlotData(out);
    const std::string end = "END";
    out.writeLines(&end, 1, 0, 1);
  };
  block("Env_DP", dew);
  block("Env_BP", bubble);

  // The top of the pressure axis.
  std::string yTop = "*";
  // With no local maximum, M0 is the cap, so v stays at the cap. A local maximum of 2e7 Pa with a
  // cricondenbar of 5e7 Pa gives v = min(5e7, 1e8, 3.236e7) = 3.236e7 Pa. A cricondenbar at or
  // below M0 leaves the top as "*", so gnuplot autoscales.
  const double M0 = localMax == 0 ? axisCapPressure : localMax;
  if (M0 < cricondenbar.value) {
    const double v = M0 < axisCapPressure
                         ? std::min({cricondenbar.value, axisCapPressure, axisCapFactor * M0})
                         : M0;
    yTop = axisTop(yUnit ? yUnit->toShown(v) : v);
  }

  const long pressureColumn = table.findColumn(&EnvelopeColumns::get().saturationPressure);
  const AnyColumn& pColumn = *table.column(static_cast<std::size_t>(pressureColumn));
  const std::string pName = pColumn.heading->firstName();
  const std::string yLabel =
      "set ylabel \"" + gnuplotText(pName + " (" + unitName(pColumn.units) + ")") + "\"";

  // Whether a curve table has a point a plot can show in its fraction column.
  auto plottable = [](const Table& data, long column, bool logarithmic) {
    EnvRow record;
    const EnvelopeColumns& c = EnvelopeColumns::get();
    const AnyColHead* heading = data.column(static_cast<std::size_t>(column))->heading;
    for (std::size_t r = 0; r < data.rowCount(); ++r) {
      data.getRow(r, record);
      double x = heading == &c.moleFractionInjectant ? record.moleFractionInjectant
                 : heading == &c.massFractionInjectant ? record.massFractionInjectant
                 : heading == &c.moleFractionFeed      ? record.moleFractionFeed
                                                       : record.massFractionFeed;
      const double y = record.saturationPressure;
      if (std::isfinite(x) && x != missing() && std::isfinite(y) && y != missing() && y > 0 &&
          (!logarithmic || x > 0))
        return true;
    }
    return false;
  };

  // Without chosen plots, code 0 (mole-fraction injectant) or code 1 (mass-fraction injectant)
  // follows the basis.
  if (plots.empty()) addPlot(moleBasis ? 0 : 1);
  const EnvelopeColumns& c = EnvelopeColumns::get();
  const EnvCol<double>* fractionHeadings[4] = {&c.moleFractionInjectant, &c.massFractionInjectant,
                                               &c.moleFractionFeed, &c.massFractionFeed};
  // The code's remainder mod 4 picks the fraction column, bit 2 picks a log y axis and codes 8 to
  // 15 a log x axis. Code 13 plots mass-fraction injectant on log-log axes.
  for (int k : plots) {
    if (k < 0 || k > 15) continue;
    const EnvCol<double>* heading = fractionHeadings[k % 4];
    const long N = table.findColumn(heading);
    if (N < 0) continue;
    const bool logX = k >= 8, logY = (k / 4) % 2 == 1;
    const bool dewPlot = plottable(dew, N, logX), bubblePlot = plottable(bubble, N, logX);
    // A plot without a plottable point stops gnuplot and every later plot of the run.
    if (!dewPlot && !bubblePlot) continue;

    std::string figure = stem;
    // Individual grouping and LaTeX give each plot its own file, with the plot's name appended to
    // the stem.
    if (plotSettings.groupMode == PlotSettings::groupIndividual || plotSettings.latex) {
      figure = uniqueName(stem + "_" + plotNames[k]);
      const std::string line = "set output \"" + gnuplotText(figure) + ".pdf\"";
      out.writeLines(&line, 1, 1, 0);
    }
    const std::string xName = table.column(static_cast<std::size_t>(N))->heading->firstName();
    out.writeLine("set xlabel \"" + gnuplotText(xName) + "\"");
    out.writeLine(yLabel);
    if (logX) out.writeLine("set logscale x");
    if (logY) out.writeLine("set logscale y");
    const std::string more = " \\\n     ";
    // gnuplot counts columns from 1, so the zero-based column N is N + 1, and pressure is column
    // 5.
    const std::string columns = " using " + std::to_string(N + 1) + ":5 with lines title ";
    // Only a linear pressure axis takes the computed top; a log axis autoscales.
    std::string list = logY ? "plot [*:*] [*:*]" : "plot [*:*] [*:" + yTop + "]";
    if (dewPlot) list += more + "$Env_DP" + columns + "\"Dew Points\"" + (bubblePlot ? "," : "");
    if (bubblePlot) list += more + "$Env_BP" + columns + "\"Bubble Points\"";
    out.writeLine(list);
    if (logX) out.writeLine("unset logscale x");
    if (logY) out.writeLine("unset logscale y");
    // The caption names the y quantity; the rest names the x quantity, the temperature and the
    // title.
    if (figures.isActive()) {
      std::ostringstream caption;
      caption << (logY ? "Log of " : "") << pName;
      std::ostringstream rest;
      rest << (logX ? "Log of " : "") << xName << " at " << boundary::shownWithUnit(T) << ", "
           << title << ".";
      // The control space after "vs." is LaTeX of ours; names and title are escaped.
      figures.writeLine("\\newfig{" + figure + "}{" + latexText(caption.str()) + " vs.\\ " +
                        latexText(rest.str()) + "}");
    }
  }
}
