// COLL and its sub-keywords: filling collectors from the workspace's cell.
#include "surface/CollectorCommands.h"

#include <cstdio>
#include <vector>

#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Keyword.h"
#include "input/Reader.h"
#include "surface/Sep.h"

std::string collectionLineLabel(int kind, std::int32_t line) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(line));
  return std::string(Collector::collectionTypeNames[kind]) + "_Line_" + digits;
}

void requireCollectableFluid(Reader& reader, EOSLab& lab, const std::string& word) {
  if (lab.setCurrentCharacterization(nullptr)) return;
  reader.writeFatalError(
      locatedProblem(reader, "Illegal \"" + word + "\" command.",
                     "Fluids cannot be collected without a prior fluid characterization."),
      Writer::boxWidth);
}

namespace {

std::string collectionSubject(int kind) {
  return std::string(Collector::collectionTypeNames[kind]) + " collection";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// COLL

template <>
void UserCmd<EOSLab, Collect_Data>::readArguments(Reader& reader, std::string& word) {
  std::string name;
  int found = 0;
  {
    LineBudget currentLineOnly(reader, 0);
    found = reader.readWord(name);
  }
  // "&" separates words in the input, so a name read here never ends in it: COLL Oils& names
  // the collector Oils. A missing name is an error; the block is read all the same (its stores
  // then do nothing), and the error stops the run before any calculation.
  if (found <= 0 || name.empty()) {
    reader.writeError(locatedProblem(reader, "Illegal \"" + word + "\" command.",
                                     "A collector name must follow the keyword on its line."),
                      Writer::boxWidth);
    if (found < 0) return;
  } else if (Collector* known = owner->findCollector(name)) {
    data.collector = PtrTo<Collector>(known);
  } else {
    data.collector = DynPtr<Collector>(new Collector(name, nullptr));
    // Registered at once, so that later input finds it while the input is still read.
    owner->addCollector(name, data.collector.get());
  }
  readBlock(reader, word, true);
}

template <>
void UserCmd<EOSLab, Collect_Data>::reset(Writer&) {
  // Its sub-commands have nothing of their own to reset.
  if (data.collector) data.collector->clear();
}

template <>
void UserCmd<EOSLab, Collect_Data>::execute(Writer& writer) {
  if (data.collector) owner->addCollector(data.collector->name, data.collector.get());
  executeCommands(writer);
}

// ---------------------------------------------------------------------------------------------
// EQL, NFL, EQV, NFV

template <>
void UserCmd<CollectCommand, Coll_Store_Data>::readArguments(Reader& reader, std::string& word) {
  static const char* const spellings[] = {"EQL&", "NFL&", "EQV&"};
  data.kind = Collector::nfv;
  for (int k = 0; k < 3; ++k)
    if (keywordCompare(word, spellings[k]) == 0) {
      data.kind = k;
      break;
    }
  EOSLab& lab = *owner->owner;
  requireCollectableFluid(reader, lab, word);
  Collector* collector = owner->data.collector.get();
  if (!collector) return;
  PVTCell& cell = *lab.cell;
  if (!collector->checkCharacterization(cell))
    cell.errorList->flush(reader, collectionSubject(data.kind), originText("Problem for ", "."),
                          formatInputCheckHeading);
}

template <>
void UserCmd<CollectCommand, Coll_Store_Data>::execute(Writer& writer) {
  Collector* collector = owner->data.collector.get();
  if (!collector) return;
  EOSLab& lab = *owner->owner;
  PVTCell& cell = *lab.cell;
  ErrorList& list = *cell.errorList;
  cell.flash();
  if (list.level < 3) collector->store(cell, data.kind, collectionLineLabel(data.kind, line));
  list.flush(writer, collectionSubject(data.kind), originText("Problem for ", "."),
             formatOutcomeHeading);
}

// ---------------------------------------------------------------------------------------------
// RESET

template <>
void UserCmd<CollectCommand, Coll_Reset_Data>::readArguments(Reader&, std::string&) {
  if (owner->data.collector) owner->data.collector->clear();
}

template <>
void UserCmd<CollectCommand, Coll_Reset_Data>::execute(Writer&) {
  if (owner->data.collector) owner->data.collector->clear();
}

namespace {

UserKey<EOSLab, Collect_Data> collectKey({"COLL&"});
UserKey<CollectCommand, Coll_Store_Data> collectStoreKey({"EQL&", "NFL&", "EQV&", "NFV&"});
UserKey<CollectCommand, Coll_Reset_Data> collectResetKey({"RESET"});

}  // namespace
