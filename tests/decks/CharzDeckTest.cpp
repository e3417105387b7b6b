// Characterisations in whole runs: CHAR blocks with BIPs, a base, lumps, aliases and restores,
// the fatal input errors, the plus-fraction split, modifiers, and the report folder's tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// Characterisation "OIL" built from the shared three-component table and its BIPs, with LATEX
// inside the block; other tests append their own commands after it.
const std::string oilBlock =
    "CHAR OIL\n" + threeComponentTable + threeComponentBips + "  LATEX\nEND\n";

// Expected report text for that block, compared character for character, so column widths, padding
// and trailing spaces all count. The matrix prints 0.0 on the diagonal and each pair's value in
// both of its rows.
const std::string oilReport =
    "\n\n"
    "Fluid Characterization \"OIL\"\n"
    "============================\n"
    "\n"
    "EOS: Peng-Robinson (1979)\n"
    "\n"
    "Critical Properties:\n"
    "\n"
    "  Component     Mol Wt     Tc (K)     Pc (bar)       AF   \n"
    "------------  ---------  ---------  -----------  ---------\n"
    "    C1          16.043    190.560     45.9900     0.01100\n"
    "    C3          44.097    369.830     42.4800     0.15200\n"
    "    NC10       142.290    617.700     21.1000     0.49000\n"
    "\n"
    "Binary Interaction Parameters:\n"
    "\n"
    "                C1        C3       NC10\n"
    "            --------- --------- ---------\n"
    "C1           0.0       0.01000   0.04000\n"
    "C3           0.01000   0.0       0.02000\n"
    "NC10         0.04000   0.02000   0.0    \n";

}  // namespace

// The whole report is compared exactly, so the order of notes, banners and blank lines is checked
// along with the values. SECOND keeps only C1 and NC10 from its base, and its matrix still carries
// their 0.04 from OIL.
TEST(CharzDeck, TwoCharacterizationsWithBaseLumpAliasAndRestore) {
  const DeckRun run(oilBlock +
                    "LUMP LIGHT C1 C3\n"
                    "ALIAS FIRST\n"
                    "CHAR SECOND\n"
                    "  BASE FIRST\n"
                    "  COMP\n"
                    "  C1\n"
                    "  NC10\n"
                    "\n"
                    "  CORR\n"
                    "END\n"
                    "REST FIRST\n");
  // A run that ends normally reports status 0; the other tests here rely on the same rule.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report,
            startOfRun() + noteLine("Now reading file \"deck.dat\"") + oilReport + "\n\n" +
                noteLine("New lumped fraction definition") +
                "Lump LIGHT = C1, C3\n"
                "\n" +
                noteLine("Characterization \"OIL\" now has the alias \"FIRST\"") + "\n" +
                bannerLine("UPDATE", '*') +
                "Correlating unspecified component properties with MW, TB and SG.\n"
                "\n\n"
                "Fluid Characterization \"SECOND\"\n"
                "===============================\n"
                "\n"
                "Base Characterization: \"OIL\"\n"
                "EOS: Peng-Robinson (1979)\n"
                "\n"
                "Critical Properties:\n"
                "\n"
                "  Component     Mol Wt     Tc (K)     Pc (bar)       AF   \n"
                "------------  ---------  ---------  -----------  ---------\n"
                "    C1          16.043    190.560     45.9900     0.01100\n"
                "    NC10       142.290    617.700     21.1000     0.49000\n"
                "\n"
                "Binary Interaction Parameters:\n"
                "\n"
                "                C1       NC10\n"
                "            --------- ---------\n"
                "C1           0.0       0.04000\n"
                "NC10         0.04000   0.0    \n"
                "\n\n" +
                noteLine("Now restoring characterization \"OIL\" via alias \"FIRST\"") + normalEnd());
}

