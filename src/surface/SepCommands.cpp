// SEP and APPLY SEP: defining separators in the workspace and splitting its cell's fluid with
// them.
#include "surface/SepCommands.h"

#include <vector>

#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Reader.h"
#include "workspace/ProblemScope.h"

namespace {

// The running number of the separations in one evaluation: every reset zeroes it before any
// command executes.
unsigned separationCounter = 0;

// A TEMP or PRES is no separator sub-keyword: it ends the block, and the separator keeps the
// conditions in force where its block stands. Written inside the block, as if for this
// separator, it would set them for the next one without a word.
void warnOfConditionsAfterBlock(Reader& reader, EOSLab& lab, const std::string& word,
                                const std::string& sepName) {
  const CmdKey* key = lab.findKeyword(word);
  if (!key || (key != lab.findKeyword("TEMP") && key != lab.findKeyword("PRES"))) return;
  // The word was put back for the workspace; read again, it gives its own line as the place.
  const LineBudget anyLine(reader, FileReader::unlimitedBudget);
  std::string again;
  reader.readWord(again);
  std::vector<std::string> lines = locatedLines(
      reader, "\"" + word + "\" ends the block of separator \"" + sepName + "\".", 2);
  lines.push_back(
      "A separator takes the TEMP and PRES in force where its block stands; the block\n"
      "ends here, and this line sets the conditions of the commands after it.");
  reader.writeWarning(lines);
  reader.unreadToken();
}

}  // namespace

void reportUndefinedApplication(Reader& reader, const std::string& kind, const std::string& name) {
  reader.reportProblemHere("Cannot apply undefined " + kind + " \"" + name + "\".");
}

// ---------------------------------------------------------------------------------------------
// SEP

template <>
void UserCmd<EOSLab, Sep_Data>::readArguments(Reader& reader, std::string& word) {
  if (!owner->setCurrentCharacterization(nullptr)) {
    reader.writeFatalError(
        locatedProblem(reader, "Illegal \"" + word + "\" command.",
                       "Separators cannot be defined without a prior fluid characterization."),
        Writer::boxWidth);
  }
  const std::string name = readNameOnLine(reader);
  data.sep = DynPtr<Sep>(new Sep(name, owner->cell.get()));
  data.sep->readDefinition(reader, word);
  owner->addSeparator(data.sep->name, data.sep.get());
  warnOfConditionsAfterBlock(reader, *owner, word, data.sep->name);
}

template <>
void UserCmd<EOSLab, Sep_Data>::reset(Writer& writer) {
  Command::reset(writer);
  // The workspace's reset has just released the characterisation the separator knew.
  if (data.sep) data.sep->forgetCharacterization();
}

template <>
void UserCmd<EOSLab, Sep_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (!data.sep) return;
  data.sep->define(writer, owner->cell.get());
  // Every evaluation empties the registry.
  owner->addSeparator(data.sep->name, data.sep.get());
}

// ---------------------------------------------------------------------------------------------
// APPLY

template <>
void UserCmd<EOSLab, Apply_Data>::readArguments(Reader& reader, std::string& word) {
  readSubKeyword(reader, word);
}

template <>
void UserCmd<ApplyCommand, Apply_Sep_Data>::readArguments(Reader& reader, std::string&) {
  const std::string name = readNameOnLine(reader);
  data.sep = owner->owner->findSeparator(name);
  if (!data.sep) reportUndefinedApplication(reader, "separator", name);
}

template <>
void UserCmd<ApplyCommand, Apply_Sep_Data>::reset(Writer& writer) {
  Command::reset(writer);
  separationCounter = 0;
}

template <>
void UserCmd<ApplyCommand, Apply_Sep_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (!data.sep) return;
  EOSLab& lab = *owner->owner;
  const int number = static_cast<int>(++separationCounter);
  ProblemScope scope(*this, lab, writer, "Separation", "separation", number, 1);
  Charzation* noted = lab.setCurrentCharacterization(nullptr);
  PVTCell& cell = *lab.cell;
  try {
    data.sep->apply(cell);
  } catch (const BadLump& bad) {
    cell.errorList->addFatal(data.sep->badLumpMessage(bad));
  }
  cell.printFlash(writer.outputOnly, scope.title + " (Separator: \"" + data.sep->name + "\")", 0,
                  '=');
  lab.setCurrentCharacterization(noted);
}

namespace {

UserKey<EOSLab, Sep_Data> sepKey({"SEP&"});
UserKey<EOSLab, Apply_Data> applyKey({"APPLY"});
UserKey<ApplyCommand, Apply_Sep_Data> applySepKey({"SEP&"});

}  // namespace
