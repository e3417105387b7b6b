// The PLOT, LATEX and clear commands: what they read, the settings they leave, the notes they
// write, and the script blocks and LaTeX lines they append to open report files.
#include <gtest/gtest.h>

#include <string>

#include "ReportFolderFixture.h"
#include "TableFixture.h"
#include "report/Reporter.h"

using namespace reporttest;

namespace {

// Every command test reads through this owner, which clears immediate before any command is read;
// CommandRun then resets and executes the read commands as separate calls.
struct ReportOwner : Reporter {
  ReportOwner() { immediate = false; }
};

// Reads the commands, then resets and executes them as an evaluation does.
struct CommandRun {
  // Clearing the report again after readCommands leaves report() with only what the evaluation
  // writes, while anything the reading wrote to the console stays in messages(), where the font
  // scale test looks for its warning.
  explicit CommandRun(const std::string& deck) : input(deck) {
    input.consoleText.str("");  // the reader's note on its input
    input.outputText.str("");
    owner.readCommands(*input.reader);
    input.outputText.str("");  // boxes of the reading stay on the console
    evaluate();
  }
  // Reset comes before execute so each evaluation starts from the defaults, as the reset test
  // shows; calling this again runs a second evaluation whose notes add to the same report.
  void evaluate() {
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }
  // Returns the whole report buffer since its last clearing, so two evaluations give two sets of
  // notes.
  std::string report() const { return input.outputText.str(); }

