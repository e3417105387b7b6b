/*
 * Builds a snapshot by letting the given cell save into it.
 */
#include "eos/TPzSet.h"

#include "eos/PVTCell.h"

TPzSet::TPzSet(PVTCell& cell) { cell.saveState(*this); }

TPzSet::~TPzSet() = default;
