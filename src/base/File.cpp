#include "base/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/StringUtils.h"

namespace {
bool isDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The C library would read such a path only up to the NUL, and so open another file.
bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Only regular files: a terminal or a pipe has an inode too, but nothing can include it again
// or write over it by name.
bool identityOf(const struct stat& info, FileIdentity& identity) {
  if (!S_ISREG(info.st_mode)) return false;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

std::vector<FileIdentity>& filesRead() {
  static std::vector<FileIdentity> files;
  return files;
}

constexpr std::string_view temporarySuffix = ".part-XXXXXX";
// The letters of the suffix that mkstemp replaces.
constexpr std::size_t uniqueLetters = 6;

// The longest name a file may have in the folder [bytes].
std::size_t nameLimit(const std::filesystem::path& folder) {
  const std::string text = folder.string();
  const long limit = ::pathconf(text.empty() ? "/" : text.c_str(), _PC_NAME_MAX);
  return static_cast<std::size_t>(limit > 0 ? limit : NAME_MAX);
}

// The template of the temporary file beside a file: "<name>.part-XXXXXX" in its folder. The
// suffix must stay whole for mkstemp, so a name that leaves it no room within the folder's limit
// on a name gives up the end of its stem instead, cut at a character boundary.
std::string temporaryTemplate(const std::filesystem::path& file) {
  const std::size_t limit = nameLimit(file.parent_path());
  const std::size_t room = limit > temporarySuffix.size() ? limit - temporarySuffix.size() : 0;
  const std::string name = leadingText(file.filename().string(), room);
  return (file.parent_path() / (name + std::string(temporarySuffix))).string();
}

// Why nothing could be made in the folder, from the error number of the call that tried: thing
// names what was to be made ("A temporary file to write it in"), kind what it is ("file").
std::string whyNotMade(const std::string& thing, const char* kind, const std::string& folder,
                       int cause) {
  if (cause == ENOENT && !isDirectory(folder)) return "Folder \"" + folder + "\" does not exist.";
  // A file system of the kernel's (/proc) has folders that hold nothing new, and says ENOENT.
  if (cause == ENOENT) return "Folder \"" + folder + "\" cannot hold a new " + kind + ".";
  if (cause == ENOTDIR) return "\"" + folder + "\" is not a folder.";
  return thing + " could not be made in folder \"" + folder + "\" (" + std::strerror(cause) +
         ").";
}

// The file a new file of this name would be: a symbolic link that names no file yet is followed
// to the name it gives, relative to the link's folder, through up to as many links as the
// system follows. An error when the links go round or further than that.
std::filesystem::path newFileTarget(const std::string& path, std::error_code& error) {
  constexpr int linksFollowed = 40;
  std::filesystem::path target = std::filesystem::absolute(path, error);
  for (int links = 0; !error && links <= linksFollowed; ++links) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    const std::filesystem::path named = std::filesystem::read_symlink(target, error);
    target = named.is_absolute() ? named : target.parent_path() / named;
  }
  if (!error) error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return target;
}

// The temporary files of the run, for the signal handler: a list that only grows, whose entries
// are taken and freed by atomic stores, so that the handler can walk it at any moment.
struct TemporaryEntry {
  std::atomic<char*> path;
  TemporaryEntry* next;
};
static_assert(std::atomic<char*>::is_always_lock_free);
std::atomic<TemporaryEntry*> temporaryFiles{nullptr};

void recordTemporary(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  for (TemporaryEntry* entry = temporaryFiles.load(); entry; entry = entry->next) {
    char* vacant = nullptr;
    if (entry->path.compare_exchange_strong(vacant, copy)) return;
  }
  temporaryFiles.store(new TemporaryEntry{copy, temporaryFiles.load()});
}

void forgetTemporary(const std::string& path) {
  for (TemporaryEntry* entry = temporaryFiles.load(); entry; entry = entry->next) {
    char* recorded = entry->path.load();
    if (recorded && path == recorded) {
      entry->path.store(nullptr);
      delete[] recorded;
      return;
    }
  }
}

// The signals whose default action ends the process and that are sent to end it (by a user, a
// shell, a closed pipe or terminal, a timer or a limit), the real-time ones included, and the
// faults (SIGSEGV, SIGABRT ...), which kill sends as well and which the program's own failures
// raise: the run ends with either, so its temporary files go with either. SIGKILL cannot be
// caught.
const sigset_t& interruptSignals() {
  static const sigset_t signals = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGILL, SIGTRAP, SIGABRT, SIGBUS,
                             SIGFPE, SIGSEGV, SIGSYS})
      sigaddset(&set, signalNumber);
