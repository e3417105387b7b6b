// Start-up, streams, files and exit status of whole runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>

#include "Expect.h"
#include "TerminalRun.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

// reason: the line that says why, or empty. The first line stands in the box's heading when
// both fit in 80 columns with the fill around them.
std::string fatalOpenRun(const std::string& name, const std::string& reason = "") {
  const std::string first = "Could not open file \"" + name + "\"";
  const std::string head = first.size() <= 80 - 16 - std::string("FATAL ERROR: ").size()
                               ? bannerLine("FATAL ERROR: " + first, '#')
                               : bannerLine("FATAL ERROR", '#') + first + ".\n";
  return startOfRun() + head + (reason.empty() ? "" : reason + "\n") +
         abnormalEnd("Execution terminating due to a fatal error",
                     "Total abnormalities: 0 warnings, 1 error.");
}

TEST(FrameDeck, EmptyDeckWritesBannerAndEndsNormally) {
  const DeckRun run("");
  EXPECT_EQ(run.status, 0);
  std::string expected = startOfRun() + noteLine("Now reading file \"deck.dat\"") + normalEnd();
  EXPECT_EQ(run.console, expected);
  EXPECT_EQ(run.report, expected);
  EXPECT_EQ(run.out, "");
}

// A report that cannot be opened says why: it said only that it could not be opened.
TEST(FrameDeck, FilesThatCannotBeOpenedAreFatal) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
    std::string reason;  // the folder "<dir>" stands for the run's own folder
  };
  const Case cases[] = {
      {{"missing.dat", "out.txt"}, "missing.dat", ""},
      {{"missing.dat"}, "missing.dat", ""},
      // A folder opens for reading on this system but is no input file.
      {{"sub", "out.txt"}, "sub", ""},
      {{"deck.dat", "nowhere/out.txt"}, "nowhere/out.txt",
       "Folder \"<dir>/nowhere\" does not exist."},
      {{"deck.dat", "sub"}, "sub", "It is a folder."},
      {{"deck.dat", "deck.dat/out.txt"}, "deck.dat/out.txt", "\"<dir>/deck.dat\" is not a folder."},
      // The report is looked for beside the deck: the message names the path tried, as the
      // system takes it.
      {{"inner/deck.dat", "nowhere/out.txt"}, "inner/nowhere/out.txt",
       "Folder \"<dir>/inner/nowhere\" does not exist."},
      {{"inner/deck.dat", "../nowhere/out.txt"}, "inner/../nowhere/out.txt",
       "Folder \"<dir>/inner/../nowhere\" does not exist."},
      // Names that name no file: they were refused without a reason.
      {{"deck.dat", "case.out/"}, "case.out/", "A file's name cannot end in \"/\"."},
      {{"deck.dat", "sub/"}, "sub/", "It is a folder."},
      {{"deck.dat", "/"}, "/", "It is a folder."},
      {{"deck.dat", ""}, "", "The name is empty."},
      // The folder is there but takes no new file: it was said not to exist.
      {{"deck.dat", "/proc/new.out"}, "/proc/new.out", "Folder \"/proc\" cannot hold a new file."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("deck.dat", "ECHO\n");
    dir.write("inner/deck.dat", "ECHO\n");
    std::filesystem::create_directory(dir.path() / "sub");
    RunResult run = runMarlovent(dir.path(), c.args);
    std::string reason = c.reason;
    if (const std::size_t at = reason.find("<dir>"); at != std::string::npos)
      reason.replace(at, 5, std::filesystem::canonical(dir.path()).string());
    EXPECT_EQ(run.status, 1) << c.named;
    EXPECT_EQ(maskSeconds(run.err), fatalOpenRun(c.named, reason)) << c.named;
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.txt"));
  }
}

