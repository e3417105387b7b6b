/*
 * Runs programs as child processes with piped standard streams and collects what they print and
 * what they cost, for tests that run the built binary on whole decks. runProgram forks and
 * redirects the three streams into pipes, can cap processor time, and then calls execProgram. The
 * parent feeds the input and drains both outputs in one poll loop, then reaps the child for its
 * status, memory and time. runMarlovent and runTool call it, DeckRun writes a deck into a TempDir
 * and keeps the masked texts, and the remaining functions split reports into lines, tables and tab
 * fields.
 */
#include "support/DeckRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace mlvtest {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // create_directory returns false when the name already exists, so a taken name moves on to
        // the next attempt; after 100 attempts the constructor throws.
        auto candidate = base / ("marlovent-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
    auto full = path_ / name;
    // Any subfolders in the name are created first; binary mode writes the text byte for byte.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream f(full, std::ios::binary);
    f << text;
    return full;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream f(path_ / name, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives no bytes, so a missing file reads as an empty string.
    s << f.rdbuf();
    return s.str();
}

void execProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search the path and returns only on failure; argv[0] is the program path
    // itself, and the list ends with the null pointer execv requires.
    execv(program.c_str(), argv.data());
    _exit(127);
}

RunResult runProgram(const std::string& program, const std::filesystem::path& folder,
                     const std::vector<std::string>& args, const std::string& input,
                     int cpuLimitSeconds) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The pipe ends become standard input, output and error. All six original descriptors are
        // then closed, so the program sees end of input once the parent closes its write end.
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        // A failed chdir exits with 126, keeping it apart from the 127 of a failed exec.
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (cpuLimitSeconds > 0) {
            const rlim_t seconds = static_cast<rlim_t>(cpuLimitSeconds);
            // The soft limit sends SIGXCPU after the given seconds; the hard limit, one second
            // later, kills a child that catches it.
            const rlimit limit{seconds, seconds + 1};
            setrlimit(RLIMIT_CPU, &limit);
        }
        execProgram(program, args);
    }
    // With the child's ends closed here, end of file on the output pipes arrives once the child's
    // side closes them.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult result;
    size_t written = 0;
    int inFd = inPipe[1];
    // With no input, standard input is closed at once, so the child reads end of file.
    if (input.empty()) { close(inFd); inFd = -1; }
    // Non-blocking reads let one loop serve both pipes without stalling on one while the other
    // fills.
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
        if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        // A minute with no ready descriptor, or a poll error, stops the collection; what was read
        // so far is kept.
        if (poll(fds, static_cast<nfds_t>(n), 60000) <= 0) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                // Writes only what the pipe takes and resumes on the next POLLOUT; a write error
                // or the last byte closes the input.
                ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 || written == input.size()) { close(inFd); inFd = -1; }
                continue;
            }
            ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            std::string& sink = fds[i].fd == outPipe[0] ? result.out : result.err;
            bool& open = fds[i].fd == outPipe[0] ? outOpen : errOpen;
            // A read of 0 is end of file, while EAGAIN only means no data yet; any other error
            // also ends that stream.
            if (r > 0) sink.append(buf, static_cast<size_t>(r));
            else if (r == 0 || errno != EAGAIN) open = false;
        }
    }
    if (inFd >= 0) close(inFd);
    close(outPipe[0]);
    close(errPipe[0]);
    // The child's counts of system calls stay readable until it is reaped.
    siginfo_t ended{};
    // writeCalls comes from the syscw line and stays -1 when the file cannot be read.
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) == 0) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        long value = 0;
        while (io >> key >> value)
            if (key == "syscw:") result.writeCalls = value;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // A child ended by a signal reports 128 plus the signal number, as shells do. The processor
    // time adds the user and system seconds and microseconds.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.maxResidentKb = usage.ru_maxrss;
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return result;
}

std::string binaryPath() { return MARLOVENT_BINARY; }

std::filesystem::path testSourceDir() { return MARLOVENT_TEST_DIR; }