#ifdef SIGPWR
    sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
    sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
      sigaddset(&set, signalNumber);
#endif
    return set;
  }();
  return signals;
}

// After a fault the list itself may have been overwritten: only a name that ends as every
// temporary file's does (".part-" and six characters, temporarySuffix) is removed, so that no
// stray pointer can remove a file of the user's. Plain loops: the string functions need not be
// safe in a signal handler.
bool namesATemporaryFile(const char* path) {
  std::size_t length = 0;
  while (path[length] != '\0') ++length;
  if (length <= temporarySuffix.size()) return false;
  const char* suffix = path + length - temporarySuffix.size();
  const std::size_t fixed = temporarySuffix.size() - uniqueLetters;
  for (std::size_t i = 0; i < fixed; ++i)
    if (suffix[i] != temporarySuffix[i]) return false;
  for (std::size_t i = fixed; i < temporarySuffix.size(); ++i)
    if (suffix[i] == '/' || suffix[i] == '\0') return false;
  return true;
}

extern "C" void removeTemporariesAndEnd(int signalNumber) {
  const int savedErrno = errno;
  for (TemporaryEntry* entry = temporaryFiles.load(); entry; entry = entry->next)
    if (const char* path = entry->path.load(); path && namesATemporaryFile(path)) ::unlink(path);
  // The default action is restored only now, not on entry (SA_RESETHAND): the same signal sent
  // again between its delivery and the handler's first step would end the process at once,
  // before the files are gone (a timeout sends it twice, to the run and to its group). Every
  // signal of the set stays blocked meanwhile, so the one raised here ends the process as that
  // signal ends it once it is unblocked, with a core dump where its default action makes one. A
  // fault that recurs in the handler while its signal is blocked ends the process with that
  // signal at once, as the system ends a process whose fault cannot be handled.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signalNumber, &byDefault, nullptr);
  ::raise(signalNumber);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &own, nullptr);
  errno = savedErrno;
}
}  // namespace

void installInterruptCleanup() {
  // A stack that has overflowed leaves its fault no room to be handled on: the handler runs on a
  // stack of its own, unless a runtime loaded before the program (a sanitizer) gave one already.
  static char alternateStack[std::size_t{1} << 16];
  stack_t existing {};
  if (::sigaltstack(nullptr, &existing) == 0 && (existing.ss_flags & SS_DISABLE) != 0) {
    stack_t own {};
    own.ss_sp = alternateStack;
    own.ss_size = sizeof alternateStack;
    ::sigaltstack(&own, nullptr);
  }
  struct sigaction action {};
  action.sa_handler = removeTemporariesAndEnd;
  action.sa_flags = SA_ONSTACK;
  action.sa_mask = interruptSignals();
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&action.sa_mask, signalNumber) != 1) continue;
    struct sigaction previous {};
    // A signal ignored when the run began (nohup) stays ignored, and one that a runtime loaded
    // before the program (a profiler, a sanitizer) handles keeps its handler.
    if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
      ::sigaction(signalNumber, &action, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

InterruptsHeld::InterruptsHeld() { ::sigprocmask(SIG_BLOCK, &interruptSignals(), &saved); }

InterruptsHeld::~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &saved, nullptr); }

