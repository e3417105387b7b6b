#include "report/PlotLabels.h"

#include <cctype>

#include "report/AnyColHead.h"
#include "report/AnyColumn.h"
#include "report/ReportFolder.h"

std::string gnuplotAxisLabel(const AnyColumn& column) {
  std::string label = column.heading->firstName();
  if (column.units && column.units->name() && *column.units->name())
    label += std::string(" (") + column.units->name() + ")";
  return "\"" + gnuplotText(label) + "\"";
}

std::string plotKeywordPart(const AnyColumn& column) {
  const char* keyword = column.heading->firstKeyword();
  std::string part = plotFileName(keyword ? keyword : "");
  // Keywords made from component names carry what the input allows in a word, and a figure name
  // reaches LaTeX and the shell: "%" would end a LaTeX line, "#" start a parameter.
  for (char& c : part)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' &&
        c != '_')
      c = '-';
  return part;
}

std::string reversedPlotRange(const std::string& range) {
  const std::size_t colon = range.find(':');
  if (range.size() < 3 || range.front() != '[' || range.back() != ']' ||
      colon == std::string::npos)
    return range;
  return "[" + range.substr(colon + 1, range.size() - colon - 2) + ":" +
         range.substr(1, colon - 1) + "]";
}

namespace {

std::string withCommaWhenItHasOne(const std::string& name) {
  return name.find(',') != std::string::npos ? name + "," : name;
}

}  // namespace

std::string figureCaption(const std::string& yName, const std::string& xName,
                          const std::string& title) {
  // The control space after "vs." is LaTeX of ours; only the names and title are escaped.
  return latexText(withCommaWhenItHasOne(yName)) + " vs.\\ " +
         latexText(withCommaWhenItHasOne(xName) + " for " + title + ".");
}