  TextInput input;
  ReportOwner owner;
};

// Frames the first text as a note heading and appends rest unchanged; note("LaTeX Off") gives a
// newline, the framed line and a closing newline, with nothing after.
std::string note(const std::string& first, const std::string& rest = "") {
  return "\n======  NOTE: " + first + "  ======\n" + rest;
}

// The settings lines a bare PLOT notes under its heading: Arial, factor 1, grid on, all groups and
// automatic scales on both axes, each value starting at a fixed column.
const std::string defaultSettings =
    "        Font:    \"Arial\"\n"
    "        Factor:   1\n"
    "        Grid:     On\n"
    "        Group:    All\n"
    "        X-Scale:  Automatic\n"
    "        Y-Scale:  Automatic\n";

// PLOT with no block and no END still completes as a command and switches the global plotting
// setting on.
TEST(ReporterCommands, BarePlotNotesTheDefaults) {
  ReportRun files;
  CommandRun run("PLOT\n");
  EXPECT_EQ(run.report(), note("Plotting On (Color)", defaultSettings));
  EXPECT_TRUE(plotSettings.plotting);
}

// The block's settings are kept even though only the off line is noted, and Y-SCALE stays
// automatic since only X-SCALE was given.
TEST(ReporterCommands, PlotOffAppliesItsBlockAndNotesOnlyThatPlottingIsOff) {
  ReportRun files;
  CommandRun run("PLOT OFF\n MONO\n FONT \"Courier New\"\n GROUP IND\n X-SCALE PHYS\nEND\n");
  EXPECT_EQ(run.report(), note("Plotting Off"));
  EXPECT_FALSE(plotSettings.plotting);
  EXPECT_FALSE(plotSettings.color);
  EXPECT_EQ(plotSettings.font, "Courier New");
  EXPECT_EQ(plotSettings.groupMode, PlotSettings::groupIndividual);
  EXPECT_EQ(plotSettings.xScale, PlotSettings::scalePhysical);
  EXPECT_EQ(plotSettings.yScale, PlotSettings::scaleAutomatic);
}

// A factor of 3 is kept at 2: the report notes 2, plotSettings holds 2.0, and the warning goes to
// the console rather than the report.
TEST(ReporterCommands, FontScaleAboveTwoIsClampedWithAWarning) {
  ReportRun files;
  CommandRun run("PLOT\n FONTSCALE 3\nEND\n");
  EXPECT_NE(run.report().find("        Factor:   2\n"), std::string::npos) << run.report();
  EXPECT_NE(run.input.messages().find("WARNING"), std::string::npos) << run.input.messages();
  EXPECT_NE(run.input.messages().find("Input value too large"), std::string::npos) << run.input.messages();
  EXPECT_EQ(plotSettings.fontFactor, 2.0);
}

// Each case runs with its own ReportRun and CommandRun and must leave the console empty; MONO OFF
// means color and COLOR OFF monochrome, a bare FONT, FACT, GROUP or SCALE goes back to its
// default, and the last case shows a bare SCALE undoing an earlier SCALE PHYS.
TEST(ReporterCommands, SubKeywordsSetTheirSettings) {
  struct Case {
    const char* block;
    std::string expectedLines;
  };
  const Case cases[] = {
      {"MONO OFF", "Plotting On (Color)"},
      {"COLOR OFF", "Plotting On (Monochrome)"},
      {"GRID NO", "        Grid:     Off\n"},
      {"FONT", "        Font:    \"Arial\"\n"},
      {"FONT default", "        Font:    \"Arial\"\n"},
      {"FONT Helvetica", "        Font:    \"Helvetica\"\n"},
      {"FONTFACTOR 1.25", "        Factor:   1.25\n"},
      {"FACT", "        Factor:   1\n"},
      {"GROUP", "        Group:    All\n"},
      {"GROUP EXP", "        Group:    Experiment\n"},
      {"GROUP OFF", "        Group:    Individual\n"},
      {"X-SCALE PHYS", "        X-Scale:  Physical\n        Y-Scale:  Automatic\n"},
      {"Y-SCALE PHYS", "        X-Scale:  Automatic\n        Y-Scale:  Physical\n"},
      {"SCALE PHYS", "        X-Scale:  Physical\n        Y-Scale:  Physical\n"},
      {"SCALE PHYS\n SCALE", "        X-Scale:  Automatic\n        Y-Scale:  Automatic\n"},
  };
  for (const Case& c : cases) {
    ReportRun files;
    CommandRun run(std::string("PLOT\n ") + c.block + "\nEND\n");
    EXPECT_NE(run.report().find(c.expectedLines), std::string::npos) << c.block << run.report();
    EXPECT_EQ(run.input.messages(), "") << c.block;
  }
}

// A word that is no PLOT sub-keyword ends the block and is read again by the enclosing level.
TEST(ReporterCommands, PlotBlockEndsAtTheFirstForeignWord) {
  // LATEX closes the PLOT block and runs as a command of its own, so its note follows the whole
  // plot note in the report.
  ReportRun files;
  CommandRun run("PLOT\n GRID OFF\nLATEX\n");
  EXPECT_EQ(run.report(), note("Plotting On (Color)",
                               "        Font:    \"Arial\"\n"
                               "        Factor:   1\n"
                               "        Grid:     Off\n"
                               "        Group:    All\n"
                               "        X-Scale:  Automatic\n"
                               "        Y-Scale:  Automatic\n") +
                              note("LaTeX On (A4)"));
}

// Each evaluation starts with plotting off and the plot settings at their defaults; LaTeX and
// the paper stay.
TEST(ReporterCommands, PlotResetRestoresEverythingButTheLaTeXChoice) {
  ReportRun files;
  CommandRun run("LATEX LEGAL\nPLOT\n MONO\nEND\n");
  // This extra reset shows what a later evaluation starts from: plotting off and color back on,
  // while LaTeX on and the LEGAL paper remain.
  run.owner.resetCommands(run.input.writer);
  EXPECT_FALSE(plotSettings.plotting);
  EXPECT_TRUE(plotSettings.color);
  EXPECT_TRUE(plotSettings.latex);
  EXPECT_EQ(plotSettings.paper, PlotSettings::paperLegal);
}

TEST(ReporterCommands, SettingChangesRewriteTheOpenScriptsBlocks) {
  ReportRun files;
  plotSettings.plotting = true;
  openGnuplotFile(files.writer);
  // The preamble length is taken before any command runs, so added holds only what the two PLOT
  // blocks appended to the open script.
  const std::size_t preamble = ReportRun::written(*Program::plotScript).size();
  CommandRun run("PLOT\n FONT arial\n GROUP ALL\nEND\nPLOT\n FONT Courier\n MONO\n GRID\nEND\n");
  EXPECT_NE(run.report().find("        Group:    Experiment\n"), std::string::npos);
  const std::string added = ReportRun::written(*Program::plotScript).substr(preamble);
  // FONT arial matches the font in force and GRID the grid: only the font and line types change.
  EXPECT_EQ(added,
            "\n"
            "set title font \"Courier:Bold,10\" noenhanced\n"
            "set xlabel font \"Courier:Bold,8\" noenhanced\n"
            "set ylabel font \"Courier:Bold,8\" noenhanced\n"
            "set tics out nomirror font \"Courier,6\"\n"
            "set key outside right center spacing 1.25 font \"Courier,6\"\n"
            "\n"
            "set linetype 1 linewidth 2 pointtype 7 linecolor black dashtype (8,4)\n"
            "set linetype 2 linewidth 2 pointtype 5 linecolor black\n"
            "set linetype 3 linewidth 2 pointtype 6 linecolor black\n"
            "set linetype 4 linewidth 2 pointtype 4 linecolor black dashtype (8,4)\n");
}

// Each case starts fresh, so A4 is the paper of a bare LATEX unless an earlier command in the same
// deck chose another.
TEST(ReporterCommands, LaTeXNotesTheSwitchAndThePaper) {
  struct Case {
    const char* deck;
    std::string report;
  };
  const Case cases[] = {
      {"LATEX\n", note("LaTeX On (A4)")},
      {"LATEX ON LETTER\n", note("LaTeX On (Letter)")},
      {"LATEX OFF\n", note("LaTeX Off")},
      // A bare LATEX keeps the paper chosen before it.
      {"LATEX LEGAL\nLATEX\n", note("LaTeX On (Legal)") + note("LaTeX On (Legal)")},
      {"LATEX LEGAL\nLATEX A4\n", note("LaTeX On (Legal)") + note("LaTeX On (A4)")},
  };
  for (const Case& c : cases) {
    ReportRun files;
    CommandRun run(c.deck);
    EXPECT_EQ(run.report(), c.report) << c.deck;
  }
}

// With LaTeX on and its files opened before the commands are read, LATEX LEGAL is noted with A4
// and leaves the paper at A4.
TEST(ReporterCommands, PaperIsFrozenOnceTheDocumentIsOpen) {
  ReportRun files;
  plotSettings.latex = true;
  openLaTeXFiles(files.writer);
  CommandRun run("LATEX LEGAL\n");
  EXPECT_EQ(run.report(), note("LaTeX On (A4)"));
  EXPECT_EQ(plotSettings.paper, PlotSettings::paperA4);
}

TEST(ReporterCommands, ClearCommandsStartNewPagesOnlyInOpenFiles) {
  {
    ReportRun files;
    // Without open LaTeX files the clear commands create no tables file and report nothing.
    CommandRun run("LATEX\nCLEARTAB\nCLRFIG\nCLEARPAGE\n");  // nothing open yet
    EXPECT_EQ(Program::latexTables, nullptr);
    EXPECT_EQ(run.input.messages(), "");
  }
  ReportRun files;
  plotSettings.latex = true;
  openLaTeXFiles(files.writer);
  // With the files open, tables.tex and figures.tex each end up with two page breaks from this
  // deck.
  CommandRun run("CLEARTAB\nCLRFIG\nCLEARPAGE\nLATEX OFF\nCLRPAG\n");
  files.finish();
  EXPECT_EQ(files.read("tables.tex"), "\\newtabpage\n\\newtabpage\n");
  EXPECT_EQ(files.read("figures.tex"), "\\newfigpage\n\\newfigpage\n");
}

// In the silent passes of a regression the settings change but nothing is noted.
TEST(ReporterCommands, SilentPassesNoteNothing) {
  ReportRun files;
  TextInput input("PLOT\nLATEX LETTER\n");
  ReportOwner owner;
  owner.readCommands(*input.reader);
  // CommandRun would evaluate before the output level could be lowered, so the steps are written
  // out here: reading runs at the normal level and its output is dropped, and only the evaluation
  // runs silent.
  input.outputText.str("");
  input.output.threshold = 3;  // as in a regression pass
  input.output.level = 0;
  owner.resetCommands(input.writer);
  owner.executeCommands(input.writer);
  EXPECT_EQ(input.outputText.str(), "");
  EXPECT_TRUE(plotSettings.plotting);
  EXPECT_EQ(plotSettings.paper, PlotSettings::paperLetter);
}

}  // namespace
