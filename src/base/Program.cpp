#include "base/Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/DesktopGlue.h"
#include "base/File.h"
#include "base/StringUtils.h"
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
constinit Program::LayerFileCloser Program::closeLayerFiles = nullptr;
constinit int Program::shutDownStatus = 0;
constinit Program::RunEndHandler Program::runEndHandler = nullptr;

namespace {

constexpr std::size_t consoleBufferSize = 4096;
constexpr std::size_t memoryReserveSize = 8192;
constexpr int bannerPageWidth = 80;
constexpr int bannerMargin = 3;

// The check before the summary found the report unwritten and said so.
bool reportFailureShown = false;

// A file of the report folder could not be written in full: the folder's other files of the run
// are not moved onto their names either (closeReportFolderFiles).
bool reportFolderBroken = false;

// How the closing of a file of the run names it.
struct RunFileTexts {
  std::string what;                     // "report", "black oil table file", "plotting file"
  std::string shown;                    // the file's name in messages
  std::vector<std::string> notWritten;  // the box of a write that failed
  bool inReportFolder = false;
};

RunFileTexts runFileTexts(const OutFile& file, const std::string& what) {
  return {what, file.path,
          {file.path.empty() ? "Could not write the " + what + " to the standard output."
                             : "Could not write file \"" + file.path + "\".",
           "The " + what + " is incomplete."}};
}

// The report folder's files are named by their full path.
RunFileTexts folderFileTexts(const OutFile& file, const std::string& what) {
  const std::string shown = file.fullPath();
  return {what, shown, {"Could not write file \"" + shown + "\"."}, true};
}

// A file written in full that waits to be moved onto its name at the end of the run.
struct WaitingFile {
  BesideFile file;
  std::string what;
  std::string shown;
  bool inReportFolder;
};

std::vector<WaitingFile>& waitingFiles() {
  static std::vector<WaitingFile> files;
  return files;
}

// A file that may not replace its name because the run read that file (perhaps under another
// name) is kept beside it.
void keepBesideAFileRead(OutFile& file, const std::string& what, const std::string& shown) {
  if (!file.writesBeside() || !file.wouldReplaceFileRead()) return;
  Program::reportClosingFailure(
      {"The " + what + " may not replace file \"" + shown + "\": the run read it.",
       "The " + what + " is kept in file \"" + file.temporaryName() + "\"."});
  file.keepBeside();
}

// Before the summary, so that it counts them: a file that could not be written so far (true),
// and one that may not replace its name, which is then kept beside it.
bool checkRunFile(OutFile& file, const RunFileTexts& texts) {
  file.flush();
  if (file.bad()) {
    Program::reportClosingFailure(texts.notWritten);
    return true;
  }
  keepBesideAFileRead(file, texts.what, texts.shown);
  return false;
}

// The file flushed and closed; when written beside its name, it waits to be moved onto it.
void closeRunFile(OutFile& file, const RunFileTexts& texts, bool failureShown) {
  bool written;
  if (file.writesOwnBuffer()) {
    written = file.finish();
  } else {
    file.sectionBreak(0);
    file.flush();
    written = !file.bad();
    // The standard output's own buffer reports a full disk only when it is flushed.
    if (file.destination() == std::cout.rdbuf())
      written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && written;
  }
  if (!written) {
    file.discardBeside();
    if (texts.inReportFolder) Program::reportFolderFileNotWritten();
    if (!failureShown) Program::reportClosingFailure(texts.notWritten);
    return;
  }
  Program::placeAtEnd(file, texts.what, texts.shown, texts.inReportFolder);
}

// Once a file of the report folder could not be written, the folder's other files of the run
// are removed, and a note on the console names them: none of them replaces an old file.
void withholdBrokenReportFolder() {
  if (!reportFolderBroken) return;
  reportFolderBroken = false;
  std::vector<std::string> lines{
      "A file of the report folder could not be written, and its files go together:",
      "these were not written either, and the old files stay as they were."};
  std::vector<WaitingFile>& files = waitingFiles();
  const auto withheld = std::stable_partition(
      files.begin(), files.end(), [](const WaitingFile& waiting) {
        return !waiting.inReportFolder || waiting.file.replaced.empty();
      });
  if (withheld == files.end()) return;
  for (auto it = withheld; it != files.end(); ++it) {
    it->file.discard();
    lines.push_back("\"" + it->shown + "\"");
  }
  files.erase(withheld, files.end());
  if (Program::console) {
    OutputSet consoleAlone(Program::console);
    consoleAlone.writeNote(lines, Writer::boxWidth);
    consoleAlone.flush();
  }
}

// While the run's files are closed no message may end the shut-down half-way, which would leave
// files open and temporary files behind: the limits are lifted and a fatal message already
// written, which makes every later box throw, is set aside. The summary then finds the limits
// as they were and every message counted.
class LimitsLifted {
public:
  explicit LimitsLifted(ErrorCounts& counts) : lifted(counts), saved(counts) {
    lifted.fatal = 0;
    lifted.errorLimit = ErrorCounts::unlimited;
    lifted.warningLimit = ErrorCounts::unlimited;
  }
  LimitsLifted(const LimitsLifted&) = delete;
  LimitsLifted& operator=(const LimitsLifted&) = delete;
  ~LimitsLifted() {
    lifted.fatal += saved.fatal;
    lifted.errorLimit = saved.errorLimit;
    lifted.warningLimit = saved.warningLimit;
  }

private:
  ErrorCounts& lifted;
  const ErrorCounts saved;
};

// reason: a sentence that says why, or empty.
[[noreturn]] void refuseFile(const std::string& fileName, const std::string& reason = {}) {
  Writer consoleWriter(&Program::errorCounts, Program::console, nullptr);
  std::vector<std::string> lines{"Could not open file \"" + fileName + "\"."};
  if (!reason.empty()) lines.push_back(reason);
  consoleWriter.writeFatalError(lines);
}

std::vector<Program::ReportSibling>& reportSiblings() {
  static std::vector<Program::ReportSibling> siblings;
  return siblings;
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

namespace {

// The process's standard output is a regular file, the one given when file is not null.
bool standardOutputIsAFile(const FileIdentity* file = nullptr) {
  struct stat output {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) &&
         (!file || FileIdentity{static_cast<std::uint64_t>(output.st_dev),
                                static_cast<std::uint64_t>(output.st_ino)} == *file);
}

}  // namespace

bool Program::standardOutputIsPrimaryInput() {
  FileIdentity input;
  return primaryInput && primaryInput->identify(input) && standardOutputIsAFile(&input);
}

bool Program::reportGoesInto(const FileIdentity& file) {
  return standardOutput && standardOutput->destination() == std::cout.rdbuf() &&
         standardOutputIsAFile(&file);
}

void Program::discardReport() {
  if (standardOutput) standardOutput->discardOutput();
}

void Program::inputRead() {
  if (standardOutput) standardOutput->releaseOutput();
}

bool Program::registerReportSibling(const ReportSibling& sibling) {
  reportSiblings().push_back(sibling);
  return true;
}

const Program::ReportSibling* Program::siblingNamedLike(const std::string& outputName) {
  const File report(outputName, File(std::string(), std::string()));
  report.enterWorkingDirectory();
  // A device or a pipe lends the run's other outputs no name (reportNamingOutputs); a folder
  // may be the report folder of an earlier run.
  struct stat info {};
  if (report.name.empty() || (::stat(report.path.c_str(), &info) == 0 &&
                              !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))
    return nullptr;
  for (const ReportSibling& sibling : reportSiblings())
    if (sibling.inside.empty() && report.derivedName(sibling.suffix, sibling.joint) == report.name)
      return &sibling;
  return nullptr;
}

namespace {

// A side file or report-folder file of the run under the name the run gives it.
struct SiblingFile {
  const Program::ReportSibling* sibling;
  File file;
  bool isFolder;  // the report folder itself, which holds others
};

// Every registered sibling, named after the file the run's outputs follow.
std::vector<SiblingFile> siblingFiles() {
  const File base = Program::outputsNamedAfter();
  const std::vector<Program::ReportSibling>& siblings = reportSiblings();
  std::vector<SiblingFile> files;
  for (const Program::ReportSibling& sibling : siblings) {
    std::string name = base.derivedName(sibling.suffix, sibling.joint);
    if (!sibling.inside.empty()) name += "/" + sibling.inside;
    const bool holdsOthers =
        sibling.inside.empty() &&
        std::any_of(siblings.begin(), siblings.end(), [&](const Program::ReportSibling& other) {
          return !other.inside.empty() && other.suffix == sibling.suffix &&
                 other.joint == sibling.joint;
        });
    files.push_back({&sibling, File(name, base), holdsOthers});
  }
  return files;
}

// Why the run may not start: the file refused and the reason.
struct Refusal {
  std::string file;
  std::string reason;
};

// Two files of the run that are one file under two names (a symbolic or a hard link, a folder
// reached by a link): one would be written over the other or moved onto it at the end of the
// run, and one of them lost. The later of the first such pair in the order the run names them
// (the report, the side files, the folder's files) is refused; none when each is a file of its
// own. reportShown: the report as messages name it. (A side file or folder file that is a file
// the run read, the input among them, is kept beside it at the end: it may be one the run never
// writes.)
std::optional<Refusal> runFileThatIsAnother(const std::string& reportShown) {
  WriteTarget report;
  const OutFile* standard = Program::standardOutput;
  // A report on the standard output was compared with the side files already.
  const bool reportNamed =
      standard && standard->writesOwnBuffer() && standard->writeTarget(report);
  struct Named {
    std::string what;
    std::string shown;
    WriteTarget target;
  };
  std::vector<Named> named;
  for (const SiblingFile& sibling : siblingFiles()) {
    WriteTarget target;
    if (sibling.isFolder || !sibling.file.writeTarget(target)) continue;
    const std::string& what = sibling.sibling->what;
    const std::string shown = sibling.file.fullPath();
    if (reportNamed && report.sameFile(target))
      return Refusal{reportShown,
                     "A report may not be written into the run's " + what + " \"" + shown + "\"."};
    for (const Named& earlier : named)
      if (earlier.target.sameFile(target))
        return Refusal{shown, "The run's " + what + " may not be written into its " +
                                  earlier.what + " \"" + earlier.shown + "\"."};
    named.push_back({what, shown, target});
  }
  return std::nullopt;
}

}  // namespace

std::string Program::standardOutputAsRunFile() {
  struct stat output {};
  if (::fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(output.st_mode)) return {};
  const FileIdentity standard{static_cast<std::uint64_t>(output.st_dev),
                              static_cast<std::uint64_t>(output.st_ino)};
  for (const SiblingFile& sibling : siblingFiles())
    if (FileIdentity identity; sibling.file.identify(identity) && identity == standard)
      return sibling.sibling->what + " \"" + sibling.file.fullPath() + "\"";
  return {};
}

const OutFile* Program::reportNamingOutputs() {
  if (!standardOutput || !standardOutput->writesOwnBuffer()) return nullptr;
  // Written beside its name, the report need not be there yet; written directly, its name
  // reaches a regular file (identify), not a device or a pipe.
  FileIdentity identity;
  if (standardOutput->writesBeside() || standardOutput->identify(identity)) return standardOutput;
  return nullptr;
}

File Program::outputsNamedAfter() {
  File base;
  if (const OutFile* report = reportNamingOutputs()) {
    base = *report;
  } else if (primaryInput) {
    base = *primaryInput;
    // CD changed the directory part alone: the path keeps the one the deck was opened with.
    const std::string opened = base.path;
    base.parsePath(opened, std::string());
  }
  if (base.name.empty()) {
    const std::string folder = base.directory;
    base.parsePath(lowerCaseName, folder);
  }
  return base;
}

void Program::startUp(int argc, char** argv) {
  if (primaryInput != standardInput) delete primaryInput;
  delete standardInput;
  delete standardOutput;
  primaryInput = nullptr;
  standardInput = nullptr;
  standardOutput = nullptr;
  InFile::forgetFilesRead();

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

  // The folder part of the input deck as named, which a relative report name is taken in: the
  // report's messages name it as the user could have typed it.
  std::string deckFolder;
  if (argc > 1) {
    primaryInput = new InFile(argv[1], std::string());
    deckFolder = primaryInput->directory;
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
  // A deck read from the standard input has no folder of its own: the run's files named after it
  // go where the run started, whatever folder a file opened since has left the process in.
  if (primaryInput && primaryInput->workingDirectory.empty())
    primaryInput->captureWorkingDirectory();

  if (argc > 2) {
    const std::string tried = File(argv[2], deckFolder).path;
    if (namesPrimaryInput(argv[2]))
      refuseFile(tried,
                 "A report may not replace the input file \"" + std::string(argv[1]) + "\".");
    // Refused before its temporary file is made: at the end of the run the report would
    // replace the file or folder of that name, or could not be moved onto it.
    if (const ReportSibling* sibling = siblingNamedLike(argv[2]))
      refuseFile(tried, "A report may not take the name of the run's " + sibling->what + ".");
    // Beside its name, so that no file the run reads (an included file only known when it is
    // read) is truncated.
    auto* report = new OutFile();
    if (!report->openBeside(argv[2], File(std::string(), std::string()))) {
      const std::string reason = report->whyNotOpened();
      delete report;
      refuseFile(tried, reason);
    }
    standardOutput = report;
  } else if (!outputIsTerminal) {
    // Written into the input itself, the report would be read as input (">>"), or the input was
    // emptied before the run began (">").
    if (standardOutputIsPrimaryInput()) {
      Writer consoleWriter(&errorCounts, console, nullptr);
      consoleWriter.writeFatalError(
          {"Could not write the report to the standard output.",
           argc > 1 ? "The standard output is the input file \"" + std::string(argv[1]) + "\"."
                    : std::string("The standard output is the file the standard input reads.")});
    }
    // At the end of the run that file would be moved onto the report written into it.
    if (const std::string runFile = standardOutputAsRunFile(); !runFile.empty()) {
      Writer consoleWriter(&errorCounts, console, nullptr);
      consoleWriter.writeFatalError({"Could not write the report to the standard output.",
                                     "The standard output is the run's " + runFile + "."});
    }
    standardOutput = new OutFile(std::cout.rdbuf());
    standardOutput->writeInBlocks();
    // A file may be one that the deck includes, which is known only once it is read: nothing
    // reaches it before the input has been read (inputRead), so that a refused one keeps its text.
    if (standardOutputIsAFile()) standardOutput->holdOutput();
  } else {
    standardOutput = promptForOutputFile("Standard Output File", "Out", nullptr);
  }

  // Before anything is written, whatever names and links lead to the run's files.
  const std::string reportShown =
      argc > 2 ? File(argv[2], deckFolder).path : standardOutput ? standardOutput->path : "";
  if (const std::optional<Refusal> refusal = runFileThatIsAnother(reportShown)) {
    if (standardOutput) {
      standardOutput->close();
      standardOutput->discardBeside();
      delete standardOutput;
      standardOutput = nullptr;
    }
    refuseFile(refusal->file, refusal->reason);
  }
  if (!standardOutput) return;

  if (standardOutput->destination() != console->destination()) {
    OutputSet outputAlone(standardOutput);
    writeBanner(outputAlone, bannerLines);
  }
}

void Program::shutDown() {
  if (instanceCount == 0) return;
  if (--instanceCount != 0) return;

  std::string timeText = "Total execution time: " + elapsedSecondsText() + " seconds.";
  // A run that stopped while it read its input.
  inputRead();
  Writer closing(&errorCounts, console, standardOutput);
  {
    // Every file but the report is finished before the end-of-run summary, so that the summary
    // counts each message they give and comes after it.
    const LimitsLifted closingMayNotEnd(errorCounts);
    if (closeLayerFiles) closeLayerFiles();
    if ((plotScript || latexDocument) && writeMakeReportScript) writeMakeReportScript(closing);
    closeReportFolderFiles();
    checkReport();
  }
  closing.reportTermination();
  closing.all.writeBanner(timeText, nullptr, 0, '=');
  closing.all.sectionBreak(0);

  if (console) console->flush();
  finishReport();
  placeWaitingFiles();
  if (console) console->flush();
}

void Program::finishRunFile(OutFile& file, const std::string& what) {
  const RunFileTexts texts = runFileTexts(file, what);
  closeRunFile(file, texts, checkRunFile(file, texts));
}

void Program::finishFolderFile(OutFile& file, const std::string& what) {
  const RunFileTexts texts = folderFileTexts(file, what);
  closeRunFile(file, texts, checkRunFile(file, texts));
}

void Program::placeAtEnd(OutFile& file, const std::string& what, const std::string& shown,
                         bool inReportFolder) {
  keepBesideAFileRead(file, what, shown);
  if (file.writesBeside())
    waitingFiles().push_back({file.releaseBeside(), what, shown, inReportFolder});
}

void Program::reportFolderFileNotWritten() { reportFolderBroken = true; }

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

std::vector<std::pair<OutFile*, const char*>> Program::reportFolderFiles() {
  return {{plotScript, "plotting file"},
          {latexDocument, "LaTeX file"},
          {latexTables, "LaTeX file"},
          {latexFigures, "LaTeX file"}};
}

void Program::checkReport() {
  if (standardOutput)
    reportFailureShown = checkRunFile(*standardOutput, runFileTexts(*standardOutput, "report"));
}

void Program::closeReportFolderFiles() {
  if (plotScript) {
    // A blank line still pending from the last block must come before "set output", not after.
    plotScript->sectionBreak(1);
    *plotScript << "set output\n";
  }
  for (const auto& [file, what] : reportFolderFiles()) {
    if (!file) continue;
    closeRunFile(*file, folderFileTexts(*file, what), false);
    delete file;
  }
  plotScript = latexDocument = latexTables = latexFigures = nullptr;
  withholdBrokenReportFolder();
}

void Program::finishReport() {
  if (standardOutput)
    closeRunFile(*standardOutput, runFileTexts(*standardOutput, "report"), reportFailureShown);
  reportFailureShown = false;
}

void Program::placeWaitingFiles() {
  // All of them or, when a signal ends the run first, none.
  const InterruptsHeld held;
  for (const WaitingFile& waiting : waitingFiles())
    if (!waiting.file.place())
      reportClosingFailure(
          {"Could not move the " + waiting.what + " to file \"" + waiting.shown + "\".",
           "The " + waiting.what + " is kept in file \"" + waiting.file.temporary + "\"."});
  waitingFiles().clear();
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
  for (const auto& line : lines) longest = std::max(longest, displayWidth(line));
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
      long spare = width - 2 - static_cast<long>(displayWidth(line));
      long before = spare / 2;
      *member << indent << fill << std::string(static_cast<std::size_t>(before), ' ') << line
              << std::string(static_cast<std::size_t>(spare - before), ' ') << fill << '\n';
    }
    *member << empty << '\n' << border << '\n';
    member->pendingBlankLines = std::max(member->pendingBlankLines, 1);
  }
}
