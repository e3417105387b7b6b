// The flash report: the cell's state after a flash or a saturation calculation as a fixed-format
// block of the 80-column report. Column ends: names 15, overall 27, liquid 40, vapour 53,
// K-value 67.

#include <cfloat>
#include <string>

#include "base/NumberText.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

namespace {

// Each width carries its column's end on from the previous one: 15 + 12 = 27, 27 + 13 = 40, 40 +
// 13 = 53, 53 + 14 = 67.
constexpr std::size_t nameWidth = 15;
constexpr int overallWidth = 12;
constexpr int phaseWidth = 13;
constexpr int kValueWidth = 14;
constexpr int conditionDigits = 6;
constexpr int amountDecimals = 8;
constexpr int kValueDecimals = 5;
constexpr int propertyDecimals = 4;
constexpr int weightDecimals = 3;
// One kg/m3 is 0.001 g/cc, so a density of 850 kg/m3 prints as 0.85.
constexpr double gramsPerCcPerKgPerM3 = 0.001;
constexpr std::size_t reportSizeGuess = 2048;

void endLine(std::string& text) { text.push_back('\n'); }

// Appends the value as shown in its own unit with conditionDigits digits, then a blank and the
// unit's name; a quantity without a unit ends with the blank alone.
void writeCondition(std::string& text, const char* label, const Quantity& q) {
  text.append(label);
  appendGeneral(text, q.shown(), 0, conditionDigits);
  text.push_back(' ');
  if (q.unit) text.append(q.unit->name());
}

// Zero for a missing tank, a tank still bound to another characterisation or an index past its
// count, so a stream not yet rebound never lends its amounts to the wrong component.
double amountOf(const Tank* tank, const Charzation* charz, int i) {
  return tank && tank->charzation == charz && i < tank->count ? tank->moles[i] : 0.0;
}

// -DBL_MAX is passed on unscaled, so it still reads -DBL_MAX after the conversion instead of a
// thousandth of it.
double gramsPerCc(double density) {
  return density == -DBL_MAX ? density : density * gramsPerCcPerKgPerM3;
}

using AppendNumber = void (*)(std::string&, double, int, int);

// The label and the overall, liquid and vapour columns of one property row, each number through
// form with the given decimals; the K-value column stays empty and the caller ends the line.
void writeRow(std::string& line, const char* label, AppendNumber form, int decimals,
              double overall, double liquid, double vapour) {
  appendPadded(line, label, nameWidth, Alignment::left);
  form(line, overall, overallWidth, decimals);
  form(line, liquid, phaseWidth, decimals);
  form(line, vapour, phaseWidth, decimals);
}

}  // namespace

void PVTCell::printFlash(OutputSet& out, const std::string& title, int showFeedAmount,
                         char ruleChar) const {
  if (!out.isActive()) return;

  // The block is made whole and written at once: after the first break nothing else is pending,
  // so each later break is one empty text.
  out.sectionBreak(2);
  std::string text;
  text.reserve(reportSizeGuess);
  text.append(title);
  endLine(text);
  text.append(displayWidth(title), ruleChar);
  endLine(text);
  endLine(text);

  // Two phases only when both fractions are positive: 0.3 and 0.7 give 0.21, while a zero
  // fraction, or the negative one of a negative flash, makes the heading read one phase.
  const double Lf = liquid.fraction, Vf = vapour.fraction;
  const bool twoPhases = Lf * Vf > 0;
  double Zo = overall.zFactor, overallDensity = overall.density;
  // Zo is the mole-weighted mean of the phase Z-factors, e.g. 0.3 * 0.9 + 0.7 * 0.8 = 0.83; a
  // phase's volume is proportional to its fraction times Z at the common conditions, so the
  // density is total mass over total volume, and a Zo of 0 keeps overall.density.
  if (twoPhases) {
    Zo = Lf * liquid.zFactor + Vf * vapour.zFactor;
    if (Zo != 0)
      overallDensity =
          (Lf * liquid.zFactor * liquid.density + Vf * vapour.zFactor * vapour.density) / Zo;
  }

  text.append(twoPhases ? "Two Phases at " : "One Phase at ");
  writeCondition(text, "Temperature = ", temperature);
  writeCondition(text, ", Pressure = ", pressure);
  text.push_back(':');
  endLine(text);
  endLine(text);

  appendPadded(text, "Component", nameWidth, Alignment::left);
  text.append("    Overall      Liquid        Vapor       K-Value");
  endLine(text);
  appendPadded(text, "---------", nameWidth, Alignment::left);
  text.append("  ----------   ----------   ----------   -----------");
  endLine(text);

  // Without a characterisation the table has its headings and no rows.
  const int components = characterization ? characterization->count : 0;
  for (int i = 0; i < components; ++i) {
    appendPadded(text, cutToColumns(characterization->components[i].name.name(), nameWidth),
                 nameWidth, Alignment::left);
    appendFixed(text, amountOf(feed.get(), characterization, i), overallWidth, amountDecimals);
    appendFixed(text, amountOf(nfl.get(), characterization, i), phaseWidth, amountDecimals);
    appendFixed(text, amountOf(nfv.get(), characterization, i), phaseWidth, amountDecimals);
    // A component past the end of K prints a K-value of 1.
    appendScientific(text, i < static_cast<int>(K.size()) ? K[i] : 1.0, kValueWidth,
                     kValueDecimals);
    endLine(text);
  }
  endLine(text);

  // With showFeedAmount 0 the overall relative moles read 1, not the scaled feed amount.
  writeRow(text, "Rel. Moles:", appendScientific, propertyDecimals,
           showFeedAmount ? feedAmount : 1.0, Lf, Vf);
  endLine(text);
  writeRow(text, "Mol. Weight:", appendFixed, weightDecimals, feed ? feed->totalMass : 0.0,
           nfl ? nfl->totalMass : 0.0, nfv ? nfv->totalMass : 0.0);
  endLine(text);
  writeRow(text, "Z-Factor:", appendScientific, propertyDecimals, Zo, liquid.zFactor,
           vapour.zFactor);
  endLine(text);
  writeRow(text, "Density (g/cc):", appendScientific, propertyDecimals,
           gramsPerCc(overallDensity), gramsPerCc(liquid.density), gramsPerCc(vapour.density));
  endLine(text);
  out.writeText(text);
  out.requestBlankLines(1);
}
