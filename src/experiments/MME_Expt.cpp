/*
 * Searches for the minimum miscibility enrichment: the fraction e of rich injectant, blended with
 * 1 - e of lean, at which the multiple-contact test turns miscible. runAndCompare builds both
 * injectants and flashes the cell. It then scans mechanisms 1 and 2 and, when more than three
 * components are present and allowCombined is set, the combined C/V test. All scans share the
 * bracket eLow..eHigh, so each narrows the next one's range. Trials run silently; only search
 * lines and the result print, and the result is compared with a measured enrichment.
 */
#include "experiments/MME_Expt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "experiments/MiscSupport.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "report/UnitView.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

namespace {

// Tolerance on enrichment: both scans stop once the next trial lies within this of the previous
// one.
constexpr double closeEnough = 5e-5;

// The indented enrichment column of a search row.
std::string enrichmentField(double e) {
  // "%-#13.5f" left-justifies five decimals in 13 columns after a four-space indent; '#' keeps the
  // decimal point.
  char text[48];
  std::snprintf(text, sizeof text, "    %-#13.5f", unsignedZero(e, true, 5));
  return text;
}

std::string percent(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", unsignedZero(x, true, 2));
  return text;
}

// Left-pads the shorter string with spaces so the measured and calculated figures line up; e.g.
// "5.00" and "45.00" give " 5.00" and "45.00".
void padLeftToSameLength(std::string& a, std::string& b) {
  const std::size_t width = std::max(a.size(), b.size());
  a.insert(0, width - a.size(), ' ');
  b.insert(0, width - b.size(), ' ');
}

}  // namespace

MME_Expt::MME_Expt(ProblemScope& problemScope, const std::string* identifier,
                   const std::string& leanInjectant, const std::string& richInjectant,
                   int cellCount)
    : MiscExpt(problemScope, identifier, cellCount),
      leanName(leanInjectant),
      richName(richInjectant) {}

MME_Expt::~MME_Expt() = default;

// Runs the search with an empty measurement and a zero weight.
void MME_Expt::run() { runAndCompare(Quantity{}, 0); }

// Copies a named workspace mixture, or else makes a tank holding one mole of the named component.
// Any other name adds a fatal error and returns null, which runAndCompare checks.
DynPtr<Tank> MME_Expt::makeInjectant(const std::string& name) {
  PVTCell& c = cell();
  DynPtr<Tank> made;
  if (const PtrTo<Tank> mixture = scope->workspace->findMixture(name)) {
    made = DynPtr<Tank>(new Tank(*mixture));
  } else if (c.characterization && c.characterization->findComponent(name) >= 0) {
    made = DynPtr<Tank>(new Tank(name, c.characterization));
    made->setComponentMoles(c.characterization->findComponent(name), 1);
  } else {
    c.errorList->addFatal("Injection mixture \"" + name + "\" is undefined");
    return made;
  }
  c.cleanStream(*made, "\"" + name + "\" injection", nullptr);
  return made;
}

void MME_Expt::blend(double e) {
  // Sets the injection to 1 - e parts lean and e parts rich, by moles: e 0 is pure lean and 1 pure
  // rich.
  injection->assignMoles(*lean, 1 - e);
  injection->addMoles(*rich, e);
}