// Naming the input again as the report would truncate the input before it is read. The refusal
// says why: it said only that the file could not be opened.
TEST(FrameDeck, ReportNamingTheInputIsRefusedAndTheInputKept) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"deck.dat", "deck.dat"}, "deck.dat"},
      {{"deck.dat", "./deck.dat"}, "./deck.dat"},
      // The second name is taken relative to the input's folder.
      {{"sub/deck.dat", "deck.dat"}, "sub/deck.dat"},
      {{"deck.dat", "link.dat"}, "link.dat"},
      {{"deck.dat", "symlink.out"}, "symlink.out"},
  };
  const std::string deck = "ECHO\nTABS 4\n";
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("deck.dat", deck);
    dir.write("sub/deck.dat", deck);
    std::filesystem::create_hard_link(dir.path() / "deck.dat", dir.path() / "link.dat");
    std::filesystem::create_symlink("deck.dat", dir.path() / "symlink.out");
    RunResult run = runMarlovent(dir.path(), c.args);
    EXPECT_EQ(run.status, 1) << c.named;
    EXPECT_EQ(maskSeconds(run.err),
              fatalOpenRun(c.named,
                           "A report may not replace the input file \"" + c.args[0] + "\"."))
        << c.named;
    EXPECT_EQ(dir.read("deck.dat"), deck);
    EXPECT_EQ(dir.read("sub/deck.dat"), deck);
  }
  // Nor may the standard output be the input: "marlovent deck.dat >> deck.dat" once appended
  // the report to the deck.
  TempDir dir;
  dir.write("deck.dat", deck);
  const RunResult run = runProgram(
      "/bin/sh", dir.path(), {"-c", "exec \"$0\" deck.dat >> deck.dat", binaryPath()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(maskSeconds(run.err),
            startOfRun() +
                bannerLine("FATAL ERROR: Could not write the report to the standard output", '#') +
                "The standard output is the input file \"deck.dat\".\n" +
                abnormalEnd("Execution terminating due to a fatal error",
                            "Total abnormalities: 0 warnings, 1 error."));
  EXPECT_EQ(dir.read("deck.dat"), deck);
}

// Nor may the standard output be a file that the deck includes, which is known only once it is
// read: the report was appended to the included file, and the run ended well. Nothing reaches
// the file, not even what the run had written out before it came to the include.
TEST(FrameDeck, AStandardOutputThatIsAnIncludedFileIsRefused) {
  struct Case {
    const char* command;
    const char* deck;
  };
  const Case cases[] = {
      {"exec \"$0\" deck.dat >> inc.dat", "INCL inc.dat\n"},
      // An error box is flushed at once.
      {"exec \"$0\" deck.dat >> inc.dat", "NOSUCHWORD\nINCL inc.dat\n"},
      {"exec \"$0\" < deck.dat >> inc.dat", "ECHO\nINCL inc.dat\n"},
  };
  const std::string included = "! included\nTABS 4\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ": " + c.deck);
    TempDir dir;
    dir.write("deck.dat", c.deck);
    dir.write("inc.dat", included);
    const RunResult run = runProgram("/bin/sh", dir.path(), {"-c", c.command, binaryPath()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(bannerLine("FATAL ERROR: Could not write the report to the standard "
                                      "output",
                                      '#') +
                           "The standard output is the included file \"inc.dat\".\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Execution terminating due to a fatal error"), std::string::npos);
    EXPECT_EQ(dir.read("inc.dat"), included);
  }
}

// A standard output that is one of the run's side files or report-folder files, under any name:
// the file was moved onto it at the end of the run, and the report written into it was gone.
TEST(FrameDeck, AStandardOutputThatIsARunFileIsRefused) {
  struct Case {
    const char* command;
    const char* file;  // the run file the standard output is
    const char* what;  // null: no clash, the run goes on
  };
  const Case cases[] = {
      {"exec \"$0\" deck.dat >> deck.bot", "deck.bot", "black oil table file"},
      {"exec \"$0\" deck.dat >> deck.ecl", "deck.ecl", "Eclipse file"},
      {"exec \"$0\" deck.dat >> 'deck report/format.tex'", "deck report/format.tex", "LaTeX file"},
      {"exec \"$0\" deck.dat >> 'deck report/make_report.command'",
       "deck report/make_report.command", "script file"},
      {"exec \"$0\" < deck.dat >> marlovent.bot", "marlovent.bot", "black oil table file"},
      {"exec \"$0\" sub/deck.dat >> sub/deck.ssr", "sub/deck.ssr", "Sensor file"},
      // Under another name.
      {"exec \"$0\" deck.dat >> other.txt", "deck.ssr", "Sensor file"},
      // The side files of a deck from the standard input are not named after the file it is.
      {"exec \"$0\" < deck.dat >> deck.bot", "deck.bot", nullptr},
  };
  const std::string old = "an earlier table\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("deck.dat", "ECHO\n");
    dir.write("sub/deck.dat", "ECHO\n");
    for (const char* file : {"deck.bot", "deck.ecl", "deck.ssr", "deck report/format.tex",
                             "deck report/make_report.command", "marlovent.bot", "sub/deck.ssr"})
      dir.write(file, old);
    std::filesystem::create_hard_link(dir.path() / "deck.ssr", dir.path() / "other.txt");
    const RunResult run = runProgram("/bin/sh", dir.path(), {"-c", c.command, binaryPath()});
    if (!c.what) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(dir.read(c.file).find("Execution terminating normally"), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.status, 1);
    const std::string path = (std::filesystem::canonical(dir.path()) / c.file).string();
    EXPECT_EQ(maskSeconds(run.err),
              startOfRun() +
                  bannerLine("FATAL ERROR: Could not write the report to the standard output",
                             '#') +
                  "The standard output is the run's " + c.what + " \"" + path + "\".\n" +
                  abnormalEnd("Execution terminating due to a fatal error",
                              "Total abnormalities: 0 warnings, 1 error."));
    EXPECT_EQ(dir.read(c.file), old);
  }
}

