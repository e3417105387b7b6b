#pragma once
// Separators read from a few lines of input over a cell of the flash tests' fluids, and the
// writer that collects their messages and reports.
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "eos/FlashSupport.h"
#include "input/Reader.h"
#include "support/DeckRun.h"
#include "support/WriterStreams.h"
#include "surface/Sep.h"

namespace septest {

// The separator's block (up to END) read over the cell's characterisation.
inline void readSeparator(Sep& sep, const std::string& block, mlvtest::Streams& streams) {
  std::stringbuf input(block);
  InFile primary(&input);
  Reader reader(&primary, streams.writer);
  std::string word;
  sep.readDefinition(reader, word);
}

struct SepCell : flashtest::FlashCell {
  explicit SepCell(const flashtest::FluidSpec& fluid = flashtest::volatileOil())
      : FlashCell(fluid), fluidSpec(fluid) {}

  // A separator read from the block and defined at T [K] and P [Pa] on the cell.
  Sep& separator(const std::string& block, double T = 300, double P = 20e5) {
    seps.emplace_back(std::make_unique<Sep>("S", &cell));
    Sep& sep = *seps.back();
    readSeparator(sep, block, streams);
    cell.temperature.value = T;
    cell.pressure.value = P;
    sep.define(streams.writer, &cell);
    return sep;
  }

  std::vector<double> moles(const PtrTo<Tank>& tank) const {
    return {tank->moles, tank->moles + tank->count};
  }

  flashtest::FluidSpec fluidSpec;
  mlvtest::Streams streams;
  std::vector<std::unique_ptr<Sep>> seps;
};

// |a - b| <= max(rtol * max(|a|, |b|), atol).
inline bool near(double a, double b, double rtol, double atol = 0) {
  return std::fabs(a - b) <= std::max(rtol * std::max(std::fabs(a), std::fabs(b)), atol);
}

}  // namespace septest
