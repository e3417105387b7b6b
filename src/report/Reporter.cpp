/*
 * Reads and carries out the PLOT& command with its block, the LATEX command and the three CLEAR
 * commands, and keeps every result in the shared plotSettings rather than in the Reporter. Each
 * command's readArguments fills its own small data struct, and only execute copies that data into
 * plotSettings. The sub-keywords of GROUP&, SCAL& and LATEX write straight into their owner
 * command's data, which the owner's execute then applies. Colour, grid and font changes rewrite
 * the matching gnuplot block only when the value really changes, and the paper size and whole-run
 * grouping stay fixed once their file is open. The NOTE writers echo the resulting state on
 * standard output only.
 */
#include "report/Reporter.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "base/Program.h"
#include "base/Writer.h"
#include "input/Reader.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"

namespace {

// The switch read after PLOT&. It becomes plotSettings.plotting at execute.
struct Plot_Data {
  bool on = true;
};
struct Plot_Color_Data {
  bool value = true;
};
// Holds the inverse of colour: MONO& ON is stored here as true and turns plotSettings.color off.
struct Plot_Mono_Data {
  bool value = true;
};
struct Plot_Grid_Data {
  bool value = true;
};
// Starts at the default font, and readArguments sets it again on every read.
struct Plot_Font_Data {
  std::string font = PlotSettings::defaultFont;
};
struct Plot_Factor_Data {
  double factor = 1.0;
};
// One of the PlotSettings group constants, filled through owner->data by the ALL&, EXP& or IND&
// sub-keyword.
struct Plot_Group_Data {
  std::int32_t mode = PlotSettings::groupAll;
};
struct Plot_Scale_Data {
  std::int32_t scale = PlotSettings::scaleAutomatic;
};
// paper is preloaded from plotSettings on each read, so a LATEX that names no paper carries the
// current one.
struct LaTeX_Data {
  std::int32_t paper = PlotSettings::paperA4;
  bool on = true;
  // A LATEX without a paper keeps the paper an earlier LATEX chose.
  bool paperGiven = false;
};
// These carry no data. The GROUP&, SCAL& and LATEX sub-keywords write into their owner's data
// instead, and the three CLEAR commands take no arguments.
struct Plot_Group_All_Data {};
struct Plot_Group_Exp_Data {};
struct Plot_Group_Ind_Data {};
struct Plot_Scale_Auto_Data {};
struct Plot_Scale_Phys_Data {};
struct LaTeX_A4_Data {};
struct LaTeX_Letter_Data {};
struct LaTeX_Legal_Data {};
struct ClearTables_Data {};
struct ClearFigures_Data {};
struct ClearPage_Data {};

using PlotCmd = UserCmd<Reporter, Plot_Data>;
using GroupCmd = UserCmd<PlotCmd, Plot_Group_Data>;
using ScaleCmd = UserCmd<PlotCmd, Plot_Scale_Data>;
using LaTeXCmd = UserCmd<Reporter, LaTeX_Data>;

// FONT DEFAULT may be typed in any case.
bool sameWordIgnoringCase(const std::string& a, const std::string& b) {
  // Texts of different lengths never match. Otherwise the bytes are compared after toupper, cast
  // through unsigned char so that bytes above 127 are valid toupper input.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A null file, which is what a file that was never opened or failed to open leaves in its slot,
// makes this a no-op, so callers need not check.
void writeIntoOpenFile(OutFile* file, const std::string& line) {
  if (!file) return;
  OutputSet out(file);
  out.writeLine(line);
}

}  // namespace

Reporter::~Reporter() = default;

// Looks only in this class's table and returns its result unchanged.
CmdKey* Reporter::findKeyword(const std::string& word) { return ensureKeywordRegistry().find(word); }

KeywordRegistry<CmdKey>& Reporter::ensureKeywordRegistry() {
  // The table is created on the first call and never deleted. It therefore exists whenever it is
  // first reached, whatever the static initialization order, and stays valid during static
  // destruction.
  static KeywordRegistry<CmdKey>* table = new KeywordRegistry<CmdKey>();
  return *table;
}

void reportPlotSettings(Writer& writer) {
  // Nothing is built when standard output is not active.
  if (!writer.outputOnly.isActive()) return;
  const PlotSettings& s = plotSettings;
  std::vector<std::string> lines;
  if (!s.plotting) {
    lines.emplace_back("Plotting Off.");
  } else {
    // Indexed by groupMode. A mode outside 0 to 2 prints as All instead of reading past the array.
    static const char* const groups[] = {"All", "Experiment", "Individual"};
    std::ostringstream factor;
    // The stream's default format prints 1.5 as "1.5" rather than with trailing zeros.
    factor << s.fontFactor;
    const std::string indent(8, ' ');
    lines.push_back(s.color ? "Plotting On (Color)." : "Plotting On (Monochrome).");
    lines.push_back(indent + "Font:    \"" + s.font + "\"");
    lines.push_back(indent + "Factor:   " + factor.str());
    lines.push_back(indent + "Grid:     " + (s.grid ? "On" : "Off"));
    lines.push_back(indent + "Group:    " +
                    (s.groupMode >= 0 && s.groupMode <= 2 ? groups[s.groupMode] : groups[0]));
    // Only the value 1 prints as Physical, and every other value prints as Automatic.
    lines.push_back(indent + "X-Scale:  " + (s.xScale == 1 ? "Physical" : "Automatic"));
    lines.push_back(indent + "Y-Scale:  " + (s.yScale == 1 ? "Physical" : "Automatic"));
  }
  writer.outputOnly.writeNote(lines, Writer::boxWidth);
}

void reportLaTeXSettings(Writer& writer) {
  if (!writer.outputOnly.isActive()) return;
  std::string line = "LaTeX Off";
  if (plotSettings.latex) {
    // Any paper other than legal or letter prints as A4.
    if (plotSettings.paper == PlotSettings::paperLegal)
      line = "LaTeX On (Legal)";
    else if (plotSettings.paper == PlotSettings::paperLetter)
      line = "LaTeX On (Letter)";
    else
      line = "LaTeX On (A4)";
  }
  writer.outputOnly.writeNote(&line, 1, Writer::boxWidth);
}

// ---- PLOT and its block ------------------------------------------------------------------------

template <>
void UserCmd<Reporter, Plot_Data>::readArguments(Reader& reader, std::string& word) {
  // Reset before reading, so a PLOT& with no switch turns plotting on, whatever an earlier PLOT&
  // read.
  data.on = true;
  readSwitch(reader, word, data.on);
  // The block is read whatever the switch says; a word that is no sub-keyword ends it.
  readBlock(reader, word, false);
}

template <>
void UserCmd<Reporter, Plot_Data>::reset(Writer& writer) {
  Command::reset(writer);
  plotSettings.resetPlotFields();
}

template <>
void UserCmd<Reporter, Plot_Data>::execute(Writer& writer) {
  // plotting is set before the base execute, and the NOTE is written after it, so the NOTE shows
  // the state left by both.
  plotSettings.plotting = data.on;
  Command::execute(writer);
  reportPlotSettings(writer);
}

template <>
void UserCmd<PlotCmd, Plot_Color_Data>::readArguments(Reader& reader, std::string& word) {
  readSwitch(reader, word, data.value);
}

template <>
void UserCmd<PlotCmd, Plot_Color_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Repeating the current colour setting writes nothing. A real change re-emits the line-type
  // block of the gnuplot preamble.
  if (plotSettings.color == data.value) return;
  plotSettings.color = data.value;
  writeGnuplotLineTypes();
}

