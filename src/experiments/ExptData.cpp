/*
 * Sizes the record's vectors: each per-entry vector gets entryCount zeros and each per-lump vector
 * gets lumpCount zeros. The scalar fields keep their missing defaults.
 */
#include "experiments/ExptData.h"

namespace {

// A zero or negative count gives an empty vector, because a negative int cast to size_t would be
// huge.
std::size_t countOf(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

ExptData::ExptData(int lumpCount, int entryCount)
    : kValues(countOf(entryCount), 0.0),
      moleFractions1(countOf(entryCount), 0.0),
      moleFractions2(countOf(entryCount), 0.0),
      liquidMoleFractions(countOf(entryCount), 0.0),
      gasMoleFractions(countOf(entryCount), 0.0),
      massFractions1(countOf(entryCount), 0.0),
      massFractions2(countOf(entryCount), 0.0),
      liquidMassFractions(countOf(entryCount), 0.0),
      gasMassFractions(countOf(entryCount), 0.0),
      lumpMolecularWeights1(countOf(lumpCount), 0.0),
      lumpMolecularWeights2(countOf(lumpCount), 0.0),
      liquidLumpMolecularWeights(countOf(lumpCount), 0.0),
      gasLumpMolecularWeights(countOf(lumpCount), 0.0) {}

ExptData::~ExptData() = default;
