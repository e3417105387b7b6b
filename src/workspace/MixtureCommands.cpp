#include "workspace/MixtureCommands.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/NumberText.h"
#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "input/Reader.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "workspace/EOSLab.h"

namespace {

using MixCommand = UserCmd<EOSLab, Mix_Data>;

const char* const mixForms[] = {"MIX&", "QMIX&", "QIX&", "LMIX&", "LIX&", nullptr};

// In basis-code order (code = index + 1).
const char* const basisWords[] = {"TANK&", "MOLE&", "MASS&", "TMOLE&", "TMASS&"};
constexpr int basisWordCount = 5;

// A name matching one of these could not be told apart from a basis word or from the
// equilibrium mixtures the calculation cell writes.
const char* const reservedNames[] = {"TANK&", "MOLE&", "MASS&", "TMOLE&", "TMASS&",
                                     "EQL&",  "EQV&",  "NFL&",  "NFV&"};

// Rows of a LaTeX table part that fit one page of each paper.
constexpr int latexRowsA4 = 47;
constexpr int latexRowsLetter = 44;
constexpr int latexRowsLegal = 60;

// Column widths of the text composition table.
constexpr std::size_t nameWidth = 9;
constexpr int fieldWidth = 15;
// Amounts show with the fewest decimals that make their column's total this wide.
constexpr int amountCharacters = 8;
constexpr int maximumAmountDecimals = 8;

// Where a fraction leaves fixed notation: above, it would not fit; below, it would show fewer
// than two significant digits.
constexpr double textFractionCeiling = 9999.9999995;
constexpr double latexFractionCeiling = 9.9999995;
constexpr double fractionFloor = 9.95e-05;
constexpr double latexMWCeiling = 99999999.995;

int basisOf(const std::string& word) {
  for (int i = 0; i < basisWordCount; ++i)
    if (keywordCompare(word, basisWords[i]) == 0) return i + 1;
  return 0;
}

bool isTotalBasis(int basis) {
  return basis == MixIngredient::totalMoles || basis == MixIngredient::totalMass;
}

// amount / total without dividing by zero; never negative zero.
double fraction(double amount, double total) {
  const double reciprocal = total == 0 ? 0.0 : 1.0 / total;
  return amount * reciprocal + 0.0;
}

int amountDecimals(double total) {
  for (int p = 0; p <= maximumAmountDecimals; ++p)
    if (fixedField(total, 0, p).size() >= static_cast<std::size_t>(amountCharacters)) return p;
  return maximumAmountDecimals;
}

std::string textFraction(double v) {
  const double magnitude = std::fabs(v);
  if (magnitude >= textFractionCeiling) return scientificField(v, fieldWidth, 5);
  if (magnitude >= fractionFloor || v == 0) return fixedField(v, fieldWidth, 6);
  return scientificField(v, fieldWidth, 2);
}

// Digit-wide blanks (";") keep the LaTeX column aligned on the decimal point.
std::string latexFraction(double v) {
  const double magnitude = std::fabs(v);
  std::string text;
  if (!std::isfinite(v)) {
    text = ";;;;;;;;;";
  } else if (magnitude >= latexFractionCeiling || (v != 0 && magnitude < fractionFloor)) {
    if (v > 0) text = ";";
    text += scientificField(v, 0, magnitude >= latexFractionCeiling ? 5 : 2);
  } else {
    text = fixedField(v, 0, 6);
    if (text.size() < 9) text.insert(0, 9 - text.size(), ';');
  }
  return latexNumber(text);
}

std::string latexMW(double mw) {
  if (!std::isfinite(mw)) return ";;;;;";
  const std::string text =
      std::fabs(mw) >= latexMWCeiling ? scientificField(mw, 0, 5) : fixedField(mw, 0, 2);
  return (mw >= 0 ? ";" : "") + latexNumber(text);
}

std::string title(const std::string& name) { return "Mixture \"" + name + "\" Compositions"; }

// The first and one past the last component holding an amount; first == last when none does.
void occupiedRange(const Tank& mixture, int& first, int& last) {
  first = last = 0;
  for (int i = 0; i < mixture.count; ++i)
    if (mixture.moles[i] != 0 || mixture.masses[i] != 0) {
      if (last == 0) first = i;
      last = i + 1;
    }
}

std::string componentName(const Tank& mixture, int i) {
  return mixture.charzation->components[i].name.name();
}

// Labels are control sequence names to LaTeX (and anchors to hyperref): escaped specials would
// break them, so every character but letters, digits and a few safe marks becomes "-". The
// counter of uniqueName keeps two names that map alike apart.
std::string labelText(const std::string& text) {
  std::string label = text;
  for (char& c : label) {
    const auto u = static_cast<unsigned char>(c);
    const bool safe = (u < 128 && std::isalnum(u)) || c == '.' || c == ':' || c == '+' ||
                      c == '-' || c == '_';
    if (!safe) c = '-';
  }
  return label;
}

// The five-line ERROR of a name MIX cannot define.
void reportBadMixtureName(Reader& reader, const std::string& name, const std::string& reason) {
  reader.reportAtWord("Mixture \"" + name + "\" cannot be defined.", reason);
}

std::string undefinedComponentText(std::int64_t index) {
  return "Undefined component " + std::to_string(index + 1) +
         " cannot be added to the final mixture.";
}

// What the command gathers for one ingredient before its defaults are known.
struct PendingIngredient {
  MixIngredient ingredient;
  bool hasNumber = false;
  bool hasBasis = false;
  bool hasName = false;
  bool beyondReported = false;  // the last amount of a run whose place past the end was reported

