/*
 * Keeps the desktop hooks of a platform without a desktop. Launch handling records argv[0] and
 * trims a desktop's trailing option pair, and both dialogs decline. The rest builds strings: a
 * relaunch command made of shell-escaped words, and a save name chosen along a chain of files and
 * ended by File::derivedName.
 */
#include "base/DesktopGlue.h"

#include <cstring>

#include "base/File.h"
#include "base/Program.h"

namespace {

std::string recordedProgramPath;

bool isShellSafe(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the text's terminating NUL, so byte 0 has to be excluded by hand.
  return std::strchr("_./,:+@-", c) != nullptr && c != '\0';
}

}  // namespace

void handleFinderLaunch(int& argc, char** argv) {
  if (argc > 0 && argv[0]) recordedProgramPath = argv[0];
  // A desktop may append "-NSDoc <value>"; the program's own arguments must not see it.
  if (argc >= 3 && argv[argc - 2] && std::strncmp(argv[argc - 2], "-NSDoc", 6) == 0) argc -= 2;
}

const std::string& programPath() { return recordedProgramPath; }

void appendShellEscaped(std::string& command, const char* argument) {
  if (!argument) return;
  command += ' ';
  for (const char* p = argument; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      // Backslash and line feed is a line continuation, which the shell deletes.
      command += "'\n'";
    } else {
      if (!isShellSafe(c)) command += '\\';
      command += *p;
    }
  }
}

std::string terminalCommand(const char* program, const char* documentPath) {
  std::string command;
  command.reserve(4096);
  command = "printf \"\\e[3J\\033c\";";
  appendShellEscaped(command, program);
  appendShellEscaped(command, documentPath);
  return command;
}

bool chooseInputFile(InFile&, const std::string&) { return false; }

bool chooseOutputFile(OutFile&, const std::string&, const std::string&, const File*) {
  return false;
}

std::string suggestedOutputName(const File* suggestion, const File* lastOutput,
                                const File* standardOutput, const File* primaryInput,
                                const std::string& extension) {
  const File* base = suggestion;
  // A last output with an empty path is passed over as the base, but its name is still tried
  // below.
  if (!base && lastOutput && !lastOutput->path.empty()) base = lastOutput;
  if (!base) base = standardOutput;
  if (!base) base = primaryInput;

  std::string name = base ? base->name : std::string();
  if (name.empty() && lastOutput) name = lastOutput->name;
  if (name.empty() && standardOutput) name = standardOutput->name;
  if (name.empty() && primaryInput) name = primaryInput->name;
  if (name.empty()) name = Program::lowerCaseName;

  // Example: with only a standard output named run.txt and the extension lst, the result is
  // run.lst; a stem with no capitals gets a lower-case suffix.
  File suggested = base ? File(name, *base) : File(name, std::string());
  return suggested.derivedName(extension);
}
