#pragma once
// What is left of the desktop glue on a platform without a desktop: no desktop launch, no open
// or save dialogs (start-up then falls back to the standard streams), no creator or type codes.
// The parts that keep their meaning (argument handling, the name a save dialog would suggest,
// shell quoting of a relaunch command) live here so that they can be tested on their own.

#include <string>

class File;
class InFile;
class OutFile;

// The launch test, run first thing. Records argv[0] as the program path. A process here is never
// started from a desktop, so this always returns; a trailing "-NSDoc <value>" option pair (which
// a desktop may append) is removed by lowering argc by 2 when argc >= 3.
void handleFinderLaunch(int& argc, char** argv);

// argv[0] as recorded by handleFinderLaunch; empty before.
const std::string& programPath();

// Appends a blank and the argument so that a POSIX shell reads it back as one word, unchanged.
// Every character outside [A-Za-z0-9_./,:+@-] is preceded by a backslash; a line feed, which a
// backslash cannot protect, is written as a quoted line feed. A null argument appends nothing.
void appendShellEscaped(std::string& command, const char* argument);

// The command a terminal window would run to restart the program on a document (null: none):
// a terminal reset, then the escaped program path and document path.
std::string terminalCommand(const char* program, const char* documentPath);

// The open and save dialogs. None exist here: both decline at once, leaving the file closed.
bool chooseInputFile(InFile& file, const std::string& prompt);
bool chooseOutputFile(OutFile& file, const std::string& prompt, const std::string& extension,
                      const File* suggestion);

// The file name a save dialog offers: the name of the first of suggestion, last output (when its
// path is set), standard output file and primary input that exists, falling back along the same
// chain, and finally to the program's lower-case name, given the extension by File::derivedName.
// Any pointer may be null.
std::string suggestedOutputName(const File* suggestion, const File* lastOutput,
                                const File* standardOutput, const File* primaryInput,
                                const std::string& extension);