// Each case lists the lines of the expected error box: the first goes into the banner, and the
// rest follow it one per line.
TEST(CharzDeck, FatalInputErrors) {
  struct Case {
    const char* deck;
    std::vector<std::string> box;
  };
  // The three cases are a repeated component name, a row with values but no name, and a BASE
  // naming a characterisation never defined. The third has a one-line box, so the loop below adds
  // nothing after the banner.
  const Case cases[] = {
      {"CHAR BAD\n  COMP  MW\n  C1    16\n  C1    30\nEND\n",
       {"Illegal fluid characterization \"BAD\".",
        "Problem detected at column 1 of line 5 of the file \"deck.dat\".",
        "Two or more components were given the same name (\"C1\")."}},
      {"CHAR\n  COMP  MW\n  C1    16\n        30\nEND\n",
       {"Illegal fluid characterization.",
        "Problem detected at column 1 of line 5 of the file \"deck.dat\".",
        "Component 2 was not given a name."}},
      {"CHAR X\n  BASE OIL\n  COMP\n  C1\n\nEND\n",
       {"Undefined basis, \"OIL\", for characterization \"X\"."}},
  };
  for (const Case& c : cases) {
    const DeckRun run(c.deck);
    // Only a non-zero status is required, not a particular one.
    EXPECT_NE(run.status, 0);
    // A short first line joins the banner, without its final period.
    std::string first = c.box[0];
    // Drops the final period, because the banner prints the first line without it: "Illegal fluid
    // characterization." becomes "FATAL ERROR: Illegal fluid characterization".
    first.pop_back();
    std::string box = bannerLine("FATAL ERROR: " + first, '#');
    for (std::size_t i = 1; i < c.box.size(); ++i) box += c.box[i] + "\n";
    EXPECT_NE(run.report.find(box), std::string::npos) << box << "\n---\n" << run.report;
  }
}

// Twelve names plus one weight make a lump note longer than one line, which tests how the note is
// wrapped.
TEST(CharzDeck, LumpNoteWrapsAt80Columns) {
  std::string deck = "CHAR MANY\n  COMP\n";
  std::string items;
  for (int i = 0; i < 12; ++i) {
    // The names run FRACTIONA to FRACTIONL, all nine characters, so each list item has a known
    // width.
    const std::string name = "FRACTION" + std::string(1, static_cast<char>('A' + i));
    deck += "  " + name + "\n";
    // Only the third name, FRACTIONC, carries a weight, and the note shows it in parentheses after
    // that name.
    items += " " + name + (i == 2 ? " 0.25" : "");
  }
  // The blank line closes the COMP list before END.
  deck += "\nEND\nLUMP ALL" + items + "\n";
  const DeckRun run(deck);
  EXPECT_EQ(run.status, 0);
  // Continuation lines are indented eleven spaces, the width of "Lump ALL = ". The first line is
  // 72 characters after FRACTIONE; adding " FRACTIONF," would make it 83, past 80, so FRACTIONF
  // starts the next line.
  const std::string expected =
      noteLine("New lumped fraction definition") +
      "Lump ALL = FRACTIONA, FRACTIONB, FRACTIONC (0.25), FRACTIOND, FRACTIONE,\n"
      "           FRACTIONF, FRACTIONG, FRACTIONH, FRACTIONI, FRACTIONJ, FRACTIONK,\n"
      "           FRACTIONL\n";
  EXPECT_NE(run.report.find(expected), std::string::npos) << run.report;
}

// SG is a heading with no values under it, and HEAVY gives nothing, so its split falls to the
// Gamma parameters in force. The warning lists those parameters, and the run still ends with
// status 0.
TEST(CharzDeck, PlusFractionWithTheDefaultGammaParameters) {
  const DeckRun run(
      "GAMMA\n  SPLIT HEAVY\nEND\n"
      "CHAR OIL\n"
      "  COMP  MW      SG\n"
      "  C1    16.043\n"
      "  HEAVY\n"
      "\n"
      "END\n");
  EXPECT_EQ(run.status, 0);
  const std::string expected = bannerLine("WARNING: Unable to initialize \"OIL\" MWs", '#') +
                               "The Gamma distribution of HEAVY could not be calculated.\n"
                               "The currently defined Gamma parameters were invalid\n"
                               "(shape = 1, average = 1, bound = 0.95, origin = 1).\n";
  EXPECT_NE(run.report.find(expected), std::string::npos) << run.report;
}

