// Hostile and mistaken input in whole runs: repeat counts far beyond any list, include loops,
// definitions that blow a line up, values that overflow their units, a report named like a file
// the run reads or written to a full device, file names cut short by "/" or holding a NUL, a
// command alone on its line before a line that starts with one of its options, lines without
// end, quotes without end and names given as empty.
// Each of these decks once crashed the program, hung it, took gigabytes or destroyed a file; every
// run here must end with its message, in a bounded time and memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// The old behaviour took from 16 seconds to forever and up to gigabytes: these bounds are far
// from both, wide enough for a loaded machine and for the sanitizer build, whose runs are slower
// and whose shadow memory counts as resident.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_DECKS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HOSTILE_DECKS_UNDER_ASAN)
constexpr double cpuBoundSeconds = 4.0;
constexpr long memoryBoundKb = 256 * 1024;
#else
constexpr double cpuBoundSeconds = 1.0;
constexpr long memoryBoundKb = 48 * 1024;
#endif
// A run beyond this is ended by the system: a hang fails the test instead of stalling it.
constexpr int cpuLimitSeconds = 20;

const std::string fluid = "CHAR OIL\n" + threeComponentTable + threeComponentBips + "END\n";

struct HostileRun {
  RunResult result;
  std::string report;
};

HostileRun runIn(const TempDir& dir, const std::vector<std::string>& args) {
  HostileRun run;
  run.result = runProgram(binaryPath(), dir.path(), args, "", cpuLimitSeconds);
  run.result.err = maskTimes(run.result.err);
  run.report = maskTimes(dir.read("out.txt"));
  return run;
}

// The deck as deck.dat beside the fluid as fluid.inc, the report to out.txt.
HostileRun runDeck(const TempDir& dir, const std::string& deck) {
  dir.write("fluid.inc", fluid);
  dir.write("deck.dat", deck);
  return runIn(dir, {"deck.dat", "out.txt"});
}

void expectBounded(const RunResult& run, const std::string& what) {
  EXPECT_LT(run.cpuSeconds, cpuBoundSeconds) << what;
  EXPECT_LT(run.maxResidentKb, memoryBoundKb) << what;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

}  // namespace

