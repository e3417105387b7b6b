// The benchmark program: every case, then status 1 when a case found its calculation failing, so
// that a run that timed something other than what a case names never passes as a result.

#include <benchmark/benchmark.h>

#include "BenchFluids.h"

bool mlvbench::caseFailed = false;

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return mlvbench::caseFailed ? 1 : 0;
}
