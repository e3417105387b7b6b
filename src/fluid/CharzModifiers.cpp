// Regression sub-commands of a characterisation block: VAR declares a variable while read; the
// verbs change one property of a range of components or the BIPs between two ranges; CHU sets
// Chueh-Prausnitz BIPs. The modifiers are made while the block is read and applied at every
// execution, between the base resolution and the completion, on the current characterisation.
//   VAR name value [bound1 [bound2]]
//   REP|MUL|DIV|INCR|DECR property [OF] comp [-|TO|THR& comp] [BY] value [unit]
//   REP|MUL|DIV|INCR|DECR BIN&|BIP& [OF] comp [-|TO|THR& comp] [WITH] comp [-|TO|THR& comp] [BY] value
//   CHU [OF] comp [-|TO|THR& comp] [WITH] comp [-|TO|THR& comp] [BY] exponent
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Modifier.h"
#include "base/Writer.h"
#include "eos/EOS.h"
#include "fluid/CharzCommands.h"
#include "fluid/ComponentHeadings.h"
#include "fluid/FluidConstants.h"
#include "input/Reader.h"
#include "report/TableHead.h"

namespace {

using fluid::unset;

// Chueh-Prausnitz: c = Vc^(1/6).
constexpr double chuehRootDegree = 6.0;

Fitter* regressionOf(Charz_User* owner) { return dynamic_cast<Fitter*>(owner); }

std::string quotedText(const std::string& text) { return "\"" + text + "\""; }

// A range of components named in the input; first <= last, both -1 when a name was unknown.
struct ComponentRange {
  int first = -1;
  int last = -1;
  std::string firstName, lastName;
  bool ranged = false;  // a second name was given
  bool single() const { return first == last; }
  bool contains(int i) const { return first <= i && i <= last && first >= 0; }
};

// The component of the word; an ERROR box when the current characterisation has none.
int lookUpComponent(Reader& reader, Charzation* charz, const std::string& word, std::string& name) {
  const int i = charz ? charz->findComponent(word) : -1;
  if (i >= 0) {
    name = charz->components[i].name.name();
    return i;
  }
  name = word;
  std::string location[3];
  const int n = reader.describeLocation(location, 2, true, "Problem detected");
  std::vector<std::string> lines{quotedText(word) + " not recognized as a component."};
  lines.insert(lines.end(), location, location + n);
  reader.writeError(lines, Writer::boxWidth);
  return -1;
}

// [introducer] component [- | TO | THR& component]
ComponentRange readRange(Reader& reader, Charzation* charz, const char* introducer) {
  ComponentRange range;
  std::string word;
  reader.readWord(word);
  if (keywordCompare(word, introducer) == 0) reader.readWord(word);
  range.first = range.last = lookUpComponent(reader, charz, word, range.firstName);
  range.lastName = range.firstName;
  const int result = reader.readWord(word);
  if (result > 0 &&
      (word == "-" || keywordCompare(word, "TO") == 0 || keywordCompare(word, "THR&") == 0)) {
    range.ranged = true;
    reader.readWord(word);
    range.last = lookUpComponent(reader, charz, word, range.lastName);
    if (range.first < 0 || range.last < 0) {
      range.first = range.last = -1;
    } else if (range.last < range.first) {
      std::swap(range.first, range.last);
      std::swap(range.firstName, range.lastName);
    }
  } else if (result > 0) {
    reader.unreadToken();
  }
  return range;
}

// One property of a range of components.
class CompMod : public Modifier {
public:
  CompMod(Reader& reader, Command* command, Charz_User* owner, const TableHead<double>* heading,
          const std::string& verb)
      : Modifier(regressionOf(owner), verb), command(command), owner(owner), heading(heading) {
    const char* const* names = heading->names();
    headingName = names ? heading->nameFitting(0) : "";
    Charzation* charz = owner->setCurrentCharacterization(nullptr);
    ComponentRange range = readRange(reader, charz, "OF");
    first = range.first;
    last = range.last;
    std::string text = headingName + " of " + range.firstName;
    if (range.ranged) text += " to " + range.lastName;
    readValue(reader, text, heading->unitList);
  }

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    Charzation* charz = owner->setCurrentCharacterization(nullptr);
    if (!charz || first < 0) return;
    const auto field = static_cast<double Compnent::*>(heading->field);
    for (int i = first; i <= last && i < charz->count; ++i) {
      Compnent& c = charz->components[i];
      if (operate(c.*field)) c.commitField(field);
      else
        reportUndefinedFor(writer, command->originText("Problem for ", "."),
                           headingName + " of " + c.name.name(), 1);
    }
  }

