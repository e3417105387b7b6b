/*
 * Searches for the lowest pressure at which the injection gas is miscible with the cell's feed.
 * runAndCompare first measures both fluids' saturation pressures. It then runs scanPressure for
 * the vaporizing and condensing tests and scanPressureCV for the combined one, each under a
 * ceiling just below the best pressure found so far. scanPressure brackets the transition with
 * steps in ln P and cuts of twoMinusPhi across the bracket. The combined search takes secant steps
 * with a regula-falsi fallback, plus a downward probe when every trial was immiscible. Every trial
 * sets the cell's pressure, writes a row and flushes its problems, and the cell ends at the
 * pressure found or at its starting one.
 */
#include "experiments/MMP_Expt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "experiments/MiscSupport.h"
#include "fluid/Tank.h"
#include "report/UnitView.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace {

// phi caps the ratio of an upward step and twoMinusPhi places a cut inside the bracket; the
// e-power factors keep pressures 0.01% or 0.1% inside a bracket's ends and set the convergence
// width.
constexpr double phi = 1.618033988749895;
constexpr double twoMinusPhi = 0.3819660112501051;
constexpr double eToTenThousandth = 1.0001000050001667;
constexpr double eToMinusTenThousandth = 0.9999000049998333;
constexpr double eToThousandth = 1.0010005001667084;
constexpr double eToMinusThousandth = 0.9990004998333749;
// The next mechanism's ceiling lies 0.01% below the best pressure so far.
constexpr double belowBest = 0.9999;
constexpr double probeStep = 0.95;  // the combined search's largest step down

// The indented pressure column of a search row, in the cell's unit.
std::string pressureField(const Quantity& cellPressure, double p) {
  char text[48];
  // Without a unit the internal value is shown.
  const double shown = cellPressure.unit ? cellPressure.unit->toShown(p) : p;
  std::snprintf(text, sizeof text, "    %-#12.5g", unsignedZero(shown, false, 5));
  return text;
}

}  // namespace

// runAndCompare sends a residual only for a set, positive measurement.
void MMP_Expt::run() { runAndCompare(Quantity{}, 0); }

