#pragma once
// A named, ordered collection of saved fluid states (snapshots of a calculation cell) from which
// black-oil tables are generated. COLL fills one from the workspace's cell; the experiments store
// their stage fluids in one. Every fluid of a collector belongs to one characterisation: the
// first store of an evaluation fixes it, and emptying the collector releases it again.

#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "eos/TPzSet.h"

class Charzation;
class PVTCell;

class Collector {
public:
  // The store kinds, also the first entries of collectionTypeNames.
  enum Kind { eql = 0, nfl = 1, eqv = 2, nfv = 3 };
  // "EQL", "NFL", "EQV", "NFV", then the saturation types of black-oil entries "BP", "N/A",
  // "DP".
  static const char* const collectionTypeNames[7];

  Collector(const std::string& name, Charzation* characterization);

  // True when a fluid of the cell's characterisation may be stored: the first call fixes the
  // collector's characterisation. Another characterisation adds the level-2 illegal-attempt
  // message to the cell's list. A cell without characterisation adds a level-3 message and
  // gives false (the readers of the input check that case themselves, before calling).
  bool checkCharacterization(PVTCell& cell);
  // Appends a snapshot of the cell whose FEED is the whole fluid or its phase of the kind (see
  // Kind), named by the label; false, nothing stored, for another kind or characterisation.
  bool store(PVTCell& cell, int kind, const std::string& label);
  // Shares the snapshot at the end of the list.
  void append(const DynPtr<TPzSet>& snapshot);
  // No snapshots and no characterisation.
  void clear();

  std::vector<DynPtr<TPzSet>> snapshots;  // oldest first
  std::string name;                       // as first typed
  Charzation* characterization = nullptr;  // not owned; null while nothing fixed it
};