  Command* command;
  Charz_User* owner;
  const TableHead<double>* heading;
  std::string headingName;
  int first = -1, last = -1;
};

// Makes the BIP matrix with unset pairs and a zero diagonal when there is none.
void ensureBIPs(Charzation& charz) {
  if (charz.bips || charz.count <= 0) return;
  const std::vector<double> none(static_cast<std::size_t>(charz.count), unset);
  for (int i = 0; i < charz.count; ++i) charz.setBIPRow(none.data(), i);
}

// The BIPs between two ranges of components.
class BIPsMod : public Modifier {
public:
  BIPsMod(Reader& reader, Command* command, Charz_User* owner, const std::string& verb)
      : Modifier(regressionOf(owner), verb), command(command), owner(owner) {
    Charzation* charz = owner->setCurrentCharacterization(nullptr);
    one = readRange(reader, charz, "OF");
    two = readRange(reader, charz, "WITH");
    std::string text = "BIP";
    if (!(one.single() && two.single())) text += "s";
    text += " of " + one.firstName;
    if (!one.single()) text += " - " + one.lastName;
    text += " with " + two.firstName;
    if (!two.single()) text += " - " + two.lastName;
    readValue(reader, text, nullptr);
  }

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    Charzation* charz = owner->setCurrentCharacterization(nullptr);
    if (!charz || one.first < 0 || two.first < 0) return;
    ensureBIPs(*charz);
    if (!charz->bips) return;
    for (int i = one.first; i <= one.last && i < charz->count; ++i) {
      for (int j = two.first; j <= two.last && j < charz->count; ++j) {
        if (i == j) continue;
        if (!operate(charz->bips[i][j]))
          reportUndefinedFor(writer, command->originText("Problem for ", "."),
                             "BIP of " + charz->components[i].name.name() + " with " +
                                 charz->components[j].name.name(),
                             1);
        if (!(one.contains(j) && two.contains(i))) charz->bips[j][i] = charz->bips[i][j];
      }
    }
  }

  Command* command;
  Charz_User* owner;
  ComponentRange one, two;
};

// Chueh-Prausnitz BIPs, k = 1 - (2 c_i c_j / (c_i^2 + c_j^2))^n with c = Vc^(1/6).
class Chueh : public BIPsMod {
public:
  using BIPsMod::BIPsMod;

