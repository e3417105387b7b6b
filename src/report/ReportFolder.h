#pragma once
// The report folder beside the report (beside the primary input when the report is no file of its
// own, Program::reportNamingOutputs): its name and place, the lazy opening of
// the gnuplot script and the LaTeX files with the fixed text they start with, the build script
// written at the end of the run, and the text functions every plot and LaTeX writer uses.
//
// The open files are the statics Program::plotScript, latexDocument, latexTables and
// latexFigures; the program frame closes them at the end of the run.
//
// Text from the input reaches gnuplot, LaTeX and the shell. gnuplot runs backquoted text as a
// command even inside double quotes, and LaTeX treats a backslash as a command, so the text
// functions escape those characters, and the build script quotes every name it writes.

#include <string>
#include <vector>

class OutFile;
class Writer;

// Opens "<folder>/<fileName>" beside the naming file, making the folder when needed; on failure
// a WARNING 'Could not open <kind> file "<path>".' that fails the run
// (Writer::writeOutputWarning) and a null slot.
void openReportFile(OutFile*& slot, const std::string& fileName, const std::string& kind,
                    Writer& writer);
// Once, while plotting is on: the script "gnuplot_file.plt" with its preamble.
void openGnuplotFile(Writer& writer);
// The preamble blocks, appended again when a setting changes while the script is open.
void writeGnuplotFonts();
void writeGnuplotLineTypes();
void writeGnuplotGrid();
// Once, while LaTeX is on: "format.tex" and "pdflatex_file.tex" written whole, "tables.tex" and
// "figures.tex" opened empty.
void openLaTeXFiles(Writer& writer);
// At the end of the run, when the plot script or the LaTeX document was opened.
void writeMakeReportScript(Writer& writer);

// The report folder's name: the naming file's stem, a blank and "Report" cased like the stem.
std::string reportFolderName();
// The same rule with another word ("Plots" for the copy of the single plot file).
std::string reportBaseName(const std::string& word);

// Cut before the last "&", then every "/" made "_".
std::string plotFileName(const std::string& text);
// For a gnuplot double-quoted string: `` and '' become a double quote; backslash, double quote
// and line ends are escaped; a backquote is written as an octal escape so gnuplot never runs it.
std::string gnuplotText(const std::string& text);
// For LaTeX text: $ % _ & # { } escaped; a backslash followed by "n" becomes ", "; any other
// backslash, ^ and ~ are printed as themselves; double quotes become `` or '', and a period
// after closing quotes moves in front of them.
std::string latexText(const std::string& text);
// A backslash before every occurrence of c.
void escapeChar(std::string& text, char c);
// The first "e-" becomes "\em", then the first "-" becomes "\m".
std::string latexNumber(const std::string& text);
// The text, "_" and how many times this exact text has been asked for in the run.
std::string uniqueName(const std::string& text);
// The opening of one part of a LaTeX table, down to its top rule: the first part, given its
// label, carries the caption; a later part, given an empty label, the caption marked "(cont.)".
// caption is LaTeX text already; layout is the tabular column specification; definitions (lines
// ending in a line feed) go just before the tabular.
std::string latexTablePartHead(const std::string& caption, const std::string& label,
                               const std::string& layout,
                               const std::string& definitions = std::string());
// One row of a LaTeX table: the cells separated by a tab, "&" and a blank, then a tab and
// "\\tabularnewline".
std::string latexTableRow(const std::vector<std::string>& cells);
