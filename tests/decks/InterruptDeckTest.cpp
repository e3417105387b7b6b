// Runs that end before their files are in place: a signal (SIGINT, SIGTERM, SIGHUP) while the
// input is read or while the report is written out, a second run into the same report folder
// meanwhile, and a write past the file-size limit. Every old file stays as it was, no temporary
// file is left, and the files that are placed are each one run's whole file.
//
// A run is held at a known point by a named pipe, without sleeps that race: a deck that
// includes a pipe waits there until the test writes into it, and a report written into a pipe
// that the test stops reading waits in its last write, once the files of the report folder are
// written beside their names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DeckRun.h"
#include "support/SampleFluids.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

// How long a held run may take to reach the point the test waits for [ms].
constexpr int reachLimitMs = 60000;

// A characterisation with a plot and LaTeX tables, and enough echoed lines for a report several
// times larger than a pipe holds.
std::string plottedDeck(const std::string& name) {
  std::string deck = "ECHO\n" + plottedOil(name);
  for (int i = 0; i < 2000; ++i) deck += "! " + std::string(90, 'x') + "\n";
  return deck;
}

// marlovent in the folder with the arguments; its standard error goes to "console.txt", its
// standard output nowhere. A positive fileSizeLimit [bytes] is set on the run.
pid_t startRun(const fs::path& folder, const std::vector<std::string>& args,
               rlim_t fileSizeLimit = 0) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(126);
  const int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int nowhere = open("/dev/null", O_WRONLY);
  if (console < 0 || nowhere < 0 || dup2(nowhere, 1) < 0 || dup2(console, 2) < 0) _exit(126);
  // The signals as a new process has them, whatever the test program's own are.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(signalNumber, SIG_DFL);
  if (fileSizeLimit > 0) {
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  execProgram(binaryPath(), args);
}

// The run's wait status.
int waitForRun(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Polls until done() holds, or the run ends, or the time is up; true when done.
template <class Done>
bool reach(pid_t pid, Done done) {
  for (int waited = 0; waited < reachLimitMs; ++waited) {
    if (done()) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    poll(nullptr, 0, 1);
  }
  return false;
}

// Every temporary file ("<name>.part-XXXXXX") under the folder.
std::vector<fs::path> temporaryFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().find(".part-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

const char* const folderFiles[] = {"gnuplot_file.plt", "format.tex", "pdflatex_file.tex",
                                   "tables.tex", "figures.tex", "make_report.command"};

// The old report and the old files of the report folder "deck report".
void writeOldFiles(const TempDir& dir) {
  dir.write("r.out", "an old report\n");
  for (const char* file : folderFiles) dir.write(std::string("deck report/") + file, "old\n");
}

void expectOldFiles(const TempDir& dir) {
  EXPECT_EQ(dir.read("r.out"), "an old report\n");
  for (const char* file : folderFiles)
    EXPECT_EQ(dir.read(std::string("deck report/") + file), "old\n") << file;
}

// A run held at the end: its report goes into the pipe "report.pipe", and once the report's
// first bytes arrive the test stops reading, so the run waits in that write with every file of
// the report folder written beside its name. Returns the test's end of the pipe, or -1 with the
// run ended.
int holdAtTheEnd(const TempDir& dir, pid_t& pid) {
  const fs::path pipe = dir.path() / "report.pipe";
  if (mkfifo(pipe.c_str(), 0644) != 0) return -1;
  pid = startRun(dir.path(), {"deck.dat", "report.pipe"});
  // Opened before the run opens it for writing, which waits for a reader.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  // The smallest pipe: the run's last write cannot fit in it.
  if (reader >= 0) fcntl(reader, F_SETPIPE_SZ, 4096);
  char first = 0;
  if (reader < 0 || !reach(pid, [&] { return read(reader, &first, 1) == 1; })) {
    kill(pid, SIGKILL);
    if (reader >= 0) close(reader);
    return -1;
  }
  return reader;
}

// A signal that ends the run while it reads its input: the old report stays, and the
// temporary file of the new one goes. It once stayed behind (4 MB for a long run).
TEST(InterruptedRun, WhileReadingLeavesTheOldReportAndNoTemporaryFile) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempDir dir;
    writeOldFiles(dir);
    dir.write("deck.dat", "INCL wait.pipe\n" + plottedDeck("OIL"));
    ASSERT_EQ(mkfifo((dir.path() / "wait.pipe").c_str(), 0644), 0);
    const pid_t pid = startRun(dir.path(), {"deck.dat", "r.out"});
    // The run has its report's temporary file once it opens the pipe to read it.
    int writer = -1;
    const bool reading = reach(pid, [&] {
      writer = open((dir.path() / "wait.pipe").c_str(), O_WRONLY | O_NONBLOCK);
      return writer >= 0;
    });
    kill(pid, reading ? signalNumber : SIGKILL);
    const int status = waitForRun(pid);
    if (writer >= 0) close(writer);
    ASSERT_TRUE(reading) << dir.read("console.txt");
    ASSERT_TRUE(WIFSIGNALED(status)) << dir.read("console.txt");
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    expectOldFiles(dir);
    EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
  }
}

