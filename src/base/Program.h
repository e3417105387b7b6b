#pragma once
// The process frame. Every field is a class static shared by all Program objects, so that every
// layer can reach the run's files, writer, reader and counts. There is one application object;
// a temporary Program is made only to report a duplicate keyword during static initialisation.

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/Messages.h"

class File;
struct FileIdentity;
class InFile;
class OutFile;
class OutputSet;
class Reader;
class Writer;

class Program {
public:
  // The run clock counts processor-clock ticks, one per microsecond.
  using Tick = std::clock_t;

  Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  // Runs the shut-down; never lets an exception out.
  virtual ~Program();

  // Product name, then the subtitles after one empty line, then "Version <v>" after one.
  virtual void appendBannerLines(std::vector<std::string>& lines);
  // Base: a plain keyword owner in immediate mode reads the input, knowing only the general
  // commands.
  virtual void execute(Reader& reader, Writer& writer);

  // The whole run after the desktop-launch test; the exit status, 0 or 1.
  int run(int argc, char** argv);
  // Console, banner, primary input, standard output file. Throws FatalError when a named file
  // cannot be opened, or when two files of the run are one file under two names.
  void startUp(int argc, char** argv);
  // At the last instance: end-of-run summary, total execution time, report folder closed.
  static void shutDown();

  static void pauseClock();
  // Closes one pause; with none open this restarts the clock at the current time.
  static void resumeClock();
  // Processor time since the run clock started [s].
  static double elapsedSeconds();
  // The same with two decimals, as the timing lines of the report show it.
  static std::string elapsedSecondsText();

  // Last-resort handlers: a FATAL ERROR box on the console and the standard output file, which
  // throws FatalError.
  static void reportMemoryExhausted();
  static void reportUnexpectedTermination();

  // A FATAL ERROR box on the console alone, counted, for a failure found while the run is
  // being closed, when nothing may throw any more; the exit status becomes 1.
  static void reportClosingFailure(const std::vector<std::string>& lines);
  // Ends the run from a destructor, where the FatalError of a message limit may not be thrown:
  // the shut-down, then the process ends with status 1. A host that runs many decks in one
  // process installs runEndHandler instead: it throws to end the run, or returns when an
  // exception already on its way out of the destructor ends it.
  static void endRunFromDestructor();
  using RunEndHandler = void (*)();
  static RunEndHandler runEndHandler;

  // The open and save dialogs; null when declined (always, on a platform without them).
  static InFile* promptForInputFile(const std::string& prompt);
  static OutFile* promptForOutputFile(const std::string& prompt, const std::string& extension,
                                      const File* defaultFile);

  // A file of the run written beside its name (OutFile::openBeside), finished as the report is:
  // flushed and closed, then moved onto its name at the end of the run (placeAtEnd). A file
  // that could not be written in full is removed and the name left as it was; one whose name
  // reaches a file the run read, or that cannot be moved, stays under its temporary name. Each
  // is a FATAL ERROR box on the console (reportClosingFailure) in which what names the file
  // ("black oil table file").
  static void finishRunFile(OutFile& file, const std::string& what);
  // The same for a file of the report folder, named in messages by its full path.
  static void finishFolderFile(OutFile& file, const std::string& what);
  // A file written beside its name and closed, moved onto its name with every other file of the
  // run once the run has ended, all together, so that a run ended by a signal leaves every old
  // file as it was. One whose name reaches a file the run read stays under its temporary name,
  // with the FATAL ERROR box that says so. shown: its name in messages; inReportFolder: a file of
  // the report folder (reportFolderFileNotWritten).
  static void placeAtEnd(OutFile& file, const std::string& what, const std::string& shown,
                         bool inReportFolder = false);
  // A file of the report folder could not be made, or not written in full (and was removed). The
  // folder's files refer to each other (the build script runs the plot script and pdflatex, whose
  // document inputs the other LaTeX files; a run stopped by the failure leaves the others cut
  // short), so none of the run's other files of the folder replaces its old one either:
  // closeReportFolderFiles removes them and names them in a NOTE on the console.
  static void reportFolderFileNotWritten();
  // The shut-down's last steps, also for a host that runs the report layer without it: every
  // report-folder file finished ("set output" ending the plot script) and deleted, then every
  // file that waits beside its name moved onto it (placeAtEnd).
  static void closeReportFolderFiles();
  static void placeWaitingFiles();
  // The layers above keep files open for the whole run (the black-oil table files) and install
  // their closing here; the shut-down calls it before the end-of-run summary, so that a file
  // that could not be finished counts in it. Nothing happens while it is null.
  using LayerFileCloser = void (*)();
  static LayerFileCloser closeLayerFiles;

