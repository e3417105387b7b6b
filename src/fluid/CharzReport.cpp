// The reports of a completed characterisation: the text section of the standard output, the
// plots of its component table and its LaTeX tables, BIP table included.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "base/Program.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/EOS.h"
#include "fluid/Charzation.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"

namespace {

// Figures and tables of every characterisation are numbered in the order they are written.
int characterizationPlotNumber = 0;
// Counts only characterisations whose LaTeX tables were active, so it can differ from the plot
// number above.
int characterizationLaTeXNumber = 0;

// Upper bound on BIP columns per LaTeX table; writeBIPTable balances the groups, e.g. 12 columns
// (last 11) give 11/(11/5+1)+1 = 4 columns in each of 3 groups.
constexpr int bipColumnsPerGroup = 5;
// The text table: the blanks before the first column, a column (a blank and its dashes, over
// which the name stands), and the row's name field.
constexpr std::size_t bipLabelColumns = 11;
// Each text column is a blank plus nine dashes; a value of width 10 ends on the column's last
// dash, since the row's name field is 10 and the label field 11.
constexpr std::size_t bipColumns = 10;
constexpr std::size_t bipNameColumns = bipColumns - 1;
constexpr std::size_t bipRowNameColumns = 10;
// Rows of one LaTeX BIP part before the table is split, chosen by the paper size in the plot
// settings.
constexpr int rowsPerPageLetter = 44;
constexpr int rowsPerPageLegal = 60;
constexpr int rowsPerPageA4 = 48;

// Gives the word alone for an unnamed characterisation, otherwise the word and the quoted name,
// e.g. Characterization "C7".
std::string displayText(const char* word, const std::string& name) {
  return name.empty() ? std::string(word) : std::string(word) + " \"" + name + "\"";
}

// Five decimals, left-filled to the width and never cut: 0.05 gives "0.05000", padded with three
// fills to width 10.
std::string fixed5(double value, int width, char fill) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5f", unsignedZero(value, true, 5));
  std::string text(buffer);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), fill);
  return text;
}

}  // namespace

// Writes nothing on an inactive output; the title's rule of '=' matches its display width, not its
// byte count.
void Charzation::report(OutputSet& out) {
  if (!out.isActive()) return;
  const std::string title = displayText("Fluid Characterization", name);
  out.writeLines(&title, 1, 2, 0);
  const std::string rule(displayWidth(title), '=');
  out.writeLines(&rule, 1, 0, 1);

  if (basisName) {
    const std::string line = "Base Characterization: \"" + *basisName + "\"";
    out.writeLines(&line, 1, 1, 0);
  }

  // "Default" stands when no EOS is attached; the viscosity temperature appears only when
  // positive.
  std::vector<std::string> eosLines{"EOS: " + (eosHandle ? eosHandle->getName() : std::string("Default"))};
  if (viscosityTemperature.value > 0.0) {
    std::ostringstream text;
    text << "Viscosity Temperature: " << viscosityTemperature.shown();
    if (viscosityTemperature.unit) text << ' ' << viscosityTemperature.unit->name();
    eosLines.push_back(text.str());
  }
  out.writeLines(eosLines, 0, 1);

  if (count > 0) {
    const std::string heading = "Critical Properties:";
    out.writeLines(&heading, 1, 1, 1);
    componentTable.print(out, 2, 1, 0);
  }

  if (bips) {
    const std::string heading = "Binary Interaction Parameters:";
    out.writeLines(&heading, 1, 1, 0);
    // Each name centred over its column's dashes, the odd blank before it; a name wider than
    // them (one of wide characters: nine ASCII letters fill them) is cut to their width.
    std::string header;
    for (int j = 0; j < count; ++j) {
      const std::string name = cutToColumns(components[j].name.name(), bipNameColumns);
      // Blanks left after a name: for "C1", (9 - 2) / 2 = 3, so it is right-aligned in the first 7
      // of its 10 columns.
      const std::size_t spareAfter = (bipNameColumns - displayWidth(name)) / 2;
      header = padToColumns(header, bipLabelColumns + static_cast<std::size_t>(j) * bipColumns,
                            Alignment::left);
      appendPadded(header, name, bipColumns - spareAfter, Alignment::right);
    }
    out.writeLines(&header, 1, 1, 0);
    std::vector<std::string> lines;
    std::string ruleLine(bipLabelColumns, ' ');
    for (int j = 0; j < count; ++j) ruleLine += ' ' + std::string(bipColumns - 1, '-');
    lines.push_back(ruleLine);
    for (int i = 0; i < count; ++i) {
      std::string line = padToColumns(cutToColumns(components[i].name.name(), bipRowNameColumns),
                                      bipRowNameColumns, Alignment::left);
      for (int j = 0; j < count; ++j)
        line += j == i ? std::string("   0.0    ") : fixed5(bips[i][j], 10, ' ');
      lines.push_back(line);
    }
    out.writeLines(lines, 0, 0);
  }
  out.requestBlankLines(2);
}