// A signal while the report is written out, when the files of the report folder are written
// but not yet in place: every old file of the folder stays. They were written in place, and a
// run stopped there left a partial plot script.
TEST(InterruptedRun, WhileWritingLeavesEveryOldFileOfTheReportFolder) {
  TempDir dir;
  writeOldFiles(dir);
  dir.write("deck.dat", plottedDeck("OIL"));
  pid_t pid = -1;
  const int reader = holdAtTheEnd(dir, pid);
  if (reader >= 0) {
    // Held: written beside their names, as the report of the run is.
    EXPECT_EQ(temporaryFiles(dir.path() / "deck report").size(), 5u);
    kill(pid, SIGTERM);
  }
  const int status = waitForRun(pid);
  if (reader >= 0) close(reader);
  ASSERT_GE(reader, 0) << dir.read("console.txt");
  ASSERT_TRUE(WIFSIGNALED(status)) << dir.read("console.txt");
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  expectOldFiles(dir);
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
}

// Two runs into one report folder at once: each file is one run's whole file. A plot script
// once held the start of the run that closed it last and the end of the other.
TEST(InterruptedRun, TwoRunsIntoOneFolderLeaveEachFileWhole) {
  // Each run's plot script, written alone.
  std::string alone[2];
  const std::string names[2] = {"OIL", "A_MUCH_LONGER_NAME_OF_THE_SECOND_RUN"};
  for (int k = 0; k < 2; ++k) {
    TempDir dir;
    dir.write("deck.dat", plottedDeck(names[k]));
    ASSERT_EQ(runMarlovent(dir.path(), {"deck.dat", "deck.out"}).status, 0);
    alone[k] = dir.read("deck report/gnuplot_file.plt");
  }
  ASSERT_NE(alone[0], alone[1]);

  TempDir dir;
  dir.write("deck.dat", plottedDeck(names[0]));
  pid_t first = -1;
  const int reader = holdAtTheEnd(dir, first);
  if (reader >= 0) {
    // The second run, with a longer script, begins and ends while the first is held.
    dir.write("deck.dat", plottedDeck(names[1]));
    EXPECT_EQ(runMarlovent(dir.path(), {"deck.dat", "deck.out"}).status, 0);
    EXPECT_EQ(dir.read("deck report/gnuplot_file.plt"), alone[1]);
    // The first goes on.
    fcntl(reader, F_SETFL, 0);
    char buffer[65536];
    while (read(reader, buffer, sizeof buffer) > 0) {
    }
    close(reader);
  }
  const int status = waitForRun(first);
  ASSERT_GE(reader, 0) << dir.read("console.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("console.txt");
  EXPECT_EQ(dir.read("deck report/gnuplot_file.plt"), alone[0]);
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
}

// A report larger than the file-size limit: the write past it fails as one to a full disk does,
// with its message, and the old report stays. The run was killed by SIGXFSZ without a word,
// and left its temporary file.
TEST(InterruptedRun, AWritePastTheFileSizeLimitFailsAsOnAFullDisk) {
  TempDir dir;
  dir.write("r.out", "an old report\n");
  dir.write("deck.dat", plottedDeck("OIL"));
  const int status = waitForRun(startRun(dir.path(), {"deck.dat", "r.out"}, 64 * 1024));
  const std::string console = dir.read("console.txt");
  ASSERT_TRUE(WIFEXITED(status)) << console;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(console.find("######  FATAL ERROR: Could not write file \"r.out\"  ######\n"
                         "The report is incomplete.\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(dir.read("r.out"), "an old report\n");
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
}

}  // namespace
