// ELEV (ASCEN, DESCEN) and GOC in whole runs: the distance or depth each form moves, the titles
// with their units and damping, STOP at the contact, the damping read as a number or taken from
// a regression variable, a move that cannot start, and moves that would leave the program's range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

const std::string oil = "CHAR OIL\n" + threeComponentTable +
                        "END\n"
                        "MIX FEED 0.5 0.2 0.3\n"
                        "TEMP 350 K\n";

bool hasLine(const std::string& report, const std::string& line) {
  for (const std::string& l : lines(report))
    if (l == line) return true;
  return false;
}

// The title line that begins with the prefix; empty when none.
std::string titleStarting(const std::string& report, const std::string& prefix) {
  for (const std::string& l : lines(report))
    if (l.rfind(prefix, 0) == 0) return l;
  return {};
}

}  // namespace

// Every form of the move, with the change shown in the unit it was given in and the new depth.
TEST(ElevationDeck, MovesAndTitles) {
  const DeckRun run(oil +
                    "PRES 5000 psia\n"
                    "DEPTH 7000 ft SAV TOP\n"
                    "DEPTH 8000 ft\n"
                    "ELEV 100 ft\n"
                    "DESCEND 100 ft\n"
                    "ELEV -100 ft\n"
                    "ASCEND 200 ft\n"
                    "ELEV TO 8000 ft\n"
                    "ELEV TO TOP\n"
                    "ELEV 100 ft\n"
                    "  DAMP 0.5\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const char* titles[] = {
      "Elevation Change 1 (100 ft, to depth of 7900 ft)",
      "Elevation Change 2 (-100 ft, to depth of 8000 ft)",
      "Elevation Change 3 (-100 ft, to depth of 8100 ft)",
      "Elevation Change 4 (200 ft, to depth of 7900 ft)",
      "Elevation Change 5 (-100 ft, to depth of 8000 ft)",
      "Elevation Change 6 (1000 ft, to depth of 7000 ft)",
      "Elevation Change 7 (100 ft, to depth of 6900 ft, damping 0.5)",
  };
  for (const char* title : titles) EXPECT_TRUE(hasLine(run.report, title)) << title;
}

// GOC finds the contact above the undersaturated oil, with no damping part at the default; STOP
// ends a longer move there and the title shows the distance moved, also when the whole move
// would have ended in the gas above the contact (a graded column is one phase on either side).
TEST(ElevationDeck, ContactAndStop) {
  for (const char* move : {"3300 ft", "5000 ft"}) {
    SCOPED_TRACE(move);
    const DeckRun run(oil +
                      "PRES 3500 psia\n"
                      "DEPTH 8000 ft SAV START\n"
                      "GOC\n"
                      "MIX FEED 0.5 0.2 0.3\n"
                      "DEPTH RES START\n"
                      "PRES 3500 psia\n"
                      "ELEV " + move + " STOP\n"
                      "GOC DAMP 0.5\n");
    EXPECT_EQ(run.status, 0) << run.report;
    const std::string goc = titleStarting(run.report, "Gas-Oil Contact Calculation 1 (");
    ASSERT_EQ(goc.rfind("Gas-Oil Contact Calculation 1 (Depth = ", 0), 0u) << goc;
    ASSERT_EQ(goc.substr(goc.size() - 4), " ft)") << goc;
    const std::string depthText = goc.substr(39, goc.size() - 43);
    const double contact = std::atof(depthText.c_str());
    EXPECT_GT(contact, 3000);
    EXPECT_LT(contact, 8000);
    // The stopped move reaches the same contact.
    const std::string stop = titleStarting(run.report, "Elevation Change 1 (");
    EXPECT_NE(stop.find(", to depth of " + depthText + " ft)"), std::string::npos) << stop;
    EXPECT_EQ(stop.find(std::string("(") + move), std::string::npos) << stop;
    EXPECT_TRUE(hasLine(run.report, "Gas-Oil Contact Calculation 2 (Depth = " + depthText +
                                        " ft, damping 0.5)"))
        << run.report;
  }
}

