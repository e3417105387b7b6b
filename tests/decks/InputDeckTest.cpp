// The input language seen from a whole run: definitions, included files, echo, notes, timing,
// unknown keywords and the error limit while reading, value warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

std::string unknownKeyword(const std::string& word, int column, int line, const std::string& file,
                           const std::string& text) {
  return std::string("\n").append(bannerLine(
             "ERROR: Keyword \"" + word + "\" not recognized in current context", '#')) +
         "Problem detected at column " + std::to_string(column) + " of line " +
         std::to_string(line) + " of the file \"" + file + "\".\nMost recent line: \"" + text +
         "\".\n";
}

TEST(InputDeck, DefinitionsIncludesEchoNotesAndTiming) {
  TempDir dir;
  dir.write("inc/part.inc",
            "CD ../other\n"
            "INCL& more.inc\n"
            "COMM 'in part'\n"
            "EOF\n"
            "NOTE 'never read'\n");
  dir.write("other/more.inc", "NOTE 'in more'\n");
  const DeckRun run(dir,
                    "! before the echo: not shown\n"
                    "ECHO\n"
                    "DEF& WHO 'the ?PLACE?'\n"
                    "DEF PLACE lab\n"
                    "NOTE 'Hello from ?WHO?'\n"
                    "* comment lines are echoed\n"
                    "TIM\n"
                    "INCL& 'inc/part.inc' trailing words ignored\n"
                    "TABS 8\n"
                    "NOTE 'back in main'\n"
                    "COMM \"second line\"\n");
  EXPECT_EQ(run.status, 0);

  const std::string reading = noteLine("Now reading file \"deck.dat\"");
  const std::string includePart =
      std::string("\n").append(noteLine("Now including file \"inc/part.inc\""));
  const std::string includeMore =
      std::string("\n").append(noteLine("Now including file \"inc/../other/more.inc\""));
  const std::string backToPart =
      std::string("\n").append(noteLine("Now returning to file \"inc/part.inc\""));
  const std::string backToDeck =
      std::string("\n").append(noteLine("Now returning to file \"deck.dat\""));
  // Notes continue across general commands and included files until another keyword.
  const std::string notes =
      "\n\n**********************\n* Hello from the lab *\n**********************\n\n\n" +
      bannerLine("Execution time so far: # seconds", '=') +
      "\n\n****************\n* in more      *\n* in part      *\n* back in main *\n"
      "* second line  *\n****************\n\n" +
      normalEnd();
  EXPECT_EQ(run.report,
            startOfRun() + reading +
                "\n00002:  ECHO\n"
                "00003:  DEF& WHO 'the ?PLACE?'\n"
                "00004:  DEF PLACE lab\n"
                "00005:  NOTE 'Hello from the lab'\n"
                "00006:  * comment lines are echoed\n"
                "00007:  TIM\n"
                "00008:  INCL& 'inc/part.inc' trailing words ignored\n" +
                includePart + "\n00001:  CD ../other\n00002:  INCL& more.inc\n" + includeMore +
                "\n00001:  NOTE 'in more'\n" + backToPart +
                "\n00003:  COMM 'in part'\n00004:  EOF\n" + backToDeck +
                "\n00009:  TABS 8\n00010:  NOTE 'back in main'\n00011:  COMM \"second line\"\n" +
                notes);
  // The echo goes to the report only.
  EXPECT_EQ(run.console,
            startOfRun() + reading + includePart + includeMore + backToPart + backToDeck + notes);
}

