/*
 * Reads and runs the characterisation commands. CHAR defines a characterisation and runs its
 * sub-commands. BASE, LATEX and BIPS act on the characterisation while its block is read. CORR
 * fills unspecified component properties by correlation, and REST, ALIAS and LUMP restore, name or
 * extend the current characterisation. Each command's readArguments parses its line into the
 * command's data, and execute acts on it later; in immediate mode REST, ALIAS and LUMP call
 * execute while reading. The UserKey objects at the end bind each command type to its keyword
 * spellings.
 */
#include "fluid/CharzCommands.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/EOS.h"
#include "fluid/FluidConstants.h"
#include "input/FileReader.h"
#include "input/Reader.h"
#include "report/TableHead.h"
#include "report/VecTableHead.h"

namespace {

using fluid::unset;

// These commands carry no parsed data; the empty types only select their UserCmd specialisations.
struct CharBase_Data {};
struct CharLaTeX_Data {};
struct BIPS_Data {};
struct CharCorr_Data {};
struct Restore_Data {
  std::string name;
};
struct Alias_Data {
  std::string alias;
};
struct Lump_Data {
  PtrTo<Lump> lump;
  // Cleared by any naming error while reading; execute then does nothing.
  bool valid = false;
};

std::string quotedText(const std::string& text) { return "\"" + text + "\""; }

// The three location lines of a problem with the word just read.
std::vector<std::string> locationLines(Reader& reader, int detail, bool withColumn) {
  std::string lines[3];
  // describeLocation fills up to three lines and returns how many it used; only those lines are
  // kept.
  const int n = reader.describeLocation(lines, detail, withColumn, "Problem detected");
  return std::vector<std::string>(lines, lines + n);
}

// The characterisation name on the keyword's line; empty when there is none. A name given as
// empty ('') is refused: it would pass for no name at all.
std::string nameOnLine(Reader& reader, const std::string& keyword) {
  LineBudget thisLine(reader, 0);
  std::string text;
  // A line with no string gives an empty name instead of an error.
  if (reader.readString(text) <= 0) return std::string();
  reader.lastWord = text;  // a location line names it as the word read last
  if (text.empty()) reader.reportEmptyName(keyword, "Characterization");
  return text;
}

void flushProblems(ErrorList& problems, Writer& writer, const std::string& subject,
                   const Command& command) {
  // The list is written and then cleared, so the next phase of a command starts with no problems.
  problems.flush(writer, subject, command.originText("Problem for ", "."), formatOutcomeHeading);
  problems.clear();
}

// True only when strtod consumes the whole text: "1e3" is a number, while "12a" and "C7+" are not.
bool isNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

// Declared ahead because their readArguments call execute before its definition appears.
template <>
void UserCmd<Charz_User, Restore_Data>::execute(Writer& writer);
template <>
void UserCmd<Charz_User, Alias_Data>::execute(Writer& writer);
template <>
void UserCmd<Charz_User, Lump_Data>::execute(Writer& writer);

// Each value starts unset, so a column missing from a row is not carried over from an earlier row.
void BipRow::clear(std::size_t count) {
  name.clear();
  values.assign(count, unset);
}

// ---------------------------------------------------------------------------------------------
// CHAR

template <>
void UserCmd<Charz_User, Char_Data>::readArguments(Reader& reader, std::string& word) {
  Charzation& charz = data.charz;
  const PtrTo<EOS> workspaceEOS = owner->eosPtr();
  charz.eosHandle = workspaceEOS;
  charz.immediate = immediate;
  charz.name = nameOnLine(reader, keyword);
  charz.readComponents(reader, word);
  // A derived characterisation without an equation of its own takes its base's when the base
  // is resolved, so that it inherits the base's parameters and translations.
  if (charz.basisName && charz.eosHandle.get() == workspaceEOS.get()) charz.eosHandle = PtrTo<EOS>();
  owner->newCharacterization(charz);
  readRecordedBlock(reader, word);
}

template <>
void UserCmd<Charz_User, Char_Data>::execute(Writer& writer) {
  std::string note = "Now defining fluid characterization";
  if (!data.charz.name.empty()) note.append(" ").append(quotedText(data.charz.name));
  note.push_back('.');
  writer.consoleOnly.writeNote(&note, 1, Writer::boxWidth);
  // An immediate command already made its characterisation current while reading; otherwise the
  // recorded data is registered now.
  Charzation* charz = immediate ? owner->setCurrentCharacterization(nullptr)
                                : owner->newCharacterization(data.charz);
  if (!charz) return;

  ErrorList problems;
  // Problems from resolving the basis are reported before the sub-commands run.
  charz->resolveBasis(writer, owner, &problems);
  flushProblems(problems, writer, "characterization initialization", *this);
  Command::execute(writer);
  // A sub-command may have made another characterisation current; the completion is this one's.
  charz->complete(writer, &problems);
  flushProblems(problems, writer, "characterization completion", *this);
  charz->report(writer.outputOnly);
  // Plots and LaTeX are written only in immediate mode or at a fitter's final evaluation, never in
  // the fitter's other passes.
  if (immediate || (activeFitter && activeFitter->mode() == Fitter::finalEvaluation)) {
    charz->writePlots(writer);
    charz->writeLaTeX(writer);
  }
}

// ---------------------------------------------------------------------------------------------
// The characterisation's own keywords: they act while read.

template <>
void UserCmd<Charzation, CharBase_Data>::readArguments(Reader& reader, std::string&) {
  // An empty name from the line is still stored as a string.
  owner->basisName = DynPtr<std::string>(new std::string(nameOnLine(reader, keyword)));
}

template <>
void UserCmd<Charzation, CharLaTeX_Data>::readArguments(Reader& reader, std::string& word) {
  bool on = true;
  readSwitch(reader, word, on);
  owner->latex = on;
}

namespace {

// The headings of one BIP table: the key column of row names and one column per component.
struct BIPHeadings {
  static constexpr const char* keyList[] = {"Binary", nullptr, "BINAR&", "BIPS", nullptr};