void Charzation::writePlots(Writer& writer) {
  // Incremented on every call, so each plot of every characterisation gets the next number.
  ++characterizationPlotNumber;
  componentTable.writeGnuplot(displayText("EOS Fluid Characterization", name),
                              characterizationPlotNumber, writer);
}

void Charzation::writeLaTeX(Writer& writer) {
  // Without the LaTeX plot setting or without components nothing is opened or numbered.
  if (!plotSettings.latex || count <= 0) return;
  openLaTeXFiles(writer);
  OutputSet tables(Program::latexTables);
  if (!tables.isActive()) return;
  const int number = ++characterizationLaTeXNumber;
  const std::string display = displayText("Characterization", name);
  // The characterisation's own LaTeX switch splits the component table into program-chosen tables
  // (one caption or two, by their line count) and the rest, with the BIP table between them.
  if (latex) {
    if (componentTable.programLaTeXLineCount() <= 1)
      componentTable.writeProgramLaTeXLines("Essential Properties for " + display, "", number, writer);
    else
      componentTable.writeProgramLaTeXLines("Essential EOS Properties for " + display,
                                            "Essential Physical Properties for " + display, number,
                                            writer);
    if (bips) writeBIPTable(tables, "Binary Interaction Parameters for " + latexText(display));
    componentTable.writeLaTeXLines("Additional Properties for " + display, "", number, writer);
  } else {
    componentTable.writeLaTeXLines("Component Properties for " + display, "", number, writer);
  }
}

bool Charzation::writeBIPTable(OutputSet& out, const std::string& caption) const {
  const int n = count;
  // Reads only the lower triangle; false when there are no BIPs, fewer than two components, or
  // every entry below the diagonal is zero.
  if (!bips || n < 2) return false;
  int last = -1;
  for (int r = 0; r <= n - 2; ++r)
    for (int c = r + 1; c < n; ++c)
      if (bips[c][r] != 0.0) last = r;
  if (last < 0) return false;

  const int group = last / (last / bipColumnsPerGroup + 1) + 1;
  const int rowsPerPage = plotSettings.paper == PlotSettings::paperLetter  ? rowsPerPageLetter
                          : plotSettings.paper == PlotSettings::paperLegal ? rowsPerPageLegal
                                                                           : rowsPerPageA4;
  bool firstPart = true;
  // Each group of columns s..e-1 lists the rows below s, split into balanced parts: 100 rows at 44
  // per page give 99/(99/44+1)+1 = 34 rows per part.
  for (int s = 0; s <= last; s += group) {
    const int e = std::min(s + group, last + 1);
    const int N = n - s - 1;
    if (N <= 0) continue;
    const int partSize = (N - 1) / ((N - 1) / rowsPerPage + 1) + 1;
    for (int start = s + 1; start < n; start += partSize) {
      const int stop = std::min(start + partSize, n);
      std::vector<std::string> lines{"\\starttable"};
      // Only the first part carries the label and the full caption; later parts repeat it with
      // "(cont.)" and an empty list entry.
      if (firstPart) {
        lines.push_back("\\ContinuedFloat*");
        lines.push_back("\\caption{" + caption + "}");
        lines.push_back("\\label{" + uniqueName("tab:BIPS") + "}");
        firstPart = false;
      } else {
        lines.push_back("\\ContinuedFloat");
        lines.push_back("\\caption[]{" + caption + " (cont.)}");
      }
      lines.push_back("\\preptable");
      lines.push_back("\\def;{\\kern\\digitwidth}");
      lines.push_back("\\begin{tabular}{l" + std::string(static_cast<std::size_t>(e - s), 'c') + "}");
      lines.push_back("\\toprule");
      std::string heading;
      for (int j = s; j < e; ++j)
        heading += "\t& \\textbf{;" + latexText(components[j].name.name()) + "}";
      lines.push_back(heading + "\t\\tabularnewline");
      lines.push_back("\\midrule");
      for (int i = start; i < stop; ++i) {
        std::string row = "\\textbf{" + latexText(components[i].name.name()) + "}";
        for (int j = s; j < e; ++j)
          row += j < i ? "\t& " + latexNumber(fixed5(bips[i][j], 8, ';')) : std::string("\t&");
        row += "\t\\tabularnewline";
        lines.push_back(row);
      }
      lines.push_back("\\bottomrule");
      lines.push_back("\\end{tabular}");
      lines.push_back("\\stoptable");
      lines.push_back("");
      for (const std::string& line : lines) out.writeLine(line);
    }
  }
  return true;
}
