#!/usr/bin/env bash
# Installs the Debian packages that building (with "tests": and testing; with "fuzz": fuzzing;
# with "report": only what a report folder's make_report.command runs) needs, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ make)
# zsh, gnuplot and pdflatex for the report folder's build script.
report=(zsh gnuplot-nox texlive-latex-base texlive-latex-recommended texlive-latex-extra
        cm-super)  # outline fonts: without them pdflatex makes bitmap fonts on first use
                   # and says so on standard error, which the report-build tests read
case "${1:-}" in
  tests)
    packages+=(libgtest-dev libbenchmark-dev "${report[@]}" poppler-utils
               clang libclang-rt-dev  # the sanitizer build and the fuzz target: clang++, its runtimes
               libopm-simulators-bin)  # OPM Flow, which loads the generated Eclipse tables
    ;;
  fuzz) packages=(cmake ninja-build clang libclang-rt-dev) ;;  # clang++ with libFuzzer
  report) packages=("${report[@]}") ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
