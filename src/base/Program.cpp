#include "base/Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>

#include "base/DesktopGlue.h"
#include "base/File.h"
#include "base/Writer.h"
#include "input/Key_User.h"
#include "input/Reader.h"

// Ready before any other file's static initialisers run, so that a Program made while one of
// them reports a duplicate keyword finds them. Not every standard library can build a
// std::string at compile time, so the strings are made by the program's first dynamic
// initialisers; the rest is constant-initialised.
#define MLV_PROGRAM_NAMES_FIRST [[gnu::init_priority(1000)]]
MLV_PROGRAM_NAMES_FIRST std::string Program::name = "PROGRAM";
MLV_PROGRAM_NAMES_FIRST std::string Program::lowerCaseName = "program";
MLV_PROGRAM_NAMES_FIRST std::string Program::version = "1.0";
constinit std::vector<std::string> Program::subtitles{};
constinit std::uint32_t Program::instanceCount = 0;
constinit std::uint32_t Program::pauseCount = 0;
Program::Tick Program::startTick = std::clock();
Program::Tick Program::pauseTick = Program::startTick;
constinit ErrorCounts Program::errorCounts{};
constinit InFile* Program::primaryInput = nullptr;
constinit InFile* Program::standardInput = nullptr;
constinit OutFile* Program::standardOutput = nullptr;
constinit OutFile* Program::console = nullptr;
constinit OutFile* Program::plotScript = nullptr;
constinit OutFile* Program::latexDocument = nullptr;
constinit OutFile* Program::latexTables = nullptr;
constinit OutFile* Program::latexFigures = nullptr;
constinit Writer* Program::writer = nullptr;
constinit Reader* Program::reader = nullptr;
constinit char* Program::memoryReserve = nullptr;
constinit Program::ReportScriptWriter Program::writeMakeReportScript = nullptr;
constinit int Program::shutDownStatus = 0;
constinit Program::RunEndHandler Program::runEndHandler = nullptr;

namespace {

constexpr std::size_t consoleBufferSize = 4096;
constexpr std::size_t memoryReserveSize = 8192;
constexpr int bannerPageWidth = 80;
constexpr int bannerMargin = 3;

// The report named on the command line while it is written beside its name: the temporary
// file (absolute) and the file it replaces at the end (absolute, links resolved). Both empty
// when the report is written in place.
std::string reportTemporary;
std::string reportDestination;
bool reportFailureShown = false;

std::vector<std::string> reportNotWritten(const OutFile& report) {
  return {report.path.empty() ? std::string("Could not write the report to the standard output.")
                              : "Could not write file \"" + report.path + "\".",
          "The report is incomplete."};
}

[[noreturn]] void refuseFile(const std::string& fileName) {
  Writer consoleWriter(&Program::errorCounts, Program::console, nullptr);
  consoleWriter.writeFatalError({"Could not open file \"" + fileName + "\"."});
}

// The frame's own banner: two blank lines before and after the box of '*'.
void writeBanner(OutputSet& set, const std::vector<std::string>& lines) {
  set.requestBlankLines(2);
  printBannerBox(set, lines, 0, bannerPageWidth, bannerMargin, '*');
  set.requestBlankLines(2);
}

}  // namespace

Program::Program() {
  if (instanceCount++ == 0) resumeClock();
  if (!console) {
    // This may run during static initialisation, before the standard streams exist.
    std::ios_base::Init streamsReady;
    // A line at a time at a terminal, to show progress; in blocks into a file or a pipe, where a
    // write for every line of the notes would cost more than the calculations they announce.
    std::setvbuf(stderr, nullptr, ::isatty(STDERR_FILENO) == 1 ? _IOLBF : _IOFBF,
                 consoleBufferSize);
    console = new OutFile(std::cerr.rdbuf());
  }
  if (!memoryReserve) memoryReserve = new char[memoryReserveSize];
}

Program::~Program() {
  try {
    shutDown();
  } catch (...) {
    std::terminate();
  }
}

