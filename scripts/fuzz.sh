#!/usr/bin/env bash
# Fuzzes a whole run of the program from a deck's bytes for the given number of seconds:
#   scripts/fuzz.sh [--jobs N] [--dir FOLDER] SECONDS [more libFuzzer options]
# Builds the instrumented target (preset fuzz, clang++; the packages it needs are installed only
# when missing), starts from the seed corpus tests/fuzz/corpus and the inputs found before
# (FOLDER/corpus), and writes any crashing, leaking or hanging input to FOLDER/findings/.
# FOLDER is build/fuzz unless --dir names another.
#   --jobs N   N fuzzing processes, each logging to FOLDER/fuzz-<k>.log when N > 1, and N compile
#              jobs for the build (without it: one fuzzing process, every core for the build).
# MARLOVENT_FUZZ_TARGET=path fuzzes a target built before instead of building one.
# Exit status 0 when the time ran out without a finding.
set -euo pipefail
usage() {
  echo "Usage: scripts/fuzz.sh [--jobs N] [--dir FOLDER] SECONDS [libFuzzer options]" >&2
  exit 2
}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=""
folder="$root/build/fuzz"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --jobs) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage; jobs=$2; shift 2 ;;
    --dir) [[ $# -ge 2 && -n "$2" ]] || usage; folder=$2; shift 2 ;;
    *) break ;;
  esac
done
[[ $# -ge 1 && "$1" =~ ^[0-9]+$ ]] || usage
seconds=$1
shift

target=${MARLOVENT_FUZZ_TARGET:-}
if [[ -z "$target" ]]; then
  bash "$root/scripts/deps.sh" fuzz
  (cd "$root" && cmake --preset fuzz >/dev/null &&
     cmake --build --preset fuzz -j "${jobs:-$(nproc)}" --target marlovent_fuzz)
  target="$root/build/fuzz/tests/fuzz/marlovent_fuzz"
fi
target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")

mkdir -p "$folder/corpus" "$folder/findings"
folder=$(cd "$folder" && pwd)
parallel=()
if [[ -n "$jobs" && "$jobs" -gt 1 ]]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi
# libFuzzer writes the logs of its jobs into the current folder. Every path is absolute: the
# target runs each input in a scratch folder of its own, where a crash or a hang ends the
# process. Standard input from /dev/null: a deck must never wait for a keyboard.
cd "$folder"
exec "$target" "$folder/corpus" "$root/tests/fuzz/corpus" -dict="$root/tests/fuzz/marlovent.dict" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$folder/findings/" -print_final_stats=1 "${parallel[@]}" "$@" </dev/null
