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
# The report folder is the one whose build script this run wrote; its name follows the report's.
started=$(mktemp)
trap 'rm -f "$started"' EXIT
./build/release/marlovent "$deckPath" "${outName%.*}.out"
echo "Report written to $out"
script=$(find "$(dirname "$deckPath")" -mindepth 2 -maxdepth 2 -name make_report.command \
  -newer "$started" -print -quit)
if [ -n "$script" ]; then
  # The step printed below runs zsh, gnuplot and pdflatex: installed here, as the build's own
  # packages were, so that it works as printed.
  bash scripts/deps.sh report
  folder=$(dirname "$out")/$(basename "$(dirname "$script")")
  echo "Report folder written to $folder; to build its PDF (zsh, gnuplot and pdflatex):"
  echo "  zsh \"$folder/make_report.command\""
  if [ -f "$(dirname "$script")/pdflatex_file.tex" ]; then
    echo "The LaTeX report is a template: replace the placeholder chapters before its tables and figures."
  fi
fi