RunResult runMarlovent(const std::filesystem::path& folder, const std::vector<std::string>& args,
                       const std::string& input) {
    return runProgram(binaryPath(), folder, args, input);
}

RunResult runTool(const std::filesystem::path& folder, const std::vector<std::string>& command) {
    std::vector<std::string> args{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    args.insert(args.end(), command.begin(), command.end());
    return runProgram("/usr/bin/env", folder, args);
}

int pdfPages(const std::filesystem::path& pdf) {
    const RunResult info = runTool(pdf.parent_path(), {"pdfinfo", pdf.string()});
    const std::size_t at = info.out.find("Pages:");
    // stoi starts just after "Pages:" and skips the blanks before the number; a failed run or a
    // missing field gives -1.
    return info.status == 0 && at != std::string::npos ? std::stoi(info.out.substr(at + 6)) : -1;
}

DeckRun::DeckRun(const std::string& deck, const std::string& reportName)
    : DeckRun(TempDir(), deck, reportName) {}

DeckRun::DeckRun(const TempDir& dir, const std::string& deck, const std::string& reportName) {
    dir.write("deck.dat", deck);
    const RunResult run = runMarlovent(dir.path(), {"deck.dat", reportName});
    status = run.status;
    maxResidentKb = run.maxResidentKb;
    cpuSeconds = run.cpuSeconds;
    report = maskTimes(dir.read(reportName));
    console = maskTimes(run.err);
    out = maskTimes(run.out);
}

std::string maskTimes(const std::string& text) {
    // A hand scan rather than std::regex: the sanitizer build warns inside <regex>.
    std::string result = text;
    // Example: "Total execution time: 12.5 seconds" becomes "Total execution time: # seconds"; a
    // number not followed by " seconds" is left as it is.
    for (const std::string lead : {"Total execution time: ", "Execution time so far: "}) {
        size_t at = 0;
        while ((at = result.find(lead, at)) != std::string::npos) {
            size_t begin = at + lead.size(), end = begin;
            while (end < result.size() && (std::isdigit(static_cast<unsigned char>(result[end])) || result[end] == '.'))
                ++end;
            if (end > begin && result.compare(end, 8, " seconds") == 0) result.replace(begin, end - begin, "#");
            // The scan resumes after the lead, so the same text is never matched twice.
            at = begin;
        }
    }
    return result;
}

// getline drops each newline; a last line without one is kept, and a final newline adds no empty
// line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line)) result.push_back(line);
    return result;
}

std::vector<std::vector<std::string>> tableRows(const std::string& report) {
  std::vector<std::vector<std::string>> tables;
  bool inTable = false;
  for (const std::string& line : lines(report)) {
    // A line of only blanks, or an empty one, ends the current table.
    if (line.find_first_not_of(' ') == std::string::npos) {
      inTable = false;
    } else if (!inTable) {
      // A rule of dashes, with blanks between the columns' parts, starts the rows.
      inTable = line.find("---") != std::string::npos &&
                line.find_first_not_of("- ") == std::string::npos;
      // A rule needs "---" and nothing but dashes and blanks. It opens a new table that takes each
      // following non-blank line as a row; lines outside tables are dropped.
      if (inTable) tables.emplace_back();
    } else {
      tables.back().push_back(line);
    }
  }
  return tables;
}

std::vector<std::string> repeatedTableRows(const std::string& report) {
  std::vector<std::string> repeated;
  // Each row is compared only with the row just above it in the same table, so equal rows in
  // different tables, or rows further apart, are not reported.
  for (const std::vector<std::string>& rows : tableRows(report))
    for (std::size_t k = 1; k < rows.size(); ++k)
      if (rows[k] == rows[k - 1]) repeated.push_back(rows[k]);
  return repeated;
}

std::vector<std::string> tabFields(const std::string& row) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(row);
  while (std::getline(in, field, '\t')) out.push_back(field);
  // getline yields no field after a final tab, so the empty one is added here: "a\tb\t" gives a, b
  // and "", while an empty row gives no fields.
  if (!row.empty() && row.back() == '\t') out.push_back("");
  return out;
}

}  // namespace mlvtest
