#!/usr/bin/env bash
# Builds the program and runs an example deck; the report is written beside the deck.
# The deck's path is taken from the folder the script is run in (or is absolute).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deck=${1:-$root/examples/volatile_oil.dat}
if [ ! -f "$deck" ]; then
  echo "No deck \"$deck\" (a path from $(pwd), or an absolute one)." >&2
  exit 1
fi
deckPath=$(cd "$(dirname "$deck")" && pwd)/$(basename "$deck")
out=${deck%.*}.out
cd "$root"
bash scripts/deps.sh
cmake --preset release -DMARLOVENT_TESTS=OFF -DMARLOVENT_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target marlovent
outName=$(basename "$deckPath")
./build/release/marlovent "$deckPath" "${outName%.*}.out"
echo "Report written to $out"
