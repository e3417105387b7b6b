#pragma once
// Named files. A File splits its path into a directory part and a name and remembers the
// working directory that was in force when it was named; the process enters that directory
// before the file is opened, created or inspected, so relative names resolve against the folder
// of the file that named them.

#include <cstdint>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

// Where a file lives: two names reach the same file exactly when device and inode agree.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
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

  // Joins and normalises; sets path, directory and name (workingDirectory is untouched).
  void parsePath(const std::string& fileName, const std::string& directoryPart);
  // The CD command: later relative names are looked for in the new directory.
  void changeDirectory(const std::string& newDirectory);
  // The path with the working directory in front of a relative one, for messages.
  std::string fullPath() const;
  // A sibling name with another extension, cased like the stem ("TEST.DAT", "bot" -> "TEST.BOT").
  std::string derivedName(const std::string& suffix) const;
  // The file's own folder becomes its working directory; path becomes the bare name.
  void rebaseOnOwnDirectory();
  // Enters the working directory; a non-empty dir (relative to it) becomes the new one.
  void setWorkingDirectory(const std::string& dir);
  void enterWorkingDirectory() const;
  void captureWorkingDirectory();
  // Creates the folder (0777 before umask) in the working directory; true when it exists after.
  bool makeDirectory(const std::string& folderName) const;
  // The identity of the file the path names now (links followed); false when it cannot be
  // inspected.
  bool identify(FileIdentity& identity) const;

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

  std::uint32_t prompt = 0;  // interactive: "Enter the next line:" before each line
  char lineEnd = 0;          // the terminator met last, '\r' or '\n'; 0 before the first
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
  // Writes into the given buffer from now on; refused while the own file is open.
  bool attachBuffer(std::streambuf* other);
  // Writes pending blank lines first.
  void close();
  // close; true when every write and the close itself succeeded.
  bool finish();

  // Writes into another stream's buffer, or the own file is open.
  bool isOpen() const;
  bool isActive() const { return isOpen() && level >= threshold; }
  bool writesOwnBuffer() const { return rdbuf() == &fileBuffer; }
  // max(pending, minimum) line feeds when active; the pending count is cleared in any case.
  void sectionBreak(int minimumBlankLines);

  std::uint64_t lineWidth = unlimitedWidth;
  std::int32_t pendingBlankLines = 0;
  std::int32_t level = INT32_MAX;
  std::int32_t threshold = 0;
};

// One line ending in LF, CR, CR LF or LF CR. lineEnd is the terminator met last; the other
// terminator is skipped only when it directly follows the one that ended the previous line, so
// a file whose line endings change part-way still reads line by line.
std::istream& readLineAnyEnding(std::istream& in, std::string& line, char& lineEnd);
// One line ending in LF; carriage returns are dropped.
std::istream& readLine(std::istream& in, std::string& line);
