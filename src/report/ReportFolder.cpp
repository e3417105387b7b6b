/*
 * Lays out the report folder beside the run's outputs and fills it. openReportFile opens each file
 * there, openGnuplotFile starts the gnuplot script with terminal, font, line type and grid
 * settings, and openLaTeXFiles writes the format file and the document skeleton.
 * writeMakeReportScript is installed into Program at start-up and writes the zsh script that
 * builds the PDFs. The file also holds the helpers that escape text for gnuplot, LaTeX and the
 * shell. Shared state lives in plotSettings, in Program's file slots and in two file-level flags
 * set when the script opens, so openGnuplotFile must run before writeMakeReportScript for those
 * flags to describe the script.
 */
#include "report/ReportFolder.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "base/File.h"
#include "base/Program.h"
#include "base/Writer.h"
#include "report/PlotSettings.h"

namespace {

// A copy that cannot be made after this many other names is given up: the script must end.
constexpr int copyAttempts = 99;
// The word the folder's name is derived from by reportBaseName; it is also registered so that no
// report takes that name.
constexpr const char* folderWord = "Report";

// The plot file layout is fixed when the script opens; a later GROUP cannot change where the
// plots already written went.
int openedGroupMode = -1;
// Set by openGnuplotFile when the Figures folder was made; the build script then opens that
// folder.
bool figuresFolderMade = false;

// A run without an input file has no folder of its own: the folder then goes where the run
// started writing reports.
File reportHome() {
  // Taken on the first call only, so a later change of directory does not move the home; it is
  // empty when the current path cannot be read.
  static const std::string firstDirectory = [] {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
  }();
  File home = Program::outputsNamedAfter();
  if (home.workingDirectory.empty()) home.workingDirectory = firstDirectory;
  return home;
}

// Safe inside single quotes for any shell: no character of the text is special there but the
// single quote itself, which is closed, escaped and reopened.
std::string shellQuoted(const std::string& text) {
  // Example: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again; for example, replacing '' with a double quote in a''b gives a"b.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Program::plotScript is null until openGnuplotFile opens it, and stays null when that fails.
bool scriptIsOpen() { return Program::plotScript && Program::plotScript->isOpen(); }

void writeScriptBlock(const std::vector<std::string>& lines) {
  // Without an open script nothing is written, so the font, line type and grid writers do nothing
  // when plotting has not started.
  if (!scriptIsOpen()) return;
  OutputSet out(Program::plotScript);
  out.writeLines(lines, 1, 1);
}

std::string formatText(int paper) {
  std::string documentClass = "\\documentclass[oneside,a4paper,11pt]{book}\n";
  std::string margins =
      "\\usepackage[left=27.5mm, top=25mm, right=22.5mm, bottom=20mm]{geometry}\n";
  // A4 with millimetre margins is the default, and any paper value other than letter or legal gets
  // it; letter and legal share the same inch margins.
  if (paper == PlotSettings::paperLetter || paper == PlotSettings::paperLegal) {
    documentClass = paper == PlotSettings::paperLetter
                        ? "\\documentclass[oneside,letterpaper,11pt]{book}\n"
                        : "\\documentclass[oneside,legalpaper,11pt]{book}\n";
    margins = "\\usepackage[left=1.125in, top=1in, right=0.875in, bottom=0.75in]{geometry}\n";
  }
  // Besides the packages, this defines the macros the other writers emit: \newfig for figure
  // lines, \starttable and \stoptable, and \newtabpage and \newfigpage, which clear the page and
  // put the next float on a float page until \stoptable or \stopfigure restores [hp]. It also
  // defines \preptable, which makes ';' active and defines \m and \em for latexNumber.
  return "\\pdfminorversion=7\n"
         "\\let\\mypdf\\pdfximage\n"
         "\\def\\pdfximage{\\immediate\\mypdf}\n" +
         documentClass + margins +
         "\\usepackage[hidelinks]{hyperref}\n"
         "\\usepackage{graphicx}\n"
         "\\usepackage{booktabs}\n"
         "\\usepackage{caption}\n"
         "\\usepackage{titlesec}\n"
         "\\usepackage{tocloft}\n"
         "\\usepackage{indentfirst}\n"
         "\\usepackage{hyphenat}\n"
         "\\usepackage{blindtext}\n"
         "\\pagestyle{plain}\n"
         "\\titleformat{\\chapter}{\\normalfont\\Huge\\bfseries}{\\thechapter.}{0.5em}{}\n"
         "\\titleformat{\\section}{\\normalfont\\Large\\bfseries}{\\thesection.}{0.5em}{}\n"
         "\\titleformat{\\subsection}{\\normalfont\\large\\bfseries}{\\thesubsection.}{0.5em}{}\n"
         "\\counterwithout{figure}{chapter}\n"
         "\\counterwithout{table}{chapter}\n"
         "\\renewcommand{\\cftchapaftersnum}{.}\n"
         "\\renewcommand{\\cftsecaftersnum}{.}\n"
         "\\renewcommand{\\cftsubsecaftersnum}{.}\n"
         "\\renewcommand{\\cftfigaftersnum}{.}\n"
         "\\renewcommand{\\cfttabaftersnum}{.}\n"
         "\\setlength{\\cfttabnumwidth}{2.8em}\n"
         "\\setlength{\\cftfignumwidth}{2.8em}\n"
         "\\cftsetpnumwidth{2.3em}\n"
         "\\cftsetrmarg{2.8em plus1fil}\n"
         "\\makeatletter\n"
         "\\setlength{\\@fpsep}{15pt plus 0.33fil}\n"
         "\\makeatother\n"
         "\\setlength{\\abovecaptionskip}{6pt}\n"
         "\\newcommand{\\startfloat}[2]{\\begin{#1}[#2]}\n"
         "\\newcommand{\\starttable}{\\startfloat{table}{hp}}\n"
         "\\newcommand{\\stoptable}{\n"
         "    \\end{table}\n"
         "    \\renewcommand{\\starttable}{\\startfloat{table}{hp}}\n"
         "}\n"
         "\\newcommand{\\newtabpage}{\n"
         "    \\clearpage\n"
         "    \\renewcommand{\\starttable}{\\startfloat{table}{p}}\n"
         "}\n"
         "\\newcommand{\\startfigure}{\\startfloat{figure}{hp}}\n"
         "\\newcommand{\\stopfigure}{\n"
         "    \\end{figure}\n"
         "    \\renewcommand{\\startfigure}{\\startfloat{figure}{hp}}\n"
         "}\n"
         "\\newcommand{\\newfigpage}{\n"
         "    \\clearpage\n"
         "    \\renewcommand{\\startfigure}{\\startfloat{figure}{p}}\n"
         "}\n"
         "\\newcommand{\\newfig}[2]{\n"
         "    \\startfigure\n"
         "    \\centering\n"
         "    \\includegraphics{#1.pdf}\n"
         "    \\caption{#2}\n"
         "    \\label{fig:#1}\n"
         "    \\stopfigure\n"
         "}\n"
         "\\newdimen\\digitwidth\\setbox0=\\hbox{\\rm0}\\digitwidth=\\wd0\n"
         "\\newdimen\\minuswidth\\setbox0=\\hbox{$-$}\\minuswidth=\\wd0\n"
         "\\newcommand{\\preptable}{\n"
         "    \\centering\n"
         "    \\def\\m{\\kern\\digitwidth\\kern-\\minuswidth$-$}\n"
         "    \\def\\em{e$-$}\n"
         "    \\catcode`;=\\active\n"
         "}\n"
         "\\pdfsuppresswarningpagegroup=1\n"
         "\\extrafloats{1000}\n"
         "\\maxdeadcycles=2000\n"
         "\n";
}

// Reads format.tex through \input{format}, so that file must sit in the same folder; the title
// carries Program::name.
std::string documentHead() {
  return "\\input{format}\n"
         "\n"
         "\\title{\\Huge\\bf " +
         Program::name +
         "-Generated \\LaTeX \\\\ Report Template}\n"
         "%\\date{} % Activate to display a given date or no date\n"
         "\n"
         "\\begin{document}\n"
         "\\hypersetup{pageanchor=false}\n"
         "\\begin{titlepage}\n"
         "\\maketitle\n"
         "\\end{titlepage}\n"
         "\\hypersetup{pageanchor=true}\n"
         "\n"
         "\\frontmatter\n"
         "\n"
         "\\tableofcontents\n"
         "\n"
         "\\cleardoublepage\n"
         "\\phantomsection\n"
         "\\addcontentsline{toc}{chapter}{\\listtablename}\n"
         "\\listoftables\n"
         "\n"
         "\\cleardoublepage\n"
         "\\phantomsection\n"
         "\\addcontentsline{toc}{chapter}{\\listfigurename}\n"
         "\\listoffigures\n"
         "\n"
         "\\mainmatter\n"
         "\n";
}

// Placeholder chapters of filler text. tables.tex and figures.tex are pulled in by \input near the
// end, so both must be complete when pdflatex runs.
const char* const documentSkeleton =
    "\\chapter{Executive Summary}\n"
    "\\blindtext\\par\\blindtext\n"
    "\\chapter{Introduction}\n"
    "\\blindtext\\par\\blindtext\n"
    "\\section{A New Section}\n"
    "\\blindtext\n"
    "\\chapter{A New Chapter}\n"
    "\\blindtext\n"
    "\\section{A New Section}\n"
    "\\blindtext\n"
    "\\subsection{A new sub-section}\n"
    "\\blindtext\n"
    "\\subsubsection{A new sub-sub-section}\n"
    "\\blindtext\n"
    "\\paragraph{A new paragraph.}\n"
    "\\blindtext\n"
    "\\subparagraph{A new sub-paragraph.}\n"
    "\\blindtext\\par\\blindtext\\par\n"
    "\\chapter{Conclusions}\n"
    "\\blindtext\\par\\blindtext\n"
    "\n"
    "\\backmatter\n"
    "\n"
    "\\chapter{Acknowledgements}\n"
    "\\blindtext\n"
    "\\chapter{Nomenclature}\n"
    "\\chapter{References}\n"
    "\\chapter{Tables}\n"
    "\\input{tables}\n"
    "\\chapter{Figures}\n"
    "\\input{figures}\n"
    "\\end{document}\n";

// Opens the PDF or folder with the desktop's opener when there is a desktop to show it on;
// otherwise says where it is. target is already quoted for the shell and never begins with "-".
std::string openLines(const std::string& target, const std::string& message) {
  // The two display variables are joined, so either one being non-empty counts as a desktop, and
  // xdg-open must also be found on the path.
  return "if [ -n \"$DISPLAY$WAYLAND_DISPLAY\" ] && command -v xdg-open >/dev/null 2>&1; then\n"
         "\txdg-open " + target + "\n"
         "else\n"
         "\techo " + message + "\n"
         "fi\n";
}

// The same joint is used for every name derived from the outputs' name here, both in
// reportBaseName and in the sibling registrations, so the two agree.
constexpr char folderJoint = ' ';

// The files the run writes into the report folder, with what names them in messages.
constexpr const char* plotScriptName = "gnuplot_file.plt";
constexpr const char* formatName = "format.tex";
constexpr const char* documentName = "pdflatex_file.tex";
constexpr const char* tablesName = "tables.tex";
constexpr const char* figuresName = "figures.tex";
constexpr const char* scriptName = "make_report.command";

// A report named like its folder would be moved onto the folder at the end of the run, and a
// standard output that is one of its files would have that file moved onto it.
bool registerReportFolder() {
  // The folder itself is registered first with an empty file name, then each file it will hold.
  Program::registerReportSibling({folderWord, folderJoint, "report folder", ""});
  for (const auto& [file, what] : {std::pair{plotScriptName, "plotting file"},
                                   {formatName, "LaTeX file"},
                                   {documentName, "LaTeX file"},
                                   {tablesName, "LaTeX file"},
                                   {figuresName, "LaTeX file"},
                                   {scriptName, "script file"}})
    Program::registerReportSibling({folderWord, folderJoint, what, file});
  return true;
}

// Runs the registration during dynamic initialization of this file's globals; the value itself is
// never read.
const bool folderNamesTaken = registerReportFolder();

void installScriptWriter() { Program::writeMakeReportScript = &::writeMakeReportScript; }

// Same pattern: Program's hook points at writeMakeReportScript once this file's globals are
// initialized, so Program can build the script without naming this file.
const bool scriptWriterInstalled = (installScriptWriter(), true);

}  // namespace

// The outputs' name joined to word through derivedName; used for the folder and for the name of
// the copied PDF.
std::string reportBaseName(const std::string& word) {
  return Program::outputsNamedAfter().derivedName(word, folderJoint);
}

std::string reportFolderName() { return reportBaseName(folderWord); }

void openReportFile(OutFile*& slot, const std::string& fileName, const std::string& kind,
                    Writer& writer) {
  // Cleared first so that every early return leaves the caller with a null slot, which the callers
  // test.
  slot = nullptr;
  const File home = reportHome();
  // The relative path below is resolved against the home's working directory, so that directory is
  // entered first.
  home.enterWorkingDirectory();
  const std::string folder = reportFolderName();
  const std::string relative = folder + "/" + fileName;
  // Beside its name, as the report is: a run that stops, or another run into the same folder,
  // never leaves a file there that is partly written or partly another run's.
  auto file = std::make_unique<OutFile>();
  std::string folderNotMade;
  // A first failure is taken to mean the folder is missing. The folder is made and the open tried
  // once more on a fresh OutFile, and the reason the folder could not be made, if any, is kept for
  // the warning.
  if (!file->openBeside(relative, home)) {
    home.makeDirectory(home.directory + folder, &folderNotMade);
    file = std::make_unique<OutFile>();
    file->openBeside(relative, home);
  }
  if (!file->isOpen()) {
    // The folder's files go together: one that cannot be made holds the others back, as one
    // that cannot be written in full does. Said first, since the warning may end the run.
    Program::reportFolderFileNotWritten();
    std::vector<std::string> lines{"Could not open " + kind + " file \"" + file->path + "\"."};
    // The folder's error is preferred to the file's, since the file cannot open without its
    // folder.
    const std::string& why = folderNotMade.empty() ? file->whyNotOpened() : folderNotMade;
    if (!why.empty()) lines.push_back(why);
    writer.writeOutputWarning(lines);
    return;
  }
  // Folders made through the file later (the figures) land inside the report folder.
  file->rebaseOnOwnDirectory();
  // Ownership passes to the slot; the caller then frees the file or leaves it with Program.
  slot = file.release();
}

void openGnuplotFile(Writer& writer) {
  // Nothing happens when plotting is off or a script is already open, so the script is opened at
  // most once.
  if (!plotSettings.plotting || Program::plotScript) return;
  openReportFile(Program::plotScript, plotScriptName, "plotting", writer);
  if (!Program::plotScript) return;

  plotSettings.figurePrefix.clear();
  figuresFolderMade = false;
  // Figures get a folder of their own only when LaTeX is on or plots are grouped. In all-in-one
  // mode, or when the folder cannot be made, the prefix stays empty and figures go beside the
  // script.
  if ((plotSettings.latex || plotSettings.groupMode != PlotSettings::groupAll) &&
      Program::plotScript->makeDirectory("Figures")) {
    plotSettings.figurePrefix = "Figures/";
    figuresFolderMade = true;
  }

  std::ostringstream terminal;
  // Example: font Arial and factor 1.5 give: set terminal pdfcairo size 6in,4in linewidth 2.0 font
  // "Arial,8" fontscale 1.5.
  terminal << "set terminal pdfcairo size 6in,4in linewidth 2.0 font \""
           << gnuplotText(plotSettings.font) << ",8\" fontscale " << plotSettings.fontFactor;
  OutputSet out(Program::plotScript);
  out.writeLines({"#!/usr/local/bin/gnuplot", terminal.str()}, 0, 1);
  writeGnuplotFonts();
  writeGnuplotLineTypes();
  writeGnuplotGrid();
  out.writeLines({"set format \"%h\""}, 1, 1);
  // In all-in-one mode the single output file is set here; the other modes set it per table or per
  // plot later.
  if (plotSettings.groupMode == PlotSettings::groupAll) {
    if (plotSettings.latex)
      plotSettings.groupMode = PlotSettings::groupExperiment;  // every figure needs its own file
    else
      out.writeLines({"set output \"all_plots.pdf\""}, 1, 1);
  }
  // Kept apart from plotSettings, which later commands may change, so the build script knows
  // whether all_plots.pdf was really written.
  openedGroupMode = plotSettings.groupMode;
}

void writeGnuplotFonts() {
  const std::string font = gnuplotText(plotSettings.font);
  // Titles are bold at 10 points, labels bold at 8, and tics and key at 6; noenhanced keeps ^ and
  // _ in titles and labels literal.
  writeScriptBlock({"set title font \"" + font + ":Bold,10\" noenhanced",
                    "set xlabel font \"" + font + ":Bold,8\" noenhanced",
                    "set ylabel font \"" + font + ":Bold,8\" noenhanced",
                    "set tics out nomirror font \"" + font + ",6\"",
                    "set key outside right center spacing 1.25 font \"" + font + ",6\""});
}

void writeGnuplotLineTypes() {
  // Four line types; in black, types 1 and 4 are dashed while 2 and 3 are solid, and the point
  // types match the colour set.
  if (plotSettings.color)
    writeScriptBlock({"set linetype 1 linewidth 2 pointtype 7",
                      "set linetype 2 linewidth 2 pointtype 5",
                      "set linetype 3 linewidth 2 pointtype 6",
                      "set linetype 4 linewidth 2 pointtype 4"});
  else
    writeScriptBlock({"set linetype 1 linewidth 2 pointtype 7 linecolor black dashtype (8,4)",
                      "set linetype 2 linewidth 2 pointtype 5 linecolor black",
                      "set linetype 3 linewidth 2 pointtype 6 linecolor black",
                      "set linetype 4 linewidth 2 pointtype 4 linecolor black dashtype (8,4)"});
}

void writeGnuplotGrid() {
  // One line is written either way, so a later call replaces an earlier grid setting.
  writeScriptBlock({plotSettings.grid ? "set grid linetype -1 linewidth 0.5 linecolor \"gray\""
                                      : "unset grid"});
}

void openLaTeXFiles(Writer& writer) {
  // Runs once, and only when LaTeX is on.
  if (!plotSettings.latex || Program::latexDocument) return;
  OutFile* format = nullptr;
  openReportFile(format, formatName, "LaTeX", writer);
  // format.tex is owned here and finished at once, while the document, tables and figures files
  // stay open in Program's slots.
  std::unique_ptr<OutFile> formatFile(format);
  openReportFile(Program::latexDocument, documentName, "LaTeX", writer);
  // Tables and figures files that are already open are kept as they are.
  if (!Program::latexTables) openReportFile(Program::latexTables, tablesName, "LaTeX", writer);
  if (!Program::latexFigures)
    openReportFile(Program::latexFigures, figuresName, "LaTeX", writer);

  if (formatFile) {
    *formatFile << formatText(plotSettings.paper);
    // A format file that cannot be finished is discarded and the folder marked unwritten before
    // the fatal error, which may end the run; placeAtEnd is called whether or not finishing
    // succeeded.
    if (!formatFile->finish()) {
      formatFile->discardBeside();
      Program::reportFolderFileNotWritten();
      writer.writeFatalError({"Could not write file \"" + formatFile->fullPath() + "\"."});
    }
    Program::placeAtEnd(*formatFile, "LaTeX file", formatFile->fullPath(), true);
  }
  // The head inputs format.tex and the skeleton inputs tables.tex and figures.tex, which ties the
  // four files together.
  if (Program::latexDocument) {
    *Program::latexDocument << documentHead();
    *Program::latexDocument << documentSkeleton;
  }
}

void writeMakeReportScript(Writer& writer) {
  // There is nothing to build without a plot script or a LaTeX document.
  if (!Program::plotScript && !Program::latexDocument) return;
  OutFile* opened = nullptr;
  openReportFile(opened, scriptName, "script", writer);
  if (!opened) return;
  std::unique_ptr<OutFile> script(opened);

  // Run as "zsh make_report.command" from inside the folder, $0 has no folder part to go to.
  // A hard limit below the wanted number of open files is no error of the build.
  *script << "#!/bin/zsh\n"
             "case $0 in */*) cd \"${0%/*}\" || exit 1 ;; esac\n"
             "ulimit -S -n 2048 2>/dev/null\n";
  script->enterWorkingDirectory();
  // The file may still sit under its temporary name beside its final one, so chmod goes to
  // whichever name exists now; mode 0755 makes it executable.
  const std::string& made = script->writesBeside() ? script->temporaryName() : script->name;
  if (::chmod(made.c_str(), 0755) != 0)
    writer.writeError({"Failure of chmod on file \"" + script->workingDirectory + "/" +
                       script->name + "\""});

  std::string text;
  // Every plot's "show title" makes gnuplot echo the title on standard error: those lines, and
  // the blank lines around them, are no message of a build that works.
  if (Program::plotScript)
    text += "{ gnuplot 'gnuplot_file.plt' 2>&1 1>&3 | grep -v -e '^\ttitle is ' -e '^$' 1>&2; } "
            "3>&1\n";
  std::string pdf, word;
  if (Program::latexDocument) {
    // Without shell escape a LaTeX file can never start a program.
    text += "pdflatex -no-shell-escape 'pdflatex_file.tex'\n"
            "pdflatex -no-shell-escape 'pdflatex_file.tex'\n";
    pdf = "pdflatex_file.pdf";
    word = "Report";
  } else if (openedGroupMode == PlotSettings::groupAll) {
    pdf = "all_plots.pdf";
    word = "Plots";
  }
  if (!word.empty()) {
    const std::string copyName = reportBaseName(word);
    const std::string quotedPdf = shellQuoted(pdf);
    // Example: with copy name R, the copy goes to R.pdf, then R 1.pdf, R 2.pdf and so on while cp
    // fails, giving up once ver passes copyAttempts; $? in the while test is cp's status. The
    // source PDF is removed only after a copy has succeeded.
    text += "if [ ! -f " + quotedPdf + " ]; then\n"
            "\techo File " + pdf + " does not exist. Script exiting.\n"
            "\texit 1\n"
            "fi\n"
            "ver=0\n"
            "file=" + shellQuoted(copyName + ".pdf") + "\n"
            "cp -- " + quotedPdf + " \"$file\"\n"
            "while [ $? -ne 0 ]; do\n"
            "\tver=$((ver+1))\n"
            "\tif [ $ver -gt " + std::to_string(copyAttempts) + " ]; then\n"
            "\t\techo Could not copy " + pdf + ". Script exiting.\n"
            "\t\texit 1\n"
            "\tfi\n"
            "\tfile=" + shellQuoted(copyName) + "\" $ver.pdf\"\n"
            "\tcp -- " + quotedPdf + " \"$file\"\n"
            "done\n"
            "rm " + quotedPdf + "\n" +
            openLines("\"$PWD/$file\"", "\"The PDF is $PWD/$file\"");
  } else if (Program::plotScript) {
    // With no single PDF, the script opens the Figures folder when it was made, and otherwise the
    // report folder itself.
    text += figuresFolderMade ? openLines("'Figures'", "\"The plots are in $PWD/Figures\"")
                              : openLines("\"$PWD\"", "\"The plots are in $PWD\"");
  }
  *script << text;
  // Called by the shut-down, where nothing may throw any more.
  Program::finishFolderFile(*script, "script file");
}

std::string plotFileName(const std::string& text) {
  // rfind gives npos when there is no '&', and min then keeps the whole text. For example, "A/B&x"
  // gives "A_B".
  std::string name = text.substr(0, std::min(text.rfind('&'), text.size()));
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

std::string gnuplotText(const std::string& text) {
  std::string quoteMarks = text;
  // LaTeX-style `` and '' become plain double quotes first, so the escaping below covers them too;
  // ``x'' ends up as \"x\".
  replaceAll(quoteMarks, "``", "\"");
  replaceAll(quoteMarks, "''", "\"");
  std::string escaped;
  for (char c : quoteMarks) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '"': escaped += "\\\""; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '`': escaped += "\\140"; break;  // gnuplot substitutes backquotes before it parses
      default: escaped += c;
    }
  }
  return escaped;
}