// MUL with "TO" covers every component from C9 to C7 in table order: Tc 540, 565 and 590 times
// 1.02 give 550.8, 576.3 and 601.8. C1's Tc is left alone.
TEST(CharzDeck, ModifiersInACharacterizationBlock) {
  const DeckRun run(
      "CHAR OIL\n"
      "  COMP  MW      Tc K     Pc bar   AF     ZC\n"
      "  C1    16.043  190.56   45.99    0.011  0.286\n"
      "  C7    96      540      30       0.3    0.26\n"
      "  C8    107     565      28       0.35   0.25\n"
      "  C9    121     590      26       0.4    0.24\n"
      "\n"
      "  MUL TC OF C9 TO C7 BY 1.02\n"
      "  REP ZC OF C1 BY 0.3\n"
      "  REP BIP OF C1 WITH C7 BY 0.05\n"
      "END\n");
  EXPECT_EQ(run.status, 0);
  // The ZC column shows C1 replaced from 0.286 to 0.3. The replaced BIP appears in both the C1 and
  // C7 rows, and the pairs never given stay 0.00000.
  for (const char* line : {"     C1         16.043    190.560     45.9900     0.01100    0.30000\n",
                           "     C7         96.000    550.800     30.0000     0.30000    0.26000\n",
                           "     C8        107.000    576.300     28.0000     0.35000    0.25000\n",
                           "     C9        121.000    601.800     26.0000     0.40000    0.24000\n",
                           "C1           0.0       0.05000   0.00000   0.00000\n",
                           "C7           0.05000   0.0       0.00000   0.00000\n"})
    EXPECT_NE(run.report.find(line), std::string::npos) << line << run.report;
}

// The run-wide coefficients start from their defaults in every evaluation of a regression:
// the initial and the final evaluation both show the coefficient changed once.
TEST(CharzDeck, CorrelationAndViscosityTargetsRestartEveryEvaluation) {
  // One MUL of LBC P0 by the variable X and one DECR of the Twu MW damping, each applied once per
  // evaluation.
  const DeckRun run(
      "VAR X 2 1 3\n"
      "MUL LBC P0 BY X\n"
      "LBC\nEND\n"
      "DECR TWUM BY 0.25\n"
      "TWUM\n"
      "MUL SOR MW0 BY 2\n");
  EXPECT_EQ(run.status, 0);
  const std::string& out = run.report;
  // Steps one character past each match, so overlapping occurrences are counted too.
  auto count = [&out](const std::string& what) {
    int n = 0;
    for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  // P0 doubled once reads 0.2046 in both evaluations. 0.4092 would mean the first evaluation's
  // doubling had been carried into the final one.
  EXPECT_EQ(count("P0 = 0.2046,"), 2) << out;
  EXPECT_EQ(count("P0 = 0.4092"), 0);
  // One decrement of 0.25 shows 0.75 in each evaluation, and 0.5 would mean two decrements had
  // piled up. The same reasoning applies to the UPDATE lines counted below.
  EXPECT_EQ(count("Twu MW damping factor is now 0.75"), 2) << out;
  EXPECT_EQ(count("Twu MW damping factor is now 0.5"), 0);
  EXPECT_EQ(count("UPDATE: Multiplying LBC P0 by 2 (variable 1, X)"), 2);
  EXPECT_EQ(count("UPDATE: Multiplying SOR MW0 by 2"), 2);
}

TEST(CharzDeck, UnknownLBCCoefficientIsAnInputError) {
  // P9 is not an LBC coefficient name, so the command fails as an unrecognised keyword.
  const DeckRun run("MUL LBC P9 BY 2\n");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.report.find("Keyword \"P9\" not recognized in current context"), std::string::npos)
      << run.report;
}

