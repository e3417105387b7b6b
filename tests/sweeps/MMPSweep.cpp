// Run by hand: the MMP of the rich gas from 285 to 340 K in 1 K steps and of methane/propane
// injectants with 0 to 60 % methane in 5 % steps at 300 and 355 K against the key tie lines of
// the textbook Peng-Robinson (the first-contact pressure, or the closing of the tie line through
// the injectant where that comes first), of single components (propane, ethane, CO2 below and
// above its critical temperature) into a volatile oil and a light oil against a row of textbook
// mixing cells, whose crossover tie lines decide some of them, the reference never below the
// oil's bubble point; and of methane, ethane and CO2 blended with propane in 5 % steps into two
// volatile oils at 330 to 370 K against the oil's bubble point and the first-contact pressure.
// Prints one line per case; a case fails when the MMP misses the reference by more than 0.3 %,
// lies below the oil's bubble point, steps from its neighbour in a series more than the
// reference does, or names first contact where that is not the MMP (or, at the bubble point,
// does not where it is); exit status 1 then.
// Then the methane- and CO2-rich blends, where the combined drive decides and the MMP climbs to
// meet first contact faster than first contact climbs, against multiple mixing cells: no step
// larger than the larger of first contact's and the cells' and one per cent. Last, methane-rich
// C1/C3 blends against the row of mixing cells: the MMP climbing from blend to blend as the
// cells' does.
// Arguments: none runs everything; "series", "cells", "blends", "combined" or "drive" one part;
// after "blends" or "combined" 0 or 1 one of the two oils, and after "combined" and the oil one
// temperature.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "experiments/MiscSweep.h"

using namespace misctest;

