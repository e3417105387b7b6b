// Standard conditions and the gauge zero in whole runs, the missing-unit error and the error for a
// word that is no unit of its column.
#include <gtest/gtest.h>

#include <string>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

// The report between the reading note and the end of the run, for the given notes.
std::string cleanRun(const std::vector<std::string>& notes) {
  std::string text = startOfRun() + noteLine("Now reading file \"deck.dat\"");
  for (const std::string& note : notes) text.append("\n").append(noteLine(note));
  return text + normalEnd();
}

// The STP note is part of the report only; the conditions show in the units they were given
// in, and a part left out keeps its default.
TEST(UnitsDeck, StandardConditionsNoteShowsTheGivenUnits) {
  struct Case {
    const char* deck;
    const char* shown;
  };
  const Case cases[] = {
      {"STP 15 C 1 bar\n", "15 C and 1 bar"},
      {"STP 1 bar 15 C\n", "15 C and 1 bar"},
      {"STP 1 bar\n", "60 F and 1 bar"},
      {"STP 288.15 K\n", "288.15 K and 1 atm"},
      {"STP\n", "60 F and 1 atm"},
      // Non-positive parts fall back silently.
      {"STP 0 K -3 bar\n", "60 F and 1 atm"},
      // A second temperature replaces the first; the pressure may stand on the next line.
      {"STP 10 C 20 C\n 14.7 psia\n", "20 C and 14.7 psia"},
  };
  for (const Case& c : cases) {
    DeckRun run(c.deck);
    EXPECT_EQ(run.status, 0) << c.deck;
    EXPECT_EQ(run.report,
              cleanRun({std::string("Standard SI volumes now measured at ") + c.shown + "."}))
        << c.deck;
    EXPECT_EQ(run.console, cleanRun({})) << c.deck;
  }
}

// The gauge note goes to the console and the report, each evaluation, from the zero in force
// (1 atm after the evaluation's reset) shown in the new zero's unit.
TEST(UnitsDeck, GaugeNoteOnlyWhenTheZeroMoves) {
  struct Case {
    const char* deck;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"GAUGE 1 bar\n", {"Zero gauge pressure reset from 1.01325 to 1 bar."}},
      {"GAUGE 1 atm\n", {}},
      {"GAUGE\nSTP\n", {"Standard SI volumes now measured at 60 F and 1 atm."}},
      {"GAUGE 1 bar\nGAUGE 1 bar\nGAUGE 14.6959488 psia\n",
       {"Zero gauge pressure reset from 1.01325 to 1 bar.",
        "Zero gauge pressure reset from 14.5038 to 14.6959 psia."}},
  };
  for (const Case& c : cases) {
    DeckRun run(c.deck);
    EXPECT_EQ(run.status, 0) << c.deck;
    EXPECT_EQ(run.report, cleanRun(c.notes)) << c.deck;
    std::vector<std::string> consoleNotes;
    for (const std::string& note : c.notes)
      if (note.rfind("Zero", 0) == 0) consoleNotes.push_back(note);
    EXPECT_EQ(run.console, cleanRun(consoleNotes)) << c.deck;
  }
}

// A gauge value typed after GAUGE counts from the new zero: 0 psig is then 1 bar absolute, and
// STP shows it back in psig.
TEST(UnitsDeck, GaugeValuesReadAfterGaugeUseTheNewZero) {
  DeckRun run("GAUGE 2 atm\nSTP 60 F 0 psig\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report, cleanRun({"Zero gauge pressure reset from 1 to 2 atm.",
                                  "Standard SI volumes now measured at 60 F and 0 psig."}));
}

// A number without its unit is an error that names the place and the unit assumed; the unit is
// not looked for on the next line, so the next command is read as a command, and the run stops
// before any command executes.
TEST(UnitsDeck, MissingUnitStopsTheRunBeforeCalculating) {
  DeckRun run("STP 15\nGAUGE 2 atm\n");
  EXPECT_EQ(run.status, 1);
  const std::string expected =
      startOfRun() + noteLine("Now reading file \"deck.dat\"") + "\n" +
      bannerLine("ERROR: No temperature units specified", '#') +
      "Problem detected at column 5 of line 1 of the file \"deck.dat\".\n"
      "Most recent line: \"STP 15\".\n"
      "To allow further input, units of \"C\" will be assumed.\n" +
      abnormalEnd("Execution terminating due to excessive errors",
                  "Total abnormalities: 0 warnings, 1 error.");
  EXPECT_EQ(run.report, expected);
  EXPECT_EQ(run.console, expected);
}

// A word of a table's units line that is no unit of the column it stands under is refused as
// such, with the units the column takes (or that it takes none), even when it is a unit of
// another quantity.
TEST(UnitsDeck, AWordThatIsNoUnitOfItsColumnNamesTheColumnsUnits) {
  struct Case {
    const char* units;  // the units line under "  P      GOR      RV       Z"
    std::vector<std::string> box;
  };
  const Case cases[] = {
      {"  psia   scf/stb",
       {"\"scf/stb\" is not a unit of the \"Instantaneous GOR\" column  ######",
        "Problem detected at column 10 of line 7 of the file \"deck.dat\".",
        "Most recent line: \"  psia   scf/stb\".",
        "Its units: kmol/m3, mol/cm3, mol/l, kmol/dm3, kmol/l, lbmol/ft3, lbmol/gal,",
        "lbmol/bbl, lbmol/Mcf, lbmol/MMcf, sm3/cm3, sm3/dm3, sm3/l, sm3/m3, scf/ft3,",
        "Mscf/ft3, MMscf/ft3, scf/gal, Mscf/gal, MMscf/gal, scf/bbl, Mscf/bbl,", "MMscf/bbl."}},
      {"  psia   scf/bbl  cm3",
       {"\"cm3\" is not a unit of the \"Relative Volume\" column  ######",
        "Problem detected at column 19 of line 7 of the file \"deck.dat\".",
        "Most recent line: \"  psia   scf/bbl  cm3\".", "Its units: %, ppm (or none)."}},
      {"  psia   scf/bbl           bar",
       {"\"bar\" is not a unit of the \"Overall Z-Factor\" column  ######",
        "Problem detected at column 28 of line 7 of the file \"deck.dat\".",
        "Most recent line: \"  psia   scf/bbl           bar\".", "It takes no unit."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    const DeckRun run("CHAR OIL\n  COMP  MW\n  C1    16.043\nEND\n"
                      "CCE\n  P      GOR      RV       Z\n" +
                      std::string(c.units) + "\n  1000   500      1.2\nEND\n");
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> box = c.box;
    box.front() = "######  ERROR: " + box.front();
    EXPECT_EQ(block(run.report, box.front(), static_cast<int>(box.size())), box) << run.report;
  }
}

}  // namespace