bool BesideFile::place() const {
  if (temporary.empty()) return true;
  if (!replaced.empty() && std::rename(temporary.c_str(), replaced.c_str()) != 0) return false;
  forgetTemporary(temporary);
  return true;
}

void BesideFile::discard() const {
  if (temporary.empty()) return;
  ::unlink(temporary.c_str());
  forgetTemporary(temporary);
}

File::File(const std::string& fileName, const std::string& directoryPart) {
  captureWorkingDirectory();
  parsePath(fileName, directoryPart);
}

File::File(const std::string& fileName, const File& base)
    : workingDirectory(base.workingDirectory) {
  parsePath(fileName, base.directory);
}

File::~File() = default;

void File::parsePath(const std::string& fileName, const std::string& directoryPart) {
  // A name means what the system makes of it: "/" is its only separator (a backslash is a
  // character of a name), and no "." or ".." is folded away in the text, since a ".." after a
  // link leads where the system takes it, not back to the folder the text names.
  path.clear();
  if (!directoryPart.empty() && (fileName.empty() || fileName.front() != '/')) {
    path = directoryPart;
    if (path.back() != '/') path += '/';
  }
  path += fileName;
  const std::size_t last = path.rfind('/');
  if (last == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    directory = path.substr(0, last + 1);
    name = path.substr(last + 1);
  }
}

void File::changeDirectory(const std::string& newDirectory) {
  File resolved;
  resolved.parsePath(newDirectory, directory);
  directory = resolved.path;
  if (!directory.empty() && directory.back() != '/') directory += '/';
}

std::string File::derivedName(const std::string& suffix, char joint) const {
  const std::size_t ownJoint = name.find_last_of(". _");
  const std::string stem = ownJoint == std::string::npos ? name : name.substr(0, ownJoint);
  const char jointChar = joint != 0 ? joint : ownJoint == std::string::npos ? '.' : name[ownJoint];

  const auto hasUpper = std::any_of(stem.begin(), stem.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
  });
  const auto hasLower = std::any_of(stem.begin(), stem.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
  });
  std::string cased = suffix;
  if (hasUpper && !hasLower)
    toUpperCase(cased);
  else if (!hasUpper)
    toLowerCase(cased);
  return stem + jointChar + cased;
}

void File::rebaseOnOwnDirectory() {
  setWorkingDirectory(directory);
  directory.clear();
  path = name;
}

void File::setWorkingDirectory(const std::string& dir) {
  enterWorkingDirectory();
  if (dir.empty()) return;
  workingDirectory = dir;
  // Relative to the old working directory, which the process is in now.
  [[maybe_unused]] const int entered = ::chdir(dir.c_str());
  captureWorkingDirectory();
}

void File::enterWorkingDirectory() const {
  // A folder that has gone leaves the process where it is; the open that follows then fails.
  if (!workingDirectory.empty()) {
    [[maybe_unused]] const int entered = ::chdir(workingDirectory.c_str());
  }
}

void File::captureWorkingDirectory() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) workingDirectory = current.string();
}

bool File::makeDirectory(const std::string& folderName, std::string* whyNot) const {
  enterWorkingDirectory();
  if (::mkdir(folderName.c_str(), 0777) == 0) return true;
  const int cause = errno;
  if (isDirectory(folderName)) return true;
  if (whyNot && cause != EEXIST) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(folderName, error);
    *whyNot = whyNotMade("Folder \"" + folder.filename().string() + "\"", "folder",
                         folder.parent_path().string(), cause);
  }
  return false;
}

bool File::identify(FileIdentity& identity) const {
  if (path.empty() || holdsNul(path)) return false;
  enterWorkingDirectory();
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && identityOf(info, identity);
}

bool WriteTarget::sameFile(const WriteTarget& other) const {
  // A file that exists and one that does not yet are never one: the new file's path would
  // reach the existing one.
  if (exists || other.exists) return exists && other.exists && identity == other.identity;
  return !path.empty() && path == other.path;
}