// Propane alone and with 1 % of methane at 340 K: GOC from a liquid sample (30 bar) and from a
// gas sample (20 bar) finds the contact where an independent integration of dP/dh = -rho g
// with the same Peng-Robinson puts it (860.04 m and 1896.47 m for propane, 902.254 m for the
// mixture, with 0.5 m to spare), and a move past it with STOP ends at the same depth.
TEST(ElevationDeck, ContactsOfNarrowColumns) {
  struct Case {
    const char* feed;
    const char* pressure;
    const char* move;
    double contact;  // [m]
  };
  const Case cases[] = {{"0 1", "30 bar", "ELEV 2000 m", 860.04},
                        {"0 1", "20 bar", "DESCEND 2000 m", 1896.47},
                        {"0.01 0.99", "30 bar", "ELEV 500 m", 902.254}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.feed) + " at " + k.pressure);
    const std::string sample = std::string("MIX FEED ") + k.feed + "\nPRES " + k.pressure +
                               "\nDEPTH 1000 m\n";
    const DeckRun run("CHAR TWO\n"
                      "  COMP  MW      Tc K     Pc bar   AF\n"
                      "  C1    16.043  190.56   45.99    0.011\n"
                      "  C3    44.097  369.83   42.48    0.152\n"
                      "END\n"
                      "TEMP 340 K\n" +
                      sample + "GOC\n" + sample + k.move + " STOP\n");
    EXPECT_EQ(run.status, 0) << run.report;
    const std::string goc = titleStarting(run.report, "Gas-Oil Contact Calculation 1 (Depth = ");
    ASSERT_EQ(goc.substr(goc.size() - 3), " m)") << goc;
    const std::string depthText = goc.substr(39, goc.size() - 42);
    EXPECT_NEAR(std::atof(depthText.c_str()), k.contact, 0.5) << goc;
    const std::string stop = titleStarting(run.report, "Elevation Change 1 (");
    EXPECT_NE(stop.find(", to depth of " + depthText + " m)"), std::string::npos) << stop;
  }
}

// Propane alone in a characterisation of four, moved up into the gas: the components the feed
// lacks show nowhere, as in a FLASH of the same feed (they once took 9 % of a phase and split
// the gas into a negative flash).
TEST(ElevationDeck, ComponentsTheFeedLacksShowNowhere) {
  const DeckRun run("CHAR FOUR\n"
                    "  COMP  MW      Tc K     Pc bar   AF\n"
                    "  C1    16.043  190.56   45.99    0.011\n"
                    "  C3    44.097  369.83   42.48    0.152\n"
                    "  N-C4  58.123  425.12   37.96    0.2\n"
                    "  CO2   44.01   304.13   73.77    0.2236\n"
                    "END\n"
                    "MIX FEED 0 1 0 0\n"
                    "TEMP 340 K\n"
                    "PRES 30 bar\n"
                    "DEPTH 1000 m\n"
                    "ELEV 500 m\n");
  EXPECT_EQ(run.status, 0) << run.report;
  const std::vector<std::string> report = block(run.report, "Elevation Change 1 (500 m, to "
                                                            "depth of 500 m)", 14);
  ASSERT_EQ(report.size(), 14u) << run.report;
  for (int row : {7, 9, 10})
    EXPECT_EQ(report[static_cast<std::size_t>(row)].substr(0, 53),
              report[static_cast<std::size_t>(row)].substr(0, 4) +
                  std::string(13, ' ') + "0.00000000   0.00000000   0.00000000")
        << report[static_cast<std::size_t>(row)];
  EXPECT_EQ(report[8].substr(0, 53), "C3               1.00000000   1.00000000   1.00000000");
  EXPECT_EQ(report[12], "Rel. Moles:      1.0000e+00   0.0000e+00   1.0000e+00");
}

// A damping above 1 is clamped while reading; one from a regression variable at execution, with
// the warning in the command's problem box.
TEST(ElevationDeck, DampingLimits) {
  const DeckRun run(oil +
                    "VAR X -0.2\n"
                    "PRES 5000 psia\n"
                    "DEPTH 8000 ft\n"
                    "ELEV 100 ft DAMP 1.5\n"
                    "ELEV 100 ft\n"
                    "  DAMP X\n"
                    "END\n");
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_NE(run.report.find("######  WARNING: Input value too large  ######\n"), std::string::npos);
  EXPECT_NE(run.report.find("The input value 1.5 was replaced by 1.\n"), std::string::npos);
  EXPECT_TRUE(hasLine(run.report, "Elevation Change 1 (100 ft, to depth of 7900 ft)"));
  EXPECT_TRUE(hasLine(run.report, "Elevation Change 2 (100 ft, to depth of 7800 ft, damping 0)"));
  EXPECT_NE(run.report.find("######  WARNING: Uncertain results from elevation change 2  ######\n"
                            "Problem for keyword \"ELEV\" (line 13, column 1, file \"deck.dat\").\n"
                            "The requested damping factor (-0.2) was changed to the lower limit "
                            "of 0.\n"),
            std::string::npos)
      << run.report;
}