template <>
void UserCmd<PlotCmd, Plot_Mono_Data>::readArguments(Reader& reader, std::string& word) {
  readSwitch(reader, word, data.value);
}

template <>
void UserCmd<PlotCmd, Plot_Mono_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // MONO& is the negated colour switch with the same no-change shortcut. For example, with color
  // true, MONO& ON stores false and writes a line-type block, while MONO& OFF writes nothing.
  if (plotSettings.color == !data.value) return;
  plotSettings.color = !data.value;
  writeGnuplotLineTypes();
}

template <>
void UserCmd<PlotCmd, Plot_Grid_Data>::readArguments(Reader& reader, std::string& word) {
  readSwitch(reader, word, data.value);
}

template <>
void UserCmd<PlotCmd, Plot_Grid_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // An unchanged grid setting writes nothing. A change re-emits the grid block.
  if (plotSettings.grid == data.value) return;
  plotSettings.grid = data.value;
  writeGnuplotGrid();
}

template <>
void UserCmd<PlotCmd, Plot_Font_Data>::readArguments(Reader& reader, std::string&) {
  // Keeps this read on the FONT line, and the earlier budget returns when keywordLineOnly is
  // destroyed.
  LineBudget keywordLineOnly(reader, 0);
  std::string text;
  // A missing or empty argument, or DEFAULT in any case, selects PlotSettings::defaultFont. For
  // example, FONT default and a bare FONT both give the default, while FONT "X" gives X.
  if (reader.readString(text) > 0 && !text.empty() && !sameWordIgnoringCase(text, "DEFAULT"))
    data.font = text;
  else
    data.font = PlotSettings::defaultFont;
}

template <>
void UserCmd<PlotCmd, Plot_Font_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Fonts that keywordCompare finds equal count as unchanged, and no new font block is written.
  if (keywordCompare(data.font, plotSettings.font) == 0) return;
  plotSettings.font = data.font;
  writeGnuplotFonts();
}