  // A file or folder that a run names after its report, as File::derivedName(suffix, joint) of
  // the report's name ("<stem>.bot", "<stem> Report"); what names it in messages ("black oil
  // table file"). The layers that write them register them (registerReportSibling), so that the
  // start-up can refuse a report that takes the name of one of them: the report would replace it.
  // A file inside such a folder is registered with its name there (inside), and what names it
  // ("LaTeX file"): a standard output that is one of them is refused, as one that is a side file.
  struct ReportSibling {
    std::string suffix;
    char joint;
    std::string what;
    std::string inside;
  };
  static bool registerReportSibling(const ReportSibling& sibling);
  // The report when it is a file of its own, after which the run's other outputs (the black-oil
  // side files, the report folder) are named and beside which they go. Null when the report goes
  // to the standard output, a device or a pipe, or there is none: they follow the primary input.
  static const OutFile* reportNamingOutputs();
  // The file the run's other outputs are named after and placed beside: the report that names
  // them, else the primary input in the folder it was opened in (CD moves only the files
  // included after it), else nothing, with no working directory. Its name is the lower-case
  // program name when that file has none (the standard input).
  static File outputsNamedAfter();

  // The report goes to the standard output, and that is the given file: one the run is about to
  // read (an included file), which the report may not be written into.
  static bool reportGoesInto(const FileIdentity& file);
  // Nothing of the report reaches the standard output any more, nor did anything before: it is
  // written to the console alone.
  static void discardReport();
  // The whole input has been read: a report held back from the standard output until then
  // (because it is a file the deck might include) goes out from now on.
  static void inputRead();

  // The report folder's build script is written by the report layer, which sits above this
  // one; it installs its writer here. The shut-down calls it once, when a plot script or a LaTeX
  // document was opened during the run; nothing happens while it is null.
  using ReportScriptWriter = void (*)(Writer& writer);
  static ReportScriptWriter writeMakeReportScript;

  static std::string name;
  static std::string lowerCaseName;
  static std::string version;
  static std::vector<std::string> subtitles;
  static std::uint32_t instanceCount;
  static std::uint32_t pauseCount;
  static Tick startTick;
  static Tick pauseTick;
  static ErrorCounts errorCounts;
  static InFile* primaryInput;
  static InFile* standardInput;   // made only when standard input is a terminal
  static OutFile* standardOutput;  // the report; null means console only
  static OutFile* console;
  static OutFile* plotScript;
  static OutFile* latexDocument;
  static OutFile* latexTables;
  static OutFile* latexFigures;
  static Writer* writer;
  static Reader* reader;
  static char* memoryReserve;
  // 1 when an output the run was asked for could not be made (Writer::writeOutputWarning), or
  // when the shut-down could not finish the report or a report-folder file: main then ends the
  // process with it even after a run that itself went well.
  static int shutDownStatus;

private:
  // Refuses a standard output file that is the primary input itself: opening it would truncate
  // the input before it is read.
  static bool namesPrimaryInput(const std::string& outputName);
  // The standard output is the file the primary input reads.
  static bool standardOutputIsPrimaryInput();
  // The registered side file or report-folder file that the standard output is, as what names
  // it and its full path ("black oil table file \"/runs/deck.bot\""); empty when it is none.
  static std::string standardOutputAsRunFile();
  // The registered sibling whose name the report file (a regular file, or none yet) would take;
  // null when it takes none.
  static const ReportSibling* siblingNamedLike(const std::string& outputName);
  // Before the end-of-run summary, so that it counts them: a report that could not be written so
  // far, or that may not replace its file.
  static void checkReport();
  // The report flushed and closed.
  static void finishReport();
  // The report folder's open files with what names them in messages.
  static std::vector<std::pair<OutFile*, const char*>> reportFolderFiles();
};

// A framed box of centred lines on every active member of the set: width
// max(longest + 2 * margin + 2, minimumWidth), centred on the page (no indent when wider).
void printBannerBox(OutputSet& set, const std::vector<std::string>& lines, int minimumWidth,
                    int pageWidth, int margin, char fill);
