#!/usr/bin/env bash
# Fuzzes a whole run of the program from a deck's bytes for the given number of seconds:
#   scripts/fuzz.sh SECONDS [more libFuzzer options, e.g. -jobs=4]
# Builds the instrumented target (preset fuzz, clang++), starts from the seed corpus and the
# inputs found before (build/fuzz/corpus), and writes any crashing, leaking or hanging input to
# build/fuzz/findings/ (with -jobs, the logs go to build/fuzz/fuzz-N.log). Exit status 0 when
# the time ran out without a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ ]]; then
  echo "Usage: scripts/fuzz.sh SECONDS [libFuzzer options]" >&2
  exit 2
fi
seconds=$1
shift
bash scripts/deps.sh tests
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target marlovent_fuzz
# From inside the build folder: libFuzzer writes the logs of its jobs into the current folder.
cd build/fuzz
mkdir -p corpus findings
# Standard input from /dev/null: a deck must never wait for a keyboard.
exec tests/fuzz/marlovent_fuzz corpus ../../tests/fuzz/corpus -dict=../../tests/fuzz/marlovent.dict \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix=findings/ -print_final_stats=1 "$@" </dev/null