// Editors on some systems begin a file saved as UTF-8 with a byte-order mark: skipped at the
// start of any input, where it once made the first keyword unknown ("\ufeffNOTE").
TEST(InputDeck, AByteOrderMarkStartingAnInputIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string deck;
    std::string included;  // part.inc, when written
    bool fromStandardInput;
  };
  const Case cases[] = {
      {mark + "NOTE 'marked'\n", "", false},
      {"INCL part.inc\n", mark + "NOTE 'marked'\n", false},
      {mark + "NOTE 'marked'\n", "", true},
      // Only at the start: elsewhere the mark is part of the text.
      {"NOTE 'marked'\nNOTE '" + mark + "'\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deck);
    TempDir dir;
    dir.write("deck.dat", c.deck);
    if (!c.included.empty()) dir.write("part.inc", c.included);
    const RunResult run = c.fromStandardInput ? runMarlovent(dir.path(), {}, c.deck)
                                              : runMarlovent(dir.path(), {"deck.dat", "out.txt"});
    const std::string report = c.fromStandardInput ? run.out : dir.read("out.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
    EXPECT_NE(report.find("\n* marked *\n"), std::string::npos) << report;
  }
}

// A component table as typed in an editor: names of two- and three-byte characters stand in
// the same columns as their ASCII twin, so every row reads MW 100 and SG 0.80 and gets the same
// critical temperature. The multi-byte rows once read SG 100 and Tc 0.80 K (MW 3.24e19). The
// byte-order mark before the first line takes no column either. In the report the names are
// whole and the rows line up, as wide on screen as the ASCII row.
TEST(InputDeck, MultiByteNamesLeaveTheirValuesInTheirColumns) {
  const DeckRun run(
      "\xEF\xBB\xBF" "CHAR OIL\n"
      "  COMP          MW      SG      Tc K\n"
      "  \xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84      100     0.80\n"
      "  AAAAAAAA      100     0.80\n"
      "  \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC          100     0.80\n"
      "  C1\n"
      "END\n"
      "MIX FEED 0.1 0.1 0.1 0.7\n");
  EXPECT_EQ(run.status, 0) << run.console;
  const auto tables = tableRows(run.report);
  ASSERT_EQ(tables.size(), 2u) << run.report;
  ASSERT_EQ(tables[0].size(), 4u) << run.report;
  const auto numbersOf = [](const std::string& row) {
    std::istringstream fields(row);
    std::vector<std::string> numbers;
    std::string field;
    fields >> field;  // the name
    while (fields >> field) numbers.push_back(field);
    return numbers;
  };
  const std::vector<std::string> ascii = numbersOf(tables[0][1]);
  ASSERT_EQ(ascii.size(), 3u) << tables[0][1];
  EXPECT_EQ(ascii[0], "100.000");
  EXPECT_EQ(ascii[1], "0.80000");
  EXPECT_EQ(numbersOf(tables[0][0]), ascii) << tables[0][0];
  EXPECT_EQ(numbersOf(tables[0][2]), ascii) << tables[0][2];

  const auto onScreen = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  const std::string names[] = {
      "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", "AAAAAAAA",
      "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"};
  for (const auto& rows : tables) {
    ASSERT_GE(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NE(rows[i].find(names[i] + " "), std::string::npos) << rows[i];
      EXPECT_EQ(onScreen(rows[i]), onScreen(rows[1])) << rows[i] << "\n" << rows[1];
    }
  }
}

// Names of East Asian wide characters (two columns each on screen) and of combining marks (none)
// stand where an editor shows them: every row reads MW 100 and SG 0.80, and the report pads each
// name by the columns it shows, so its rows are the ASCII row with the name swapped. Four "油"
// once counted four columns, and the row's MW was read as a keyword.
TEST(InputDeck, WideAndCombiningNamesLeaveTheirValuesInTheirColumns) {
  const std::string wide = "\xE6\xB2\xB9\xE6\xB2\xB9\xE6\xB2\xB9\xE6\xB2\xB9";  // 油油油油
  const std::string fullWidth = "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3\xEF\xBC\xA4";  // ＡＢＣＤ
  const std::string combining = "Ae\xCC\x81" "AAAAAA";  // A, e and an acute, six A: 8 columns
  const DeckRun run("CHAR OIL\n"
                    "  COMP          MW      SG      Tc K\n"
                    "  AAAAAAAA      100     0.80\n"
                    "  " + wide + "      100     0.80\n"
                    "  " + fullWidth + "      100     0.80\n"
                    "  " + combining + "      100     0.80\n"
                    "  C1\n"
                    "END\n"
                    "MIX FEED 0.1 0.1 0.1 0.1 0.6\n");
  EXPECT_EQ(run.status, 0) << run.console;
  const auto tables = tableRows(run.report);
  ASSERT_EQ(tables.size(), 2u) << run.report;
  for (const auto& rows : tables) {
    ASSERT_GE(rows.size(), 4u) << run.report;
    const std::string& ascii = rows[0];
    const std::size_t at = ascii.find("AAAAAAAA");
    ASSERT_NE(at, std::string::npos) << ascii;
    for (std::size_t i = 1; i < 4; ++i) {
      const std::string name = i == 1 ? wide : i == 2 ? fullWidth : combining;
      std::string expected = ascii;
      expected.replace(at, 8, name);
      EXPECT_EQ(rows[i], expected);
    }
  }
}

// Every occurrence of a text replaced by another.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// True when the text is well-formed UTF-8 (RFC 3629: no overlong form, surrogate or code point
// above U+10FFFF).
bool isUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF             ? 3
                               : lead >= 0xF0 && lead <= 0xF4             ? 4
                                                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((byte(k) & 0xC0) != 0x80) return false;
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
      return false;
    i += length;
  }
  return true;
}