template <>
void UserCmd<PlotCmd, Plot_Factor_Data>::readArguments(Reader& reader, std::string&) {
  LineBudget keywordLineOnly(reader, 0);
  // Put back to 1.0 before each read, and readReal is given the range 0 to 2.
  data.factor = 1.0;
  reader.readReal(data.factor, 0.0, 2.0);
}

template <>
void UserCmd<PlotCmd, Plot_Factor_Data>::execute(Writer& writer) {
  Command::execute(writer);
  plotSettings.fontFactor = data.factor;  // reaches the script only when it opens
}

template <>
void UserCmd<PlotCmd, Plot_Group_Data>::readArguments(Reader& reader, std::string& word) {
  // A GROUP& with no sub-keyword keeps this value and so means ALL&.
  data.mode = PlotSettings::groupAll;
  readSubKeyword(reader, word);
}

template <>
void UserCmd<PlotCmd, Plot_Group_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // An open script has either sent every plot into one file from its start or none.
  plotSettings.groupMode = data.mode == PlotSettings::groupAll && Program::plotScript
                               ? PlotSettings::groupExperiment
                               : data.mode;
}

template <>
void UserCmd<GroupCmd, Plot_Group_All_Data>::readArguments(Reader&, std::string&) {
  // Writes only into the owning GROUP& command's data, and that command's execute applies it.
  owner->data.mode = PlotSettings::groupAll;
}

template <>
void UserCmd<GroupCmd, Plot_Group_Exp_Data>::readArguments(Reader&, std::string&) {
  owner->data.mode = PlotSettings::groupExperiment;
}

template <>
void UserCmd<GroupCmd, Plot_Group_Ind_Data>::readArguments(Reader&, std::string&) {
  // IND&, NO& and OFF all select individual grouping.
  owner->data.mode = PlotSettings::groupIndividual;
}

template <>
void UserCmd<PlotCmd, Plot_Scale_Data>::readArguments(Reader& reader, std::string& word) {
  // A SCAL& with no sub-keyword means automatic.
  data.scale = PlotSettings::scaleAutomatic;
  readSubKeyword(reader, word);
}

template <>
void UserCmd<PlotCmd, Plot_Scale_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // The first letter of the command's keyword picks the axes. For example, Y-SCALE changes only
  // yScale, X-SCALE only xScale, and SCALE (first letter S) or an empty keyword changes both.
  const char axis =
      keyword.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(keyword[0])));
  if (axis != 'Y') plotSettings.xScale = data.scale;
  if (axis != 'X') plotSettings.yScale = data.scale;
}

template <>
void UserCmd<ScaleCmd, Plot_Scale_Auto_Data>::readArguments(Reader&, std::string&) {
  owner->data.scale = PlotSettings::scaleAutomatic;
}

template <>
void UserCmd<ScaleCmd, Plot_Scale_Phys_Data>::readArguments(Reader&, std::string&) {
  owner->data.scale = PlotSettings::scalePhysical;
}

// ---- LATEX -------------------------------------------------------------------------------------

template <>
void UserCmd<Reporter, LaTeX_Data>::readArguments(Reader& reader, std::string& word) {
  // Every LATEX starts on, with the paper already in force and paperGiven false, so only an A4&,
  // LET& or LEG& sub-keyword can change the paper.
  data.on = true;
  data.paper = plotSettings.paper;
  data.paperGiven = false;
  readSwitch(reader, word, data.on);
  readSubKeyword(reader, word);
}

template <>
void UserCmd<Reporter, LaTeX_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // The on/off switch applies at any time, even after the LaTeX document has opened.
  plotSettings.latex = data.on;
  // The document's preamble is written when it opens: its paper cannot change after that.
  if (data.paperGiven && !Program::latexDocument) plotSettings.paper = data.paper;
  reportLaTeXSettings(writer);
}

template <>
void UserCmd<LaTeXCmd, LaTeX_A4_Data>::readArguments(Reader&, std::string&) {
  // paperGiven tells execute that this LATEX named a paper of its own.
  owner->data.paper = PlotSettings::paperA4;
  owner->data.paperGiven = true;
}

template <>
void UserCmd<LaTeXCmd, LaTeX_Letter_Data>::readArguments(Reader&, std::string&) {
  owner->data.paper = PlotSettings::paperLetter;
  owner->data.paperGiven = true;
}

template <>
void UserCmd<LaTeXCmd, LaTeX_Legal_Data>::readArguments(Reader&, std::string&) {
  owner->data.paper = PlotSettings::paperLegal;
  owner->data.paperGiven = true;
}

