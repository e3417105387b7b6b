#!/usr/bin/env bash
# Builds the program and runs an example deck; the report is written beside the deck.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release -DMARLOVENT_TESTS=OFF -DMARLOVENT_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target marlovent
deck=${1:-examples/volatile_oil.dat}
out=${deck%.*}.out
./build/release/marlovent "$deck" "$(basename "$out")"
echo "Report written to $out"
