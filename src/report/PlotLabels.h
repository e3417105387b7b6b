#pragma once
// The pieces of a plot command and its figure line that every table's gnuplot form shares.

#include <string>

class AnyColumn;

// The column's first display name with " (unit)" as a gnuplot double-quoted string.
std::string gnuplotAxisLabel(const AnyColumn& column);
// The column's first keyword as a part of a figure file name: letters, digits and . + - _ only,
// every other character "-".
std::string plotKeywordPart(const AnyColumn& column);
// "[a:b]" as "[b:a]": gnuplot ignores "reverse" on an axis that is not autoscaled, so a depth
// axis with an explicit range gets that range high-to-low.
std::string reversedPlotRange(const std::string& range);
// The LaTeX caption of a figure: "<y> vs. <x> for <title>.", a name holding a comma followed by
// one more.
std::string figureCaption(const std::string& yName, const std::string& xName,
                          const std::string& title);
