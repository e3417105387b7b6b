/*
 * Runs the program with its output on a pseudo-terminal and its standard error on a separate pipe.
 * It types the given keys followed by Ctrl-D, then reads both streams until each one closes or a
 * minute passes with no data. Finally it reaps the child and strips carriage returns from the
 * terminal text.
 */
#include "TerminalRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace mlvtest {

// Making and closing a master is enough to show that pseudo-terminals can be made.
bool terminalAvailable() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return false;
  close(master);
  return true;
}

RunResult runOnTerminal(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        const std::string& typed, const std::string& stdinFile) {
  int errPipe[2];
  if (pipe(errPipe)) throw std::runtime_error("pipe failed");
  termios settings{};
  cfmakeraw(&settings);
  // Line editing on (so Ctrl-D ends the input), but no echo of what is typed and no CR LF.
  settings.c_lflag |= ICANON;
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VMIN] = 1;
  std::string program = binaryPath();
  int master = -1;
  // The child starts with raw settings plus canonical input, so a read ends at a newline or Ctrl-D
  // (code 4).
  pid_t pid = forkpty(&master, nullptr, &settings, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    close(errPipe[1]);
    // Exit codes 126 and 125 report setup failures before exec.
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (!stdinFile.empty()) {
      int in = open(stdinFile.c_str(), O_RDONLY);
      if (in < 0) _exit(125);
      dup2(in, 0);
      close(in);
    }
    execProgram(program, args);
  }
  close(errPipe[1]);
  if (stdinFile.empty()) {
    std::string keys = typed;
    // In canonical mode Ctrl-D only gives end-of-input at the start of a line, so a trailing
    // newline is added first.
    if (!keys.empty() && keys.back() != '\n') keys += '\n';
    keys += '\x04';
    ssize_t w = write(master, keys.data(), keys.size());
    (void)w;
  }
  RunResult result;
  char buffer[65536];
  bool masterOpen = true, errOpen = true;
  while (masterOpen || errOpen) {
    pollfd fds[2];
    int n = 0;
    if (masterOpen) fds[n++] = {master, POLLIN, 0};
    if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
    // Sixty seconds of silence, or a poll error, ends collection even if a stream is still open.
    if (poll(fds, static_cast<nfds_t>(n), 60000) <= 0) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      bool isMaster = fds[i].fd == master;
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      // The terminal side reports EIO once the program has closed it.
      if (r <= 0) (isMaster ? masterOpen : errOpen) = false;
      else (isMaster ? result.out : result.err).append(buffer, static_cast<size_t>(r));
    }
  }
  close(master);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A killed child reports 128 plus the signal, for example 137 for signal 9.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string clean;
  for (char c : result.out)
    if (c != '\r') clean += c;
  result.out = clean;
  return result;
}

}  // namespace mlvtest
