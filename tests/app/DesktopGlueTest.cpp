/*
 * Tests the desktop glue with fixed tables and real shell runs. It covers how `handleFinderLaunch`
 * trims argc and records the program path, and how `appendShellEscaped` and `terminalCommand`
 * quote text for a shell. It also checks that the file dialogs report unavailable without opening
 * anything, and traces which file `suggestedOutputName` takes its name from.
 */
#include "base/DesktopGlue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Program.h"

namespace {

struct LaunchCase {
  std::vector<std::string> args;
  int expectedArgc;
};

// Each case gives argv and the argc expected after the call. A trailing pair is dropped only when
// argc is above 2 and the last-but-one word starts with "-NSDoc": {"prog", "in.dat",
// "-NSDocumentRevisionsDebugMode", "YES"} ends with argc 2.
TEST(HandleFinderLaunch, DropsOnlyATrailingNSDocPair) {
  const LaunchCase cases[] = {
      {{"prog", "in.dat", "-NSDocumentRevisionsDebugMode", "YES"}, 2},
      {{"prog", "-NSDoc", "x"}, 1},
      {{"prog", "in.dat", "out.txt"}, 3},
      // Two arguments are never an option pair.
      {{"prog", "-NSDoc"}, 2},
      // Only the last-but-one position counts.
      {{"prog", "-NSDoc", "x", "y"}, 4},
      // No desktop launch here: a process-serial-number argument is an ordinary argument.
      {{"prog", "-psn_0_12345"}, 2},
      {{"prog"}, 1},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    // `const_cast` is needed because the function takes `char**`. The strings live in `c.args`,
    // which outlives the call.
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    // The null entry closes the array the way a real argv is closed.
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    handleFinderLaunch(argc, argv.data());
    // Streaming the last argument names the case that failed.
    EXPECT_EQ(argc, c.expectedArgc) << c.args.back();
    // Every case has "prog" as argv[0], so the recorded path must be "prog" whether or not a pair
    // was dropped.
    EXPECT_EQ(programPath(), "prog");
  }
}

TEST(AppendShellEscaped, EscapesTheDocumentedExampleExactly) {
  // Spaces and parentheses in the path each get a backslash, and the escaped path follows the
  // fixed printf prefix and "; ".
  EXPECT_EQ(terminalCommand("/Apps/My Tool (2)/run", nullptr),
            "printf \"\\e[3J\\033c\"; /Apps/My\\ Tool\\ \\(2\\)/run");
  std::string command = "x";
  appendShellEscaped(command, "it's");
  EXPECT_EQ(command, "x it\\'s");
  // A null argument appends nothing, not even the separating space.
  appendShellEscaped(command, nullptr);
  EXPECT_EQ(command, "x it\\'s");
  // An empty argument still appends its leading space, so the command grows by exactly one
  // character.
  appendShellEscaped(command, "");
  EXPECT_EQ(command, "x it\\'s ");
}

TEST(AppendShellEscaped, LeavesOnlyTheSafeSetUnescaped) {
  // These letters, digits and punctuation are the characters expected to pass through with only
  // the leading space added.
  std::string safe = "AZaz09_./,:+@-";
  std::string command;
  appendShellEscaped(command, safe.c_str());
  EXPECT_EQ(command, " " + safe);
  // The list includes a tab, a double quote, a backslash and a non-ASCII byte sequence. Each must
  // come out as a space and a backslash.
  for (const char* special : {"$", "`", "!", "*", "?", "~", "#", ";", "|", "&", "<", ">", "{",
                              "}", "[", "]", "=", "%", "^", "\t", "\"", "\\", "\xc3\xa9"}) {
    std::string escaped;
    appendShellEscaped(escaped, special);
    // Only the first two characters are checked, so any further escaping of a character is left
    // open.
    EXPECT_EQ(escaped.substr(0, 2), " \\") << special;
  }
}

// The escaped text must come back from a real shell as exactly the one argument it was.
TEST(AppendShellEscaped, ShellReadsEveryArgumentBackUnchanged) {
  const std::string hostile[] = {
      "/tmp/a b/$(touch pwned)`id`;rm -rf ~ *.dat",
      "quote's \"double\" \\back\\slash",
      "line\nbreak and\ttab",
      "-n",
      "glob?[ab]*{x,y}!%^&|<>#=",
      "caf\xc3\xa9",
  };
  for (const auto& argument : hostile) {
    // The format prints the one argument followed by a bar. An argument the shell splits would
    // print two bars, and "-n" must stay an argument rather than become an option.
    std::string command = "printf '%s|'";
    appendShellEscaped(command, argument.c_str());
    FILE* shell = ::popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string echoed;
    std::array<char, 256> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), shell)) > 0) echoed.append(buffer.data(), n);
    // A zero status from `pclose` means the shell ran the command without error.
    EXPECT_EQ(::pclose(shell), 0);
    EXPECT_EQ(echoed, argument + "|");
  }
}

// Both dialog helpers return false and leave their file closed. The `Program` prompts return null
// for the same titles.
TEST(FileDialogs, AreUnavailableAndLeaveTheFileClosed) {
  InFile in;
  EXPECT_FALSE(chooseInputFile(in, "Primary Input File"));
  EXPECT_FALSE(in.fileIsOpen());
  OutFile out;
  EXPECT_FALSE(chooseOutputFile(out, "Standard Output File", "Out", nullptr));
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(Program::promptForInputFile("Primary Input File"), nullptr);
  EXPECT_EQ(Program::promptForOutputFile("Standard Output File", "Out", nullptr), nullptr);
}

// The bases are tried in turn, and the extension takes the base's case: "case.dat" gives
// "case.out" and "CASE.DAT" gives "CASE.OUT". A last output "Run_1" yields "Run_Out", and a first
// argument "CASE.DAT" with "bot" yields "CASE.BOT".
TEST(SuggestedOutputName, FollowsTheBaseFileChain) {
  File caseDat("case.dat", "/data/");
  File upper("CASE.DAT", "/data/");
  File lastOut("Run_1", "/runs/");
  File noPath;
  File report("report.txt", "/r/");
  EXPECT_EQ(suggestedOutputName(nullptr, nullptr, nullptr, &caseDat, "Out"), "case.out");
  EXPECT_EQ(suggestedOutputName(nullptr, nullptr, nullptr, &upper, "Out"), "CASE.OUT");
  // A last output without a path is skipped as the base.
  EXPECT_EQ(suggestedOutputName(nullptr, &noPath, nullptr, &caseDat, "Out"), "case.out");
  EXPECT_EQ(suggestedOutputName(nullptr, &lastOut, &report, &caseDat, "Out"), "Run_Out");
  EXPECT_EQ(suggestedOutputName(nullptr, nullptr, &report, &caseDat, "Out"), "report.out");
  EXPECT_EQ(suggestedOutputName(&upper, &lastOut, &report, &caseDat, "bot"), "CASE.BOT");

  // The `EXPECT` checks below do not stop the test, so the restore at the end always runs and
  // later tests see the original name.
  std::string saved = Program::lowerCaseName;
  Program::lowerCaseName = "marlovent";
  EXPECT_EQ(suggestedOutputName(nullptr, nullptr, nullptr, nullptr, "Out"), "marlovent.out");
  // An input without a name (standard input) falls through to the program's name.
  EXPECT_EQ(suggestedOutputName(nullptr, nullptr, nullptr, &noPath, "Out"), "marlovent.out");
  Program::lowerCaseName = saved;
}

}  // namespace
