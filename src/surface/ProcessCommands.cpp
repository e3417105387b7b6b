// PROC& with its STAGE and PROD& blocks, and APPLY PROC.
#include "surface/ProcessCommands.h"

#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "input/Reader.h"
#include "workspace/ProblemScope.h"

namespace {

// The running number of the process calculations in one evaluation: every reset zeroes it
// before any command executes.
unsigned processCounter = 0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// PROC&

template <>
void UserCmd<EOSLab, Process_Data>::readArguments(Reader& reader, std::string& word) {
  data.process = DynPtr<Process>(new Process(readNameOnLine(reader), owner));
  data.process->readBlock(reader, word, true);
  data.process->finish(reader);
  owner->addProcess(data.process->name, data.process.get());
}

template <>
void UserCmd<EOSLab, Process_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (!data.process) return;
  // Every evaluation empties the registry.
  owner->addProcess(data.process->name, data.process.get());
  data.process->describe(owner, writer);
}

template <>
void UserCmd<Process, Stage_Data>::readArguments(Reader& reader, std::string& word) {
  DynPtr<SepStage> stage(new SepStage(readNameOnLine(reader), owner));
  stage->readDefinition(reader, word);
  owner->addStage(reader, stage);
}

template <>
void UserCmd<Process, Product_Data>::readArguments(Reader& reader, std::string& word) {
  const std::string name = readNameOnLine(reader);
  // A product is found by its name; without one it could be neither used nor told apart.
  if (name.empty()) reader.reportEmptyName(word, "Process product");
  DynPtr<OutStage> product(new OutStage(name, owner));
  product->readDefinition(reader, word);
  owner->addProduct(reader, product);
}

// ---------------------------------------------------------------------------------------------
// APPLY PROC

template <>
void UserCmd<ApplyCommand, Apply_Process_Data>::readArguments(Reader& reader, std::string&) {
  const std::string name = readNameOnLine(reader);
  data.process = owner->owner->findProcess(name);
  if (!data.process) reportUndefinedApplication(reader, "process", name);
}

template <>
void UserCmd<ApplyCommand, Apply_Process_Data>::reset(Writer& writer) {
  Command::reset(writer);
  processCounter = 0;
}

template <>
void UserCmd<ApplyCommand, Apply_Process_Data>::execute(Writer& writer) {
  Command::execute(writer);
  if (!data.process) return;
  EOSLab& lab = *owner->owner;
  const int number = static_cast<int>(++processCounter);
  ProblemScope scope(*this, lab, writer, "Process Calculation", "process calculation", number, 1);
  Charzation* noted = lab.setCurrentCharacterization(nullptr);
  PVTCell& cell = *lab.cell;

  // The inlet: one mole, so that every stage's and product's amount is per mole of it.
  cell.feedAmount = 1;
  cell.flash();
  cell.printFlash(writer.outputOnly,
                  scope.title + " (Process: \"" + data.process->name + "\")", 1, '=');
  if (lab.problemMessages.level >= 3) return;

  // The inlet's problems under the calculation's own heading; the stages and products report
  // theirs under their own.
  scope.report();
  lab.problemMessages.clear();
  data.process->run(writer);
  lab.setCurrentCharacterization(noted);
  if (const PtrTo<SepStage> last = data.process->lastStage()) {
    TPzSet state(last->cell);
    cell.loadState(state);
  }
  cell.feedAmount = 1;
}

namespace {

UserKey<EOSLab, Process_Data> processKey({"PROC&"});
UserKey<Process, Stage_Data> stageKey({"STAGE"});
UserKey<Process, Product_Data> productKey({"PROD&"});
UserKey<ApplyCommand, Apply_Process_Data> applyProcessKey({"PROC&"});

}  // namespace