void escapeChar(std::string& text, char c) {
  // The search resumes two characters on, past the inserted backslash and the character itself;
  // for example, 5%a% becomes 5\%a\%.
  for (std::size_t at = text.find(c); at != std::string::npos; at = text.find(c, at + 2))
    text.insert(at, 1, '\\');
}

std::string latexText(const std::string& text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        // A backslash followed by the letter n becomes ", ", so a line break written into a name
        // reads as a comma in LaTeX.
        if (i + 1 < text.size() && text[i + 1] == 'n') {
          escaped += ", ";
          ++i;
        } else {
          escaped += "\\textbackslash{}";
        }
        break;
      case '$': case '%': case '_': case '&': case '#': case '{': case '}':
        escaped += '\\';
        escaped += c;
        break;
      case '^': escaped += "\\textasciicircum{}"; break;
      case '~': escaped += "\\textasciitilde{}"; break;
      default: escaped += c;
    }
  }
  std::string quoted;
  // Straight double quotes become `` at the start of the text or after a space, and '' anywhere
  // else.
  for (char c : escaped) {
    if (c == '"')
      quoted += quoted.empty() || quoted.back() == ' ' ? "``" : "''";
    else
      quoted += c;
  }
  // A period right after a closing quote moves inside it: ''. becomes .'', and then any '. becomes
  // .'.
  replaceAll(quoted, "''.", ".''");
  replaceAll(quoted, "'.", ".'");
  return quoted;
}