  void apply(Writer& writer) override {
    Modifier::apply(writer);
    Charzation* charz = owner->setCurrentCharacterization(nullptr);
    if (!charz || one.first < 0 || two.first < 0) return;
    ensureBIPs(*charz);
    if (!charz->bips) return;
    const int n = charz->count;
    const int end1 = std::min(one.last, n - 1), end2 = std::min(two.last, n - 1);
    const double exponent = effectiveValue();
    if (exponent == 0.0) {
      for (int i = one.first; i <= end1; ++i)
        for (int j = two.first; j <= end2; ++j) charz->setBIP(i, j, 0.0);
      return;
    }
    // A given Vc is preferred when the table states critical volumes and no Z-factors.
    const bool preferGiven = static_cast<int>(std::max(charz->columnIndex.vc, -1.0)) >= 0 &&
                             static_cast<int>(std::max(charz->columnIndex.zc, -1.0)) < 0;
    ErrorList problems;
    std::vector<double> c(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
      if (!one.contains(i) && !two.contains(i)) continue;
      const double v = charz->components[i].estimateCriticalVolume(preferGiven);
      if (v > 0.0 && std::isfinite(v)) {
        c[i] = std::pow(v, 1.0 / chuehRootDegree);
      } else {
        problems.addWarning("Binary interaction parameters could not be calculated for " +
                            charz->components[i].name.name() +
                            "\nbecause its critical volume was nonphysical or indeterminate");
      }
    }
    for (int i = one.first; i <= end1; ++i) {
      for (int j = two.first; j <= end2; ++j) {
        double& k = charz->bips[i][j];
        // A nonphysical volume on either side keeps the pair as it was.
        if (c[i] > 0.0 && c[j] > 0.0) {
          if (c[i] == c[j]) {
            k = 0.0;
          } else {
            const double ratio = 2.0 * c[i] * c[j] / (c[i] * c[i] + c[j] * c[j]);
            k = 1.0 - std::pow(ratio, exponent);
          }
        }
        charz->bips[j][i] = k;
      }
    }
    problems.flush(writer, "Chueh-Prausnitz correlation", command->originText("Problem for ", "."),
                   formatOutcomeHeading);
  }
};

struct CharVar_Data {};
struct CharMod_Data {
  DynPtr<Modifier> modifier;
};
struct Chueh_Data {
  DynPtr<Modifier> modifier;
};

}  // namespace

template <>
void UserCmd<CharCommand, CharVar_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget thisLine(reader, 0);
  std::string name;
  if (reader.readWord(name) <= 0) return;
  // A name given as empty ('') is no name a modifier could give.
  if (name.empty()) reader.reportProblemHere("Regression variable names cannot appear empty.");
  double numbers[3] = {0.0, 0.0, 0.0};
  int count = reader.readReals(numbers, 3, -DBL_MAX, DBL_MAX);
  if (count < 0) count = ~count;
  Fitter* fitter = regressionOf(owner->owner);
  if (!fitter || count == 0 || name.empty()) return;
  const double b1 = count >= 2 ? numbers[1] : numbers[0];
  const double b2 = count >= 3 ? numbers[2] : b1;
  fitter->addVariable(name, numbers[0], b1, b2);
}

template <>
void UserCmd<CharCommand, CharMod_Data>::readArguments(Reader& reader, std::string& word) {
  const std::string verb = word;
  const LineBudget thisLine(reader, 0);
  std::string property;
  if (reader.readWord(property) <= 0) return;
  const AnyColHead* heading = componentHeadings().find(property);
  if (const auto* real = dynamic_cast<const TableHead<double>*>(heading)) {
    data.modifier = DynPtr<Modifier>(new CompMod(reader, this, owner->owner, real, verb));
  } else if (keywordCompare(property, "BIN&") == 0 || keywordCompare(property, "BIP&") == 0) {
    data.modifier = DynPtr<Modifier>(new BIPsMod(reader, this, owner->owner, verb));
  } else {
    reader.reportUnknownKeyword(property);
  }
}

template <>
void UserCmd<CharCommand, CharMod_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

template <>
void UserCmd<CharCommand, Chueh_Data>::readArguments(Reader& reader, std::string& word) {
  const LineBudget thisLine(reader, 0);
  data.modifier = DynPtr<Modifier>(new Chueh(reader, this, owner->owner, word));
}

template <>
void UserCmd<CharCommand, Chueh_Data>::execute(Writer& writer) {
  if (data.modifier) data.modifier->apply(writer);
}

namespace {

UserKey<CharCommand, CharVar_Data> charVarKey({"VAR&"});
UserKey<CharCommand, CharMod_Data> charModKey({"REP&", "MUL&", "DIV&", "INCR&", "DECR&"});
UserKey<CharCommand, Chueh_Data> chuehKey({"CHU&"});

}  // namespace