// One deck naming everything the report lays out after a user's name: a characterisation, a
// component (in the component and BIP tables, the mixture, flash and process tables, a lump's
// note, a Gibbs scan's heading and an experiment's columns), a mixture, a separator, a process and
// its stage, an envelope and a note. "@@@@@@@@" stands for a name of eight columns.
const std::string everyNamedTable =
    "NOTE '@@@@@@@@ note'\n"
    "CHAR @@@@@@@@\n"
    "  COMP      MW      Tc K     Pc bar   AF\n"
    "  C1        16.043  190.56   45.99    0.011\n"
    "  C3        44.097  369.83   42.48    0.152\n"
    "  @@@@@@@@  58.123  425.12   37.96    0.2\n"
    "  NC10      142.29  617.7    21.1     0.49\n"
    "  BIPS      C1        C3        @@@@@@@@  NC10\n"
    "  C1                  0.01      0.02      0.04\n"
    "  C3                            0.005     0.02\n"
    "  @@@@@@@@                                0.015\n"
    "END\n"
    "LUMP X@@@@@@@@ C1 0.123456789 C3 0.123456789 @@@@@@@@ 0.123456789 NC10 0.123456789\n"
    "MIX @@@@@@@@ 0.5 0.2 0.1 0.2\n"
    "MIX FEED 0.5 0.2 0.1 0.2\n"
    "MIX INJ 0 0 1 0\n"
    "TEMP 300 K\n"
    "PRES 10 bar\n"
    "FLASH\n"
    "GIBB 4\n"
    "SEP @@@@@@@@\n"
    "END\n"
    "PROC @@@@@@@@\n"
    "  STAGE @@@@@@@@\n"
    "    SEP @@@@@@@@\n"
    "  END\n"
    "END\n"
    "APPLY PROC @@@@@@@@\n"
    "P-T\n"
    "  ID \"@@@@@@@@\"\n"
    "END\n"
    "TEMP 350 K\n"
    "CCE\n"
    "  P     LVF   Y-@@@@@@@@  K-@@@@@@@@  ZWT-@@@@@@@@\n"
    "  bar\n"
    "  20\n"
    "  10\n"
    "END\n";

// A name of wide characters, or of format controls (which take no column), is laid out as its
// ASCII twin of the same columns: the report with the twin in its place is the twin's report,
// to the byte. Headings, their "=" rules, the BIP table's headings and rows, the process table,
// a lump note's wrapped line, a Gibbs scan's and an experiment's headings were once placed by
// bytes (rules 4 longer than a heading of "한한한한", a BIP row cut inside a character) or took a
// column per control (a name after a bidirectional isolate read its table one column right).
TEST(InputDeck, NamesStandInEveryTableWhereTheirAsciiTwinsStand) {
  struct Case {
    std::string name;
    std::string twin;
    const char* what;
  };
  const Case cases[] = {
      {"\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C", "HHHHHHHH", "four Hangul syllables"},
      {"\xED\x95\x9C" "AB\xED\x95\x9C" "CD", "HHABHHCD", "wide and narrow mixed"},
      {"\xE2\x81\xA6\xED\x95\x9C\xED\x95\x9C" "ABCD", "HHHHABCD", "after a bidirectional isolate"},
      {"\xF3\xA0\x81\x81\xED\x95\x9C\xED\x95\x9C" "ABCD", "HHHHABCD", "after a tag character"},
  };
  std::map<std::string, std::string> twinReports;
  for (const Case& c : cases) {
    if (!twinReports.count(c.twin)) {
      const DeckRun twin(replacedAll(everyNamedTable, "@@@@@@@@", c.twin));
      ASSERT_EQ(twin.status, 0) << twin.report;
      twinReports[c.twin] = twin.report;
    }
    const DeckRun wide(replacedAll(everyNamedTable, "@@@@@@@@", c.name));
    EXPECT_EQ(wide.status, 0) << c.what << "\n" << wide.report;
    EXPECT_EQ(replacedAll(wide.report, c.name, c.twin), twinReports[c.twin]) << c.what;
  }
}