// A name after TO or DAMP on their line that names nothing is an undefined variable, as BOUND
// says of a temperature; it once failed as the next keyword, "not recognized". A keyword, or a
// word on a later line, is left for the next command: after DAMP, whose factor may be left out;
// after TO, with the error that the depth is missing (it once moved the cell by 0).
TEST(ElevationDeck, UndefinedDepthAndDampingVariables) {
  struct Case {
    std::string command;  // on line 11
    std::string box;      // the one error box, empty for none
  };
  auto undefined = [](const std::string& what, const std::string& name, int column,
                      const std::string& line) {
    return bannerLine("ERROR: " + what + " variable \"" + name + "\" undefined", '#') +
           "Problem detected at column " + std::to_string(column) +
           " of line 11 of the file \"deck.dat\".\nMost recent line: \"" + line + "\".\n";
  };
  auto noDepth = [](const std::string& line, const std::string& word) {
    return bannerLine("ERROR: Incomplete \"ELEV\" command", '#') +
           "Problem detected at column 6 of line 11 of the file \"deck.dat\".\n"
           "Most recent line: \"" + line + "\".\nMost recent word: \"" + word + "\".\n" +
           "A depth was expected but not found.\n";
  };
  const Case cases[] = {
      {"ELEV TO TOPX", undefined("Depth", "TOPX", 9, "ELEV TO TOPX")},
      {"ELEV 100 ft DAMP XYZ", undefined("Damping", "XYZ", 18, "ELEV 100 ft DAMP XYZ")},
      {"GOC DAMP Q", undefined("Damping", "Q", 10, "GOC DAMP Q")},
      // The word shown is the one at the column shown, not the keyword left for the next read.
      {"ELEV TO\nFLASH", noDepth("ELEV TO", "TO")},
      {"ELEV TO FLASH", noDepth("ELEV TO FLASH", "TO")},
      {"ELEV 100 ft\n  DAMP\n  STOP\nEND", ""},
      {"GOC DAMP\nTEMP 300 K", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const DeckRun run(oil + "PRES 20 MPa\nDEPTH 8000 ft\n" + c.command + "\n");
    EXPECT_EQ(run.status, c.box.empty() ? 0 : 1) << run.report;
    EXPECT_EQ(run.report.find("not recognized"), std::string::npos) << run.report;
    if (c.box.empty()) {
      EXPECT_EQ(run.report.find("ERROR"), std::string::npos) << run.report;
    } else {
      EXPECT_NE(run.report.find(c.box), std::string::npos) << run.report;
    }
  }
}

// A cell without pressure cannot be moved: the title shows no move and the run stops.
TEST(ElevationDeck, ZeroPressure) {
  const DeckRun run(oil +
                    "PRES 0 psia\n"
                    "DEPTH 8000 ft\n"
                    "ELEV 100 ft\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(hasLine(run.report, "Elevation Change 1 (0 ft, to depth of 8000 ft)")) << run.report;
  EXPECT_NE(run.report.find("######  FATAL ERROR: Unable to perform elevation change 1  ######\n"
                            "Problem for keyword \"ELEV\" (line 11, column 1, file \"deck.dat\").\n"
                            "The reference pressure was nonphysical.\n"),
            std::string::npos)
      << run.report;
}

// A supercritical gas has no contact within 100 km below: the search says so, names the damping
// as the likely cause, and the report shows where it gave up.
TEST(ElevationDeck, NoContact) {
  const DeckRun run(supercriticalGasAt1000m + "GOC DAMP 0.5\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(hasLine(run.report, "Gas-Oil Contact Calculation 1 (Depth = 101000 m, damping 0.5)"))
      << run.report;
  EXPECT_NE(run.report.find("######  WARNING: Uncertain results from gas-oil contact calculation "
                            "1  ######\n"
                            "Problem for keyword \"GOC\" (line 10, column 1, file \"deck.dat\").\n"
                            "No gas-oil contact could be found from the given reference "
                            "conditions.\n"
                            "The compositional damping factor (0.5) was probably too small\n"
                            "to predict a gas-oil contact for the given sample.\n"),
            std::string::npos)
      << run.report;
}

// A move that would end outside the program's range (a pressure outside 1e-13 to 1e5 atm) is
// not made: the run stops with a box that says where the move would have ended, and the report
// shows the cell where it was. ELEV 1e308 ft from 20 MPa once left the cell at 1.2e-313 MPa
// without a word, ELEV -1e308 ft at 3.3e301 MPa with infinite densities, and the next command
// ran from there. (Distances as large as that, and depths too large for any unit to show, are
// now refused where they are typed, as every value beyond the internal range is.)
TEST(ElevationDeck, MovesOutOfRangeAreRefused) {
  // The segregation solver stops ln P at 1 - 1021 ln 2: where a long enough upward move ends.
  auto megapascals = [](double lnP) {
    std::ostringstream text;
    text << std::exp(lnP) / 1e6 << " MPa";
    return text.str();
  };
  const std::string lowest = megapascals(1 - 1021 * std::log(2.0));
  const std::string range = ", outside the program's range of 1e-13 to 100000 atm.\n";
  struct Case {
    std::string commands;  // from line 11 on
    std::string subject;   // of the box heading
    std::string keyword;   // and the line it stands on
    int line;
    std::string reason;  // the box's last lines (from their start)
    std::string title;   // of the report, followed by the conditions
    std::string conditions;
  };
  const std::string atReference = "One Phase at Temperature = 350 K, Pressure = 20 MPa:";
  const std::vector<Case> cases{
      {"ELEV 1e150 ft", "elevation change 1", "ELEV", 11,
       "The move to the depth of -1e+150 ft was refused: it would end at a pressure\nof " +
           lowest + range,
       "Elevation Change 1 (0 ft, to depth of 8000 ft)", atReference},
      {"ELEV -1e150 ft", "elevation change 1", "ELEV", 11,
       "The move to the depth of 1e+150 ft was refused: it would end at a pressure\nof ",
       "Elevation Change 1 (0 ft, to depth of 8000 ft)", atReference},
      {"DESCEND 1e150 ft", "elevation change 1", "DESCEND", 11,
       "The move to the depth of 1e+150 ft was refused: it would end at a pressure\nof ",
       "Elevation Change 1 (0 ft, to depth of 8000 ft)", atReference},
      {"ASCEND 10000 km", "elevation change 1", "ASCEND", 11,
       "The move to the depth of -9997.56 km was refused: it would end at a pressure\nof " +
           lowest + range,
       "Elevation Change 1 (0 km, to depth of 2.4384 km)", atReference},
      {"ELEV TO 1e9 m", "elevation change 1", "ELEV", 11,
       "The move to the depth of 1e+09 m was refused: it would end at a pressure\nof ",
       "Elevation Change 1 (0 m, to depth of 2438.4 m)", atReference},
      // A gas at the top of the range finds no contact below: the search ends deeper still.
      {"MIX FEED 0.98 0.02 0\nPRES 99999 atm\nGOC", "gas-oil contact calculation 1", "GOC", 13,
       "The move to the depth of ", "Gas-Oil Contact Calculation 1 (Depth = 8000 ft)",
       "One Phase at Temperature = 350 K, Pressure = 99999 atm:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    const DeckRun run(oil + "PRES 20 MPa\nDEPTH 8000 ft\n" + c.commands + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.report.find(bannerLine("FATAL ERROR: Unable to perform " + c.subject, '#') +
                              "Problem for keyword \"" + c.keyword + "\" (line " +
                              std::to_string(c.line) + ", column 1, file \"deck.dat\").\n" +
                              c.reason),
              std::string::npos)
        << run.report;
    if (c.reason.find("pressure") != std::string::npos) {
      EXPECT_NE(run.report.find(range), std::string::npos) << run.report;
    }
    const std::vector<std::string> head = block(run.report, c.title, 4);
    ASSERT_EQ(head.size(), 4u) << run.report;
    EXPECT_EQ(head[3], c.conditions);
    for (const char* never : {"inf", "nan"}) EXPECT_EQ(run.report.find(never), std::string::npos);
  }
}