bool File::writeTarget(WriteTarget& target) const {
  target = WriteTarget();
  if (name.empty() || holdsNul(path)) return false;
  enterWorkingDirectory();
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    target.exists = identityOf(info, target.identity);
    return target.exists;
  }
  // A folder on the way may be a link as well, or be reached through "..".
  std::error_code error;
  const std::filesystem::path named = newFileTarget(path, error);
  if (!error) target.path = std::filesystem::weakly_canonical(named, error).string();
  return !error;
}

std::uint32_t File::readCreatorCode() const { return 0x3f3f3f3f; }  // '????'

void File::setCreatorAndType(std::uint32_t) const {}

IOFile::~IOFile() = default;

// ---------------------------------------------------------------------------------------------

InFile::InFile() : std::istream(&fileBuffer) {}

InFile::InFile(const std::string& fileName, const File& base)
    : IOFile(fileName, base), std::istream(&fileBuffer) {
  openForReading();
}

InFile::InFile(const std::string& fileName, const std::string& directoryString)
    : IOFile(fileName, File(directoryString, std::string())), std::istream(&fileBuffer) {
  openForReading();
}

InFile::InFile(std::streambuf* other) : std::istream(other) {}

InFile::~InFile() {
  rdbuf(&fileBuffer);
  fileBuffer.close();
}

void InFile::openForReading() {
  enterWorkingDirectory();
  // A folder opens as a file here but cannot be read: refuse it like any unreadable name.
  if (readsOwnBuffer() && (name.empty() || holdsNul(path) || isDirectory(path) ||
                           !fileBuffer.open(path, std::ios::in))) {
    setstate(std::ios::failbit);
  } else {
    lineEnd = 0;
    if (FileIdentity identity; readsOwnBuffer() && File::identify(identity)) recordRead(identity);
  }
  readCreatorCode();
}

bool InFile::identify(FileIdentity& identity) const {
  if (readsOwnBuffer()) return fileIsOpen() && File::identify(identity);
  struct stat info {};
  return rdbuf() == std::cin.rdbuf() && ::fstat(STDIN_FILENO, &info) == 0 &&
         identityOf(info, identity);
}

void InFile::recordRead(const FileIdentity& identity) {
  if (!wasRead(identity)) filesRead().push_back(identity);
}

bool InFile::wasRead(const FileIdentity& identity) {
  const std::vector<FileIdentity>& files = filesRead();
  return std::find(files.begin(), files.end(), identity) != files.end();
}

void InFile::forgetFilesRead() { filesRead().clear(); }

bool InFile::open(const std::string& fileName, const std::string& directoryPart) {
  if (fileIsOpen()) {
    setstate(std::ios::failbit);
    return false;
  }
  rdbuf(&fileBuffer);
  parsePath(fileName, directoryPart);
  captureWorkingDirectory();
  openForReading();
  return !fail();
}

void InFile::close() {
  rdbuf(&fileBuffer);
  fileBuffer.pubsync();
  if (fileBuffer.is_open() && !fileBuffer.close()) setstate(std::ios::failbit);
}

// ---------------------------------------------------------------------------------------------

BlockBuffer::BlockBuffer(std::streambuf* target, std::size_t size)
    : destination(target), storage(new char[std::clamp<std::size_t>(size, 1, INT_MAX)]) {
  setp(storage.get(), storage.get() + std::clamp<std::size_t>(size, 1, INT_MAX));
}

BlockBuffer::~BlockBuffer() = default;

bool BlockBuffer::drain() {
  const std::streamsize held = pptr() - pbase();
  setp(pbase(), epptr());
  return held <= 0 || handOn(pbase(), held);
}

bool BlockBuffer::handOn(const char_type* s, std::streamsize n) {
  if (failed) return false;
  if (holding) {
    if (!discarding) waiting.append(s, static_cast<std::size_t>(n));
    return true;
  }
  if (destination->sputn(s, n) != n) failed = true;
  return !failed;
}