void MMP_Expt::scanPressure(double* pGuess, double* pFC, int mechanism, double pLow, double pHigh,
                            double pInit) {
  *pFC = DBL_MAX;
  // When the bracket has collapsed onto the guess, no trial is needed: the guess stands and no
  // first-contact pressure is recorded.
  if (pLow == *pGuess && *pGuess == pHigh) return;
  // Only the vaporizing (1) and condensing (2) tests run here, and any other code is pulled into
  // that range.
  const int m = std::clamp(mechanism, 1, 2);
  PVTCell& c = cell();
  writeSearchLine(std::string(shortNames[m]) +
                      " Miscibility Test:\n\n   Pressure        "
                      "Immiscibility\n--------------    ---------------",
                  1);
  SilentWriter silent;
  // The first trial and the fallback step both lie in (pLow, pHigh], at least 0.01% above pLow, so
  // the floor itself is never tried.
  double next = std::min(std::max(pInit, pLow * eToTenThousandth), pHigh);
  double P = std::min(std::max(pLow * eToTenThousandth, *pGuess), pHigh);
  // Plast and Dlast hold the last immiscible trial, and Pold and Dold the older reference for the
  // extrapolation. Pmisc and upper hold the lowest miscible pressure; while there is none they are
  // 0 and pHigh.
  double Plast = pLow, Dlast = -2, Pold = pLow, Dold = -2, Pmisc = 0, upper = pHigh;
  for (int i = 1;; ++i) {
    if (!withinTrialLimit(i, std::string(shortNames[m]) + " pressure")) {
      // The best bracket: its miscible end, or no pressure found below pHigh.
      *pGuess = Pmisc > 0 ? upper : pHigh;
      return;
    }
    c.pressure.value = P;
    // D is the lowest immiscibility over the contacts: 0 when miscible, and -1 when no mixture of
    // the two fluids splits.
    const double D = multiContactTest(silent.writer, m, false);
    char text[32];
    std::snprintf(text, sizeof text, "%15.4e", unsignedZero(D, false, 4));
    writeSearchLine(pressureField(c.pressure, P) + text, 0);
    reportTrialProblems(scope->name + ", " + shortNames[m] + " pressure " + std::to_string(i));
    if (D <= 0) {
      // Only a test with no split at all counts as first contact.
      if (D < 0) *pFC = P;
      upper = Pmisc = P;
    } else if (D > 0) {
      // Extrapolates from the last immiscible trial when the immiscibility has fallen since it,
      // and otherwise from the older pair.
      const bool recent = D < Dlast;
      const double Pref = recent ? Plast : Pold, Dref = recent ? Dlast : Dold;
      if (Dref <= D) {
        // With no fall toward zero the step multiplies P by e^D, at least e^0.0001. The first
        // immiscible trial always lands here because Dlast starts at -2; D = 0.05 gives next ≈
        // 1.051 P.
        next = P * std::exp(std::max(D, 0.0001));
      } else {
        // Extrapolates D linearly in ln P to zero, with the exponent capped at 100 and the ratio
        // at phi. Pref = 100, Dref = 0.4, P = 120 and D = 0.2 give exponent 1 and next = 144.
        next = P * std::min(std::pow(P / Pref, std::min(D / (Dref - D), 100.0)), phi);
        Pold = Pref;
        Dold = Dref;
      }
      Dlast = D;
      Plast = P;
    }
    // A step that does not rise past the last immiscible pressure, or that reaches the miscible
    // one, is replaced. While nothing is miscible it becomes P·phi; otherwise it becomes the point
    // twoMinusPhi of the way from Plast to Pmisc.
    if (next <= Plast || (Pmisc > 0 && next >= Pmisc))
      next = Pmisc <= 0 ? P * phi : Plast + (Pmisc - Plast) * twoMinusPhi;
    // The search converges once the bracket is narrower than 0.01%. A miscible first trial at the
    // floor ends here with Plast still at pLow, and an immiscible trial at pHigh ends with Plast =
    // pHigh.
    if (upper <= Plast * eToTenThousandth) break;
    P = std::min(next, upper);
  }
  *pGuess = Plast;
  // A first-contact pressure inside the final bracket is moved down to the result.
  if (*pFC <= Plast * eToTenThousandth) *pFC = Plast;
}

int MMP_Expt::scanPressureCV(double* pGuess, double* pFC, double pLow, double pHigh, double pInit) {
  writeSearchLine(
      "C/V Miscibility Test:\n\n   Pressure        Mechanism      Immiscibility\n"
      "--------------    -----------    ---------------",
      1);
  CVTrials trials;
  // The original guess sets the probe's floor, and the caller's first-contact value is restored if
  // the search restarts.
  const double pFirst = *pGuess, pFCIn = *pFC;
  const int code = searchPressureCV(pGuess, pFC, pLow, pHigh, pInit, trials);
  // A miscible trial anywhere means the transition was bracketed, so that result stands.
  if (trials.miscible) return code;

  // Next to a single mechanism's MMP the combined test can read barely immiscible over a thin
  // band of pressure while it is miscible well below it, so one immiscible trial does not show
  // that nothing below is miscible. Steps down by the search's own largest step, no further than
  // the feed's saturation pressure or a decade below, bracket the transition; the search then
  // runs again from the first miscible step down.
  const double bottom = std::max({pLow, feedSaturation, 0.1 * pFirst}) * eToTenThousandth;
  double above = trials.lowest;
  while (above > bottom) {
    if (!withinTrialLimit(trials.count + 1, "C/V pressure")) break;
    // With a lowest trial of 200 and a bottom of 150, the probes run at 190, 180.5, 171.5, 162.9,
    // 154.8 and then 150, which ends the loop.
    const double P = std::max(probeStep * above, bottom);
    int mechanism = 0;
    // The pre-increment keeps trials.count in step, so the restarted search continues the
    // numbering.
    const double D = trialPressureCV(P, ++trials.count, &mechanism);
    if (D <= 0) {
      *pGuess = P;
      *pFC = pFCIn;
      // The restarted search takes this stored trial as its first one instead of running it again.
      trials.done = {D, mechanism};
      // The ceiling is the immiscible step just above, so the restart works between those two
      // pressures.
      return searchPressureCV(pGuess, pFC, pLow, above, pInit, trials);
    }
    above = P;
  }
  // All probes were immiscible, or the trial limit was hit, so the first search's code stands.
  return code;
}