// Whether the text is valid UTF-8: every character a whole sequence of one to four bytes.
bool isValidUtf8(const std::string& text) {
  // The lead byte gives how many continuation bytes follow: none below 0x80, then one, two or
  // three for the 110, 1110 and 11110 prefixes. Any other lead, including a stray continuation
  // byte, counts as 4 and fails.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t more = lead < 0x80             ? 0
                             : (lead & 0xE0) == 0xC0 ? 1
                             : (lead & 0xF0) == 0xE0 ? 2
                             : (lead & 0xF8) == 0xF0 ? 3
                                                     : 4;
    // Also fails when the sequence would run past the end of the text, which catches a character
    // cut in the middle.
    if (more == 4 || i + more >= text.size()) return false;
    for (std::size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// A component name is kept to its first nine characters, whole: a name of 300 two-byte
// characters once left half a character in the report and in tables.tex, where pdflatex
// stopped with "Invalid UTF-8 byte sequence".
TEST(CharzDeck, MultiByteNamesAreCutAtACharacterBoundary) {
  // Each copy of this sequence is one character but two bytes, so any cut by byte count can split
  // it.
  const std::string twoByte = "\xC3\x84";
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += twoByte;
  // The values stand under their headings, after the long name: columns count characters.
  auto row = [](const std::string& name, const std::string& values) {
    // Counts characters by skipping continuation bytes, so padding is measured in columns rather
    // than bytes.
    const auto characters = static_cast<std::size_t>(
        std::count_if(name.begin(), name.end(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    // Pads each name to 610 columns after the two leading spaces, so every row's values start at
    // the same column. "COMP" gets 606 spaces and the long name 310.
    return "  " + name + std::string(610 - characters, ' ') + values + "\n";
  };
  TempDir dir;
  // LMIX gives the feed fractions, and the FLASH makes the run write the component names into the
  // report and the tables.
  const DeckRun run(dir, "LATEX ON\nCHAR OIL\n" + row("COMP", "MW      Tc K     Pc bar   AF") +
                             row("C1", "16.043  190.56   45.99    0.011") +
                             row("C3", "44.097  369.83   42.48    0.152") +
                             row(longName, "142.29  617.7    21.1     0.49") +
                             "END\nLMIX FEED 0.5 0.3 0.2\nFLASH 300 K 50 bar\n");
  ASSERT_EQ(run.status, 0) << run.report;
  std::string kept;
  // The kept name is the first nine of the 300 characters, which is 18 bytes.
  for (int i = 0; i < 9; ++i) kept += twoByte;
  const std::string tables = dir.read("out report/tables.tex");
  EXPECT_TRUE(isValidUtf8(run.report));
  EXPECT_TRUE(isValidUtf8(run.console));
  EXPECT_TRUE(isValidUtf8(tables));
  // The cut name is followed by a space in the report, so none of the dropped characters leaks in.
  EXPECT_NE(run.report.find("\n" + kept + " "), std::string::npos) << run.report;
  EXPECT_NE(tables.find("\\textbf{" + kept + "}"), std::string::npos) << tables;
}

// Checks that the PLOT block and LATEX ON write tables.tex and the plot script into the report
// folder. The script's title escapes the characterisation's quotes.
TEST(CharzDeck, PlotsAndLaTeXTables) {
  TempDir dir;
  const DeckRun run(
      dir,
      "PLOT\nEND\n"
      "LATEX ON\n"
      "CHAR OIL\n"
      "  COMP  MW      Tc K     Pc bar   AF\n"
      "        Y       X\n"
      "  LTX   LTX              LTX\n"
      "  C1    16.043  190.56   45.99    0.011\n"
      "  C3    44.097  369.83   42.48    0.152\n"
      "  NC10  142.29  617.7    21.1     0.49\n"
      "  BIPS  C1      C3       NC10\n"
      "  C1            0.01     -0.04\n"
      "  C3                     0.02\n"
      "  LATEX\n"
      "END\n");
  EXPECT_EQ(run.status, 0);
  const std::string tables = dir.read("out report/tables.tex");
  EXPECT_NE(tables.find("\\caption{Essential Properties for Characterization ``OIL''}"),
            std::string::npos)
      << tables;
  // The BIP table gets a caption naming the characterisation, followed by a numbered label.
  EXPECT_NE(tables.find("\\caption{Binary Interaction Parameters for Characterization ``OIL''}\n"
                        "\\label{tab:BIPS_1}\n"),
            std::string::npos);
  // The NC10 row is filled from the upper triangle given in the deck: the entries come from NC10's
  // pairs with C1 (-0.04) and C3 (0.02).
  EXPECT_NE(tables.find("\\textbf{NC10}\t& \\m0.04000\t& ;0.02000\t\\tabularnewline\n"),
            std::string::npos);
  EXPECT_NE(tables.find("\\caption{Additional Properties for Characterization ``OIL''}"),
            std::string::npos);
  const std::string script = dir.read("out report/gnuplot_file.plt");
  EXPECT_NE(script.find("set title \"EOS Fluid Characterization \\\"OIL\\\"\""), std::string::npos)
      << script;
}

// A row whose name the library does not know and that gives nothing else leaves the component
// without a molecular weight or critical properties; the errors of the first calculation name
// only what is missing, so a NOTE names the row and the library name it resembles. The errors
// stay as they were.
TEST(CharzDeck, ARowNamedOutsideTheLibraryAndGivingNothingGetsANote) {
  // libraryName is what the note should suggest; null means the note gives no suggestion line.
  const struct {
    const char* name;
    const char* libraryName;  // the name it spells otherwise, or none
  } cases[] = {{"iC4", "I-C4"}, {"IC4", "I-C4"}, {"nc10", "N-C10"}, {"ISOBUT", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // C1 is in the library and gets its properties, while the second row gives none of its own.
    const DeckRun run("CHAR GAS\n"
                      "  COMP  MW   Tc K   Pc bar   AF\n"
                      "  C1\n"
                      "  " + name + "\n"
                      "END\n"
                      "END\n"
                      "MIX FEED 0.9 0.1\n"
                      "FLASH 50 C 20 bar\n");
    // The missing properties make the first calculation fail with status 1.
    EXPECT_EQ(run.status, 1);
    std::string note = bannerLine("NOTE: Component \"" + name +
                                      "\" is not in the component library",
                                  '=') +
                       "Row 2 of characterization \"GAS\" gives none of its properties.\n";
    // Only when a suggestion exists does the note carry the "Did you mean" line.
    if (c.libraryName)
      note += "Did you mean the library name \"" + std::string(c.libraryName) + "\"?\n";
    note +=
        "Library names are such as C1, CO2, H2S, I-C4, N-C4, N-C10 and BENZENE,\n"
        "cuts are named like C7 or C10+; any other name needs its own properties.\n";
    const std::size_t at = run.report.find(note);
    EXPECT_NE(at, std::string::npos) << run.report;
    // The note appears once in the report, even though the missing properties produce several
    // errors.
    EXPECT_EQ(run.report.find(note, at + 1), std::string::npos) << run.report;
    // The same note also reaches the console.
    EXPECT_NE(run.console.find(note), std::string::npos) << run.console;
    const std::size_t errors = run.report.find("Component \"" + name +
                                               "\" does not have a legal molecular weight.\n"
                                               "Component \"" + name +
                                               "\" does not have a legal critical temperature.\n"
                                               "Component \"" + name +
                                               "\" does not have a legal critical pressure.\n");
    EXPECT_NE(errors, std::string::npos) << run.report;
    // The note comes before the errors it explains.
    EXPECT_LT(at, errors);
  }

  // No note where the row's name is the library's (or a normal paraffin's beyond it) or a
  // cut's, where the row gives properties of its own, or where a base characterisation
  // supplies them.
  const DeckRun run("CHAR FIRST\n"
                    "  COMP   MW      SG      Tc K     Pc bar   AF\n"
                    "  i-c4\n"
                    "  N-C25\n"
                    "  C10+\n"
                    "  C7     100.0   0.73\n"
                    "  PS1    120.0           560.0    26.0     0.4\n"
                    "END\n"
                    "END\n"
                    "CHAR SECOND\n"
                    "  BASE FIRST\n"
                    "  COMP\n"
                    "  PS1\n"
                    "  C7\n"
                    "\n"
                    "END\n"
                    "MIX FEED 0.5 0.5\n"
                    "FLASH 50 C 20 bar\n");
  // Covers each exempt kind: i-c4 matches a library name despite lowercase, N-C25 is a normal
  // paraffin, and C10+ is a cut. C7 and PS1 give properties of their own, and SECOND takes its
  // rows from FIRST.
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.report.find("component library"), std::string::npos) << run.report;
  // Apart from the missing note, the run must print no banner made of '#' at all.
  EXPECT_EQ(run.report.find("#####"), std::string::npos) << run.report;
}
