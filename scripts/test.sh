#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the sanitizer build (with clang++, so that
# both usual compilers build the code). Both replay the fuzz seed corpus (FuzzCorpus.Replay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh tests
jobs=$(nproc)
for preset in ${MARLOVENT_PRESETS:-release asan}; do
  # In CI nobody opens a debugger: full debug information would cost a third of the compile time.
  # The sanitizer build keeps line tables, so its reports still name file and line.
  ci_flags=()
  if [[ -n "${CI:-}" ]]; then
    case "$preset" in
      release) ci_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -DNDEBUG") ;;
      asan) ci_flags=(-DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only") ;;
    esac
  fi
  echo "=== $preset build"
  cmake --preset "$preset" "${ci_flags[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done
