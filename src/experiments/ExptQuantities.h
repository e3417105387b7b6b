#pragma once
// The experiment quantity table: the fixed vocabulary of the simulated laboratory experiments,
// headings that name a quantity in a measured-data table of the input (by its keywords), in
// the printed measured-versus-calculated table (by its display names) and in the stage record
// (by its field). Groups: 2 the stage, 1 the input conditions of a stage, 0 columns carried
// along (stage weight, fluid names), -1 and -2 compared quantities.
//
// Two dictionaries are built from it, both with "Stage" as their default entry: one for the
// expansion and depletion experiments and one for the segregation experiment. Everything is made
// on first use, and once during static initialisation so that a keyword clash stops the program
// at start-up.

#include "report/AnyColHead.h"

namespace ExptQuantities {

inline constexpr int recordCount = 180;
inline constexpr int expansionCount = 176;
inline constexpr int segregationCount = 164;

// Record n of the table, 1-based; null outside 1..recordCount.
const AnyColHead* record(int n);
// Record 1: the stage number.
const AnyColHead& stage();

}  // namespace ExptQuantities

// The dictionary of the expansion and depletion experiments: every record but the depth, the
// computed temperature and pressure and the fluid zone.
const HeadingDictionary& expansionDictionary();
// The dictionary of the segregation experiment: every record but the input temperature and
// pressure, the injected and the removed amounts.
const HeadingDictionary& segregationDictionary();
// The records of each dictionary in its order, null-terminated.
const AnyColHead* const* expansionRecords();
const AnyColHead* const* segregationRecords();