bool BlockBuffer::release() {
  if (discarding || !holding) return !failed;
  holding = false;
  const std::string held = std::move(waiting);
  waiting.clear();
  return held.empty() || handOn(held.data(), static_cast<std::streamsize>(held.size()));
}

void BlockBuffer::discard() {
  holding = true;
  discarding = true;
  waiting.clear();
  waiting.shrink_to_fit();
  setp(pbase(), epptr());
}

BlockBuffer::int_type BlockBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize BlockBuffer::xsputn(const char_type* s, std::streamsize n) {
  if (failed || n <= 0) return 0;
  if (n > epptr() - pptr()) {
    if (!drain()) return 0;
    if (n >= epptr() - pbase()) return handOn(s, n) ? n : 0;
  }
  std::memcpy(pptr(), s, static_cast<std::size_t>(n));
  pbump(static_cast<int>(n));
  return n;
}

int BlockBuffer::sync() {
  const bool handedOn = drain();
  const bool synced = holding || destination->pubsync() == 0;
  return handedOn && synced ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------

OutFile::OutFile() : std::ostream(&fileBuffer) {}

OutFile::OutFile(const std::string& fileName, const File& base)
    : IOFile(fileName, base), std::ostream(&fileBuffer) {
  openForWriting();
}

OutFile::OutFile(const std::string& fileName, const std::string& directoryString)
    : IOFile(fileName, File(directoryString, std::string())), std::ostream(&fileBuffer) {
  openForWriting();
}

OutFile::OutFile(std::streambuf* other) : std::ostream(other) {}

OutFile::~OutFile() { close(); }

void OutFile::openForWriting() {
  enterWorkingDirectory();
  if (writesOwnBuffer() &&
      (name.empty() || holdsNul(path) || !fileBuffer.open(path, std::ios::out | std::ios::trunc)))
    setstate(std::ios::failbit);
  else
    pendingBlankLines = 0;
  setCreatorAndType(0);
}

bool OutFile::open(const std::string& fileName, const std::string& directoryPart) {
  if (fileIsOpen()) {
    setstate(std::ios::failbit);
    return false;
  }
  dropBlocks();
  rdbuf(&fileBuffer);
  parsePath(fileName, directoryPart);
  captureWorkingDirectory();
  openForWriting();
  return !fail();
}

bool OutFile::openBeside(const std::string& fileName, const File& base) {
  if (fileIsOpen()) {
    setstate(std::ios::failbit);
    return false;
  }
  dropBlocks();
  rdbuf(&fileBuffer);
  static_cast<File&>(*this) = File(fileName, base);
  temporaryPath.clear();
  replacedPath.clear();
  notOpenedReason.clear();
  enterWorkingDirectory();
  if (name.empty() || holdsNul(path)) {
    if (holdsNul(path))
      notOpenedReason = "A file name cannot hold a NUL character.";
    else if (fileName.empty())
      notOpenedReason = "The name is empty.";
    else
      notOpenedReason = isDirectory(path) ? "It is a folder."
                                          : "A file's name cannot end in \"/\".";
    setstate(std::ios::failbit);
    return false;
  }
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    openForWriting();
    if (fail() && S_ISDIR(info.st_mode)) notOpenedReason = "It is a folder.";
    // A terminal shows the output as it comes.
    if (!fail() && !S_ISCHR(info.st_mode)) writeInBlocks();
    return !fail();
  }
  // A file that could not have been overwritten may not be replaced either.
  std::error_code error;
  const std::filesystem::path replaced =
      exists ? std::filesystem::canonical(path, error) : newFileTarget(path, error);
  if ((exists && ::access(path.c_str(), W_OK) != 0) || error) {
    if (!error)
      notOpenedReason = "It may not be written (" + std::string(std::strerror(errno)) + ").";
    setstate(std::ios::failbit);
    return false;
  }
  if (const std::size_t limit = nameLimit(replaced.parent_path());
      replaced.filename().string().size() > limit) {
    notOpenedReason = "Its name is longer than the " + std::to_string(limit) +
                      " bytes that a name may have in folder \"" +
                      replaced.parent_path().string() + "\".";
    setstate(std::ios::failbit);
    return false;
  }
  std::string temporary = temporaryTemplate(replaced);
  // Recorded as soon as it exists, so that no interrupt can leave it behind.
  const InterruptsHeld held;
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    // The file may well be writable where its folder is not: the message must say which failed.
    notOpenedReason = whyNotMade("A temporary file to write it in", "file",
                                 replaced.parent_path().string(), errno);
    setstate(std::ios::failbit);
    return false;
  }
  // The permissions a file made by name would have had, or those of the file replaced.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = exists ? (info.st_mode & 07777) : (0666 & ~mask);
  const bool prepared = ::fchmod(descriptor, mode) == 0;
  ::close(descriptor);
  if (!prepared || !fileBuffer.open(temporary, std::ios::out | std::ios::trunc)) {
    ::unlink(temporary.c_str());
    setstate(std::ios::failbit);
    return false;
  }
  recordTemporary(temporary);
  pendingBlankLines = 0;
  setCreatorAndType(0);
  temporaryPath = temporary;
  replacedPath = replaced.string();
  writeInBlocks();
  return true;
}

