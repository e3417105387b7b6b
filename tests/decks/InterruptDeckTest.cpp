// Runs that end before their files are in place: a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, a
// closed pipe ...) while the input is read or while the report is written out, a second run into
// the same report folder meanwhile, and a write past the file-size limit. Every old file stays as
// it was, no temporary file is left, and the files that are placed are each one run's whole file.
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

#include <cstdlib>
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

// The plotted deck with a black-oil table, whose file ".bot" is written beside its name as the
// report is. The command flushes the report once the table is written, the first flush of the
// run: a run whose report goes into a pipe that is not read waits there, with the table file and
// the files of the report folder written beside their names.
std::string plottedBlackOilDeck() { return plottedDeck("OIL") + threeComponentBlackOil; }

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
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXFSZ, SIGILL,
                           SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS})
    signal(signalNumber, SIG_DFL);
  // A signal that dumps core leaves no core file in the test's folder.
  const rlimit noCore{0, 0};
  if (setrlimit(RLIMIT_CORE, &noCore) != 0) _exit(126);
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
const char* const blackOilFiles[] = {"deck.bot"};

// The old report, the old files of the report folder "deck report" and the old black-oil files.
void writeOldFiles(const TempDir& dir) {
  dir.write("r.out", "an old report\n");
  for (const char* file : folderFiles) dir.write(std::string("deck report/") + file, "old\n");
  for (const char* file : blackOilFiles) dir.write(file, "old\n");
}

void expectOldFiles(const TempDir& dir) {
  EXPECT_EQ(dir.read("r.out"), "an old report\n");
  for (const char* file : folderFiles)
    EXPECT_EQ(dir.read(std::string("deck report/") + file), "old\n") << file;
  for (const char* file : blackOilFiles) EXPECT_EQ(dir.read(file), "old\n") << file;
}

// A run held at the end: its report goes into the pipe "report.pipe", and once the report's
// first bytes arrive the test stops reading, so the run waits in that write with every file of
// the report folder written beside its name. (A command that flushes the report on its way holds
// the run there instead.) Returns the test's end of the pipe, or -1 with the run ended.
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

// A run held while it reads its input: its deck includes the pipe "wait.pipe", which the run
// opens to read with its report's temporary file made. Returns the test's end of the pipe, or -1
// with the run ended.
int holdWhileReading(const TempDir& dir, pid_t& pid) {
  if (mkfifo((dir.path() / "wait.pipe").c_str(), 0644) != 0) return -1;
  pid = startRun(dir.path(), {"deck.dat", "r.out"});
  int writer = -1;
  if (!reach(pid, [&] {
        writer = open((dir.path() / "wait.pipe").c_str(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
      })) {
    kill(pid, SIGKILL);
    return -1;
  }
  return writer;
}

// The run, with its wait status, was ended by the signal and left every old file as it was and
// no temporary file.
void expectEndedBy(const TempDir& dir, int status, int signalNumber) {
  ASSERT_TRUE(WIFSIGNALED(status)) << dir.read("console.txt");
  EXPECT_EQ(WTERMSIG(status), signalNumber);
  expectOldFiles(dir);
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
}

// The signal sent to a run held while it reads its input ends it with the old files as they
// were and no temporary file.
void expectSignalWhileReadingLeavesOldFiles(int signalNumber) {
  TempDir dir;
  writeOldFiles(dir);
  dir.write("deck.dat", "INCL wait.pipe\n" + plottedDeck("OIL"));
  pid_t pid = -1;
  const int writer = holdWhileReading(dir, pid);
  if (writer >= 0) kill(pid, signalNumber);
  const int status = waitForRun(pid);
  if (writer >= 0) close(writer);
  ASSERT_GE(writer, 0) << dir.read("console.txt");
  expectEndedBy(dir, status, signalNumber);
}

// A signal that ends the run while it reads its input: the old report stays, and the
// temporary file of the new one goes. It once stayed behind (4 MB for a long run).
TEST(InterruptedRun, WhileReadingLeavesTheOldReportAndNoTemporaryFile) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    expectSignalWhileReadingLeavesOldFiles(signalNumber);
  }
}

