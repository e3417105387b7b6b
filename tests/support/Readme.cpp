/*
 * Reads the README one folder above the test source folder and takes fenced blocks out of it:
 * either the first block after a level-two heading, or the block that encloses a given text. Each
 * call reads the file again, and any heading, text or fence that is not found gives an empty
 * string.
 */
#include "support/Readme.h"

#include <fstream>
#include <sstream>

#include "support/DeckRun.h"

namespace mlvtest {

namespace {

std::string readmeText() {
  std::ifstream file(testSourceDir() / ".." / "README.md");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

const std::string fence = "```\n";

}  // namespace

std::string readmeBlockUnder(const std::string& heading) {
  const std::string readme = readmeText();
  const std::size_t section = readme.find("\n## " + heading + "\n");
  if (section == std::string::npos) return {};
  const std::size_t open = readme.find(fence, section);
  if (open == std::string::npos) return {};
  const std::size_t close = readme.find("```", open + fence.size());
  if (close == std::string::npos) return {};
  // The text starts after the opening fence's newline and stops before the closing backticks, so
  // it keeps the block's last newline.
  return readme.substr(open + fence.size(), close - open - fence.size());
}

std::string readmeBlockWith(const std::string& text) {
  const std::string readme = readmeText();
  const std::size_t at = readme.find(text);
  if (at == std::string::npos) return {};
  const std::size_t open = readme.rfind(fence, at), close = readme.find("```", at);
  if (open == std::string::npos || close == std::string::npos) return {};
  return readme.substr(open + fence.size(), close - open - fence.size());
}

}  // namespace mlvtest