bool OutFile::wouldReplaceFileRead() const {
  FileIdentity identity;
  return !replacedPath.empty() && File(replacedPath, std::string()).identify(identity) &&
         InFile::wasRead(identity);
}

bool OutFile::placeOnName() {
  if (temporaryPath.empty()) return true;
  if (replacedPath.empty() || !BesideFile{temporaryPath, replacedPath}.place()) return false;
  temporaryPath.clear();
  replacedPath.clear();
  return true;
}

BesideFile OutFile::releaseBeside() {
  BesideFile beside{temporaryPath, replacedPath};
  temporaryPath.clear();
  replacedPath.clear();
  return beside;
}

void OutFile::discardBeside() {
  releaseBeside().discard();
}

void OutFile::writeInBlocks() {
  std::streambuf* target = destination();
  if (!target || rdbuf() != target) return;
  blocks = std::make_unique<BlockBuffer>(target);
  const std::ios::iostate state = rdstate();
  rdbuf(blocks.get());
  clear(state);
}

void OutFile::holdOutput() {
  if (blocks) blocks->hold();
}

bool OutFile::releaseOutput() { return !blocks || blocks->release(); }

void OutFile::discardOutput() {
  if (blocks) blocks->discard();
}

bool OutFile::dropBlocks() {
  if (!blocks) return true;
  bool handedOn = true;
  if (rdbuf() == blocks.get()) {
    // Output still held goes out now, unless it was discarded.
    handedOn = blocks->release();
    handedOn = blocks->pubsync() == 0 && handedOn;
    const std::ios::iostate state = rdstate();
    rdbuf(blocks->target());
    clear(state);
  }
  blocks.reset();
  return handedOn;
}

std::streambuf* OutFile::destination() const {
  std::streambuf* buffer = rdbuf();
  return blocks && buffer == blocks.get() ? blocks->target() : buffer;
}

bool OutFile::attachBuffer(std::streambuf* other) {
  if (fileIsOpen()) {
    setstate(std::ios::failbit);
    return false;
  }
  dropBlocks();
  rdbuf(other);
  parsePath(std::string(), std::string());
  pendingBlankLines = 0;
  return true;
}

void OutFile::close() {
  sectionBreak(0);
  const bool handedOn = dropBlocks();
  if (!writesOwnBuffer() && rdbuf()) rdbuf()->pubsync();
  rdbuf(&fileBuffer);
  fileBuffer.pubsync();
  if (fileBuffer.is_open() && !fileBuffer.close()) setstate(std::ios::failbit);
  if (!handedOn) setstate(std::ios::failbit);
}

bool OutFile::finish() {
  sectionBreak(0);
  flush();
  // Closing gives the stream its own buffer back, which clears the state of failed writes.
  const bool written = !bad();
  close();
  return written && !fail();
}