// A sanitizer handles the faults itself and reports them as its own findings: while one lives,
// the runs started leave them to the program's handler, which is what the tests look at.
class FaultsLeftToTheRun {
public:
  FaultsLeftToTheRun() {
    const std::string extra = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
    setenv(variable, (had ? saved + ":" + extra : extra).c_str(), 1);
  }
  FaultsLeftToTheRun(const FaultsLeftToTheRun&) = delete;
  FaultsLeftToTheRun& operator=(const FaultsLeftToTheRun&) = delete;
  ~FaultsLeftToTheRun() {
    if (had)
      setenv(variable, saved.c_str(), 1);
    else
      unsetenv(variable);
  }

private:
  static constexpr const char* variable = "ASAN_OPTIONS";
  const bool had = std::getenv(variable) != nullptr;
  const std::string saved = had ? std::getenv(variable) : "";
};

// A fault signal sent by kill, or raised by the program's own failure (abort, a stray pointer),
// ends the run as any other: the old files stay and no temporary file is left. The faults once
// left every temporary file behind.
TEST(InterruptedRun, AFaultSignalLeavesTheOldFilesAndNoTemporaryFile) {
  const FaultsLeftToTheRun faultsLeft;
  for (const int signalNumber : {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS}) {
    SCOPED_TRACE(strsignal(signalNumber));
    expectSignalWhileReadingLeavesOldFiles(signalNumber);
  }
}

// The same signal sent many times over, as a timeout sends it to the run and then to its group,
// or a user presses Ctrl-C again, while the run waits just after a block of its report was
// written: the temporary file goes all the same. One that came while the first was being
// delivered ended the run before its handler ran, in one run of two to five here, and left the
// temporary file (1 MiB and more). The moment is the system's to choose, so the old fault showed
// in most runs of this test, not in every one; the mended program passes every time.
TEST(InterruptedRun, ASignalSentAgainStillRemovesTheTemporaryFile) {
  // Echoed, the comment lines fill the report's first block before the run waits at the pipe.
  std::string deck = "ECHO\n";
  for (int i = 0; i < 110; ++i) deck += "! " + std::string(10000, 'x') + "\n";
  deck += "INCL wait.pipe\n";
  // Each run may escape the fault: enough runs that the fault shows.
  constexpr int rounds = 5;
  constexpr int sendings = 10000;
  for (int round = 0; round < rounds; ++round) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(signalNumber)) + ", round " + std::to_string(round));
      TempDir dir;
      writeOldFiles(dir);
      dir.write("deck.dat", deck);
      pid_t pid = -1;
      const int writer = holdWhileReading(dir, pid);
      const std::vector<fs::path> written = temporaryFiles(dir.path());
      const std::uintmax_t writtenSize = written.size() == 1 ? fs::file_size(written[0]) : 0;
      if (writer >= 0)
        for (int i = 0; i < sendings; ++i) kill(pid, signalNumber);
      const int status = waitForRun(pid);
      if (writer >= 0) close(writer);
      ASSERT_GE(writer, 0) << dir.read("console.txt");
      ASSERT_EQ(written.size(), 1u);
      EXPECT_GE(writtenSize, std::uintmax_t{1} << 19);
      expectEndedBy(dir, status, signalNumber);
      if (HasFailure()) return;
    }
  }
}

