// Substitution of defined names in one input line: a line of n names, each replaced by a value
// of two characters, as a generated deck may hold. The work grows with the line's length, not
// with its square, nor with the number of definitions.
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

// A name that names itself, 10,000 times on one line, among n definitions: each pass gives the
// same line, so the work stays that of a pass or two however many definitions there are.
void BM_SubstituteSelfNamedAmongManyDefinitions(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  DefineMap defines{{"A", "?A?"}};
  for (std::size_t i = 1; i < n; ++i) defines.emplace(std::to_string(i) + "D", "x");
  std::string line;
  for (int i = 0; i < 10000; ++i) line += "?A?";
  LineScanner scanner(&defines);
  scanner.setLine(line);
  if (scanner.line != line || scanner.substitutionPasses > 2)
    throw std::logic_error("substitution changed the line or went on after it came round");
  for (auto _ : state) {
    scanner.setLine(line);
    benchmark::DoNotOptimize(scanner.line.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SubstituteSelfNamedAmongManyDefinitions)
    ->RangeMultiplier(4)
    ->Range(125, 8000)
    ->Complexity(benchmark::o1);

}  // namespace