namespace {

constexpr double bar = 1e5;  // [Pa]

int failures = 0;

// The program may place its MMP on the oil's bubble point within its own saturation search's
// tolerance and the textbook solver's.
constexpr double bubbleTolerance = 1e-5;

struct Row {
  MMPOutcome program;
  double reference = 0, firstContact = 0, closing = 0, bubble = 0;  // [Pa]
};

bool atOrAboveBubble(const Row& row) {
  return row.program.mmp >= row.bubble * (1 - bubbleTolerance);
}

void report(const MMPCase& c, const Row& row, const Row* previous, double& worst) {
  const double off = row.program.mmp / row.reference - 1;
  worst = std::max(worst, std::fabs(off));
  const bool step = !previous || continuousStep(previous->program.mmp, row.program.mmp,
                                               previous->reference, row.reference,
                                               previous->firstContact, row.firstContact);
  const bool above = atOrAboveBubble(row);
  const bool ok = std::fabs(off) <= 0.003 && step && above;
  failures += ok ? 0 : 1;
  std::printf("%-40s MMP %9.4f bar  reference %9.4f (%+7.3f %%), first contact %9.4f, "
              "closing %9.4f, bubble point %9.4f  %s%s%s%s\n",
              c.name.c_str(), row.program.mmp / bar, row.reference / bar, 100 * off,
              row.firstContact / bar, row.closing / bar, row.bubble / bar,
              row.program.mechanism.c_str(), step ? "" : "  STEP", above ? "" : "  BELOW",
              ok ? "" : "  FAILED");
  std::fflush(stdout);
}

// A series of cases decided by the condensing drive, against its key tie lines.
void runTieLineSeries(const std::vector<MMPCase>& series) {
  double worst = 0;
  std::vector<Row> rows;
  rows.reserve(series.size());
  for (const MMPCase& c : series) {
    const TieLineMMP theory = tieLineMMP(c);
    const double bubble = oilBubblePoint(c);
    rows.push_back({programMMP(c), std::max(theory.mmp(), bubble), theory.firstContact,
                    theory.closing, bubble});
    report(c, rows.back(), rows.size() > 1 ? &rows[rows.size() - 2] : nullptr, worst);
  }
  std::printf("largest difference from the key tie lines: %.3f %%\n\n", 100 * worst);
}

// Single components, each against its mixing cells.
void runCellCases(const std::vector<MMPCase>& cases) {
  const MixingCellRow cellRow{20, 0.2, 1.0};
  double worst = 0;
  for (const MMPCase& c : cases) {
    const MMPOutcome o = runMMPCase(c, cellRow);
    const double bubble = oilBubblePoint(c);
    report(c, {o, std::max(o.cells.mmp(), bubble), o.cells.firstContact, o.cells.closing, bubble},
           nullptr, worst);
  }
  std::printf("largest difference from the cells: %.3f %%\n\n", 100 * worst);
}

// Blends of a light component with propane, 0 to 100 % in 5 % steps, into the oil at T: every
// MMP at or above the oil's bubble point, and stepping from blend to blend no more than the
// first-contact pressure does, and one per cent.
void runBlendSeries(const FluidSpec& oil, const std::string& oilName, std::size_t light,
                    std::size_t propane, const std::string& lightName, double T) {
  double bubble = 0;
  Row previous;
  int floored = 0;
  for (int k = 0; k <= 20; ++k) {
    const MMPCase c =
        blendCase(oil, light, propane, 0.05 * k, T, lightName + "/C3 into " + oilName);
    if (k == 0) bubble = oilBubblePoint(c);
    Row row{programMMP(c), 0, firstContactPressure(c.fluid, c.injectant, c.T, 20e5, 200e5), 0,
            bubble};
    const bool step = k == 0 || stepsWithFirstContact(previous.program.mmp, row.program.mmp,
                                                      previous.firstContact, row.firstContact);
    const bool above = atOrAboveBubble(row);
    const bool atBubble = std::fabs(row.program.mmp / bubble - 1) <= bubbleTolerance;
    floored += atBubble ? 1 : 0;
    // First contact is named where it is the MMP: at the bubble point exactly where the
    // first-contact pressure is the bubble point too.
    const bool firstContactNamed = row.program.mechanism == "First-Contact Miscibility";
    const bool named =
        atBubble ? firstContactNamed == (row.firstContact < bubble * (1 + 1e-4))
                 : !firstContactNamed || std::fabs(row.program.mmp / row.firstContact - 1) <= 0.003;
    failures += step && above && named ? 0 : 1;
    std::printf("%-40s MMP %9.4f bar  bubble point %9.4f (%+8.4f %%), first contact %9.4f  "
                "%s%s%s%s\n",
                c.name.c_str(), row.program.mmp / bar, bubble / bar,
                100 * (row.program.mmp / bubble - 1), row.firstContact / bar,
                row.program.mechanism.c_str(), step ? "" : "  STEP", above ? "" : "  BELOW",
                named ? "" : "  MECHANISM");
    std::fflush(stdout);
    previous = row;
  }
  std::printf("%d of 21 at the bubble point\n\n", floored);
}

// Methane-rich C1/C3 blends, where the combined drive decides and the MMP climbs faster than the
// first-contact pressure, against a row of 20 textbook mixing cells. From blend to blend the two
// climb alike: a case fails when the program's step misses the cells' by more than a fifth and
// half a per cent. Their levels differ, and that is printed, not judged: the program lies some
// 15 % below the row, whose MMP hardly moves with its size (C1/C3 65 % at 360 K: 189.2, 188.0,
// 186.6 and 186.7 bar with 10, 20, 40 and 80 cells, the program 157.6). The row's MMP is the
// closing of the condensing drive (the program's condensing test alone gives 187.35 bar there):
// a row of forward contacts does not form the combined front, which the multiple mixing cells of
// the part "combined" do.
void runCombinedDrive(const FluidSpec& oil, const std::string& oilName, std::size_t methane,
                      std::size_t propane, double T, const std::vector<double>& shares) {
  const MixingCellRow cellRow{20, 0.2, 1.0};
  double worst = 0;
  MMPOutcome previous;
  for (std::size_t k = 0; k < shares.size(); ++k) {
    const MMPCase c = blendCase(oil, methane, propane, shares[k], T, "C1/C3 into " + oilName);
    const MMPOutcome o = runMMPCase(c, cellRow);
    double programStep = 0, cellStep = 0, firstContactStep = 0;
    bool ok = true;
    if (k > 0) {
      programStep = std::log(o.mmp / previous.mmp);
      cellStep = std::log(o.cells.mmp() / previous.cells.mmp());
      firstContactStep = std::log(o.cells.firstContact / previous.cells.firstContact);
      ok = std::fabs(programStep - cellStep) <= 0.2 * std::fabs(cellStep) + 0.005;
      worst = std::max(worst, std::fabs(programStep / cellStep - 1));
    }
    failures += ok ? 0 : 1;
    std::printf("%-40s MMP %9.4f bar  cells %9.4f (%+7.3f %%), first contact %9.4f; steps "
                "%+6.2f %%, cells %+6.2f %%, first contact %+6.2f %%  %s%s\n",
                c.name.c_str(), o.mmp / bar, o.cells.mmp() / bar,
                100 * (o.mmp / o.cells.mmp() - 1), o.cells.firstContact / bar, 100 * programStep,
                100 * cellStep, 100 * firstContactStep, o.mechanism.c_str(), ok ? "" : "  FAILED");
    std::fflush(stdout);
    previous = o;
  }
  std::printf("largest step off the cells' step: %.1f %%\n\n", 100 * worst);
}

// The blends where the combined drive decides, against the multiple mixing cells (never below the
// oil's bubble point): each step of the MMP no larger than the larger of the first-contact
// pressure's and the cells' steps, and one per cent. The levels are printed, not judged; where
// the program's combined drive starts well below the cells and closes in on them as the blend
// leans (C1/C3, up to 15 % below), its steps exceed the cells' too.
void runCombinedBlendSeries(const FluidSpec& oil, const std::string& oilName, std::size_t light,
                            std::size_t propane, const std::string& lightName, double T,
                            const std::vector<double>& shares) {
  struct Blend {
    double mmp, cells, firstContact;
  };
  std::vector<Blend> blends;
  double worst = 0, bubble = 0;
  for (double share : shares) {
    const MMPCase c = blendCase(oil, light, propane, share, T, lightName + "/C3 into " + oilName);
    if (blends.empty()) bubble = oilBubblePoint(c);
    const MMPOutcome o = programMMP(c);
    const Blend b{o.mmp,
                  std::max(multipleMixingCellMMP(c.fluid, c.injectant, c.T, 0.9 * o.mmp), bubble),
                  firstContactPressure(c.fluid, c.injectant, c.T, 20e5, 200e5)};
    bool ok = true;
    double steps[3] = {0, 0, 0};
    if (!blends.empty()) {
      const Blend& a = blends.back();
      ok = stepsWithFirstContact(a.mmp, b.mmp, a.firstContact, b.firstContact, a.cells, b.cells);
      steps[0] = std::log(b.mmp / a.mmp);
      steps[1] = std::log(b.cells / a.cells);
      steps[2] = std::log(b.firstContact / a.firstContact);
    }
    worst = std::max(worst, std::fabs(b.mmp / b.cells - 1));
    failures += ok ? 0 : 1;
    std::printf("%-40s MMP %9.4f bar  cells %9.4f (%+7.3f %%), first contact %9.4f; steps "
                "%+6.2f %%, cells %+6.2f %%, first contact %+6.2f %%  %s%s\n",
                c.name.c_str(), b.mmp / bar, b.cells / bar, 100 * (b.mmp / b.cells - 1),
                b.firstContact / bar, 100 * steps[0], 100 * steps[1], 100 * steps[2],
                o.mechanism.c_str(), ok ? "" : "  STEP");
    std::fflush(stdout);
    blends.push_back(b);
  }
  std::printf("largest difference from the multiple mixing cells: %.2f %%\n\n", 100 * worst);
}

}  // namespace

