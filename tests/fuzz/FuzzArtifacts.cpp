/*
 * Rewrites a libFuzzer command line so that artifact paths no longer depend on the current folder.
 * Each argument after the first that is an -artifact_prefix flag, or a non-empty
 * -exact_artifact_path flag, has its relative value placed under startFolder. Every other argument
 * passes through unchanged. If no prefix flag appeared, one naming startFolder is inserted right
 * after the program name.
 */
#include "FuzzArtifacts.h"

#include <string_view>

namespace {

constexpr std::string_view prefixFlag = "-artifact_prefix=";
constexpr std::string_view exactPathFlag = "-exact_artifact_path=";

bool startsWith(const std::string& text, std::string_view start) {
  return text.compare(0, start.size(), start) == 0;
}

// libFuzzer puts the prefix in front of the artifact's name as text, so a prefix that names a
// folder ends in a slash and must keep it.
std::string absolute(const std::string& path, const std::filesystem::path& startFolder) {
  if (!path.empty() && path.front() == '/') return path;
  std::string start = startFolder.string();
  // One slash joins folder and path, so "/work/run" and "/work/run/" with "findings/" both give
  // "/work/run/findings/"; an empty path gives "/work/run/".
  if (start.empty() || start.back() != '/') start += '/';
  return start + path;
}

}  // namespace

std::vector<std::string> withAbsoluteArtifactPaths(const std::vector<std::string>& args,
                                                   const std::filesystem::path& startFolder) {
  std::vector<std::string> out;
  bool prefixGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Index 0 is the program name, which is kept even if it looks like a flag.
    if (i > 0 && startsWith(arg, prefixFlag)) {
      prefixGiven = true;
      out.push_back(std::string(prefixFlag) +
                    absolute(arg.substr(prefixFlag.size()), startFolder));
    } else if (i > 0 && startsWith(arg, exactPathFlag) && arg.size() > exactPathFlag.size()) {
      out.push_back(std::string(exactPathFlag) +
                    absolute(arg.substr(exactPathFlag.size()), startFolder));
    } else {
      out.push_back(arg);
    }
  }
  // The prefix goes at index 1 so that the program name stays first.
  if (!prefixGiven && !out.empty())
    out.insert(out.begin() + 1, std::string(prefixFlag) + absolute("", startFolder));
  return out;
}
