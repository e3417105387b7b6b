// Collectors of saved fluid states.
#include "surface/Collector.h"

#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"

const char* const Collector::collectionTypeNames[7] = {"EQL", "NFL", "EQV", "NFV",
                                                       "BP",  "N/A", "DP"};

Collector::Collector(const std::string& collectorName, Charzation* charz)
    : name(collectorName), characterization(charz) {}

bool Collector::checkCharacterization(PVTCell& cell) {
  if (!cell.characterization) {
    // A calculation reaches this only when no characterisation was ever made current; the
    // input's readers stop the run before that with a box of their own.
    cell.errorList->addFatal("No fluid characterization is defined for the fluids of collector \"" +
                             name + "\"");
    return false;
  }
  if (!characterization) {
    characterization = cell.characterization;
    return true;
  }
  if (characterization == cell.characterization) return true;
  cell.errorList->addError("Illegal attempt to store a mixture of the \"" +
                           cell.characterization->name + "\" (as opposed to \"" +
                           characterization->name + "\")\nfluid characterization in collector \"" +
                           name + "\"");
  return false;
}

bool Collector::store(PVTCell& cell, int kind, const std::string& label) {
  if (kind < eql || kind > nfv || !checkCharacterization(cell)) return false;
  DynPtr<TPzSet> snapshot(new TPzSet(cell));

  // A single phase without a rejected split is the whole fluid for every kind; the equilibrium
  // kinds keep the whole fluid until a split was accepted; the negative-flash kinds always take
  // their side.
  const bool onePhase =
      cell.phaseState == 0 && cell.liquid.phaseClass * cell.vapour.phaseClass > -2;
  bool whole = onePhase;
  if (!onePhase && (kind == eql || kind == eqv)) whole = cell.phaseState < 2;
  if (!whole) {
    const bool liquid = kind == eql || kind == nfl;
    snapshot->feed = liquid ? *cell.nfl : *cell.nfv;
    snapshot->liquid.fraction = liquid ? 1 : 0;
    snapshot->vapour.fraction = liquid ? 0 : 1;
    snapshot->phaseState = 2;
  }
  snapshot->feed.name = label;
  append(snapshot);
  return true;
}

void Collector::append(const DynPtr<TPzSet>& snapshot) { snapshots.push_back(snapshot); }

void Collector::clear() {
  snapshots.clear();
  characterization = nullptr;
}