int MME_Expt::scanEnrichment(double* eLow, double* eHigh, double* eFound, double* eFC,
                             int mechanism) {
  *eFC = 2;
  // Clamped so that shortNames and multiContactTest see only mechanism 1 or 2.
  const int m = std::clamp(mechanism, 1, 2);
  writeSearchLine(std::string(shortNames[m]) +
                      " Miscibility Test:\n\n   Injectant        "
                      "Immiscibility\n---------------    ---------------",
                  1);
  SilentWriter silent;
  // Elast and Dlast track the last immiscible trial (D > 0), Eold and Dold the one before it, and
  // Emisc the last miscible trial (D <= 0). Dlast at -2 means no trial has been immiscible yet.
  double e = *eLow, Elast = *eHigh, Dlast = -2, Eold = *eLow, Dold = -2, Emisc = *eHigh;
  double stopValue = e;
  for (int i = 1;; ++i) {
    if (!withinTrialLimit(i, std::string(shortNames[m]) + " enrichment")) break;
    blend(e);
    const double D = multiContactTest(silent.writer, m, false);
    char text[32];
    std::snprintf(text, sizeof text, "%15.4e", unsignedZero(D, false, 4));
    writeSearchLine(enrichmentField(e) + text, 0);
    reportTrialProblems(scope->name + ", " + shortNames[m] + " injectant " + std::to_string(i));

    const double mid = (Emisc + e) / 2;
    double next = mid;
    // An immiscible trial steps by secant to the zero of the line through this point and the more
    // immiscible reference. E.g. reference (0, 0.4) and trial (0.5, 0.1) give (0.4 * 0.5 - 0) /
    // 0.3 = 0.667; when D is not below the reference, next stays the midpoint toward Emisc.
    if (D > 0) {
      const bool recent = D < Dlast;
      const double Eref = recent ? Elast : Eold, Dref = recent ? Dlast : Dold;
      if (D < Dref) {
        next = (Dref * e - Eref * D) / (Dref - D);
        Eold = Eref;
        Dold = Dref;
      }
      Elast = e;
      Dlast = D;
    } else if (D <= 0) {
      Emisc = e;
      if (D < 0) *eFC = e;
    }
    // The first trial is at *eLow and the second at *eHigh, unless the two coincide.
    if (i == 1) {
      stopValue = e;
      if (e == *eHigh) break;
      e = *eHigh;
      continue;
    }
    // A step landing at or beyond Emisc, as seen from Elast, is replaced by the midpoint of Elast
    // and Emisc.
    if ((Emisc - Elast) * (next - Emisc) >= 0) next = (Emisc + Elast) / 2;
    stopValue = next;
    if (std::fabs(next - Elast) <= closeEnough) break;
    e = next;
  }
  *eFound = Elast;
  // A first-contact enrichment within tolerance of the last proposed step is moved to Elast.
  if (std::fabs(*eFC - stopValue) <= closeEnough) *eFC = Elast;
  // No trial was immiscible, so the scan returns -1.
  if (Dlast == -2) {
    if (*eFC != *eLow) *eFound = *eLow;
    return -1;
  }
  // The last immiscible trial was at *eHigh and Emisc never moved off it, so no miscible blend was
  // found and the scan returns 1.
  if (Elast == *eHigh && Emisc == *eHigh) {
    if (!(Dold >= Dlast)) *eFound = *eLow;
    return 1;
  }
  // A bracket was found (return 0): Elast becomes *eLow if it lies above Emisc, otherwise *eHigh.
  if (Elast > Emisc)
    *eLow = *eFound;
  else
    *eHigh = *eFound;
  return 0;
}

int MME_Expt::scanEnrichmentCV(const std::vector<double>& lnK, double* eLow, double* eHigh,
                               double* eFound, double* eFC, int* mechanism) {
  PVTCell& c = cell();
  writeSearchLine(
      "C/V Miscibility Test:\n\n   Injectant        Mechanism      Immiscibility\n"
      "---------------    -----------    ---------------",
      1);
  SilentWriter silent;
  *mechanism = immiscible;
  // lower and upper end as the latest enrichments with D >= 0 and D <= 0, and Dp and Dm hold their
  // D values, with Dm floored at -1. Either value still at -2 means that side was never reached.
  double e = *eLow, ePrev = *eLow, lower = *eHigh, upper = *eHigh;
  double Dm = -2, Dp = -2, Dlast = -2, s0 = 0;
  int mc = immiscible, mm = immiscible, r = immiscible;
  for (int i = 1;; ++i) {
    if (!withinTrialLimit(i, "C/V enrichment")) break;
    blend(e);
    // Each trial restarts from the K-values saved after the initial flash, so no trial depends on
    // the one before it.
    c.setLnKValues(lnK);
    const double D = cvStageTest(silent.writer, mechanism);
    char text[48];
    std::snprintf(text, sizeof text, "%21.4e", unsignedZero(D, false, 4));
    writeSearchLine(enrichmentField(e) + "      " + shortNames[*mechanism] + text, 0);
    reportTrialProblems(scope->name + ", C/V injectant " + std::to_string(i));

    // A D of exactly 0 updates both sides.
    if (D <= 0) {
      Dm = std::max(D, -1.0);
      upper = e;
      mm = *mechanism;
      if (*mechanism == firstContact) *eFC = e;
    }
    if (D >= 0) {
      lower = e;
      Dp = D;
    }
    const double dD = D - Dlast, q = (e - ePrev) * dD;
    // Two trials on the same side leave nothing to bracket, so the search stops; otherwise s0
    // keeps the sign of the first step's slope.
    if (i == 2) {
      if (Dp == -2 || Dm == -2) {
        r = *mechanism;
        break;
      }
      s0 = q;
    }
    double next;
    // Secant through the last two points, used while both D values exceed -1 and the slope keeps
    // the first step's sign. E.g. (0, 0.2) and (1, -0.3) give (0 * -0.3 - 0.2 * 1) / -0.5 = 0.4.
    if (D > -1 && Dlast > -1 && q * s0 > 0) {
      next = (ePrev * D - Dlast * e) / (D - Dlast);
      r = dD > 0 && D > 0 ? mc : *mechanism;
      ePrev = e;
      mc = *mechanism;
      Dlast = D;
    } else if (D > -1) {
      next = lower;
      r = *mechanism;
      ePrev = e;
      mc = *mechanism;
      Dlast = D;
    } else {
      next = lower;
      r = *mechanism;
    }
    // A step not strictly inside the bracket falls back to false position between its ends when Dm
    // > -1 and Dp > Dm, otherwise to bisection. E.g. lower 0.2 with Dp 0.1 and upper 0.6 with Dm
    // -0.3 give 0.3.
    if (!(next > std::min(lower, upper) && next < std::max(lower, upper))) {
      next = Dm > -1 && Dp > Dm ? (upper * Dp - lower * Dm) / (Dp - Dm) : (lower + upper) / 2;
      if (Dm >= -1) r = mm;
    }
    *mechanism = r;
    if (i == 1) {
      if (e == *eHigh) break;
      mc = r;
      e = *eHigh;
      continue;
    }
    if (std::fabs(next - ePrev) <= closeEnough) {
      e = next;
      break;
    }
    e = next;
  }
  *eFound = e;
  if (r == firstContact) *eFC = e;
  // Dp still at -2 means no trial had D >= 0, so the scan returns -1; Dm still at -2 returns 1;
  // otherwise it returns 0 and a bound moves by the side of lower.
  if (Dp == -2) {
    if (*eLow != *eFC && Dm <= std::max(Dlast, -1.0)) {
      *eFound = *eLow;
      *mechanism = mc;
    }
    return -1;
  }
  if (Dm == -2) {
    if (Dlast < Dp) {
      *eFound = *eLow;
      *mechanism = mc;
    }
    return 1;
  }
  if (lower > upper)
    *eLow = *eFound;
  else
    *eHigh = *eFound;
  return 0;
}

