/*
 * Checks how Program builds its banner lines, how the Marlovent constructor sets the product
 * statics, how printBannerBox lays a box out into an OutputSet, how the process clock skips paused
 * time, and how the last-resort handlers report and end a run. Program's members are statics
 * shared by every test, so a test that changes them keeps the old values in a local Saved struct
 * whose destructor puts them back when the test ends, whether or not an expectation failed.
 */
#include "base/Program.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Marlovent.h"
#include "base/File.h"
#include "base/Writer.h"

namespace {

class StringStream {
public:
  // The stringbuf is declared before the OutFile, so it is already constructed when the OutFile is
  // given its address here.
  StringStream() : file(&buffer) {}
  std::string text() const { return buffer.str(); }
  std::stringbuf buffer;
  OutFile file;
};

std::vector<std::string> marloventBannerLines() {
  return {"Marlovent", "", "For Compositional", "Phase Behavior Modeling", "", "Version 2.02"};
}

TEST(Program, BannerLinesSkipEmptySubtitlesAndVersion) {
  struct Saved {
    std::vector<std::string> subtitles = Program::subtitles;
    std::string version = Program::version;
    std::string name = Program::name;
    ~Saved() {
      Program::subtitles = subtitles;
      Program::version = version;
      Program::name = name;
    }
  } saved;
  // The empty middle subtitle is dropped, and blank lines go around the subtitle group and before
  // the version line, as the expected lines show.
  Program::name = "Marlovent";
  Program::version = "2.02";
  Program::subtitles = {"For Compositional", "", "Phase Behavior Modeling"};
  std::vector<std::string> lines{"kept"};
  Program frame;
  // appendBannerLines appends and does not clear, so the line that was already there stays first.
  frame.appendBannerLines(lines);
  std::vector<std::string> expected = marloventBannerLines();
  expected.insert(expected.begin(), "kept");
  EXPECT_EQ(lines, expected);

  // With every subtitle empty and no version, neither the blank separators nor a version line are
  // added; only the name is left.
  Program::subtitles = {"", ""};
  Program::version = "";
  lines.clear();
  frame.appendBannerLines(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"Marlovent"});
}

TEST(Program, MarloventSetsTheProductStatics) {
  Marlovent app;
  EXPECT_EQ(Program::name, "Marlovent");
  EXPECT_EQ(Program::lowerCaseName, "marlovent");
  EXPECT_EQ(Program::version, "2.02");
  std::vector<std::string> lines;
  app.appendBannerLines(lines);
  EXPECT_EQ(lines, marloventBannerLines());
}

TEST(PrintBannerBox, CentresTheMarloventBanner) {
  StringStream out;
  out.file.pendingBlankLines = 2;
  OutputSet set(&out.file);
  // The widest line, "Phase Behavior Modeling", is 23 columns; a margin of 3 on each side gives 29
  // inside and 31 with the borders, and (80 - 31) / 2 = 24 columns of indent. The two pending
  // blank lines come first, and one is left pending afterwards.
  printBannerBox(set, marloventBannerLines(), 0, 80, 3, '*');
  const std::string indent(24, ' ');
  const std::string border = indent + std::string(31, '*');
  const std::string empty = indent + "*" + std::string(29, ' ') + "*";
  std::string expected = "\n\n" + border + "\n" + empty + "\n" +
                         indent + "*          Marlovent          *\n" +
                         empty + "\n" +
                         indent + "*      For Compositional      *\n" +
                         indent + "*   Phase Behavior Modeling   *\n" +
                         empty + "\n" +
                         indent + "*        Version 2.02         *\n" +
                         empty + "\n" + border + "\n";
  EXPECT_EQ(out.text(), expected);
  EXPECT_EQ(out.file.pendingBlankLines, 1);
}