  bool empty() const { return !hasNumber && !hasBasis && !hasName; }
};

// The composition tables under the title "Mixture "<name>" Compositions", name as typed: the
// text table, and the LaTeX table split over parts that each fit a page of the LaTeX paper.
void printMixtureTable(OutputSet& out, const std::string& name, const Tank& mixture) {
  const std::string heading = title(name);
  const std::string dashes =
      "----------     ----------     ----------     ----------     ----------";
  out.writeLines(&heading, 1, 2, 0);
  const std::string underline(displayWidth(heading), '=');
  out.writeLines(&underline, 1, 0, 1);
  const std::string columns =
      "Component         Moles       Mole Fracs        Mass        Mass Fracs";
  out.writeLines(&columns, 1, 1, 0);
  out.writeLines(&dashes, 1, 0, 0);

  const int molesDecimals = amountDecimals(mixture.totalMoles);
  const int massDecimals = amountDecimals(mixture.totalMass);
  int first, last;
  occupiedRange(mixture, first, last);
  for (int i = first; i < last; ++i) {
    const std::string line =
        padToColumns(cutToColumns(componentName(mixture, i), nameWidth), nameWidth,
                     Alignment::left) +
        fixedField(mixture.moles[i], fieldWidth, molesDecimals) +
        textFraction(fraction(mixture.moles[i], mixture.totalMoles)) +
        fixedField(mixture.masses[i], fieldWidth, massDecimals) +
        textFraction(fraction(mixture.masses[i], mixture.totalMass));
    out.writeLines(&line, 1, 0, 0);
  }
  out.writeLines(&dashes, 1, 0, 0);
  const std::string totals =
      padToColumns("Totals:", nameWidth, Alignment::left) +
      fixedField(mixture.totalMoles, fieldWidth, molesDecimals) +
      fixedField(fraction(mixture.totalMoles, mixture.totalMoles), fieldWidth, 6) +
      fixedField(mixture.totalMass, fieldWidth, massDecimals) +
      fixedField(fraction(mixture.totalMass, mixture.totalMass), fieldWidth, 6);
  out.writeLines(&totals, 1, 0, 2);
}

void writeMixtureLaTeX(OutputSet& out, const std::string& name, const Tank& mixture) {
  const int pageRows = plotSettings.paper == PlotSettings::paperLetter  ? latexRowsLetter
                       : plotSettings.paper == PlotSettings::paperLegal ? latexRowsLegal
                                                                        : latexRowsA4;
  int first, last;
  occupiedRange(mixture, first, last);
  const int rows = last - first;
  // Rows spread evenly over the parts; no rows still make one part.
  const int parts = (rows - 1) / pageRows + 1;
  const int rowsPerPart = (rows - 1) / parts + 1;
  const std::string caption = latexText(title(name));

  for (int k = 0; k < parts; ++k) {
    const std::string label = k == 0 ? uniqueName(labelText("tab:MIX_" + name)) : std::string();
    const std::string head =
        latexTablePartHead(caption, label, "lcc") +
        "\n\\textbf{Component}\t& \\textbf{Mole Fractions}\t& \\textbf{Mass Fractions}"
        "\t\\tabularnewline\n\\midrule";
    out.writeLines(&head, 1, 0, 0);

    const int end = std::min(first + (k + 1) * rowsPerPart, last);
    for (int i = first + k * rowsPerPart; i < end; ++i)
      out.writeLine("\\textbf{" + latexText(componentName(mixture, i)) + "}\t& " +
                    latexFraction(fraction(mixture.moles[i], mixture.totalMoles)) + ";\t& " +
                    latexFraction(fraction(mixture.masses[i], mixture.totalMass)) +
                    ";\t\\tabularnewline");

    if (k == parts - 1)
      out.writeLine("\\midrule\n\\textbf{MW}\t& \t& \\textbf{" +
                    latexMW(fraction(mixture.totalMass, mixture.totalMoles)) +
                    ";}\t\\tabularnewline");
    const std::string foot = "\\bottomrule\n\\end{tabular}\n\\stoptable";
    out.writeLines(&foot, 1, 0, 1);
  }
}

}  // namespace