double MMP_Expt::trialPressureCV(double P, int trial, int* mechanism) {
  PVTCell& c = cell();
  SilentWriter silent;
  // The cell stays at P after the trial; runAndCompare sets the pressure it keeps at the end.
  c.pressure.value = P;
  const double D = cvStageTest(silent.writer, mechanism);
  char text[48];
  std::snprintf(text, sizeof text, "%21.4e", unsignedZero(D, false, 4));
  writeSearchLine(pressureField(c.pressure, P) + "      " + shortNames[*mechanism] + text, 0);
  reportTrialProblems(scope->name + ", C/V pressure " + std::to_string(trial));
  return D;
}

int MMP_Expt::searchPressureCV(double* pGuess, double* pFC, double pLow, double pHigh,
                               double pInit, CVTrials& trials) {
  // An immiscible trial (D >= 0) raises lower, a miscible one (D <= 0) lowers upper, and D = 0
  // does both. Dmisc and Dimm hold the bracket ends' immiscibilities and are -2 until known.
  double lower = pLow, upper = pHigh, Pprev = 0, Dlast = 2.0, Dmisc = -2, Dimm = -2;
  // current is the latest trial's mechanism; carried is the code returned, updated as the trials
  // go.
  int current = 0, previous = 0, lastMiscible = 0, carried = 0;
  double P = *pGuess, next = P;
  for (;;) {
    if (!withinTrialLimit(trials.count + 1, "C/V pressure")) {
      next = upper;  // the lowest miscible trial, or pHigh when there was none
      break;
    }
    double D;
    // A trial already run by the probe in scanPressureCV is used once and then cleared.
    if (trials.done) {
      D = trials.done->immiscibility;
      current = trials.done->mechanism;
      trials.done.reset();
    } else {
      D = trialPressureCV(P, ++trials.count, &current);
    }
    trials.lowest = std::min(trials.lowest, P);
    trials.miscible = trials.miscible || D <= 0;

    // Dm and Dp are the immiscibilities at the miscible and immiscible ends after this trial, with
    // the miscible one floored at -1.
    const double Dm = D > 0 ? Dmisc : std::max(D, -1.0);
    if (D <= 0) lastMiscible = current;
    const double Dp = D >= 0 ? D : Dimm;
    if (D <= 0) upper = P;
    if (D >= 0) lower = P;
    const double mid = (lower + upper) / 2;
    // A no-split trial (-1) gives no slope: it keeps Dlast and forces the bracket step below.
    if (D > -1) {
      double s;
      if (Pprev > 0) {
        const double dP = P - Pprev, dD = D - Dlast;
        // Uses the secant slope when P and D move in opposite directions. Otherwise a default
        // slope steps up from an immiscible trial and down from a miscible one.
        s = dD * dP < 0 ? dP / dD : D >= 0 ? -10 * P : -50 * P;
        // An immiscible trial that is worse than the last one keeps the previous trial's
        // mechanism.
        carried = D > 0 && dD > 0 ? previous : current;
      } else {
        // On the first trial, P = 100 with D = 0.2 gives s = -100 and next = 120. D = -0.1 instead
        // gives 50, which is raised to the 0.95 P floor, 95.
        s = D >= 0 ? -P : -5 * P;
        carried = current;
      }
      next = std::min(2 * P, std::max(0.95 * P, P - s * D));
      Pprev = P;
      previous = current;
      if (next == P) break;
    } else {
      D = Dlast;
      next = 0;
      carried = current;
    }
    if (!(next > lower && next < upper)) {
      // Regula falsi across the bracket: lower = 100 with Dp = 0.2 and upper = 120 with Dm = -0.1
      // give 113.3.
      if (Dm > -1 && Dp > Dm)
        next = (upper * Dp - lower * Dm) / (Dp - Dm);
      else
        next = lower * eToThousandth < pInit && pInit < upper * eToMinusThousandth ? pInit : mid;
      if (Dm >= -1) carried = lastMiscible;
    }
    if (next == P) break;
    Dmisc = Dm;
    // Stops when the step would change ln P by no more than 0.0001.
    if (next * P > 0 && std::fabs(std::log(next / P)) <= 0.0001) break;
    // Keeps the next trial at least 0.01% inside each end, or at the midpoint once the bracket is
    // narrower than that.
    next = std::max(std::min(lower * eToTenThousandth, mid),
                    std::min(next, std::max(upper * eToMinusTenThousandth, mid)));
    P = next;
    Dimm = Dp;
    Dlast = D;
  }
  *pGuess = next;
  // A first-contact result is its own first-contact pressure. Otherwise a first-contact pressure
  // at or below the result moves to 2·next + 1, so runAndCompare's comparison keeps this search's
  // mechanism.
  if (carried == firstContact)
    *pFC = next;
  else if (next >= *pFC)
    *pFC = 2 * next + 1;
  return carried;
}