std::string latexNumber(const std::string& text) {
  std::string number = text;
  // Only the first e- and then the first remaining minus are replaced; for example, -1.5e-03
  // becomes \m1.5\em03, whose macros \preptable defines so that minus signs line up with digits.
  if (const std::size_t at = number.find("e-"); at != std::string::npos)
    number.replace(at, 2, "\\em");
  if (const std::size_t at = number.find('-'); at != std::string::npos)
    number.replace(at, 1, "\\m");
  return number;
}

std::string latexTablePartHead(const std::string& caption, const std::string& label,
                               const std::string& layout, const std::string& definitions) {
  std::string head = "\\starttable\n";
  // A labelled part carries the full caption and the label. Any other part is a continuation whose
  // empty short caption keeps it out of the list of tables, with (cont.) after the caption.
  if (!label.empty())
    head += "\\ContinuedFloat*\n\\caption{" + caption + "}\n\\label{" + label + "}\n";
  else
    head += "\\ContinuedFloat\n\\caption[]{" + caption + " (cont.)}\n";
  // \preptable makes ';' active, and only then can \def; give it a digit's width, so these two
  // must stay in this order.
  return head + "\\preptable\n\\def;{\\kern\\digitwidth}\n" + definitions +
         "\\begin{tabular}{" + layout + "}\n\\toprule";
}

std::string latexTableRow(const std::vector<std::string>& cells) {
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Example: cells a and b give a, tab, & b, tab, \tabularnewline; no cells give the line end
    // alone.
    if (i > 0) row += "\t& ";
    row += cells[i];
  }
  return row + "\t\\tabularnewline";
}

std::string uniqueName(const std::string& text) {
  // Every request for the same text is counted over the whole run, so the first gets _1 and the
  // next _2; the set is never cleared.
  static std::multiset<std::string> asked;
  asked.insert(text);
  return text + "_" + std::to_string(asked.count(text));
}
