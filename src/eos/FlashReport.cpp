// The flash report: the cell's state after a flash or a saturation calculation as a fixed-format
// block of the 80-column report. Column ends: names 15, overall 27, liquid 40, vapour 53,
// K-value 67.

#include <cfloat>
#include <iomanip>
#include <sstream>

#include "base/NumberText.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"

namespace {

constexpr int nameWidth = 15;
constexpr int overallWidth = 12;
constexpr int phaseWidth = 13;
constexpr int kValueWidth = 14;
constexpr double gramsPerCcPerKgPerM3 = 0.001;

// Reused for every line, so that flags set for one row stay set for the next.
void emit(OutputSet& out, std::ostringstream& line) {
  out.writeLine(line.str());
  line.str(std::string());
}

void writeCondition(std::ostringstream& line, const char* label, const Quantity& q) {
  line << label << unsignedZero(q.shown(), line) << " " << (q.unit ? q.unit->name() : "");
}

double amountOf(const Tank* tank, const Charzation* charz, int i) {
  return tank && tank->charzation == charz && i < tank->count ? tank->moles[i] : 0.0;
}

// As the component rows print it.
double amount(const Tank* tank, const Charzation* charz, int i) {
  return unsignedZero(amountOf(tank, charz, i), true, 8);
}

double gramsPerCc(double density) {
  return density == -DBL_MAX ? density : density * gramsPerCcPerKgPerM3;
}

void writeRow(std::ostringstream& line, const char* label, double overall, double liquid,
              double vapour) {
  line << std::left << std::setw(nameWidth) << label << std::right << std::setw(overallWidth)
       << unsignedZero(overall, line) << std::setw(phaseWidth) << unsignedZero(liquid, line)
       << std::setw(phaseWidth) << unsignedZero(vapour, line);
}

}  // namespace

void PVTCell::printFlash(OutputSet& out, const std::string& title, int showFeedAmount,
                         char ruleChar) const {
  if (!out.isActive()) return;

  out.sectionBreak(2);
  out.writeLine(title);
  out.writeLine(std::string(title.size(), ruleChar));
  out.sectionBreak(1);

  const double Lf = liquid.fraction, Vf = vapour.fraction;
  const bool twoPhases = Lf * Vf > 0;
  double Zo = overall.zFactor, overallDensity = overall.density;
  if (twoPhases) {
    Zo = Lf * liquid.zFactor + Vf * vapour.zFactor;
    if (Zo != 0)
      overallDensity =
          (Lf * liquid.zFactor * liquid.density + Vf * vapour.zFactor * vapour.density) / Zo;
  }

  std::ostringstream line;
  line << (twoPhases ? "Two Phases at " : "One Phase at ");
  writeCondition(line, "Temperature = ", temperature);
  writeCondition(line, ", Pressure = ", pressure);
  line << ":";
  emit(out, line);
  out.sectionBreak(1);

  line << std::left << std::setw(nameWidth) << "Component"
       << "    Overall      Liquid        Vapor       K-Value";
  emit(out, line);
  line << std::left << std::setw(nameWidth) << "---------"
       << "  ----------   ----------   ----------   -----------";
  emit(out, line);

  const int components = characterization ? characterization->count : 0;
  for (int i = 0; i < components; ++i) {
    line << std::left << std::setw(nameWidth) << characterization->components[i].name.name()
         << std::right << std::fixed << std::showpoint << std::setprecision(8)
         << std::setw(overallWidth) << amount(feed.get(), characterization, i)
         << std::setw(phaseWidth) << amount(nfl.get(), characterization, i)
         << std::setw(phaseWidth) << amount(nfv.get(), characterization, i)
         << std::scientific << std::setprecision(5) << std::setw(kValueWidth)
         << unsignedZero(i < static_cast<int>(K.size()) ? K[i] : 1.0, false, 5);
    emit(out, line);
  }
  out.sectionBreak(1);

  line << std::scientific << std::setprecision(4);
  writeRow(line, "Rel. Moles:", showFeedAmount ? feedAmount : 1.0, Lf, Vf);
  emit(out, line);
  line << std::fixed << std::setprecision(3);
  writeRow(line, "Mol. Weight:", feed ? feed->totalMass : 0.0, nfl ? nfl->totalMass : 0.0,
           nfv ? nfv->totalMass : 0.0);
  emit(out, line);
  line << std::scientific << std::setprecision(4);
  writeRow(line, "Z-Factor:", Zo, liquid.zFactor, vapour.zFactor);
  emit(out, line);
  writeRow(line, "Density (g/cc):", gramsPerCc(overallDensity), gramsPerCc(liquid.density),
           gramsPerCc(vapour.density));
  emit(out, line);
  out.requestBlankLines(1);
}
