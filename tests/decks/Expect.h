#pragma once
// Expected report text for whole-program deck tests, written out literally.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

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

// The start of every run with a file report: blank lines, the banner, blank lines.
inline std::string startOfRun() { return "\n\n" + bannerBox() + "\n\n"; }

// The end of a clean run (times masked by maskSeconds).
inline std::string normalEnd() {
  return "\n" + bannerLine("Execution terminating normally", '=') + "\n" +
         bannerLine("Total execution time: # seconds", '=') + "\n";
}

// The end of a run with abnormalities.
inline std::string abnormalEnd(const std::string& reason, const std::string& counts) {
  return "\n" + bannerLine(reason, '#') + counts + "\n\n" +
         bannerLine("Total execution time: # seconds", '=') + "\n";
}

// Masks the seconds of the execution-time texts, with or without their final period.
inline std::string maskSeconds(const std::string& text) {
  std::string masked;
  std::size_t from = 0;
  while (true) {
    std::size_t total = text.find("Total execution time: ", from);
    std::size_t sofar = text.find("Execution time so far: ", from);
    std::size_t at = std::min(total, sofar);
    if (at == std::string::npos) break;
    std::size_t digits = text.find(": ", at) + 2;
    std::size_t end = digits;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
      ++end;
    masked += text.substr(from, digits - from);
    if (end > digits && text.compare(end, 8, " seconds") == 0) masked += "#";
    else masked += text.substr(digits, end - digits);
    from = end;
  }
  return masked + text.substr(from);
}

}  // namespace mlvtest