  explicit BIPHeadings(const Charzation& charz)
      : key(&BipRow::name, keyList, nullptr, std::string(), std::string(), 1, 5, 8, 6) {
    const std::size_t n = static_cast<std::size_t>(charz.count);
    // Reserving for 2n names keeps the strings from moving, so the c_str pointers stored in lists
    // stay valid.
    names.reserve(2 * n);
    // Likewise, reserving for n lists keeps each data() pointer handed to a column valid.
    lists.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
      names.push_back(charz.components[j].name.name());
      names.push_back(charz.components[j].name.matchForm());
    }
    // The key column comes first, and a nullptr closes the list after the component columns.
    std::vector<AnyColHead*> all{&key};
    for (std::size_t j = 0; j < n; ++j) {
      lists.push_back({names[2 * j].c_str(), nullptr, names[2 * j + 1].c_str(), nullptr});
      // Column j reads any real value into BipRow::values[j].
      columns.push_back(std::make_unique<VecTableHead<double, std::vector<double>>>(
          &BipRow::values, j, lists.back().data(), nullptr, -DBL_MAX, DBL_MAX, 0, 5, -1, 6));
      all.push_back(columns.back().get());
    }
    all.push_back(nullptr);
    dictionary = std::make_unique<HeadingDictionary>(all.data(), &key);
  }

  TableHead<std::string> key;
  std::vector<std::string> names;
  std::vector<std::array<const char*, 4>> lists;
  std::vector<std::unique_ptr<VecTableHead<double, std::vector<double>>>> columns;
  std::unique_ptr<HeadingDictionary> dictionary;
};

}  // namespace

