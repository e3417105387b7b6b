#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the sanitizer build (with clang++, so that
# both usual compilers build the code). Both replay the fuzz seed corpus (FuzzCorpus.Replay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh tests
jobs=$(nproc)
for preset in ${MARLOVENT_PRESETS:-release asan}; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