// An input the system cannot read is an error that names it and ends the run: an included file
// ended the run as an "unexpected exception", and a standard input that could not be read ran as
// an empty deck, with exit status 0.
TEST(FrameDeck, AnInputThatCannotBeReadIsAnError) {
  struct Case {
    const char* command;
    const char* box;
    const char* reason;
  };
  const Case cases[] = {
      {"exec \"$0\" deck.dat", "ERROR: Input file \"/proc/self/mem\" corrupted",
       "It could not be read (Input/output error)."},
      {"exec \"$0\" /proc/self/mem", "ERROR: Input file \"mem\" corrupted",
       "It could not be read (Input/output error)."},
      {"exec \"$0\" < sub", "ERROR: Standard input stream corrupted",
       "It could not be read (Is a directory)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("deck.dat", "INCL '/proc/self/mem'\nNOTE 'after'\n");
    std::filesystem::create_directory(dir.path() / "sub");
    const RunResult run = runProgram("/bin/sh", dir.path(), {"-c", c.command, binaryPath()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(bannerLine(c.box, '#') + c.reason + "\n"), std::string::npos)
        << run.err;
    EXPECT_NE(maskSeconds(run.err).find(abnormalEnd(
                  "Execution terminating due to excessive errors",
                  "Total abnormalities: 0 warnings, 1 error.")),
              std::string::npos)
        << run.err;
  }
}

// The run writes its side files and makes its report folder under names derived from the
// report's, and at its end moves the report onto its name: a report named like one of them took
// the table's place, or could not be moved onto the folder and stayed under its temporary name.
TEST(FrameDeck, AReportNamedLikeItsOwnSideFileOrFolderIsRefused) {
  struct Case {
    const char* report;
    const char* what;  // null: no clash, the run goes on
    bool folder = false;  // a folder stands under the name, not an earlier file
  };
  const Case cases[] = {
      {"x.bot", "black oil table file"},
      {"x.ecl", "Eclipse file"},
      {"X.SSR", "Sensor file"},
      {"final report", "report folder"},
      {"CASE REPORT", "report folder"},
      // The report folder of an earlier run.
      {"old report", "report folder", true},
      // Other names on a file system that tells case apart.
      {"x.Bot", nullptr},
      {"Run_Report", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TempDir dir;
    dir.write("deck.dat", "ECHO\n");
    if (c.folder)
      std::filesystem::create_directory(dir.path() / c.report);
    else
      dir.write(c.report, "an earlier table\n");
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", c.report});
    if (!c.what) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(dir.read(c.report).find("Execution terminating normally"), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(maskSeconds(run.err),
              startOfRun() +
                  bannerLine(std::string("FATAL ERROR: Could not open file \"") + c.report + "\"",
                             '#') +
                  "A report may not take the name of the run's " + c.what + ".\n" +
                  abnormalEnd("Execution terminating due to a fatal error",
                              "Total abnormalities: 0 warnings, 1 error."));
    if (c.folder)
      EXPECT_TRUE(std::filesystem::is_directory(dir.path() / c.report));
    else
      EXPECT_EQ(dir.read(c.report), "an earlier table\n");
    // Refused before its temporary file was made.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ++files;
    EXPECT_EQ(files, 2);
  }
}

// Every file under the folder: a link as what it names, a file as its text.
std::map<std::string, std::string> folderState(const TempDir& dir) {
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    if (entry.is_symlink())
      state[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      state[name] = dir.read(name);
    else
      state[name] = "folder";
  }
  return state;
}

// Two files of a run that are one file under two names (a symbolic or hard link, a folder
// reached by a link): the report may not take the name of its side file or folder file, but that
// check was by name, so both were written onto one file, one of them was lost and the run ended
// with status 0. The run is refused before anything is written. "<dir>" stands for the run's own
// folder.
TEST(FrameDeck, RunFilesThatAreOneFileAreRefused) {
  struct Case {
    const char* command;
    const char* link;    // made before the run, in the run's folder
    const char* target;  // what it names
    const char* refused;
    const char* reason;
    bool hard = false;
  };
  const Case cases[] = {
      {"exec \"$0\" deck.dat case.out", "case.out", "case.bot", "case.out",
       "A report may not be written into the run's black oil table file \"<dir>/case.bot\"."},
      {"exec \"$0\" deck.dat case.out", "case.bot", "case.out", "case.out",
       "A report may not be written into the run's black oil table file \"<dir>/case.bot\"."},
      {"exec \"$0\" deck.dat case.out", "case.ssr", "case.bot", "<dir>/case.ssr",
       "The run's Sensor file may not be written into its black oil table file "
       "\"<dir>/case.bot\"."},
      {"exec \"$0\" deck.dat case.out", "case report/format.tex", "../case.out", "case.out",
       "A report may not be written into the run's LaTeX file \"<dir>/case report/format.tex\"."},
      {"exec \"$0\" deck.dat case.out", "case report/tables.tex", "format.tex",
       "<dir>/case report/tables.tex",
       "The run's LaTeX file may not be written into its LaTeX file "
       "\"<dir>/case report/format.tex\"."},
      // A hard link: each name got a file of its own, and the link was broken without a word.
      {"exec \"$0\" deck.dat case.out", "case.ecl", "case.out", "case.out",
       "A report may not be written into the run's Eclipse file \"<dir>/case.ecl\".", true},
      // The report folder is the report's own folder.
      {"exec \"$0\" deck.dat format.tex", "format report", ".", "format.tex",
       "A report may not be written into the run's LaTeX file "
       "\"<dir>/format report/format.tex\"."},
      {"exec \"$0\" deck.dat > out.txt", "deck.ecl", "deck.bot", "<dir>/deck.ecl",
       "The run's Eclipse file may not be written into its black oil table file "
       "\"<dir>/deck.bot\"."},
  };
  std::string deck = plottedOil() + threeComponentBlackOil;
  deck.insert(deck.rfind("END\n"), "  ECLIPSE\n  SENSOR\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ": " + c.link + " -> " + c.target);
    TempDir dir;
    dir.write("deck.dat", deck);
    dir.write("out.txt", "");
    std::filesystem::create_directories(dir.path() / "case report");
    std::filesystem::create_directories((dir.path() / c.link).parent_path());
    if (!c.hard) {
      std::filesystem::create_symlink(c.target, dir.path() / c.link);
    } else {
      if (!std::filesystem::exists(dir.path() / c.target)) dir.write(c.target, "an old report\n");
      std::filesystem::create_hard_link(dir.path() / c.target, dir.path() / c.link);
    }
    const std::map<std::string, std::string> before = folderState(dir);
    const RunResult run = runProgram("/bin/sh", dir.path(), {"-c", c.command, binaryPath()});
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    std::string refused = c.refused;
    std::string reason = c.reason;
    for (std::string* text : {&refused, &reason})
      for (std::size_t at = text->find("<dir>"); at != std::string::npos; at = text->find("<dir>"))
        text->replace(at, 5, folder);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(maskSeconds(run.err), fatalOpenRun(refused, reason));
    EXPECT_EQ(folderState(dir), before);
  }
  // A link that leads to a file of its own is no clash.
  TempDir dir;
  dir.write("deck.dat", deck);
  std::filesystem::create_directory(dir.path() / "tables");
  std::filesystem::create_symlink("tables/case.bot", dir.path() / "case.bot");
  const RunResult run = runMarlovent(dir.path(), {"deck.dat", "case.out"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.read("tables/case.bot").find("Black Oil Table 1"), std::string::npos);
  EXPECT_NE(dir.read("case.ssr").find("Sensor Black Oil PVT Table 1"), std::string::npos);
}

// CD moves only the files included after it: the side files and the report folder of a run
// whose report is the standard output were made in the folder CD named, and a run whose CD named
// a folder that does not exist could make none of them (nine warnings and exit status 1).
TEST(FrameDeck, CDMovesNoSideFileOfAReportOnTheStandardOutput) {
  struct Case {
    const char* command;
    const char* cd;
    const char* home;  // where the files go
    const char* stem;
  };
  const Case cases[] = {
      {"exec \"$0\" < deck.dat > out.txt", "elsewhere", "", "marlovent"},
      {"exec \"$0\" deck.dat > out.txt", "elsewhere", "", "deck"},
      {"exec \"$0\" inner/deck.dat > out.txt", "elsewhere", "inner/", "deck"},
      {"exec \"$0\" < deck.dat > out.txt", "nowhere", "", "marlovent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ", CD " + c.cd);
    TempDir dir;
    const std::string deck =
        "CD " + std::string(c.cd) + "\n" + plottedOil() + threeComponentBlackOil;
    dir.write("deck.dat", deck);
    dir.write("inner/deck.dat", deck);
    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::create_directory(dir.path() / "inner/elsewhere");
    const RunResult run = runProgram("/bin/sh", dir.path(), {"-c", c.command, binaryPath()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string home = c.home;
    EXPECT_NE(dir.read(home + c.stem + ".bot").find("Black Oil Table 1"), std::string::npos);
    EXPECT_NE(dir.read(home + c.stem + " report/pdflatex_file.tex").find("\\begin{document}"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "inner/elsewhere"));
  }
}

// The temporary file's suffix took a name of 244 to 255 bytes past the file system's limit,
// and the report was refused.
TEST(FrameDeck, AReportNameUpToTheLimitOfTheFileSystemIsWritten) {
  std::string twoByte;
  for (int i = 0; i < 125; ++i) twoByte += "\u00e9";
  const std::string names[] = {
      std::string(240, 'a') + ".out",
      std::string(251, 'b') + ".out",
      // Two-byte characters: the temporary name is cut between them.
      twoByte + "c.out",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    TempDir dir;
    dir.write("deck.dat", "ECHO\n");
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", name});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(dir.read(name).find("Execution terminating normally"), std::string::npos);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ++files;
    EXPECT_EQ(files, 2);
  }
}

// A name longer than the folder allows could never be made: the whole deck ran, and only then was
// its report kept under its temporary name. It is refused at the start, before anything is read.
TEST(FrameDeck, AReportNameTooLongToBeMadeIsRefusedAtTheStart) {
  std::string twoByte;
  for (int i = 0; i < 128; ++i) twoByte += "\xC3\x84";
  for (const std::string& name : {std::string(256, 'a'), twoByte, "sub/" + std::string(300, 'c')}) {
    SCOPED_TRACE(name.size());
    TempDir dir;
    dir.write("deck.dat", "ECHO\n");
    std::filesystem::create_directory(dir.path() / "sub");
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", name});
    EXPECT_EQ(run.status, 1);
    const std::string folder = name.starts_with("sub/") ? "/sub" : "";
    EXPECT_EQ(maskSeconds(run.err),
              startOfRun() + bannerLine("FATAL ERROR", '#') + "Could not open file \"" + name +
                  "\".\nIts name is longer than the 255 bytes that a name may have in folder \"" +
                  std::filesystem::canonical(dir.path()).string() + folder + "\".\n" +
                  abnormalEnd("Execution terminating due to a fatal error",
                              "Total abnormalities: 0 warnings, 1 error."));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ++files;
    EXPECT_EQ(files, 2);
  }
}

// A report named by a symbolic link writes the file the link names, also one that does not exist
// yet, and the link stays: it was replaced by a file of its own, and the file it named was never
// made.
TEST(FrameDeck, AReportNamedByALinkWritesTheFileItNames) {
  struct Case {
    const char* target;  // of the link r.out
    const char* written;
    bool exists;
  };
  const Case cases[] = {{"old.out", "old.out", true},
                        {"new.out", "new.out", false},
                        {"sub/new.out", "sub/new.out", false},
                        {"chained.out", "end.out", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TempDir dir;
    dir.write("deck.dat", "ECHO\n");
    std::filesystem::create_directory(dir.path() / "sub");
    if (c.exists) dir.write(c.target, "an old report\n");
    std::filesystem::create_symlink("end.out", dir.path() / "chained.out");
    std::filesystem::create_symlink(c.target, dir.path() / "r.out");
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", "r.out"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "r.out"));
    EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "r.out"), c.target);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "chained.out"));
    EXPECT_NE(dir.read(c.written).find("Execution terminating normally"), std::string::npos);
  }
}

// A name means what the system makes of it: a backslash is a character of a name, and ".."
// after a link leads where the link's target has its parent. Names were folded as text: the
// report 'foo\..\important.txt' replaced important.txt, 'lnk/../r.out' went beside the deck,
// and a deck in a folder 'a\b' could not find the file it includes.
TEST(FrameDeck, NamesMeanWhatTheSystemMakesOfThem) {
  TempDir dir;
  dir.write("important.txt", "important\n");
  dir.write("deck.dat", "NOTE 'here'\n");
  dir.write("far/inner/keep.txt", "");
  std::filesystem::create_symlink("far/inner", dir.path() / "lnk");
  dir.write("a\\b/deck.dat", "INCL part.inc\n");
  dir.write("a\\b/part.inc", "NOTE 'included'\n");
  struct Case {
    std::vector<std::string> args;
    std::string written;  // where the report lands
    std::string note;
  };
  const Case cases[] = {
      {{"deck.dat", "foo\\..\\important.txt"}, "foo\\..\\important.txt", "* here *"},
      {{"deck.dat", "lnk/../r.out"}, "far/r.out", "* here *"},
      {{"a\\b/deck.dat", "out.txt"}, "a\\b/out.txt", "* included *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult run = runMarlovent(dir.path(), c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(dir.read(c.written).find(c.note), std::string::npos) << c.written;
  }
  EXPECT_EQ(dir.read("important.txt"), "important\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.out"));
}

// A folder where nothing new can be made while this lives. Root may make files in any folder
// that is not marked immutable, which only it can do.
class LockedFolder {
public:
  explicit LockedFolder(const std::filesystem::path& path) : folder(path.string()) {
    if (root)
      EXPECT_EQ(runTool(path.parent_path(), {"chattr", "+i", folder}).status, 0)
          << "chattr +i is needed";
    else
      std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
  }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  ~LockedFolder() {
    if (root)
      runTool(std::filesystem::path(folder).parent_path(), {"chattr", "-i", folder});
    else
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }

private:
  const std::string folder;
  const bool root = ::geteuid() == 0;
};

// A report that may be written in a folder where no new file can be made: the temporary file
// cannot be made beside it, and the message says so.
TEST(FrameDeck, AReportInAFolderThatTakesNoNewFileNamesTheFolder) {
  TempDir dir;
  dir.write("deck.dat", "ECHO\n");
  dir.write("locked/r.out", "kept\n");
  const std::string folder = (dir.path() / "locked").string();
  RunResult run;
  {
    const LockedFolder locked(folder);
    run = runMarlovent(dir.path(), {"deck.dat", "locked/r.out"});
  }
  EXPECT_EQ(run.status, 1);
  const std::string reason =
      "A temporary file to write it in could not be made in folder \"" + folder + "\" (";
  EXPECT_NE(maskSeconds(run.err).find(
                bannerLine("FATAL ERROR: Could not open file \"locked/r.out\"", '#') + reason),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.read("locked/r.out"), "kept\n");
}

// A report folder that cannot be made where the deck is: each of its files was said to lie in
// a folder that does not exist, not why the folder could not be made.
TEST(FrameDeck, AReportFolderThatCannotBeMadeSaysWhy) {
  TempDir dir;
  dir.write("locked/deck.dat", plottedOil());
  const std::string folder = std::filesystem::canonical(dir.path() / "locked").string();
  RunResult run;
  {
    const LockedFolder locked(folder);
    run = runMarlovent(dir.path(), {"locked/deck.dat"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Could not open plotting file \"deck report/gnuplot_file.plt\""),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("\nFolder \"deck report\" could not be made in folder \"" + folder +
                         "\" ("),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("does not exist"), std::string::npos) << run.err;
}

TEST(FrameDeck, RelativeReportNameLandsBesideTheInput) {
  TempDir dir;
  dir.write("sub/deck.dat", "");
  RunResult run = runMarlovent(dir.path(), {"sub/deck.dat", "out.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.txt"));
  EXPECT_EQ(maskSeconds(dir.read("sub/out.txt")),
            startOfRun() + noteLine("Now reading file \"deck.dat\"") + normalEnd());
}

TEST(FrameDeck, RedirectedStreamsWithoutArguments) {
  TempDir dir;
  RunResult run = runMarlovent(dir.path(), {}, "ECHO\n");
  EXPECT_EQ(run.status, 0);
  // The report goes to standard output, the console is standard error; both get the banner.
  std::string reading = noteLine("Now reading standard input");
  EXPECT_EQ(maskSeconds(run.out), startOfRun() + reading + "\n00001:  ECHO\n" + normalEnd());
  EXPECT_EQ(maskSeconds(run.err), startOfRun() + reading + normalEnd());
}

TEST(FrameDeck, TerminalOutputBecomesTheConsole) {
  if (!terminalAvailable()) GTEST_SKIP() << "no pseudo-terminals on this system";
  TempDir dir;
  dir.write("deck.dat", "NOTE 'Hello'\n");
  // Without a report name and no save dialog, the run writes to the console alone.
  RunResult consoleOnly = runOnTerminal(dir.path(), {"deck.dat"}, "");
  EXPECT_EQ(consoleOnly.status, 0);
  EXPECT_EQ(consoleOnly.err, "");
  // A note keeps two blank lines before and after it.
  std::string note = "\n\n*********\n* Hello *\n*********\n\n";
  EXPECT_EQ(maskSeconds(consoleOnly.out),
            startOfRun() + noteLine("Now reading file \"deck.dat\"") + note + normalEnd());

  RunResult withReport = runOnTerminal(dir.path(), {"deck.dat", "out.txt"}, "");
  EXPECT_EQ(withReport.status, 0);
  EXPECT_EQ(withReport.err, "");
  EXPECT_EQ(maskSeconds(withReport.out), maskSeconds(dir.read("out.txt")));
}

TEST(FrameDeck, InteractiveInputPromptsForEachLine) {
  if (!terminalAvailable()) GTEST_SKIP() << "no pseudo-terminals on this system";
  TempDir dir;
  RunResult run = runOnTerminal(dir.path(), {}, "TABS 4\nNOTE 'Hi'\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Two lines typed, then the end of input: three prompts.
  const std::string prompt = "Enter the next line:\n";
  EXPECT_EQ(maskSeconds(run.out), startOfRun() + noteLine("Now reading standard input") + "\n" +
                                       prompt + prompt + prompt +
                                       "\n\n******\n* Hi *\n******\n\n" + normalEnd());
}

// The sanitizer runtime writes probes of its own (16 bytes into a pipe before it reads type
// information), so only the optimised build counts the writes of a run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAME_DECKS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FRAME_DECKS_UNDER_ASAN)
constexpr long writeCallBound = LONG_MAX;
#else
constexpr long writeCallBound = 100;
#endif

// The report reaches its file, or standard output, in large blocks: the stream library would
// hand the report of every FLASH (more than 1 KiB) to the system in a call of its own. The count
// holds every write of the run, the console's blocks of its notes too.
TEST(FrameDeck, TheReportIsWrittenInBlocks) {
  std::string deck = "CHAR OIL\n" + nineComponentTable +
                     "END\nMIX FEED 0.005 0.02 0.45 0.08 0.06 0.05 0.06 0.15 0.125\n";
  constexpr int flashes = 2000;
  for (int i = 0; i < flashes; ++i) deck += "FLASH 373 K 100 bar\n";
  TempDir dir;
  dir.write("deck.dat", deck);
  const RunResult toFile = runMarlovent(dir.path(), {"deck.dat", "out.txt"});
  const RunResult toPipe = runMarlovent(dir.path(), {}, deck);
  const std::string report = maskSeconds(dir.read("out.txt"));
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toPipe.status, 0);
  EXPECT_GT(report.size(), 1024u * flashes);
  for (const RunResult* run : {&toFile, &toPipe}) {
    EXPECT_GT(run->writeCalls, 0);
    EXPECT_LE(run->writeCalls, writeCallBound);
  }
  // The same report either way, but for the name of the input.
  const std::string fileNote = noteLine("Now reading file \"deck.dat\"");
  const std::string pipeNote = noteLine("Now reading standard input");
  std::string fromPipe = maskSeconds(toPipe.out);
  ASSERT_NE(fromPipe.find(pipeNote), std::string::npos);
  fromPipe.replace(fromPipe.find(pipeNote), pipeNote.size(), fileNote);
  EXPECT_TRUE(fromPipe == report);
}

// The example a new user runs first must keep running cleanly as the program grows.
TEST(FrameDeck, FirstExampleRunsCleanly) {
  TempDir dir;
  std::filesystem::copy_file(testSourceDir() / ".." / "examples" / "first.dat",
                             dir.path() / "first.dat");
  RunResult run = runMarlovent(dir.path(), {"first.dat", "first.out"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string report = maskSeconds(dir.read("first.out"));
  EXPECT_EQ(report.find("#####"), std::string::npos) << report;
  EXPECT_NE(report.find(normalEnd()), std::string::npos) << report;
}

}  // namespace