// The name, then ingredients up to a word that is none of a number, a basis word, a component
// or a mixture (left for the keyword loop), a record end or the end of the input. The list may
// run over any number of lines.
template <>
void MixCommand::readArguments(Reader& reader, std::string&) {
  data.valid = true;
  data.ingredients.clear();
  data.name.clear();
  LineBudget anyLines(reader, FileReader::unlimitedBudget);

  double number = 0;
  int found = reader.readReal(number, -DBL_MAX, DBL_MAX);
  const bool numeric = found > 0;
  if (!numeric) {
    reader.unreadToken();
    found = reader.readWord(data.name);
  }
  if (numeric || data.name.empty()) {
    reader.unreadToken();
    data.name.clear();
    reader.readWord(data.name);
    reportBadMixtureName(reader, data.name, "Mixture names cannot appear empty or numerical.");
    data.valid = false;
    if (found <= 0) return;
  }
  for (const char* reserved : reservedNames)
    if (keywordCompare(data.name, reserved) == 0) {
      const std::string stem = data.name.substr(0, std::string(reserved).size() - 1);
      reportBadMixtureName(reader, data.name,
                           "Names beginning with \"" + stem +
                               "\" are not allowed for user-defined mixtures.");
      data.valid = false;
      break;
    }

  const Charzation* charz = owner->current;
  const int componentCount = charz ? charz->count : 0;
  std::int32_t lastBasis = MixIngredient::tank;
  std::int64_t nextComponent = 0;  // the place of the next amount without a name
  PendingIngredient pending;

  auto complete = [&]() {
    if (pending.empty()) return;
    MixIngredient ingredient = pending.ingredient;
    if (pending.hasBasis)
      lastBasis = ingredient.basis;
    else
      ingredient.basis = lastBasis;
    const std::int64_t place = pending.hasName ? ingredient.component : nextComponent;
    if (place >= 0) nextComponent = place + 1;
    const bool reported = pending.beyondReported;
    pending = PendingIngredient();

    if (place < componentCount) {
      ingredient.component = static_cast<std::int32_t>(place);
      if (data.valid) data.ingredients.push_back(ingredient);
    } else if (!reported && (ingredient.amount != 0 || isTotalBasis(ingredient.basis))) {
      reader.writeError(std::vector<std::string>{
          "Invalid ingredient for mixture \"" + data.name + "\".",
          originText("Problem for ", "."), undefinedComponentText(place)});
    }
  };

  std::string token;
  for (;;) {
    double amount = 1.0;
    std::int64_t count = 0;
    if (reader.readRealRun(amount, count, -DBL_MAX, DBL_MAX) > 0) {
      // An amount out of range is reported and counts as none: the sums over a mixture of
      // such amounts would overflow.
      if (internalFromInput(reader, nullptr, amount, reader.current().tokenStart) ==
          Quantity::unset)
        amount = 0.0;
      const std::int64_t passedOver = placeRun(
          count,
          [&] {
            if (pending.hasNumber) complete();
            pending.ingredient.amount = amount;
            pending.hasNumber = true;
          },
          [&] {
            return pending.hasNumber && !pending.hasName && nextComponent >= componentCount;
          });
      if (passedOver > 0) {
        nextComponent = advancePlace(nextComponent, passedOver);
        pending.beyondReported = true;
      }
      continue;
    }
    reader.unreadToken();
    if (reader.readWord(token) <= 0) break;
    // Only a name given as empty ('') reads as an empty word here: an empty field is an amount.
    if (token.empty()) {
      reader.reportAtWord("Invalid ingredient for mixture \"" + data.name + "\".",
                          "Component and mixture names cannot appear empty.");
      continue;
    }
    if (const int basis = basisOf(token)) {
      if (pending.hasBasis) complete();
      pending.ingredient.basis = basis;
      pending.hasBasis = true;
      continue;
    }
    const int index = charz ? charz->findComponent(token) : -1;
    if (index < 0 && !owner->findMixture(token)) {
      reader.unreadToken();  // the next keyword
      break;
    }
    if (pending.hasName) complete();
    pending.ingredient.component = index;
    pending.ingredient.mixture = index < 0 ? token : std::string();
    pending.hasName = true;
  }
  complete();

  // Registered now, so that ingredient lists read later can name the mixture.
  if (data.valid) owner->defineMixture(data.name);
}