void MMP_Expt::runAndCompare(const Quantity& measured, double weight) {
  Writer& writer = *scope->writer;
  OutputSet& out = writer.outputOnly;
  EOSLab& lab = *scope->workspace;
  PVTCell& c = cell();
  ErrorList& problems = *c.errorList;
  writeHeading(writer);
  // The test ends when preparing the streams raises a level-3 problem.
  if (!findKeyComponents()) return;
  c.cleanStream(*injection, "injection", nullptr);
  if (problems.level > 2) return;

  const Quantity P0 = c.pressure;
  Units* const pressureUnit = c.pressure.unit;
  // The smallest admissible pressure is 1e-30 in the cell's unit, converted to internal units.
  const double pFloor = pressureUnit ? pressureUnit->toInternal(1e-30) : 1e-30;

  const PtrTo<Tank> keptFeed = c.feed;
  const PtrTo<Tank> injectionHandle = lab.INJ;
  // The workspace's injection stream serves as the feed only while INJ still holds the test's
  // injection; otherwise the feed's own saturation pressure is measured.
  c.feed = injectionHandle.get() == injection ? injectionHandle : keptFeed;
  const double PsatInj = quietSaturationPressure(c, pFloor);
  c.feed = keptFeed;
  if (problems.level > 2) return;
  const double PsatFeed = quietSaturationPressure(c, pFloor);
  if (problems.level > 2) return;
  // Stored for the probe in scanPressureCV, which never steps below it.
  feedSaturation = PsatFeed;

  double pGuess = P0.value > 0 ? P0.value : c.pressure.value;
  const double pMax = SolverLimits::maxPressure;
  const double pLowCV = std::min({pFloor, PsatInj, PsatFeed});
  // The combined search runs only with more than three components present across feed and
  // injection and a non-negative cell count.
  const int last = countPresentComponents(injection, nullptr) > 3 && allowCombined ? 3 : 2;
  // The search of mechanism m from pLow up to pHigh; its mechanism code.
  auto search = [&](int m, double pLow, double pHigh, double* pFC) {
    if (m == 3) return scanPressureCV(&pGuess, pFC, pLow, pHigh, P0.value);
    scanPressure(&pGuess, pFC, m, pLow, pHigh, P0.value);
    return m;
  };
  double best = pMax, firstContactPressure = pMax;
  int bestMechanism = immiscible;
  for (int m = 1; m <= last; ++m) {
    double pFC = pMax, pHigh = best;
    // Once a mechanism has found a pressure, the next one searches only below it, starting 0.01%
    // under it.
    if (best < pMax) pHigh = pGuess = belowBest * best;
    // Below its own saturation pressure the reservoir fluid is two-phase before any gas meets
    // it, and no MMP lies there: a search with nothing above that pressure left is not run, and
    // a mechanism whose miscibility comes below it is searched again from there up. Its MMP is
    // that pressure when the test is miscible just above it.
    if (pHigh <= PsatFeed) continue;
    // The floors are the feed's saturation pressure for vaporizing, the injection's for
    // condensing, and the lowest of all for the combined search.
    int code = search(m, m == 1 ? PsatFeed : m == 2 ? PsatInj : pLowCV, pHigh, &pFC);
    if (pGuess < PsatFeed) {
      double pFCAbove = pMax;
      pGuess = PsatFeed * eToTenThousandth;
      code = search(m, PsatFeed, pHigh, &pFCAbove);
      // A result within 0.01% of the feed's saturation pressure becomes that pressure, as when the
      // trial at the floor is miscible.
      if (pGuess <= PsatFeed * eToTenThousandth) pGuess = PsatFeed;
      pFC = std::min(pFC, pFCAbove);
    }
    // Only a pressure strictly below the ceiling counts, because pHigh is what the searches return
    // when nothing is miscible.
    if (pGuess < pHigh) {
      best = pGuess;
      bestMechanism = code;
    }
    firstContactPressure = std::min(firstContactPressure, pFC);
  }
  c.feed = keptFeed;

  // Without a miscible trial below the ceiling there is no MMP: the cell keeps its pressure.
  const bool found = bestMechanism != immiscible && best < pMax;
  // The cell keeps its original unit either way.
  c.pressure = Quantity{found ? best : P0.value, pressureUnit};
  Units* const reportUnit = measured.unit ? measured.unit : pressureUnit;
  auto shown = [reportUnit](double p) { return reportUnit ? reportUnit->toShown(p) : p; };

  const bool compared = measured.isSet() && measured.value > 0;
  double error = 0;
  if (compared) {
    // The percent error is clamped to ±errorCap: 22 calculated against 20 measured gives 10. A
    // non-finite result becomes +errorCap.
    error = std::clamp(best * 100 / measured.value - 100, -EOSLab::errorCap, EOSLab::errorCap);
    if (!std::isfinite(error)) error = EOSLab::errorCap;
    lab.addResidual(error, weight);
  }
  // The residual is recorded even when output is off.
  if (!out.isActive()) return;

  const int count = cells;
  out.writeLines(
      std::vector<std::string>{"Results of " + scope->title + " at " +
                               formatShown(c.temperature.shown()) + " " +
                               unitName(c.temperature.unit) + " (using " + std::to_string(count) +
                               " stage" + (count == 1 ? "" : "s") + "):"},
      1, 1);
  // ">" shows that the value is only a lower bound, as when no miscible trial lay below pMax.
  const std::string sign = found ? "= " : "> ";
  const std::string unit = unitName(reportUnit);
  if (!compared) {
    out.writeLines(std::vector<std::string>{"Minimum Miscibility Pressure " + sign +
                                            formatShown(shown(best)) + " " + unit},
                   1, 1);
  } else {
    std::string measuredText, calculatedText;
    formatValuePair(shown(measured.value), shown(best), measuredText, calculatedText);
    out.writeLines(std::vector<std::string>{"Expt. Minimum Miscibility Pressure = " + measuredText +
                                            " " + unit + "\nCalc. Minimum Miscibility Pressure " +
                                            sign + calculatedText + " " + unit},
                   1, 1);
    std::string line = "Percent Error = " + fourSignificant(error);
    if (weight != 1) line += ", Weight Factor = " + fourSignificant(weight);
    out.writeLines(std::vector<std::string>{line}, 1, 1);
  }
  // First-contact is reported when the lowest first-contact pressure is not above the best
  // pressure.
  const int mechanism = !found                        ? immiscible
                        : best < firstContactPressure ? bestMechanism
                                                      : firstContact;
  out.writeLines(
      std::vector<std::string>{std::string("Predicted Mechanism = ") + longNames[mechanism]}, 1, 1);
}