template <>
void UserCmd<Charzation, BIPS_Data>::readArguments(Reader& reader, std::string& word) {
  Charzation& charz = *owner;
  BIPHeadings headings(charz);
  Table table(headings.dictionary.get(), false);
  // Without headings, no rows are read.
  if (table.readHeadings(reader, word) == 0) return;
  BipRow record;
  for (std::size_t row = 0;; ++row) {
    reader.setLineBudget(FileReader::unlimitedBudget);
    const int result = reader.readWord(word);
    if (result < 0) return;
    if (result == 0) break;
    // The record is cleared before each row, so values from the previous row cannot leak in.
    record.clear(static_cast<std::size_t>(charz.count));
    const int i = charz.findComponent(word);
    if (i < 0) {
      // Any word that is not a component name ends the table. END is consumed, and any other word
      // is put back for the next keyword.
      if (keywordCompare(word, "END") != 0) reader.unreadToken();
      return;
    }
    if (table.readRow(reader, word, row) == 0) return;
    // rows must cover the current row before getRow can read it.
    table.rows = row + 1;
    table.getRow(row, record);
    // The row's values become row i of the matrix, i being the component named first on the line.
    charz.setBIPRow(record.values.data(), i);
  }
}

// ---------------------------------------------------------------------------------------------
// CORR

template <>
void UserCmd<CharCommand, CharCorr_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<CharCommand, CharCorr_Data>::execute(Writer& writer) {
  if (writer.outputOnly.isActive()) {
    const std::string line = "Correlating unspecified component properties with MW, TB and SG.";
    writer.outputOnly.writeMessageBox("UPDATE", &line, 1, Writer::boxWidth, '*');
  }
  // Without a current characterisation, nothing is correlated.
  if (Charzation* charz = owner->owner->setCurrentCharacterization(nullptr))
    charz->applyCorrelations(writer);
}

// ---------------------------------------------------------------------------------------------
// REST

namespace {

void restoreWithNote(Charz_User& owner, const std::string& name, Writer& writer) {
  Charzation* before = owner.setCurrentCharacterization(nullptr);
  Charzation* now = owner.restoreCharacterization(name);
  // A note is written only when the restore changed the current characterisation.
  if (now == before || !now || !writer.all.isActive()) return;
  std::string text = "Now restoring characterization " + quotedText(now->name);
  // The alias is mentioned when the requested name differs from the restored one, ignoring case.
  if (compareNoCase(name.c_str(), now->name.c_str()) != 0) text += " via alias " + quotedText(name);
  text += ".";
  writer.all.writeNote(&text, 1, Writer::boxWidth);
}

}  // namespace

template <>
void UserCmd<Charz_User, Restore_Data>::readArguments(Reader& reader, std::string&) {
  data.name = nameOnLine(reader, keyword);
  if (immediate) {
    execute(reader);
    return;
  }
  Charzation* before = owner->setCurrentCharacterization(nullptr);
  Charzation* now = owner->restoreCharacterization(data.name);
  // Restoring the characterisation that is already current, under one of its names, is not an
  // error.
  if (now == before && !(before && before->isNamed(data.name))) {
    std::vector<std::string> lines{"Cannot restore nonexistent characterization " +
                                   quotedText(data.name) + "."};
    for (const std::string& line : locationLines(reader, 3, true)) lines.push_back(line);
    reader.writeError(lines, Writer::boxWidth);
  }
}

template <>
void UserCmd<Charz_User, Restore_Data>::execute(Writer& writer) {
  restoreWithNote(*owner, data.name, writer);
}

// ---------------------------------------------------------------------------------------------
// ALIAS

namespace {

void addAliasWithNote(Charz_User& owner, const std::string& alias, Writer& writer) {
  Charzation* charz = owner.setCurrentCharacterization(nullptr);
  // No note is written when there is no characterisation or addAlias reports failure.
  if (!charz || !charz->addAlias(alias) || !writer.all.isActive()) return;
  const std::string text = "Characterization " + quotedText(charz->name) + " now has the alias " +
                           quotedText(alias) + ".";
  writer.all.writeNote(&text, 1, Writer::boxWidth);
}

}  // namespace

template <>
void UserCmd<Charz_User, Alias_Data>::readArguments(Reader& reader, std::string&) {
  data.alias = nameOnLine(reader, keyword);
  if (immediate) {
    execute(reader);
    return;
  }
  Charzation* charz = owner->setCurrentCharacterization(nullptr);
  if (!charz) {
    std::vector<std::string> lines{"No characterization exists for alias " + quotedText(data.alias) +
                                   "."};
    for (const std::string& line : locationLines(reader, 3, true)) lines.push_back(line);
    reader.writeError(lines, Writer::boxWidth);
    return;
  }
  charz->addAlias(data.alias);
}