// A name wider than its table's field is cut to the field between two characters: a wide
// character that does not fit leaves its column blank, and the numbers stay in the columns of the
// ASCII name of nine letters. Nine Hangul syllables (eighteen columns) were cut inside a character
// in the BIP table (invalid UTF-8 in the report) and ran into the next heading, and they pushed
// the row's numbers nine columns right in the mixture table and three in the flash table.
TEST(InputDeck, NamesWiderThanTheirFieldAreCutBetweenCharacters) {
  const std::string han = "\xED\x95\x9C";
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += han;
  const std::string deck =
      "CHAR OIL\n"
      "  COMP                MW      Tc K     Pc bar   AF\n"
      "  C1                  16.043  190.56   45.99    0.011\n"
      "  @@@@@@@@@@@@@@@@@@  58.123  425.12   37.96    0.2\n"
      "  NC10                142.29  617.7    21.1     0.49\n"
      "  BIPS  C1                  @@@@@@@@@@@@@@@@@@  NC10\n"
      "  C1                        0.02                0.04\n"
      "  @@@@@@@@@@@@@@@@@@                            0.015\n"
      "END\n"
      "MIX FEED 0.5 0.2 0.3\n"
      "FLASH 300 K 10 bar\n";
  const DeckRun wide(replacedAll(deck, "@@@@@@@@@@@@@@@@@@", nine));
  const DeckRun twin(replacedAll(deck, "@@@@@@@@@@@@@@@@@@", "HHHHHHHHH         "));
  ASSERT_EQ(twin.status, 0) << twin.report;
  EXPECT_EQ(wide.status, 0) << wide.report;
  EXPECT_TRUE(isUtf8(wide.report)) << wide.report;

  // The rows that start with the name: the BIP table's (a field of 10 columns), the mixture's (9)
  // and the flash's (15), in that order; the rest of each row is the twin's.
  struct Row {
    std::size_t field;
    std::string shown;
  };
  const Row rows[] = {{10, han + han + han + han + han},
                      {9, han + han + han + han + " "},
                      {15, han + han + han + han + han + han + han + " "}};
  std::vector<std::string> wideRows, twinRows;
  for (const std::string& line : lines(wide.report))
    if (line.compare(0, han.size(), han) == 0) wideRows.push_back(line);
  for (const std::string& line : lines(twin.report))
    if (line.compare(0, 9, "HHHHHHHHH") == 0) twinRows.push_back(line);
  ASSERT_EQ(twinRows.size(), 3u) << twin.report;
  ASSERT_EQ(wideRows.size(), 3u) << wide.report;
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(wideRows[i], rows[i].shown + twinRows[i].substr(rows[i].field)) << twinRows[i];

  // Over the BIP table's dashes the name is cut to their nine columns and centred, the odd blank
  // before it.
  const std::string twinHeading = "                C1    HHHHHHHHH    NC10";
  ASSERT_EQ(block(twin.report, twinHeading, 1).size(), 1u) << twin.report;
  const std::string wideHeading =
      replacedAll(twinHeading, "HHHHHHHHH", " " + han + han + han + han);
  EXPECT_EQ(block(wide.report, wideHeading, 1).size(), 1u) << wide.report;
}

