#pragma once
// Named files. A File splits its path into a directory part and a name and remembers the
// working directory that was in force when it was named; the process enters that directory
// before the file is opened, created or inspected, so relative names resolve against the folder
// of the file that named them.

#include <signal.h>

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

// Where a file lives: two names reach the same file exactly when device and inode agree.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Where a file written under a name lands: the regular file the name reaches now (links
// followed), or the path a new file would be made under, with every link on the way resolved
// (File::writeTarget).
struct WriteTarget {
  FileIdentity identity;  // of the file there now
  bool exists = false;
  std::string path;  // absolute, without links; for a file that does not exist yet
  // Writing under either name writes the other's file: one file, or one path for a new file.
  bool sameFile(const WriteTarget& other) const;
};

class File {
public:
  File() = default;
  // Relative to the process's current directory and the given directory part ("" or ending in
  // a separator, though a missing final separator is supplied).
  File(const std::string& fileName, const std::string& directoryPart);
  // Relative to the base file's directory part, with the base file's working directory.
  File(const std::string& fileName, const File& base);
  File(const File&) = default;
  File& operator=(const File&) = default;
  virtual ~File();

  // The name after the directory part (unless it is absolute), split at its last "/"; sets path,
  // directory and name (workingDirectory is untouched). Nothing is folded: "a/../b" stays.
  void parsePath(const std::string& fileName, const std::string& directoryPart);
  // The CD command: later relative names are looked for in the new directory.
  void changeDirectory(const std::string& newDirectory);
  // The path with the working directory in front of a relative one, for messages.
  std::string fullPath() const;
  // A sibling name with another extension, cased like the stem ("TEST.DAT", "bot" -> "TEST.BOT").
  // A joint other than 0 stands between stem and suffix in place of the name's own ("Case1.out",
  // "Report", ' ' -> "Case1 Report").
  std::string derivedName(const std::string& suffix, char joint = 0) const;
  // The file's own folder becomes its working directory; path becomes the bare name.
  void rebaseOnOwnDirectory();
  // Enters the working directory; a non-empty dir (relative to it) becomes the new one.
  void setWorkingDirectory(const std::string& dir);
  void enterWorkingDirectory() const;
  void captureWorkingDirectory();
  // Creates the folder (0777 before umask) in the working directory; true when it exists after.
  // When it could not be made and nothing else stands under its name, whyNot (when given) says
  // why, as a sentence for the message that names a file in it.
  bool makeDirectory(const std::string& folderName, std::string* whyNot = nullptr) const;
  // The identity of the file the path names now (links followed); false when it cannot be
  // inspected.
  bool identify(FileIdentity& identity) const;
  // Where a file written under the path lands; false when the name reaches something that is
  // no regular file (a folder, a device, a pipe) or whose links cannot be followed to their end.
  bool writeTarget(WriteTarget& target) const;

  // Desktop creator and type codes do not exist on this platform: nothing is read or set.
  std::uint32_t readCreatorCode() const;
  void setCreatorAndType(std::uint32_t creator) const;

  std::string path;              // directory part followed by name
  std::string workingDirectory;  // absolute
  std::string directory;         // up to and including the last separator, or empty
  std::string name;              // after the last separator
};

// A File with a file buffer of its own, closed until opened.
class IOFile : public File {
public:
  IOFile() = default;
  IOFile(const std::string& fileName, const File& base) : File(fileName, base) {}
  ~IOFile() override;

  bool fileIsOpen() const { return fileBuffer.is_open(); }

protected:
  std::filebuf fileBuffer;
};

// An input file, reading its own file or another stream's buffer (the standard input).
class InFile : public IOFile, public std::istream {
public:
  InFile();  // unopened, for the open dialog
  InFile(const std::string& fileName, const File& base);  // opened at once
  // Resolved against the directory part of a File made from directoryString ("" or ending in a
  // separator); opened at once.
  InFile(const std::string& fileName, const std::string& directoryString);
  explicit InFile(std::streambuf* other);  // reads another buffer; nothing is opened
  ~InFile() override;

  void openForReading();
  // Refused (fail state, false) while the own file is open.
  bool open(const std::string& fileName, const std::string& directoryPart);
  void close();
  bool readsOwnBuffer() const { return rdbuf() == &fileBuffer; }