void Program::appendBannerLines(std::vector<std::string>& lines) {
  lines.push_back(name);
  bool anySubtitle = std::any_of(subtitles.begin(), subtitles.end(),
                                 [](const std::string& s) { return !s.empty(); });
  if (anySubtitle) {
    lines.emplace_back();
    for (const auto& subtitle : subtitles)
      if (!subtitle.empty()) lines.push_back(subtitle);
  }
  if (!version.empty()) {
    lines.emplace_back();
    lines.push_back("Version " + version);
  }
}

void Program::execute(Reader& input, Writer&) {
  Key_User generalOnly;
  generalOnly.immediate = true;
  generalOnly.readCommands(input);
}

int Program::run(int argc, char** argv) {
  handleFinderLaunch(argc, argv);
  try {
    try {
      resumeClock();
      startUp(argc, argv);
      delete reader;
      delete writer;
      reader = nullptr;
      writer = nullptr;
      writer = new Writer(&errorCounts, console, standardOutput);
      reader = new Reader(primaryInput, *writer);
      // No pause is open, so this restarts the clock: start-up is not execution time.
      resumeClock();
      execute(*reader, *writer);
      return 0;
    } catch (const FatalError&) {
      // Its box has been printed already.
    } catch (const std::bad_alloc&) {
      reportMemoryExhausted();
    } catch (...) {
      reportUnexpectedTermination();
    }
  } catch (const FatalError&) {
  }
  return 1;
}

bool Program::namesPrimaryInput(const std::string& outputName) {
  if (!primaryInput || !primaryInput->readsOwnBuffer()) return false;
  primaryInput->enterWorkingDirectory();
  struct stat input {};
  struct stat output {};
  if (::stat(primaryInput->path.c_str(), &input) != 0) return false;
  if (::stat(outputName.c_str(), &output) != 0) return false;
  return input.st_dev == output.st_dev && input.st_ino == output.st_ino;
}

void Program::startUp(int argc, char** argv) {
  if (primaryInput != standardInput) delete primaryInput;
  delete standardInput;
  delete standardOutput;
  primaryInput = nullptr;
  standardInput = nullptr;
  standardOutput = nullptr;

  bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
  bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;

  if (outputIsTerminal) {
    std::setvbuf(stdout, nullptr, _IOLBF, consoleBufferSize);
    delete console;
    console = new OutFile(std::cout.rdbuf());
    if (!std::freopen("/dev/null", "w", stderr)) {
      // Standard error then stays where it was; nothing on it is needed.
    }
  }

  std::vector<std::string> bannerLines;
  appendBannerLines(bannerLines);
  {
    Writer consoleWriter(&errorCounts, console, nullptr);
    writeBanner(consoleWriter.all, bannerLines);
    consoleWriter.all.flush();
  }

  if (inputIsTerminal) {
    standardInput = new InFile(std::cin.rdbuf());
    standardInput->prompt = 1;
  }

  if (argc > 1) {
    primaryInput = new InFile(argv[1], std::string());
    struct stat info {};
    // A folder opens for reading here, but holds no lines: it is no input file.
    bool isFolder = !primaryInput->fail() && ::stat(primaryInput->path.c_str(), &info) == 0 &&
                    S_ISDIR(info.st_mode);
    if (primaryInput->fail() || isFolder) {
      delete primaryInput;
      primaryInput = nullptr;
      refuseFile(argv[1]);
    }
    primaryInput->rebaseOnOwnDirectory();
  } else if (!inputIsTerminal) {
    primaryInput = new InFile(std::cin.rdbuf());
    if (FileIdentity identity; primaryInput->identify(identity)) InFile::recordRead(identity);
  } else {
    primaryInput = promptForInputFile("Primary Input File");
    if (!primaryInput) primaryInput = standardInput;
  }

  if (argc > 2) {
    if (namesPrimaryInput(argv[2])) refuseFile(argv[2]);
    standardOutput = openReport(argv[2]);
    if (!standardOutput) refuseFile(argv[2]);
  } else if (!outputIsTerminal) {
    standardOutput = new OutFile(std::cout.rdbuf());
  } else {
    standardOutput = promptForOutputFile("Standard Output File", "Out", nullptr);
    if (!standardOutput) return;
  }

  if (standardOutput->rdbuf() != console->rdbuf()) {
    OutputSet outputAlone(standardOutput);
    writeBanner(outputAlone, bannerLines);
  }
}

