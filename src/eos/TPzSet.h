#pragma once
// A saved state of the calculation cell: conditions, the five mixtures' contents, ln K, the feed
// amount, the phase records and the phase state. Snapshots are independent copies; restoring
// one never changes it. Neither the K vector, the work vector, the split counter nor the
// solver policies are part of a snapshot.

#include <cstdint>
#include <vector>

#include "base/Units.h"
#include "eos/PhaseRecord.h"
#include "fluid/Tank.h"

class PVTCell;

class TPzSet {
public:
  // A snapshot of the cell as it is now.
  explicit TPzSet(PVTCell& cell);
  TPzSet(const TPzSet& src) = default;
  TPzSet& operator=(const TPzSet& src) = default;
  virtual ~TPzSet();

  Quantity temperature;  // [K]
  Quantity pressure;     // [Pa]
  Quantity depth;        // [m]
  Tank feed{"FEED"};
  Tank eql{"EQL&"};
  Tank eqv{"EQV&"};
  Tank nfl{"NFL&"};
  Tank nfv{"NFV&"};
  std::vector<double> lnK;
  double feedAmount = 1;
  PhaseRecord overall, liquid, vapour;
  std::int32_t minKIndex = 0, maxKIndex = 0;
  std::int32_t phaseState = 0;
  std::int32_t thirdPhaseKind = 0;
};