namespace {

// Adds one ingredient to mixture; a failure leaves mixture as it was. Returns the reason line
// of a failure, empty on success.
std::string addIngredient(EOSLab& lab, Tank& mixture, const MixIngredient& ingredient) {
  const double a = ingredient.amount;
  const std::string ingredientText = "Ingredient \"" + ingredient.mixture + "\"";
  PtrTo<Tank> source;
  if (ingredient.component < 0) {
    // A mixture can be gone when something replaced the registry between reading and now.
    source = lab.findMixture(ingredient.mixture);
    if (!source) return ingredientText + " is no longer a defined mixture.";
  } else if (ingredient.component >= mixture.count) {
    // The characterisation in force now may have fewer components than the one read against;
    // a zero amount is dropped there as it would have been while reading.
    if (a == 0 && !isTotalBasis(ingredient.basis)) return std::string();
    return undefinedComponentText(ingredient.component);
  }
  try {
    if (source) {
      const Tank& src = *source;
      switch (ingredient.basis) {
        case MixIngredient::mole: mixture.addMoles(src, a); break;
        case MixIngredient::mass: mixture.addMass(src, a); break;
        case MixIngredient::totalMoles: mixture.addMoles(src, a - mixture.totalMoles); break;
        case MixIngredient::totalMass: mixture.addMass(src, a - mixture.totalMass); break;
        default: mixture.addScaled(src, a); break;
      }
      return std::string();
    }
    const int i = ingredient.component;
    switch (ingredient.basis) {
      case MixIngredient::mass: mixture.addComponentMass(i, a); break;
      case MixIngredient::totalMoles: mixture.addComponentMoles(i, a - mixture.totalMoles); break;
      case MixIngredient::totalMass: mixture.addComponentMass(i, a - mixture.totalMass); break;
      default: mixture.addComponentMoles(i, a); break;
    }
  } catch (const UnconvertedTank& failure) {
    // Only a conversion into a characterisation throws this, so the current one exists.
    std::string text;
    UnconvertedTank::describe(text, *source, ingredientText, *mixture.charzation,
                              failure.reason);
    return text + ".";
  } catch (const BadTank&) {
    return ingredientText + " was void of total moles, total mass, or both.";
  } catch (const BadMW& failure) {
    return "Component \"" + componentName(mixture, failure.index) +
           "\" had a nonphysical molecular weight.";
  }
  return std::string();
}

}  // namespace

template <>
void MixCommand::execute(Writer& writer) {
  Command::execute(writer);
  if (!data.valid) return;

  EOSLab& lab = *owner;
  Tank mixture(data.name, lab.current);
  for (const MixIngredient& ingredient : data.ingredients) {
    const std::string failure = addIngredient(lab, mixture, ingredient);
    if (failure.empty()) continue;
    writer.writeError(std::vector<std::string>{
        "Could not add an ingredient to mixture \"" + data.name + "\".",
        originText("Problem for ", "."), failure});
  }
  // Only now, so that the mixture may be one of its own ingredients.
  *lab.defineMixture(data.name) = mixture;

  if (writer.outputOnly.isActive() && keywordCompare(keyword, "Q&") != 0)
    printMixtureTable(writer.outputOnly, data.name, mixture);

  if (keywordCompare(keyword, "L&") == 0 && plotSettings.latex && activeFitter &&
      activeFitter->mode() == Fitter::finalEvaluation) {
    openLaTeXFiles(writer);
    OutputSet tables;
    tables.assign(Program::latexTables);
    if (tables.isActive()) writeMixtureLaTeX(tables, data.name, mixture);
  }
}

namespace {

UserKey<EOSLab, Mix_Data> mixKey(mixForms);

}  // namespace