  // The file read: its path for an own file, the file behind the standard input when that is
  // where the stream reads; false for anything else.
  bool identify(FileIdentity& identity) const;
  // Every regular file opened for reading during the run, the standard input's file included
  // once recorded, so that nothing written later replaces one of them.
  static void recordRead(const FileIdentity& identity);
  static bool wasRead(const FileIdentity& identity);
  // A new run in the same process has read nothing yet: a file of an earlier run may be gone,
  // and its inode taken by a file that this run writes.
  static void forgetFilesRead();

  std::uint32_t prompt = 0;  // interactive: "Enter the next line:" before each line
  int readError = 0;         // the system's error number of a read that failed; 0 when none
  char lineEnd = 0;          // the terminator met last, '\r' or '\n'; 0 before the first
};

// A large buffer in front of another stream buffer. The file buffers of the standard library
// hand every piece of 1 KiB or more straight to the system, so a report written in such pieces
// costs a system call for each; through this buffer the target receives blocks of the buffer's
// size, however the output is cut. A piece as large as the buffer is handed on at once. Once the
// target takes less than it is given, this write and every later one fail.
class BlockBuffer : public std::streambuf {
public:
  static constexpr std::size_t defaultSize = std::size_t{1} << 20;

  // target: not null, and outlives the buffer.
  explicit BlockBuffer(std::streambuf* target, std::size_t size = defaultSize);
  BlockBuffer(const BlockBuffer&) = delete;
  BlockBuffer& operator=(const BlockBuffer&) = delete;
  // Hands nothing on: the owner syncs first.
  ~BlockBuffer() override;

  std::streambuf* target() const { return destination; }

  // While held, nothing is handed on: the bytes wait in memory, however many, until released.
  void hold() { holding = true; }
  // What waited handed on, and from now on every block as it fills; false when the target took
  // less than it was given.
  bool release();
  // Nothing reaches the target any more: what waited is dropped, and so is all that follows.
  void discard();

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  // The held bytes handed on, then the target synchronised; -1 when either fails.
  int sync() override;

private:
  // False when the target took less than it was given.
  bool drain();
  // n bytes handed on, or kept while held.
  bool handOn(const char_type* s, std::streamsize n);

  std::streambuf* destination;
  std::unique_ptr<char[]> storage;
  bool failed = false;
  bool holding = false;
  bool discarding = false;
  std::string waiting;  // held back
};

// A file written beside its name (OutFile::openBeside), written in full and closed: it waits under
// its temporary name to be moved onto its name.
struct BesideFile {
  std::string temporary;  // absolute
  std::string replaced;   // the file it replaces, links resolved; empty: it stays beside its name
  // Moves the temporary file onto the name, or leaves one that stays beside it where it is; either
  // way no interrupt removes it any more. False, with the file left under its temporary name, when
  // it could not be moved.
  bool place() const;
  // The temporary file removed, and the name left as it was.
  void discard() const;
};

// The temporary files of the run (OutFile::openBeside) are removed when a signal ends the run:
// every signal sent to end a process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, the timers' and
// the user's signals, SIGXCPU and the real-time ones) and every fault (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGSYS, SIGABRT), sent or raised, but not SIGKILL, unless ignored or handled
// when the run began, removes every one of them, then ends the process with that signal's
// status, so that an interrupted run leaves every old file as it was and no part of a
// new one. SIGXFSZ is ignored: a write past the file-size limit fails as a write to a full disk
// does, and the run says so. Installed once by the program's entry point; the handler does only
// what a signal handler may (unlink, sigaction, raise, sigprocmask), on a stack of its own so that
// a stack that overflowed is cleaned up too.
void installInterruptCleanup();

// While one lives, the signals that end a run wait: what it spans (a temporary file made and
// recorded, the run's files moved onto their names) happens whole or not at all.
class InterruptsHeld {
public:
  InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();

private:
  sigset_t saved;
};

// An output file with the blank-line handling the output sets drive. It takes output only while
// level >= threshold.
class OutFile : public IOFile, public std::ostream {
public:
  static constexpr std::uint64_t unlimitedWidth = UINT64_MAX;

  OutFile();  // unopened, for the save dialog
  OutFile(const std::string& fileName, const File& base);  // opened (truncated) at once
  OutFile(const std::string& fileName, const std::string& directoryString);
  explicit OutFile(std::streambuf* other);  // writes into another buffer (console, stdout)
  ~OutFile() override;