std::string File::fullPath() const {
  if (path.empty() || path.front() == '/' || workingDirectory.empty()) return path;
  return workingDirectory + (workingDirectory.back() == '/' ? "" : "/") + path;
}

bool OutFile::isOpen() const {
  if (!writesOwnBuffer()) return rdbuf() != nullptr;
  return fileBuffer.is_open();
}

void OutFile::sectionBreak(int minimumBlankLines) {
  if (isActive()) {
    const int lines = std::max(pendingBlankLines, minimumBlankLines);
    for (int i = 0; i < lines; ++i) put('\n');
  }
  pendingBlankLines = 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The next character, or the end: one that a read error ends sets the bad state and errno. A
// file buffer throws when the system cannot read the file (EIO from /proc/self/mem, EISDIR); the
// standard input's buffer reads through the C stream, which keeps the error to itself and gives
// the end.
int takeCharacter(std::streambuf* buffer, std::ios::iostate& state) {
  using Traits = std::char_traits<char>;
  int c = Traits::eof();
  errno = 0;
  try {
    c = buffer->sbumpc();
  } catch (const std::ios_base::failure& failure) {
    state |= std::ios::badbit;
    errno = failure.code().category() == std::system_category() ? failure.code().value() : EIO;
    return c;
  }
  if (Traits::eq_int_type(c, Traits::eof()) && buffer == std::cin.rdbuf() &&
      std::ferror(stdin)) {
    state |= std::ios::badbit;
    if (errno == 0) errno = EIO;
  }
  return c;
}

// The state a read ended in, with errno kept for the caller that names a read error: setting the
// stream's state may change it.
void setStateKeepingError(std::istream& in, std::ios::iostate state) {
  if (state == std::ios::goodbit) return;
  const int readError = errno;
  in.setstate(state);
  errno = readError;
}

}  // namespace

std::istream& readLineAnyEnding(std::istream& in, std::string& line, char& lineEnd,
                                std::size_t maximumLength) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) {
    in.setstate(std::ios::failbit);
    return in;
  }
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  using Traits = std::char_traits<char>;

  // The second half of a CR LF or LF CR pair directly follows the terminator that ended the
  // previous line; anywhere else either terminator ends a line.
  std::ios::iostate state = std::ios::goodbit;
  if (lineEnd == '\r' || lineEnd == '\n') {
    const int pairHalf = lineEnd == '\r' ? '\n' : '\r';
    try {
      if (buffer->sgetc() == pairHalf) buffer->sbumpc();
    } catch (const std::ios_base::failure&) {
      // Taken again below, where the failure ends the line.
    }
  }

  bool taken = false;
  for (;;) {
    // Checked before the next character is taken, so that it stays to be read.
    if (taken && line.size() >= maximumLength) break;
    const int c = takeCharacter(buffer, state);
    if (Traits::eq_int_type(c, Traits::eof())) {
      state |= std::ios::eofbit;
      if (!taken) state |= std::ios::failbit;
      break;
    }
    taken = true;
    if (c == '\n' || c == '\r') {
      lineEnd = static_cast<char>(c);
      break;
    }
    if (line.size() == line.max_size()) {
      state |= std::ios::failbit;
      break;
    }
    line.push_back(Traits::to_char_type(c));
  }
  setStateKeepingError(in, state);
  return in;
}

std::istream& readLine(std::istream& in, std::string& line) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) {
    in.setstate(std::ios::failbit);
    return in;
  }
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  using Traits = std::char_traits<char>;
  std::ios::iostate state = std::ios::goodbit;
  bool taken = false;
  for (;;) {
    const int c = takeCharacter(buffer, state);
    if (Traits::eq_int_type(c, Traits::eof())) {
      state |= std::ios::eofbit;
      if (!taken) state |= std::ios::failbit;
      break;
    }
    taken = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    line.push_back(Traits::to_char_type(c));
  }
  setStateKeepingError(in, state);
  return in;
}
