// Substitution of defined names in one input line: a line of n names, each replaced by a value
// of two characters, as a generated deck may hold. The work grows with the line's length, not
// with its square.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "input/FileReader.h"

namespace {

void BM_SubstituteNames(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const DefineMap defines{{"A", "xy"}};
  std::string line;
  std::string expected;
  for (std::size_t i = 0; i < n; ++i) {
    line += "?A?";
    expected += "xy";
  }
  LineScanner scanner(&defines);
  scanner.setLine(line);
  // Both characters of the last value stand at the columns of the last name.
  if (scanner.line != expected || scanner.startColumns.size() != 2 * n + 1 ||
      scanner.startColumns[2 * n - 1] != 3 * n - 3 || scanner.endColumns[2 * n - 1] != 3 * n - 1)
    throw std::logic_error("substitution gave the wrong line");
  for (auto _ : state) {
    scanner.setLine(line);
    benchmark::DoNotOptimize(scanner.line.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SubstituteNames)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

}  // namespace