TEST(InputDeck, UnknownKeywordStopsTheRunBeforeAnyCalculation) {
  struct Case {
    std::string deck;
    std::string boxes;
  };
  const Case cases[] = {
      {"FOO 1 2 3\nNOTE 'not written'\n", unknownKeyword("FOO", 1, 1, "deck.dat", "FOO 1 2 3")},
      // A TAB at the start of a line reaches column 100 (from 0) with the default width.
      {"\tBAR\n", unknownKeyword("BAR", 101, 1, "deck.dat", "\tBAR")},
      {"TABS 4\n\tBAR\n", unknownKeyword("BAR", 5, 2, "deck.dat", "\tBAR")},
      // 16 + heading + 2 + first line fills the 80 columns exactly with a word of 13 letters;
      // one letter more and the heading stands alone.
      {"  ABCDEFGHIJKLM\n", unknownKeyword("ABCDEFGHIJKLM", 3, 1, "deck.dat", "  ABCDEFGHIJKLM")},
      {"  ABCDEFGHIJKLMN\n",
       std::string("\n").append(bannerLine("ERROR", '#')) +
           "Keyword \"ABCDEFGHIJKLMN\" not recognized in current context.\n"
           "Problem detected at column 3 of line 1 of the file \"deck.dat\".\n"
           "Most recent line: \"  ABCDEFGHIJKLMN\".\n"},
  };
  for (const auto& c : cases) {
    const DeckRun run(c.deck);
    EXPECT_EQ(run.status, 1) << c.deck;
    std::string expected = startOfRun() + noteLine("Now reading file \"deck.dat\"") + c.boxes +
                           abnormalEnd("Execution terminating due to excessive errors",
                                       "Total abnormalities: 0 warnings, 1 error.");
    EXPECT_EQ(run.report, expected) << c.deck;
    EXPECT_EQ(run.console, expected) << c.deck;
  }
}

// Reading goes on after up to 19 errors; the 20th error's box stops it.
TEST(InputDeck, TwentiethErrorStopsReading) {
  for (int words : {19, 20, 21}) {
    std::string deck;
    std::string boxes;
    for (int i = 1; i <= words; ++i) {
      const std::string word = std::string("W").append(std::to_string(i));
      deck += word + "\n";
      if (i <= 20) boxes += unknownKeyword(word, 1, i, "deck.dat", word);
    }
    const DeckRun run(deck);
    EXPECT_EQ(run.status, 1);
    int reported = words < 20 ? words : 20;
    EXPECT_EQ(run.report,
              startOfRun() + noteLine("Now reading file \"deck.dat\"") + boxes +
                  abnormalEnd("Execution terminating due to excessive errors",
                              "Total abnormalities: 0 warnings, " + std::to_string(reported) +
                                  " errors."))
        << words;
  }
}

TEST(InputDeck, OutOfRangeValuesWarnAndTheRunGoesOn) {
  const DeckRun run("TABS 0\nTABS 150\nTABS 2.5\nTABS 2\n");
  EXPECT_EQ(run.status, 0);
  auto warning = [](const std::string& title, int line, const std::string& text,
                    const std::string& last) {
    return std::string("\n").append(bannerLine("WARNING: " + title, '#')) +
           "Problem detected at column 6 of line " + std::to_string(line) +
           " of the file \"deck.dat\".\nMost recent line: \"" + text + "\".\nMost recent word: \"TABS\".\n" + last + "\n";
  };
  std::string expected =
      startOfRun() + noteLine("Now reading file \"deck.dat\"") +
      warning("Input value too small", 1, "TABS 0", "The input value 0 was replaced by 1.") +
      warning("Input value too large", 2, "TABS 150", "The input value 150 was replaced by 100.") +
      warning("Integer expected, but floating-point number found", 3, "TABS 2.5",
              "The value 2.5 was truncated to 2.") +
      abnormalEnd("Execution terminating normally, but with warnings",
                  "Total abnormalities: 3 warnings, 0 errors.");
  EXPECT_EQ(run.report, expected);
}