template <>
void UserCmd<Charz_User, Alias_Data>::execute(Writer& writer) {
  addAliasWithNote(*owner, data.alias, writer);
}

// ---------------------------------------------------------------------------------------------
// LUMP

namespace {

// One item of a lump definition: a factor and what it applies to.
struct LumpItem {
  double factor = 1.0;
  bool hasFactor = false;
  int component = -1;          // a component target
  PtrTo<Lump const> lump;      // a lump target
  bool beyondReported = false;  // the last factor of a run whose place past the end was reported
  bool hasTarget() const { return component >= 0 || static_cast<bool>(lump); }
};

}  // namespace

template <>
void UserCmd<Charz_User, Lump_Data>::readArguments(Reader& reader, std::string& word) {
  const LineBudget unlimited(reader, FileReader::unlimitedBudget);
  DynPtr<Lump> lump(new Lump());
  // The lump starts valid; naming errors clear valid, but parsing goes on so the rest of the
  // definition is consumed.
  data.lump = lump;
  data.valid = true;
  Charzation* charz = owner->setCurrentCharacterization(nullptr);

  auto namingError = [&](const std::string& message) {
    std::vector<std::string> lines{"Lumped fraction " + quotedText(lump->name) + " cannot be defined."};
    for (const std::string& line : locationLines(reader, 3, true)) lines.push_back(line);
    lines.push_back(message);
    reader.writeError(lines, Writer::boxWidth);
    data.valid = false;
  };
  const int nameResult = reader.readWord(word);
  // Missing, empty and numeric names are refused; "7" would read as a factor.
  if (nameResult <= 0 || word.empty() || isNumber(word)) {
    lump->name = nameResult > 0 ? word : std::string();
    namingError("Lumped fraction names cannot appear empty or numerical.");
  } else {
    lump->name = word;
    if (charz && charz->findComponent(word) >= 0)
      namingError("Lumped fraction names cannot match component names.");
  }
  // Without a current characterisation, n is 0 and every component place lies past the end.
  const int n = charz ? charz->count : 0;
  lump->weights.assign(static_cast<std::size_t>(n), 0.0);

  // Factors given without a name fill components in order from here, continuing after the last
  // component named.
  std::int64_t running = 0;  // the place of the next factor without a target
  // A lump target adds factor times that lump's weights, cut to n entries. Otherwise the factor
  // goes to the named component, or to the running place when there is no target.
  auto apply = [&](const LumpItem& item) {
    if (item.lump) {
      if (data.valid)
        for (int j = 0; j < n && static_cast<std::size_t>(j) < item.lump->weights.size(); ++j)
          lump->weights[j] += item.factor * item.lump->weights[j];
      return;
    }
    const std::int64_t i = item.component >= 0 ? item.component : running;
    running = i + 1;
    if (i < n) {
      if (data.valid) lump->weights[static_cast<std::size_t>(i)] += item.factor;
    } else if (item.factor != 0.0 && !item.beyondReported) {
      const std::vector<std::string> lines{
          "Invalid component for lumped fraction " + quotedText(lump->name) + ".",
          originText("Problem for ", "."),
          "Undefined component " + std::to_string(i + 1) + " cannot be included in the lumping."};
      reader.writeError(lines, Writer::boxWidth);
    }
  };

  // An item pairs one factor with one target, in either order. In "0.5 C3 0.2 0.1", C3 gets 0.5,
  // the components after it get 0.2 and 0.1, and a bare name gets factor 1.
  LumpItem item;
  for (;;) {
    double number = 0.0;
    std::int64_t count = 0;
    const int numberResult = reader.readRealRun(number, count, -DBL_MAX, DBL_MAX);
    if (numberResult < 0) break;
    if (numberResult > 0) {
      // The first callback makes the number the pending item's factor, applying any item that
      // already holds one. The second is true while the pending item is a positional factor at or
      // past the last component.
      const std::int64_t passedOver = placeRun(
          count,
          [&] {
            if (item.hasFactor) {
              apply(item);
              item = LumpItem();
            }
            item.factor = number;
            item.hasFactor = true;
          },
          [&] { return item.hasFactor && !item.hasTarget() && running >= n; });
      // Places passed over move running on, and the item is marked as reported so that its apply
      // stays silent.
      if (passedOver > 0) {
        running = advancePlace(running, passedOver);
        item.beyondReported = true;
      }
      continue;
    }
    if (reader.readWord(word) <= 0) break;
    const int component = charz ? charz->findComponent(word) : -1;
    // Lumps are searched only when the word is no component, so component names take precedence.
    PtrTo<Lump const> target = charz && component < 0 ? charz->findLump(word) : PtrTo<Lump const>();
    // A word that names neither a component nor a lump ends the definition and is put back.
    if (component < 0 && !target) {
      reader.unreadToken();
      break;
    }
    if (item.hasTarget()) {
      apply(item);
      item = LumpItem();
    }
    item.component = component;
    item.lump = target;
  }
  // The last pending item is applied once the loop ends.
  if (item.hasFactor || item.hasTarget()) apply(item);

  if (data.valid) {
    // In immediate mode the lump is added by execute; otherwise it is added while reading.
    if (immediate) execute(reader);
    else owner->addLump(PtrTo<Lump const>(data.lump));
  }
}

