#pragma once
// Expected report text for whole-program deck tests, written out literally.
#include <algorithm>
#include <string>
#include <vector>

#include "support/DeckRun.h"

namespace mlvtest {

// The program's banner box (31 columns wide, indented 24), each line ending in a new line.
inline std::string bannerBox() {
  const std::string indent(24, ' ');
  const std::string border = indent + std::string(31, '*') + "\n";
  const std::string empty = indent + "*" + std::string(29, ' ') + "*\n";
  return border + empty + indent + "*          Marlovent          *\n" + empty + indent +
         "*      For Compositional      *\n" + indent + "*   Phase Behavior Modeling   *\n" +
         empty + indent + "*        Version 2.02         *\n" + empty + border;
}

// A one-banner-line box: six fill characters, two blanks, the title, two blanks, six fill.
inline std::string bannerLine(const std::string& title, char fill) {
  return std::string(6, fill) + "  " + title + "  " + std::string(6, fill) + "\n";
}

// A one-line NOTE box; the banner drops the message's final period.
inline std::string noteLine(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return bannerLine("NOTE: " + text, '=');
}

// The start of every run with a file report: blank lines, the banner, blank lines.
inline std::string startOfRun() { return "\n\n" + bannerBox() + "\n\n"; }

// The end of a clean run (times masked by maskSeconds).
inline std::string normalEnd() {
  std::string text = "\n";
  text += bannerLine("Execution terminating normally", '=');
  text += "\n";
  text += bannerLine("Total execution time: # seconds", '=');
  return text += "\n";
}

// The end of a run with abnormalities.
inline std::string abnormalEnd(const std::string& reason, const std::string& counts) {
  std::string text = "\n";
  text += bannerLine(reason, '#');
  text += counts;
  text += "\n\n";
  text += bannerLine("Total execution time: # seconds", '=');
  return text += "\n";
}

// The execution times masked ("#"), so reports compare across runs.
inline std::string maskSeconds(const std::string& text) { return maskTimes(text); }

// The count lines of the report from its n-th (0-based) line equal to first; empty when there
// is none.
inline std::vector<std::string> block(const std::string& report, const std::string& first,
                                      int count, int n = 0) {
  const std::vector<std::string> all = lines(report);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == first && n-- == 0) {
      const std::size_t end = std::min(all.size(), i + static_cast<std::size_t>(count));
      return std::vector<std::string>(all.begin() + static_cast<long>(i),
                                      all.begin() + static_cast<long>(end));
    }
  return {};
}

}  // namespace mlvtest