TEST(InputDeck, MissingIncludedFileIsFatalAtItsLine) {
  const DeckRun run("NOTE 'x'\nINCL& nope.inc\nNOTE 'y'\n");
  EXPECT_EQ(run.status, 1);
  std::string expected = startOfRun() + noteLine("Now reading file \"deck.dat\"") + "\n" +
                         bannerLine("FATAL ERROR: Could not open file \"nope.inc\"", '#') +
                         "Problem detected at column 7 of line 2 of the file \"deck.dat\".\n"
                         "Most recent line: \"INCL& nope.inc\".\n"
                         "Most recent word: \"INCL\".\n" +
                         abnormalEnd("Execution terminating due to a fatal error",
                                     "Total abnormalities: 0 warnings, 1 error.");
  EXPECT_EQ(run.report, expected);
  EXPECT_EQ(run.console, expected);
}

TEST(InputDeck, NotesAreFramedToTheirLongestLine) {
  struct Case {
    std::string deck;
    std::string note;
  };
  const Case cases[] = {
      {"NOTE 'eighteen character'\nCOMM \"twelve chars\"\n",
       "**********************\n* eighteen character *\n* twelve chars       *\n"
       "**********************\n"},
      {"NOTE ''\n", "****\n*  *\n****\n"},
      // Lines padded by the columns they show: 油田 takes four, e with a combining acute one.
      {"NOTE '\xE6\xB2\xB9\xE7\x94\xB0 field'\nCOMM 'e\xCC\x81 twelve'\n",
       "**************\n* \xE6\xB2\xB9\xE7\x94\xB0 field *\n* e\xCC\x81 twelve   *\n"
       "**************\n"},
      // Format controls take none: two bidirectional overrides and an isolate, and the tag
      // characters of a flag (U+1F3F4 and six tags, two columns), once a column each.
      {"NOTE 'A\xE2\x80\xAEright\xE2\x80\xAC \xE2\x81\xA6x\xE2\x81\xA9'\n"
       "COMM '\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE"
       "\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF flag'\n",
       "************\n* A\xE2\x80\xAEright\xE2\x80\xAC \xE2\x81\xA6x\xE2\x81\xA9 *\n"
       "* \xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5\xF3\xA0\x81\xAE"
       "\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF flag  *\n************\n"},
      // Two notes apart from each other: a keyword between them ends the first.
      {"COMM a\nTIM\nnote b\n", "*****\n* a *\n*****\n\n\n" +
                                       bannerLine("Execution time so far: # seconds", '=') +
                                       "\n\n*****\n* b *\n*****\n"},
  };
  for (const auto& c : cases) {
    const DeckRun run(c.deck);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.report, startOfRun() + noteLine("Now reading file \"deck.dat\"") + "\n\n" +
                              c.note + "\n" + normalEnd())
        << c.deck;
  }
}

// An unquoted note keeps its first word; the rest of the line is read as keywords.
TEST(InputDeck, UnquotedNoteKeepsOneWord) {
  const DeckRun run("NOTE Feed from well\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.report,
            startOfRun() + noteLine("Now reading file \"deck.dat\"") +
                unknownKeyword("from", 11, 1, "deck.dat", "NOTE Feed from well") +
                unknownKeyword("well", 16, 1, "deck.dat", "NOTE Feed from well") +
                abnormalEnd("Execution terminating due to excessive errors",
                            "Total abnormalities: 0 warnings, 2 errors."));
}

// With a free variable the regression runs first, then the final evaluation; both print.
TEST(InputDeck, RegressionPathAroundTheFinalEvaluation) {
  const DeckRun run("VAR X 1 0 2\nNOTE 'n'\n");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> outline;
  for (const auto& line : lines(run.report))
    if (line.rfind("======  ", 0) == 0 || line.find("Variable Definitions") != std::string::npos ||
        line == "* n *")
      outline.push_back(line);
  const std::vector<std::string> expected = {
      "======  NOTE: Now reading file \"deck.dat\"  ======",
      "======  NOTE: Start of regression  ======",
      "Initial Variable Definitions",
      "* n *",
      "======  NOTE: Regression finished after 0 iterations (1 evaluation)  ======",
      "Final Variable Definitions",
      "* n *",
      "======  Execution terminating normally  ======",
      "======  Total execution time: # seconds  ======",
  };
  EXPECT_EQ(outline, expected);
}

}  // namespace
