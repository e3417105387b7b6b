#pragma once
// Where libFuzzer keeps what it finds. The fuzz target runs every input inside a scratch folder
// of its own, and a crash or a time-out ends the process there, before the target can move back
// or clean up. An artifact path relative to the current folder (libFuzzer's default "./" among
// them) would then put the crashing input into that scratch folder, where nobody looks for it.

#include <filesystem>
#include <string>
#include <vector>

// The command line with every artifact path made absolute from startFolder, the folder the
// fuzzer was started in: a relative -artifact_prefix or a relative, non-empty
// -exact_artifact_path is put under it, and a command line without -artifact_prefix gets one
// naming it. args[0] is left as it is.
std::vector<std::string> withAbsoluteArtifactPaths(const std::vector<std::string>& args,
                                                   const std::filesystem::path& startFolder);