void Program::shutDown() {
  if (instanceCount == 0) return;
  if (--instanceCount != 0) return;

  std::string timeText = "Total execution time: " + elapsedSecondsText() + " seconds.";
  checkReportFiles();
  Writer closing(&errorCounts, console, standardOutput);
  closing.reportTermination();
  closing.all.writeBanner(timeText, nullptr, 0, '=');
  closing.all.sectionBreak(0);

  if ((plotScript || latexDocument) && writeMakeReportScript) writeMakeReportScript(closing);
  closeReportFolderFiles();

  if (console) console->flush();
  finishReport();
  if (console) console->flush();
}

OutFile* Program::openReport(const std::string& fileName) {
  const File target(fileName, std::string());
  target.enterWorkingDirectory();
  struct stat info {};
  const bool exists = ::stat(target.path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    auto* file = new OutFile(fileName, std::string());
    if (!file->fail()) return file;
    delete file;
    return nullptr;
  }
  // The report would not be allowed to replace a file that it could not have overwritten.
  if (exists && ::access(target.path.c_str(), W_OK) != 0) return nullptr;
  std::error_code error;
  // Through a link the file it names is replaced, so the temporary file stands beside that.
  const std::filesystem::path destination =
      exists ? std::filesystem::canonical(target.path, error)
             : std::filesystem::absolute(target.path, error);
  if (error) return nullptr;
  std::string temporary = destination.string() + ".part-XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return nullptr;
  // The permissions a file made by name would have had, or those of the file replaced.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~mask);
  const bool prepared = ::fchmod(descriptor, mode) == 0;
  ::close(descriptor);
  auto* file = prepared ? new OutFile(temporary, std::string()) : nullptr;
  if (!file || file->fail()) {
    delete file;
    ::unlink(temporary.c_str());
    return nullptr;
  }
  // The report keeps the name it was given: the report folder and the messages are named
  // after it.
  static_cast<File&>(*file) = target;
  reportTemporary = temporary;
  reportDestination = destination.string();
  return file;
}

void Program::reportClosingFailure(const std::vector<std::string>& lines) {
  if (console) {
    OutputSet consoleAlone(console);
    console->threshold = 0;
    consoleAlone.writeMessageBox("FATAL ERROR", lines, Writer::boxWidth, '#');
    consoleAlone.flush();
  } else {
    std::fputs((lines.front() + "\n").c_str(), stderr);
  }
  ++errorCounts.fatal;
  ++errorCounts.errors;
  shutDownStatus = 1;
}

void Program::checkReportFiles() {
  for (OutFile* file : {plotScript, latexDocument, latexTables, latexFigures}) {
    if (!file) continue;
    file->flush();
    if (file->bad()) reportClosingFailure({"Could not write file \"" + file->fullPath() + "\"."});
  }
  if (!standardOutput) return;
  standardOutput->flush();
  if (standardOutput->bad()) {
    reportClosingFailure(reportNotWritten(*standardOutput));
    reportFailureShown = true;
    return;
  }
  FileIdentity destination;
  if (reportTemporary.empty() || !File(reportDestination, std::string()).identify(destination) ||
      !InFile::wasRead(destination))
    return;
  // The run read that file (perhaps under another name): the report goes elsewhere.
  reportClosingFailure({"The report may not replace file \"" + standardOutput->path +
                            "\": the run read it.",
                        "The report is kept in file \"" + reportTemporary + "\"."});
  reportDestination.clear();
}

void Program::closeReportFolderFiles() {
  if (plotScript) {
    // A blank line still pending from the last block must come before "set output", not after.
    plotScript->sectionBreak(1);
    *plotScript << "set output\n";
  }
  for (OutFile* file : {plotScript, latexDocument, latexTables, latexFigures}) {
    if (!file) continue;
    // A write that failed before the summary has been reported then.
    const bool failedBefore = file->bad();
    if (!file->finish() && !failedBefore)
      reportClosingFailure({"Could not write file \"" + file->fullPath() + "\"."});
    delete file;
  }
  plotScript = latexDocument = latexTables = latexFigures = nullptr;
}