// A run ended while its report is written out, when the black-oil table file and the files of
// the report folder are written but not yet in place, by any signal that ends a process: sent by
// kill (SIGTERM, SIGQUIT as Ctrl-\ sends it, SIGALRM as a timer does), or raised when the
// report's reader goes away (SIGPIPE, as "| head" does). Every old file stays, no temporary file
// is left, and the run ends with that signal. The files were once written in place, and a run
// stopped there left a partial plot script; SIGQUIT, SIGALRM and SIGPIPE left every temporary
// file.
TEST(InterruptedRun, WhileWritingLeavesEveryOldFile) {
  for (const int signalNumber : {SIGTERM, SIGQUIT, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempDir dir;
    writeOldFiles(dir);
    dir.write("deck.dat", plottedBlackOilDeck());
    pid_t pid = -1;
    int reader = holdAtTheEnd(dir, pid);
    const bool held = reader >= 0;
    if (held) {
      // Held at the table's flush: the table file and five files of the folder are written
      // beside their names, as the report of the run is.
      EXPECT_EQ(temporaryFiles(dir.path()).size(), 6u);
      if (signalNumber == SIGPIPE) {
        close(reader);
        reader = -1;
      } else {
        kill(pid, signalNumber);
      }
    }
    const int status = waitForRun(pid);
    if (reader >= 0) close(reader);
    ASSERT_TRUE(held) << dir.read("console.txt");
    expectEndedBy(dir, status, signalNumber);
  }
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

// A write past the file-size limit (ulimit -f 1, as a full disk) stops the run on the report
// folder's "format.tex". The folder's files refer to each other, so none of the run's replaces an
// old one, and the console names each: the old LaTeX files were replaced by empty ones, and no
// message named them.
TEST(InterruptedRun, AFolderFileThatCannotBeWrittenLeavesTheWholeOldFolder) {
  TempDir dir;
  dir.write("deck.dat", plottedBlackOilDeck());
  dir.write("r.out", "an old report\n");
  dir.write("r.bot", "old\n");
  for (const char* file : folderFiles) dir.write(std::string("r report/") + file, "old\n");
  const RunResult run = runProgram(
      "/bin/sh", dir.path(), {"-c", "ulimit -f 1 && exec \"$0\" deck.dat r.out", binaryPath()});
  EXPECT_EQ(run.status, 1);
  const std::string folder = (fs::canonical(dir.path()) / "r report/").string();
  EXPECT_NE(run.err.find("######  FATAL ERROR  ######\nCould not write file \"" + folder +
                         "format.tex\".\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("A file of the report folder could not be written, and its files go "
                         "together:\nthese were not written either, and the old files stay as "
                         "they were.\n\"" + folder + "pdflatex_file.tex\"\n"),
            std::string::npos)
      << run.err;
  for (const char* file : folderFiles) {
    EXPECT_EQ(dir.read(std::string("r report/") + file), "old\n") << file;
    EXPECT_NE(run.err.find("\"" + folder + file + "\""), std::string::npos) << file;
  }
  EXPECT_EQ(dir.read("r.out"), "an old report\n");
  EXPECT_EQ(dir.read("r.bot"), "old\n");
  EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
}

// A file of the report folder that cannot be made at all holds the others back as one that
// cannot be written in full does: the other old files were replaced by the run's, the set was
// mixed, and only the file that failed was named.
TEST(InterruptedRun, AFolderFileThatCannotBeMadeLeavesTheWholeOldFolder) {
  struct Case {
    const char* file;  // of the folder, which cannot be made
    const char* kind;  // as the warning names it
    bool folder;       // a folder in its place, else a link into a folder that does not exist
  };
  const Case cases[] = {{"format.tex", "LaTeX", true},
                        {"format.tex", "LaTeX", false},
                        {"gnuplot_file.plt", "plotting", true},
                        {"make_report.command", "script", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.folder ? " (folder)" : " (link)"));
    TempDir dir;
    dir.write("deck.dat", plottedOil());
    const std::string failing = c.file;
    for (const std::string file : folderFiles)
      if (file != failing) dir.write("r report/" + file, "old\n");
    if (c.folder)
      fs::create_directory(dir.path() / "r report" / failing);
    else
      fs::create_symlink("nowhere/" + failing, dir.path() / "r report" / failing);
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", "r.out"});
    EXPECT_EQ(run.status, 1);
    const std::string folder = (fs::canonical(dir.path()) / "r report/").string();
    EXPECT_NE(run.err.find("Could not open " + std::string(c.kind) + " file \"r report/" +
                           failing + "\""),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("A file of the report folder could not be written, and its files go "
                           "together:\n"),
              std::string::npos)
        << run.err;
    for (const std::string file : folderFiles) {
      if (file == failing) continue;
      EXPECT_EQ(dir.read("r report/" + file), "old\n") << file;
      EXPECT_NE(run.err.find("\"" + folder + file + "\""), std::string::npos) << file;
    }
    EXPECT_NE(dir.read("r.out").find("Execution terminating"), std::string::npos);
    EXPECT_EQ(temporaryFiles(dir.path()), std::vector<fs::path>{});
  }
}

}  // namespace
