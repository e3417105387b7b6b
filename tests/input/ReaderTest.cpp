/*
 * Tests Reader's numeric reads over in-memory text built with the Input harness: clamping and
 * truncation with their warning boxes, values equal to the one passed in, readReals stopping at a
 * record end and at the end of input, the place a box names after a look ahead, and the note
 * written when a Reader is built. Input clears that note, so the console holds only what each test
 * causes.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/Reader.h"
#include "InputHarness.h"

namespace {

using inputtest::Input;

TEST(ReadReal, ClampsToTheRangeWithAWarningThatSaysWhere) {
  Input input("X 1e9 -3 50");
  std::string word;
  ASSERT_EQ(input.reader->readWord(word), 1);
  double value = 0;
  ASSERT_EQ(input.reader->readReal(value, 0, 100), 1);
  EXPECT_EQ(value, 100);
  // The box gives column 3, where 1e9 stands, and "X" as the last word read before the number.
  EXPECT_EQ(input.consoleText.str(),
            "\n######  WARNING: Input value too large  ######\n"
            "Problem detected at column 3 of line 1 of the standard input.\n"
            "Most recent line: \"X 1e9 -3 50\".\n"
            "Most recent word: \"X\".\n"
            "The input value 1e+09 was replaced by 100.\n");
  // -3 is below the new minimum and is raised to 0.25. 50 lies in range and draws no warning, so
  // two warnings are counted in all.
  ASSERT_EQ(input.reader->readReal(value, 0.25, 100), 1);
  EXPECT_EQ(value, 0.25);
  EXPECT_NE(input.consoleText.str().find("Input value too small"), std::string::npos);
  EXPECT_NE(input.consoleText.str().find("The input value -3 was replaced by 0.25."),
            std::string::npos);
  ASSERT_EQ(input.reader->readReal(value, 0, 100), 1);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(input.counts.warnings, 2);
}

// 500 lies outside 0 to 100 but equals the value passed in, so neither "500" nor the three values
// of "3*500" is clamped or warned about.
TEST(ReadReal, AValueEqualToTheDefaultIsNeverClamped) {
  Input input("500 3*500");
  double value = 500;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(input.reader->readReal(value, 0, 100), 1);
    EXPECT_EQ(value, 500);
  }
  EXPECT_EQ(input.counts.warnings, 0);
}

TEST(ReadInteger, TruncatesFractionsAndClampsWithWarnings) {
  Input input("2.7 2.0 -7.9 1e12 5");
  int value = 0;
  // No word has been read yet, so the box shows an empty most recent word.
  ASSERT_EQ(input.reader->readInteger(value, 0, 10), 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(input.consoleText.str(),
            "\n######  WARNING: Integer expected, but floating-point number found  ######\n"
            "Problem detected at column 1 of line 1 of the standard input.\n"
            "Most recent line: \"2.7 2.0 -7.9 1e12 5\".\n"
            "Most recent word: \"\".\n"
            "The value 2.7 was truncated to 2.\n");
  input.consoleText.str("");
  value = 9;
  ASSERT_EQ(input.reader->readInteger(value, 0, 10), 1);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(input.consoleText.str(), "");  // 2.0 is an integer
  ASSERT_EQ(input.reader->readInteger(value, 0, 10), 1);
  // One value can draw two warnings: one for the truncation and one for raising the result to the
  // minimum.
  EXPECT_EQ(value, 0);  // truncated to -7, then raised to the minimum
  EXPECT_NE(input.consoleText.str().find("The value -7.9 was truncated to -7."),
            std::string::npos);
  EXPECT_NE(input.consoleText.str().find("The input value -7 was replaced by 0."),
            std::string::npos);
  ASSERT_EQ(input.reader->readInteger(value, 0, 2147483647), 1);
  EXPECT_EQ(value, 2147483647);
  ASSERT_EQ(input.reader->readInteger(value, 0, 10), 1);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(input.counts.warnings, 3);
  // At the end of input the result is -1 and the value is left as it was.
  EXPECT_EQ(input.reader->readInteger(value, 0, 10), -1);
  EXPECT_EQ(value, 5);
}

TEST(ReadReals, StopsAtARecordEndAndReportsTheEndOfInput) {
  Input input("1, 2 / 9\n4 5");
  double values[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(input.reader->readReals(values, 5, -10, 10), 2);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], -1);
  EXPECT_EQ(values[4], -1);
  // A count of 0 reads nothing and returns 0.
  EXPECT_EQ(input.reader->readReals(values, 0, -10, 10), 0);
  // The input ends after 4 and 5. The result is ~2 (that is, -3), the bitwise complement of the
  // number of values read, which marks the end of input.
  EXPECT_EQ(input.reader->readReals(values, 3, -10, 10), ~2);
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[1], 5);
  EXPECT_EQ(values[2], -1);
}

// A look ahead that went on to a later line and put its word back leaves a message's place on
// the word before it: the box names that word's line and shows it. It once named the line read
// last with the column of the word before (column 13 of line 5 for AND on line 4).
TEST(Reader, ALocationNamesTheLineItsColumnIsOn) {
  // BOUND takes columns 1 to 5, 250 takes columns 7 to 9, F takes column 11 and AND starts at
  // column 13.
  Input input("BOUND 250 F AND\n! a comment\n\nPRES 5 MPA");
  Reader& reader = *input.reader;
  for (const char* expected : {"BOUND", "250", "F", "AND"}) EXPECT_EQ(input.nextWord(), expected);
  double value = 0;
  EXPECT_EQ(reader.readReal(value, 0, 1), 0);
  reader.reportProblemHere("A limit was expected.");
  EXPECT_EQ(input.consoleText.str(),
            "\n######  ERROR: A limit was expected  ######\n"
            "Problem detected at column 13 of line 1 of the standard input.\n"
            "Most recent line: \"BOUND 250 F AND\".\n");
  input.consoleText.str("");
  EXPECT_EQ(input.nextWord(), "PRES");
  reader.reportProblemHere("A limit was expected.");
  EXPECT_EQ(input.consoleText.str(),
            "\n######  ERROR: A limit was expected  ######\n"
            "Problem detected at column 1 of line 4 of the standard input.\n"
            "Most recent line: \"PRES 5 MPA\".\n");
}

// This test builds the streams by hand because Input clears the note that this test checks.
TEST(Reader, NotesTheStandardInputOnAllStreams) {
  std::stringbuf source("A");
  InFile in(&source);
  std::ostringstream consoleText, outputText;
  OutFile console(consoleText.rdbuf());
  OutFile output(outputText.rdbuf());
  ErrorCounts counts;
  Writer writer(&counts, &console, &output);
  Reader reader(&in, writer);
  EXPECT_EQ(consoleText.str(), "\n======  NOTE: Now reading standard input  ======\n");
  EXPECT_EQ(outputText.str(), consoleText.str());
}

}  // namespace