void Program::finishReport() {
  if (!standardOutput) return;
  bool written;
  if (standardOutput->writesOwnBuffer()) {
    written = standardOutput->finish();
  } else {
    standardOutput->sectionBreak(0);
    standardOutput->flush();
    written = !standardOutput->bad();
    // The standard output's own buffer reports a full disk only when it is flushed.
    if (standardOutput->rdbuf() == std::cout.rdbuf())
      written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && written;
  }
  const std::string temporary = reportTemporary;
  const std::string destination = reportDestination;
  reportTemporary.clear();
  reportDestination.clear();
  if (!written) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    if (!reportFailureShown)
      reportClosingFailure(reportNotWritten(*standardOutput));
    return;
  }
  if (temporary.empty() || destination.empty()) return;
  if (std::rename(temporary.c_str(), destination.c_str()) != 0)
    reportClosingFailure({"Could not move the report to file \"" + standardOutput->path + "\".",
                          "The report is kept in file \"" + temporary + "\"."});
}

void Program::pauseClock() {
  if (pauseCount++ == 0) pauseTick = std::clock();
}

void Program::resumeClock() {
  startTick += std::clock() - pauseTick;
  pauseTick = startTick;
  if (pauseCount > 0) --pauseCount;
}

double Program::elapsedSeconds() {
  return static_cast<double>(std::clock() - startTick) / CLOCKS_PER_SEC;
}

std::string Program::elapsedSecondsText() {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", elapsedSeconds());
  return text;
}

namespace {

void reportLastResort(const std::vector<std::string>& lines) {
  if (!Program::console && !Program::standardOutput) {
    std::fputs((lines.front() + "\n").c_str(), stderr);
    throw FatalError();
  }
  Writer lastWriter(&Program::errorCounts, Program::console, Program::standardOutput);
  lastWriter.writeFatalError(lines);
}

}  // namespace

void Program::endRunFromDestructor() {
  if (runEndHandler) {
    runEndHandler();
    return;
  }
  shutDown();
  std::exit(1);
}

void Program::reportMemoryExhausted() {
  delete[] memoryReserve;
  memoryReserve = nullptr;
  reportLastResort({"Dynamic memory exhausted.", "Try to increase the memory available to the program.",
                    "Otherwise, the problem size will have to be reduced."});
}

void Program::reportUnexpectedTermination() {
  reportLastResort({"Unexpected termination.",
                    "Execution terminated because of an unexpected exception.",
                    "Please report this problem to Varn Technologies."});
}

InFile* Program::promptForInputFile(const std::string& prompt) {
  auto* file = new InFile();
  if (chooseInputFile(*file, prompt)) return file;
  delete file;
  return nullptr;
}

OutFile* Program::promptForOutputFile(const std::string& prompt, const std::string& extension,
                                      const File* defaultFile) {
  auto* file = new OutFile();
  if (chooseOutputFile(*file, prompt, extension, defaultFile)) return file;
  delete file;
  return nullptr;
}

void printBannerBox(OutputSet& set, const std::vector<std::string>& lines, int minimumWidth,
                    int pageWidth, int margin, char fill) {
  if (!set.isActive()) return;
  std::size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  long width = std::max(static_cast<long>(longest) + std::max(2L * margin, 0L) + 2,
                        static_cast<long>(minimumWidth));
  long indentWidth = pageWidth > width ? (pageWidth - width) / 2 : 0;
  std::string indent(static_cast<std::size_t>(indentWidth), ' ');
  std::string border = indent + std::string(static_cast<std::size_t>(width), fill);
  std::string empty = indent + fill + std::string(static_cast<std::size_t>(width - 2), ' ') + fill;

  for (OutFile* member : set.members()) {
    if (!member->isActive()) continue;
    member->sectionBreak(1);
    *member << border << '\n' << empty << '\n';
    for (const auto& line : lines) {
      long spare = width - 2 - static_cast<long>(line.size());
      long before = spare / 2;
      *member << indent << fill << std::string(static_cast<std::size_t>(before), ' ') << line
              << std::string(static_cast<std::size_t>(spare - before), ' ') << fill << '\n';
    }
    *member << empty << '\n' << border << '\n';
    member->pendingBlankLines = std::max(member->pendingBlankLines, 1);
  }
}