  void openForWriting();
  bool open(const std::string& fileName, const std::string& directoryPart);
  // The named file (relative to the base file, as by the constructor) written beside its name:
  // into a new temporary file "<file>.part-XXXXXX" in the folder of the file the name reaches
  // (through links), with the permissions of the file it replaces or those a new file would
  // get. placeOnName moves it onto the name once complete, so that a file under the name is
  // always whole and one already there stays as it was until then. A name that exists but is no
  // regular file (a device, a pipe) is opened as it is, and an existing file that could not be
  // overwritten is refused. The File part takes the name either way. Written in blocks
  // (writeInBlocks) unless the name is a device such as a terminal. False, with the fail state,
  // when nothing was opened. A name too long to take the suffix within the folder's limit on a
  // name lends the temporary file only as much of its start as leaves room for the suffix; a
  // name past that limit itself is refused, since the file could never be moved onto it. A
  // name that is a symbolic link writes the file it names, made when it does not exist.
  bool openBeside(const std::string& fileName, const File& base);
  // Why the last openBeside opened nothing, as a sentence for the message that names the file;
  // empty when the file itself could not be opened or the reason is not known.
  const std::string& whyNotOpened() const { return notOpenedReason; }
  // Writes into the given buffer from now on; refused while the own file is open.
  bool attachBuffer(std::streambuf* other);
  // From now on through a BlockBuffer in front of the file or the buffer written into; close
  // hands the rest on.
  void writeInBlocks();
  // Written in blocks, nothing reaches the file or buffer written into until releaseOutput
  // (BlockBuffer::hold); discardOutput drops what waited and all that follows, for good.
  void holdOutput();
  bool releaseOutput();
  void discardOutput();
  // Writes pending blank lines first.
  void close();
  // close; true when every write and the close itself succeeded.
  bool finish();

  // The file is written beside its name and not yet placed on it.
  bool writesBeside() const { return !temporaryPath.empty(); }
  // The temporary file (absolute) while written beside its name.
  const std::string& temporaryName() const { return temporaryPath; }
  // The name reaches a file the run read (InFile::wasRead), which the file may not replace.
  bool wouldReplaceFileRead() const;
  // placeOnName leaves the file under its temporary name.
  void keepBeside() { replacedPath.clear(); }
  bool keptBeside() const { return writesBeside() && replacedPath.empty(); }
  // After finish: the temporary file moved onto the name; false, with the file left under its
  // temporary name, when that could not be done or was refused by keepBeside. True when the file
  // is not written beside its name.
  bool placeOnName();
  // After finish: the temporary file to be placed later; the file is no longer written beside
  // its name.
  BesideFile releaseBeside();
  // After a finish that failed: the temporary file removed, the name left as it was.
  void discardBeside();

  // Writes into another stream's buffer, or the own file is open.
  bool isOpen() const;
  bool isActive() const { return isOpen() && level >= threshold; }
  // The buffer the output reaches, behind a BlockBuffer: the own file buffer or another's.
  std::streambuf* destination() const;
  bool writesOwnBuffer() const { return destination() == &fileBuffer; }
  // max(pending, minimum) line feeds when active; the pending count is cleared in any case.
  void sectionBreak(int minimumBlankLines);

  std::uint64_t lineWidth = unlimitedWidth;
  std::int32_t pendingBlankLines = 0;
  std::int32_t level = INT32_MAX;
  std::int32_t threshold = 0;

private:
  // The blocks handed on and the BlockBuffer removed; false when handing on failed.
  bool dropBlocks();

  std::unique_ptr<BlockBuffer> blocks;
  std::string temporaryPath;  // written beside its name: the temporary file
  std::string replacedPath;   // and the file it replaces (links resolved); empty: kept beside
  std::string notOpenedReason;
};

// One line ending in LF, CR, CR LF or LF CR. lineEnd is the terminator met last; the other
// terminator is skipped only when it directly follows the one that ended the previous line, so
// a file whose line endings change part-way still reads line by line. At most maximumLength
// characters are taken: a longer line is left with the rest of it unread. A read that the system
// refuses sets the bad state, with errno its error number.
std::istream& readLineAnyEnding(std::istream& in, std::string& line, char& lineEnd,
                                std::size_t maximumLength = std::string::npos);
// One line ending in LF; carriage returns are dropped. A failed read as above.
std::istream& readLine(std::istream& in, std::string& line);
