#pragma once
// The README of the source tree, whose examples and lists tests check against the program.
#include <string>

namespace mlvtest {

// The text of the first fenced block after the line "## <heading>"; empty when there is none.
std::string readmeBlockUnder(const std::string& heading);
// The text of the fenced block that holds the given text; empty when none does.
std::string readmeBlockWith(const std::string& text);

}  // namespace mlvtest