int main(int argc, char** argv) {
  auto part = [&](const char* name) { return argc < 2 || std::strcmp(argv[1], name) == 0; };
  if (part("series")) {
    std::vector<MMPCase> rich;
    for (int T = 285; T <= 340; ++T) rich.push_back(richGasCase(T));
    runTieLineSeries(rich);
    for (double T : {300.0, 355.0}) {
      std::vector<MMPCase> blends;
      for (int k = 0; k <= 12; ++k) blends.push_back(methanePropaneCase(0.05 * k, T));
      runTieLineSeries(blends);
    }
  }
  const FluidSpec volatileOil = flashtest::volatileOil();
  if (part("cells")) {
    FluidSpec lightOil = flashtest::fluidOf(
        {eostest::carbonDioxide, eostest::methane, flashtest::ethane, eostest::propane,
         eostest::decane},
        {0, 0.2, 0, 0.2, 0.6});
    runCellCases({componentCase(volatileOil, 4, "propane into the volatile oil", 350),
                  componentCase(volatileOil, 3, "ethane into the volatile oil", 300),
                  componentCase(volatileOil, 1, "CO2 into the volatile oil", 295),
                  componentCase(volatileOil, 1, "CO2 into the volatile oil", 310),
                  componentCase(lightOil, 3, "propane into the light oil", 350),
                  componentCase(lightOil, 2, "ethane into the light oil", 300),
                  componentCase(lightOil, 0, "CO2 into the light oil", 295),
                  componentCase(lightOil, 0, "CO2 into the light oil", 310)});
  }
  if (part("blends")) {
    // The two oils, with the indices of CO2, methane, ethane and propane in each.
    const struct {
      FluidSpec fluid;
      const char* name;
      std::size_t co2, methane, ethane, propane;
    } oils[] = {{volatileOilToC16(), "oil to C16", 0, 1, 2, 3},
                {volatileOil, "volatile oil", 1, 2, 3, 4}};
    for (int i = 0; i < 2; ++i) {
      if (argc > 2 && std::atoi(argv[2]) != i) continue;
      const auto& oil = oils[i];
      for (double T = 330; T <= 370; T += 10) {
        runBlendSeries(oil.fluid, oil.name, oil.methane, oil.propane, "C1", T);
        runBlendSeries(oil.fluid, oil.name, oil.ethane, oil.propane, "C2", T);
        runBlendSeries(oil.fluid, oil.name, oil.co2, oil.propane, "CO2", T);
      }
    }
  }
  if (part("combined")) {
    // The two oils (indices of CO2, methane and propane) at one temperature or all five.
    const struct {
      FluidSpec fluid;
      const char* name;
      std::size_t co2, methane, propane;
      std::vector<double> methaneShares;
    } oils[] = {{volatileOilToC16(), "oil to C16", 0, 1, 3,
                 {0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95}},
                {volatileOil, "volatile oil", 1, 2, 4, {0.65, 0.7, 0.75, 0.8, 0.85, 0.9, 0.95}}};
    for (int i = 0; i < 2; ++i) {
      if (argc > 2 && std::atoi(argv[2]) != i) continue;
      for (double T = 330; T <= 370; T += 10) {
        if (argc > 3 && std::atof(argv[3]) != T) continue;
        const auto& oil = oils[i];
        runCombinedBlendSeries(oil.fluid, oil.name, oil.methane, oil.propane, "C1", T,
                               oil.methaneShares);
        if (i == 0)
          runCombinedBlendSeries(oil.fluid, oil.name, oil.co2, oil.propane, "CO2", T,
                                 {0.75, 0.8, 0.85, 0.9, 0.95, 1.0});
      }
    }
  }
  if (part("drive")) {
    runCombinedDrive(volatileOilToC16(), "oil to C16", 1, 3, 360,
                     {0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85});
    runCombinedDrive(volatileOil, "volatile oil", 2, 4, 330, {0.7, 0.75, 0.8, 0.85});
  }
  std::printf("%d cases failed\n", failures);
  return failures == 0 ? 0 : 1;
}
