#pragma once
// The result record of one phase, kept by the calculation cell (overall, liquid, vapour), by its
// snapshots and by the solver's saved solutions. The stored roots let the next calculation start
// its root choice from the previous state, so that a phase keeps its identity along a path.

#include <cstdint>

#include "eos/EOS.h"

struct PhaseRecord {
  double fraction = 1;      // share of the feed's amount; negative on one side of a negative flash
  double zFactor = 1;       // translated compressibility factor
  double density = 0;       // mass density [kg/m3]
  double selectedRoot = 1;  // roots of the phase's cubic as the equation keeps them
  double root1 = 1;
  double root2 = 1;
  std::int32_t rootCode = 0;    // 0 unsolved; -1/+1 one root; -2/+2 smaller/larger of two
  std::int32_t phaseClass = 0;  // -1 liquid-like, +1 vapour-like, doubled with two roots

  void reset() { *this = PhaseRecord(); }

  // The root choice of the equation starts from the record's previous roots.
  static void copyRootsTo(const PhaseRecord& record, EOS_C_Parms& target) {
    target.selectedRoot = record.selectedRoot;
    target.root1 = record.root1;
    target.root2 = record.root2;
  }
};