void MME_Expt::runAndCompare(const Quantity& measured, double weight) {
  Writer& writer = *scope->writer;
  OutputSet& out = writer.outputOnly;
  EOSLab& lab = *scope->workspace;
  PVTCell& c = cell();
  ErrorList& problems = *c.errorList;
  writeHeading(writer);
  if (!findKeyComponents()) return;
  lean = makeInjectant(leanName);
  rich = makeInjectant(richName);
  if (problems.level >= 3 || !lean || !rich) return;

  // Below the reservoir fluid's own saturation pressure no blend is miscible, as no MMP lies
  // below it: nothing is searched, and the report says more than the rich injectant alone.
  // The fluid's own cell, so that the workspace's keeps its state.
  PVTCell saturated(c);
  // The saturation pressure is computed quietly on the copy, and the cell's pressure is compared
  // against it.
  const bool belowSaturation = c.pressure.value < quietSaturationPressure(saturated, 0);
  if (problems.level >= 3) return;

  injection->reset(c.characterization);
  const CellGuard guard(c);
  c.INIT2 = 4;
  c.TEST1 = std::max(c.TEST1, 2);
  flashCell();
  if (problems.level >= 3) return;

  double eLow = 0, eHigh = 1, eFound = 1, eFC = 2;
  // Saved after the flash, for scanEnrichmentCV to restore before each of its trials.
  const std::vector<double> lnK = c.lnK;
  double rememberedFC = 2, result = 1;
  int mechanism = immiscible, finalCode = 1;
  bool anyBracket = false, stoppedMiscible = false;
  // 0 skips every scan below saturation, and 3 adds the C/V test.
  const int last = belowSaturation                                                 ? 0
                   : countPresentComponents(lean.get(), rich.get()) > 3 && allowCombined ? 3
                                                                                         : 2;
  for (int m = 1; m <= last && !stoppedMiscible; ++m) {
    int code = m;
    const int rc = m < 3 ? scanEnrichment(&eLow, &eHigh, &eFound, &eFC, m)
                         : scanEnrichmentCV(lnK, &eLow, &eHigh, &eFound, &eFC, &code);
    // A scan's result is kept when it bracketed (0) or found every trial miscible (-1). The C/V
    // scan's result is also kept when no earlier scan bracketed, and a later kept result replaces
    // an earlier one.
    if (rc == 0 || rc == -1 || (m == 3 && !anyBracket)) {
      mechanism = code;
      result = eFound;
      finalCode = rc;
    }
    if (rc == 0) anyBracket = true;
    if (rc == -1) stoppedMiscible = true;
    // Remembers a first-contact enrichment equal to the kept result, so the report can name the
    // first-contact mechanism.
    if (eFC == result) rememberedFC = eFC;
  }

  const char* sign = "";
  if (stoppedMiscible) {
    if (result == rememberedFC) mechanism = firstContact;
    // A bracket still spanning 0 to 1 was never narrowed. The probe holds the lean injectant, then
    // the rich one, and the result is 0 when the rich vapor pressure is no higher than the lean
    // one, else 1.
    if (eHigh - eLow >= 1) {
      // Which end is the lean one decides the bound: a cell of its own, so that the
      // workspace's cell keeps its state.
      PVTCell side(c);
      side.setCharacterization(c.characterization);
      side.temperature = c.temperature;
      const DynPtr<Tank> probe(new Tank(*lean));
      side.feed = probe;
      side.vaporPressure();
      const double leanPressure = side.pressure.value;
      probe->assignMoles(*rich, 1);
      side.vaporPressure();
      result = side.pressure.value <= leanPressure ? 0 : 1;
    } else {
      // With a narrowed bracket, the result is 1 when eLow moved above 0, otherwise 0.
      result = eLow > 0 ? 1 : 0;
    }
    sign = "< ";
  } else {
    if (result == rememberedFC) mechanism = firstContact;
    sign = finalCode == 0 ? "= " : "> ";
  }

  // An unbracketed result reports a pure end; e.g. finalCode 1 with eLow 0.3, eHigh 1 and result 1
  // gives upper true and e = 1.
  const bool upper = result >= (eLow + eHigh) / 2;
  const double e = finalCode != 0 ? (upper ? 1.0 : 0.0) : result;
  // Only a measured enrichment within 0..1 is compared. The error is in percentage points, e.g. e
  // 0.42 against 0.40 gives 2.0, clamped to plus or minus errorCap.
  const bool compared = measured.isSet() && measured.value >= 0 && measured.value <= 1;
  double error = 0;
  if (compared) {
    error = std::clamp((e - measured.value) * 100, -EOSLab::errorCap, EOSLab::errorCap);
    lab.addResidual(error, weight);
  }

  if (out.isActive()) {
    const int count = cells;
    out.writeLines(
        std::vector<std::string>{
            "Results of " + scope->title + " at " + formatShown(c.temperature.shown()) + " " +
            unitName(c.temperature.unit) + " and " + formatShown(c.pressure.shown()) + " " +
            unitName(c.pressure.unit) + " (using " + std::to_string(count) + " stage" +
            (count == 1 ? "" : "s") + "):"},
        1, 1);
    const double shownMeasured = compared ? measured.value : 0;
    std::string richExpt = percent(shownMeasured * 100), richCalc = percent(e * 100);
    std::string leanExpt = percent(100 - shownMeasured * 100), leanCalc = percent(100 - e * 100);
    if (compared) {
      padLeftToSameLength(richExpt, richCalc);
      padLeftToSameLength(leanExpt, leanCalc);
    }
    // Lean comes first when the search ended all-miscible with the result in the upper half, or
    // otherwise ended with it in the lower half.
    const bool leanFirst = (finalCode == -1) == upper;
    auto pair = [&](const std::string& leanText, const std::string& richText) {
      const std::string leanPart = leanText + "% \"" + leanName + "\"";
      const std::string richPart = richText + "% \"" + richName + "\"";
      return leanFirst ? leanPart + " (with " + richPart + ")"
                       : richPart + " (with " + leanPart + ")";
    };
    std::string line;
    if (compared)
      line = "Expt. Minimum Miscibility Enrichment = " + pair(leanExpt, richExpt) + "\nCalc. ";
    line.append("Minimum Miscibility Enrichment ").append(sign).append(pair(leanCalc, richCalc));
    out.writeLines(std::vector<std::string>{line}, 1, 1);
    if (compared) {
      std::string errorLine = "Percent Error = " + fourSignificant(error);
      if (weight != 1) errorLine += ", Weight Factor = " + fourSignificant(weight);
      out.writeLines(std::vector<std::string>{errorLine}, 1, 1);
    }
    out.writeLines(
        std::vector<std::string>{std::string("Predicted Mechanism = ") + longNames[mechanism]}, 1,
        1);
  }
  // Leaves the injection as the reported blend, as blend(e) would.
  injection->assignMoles(*lean, 1 - e);
  injection->addMoles(*rich, e);
}
