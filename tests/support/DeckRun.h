#pragma once
// Runs the built marlovent binary as a subprocess in a temporary folder, for whole-program
// deck tests.
#include <filesystem>
#include <string>
#include <vector>

namespace mlvtest {

// A fresh folder under the system temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file (relative names are taken inside the folder) and returns its full path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
private:
    std::filesystem::path path_;
};

struct RunResult {
    int status = -1;        // exit status, or 128 + signal number
    std::string out;        // what the program wrote to its standard output
    std::string err;        // what it wrote to its standard error
    long maxResidentKb = 0; // the child's peak resident memory [KiB]
    double cpuSeconds = 0;  // the child's processor time, user and system [s]
    long writeCalls = -1;   // the child's write system calls (write, writev ...); -1 unknown
};

// Runs marlovent with the arguments in the folder, feeding it the given standard input.
RunResult runMarlovent(const std::filesystem::path& folder, const std::vector<std::string>& args,
                       const std::string& input = "");

// In a forked child: becomes the program (path as given) with the arguments; exit status 127
// when it cannot be run.
[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& args);

// Runs any program (path as given) the same way. A positive cpuLimitSeconds ends a child that
// runs longer with SIGXCPU, so that a test of a hang fails instead of waiting for it.
RunResult runProgram(const std::string& program, const std::filesystem::path& folder,
                     const std::vector<std::string>& args, const std::string& input = "",
                     int cpuLimitSeconds = 0);

// One whole run of a deck: the deck text is written to "deck.dat" in a folder and run with the
// report named reportName there. Every text keeps its execution times masked (see maskTimes).
struct DeckRun {
    // In a fresh folder, removed after the run.
    explicit DeckRun(const std::string& deck, const std::string& reportName = "out.txt");
    // In the given folder, which keeps the other files of the run for the caller to look at.
    DeckRun(const TempDir& dir, const std::string& deck, const std::string& reportName = "out.txt");

    int status = -1;        // exit status, or 128 + signal number
    std::string report;     // the report file ("" when the run wrote none)
    std::string console;    // standard error
    std::string out;        // standard output
    long maxResidentKb = 0; // peak resident memory of the run [KiB]
    double cpuSeconds = 0;  // processor time of the run [s]
};

// Runs a tool of the test environment in the folder through env, so that it is found on the path
// and no desktop viewer is started from it.
RunResult runTool(const std::filesystem::path& folder, const std::vector<std::string>& command);

// The page count pdfinfo gives for a PDF; -1 when it gives none.
int pdfPages(const std::filesystem::path& pdf);

// Replaces the digits of every "Total execution time: N seconds" and
// "Execution time so far: N seconds" with "#", so reports compare across runs.
std::string maskTimes(const std::string& text);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The rows of each of the report's text tables: the lines from the rule under a heading to the
// next blank line.
std::vector<std::vector<std::string>> tableRows(const std::string& report);
// The rows of the report's text tables that repeat the row before them.
std::vector<std::string> repeatedTableRows(const std::string& report);

// The tab-separated fields of a row; a tab at its end leaves an empty last field.
std::vector<std::string> tabFields(const std::string& row);

// The full path of the marlovent binary under test.
std::string binaryPath();

// The source folder of the tests (tests/), for decks kept in tests/decks.
std::filesystem::path testSourceDir();

}  // namespace mlvtest
