#pragma once
// Runs marlovent with its standard output (and optionally its standard input) on a
// pseudo-terminal, for the paths that depend on whether a stream is a terminal.
#include <filesystem>
#include <string>
#include <vector>

#include "support/DeckRun.h"

namespace mlvtest {

// Whether this system can make pseudo-terminals (some containers cannot).
bool terminalAvailable();

// typed: what is typed at the terminal; an end-of-input (Ctrl-D) follows it. With
// stdinFile set, standard input is that file of the folder instead of the terminal.
// out: what the terminal showed (carriage returns removed); err: the standard error stream.
RunResult runOnTerminal(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        const std::string& typed, const std::string& stdinFile = "");

}  // namespace mlvtest