template <>
void UserCmd<Charz_User, Lump_Data>::execute(Writer& writer) {
  if (!data.valid) return;
  owner->addLump(PtrTo<Lump const>(data.lump));
  if (!writer.outputOnly.isActive()) return;
  Charzation* charz = owner->setCurrentCharacterization(nullptr);
  const std::string lead = "Lump " + data.lump->name + " =";
  std::vector<std::string> lines{"New lumped fraction definition.", lead};
  bool listed = false;
  // Only components present in both the characterisation and the weights are listed.
  const int n = charz ? std::min<int>(charz->count, static_cast<int>(data.lump->weights.size())) : 0;
  for (int j = 0; j < n; ++j) {
    const double w = data.lump->weights[j];
    if (w == 0.0) continue;
    std::string entry = " " + charz->components[j].name.name();
    std::ostringstream text;
    text << std::setprecision(8) << w;
    // A weight that prints as 1 at eight digits, such as 0.999999999, is listed without a factor.
    if (w != 1.0 && text.str() != "1") entry += " (" + text.str() + ")";
    entry += ",";
    // An entry that would overflow the box starts a new line, indented to the width of the lead.
    if (displayWidth(lines.back()) + displayWidth(entry) > static_cast<std::size_t>(Writer::boxWidth))
      lines.push_back(std::string(displayWidth(lead), ' '));
    lines.back() += entry;
    listed = true;
  }
  // The trailing comma is dropped; with nothing listed, the lead's closing '=' becomes '/'.
  if (listed) lines.back().pop_back();
  else lines.back().back() = '/';
  writer.outputOnly.writeNote(lines, Writer::boxWidth);
}

// ---------------------------------------------------------------------------------------------
// Registration, in the order the keywords are documented.

namespace {

UserKey<Charz_User, Char_Data> charKey({"CHAR&", "PROP&"});
UserKey<Charzation, CharBase_Data> baseKey({"BAS&", "PAR&"});
UserKey<Charzation, CharLaTeX_Data> latexKey({"LATEX", "TEX"});
UserKey<Charzation, BIPS_Data> bipsKey({"BINAR&", "BIPS"});
UserKey<CharCommand, CharCorr_Data> corrKey({"CORR&"});
// REST and ALIAS are each bound to several spellings.
UserKey<Charz_User, Restore_Data> restoreKey({"REST&", "CHREST&", "CH_REST&", "CH-REST&"});
UserKey<Charz_User, Alias_Data> aliasKey({"ALIAS&", "CHALIAS&", "CH_ALIAS&", "CH-ALIAS&"});
UserKey<Charz_User, Lump_Data> lumpKey({"LUMP&"});

}  // namespace