// A repeat count is one read, whatever its size: the values that fit the list are placed, those
// past the last component are reported once (zeros there are dropped silently, as always), and
// readers that take a fixed number of values leave the rest of the count unread.
TEST(HostileInputDeck, RepeatCountsAreTakenAsCounts) {
  const std::string huge = "1000000000000000000";
  const std::string lumpBox =
      bannerLine("ERROR: Invalid component for lumped fraction \"L1\"", '#') +
      "Problem for keyword \"LUMP\" (line 2, column 1, file \"deck.dat\").\n"
      "Undefined component 4 cannot be included in the lumping.\n";
  auto mixBox = [](const std::string& keyword) {
    return bannerLine("ERROR: Invalid ingredient for mixture \"FEED\"", '#') +
           "Problem for keyword \"" + keyword + "\" (line 2, column 1, file \"deck.dat\").\n" +
           "Undefined component 4 cannot be added to the final mixture.\n";
  };
  struct Case {
    std::string command;
    int status;
    std::string box;  // the one error box expected, empty for none
  };
  const std::vector<Case> cases{
      {"LUMP L1 " + huge + "*0", 0, ""},
      {"LUMP L1 " + huge + "*1", 1, lumpBox},
      {"LUMP L1 1 1 1 " + huge + "*2.5", 1, lumpBox},
      {"MIX FEED " + huge + "*0", 0, ""},
      {"MIX FEED " + huge + "*0.25", 1, mixBox("MIX")},
      {"MIX FEED " + huge + "*", 1, mixBox("MIX")},  // empty fields: the default amount 1
      {"QMIX FEED 9223372036854775807*1 C1", 1, mixBox("QMIX")},
      {"LMIX FEED MOLE " + huge + "*0.5", 1, mixBox("LMIX")},
      {"KVAL " + huge + "*2", 0, ""},
      {"PRES " + huge + "*2 bar", 0, ""},
      {"CHAR GAS\n"
       "  COMP  MW      Tc K     Pc bar   AF\n"
       "  C1    16.043  190.56   45.99    0.011\n"
       "  C3    44.097  369.83   42.48    0.152\n"
       "  BIPS  C1      C3\n"
       "  C1            " + huge + "*0.01\n"
       "END",
       0, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const HostileRun run = runDeck(dir, "INCL fluid.inc\n" + c.command + "\nMIX OTHER 1\n");
    EXPECT_EQ(run.result.status, c.status) << c.command;
    EXPECT_EQ(count(run.result.err, "ERROR"), c.box.empty() ? 0u : 1u) << c.command;
    if (!c.box.empty()) {
      EXPECT_NE(run.result.err.find(c.box), std::string::npos) << c.command;
    }
    expectBounded(run.result, c.command);
  }

  // Within the list a run fills its places one by one, and its last value may still take a
  // name after it.
  TempDir dir;
  const HostileRun run = runDeck(dir, "INCL fluid.inc\nLUMP L1 2*1 " + huge + "*0\nLUMP L2 2*0.5 NC10\n");
  EXPECT_EQ(run.result.status, 0);
  EXPECT_NE(run.report.find(noteLine("New lumped fraction definition") + "Lump L1 = C1, C3\n"),
            std::string::npos);
  EXPECT_NE(run.report.find(noteLine("New lumped fraction definition") +
                            "Lump L2 = C1 (0.5), NC10 (0.5)\n"),
            std::string::npos);
  expectBounded(run.result, "lumps");
}

// An include that would enter a file being read stops the run, naming the file and the line
// that includes it, under whatever name or link it is reached; the same file included twice
// one after the other is no loop.
TEST(HostileInputDeck, IncludeLoopsStopTheRun) {
  struct Case {
    std::string name;
    std::string deck;
    std::string a;  // a.inc
    std::string b;  // b.inc
    std::string box;
  };
  const std::vector<Case> cases{
      {"itself", "NOTE 'one'\nINCL deck.dat\n", "", "",
       bannerLine("FATAL ERROR", '#') +
           "File \"deck.dat\" is being read already: it would include itself.\n"
           "Problem detected at column 6 of line 2 of the file \"deck.dat\".\n"
           "Most recent line: \"INCL deck.dat\".\n"
           "Most recent word: \"INCL\".\n"},
      {"a to b to a", "INCL a.inc\n", "NOTE 'a'\nINCL b.inc\n", "\nINCL 'sub/../a.inc'\n",
       bannerLine("FATAL ERROR", '#') +
           "File \"sub/../a.inc\" is being read already: it would include itself.\n"
           "Problem detected at column 6 of line 2 of the file \"b.inc\".\n"
           "Most recent line: \"INCL 'sub/../a.inc'\".\n"
           "Most recent word: \"INCL\".\n"},
      {"through a link", "INCL a.inc\n", "INCL link.inc\n", "",
       bannerLine("FATAL ERROR", '#') +
           "File \"link.inc\" is being read already: it would include itself.\n"
           "Problem detected at column 6 of line 1 of the file \"a.inc\".\n"
           "Most recent line: \"INCL link.inc\".\n"
           "Most recent word: \"INCL\".\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("a.inc", c.a);
    dir.write("b.inc", c.b);
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_symlink("a.inc", dir.path() / "link.inc");
    dir.write("deck.dat", c.deck);
    const HostileRun run = runIn(dir, {"deck.dat", "out.txt"});
    EXPECT_EQ(run.result.status, 1) << c.name;
    EXPECT_NE(run.result.err.find(c.box), std::string::npos) << c.name << "\n" << run.result.err;
    EXPECT_NE(run.report.find(c.box), std::string::npos) << c.name;
    expectBounded(run.result, c.name);
  }

  TempDir dir;
  dir.write("a.inc", "COMM 'from a'\n");
  dir.write("deck.dat", "NOTE 'start'\nINCL a.inc\nINCL ./a.inc\n");
  const HostileRun run = runIn(dir, {"deck.dat", "out.txt"});
  EXPECT_EQ(run.result.status, 0);
  EXPECT_NE(run.report.find("* start  *\n* from a *\n* from a *\n"), std::string::npos)
      << run.report;
}

// Definitions that double a line with every pass: the line that would pass 1 MB is dropped with
// an error naming the definition, and reading goes on with the next line.
TEST(HostileInputDeck, DefinitionsCannotBlowALineUp) {
  std::string deck = "DEF L0 'ab'\n";
  for (int k = 1; k <= 40; ++k)
    deck += "DEF L" + std::to_string(k) + " '?L" + std::to_string(k - 1) + "??L" +
            std::to_string(k - 1) + "?'\n";
  deck += "ECHO\nNOTE 'L2 is ?L2?'\nTABS 0\n";
  TempDir dir;
  const HostileRun run = runDeck(dir, deck);
  EXPECT_EQ(run.result.status, 1);
  // The DEF line of L19 is substituted as it is read: L18 holds 2^19 characters, twice that
  // with the rest of the line passes the limit.
  const std::string box = bannerLine("ERROR", '#') +
                          "Defined name \"L18\" makes a line longer than 1048576 characters.\n"
                          "Problem detected at line 20 of the file \"deck.dat\".\n"
                          "The line was ignored.\n";
  EXPECT_NE(run.result.err.find(box), std::string::npos) << run.result.err;
  // The lines after it are still read: TABS 0 warns, and L2 was defined before the limit.
  EXPECT_NE(run.result.err.find("WARNING: Input value too small"), std::string::npos);
  EXPECT_NE(run.report.find(":  NOTE 'L2 is abababab'\n"), std::string::npos);
  expectBounded(run.result, "definitions");
}

// An input line has a bound far above any deck: a line past it is an error at its line that
// quotes only its start, nothing more of that file is read, and the file that included it goes
// on. INCL '/dev/zero' once read one endless line until memory ran out, and a 200 MB line took
// gigabytes and was quoted whole, on the console and in the report.
TEST(HostileInputDeck, InputLinesHaveABound) {
  struct Case {
    std::string name;  // as on the INCL line
    std::string file;  // as in messages
    int line;
    std::string start;  // the line's start as shown
  };
  std::string nuls;
  for (int i = 0; i < 40; ++i) nuls += "\\0";
  const std::vector<Case> cases{
      {"'/dev/zero'", "/dev/zero", 1, nuls},
      {"long.inc", "long.inc", 2, std::string(40, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.write("long.inc", "TEMP 300 K\n" + std::string(3 << 20, 'a') + "\nTEMP 400 K\n");
    const HostileRun run = runDeck(dir, "INCL fluid.inc\nINCL " + c.name + "\nECHO\n");
    EXPECT_EQ(run.result.status, 1);
    const std::string box = bannerLine("ERROR: Input line longer than 1048576 characters", '#') +
                            "Problem detected at line " + std::to_string(c.line) +
                            " of the file \"" + c.file + "\".\n" + "The line begins \"" +
                            c.start + "\".\n" + "The rest of the file \"" + c.file +
                            "\" was not read.\n";
    EXPECT_NE(run.result.err.find(box), std::string::npos) << run.result.err.substr(0, 4096);
    EXPECT_NE(run.report.find(box), std::string::npos);
    EXPECT_EQ(count(run.result.err, "ERROR"), 1u);
    // The deck goes on after the include.
    EXPECT_NE(run.report.find("00003:  ECHO\n"), std::string::npos);
    EXPECT_LT(run.result.err.size(), 8192u);
    EXPECT_LT(run.report.size(), 16384u);
    expectBounded(run.result, c.file);
  }
}

// A quote not closed on its line is an error at the quote, before any calculation: MIX 'FEED 0.5
// 0.2 0.3 once defined a mixture of that name with no amounts, and the run failed later with
// "The feed stream was empty". A name given as empty ('') is refused where a name is needed:
// CHAR '' once defined a characterisation named so, SAV '' and VAR '' stored a value under no
// name, and MIX '' or LUMP '' took the next word for the name. DEF '' and a bare DEF were
// dropped without a word, MIX FEED 1 '' passed over its '' as over blanks, and MIX '' at the
// end of its line took the keyword of the next line for its name; PROD '' made a product "".
TEST(HostileInputDeck, QuotesCloseOnTheirLineAndNamesAreNotEmpty) {
  auto box = [](const std::string& title, int column, const std::string& line,
                const std::string& rest) {
    return bannerLine("ERROR: " + title, '#') + "Problem detected at column " +
           std::to_string(column) + " of line 2 of the file \"deck.dat\".\n" +
           "Most recent line: \"" + line + "\".\n" + rest;
  };
  struct Case {
    std::string line;  // line 2
    std::string box;
  };
  const std::vector<Case> cases{
      {"MIX 'FEED 0.5 0.2 0.3",
       box("Quote not closed on its line", 5, "MIX 'FEED 0.5 0.2 0.3",
           "The text after it was taken up to the end of the line.\n")},
      {"MIX FEED 0.5 0.2 0.3 \"C1",
       box("Quote not closed on its line", 22, "MIX FEED 0.5 0.2 0.3 \"C1",
           "The text after it was taken up to the end of the line.\n")},
      {"ALIAS ''", box("Keyword \"ALIAS\" requires a name", 7, "ALIAS ''",
                       "Most recent word: \"\".\nCharacterization names cannot appear empty.\n")},
      {"MIX '' 0.5 0.2 0.3",
       box("Mixture \"\" cannot be defined", 5, "MIX '' 0.5 0.2 0.3",
           "Most recent word: \"\".\nMixture names cannot appear empty or numerical.\n")},
      {"LUMP \"\" C1 C3",
       box("Lumped fraction \"\" cannot be defined", 6, "LUMP \"\" C1 C3",
           "Most recent word: \"\".\nLumped fraction names cannot appear empty or numerical.\n")},
      {"TEMP 300 K SAV ''",
       box("Stored temperature names cannot appear empty", 16, "TEMP 300 K SAV ''", "")},
      // Within the characterisation's block, and in the workspace.
      {"VAR '' 0.5", box("Regression variable names cannot appear empty", 5, "VAR '' 0.5", "")},
      {"TEMP 300 K VAR '' 0.5",
       box("Regression variable names cannot appear empty", 16, "TEMP 300 K VAR '' 0.5", "")},
      {"DEF '' x", box("Keyword \"DEF\" requires a name", 5, "DEF '' x",
                       "Most recent word: \"DEF\".\nDefined names cannot appear empty.\n")},
      {"DEF", box("Keyword \"DEF\" requires a name", 1, "DEF",
                  "A name that starts with \"/\" must be quoted, since \"/\" ends the record.\n")},
      {"MIX ''", box("Mixture \"\" cannot be defined", 5, "MIX ''",
                     "Most recent word: \"\".\nMixture names cannot appear empty or numerical.\n")},
      {"MIX FEED 1 ''",
       box("Invalid ingredient for mixture \"FEED\"", 12, "MIX FEED 1 ''",
           "Most recent word: \"\".\nComponent and mixture names cannot appear empty.\n")},
      {"MIX FEED '' 0.5 0.2 0.3",
       box("Invalid ingredient for mixture \"FEED\"", 10, "MIX FEED '' 0.5 0.2 0.3",
           "Most recent word: \"\".\nComponent and mixture names cannot appear empty.\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const HostileRun run = runDeck(dir, "INCL fluid.inc\n" + c.line + "\nFLASH 250 F 5000 psia\n");
    EXPECT_EQ(run.result.status, 1);
    EXPECT_NE(run.result.err.find(c.box), std::string::npos) << run.result.err;
    EXPECT_EQ(count(run.result.err, "ERROR"), 1u) << run.result.err;
    EXPECT_EQ(run.report.find("Flash Calculation"), std::string::npos);
  }
  // A characterisation named empty: refused, with the table read as always.
  TempDir dir;
  const HostileRun run = runDeck(dir, "! the oil\nCHAR ''\n" + threeComponentTable + "END\n");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.err.find(box("Keyword \"CHAR\" requires a name", 6, "CHAR ''",
                                    "Most recent word: \"\".\n"
                                    "Characterization names cannot appear empty.\n")),
            std::string::npos)
      << run.result.err;
  EXPECT_EQ(count(run.result.err, "ERROR"), 1u) << run.result.err;
  // A product named empty: refused, with its block read as always.
  TempDir processDir;
  const HostileRun process =
      runDeck(processDir, "INCL fluid.inc\nSEP S\nEND\nPROC P\n STAGE 1\n  SEP S\n PROD ''\n"
                          "  FEED 1 LIQ\nEND\n");
  EXPECT_EQ(process.result.status, 1);
  EXPECT_NE(process.result.err.find(bannerLine("ERROR: Keyword \"PROD\" requires a name", '#') +
                                    "Problem detected at column 7 of line 7 of the file "
                                    "\"deck.dat\".\nMost recent line: \" PROD ''\".\n"
                                    "Most recent word: \"\".\n"
                                    "Process product names cannot appear empty.\n"),
            std::string::npos)
      << process.result.err;
  EXPECT_EQ(count(process.result.err, "ERROR"), 1u) << process.result.err;
}

// A value beyond the range of the internal units, in a command, a modifier, a list or a table,
// is an input error pointing at the value; it never reaches a calculation. The range is the
// same for every quantity, whatever unit the value is typed in, and an absolute temperature
// must also be 0 K or at least 1e-50 K: 1e308 K and 1e308 Pa once ran
// (a flash at 1e308 K printed a density of 0), where 1e308 psia overflowed its conversion and
// was refused; two amounts of 1e308 printed a mixture of NaN.
TEST(HostileInputDeck, ValuesBeyondTheInternalRangeAreNeverUsed) {
  struct Case {
    std::string command;
    int column;
    std::string firstLine;
    std::string value;
  };
  const std::vector<Case> cases{
      {"FLASH 300 K 1e308 psia", 13, "Input value too large", "1e+308 psia"},
      {"FLASH 300 K psia -1e308", 18, "Input value too small", "-1e+308 psia"},
      {"PRES 2e305 psia", 6, "Input value too large", "2e+305 psia"},
      {"REP PRES BY 1e308 psia", 13, "Input value too large", "1e+308 psia"},
      {"FLASH 1e308 K 50 bar", 7, "Input value too large", "1e+308 K"},
      {"FLASH 1e308 F 50 bar", 7, "Input value too large", "1e+308 F"},
      {"FLASH 50 bar -1e308 C", 14, "Input value too small", "-1e+308 C"},
      {"FLASH 300 K 1e308 Pa", 13, "Input value too large", "1e+308 Pa"},
      {"TEMP 1e155 K", 6, "Input value too large", "1e+155 K"},
      {"REP TEMP BY 1e308 K", 13, "Input value too large", "1e+308 K"},
      {"DEPTH 1e308 m", 7, "Input value too large", "1e+308 m"},
      {"MIX GAS 1e308 1e308 0", 9, "Input value too large", "1e+308"},
      {"BLACK PRES psia 1e200 END", 17, "Input value too large", "1e+200 psia"},
      // A positive absolute temperature below 1e-50 K: 1e-320 K once printed NaN Z-factors
      // where 0 K is refused; -1e300 psia in BLACK's list was once replaced by 0 with a warning.
      {"FLASH 1e-320 K 50 bar", 7, "Input value too small", "1e-320 K"},
      {"FLASH 50 bar 1e-300 K", 14, "Input value too small", "1e-300 K"},
      {"TEMP 1e-320 R", 6, "Input value too small", "1e-320 R"},
      {"STP 1e-320 K", 5, "Input value too small", "1e-320 K"},
      {"BLACK PRES psia 3000 -1e300 END", 22, "Input value too small", "-1e+300 psia"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const HostileRun run = runDeck(dir, "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\n" + c.command + "\n");
    EXPECT_EQ(run.result.status, 1) << c.command;
    EXPECT_NE(run.result.err.find(bannerLine("ERROR: " + c.firstLine, '#') +
                                  "Problem detected at column " + std::to_string(c.column) +
                                  " of line 3 of the file \"deck.dat\".\n"
                                  "Most recent line: \"" + c.command + "\".\n"),
              std::string::npos)
        << run.result.err;
    EXPECT_NE(run.result.err.find("The input value " + c.value +
                                  " is beyond the range of the program's internal\n"
                                  "units and was not used.\n"),
              std::string::npos)
        << run.result.err;
    for (const char* never : {"inf", "nan"}) EXPECT_EQ(run.report.find(never), std::string::npos);
    expectBounded(run.result, c.command);
  }
}

// A modifier whose result would lie beyond the same range changes nothing: the calculation goes
// on from the value it had, after a warning. MULT TEMP BY 1e306 once flashed at "inf K".
TEST(HostileInputDeck, ModifiedValuesBeyondTheInternalRangeAreNeverUsed) {
  struct Case {
    std::string modifier;
    int column;  // of the target
    std::string failure;
  };
  const std::vector<Case> cases{
      {"MULT TEMP BY 1e306", 6, "Could not multiply temperature by 1e+306"},
      {"DIV PRES BY 1e-300", 5, "Could not divide pressure by 1e-300"},
      {"MULT PRES BY -1e300", 6, "Could not multiply pressure by -1e+300"},
      // Below 1e-50 K: 3e-318 K once flashed to NaN densities.
      {"MULT TEMP BY 1e-320", 6, "Could not multiply temperature by 1e-320"},
      {"DIV TEMP BY 1e300", 5, "Could not divide temperature by 1e+300"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const HostileRun run = runDeck(dir, "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\n"
                                        "FLASH 300 K 50 bar\n" + c.modifier + "\nFLASH\n");
    EXPECT_EQ(run.result.status, 0) << c.modifier;
    EXPECT_NE(run.report.find(bannerLine("WARNING: " + c.failure, '#') +
                              "Problem for keyword \"" +
                              c.modifier.substr(static_cast<std::size_t>(c.column) - 1, 4) +
                              "\" (line 4, column " + std::to_string(c.column) +
                              ", file \"deck.dat\").\n"
                              "The result would have been beyond the range of the program's "
                              "internal units.\n"),
              std::string::npos)
        << run.report;
    EXPECT_EQ(count(run.report, "at Temperature = 300 K, Pressure = 50 bar:"), 2u) << run.report;
    for (const char* never : {"inf", "nan"}) EXPECT_EQ(run.report.find(never), std::string::npos);
  }
}

// A restore whose fraction carries it beyond the same range is refused as a typed value is, and
// the cell keeps its conditions: TEMP RES once flashed at 2e-144 K (negative Z-factors) and at
// 1e301 K, PRES RES at 1e301 bar (a density of "inf"). A temperature its unit cannot tell from
// absolute zero is named in kelvin.
TEST(HostileInputDeck, RestoredValuesBeyondTheInternalRangeAreNeverUsed) {
  struct Case {
    std::string restore;  // its last line holds the RES
    std::string firstLine;
    std::string value;
  };
  const std::vector<Case> cases{
      {"TEMP 1 K SAV A\nTEMP 300 K\nTEMP RES A 59 LOG", "Input value too small",
       "temperature 2.12308e-144 K"},
      {"TEMP 290 K SAV A\nTEMP 300 K\nTEMP RES A -1e300", "Input value too large",
       "temperature 1e+301 K"},
      {"TEMP 1e-40 K\nTEMP F SAV A\nTEMP 300 K\nTEMP RES A 2 LOG", "Input value too small",
       "temperature 3.33333e-83 K"},
      {"PRES 1e100 bar SAV P\nPRES 50 bar\nPRES RES P 2 LOG", "Input value too large",
       "pressure 2e+198 bar"},
      {"PRES 40 bar SAV P\nPRES 50 bar\nPRES RES P 1e300", "Input value too small",
       "pressure -1e+301 bar"},
      {"DEPTH 100 m SAV D\nDEPTH 200 m\nDEPTH RES D 1e300", "Input value too small",
       "depth -1e+302 m"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const HostileRun run = runDeck(dir, "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\nTEMP 300 K\n"
                                        "PRES 50 bar\n" + c.restore + "\nFLASH\n");
    const std::string lastLine = c.restore.substr(c.restore.rfind('\n') + 1);
    const auto line = 5 + std::count(c.restore.begin(), c.restore.end(), '\n');
    EXPECT_EQ(run.result.status, 0) << c.restore;
    EXPECT_NE(run.report.find(bannerLine("ERROR: " + c.firstLine, '#') +
                              "Problem for keyword \"RES\" (line " + std::to_string(line) +
                              ", column " + std::to_string(lastLine.find(" RES") + 2) +
                              ", file \"deck.dat\").\nThe restored " + c.value +
                              " is beyond the range of the\n"
                              "program's internal units and was not used.\n"),
              std::string::npos)
        << run.report;
    EXPECT_EQ(count(run.report, "at Temperature = 300 K, Pressure = 50 bar:"), 1u) << run.report;
    for (const char* never : {"inf", "nan"}) EXPECT_EQ(run.report.find(never), std::string::npos);
  }
}

// The report named like a file the run reads (under any name or link) is kept beside it, and
// the file stays as it was; a report of a fresh name, or of an old report, is put in place.
TEST(HostileInputDeck, TheReportNeverReplacesAFileTheRunRead) {
  for (const std::string reportName : {"fluid.inc", "link.inc", "sub/../fluid.inc"}) {
    TempDir dir;
    dir.write("fluid.inc", fluid);
    dir.write("deck.dat", "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\n");
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_symlink("fluid.inc", dir.path() / "link.inc");
    const HostileRun run = runIn(dir, {"deck.dat", reportName});
    EXPECT_EQ(run.result.status, 1) << reportName;
    EXPECT_EQ(dir.read("fluid.inc"), fluid) << reportName;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.inc"));
    // The report is whole, in the one file left beside the fluid.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename().string().rfind("fluid.inc.part-", 0) == 0)
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << reportName;
    EXPECT_NE(run.result.err.find(bannerLine("FATAL ERROR", '#') +
                                  "The report may not replace file \"" + reportName +
                                  "\": the run read it.\nThe report is kept in file \"" +
                                  kept[0].string() + "\".\n"),
              std::string::npos)
        << run.result.err;
    const std::string report = maskTimes(dir.read(kept[0].filename().string()));
    EXPECT_NE(report.find(noteLine("Now including file \"fluid.inc\"")), std::string::npos);
    EXPECT_NE(report.find(bannerLine("Total execution time: # seconds", '=')), std::string::npos);
    expectBounded(run.result, reportName);
  }

  TempDir dir;
  dir.write("out.txt", "an old report\n");
  ::chmod((dir.path() / "out.txt").c_str(), 0640);
  const HostileRun run = runDeck(dir, "INCL fluid.inc\n");
  EXPECT_EQ(run.result.status, 0);
  EXPECT_NE(run.report.find(normalEnd()), std::string::npos);
  EXPECT_EQ(std::filesystem::status(dir.path() / "out.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3u);  // the deck, the fluid and the report: nothing left over
}

// A report that cannot be written in full fails the run, however well it went otherwise.
TEST(HostileInputDeck, AReportThatCannotBeWrittenIsFatal) {
  TempDir dir;
  dir.write("fluid.inc", fluid);
  dir.write("deck.dat", "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\n");
  const HostileRun run = runIn(dir, {"deck.dat", "/dev/full"});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.err.find(bannerLine("FATAL ERROR: Could not write file \"/dev/full\"", '#') +
                                "The report is incomplete.\n\n" +
                                bannerLine("Execution terminating due to a fatal error", '#')),
            std::string::npos)
      << run.result.err;
  expectBounded(run.result, "/dev/full");
}

// "/" ends the record, so an unquoted absolute name leaves INCL and CD without one; a NUL in a
// name would make the system open a file of another name.
TEST(HostileInputDeck, FileNamesCutShortOrHoldingANulAreRefused) {
  const std::string hint =
      "A name that starts with \"/\" must be quoted, since \"/\" ends the record.\n";
  struct Case {
    std::string deck;
    int status;
    std::string box;
  };
  const std::vector<Case> cases{
      {"INCL /data/fluid.inc\n", 1,
       bannerLine("ERROR: Keyword \"INCL\" requires a file name", '#') +
           "Problem detected at column 1 of line 1 of the file \"deck.dat\".\n"
           "Most recent line: \"INCL /data/fluid.inc\".\n" + hint},
      {"CD /data\n", 1,
       bannerLine("ERROR: Keyword \"CD\" requires a folder name", '#') +
           "Problem detected at column 1 of line 1 of the file \"deck.dat\".\n"
           "Most recent line: \"CD /data\".\n" + hint},
      {std::string("INCL 'fluid.inc\0junk'\n", 22), 1,
       bannerLine("FATAL ERROR: Could not open file \"fluid.inc\\0junk\"", '#') +
           "Problem detected at column 6 of line 1 of the file \"deck.dat\".\n"
           "Most recent line: \"INCL 'fluid.inc\\0junk'\".\n"
           "Most recent word: \"INCL\".\n"
           "A file name cannot hold a NUL character.\n"},
      {std::string("CD 'sub\0junk'\n", 14), 1,
       bannerLine("ERROR: A folder name cannot hold a NUL character", '#') +
           "Problem detected at column 4 of line 1 of the file \"deck.dat\".\n"
           "Most recent line: \"CD 'sub\\0junk'\".\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const HostileRun run = runDeck(dir, c.deck);
    EXPECT_EQ(run.result.status, c.status);
    EXPECT_NE(run.result.err.find(c.box), std::string::npos) << run.result.err;
    EXPECT_EQ(run.result.err.find("Now including"), std::string::npos);
    EXPECT_EQ(run.result.err.find('\0'), std::string::npos);
    expectBounded(run.result, c.box);
  }
}

// A command that reads options on its own line, alone there, leaves the next line to the next
// command, also when that line starts with one of its options that is a command as well. BOUND
// once took "PRES 5 MPA" below it for its limit and ran without a word; it reports that its
// limit is missing, and the next line runs as the command it is. ELEV, ASCEND and DESCEND
// without a distance, and ELEV TO without a depth, once moved the cell by 0 and ran clean; they
// are as incomplete as BOUND. The box names the line of the command, where its column is: it
// once named the next line with the column of the last word before it.
TEST(HostileInputDeck, ACommandAloneOnItsLineLeavesTheNextLineAlone) {
  const std::string limit = "A limit was expected but not found.";
  const std::string distance = "A distance was expected but not found.";
  const std::string depth = "A depth was expected but not found.";
  auto incomplete = [](const std::string& keyword, int column, const std::string& line,
                       const std::string& word, const std::string& expected) {
    return bannerLine("ERROR: Incomplete \"" + keyword + "\" command", '#') +
           "Problem detected at column " + std::to_string(column) +
           " of line 4 of the file \"deck.dat\".\n" + "Most recent line: \"" + line +
           "\".\nMost recent word: \"" + word + "\".\n" + expected + "\n";
  };
  struct Case {
    std::string command;  // line 4
    std::string next;     // from line 5 on
    int status;
    std::string box;     // the one error box expected, empty for none
    std::string report;  // a text the report must hold
  };
  const std::vector<Case> cases{
      // The place shown is the command's own, with the word at that place: the word of the next
      // line, which the look for a limit found there and left for the next command, once stood
      // in the box beside this line.
      {"BOUND", "TEMP 340 K", 1, incomplete("BOUND", 1, "BOUND", "BOUND", limit), ""},
      {"BOUND", "PRES 5 MPA", 1, incomplete("BOUND", 1, "BOUND", "BOUND", limit), ""},
      {"BOUND", "MIX GAS 1 C1", 1, incomplete("BOUND", 1, "BOUND", "BOUND", limit), ""},
      // After AND a limit must follow on the same line too.
      {"BOUND 250 F AND", "PRES 5 MPA", 1,
       incomplete("BOUND", 13, "BOUND 250 F AND", "AND", limit), ""},
      {"ELEV", "PRES 5 MPA", 1, incomplete("ELEV", 1, "ELEV", "ELEV", distance), ""},
      {"ASCEND", "TEMP 340 K", 1, incomplete("ASCEND", 1, "ASCEND", "ASCEND", distance), ""},
      {"DESCEND", "FLASH", 1, incomplete("DESCEND", 1, "DESCEND", "DESCEND", distance), ""},
      {"DESCEND", "", 1, incomplete("DESCEND", 1, "DESCEND", "DESCEND", distance), ""},
      {"ELEV TO", "PRES 5 MPA", 1, incomplete("ELEV", 6, "ELEV TO", "TO", depth), ""},
      {"ELEV TO", "", 1, incomplete("ELEV", 6, "ELEV TO", "TO", depth), ""},
      // A quantity is no command: it may stand on the next line.
      {"BOUND", "  500 psia", 0, "", "Boundary Calculation 1-B (Far Boundary)"},
      {"DESCEND", "  100 ft", 0, "", "Elevation Change 1 (-100 ft, to depth of 100 ft)"},
      {"REP", "TEMP 340 K\nFLASH", 0, "", "Phase at Temperature = 340 K, Pressure = 5000 psia:"},
      {"DECR", "PRES 4000 psia\nFLASH", 0, "",
       "Phase at Temperature = 250 F, Pressure = 4000 psia:"},
      {"APPLY", "SEP S\n  KVAL 20 2 0.01\nEND\nAPPLY SEP S", 0, "",
       "Separation 1 (Separator: \"S\")"},
      {"APPLY", "SEP S\nEND\nPROC P\n STAGE 1\n  SEP S\nEND\nAPPLY PROC P", 0, "",
       "Process Calculation 1"},
      // RES is an option of TEMP, RESTORE a command.
      {"TEMP", "RESTORE OIL\nFLASH", 0, "", "Flash Calculation 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " / " + c.next);
    TempDir dir;
    const HostileRun run = runDeck(dir,
                                   "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\nFLASH 250 F 5000 psia\n" +
                                       c.command + "\n" + c.next + "\n");
    EXPECT_EQ(run.result.status, c.status) << run.result.err;
    EXPECT_EQ(count(run.result.err, "ERROR"), c.box.empty() ? 0u : 1u) << run.result.err;
    if (!c.box.empty()) {
      EXPECT_NE(run.result.err.find(c.box), std::string::npos) << run.result.err;
    }
    EXPECT_NE(run.report.find(c.report), std::string::npos) << run.report;
    expectBounded(run.result, c.command);
  }
}

// The same commands as the last line of an included file: the look for what is missing goes on
// into the file that included it (or past the end of all input) and puts back what it finds
// there. The box names the command's line of the included file, with the word at its column;
// it once named the INCL line of the including file and the word of the line after it.
TEST(HostileInputDeck, ACommandEndingAnIncludedFileIsPlacedInThatFile) {
  const std::string limit = "A limit was expected but not found.";
  const std::string distance = "A distance was expected but not found.";
  struct Case {
    std::string command;  // line 2 of last.inc
    int column;
    std::string word;
    std::string expected;
  };
  const Case cases[] = {
      {"ELEV", 1, "ELEV", distance},
      {"DESCEND", 1, "DESCEND", distance},
      {"BOUND", 1, "BOUND", limit},
      {"BOUND 250 F AND", 13, "AND", limit},
  };
  struct Including {
    std::string deck;   // after the fluid and the feed
    std::string inner;  // the file that includes last.inc, when not the deck
  };
  const Including includings[] = {
      {"INCL last.inc\nFLASH\n", ""},
      {"INCL last.inc\n", ""},
      // Two files end at once: the place stays in the inner one.
      {"INCL mid.inc\nFLASH\n", "INCL last.inc\n"},
  };
  for (const Case& c : cases) {
    for (const Including& including : includings) {
      SCOPED_TRACE(c.command + " / " + including.deck);
      TempDir dir;
      dir.write("last.inc", "TEMP 300 K\n" + c.command + "\n");
      if (!including.inner.empty()) dir.write("mid.inc", including.inner);
      const HostileRun run =
          runDeck(dir, "INCL fluid.inc\nMIX FEED 0.5 0.2 0.3\n" + including.deck);
      EXPECT_EQ(run.result.status, 1);
      EXPECT_EQ(count(run.result.err, "ERROR"), 1u) << run.result.err;
      EXPECT_NE(run.result.err.find(
                    bannerLine("ERROR: Incomplete \"" + c.command.substr(0, c.command.find(' ')) +
                                   "\" command",
                               '#') +
                    "Problem detected at column " + std::to_string(c.column) +
                    " of line 2 of the file \"last.inc\".\nMost recent line: \"" + c.command +
                    "\".\nMost recent word: \"" + c.word + "\".\n" + c.expected + "\n"),
                std::string::npos)
          << run.result.err;
    }
  }
}