// ---- new pages of tables and figures -----------------------------------------------------------

template <>
void UserCmd<Reporter, ClearTables_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<Reporter, ClearTables_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Nothing is written while LaTeX is off, nor when tables.tex is not open.
  if (plotSettings.latex) writeIntoOpenFile(Program::latexTables, "\\newtabpage");
}

template <>
void UserCmd<Reporter, ClearFigures_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<Reporter, ClearFigures_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Nothing is written while LaTeX is off, nor when figures.tex is not open.
  if (plotSettings.latex) writeIntoOpenFile(Program::latexFigures, "\\newfigpage");
}

template <>
void UserCmd<Reporter, ClearPage_Data>::readArguments(Reader&, std::string&) {}

template <>
void UserCmd<Reporter, ClearPage_Data>::execute(Writer& writer) {
  Command::execute(writer);
  // Both the tables file and the figures file get a page break, each only if it is open.
  if (!plotSettings.latex) return;
  writeIntoOpenFile(Program::latexTables, "\\newtabpage");
  writeIntoOpenFile(Program::latexFigures, "\\newfigpage");
}

namespace {

// Null-terminated lists of the forms each keyword answers to.
const char* const plotForms[] = {"PLOT&", nullptr};
const char* const latexForms[] = {"LATEX", nullptr};
const char* const clearTablesForms[] = {"CLEARTAB&", "CLRTAB&", nullptr};
const char* const clearFiguresForms[] = {"CLEARFIG&", "CLRFIG&", nullptr};
const char* const clearPageForms[] = {"CLEARPAG&", "CLRPAG&", nullptr};
const char* const colorForms[] = {"COLOR", nullptr};
const char* const monoForms[] = {"MONO&", nullptr};
const char* const gridForms[] = {"GRID&", nullptr};
const char* const fontForms[] = {"FONT", "FONTS", nullptr};
const char* const factorForms[] = {"FONTSCAL&", "FONTFACT&", "FACT&", nullptr};
const char* const groupForms[] = {"GROUP&", nullptr};
const char* const scaleForms[] = {"SCAL&", "X-SCAL&", "Y-SCAL&", nullptr};
const char* const allForms[] = {"ALL&", nullptr};
const char* const experimentForms[] = {"EXP&", nullptr};
const char* const individualForms[] = {"IND&", "NO&", "OFF", nullptr};
const char* const automaticForms[] = {"AUTO&", nullptr};
const char* const physicalForms[] = {"PHYS&", nullptr};
const char* const a4Forms[] = {"A4&", nullptr};
const char* const letterForms[] = {"LET&", nullptr};
const char* const legalForms[] = {"LEG&", nullptr};

// One key object per keyword. The first template argument is the command whose data its
// readArguments uses: Reporter for the top-level commands, PlotCmd for the PLOT& sub-keywords, and
// GroupCmd, ScaleCmd and LaTeXCmd for the words inside GROUP&, SCAL& and LATEX.
UserKey<Reporter, Plot_Data> plotKey(plotForms);
UserKey<Reporter, LaTeX_Data> latexKey(latexForms);
UserKey<Reporter, ClearTables_Data> clearTablesKey(clearTablesForms);
UserKey<Reporter, ClearFigures_Data> clearFiguresKey(clearFiguresForms);
UserKey<Reporter, ClearPage_Data> clearPageKey(clearPageForms);
UserKey<PlotCmd, Plot_Color_Data> colorKey(colorForms);
UserKey<PlotCmd, Plot_Mono_Data> monoKey(monoForms);
UserKey<PlotCmd, Plot_Grid_Data> gridKey(gridForms);
UserKey<PlotCmd, Plot_Font_Data> fontKey(fontForms);
UserKey<PlotCmd, Plot_Factor_Data> factorKey(factorForms);
UserKey<PlotCmd, Plot_Group_Data> groupKey(groupForms);
UserKey<PlotCmd, Plot_Scale_Data> scaleKey(scaleForms);
UserKey<GroupCmd, Plot_Group_All_Data> allKey(allForms);
UserKey<GroupCmd, Plot_Group_Exp_Data> experimentKey(experimentForms);
UserKey<GroupCmd, Plot_Group_Ind_Data> individualKey(individualForms);
UserKey<ScaleCmd, Plot_Scale_Auto_Data> automaticKey(automaticForms);
UserKey<ScaleCmd, Plot_Scale_Phys_Data> physicalKey(physicalForms);
UserKey<LaTeXCmd, LaTeX_A4_Data> a4Key(a4Forms);
UserKey<LaTeXCmd, LaTeX_Letter_Data> letterKey(letterForms);
UserKey<LaTeXCmd, LaTeX_Legal_Data> legalKey(legalForms);

}  // namespace