TEST(PrintBannerBox, WidthIndentAndActivity) {
  // Odd spare columns go after the text; the minimum width widens the box.
  StringStream narrow;
  OutputSet narrowSet(&narrow.file);
  // Minimum width 10 on a page of 20 gives an indent of (20 - 10) / 2 = 5; the 6 spare columns
  // inside split 3 and 3 around "ab".
  printBannerBox(narrowSet, {"ab"}, 10, 20, 0, '#');
  EXPECT_EQ(narrow.text(), "\n     ##########\n     #        #\n     #   ab   #\n     #        #\n     ##########\n");

  // A box wider than the page is not indented.
  StringStream wide;
  OutputSet wideSet(&wide.file);
  std::string longLine(90, 'x');
  printBannerBox(wideSet, {longLine}, 0, 80, 3, '*');
  std::string text = wide.text();
  // 90 characters plus a margin of 3 on each side plus two borders make 98; substr starts at 1 to
  // skip the leading newline.
  EXPECT_EQ(text.substr(1, text.find('\n', 1) - 1), std::string(98, '*'));

  // A member below its threshold takes nothing, not even the blank lines.
  StringStream silent;
  silent.file.level = 0;
  silent.file.threshold = 1;
  OutputSet silentSet(&silent.file);
  printBannerBox(silentSet, {"x"}, 0, 80, 3, '*');
  EXPECT_EQ(silent.text(), "");
}

// Lines of wide characters and combining marks (a title, a subtitle) are centred by the columns
// they show, so the right edge stays straight; bytes once pushed it out by one per ideograph
// byte.
TEST(PrintBannerBox, CentresByDisplayColumns) {
  StringStream out;
  OutputSet set(&out.file);
  const std::string oilField = "\xE6\xB2\xB9\xE7\x94\xB0";  // four columns
  const std::string acute = "e\xCC\x81";                     // one
  // The widest line is 4 columns, so with a margin of 1 the box is 8 wide; the accented line of
  // one column has 5 spare columns, 2 before it and 3 after, and a page width of 0 gives no
  // indent.
  printBannerBox(set, {oilField, acute, "abcd"}, 0, 0, 1, '*');
  EXPECT_EQ(out.text(), "\n********\n*      *\n* " + oilField + " *\n*  " + acute +
                            "   *\n* abcd *\n*      *\n********\n");
}

TEST(ProgramClock, PausedTimeIsNotCounted) {
  Program::resumeClock();  // no pause open: restarts the clock
  EXPECT_LT(Program::elapsedSeconds(), 0.05);
  Program::pauseClock();
  std::clock_t begin = std::clock();
  // Burns about 0.2 s of processor time while paused, twice the bound checked after resuming.
  while (std::clock() - begin < CLOCKS_PER_SEC / 5) {
  }
  EXPECT_EQ(Program::pauseCount, 1u);
  Program::resumeClock();
  EXPECT_EQ(Program::pauseCount, 0u);
  EXPECT_LT(Program::elapsedSeconds(), 0.1);
}

// The last-resort handlers box their message on the console and the report and end the run.
TEST(ProgramLastResort, BoxesOnBothStreamsOrOneLineOnStandardError) {
  struct Saved {
    OutFile* console = Program::console;
    OutFile* output = Program::standardOutput;
    ErrorCounts counts = Program::errorCounts;
    ~Saved() {
      Program::console = console;
      Program::standardOutput = output;
      Program::errorCounts = counts;
    }
  } saved;
  struct Case {
    void (*handler)();
    std::string box;
  };
  const Case cases[] = {
      {Program::reportUnexpectedTermination,
       "\n######  FATAL ERROR: Unexpected termination  ######\n"
       "Execution terminated because of an unexpected exception.\n"
       "Please report this problem to Varn Technologies.\n"},
      {Program::reportMemoryExhausted,
       "\n######  FATAL ERROR: Dynamic memory exhausted  ######\n"
       "Try to increase the memory available to the program.\n"
       "Otherwise, the problem size will have to be reduced.\n"},
  };
  for (const auto& c : cases) {
    StringStream console, report;
    // With the report's level at 0, a box that still reaches it shows that fatal messages pass
    // over the level.
    report.file.level = 0;  // a silenced report still receives a fatal box
    Program::console = &console.file;
    Program::standardOutput = &report.file;
    Program::errorCounts = ErrorCounts{};
    // Each handler throws FatalError instead of returning, and counts exactly one fatal error.
    EXPECT_THROW(c.handler(), FatalError);
    EXPECT_EQ(console.text(), c.box);
    EXPECT_EQ(report.text(), c.box);
    EXPECT_EQ(Program::errorCounts.fatal, 1);
  }
  // Checked after reportMemoryExhausted has run, which leaves the memory reserve unset.
  EXPECT_EQ(Program::memoryReserve, nullptr);

  // With neither stream set, the handler writes a single line to standard error instead of a box.
  Program::console = nullptr;
  Program::standardOutput = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(Program::reportUnexpectedTermination(), FatalError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unexpected termination.\n");
}

}  // namespace
