#include "base/File.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/DeckRun.h"

namespace {

namespace fs = std::filesystem;

// A name means what the system makes of it: the text is only joined to its folder, never
// folded, since "lnk/.." leads where the link's target has its parent, and a backslash is a
// character of a name. Folding once wrote a report named 'foo\..\important.txt' over
// important.txt and put one named 'lnk/../r.out' beside the deck.
TEST(File, ParsePathJoinsAndLeavesTheRestToTheSystem) {
  struct Case {
    const char* fileName;
    const char* directoryPart;
    const char* path;
    const char* directory;
    const char* name;
  };
  const Case cases[] = {
      {"x.dat", "/Users/me/data", "/Users/me/data/x.dat", "/Users/me/data/", "x.dat"},
      {"../x.dat", "/Users/me/", "/Users/me/../x.dat", "/Users/me/../", "x.dat"},
      {"a/./b/../c", "/r", "/r/a/./b/../c", "/r/a/./b/../", "c"},
      {"/abs/f", "/r", "/abs/f", "/abs/", "f"},
      {"foo\\..\\important.txt", "", "foo\\..\\important.txt", "", "foo\\..\\important.txt"},
      {"C:\\dir\\f.txt", "D:\\x", "D:\\x/C:\\dir\\f.txt", "D:\\x/", "C:\\dir\\f.txt"},
      {"f.inc", "a\\b/", "a\\b/f.inc", "a\\b/", "f.inc"},
      {"/", "", "/", "/", ""},
      {"a/..", "", "a/..", "a/", ".."},
      {"dir/", "", "dir/", "dir/", ""},
      {"plain", "", "plain", "", "plain"},
      {"", "/r/", "/r/", "/r/", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    File file;
    file.parsePath(c.fileName, c.directoryPart);
    EXPECT_EQ(file.path, c.path) << c.fileName << " in " << c.directoryPart;
    EXPECT_EQ(file.directory, c.directory) << c.fileName << " in " << c.directoryPart;
    EXPECT_EQ(file.name, c.name) << c.fileName << " in " << c.directoryPart;
  }
}

TEST(File, DerivedNameKeepsTheStemAndCasesTheSuffix) {
  struct Case {
    const char* name;
    const char* suffix;
    const char* derived;
  };
  for (const Case& c : {Case{"TEST.DAT", "bot", "TEST.BOT"}, Case{"Run_1", "Report", "Run_Report"},
                        Case{"case", "Out", "case.out"},
                        Case{"Mixed.Case.txt", "ecl", "Mixed.Case.ecl"},
                        Case{"My Deck", "Report", "My Report"}, Case{"42", "Out", "42.out"},
                        Case{"A1.b", "Out", "A1.OUT"}}) {
    File file;
    file.parsePath(c.name, "");
    EXPECT_EQ(file.derivedName(c.suffix), c.derived) << c.name;
  }
  File nested;
  nested.parsePath("RUNS/deck.v2/CASE", "");
  EXPECT_EQ(nested.derivedName("Out"), "CASE.OUT");  // only the name counts, not the folders
}

TEST(File, DerivedNameWithAJointOfItsOwn) {
  struct Case {
    const char* name;
    const char* derived;
  };
  for (const Case& c : {Case{"Case1.out", "Case1 Report"}, Case{"case", "case report"},
                        Case{"final report", "final report"}, Case{"RUN_A", "RUN REPORT"}}) {
    File file;
    file.parsePath(c.name, "");
    EXPECT_EQ(file.derivedName("Report", ' '), c.derived) << c.name;
  }
}

TEST(File, ChangeDirectoryMovesWhereLaterNamesResolve) {
  File input;
  input.parsePath("deck.dat", "/work/runs/");
  input.changeDirectory("../data");
  EXPECT_EQ(input.path, "/work/runs/deck.dat");
  EXPECT_EQ(input.name, "deck.dat");
  EXPECT_EQ(File("fluid.inc", input).path, "/work/runs/../data/fluid.inc");
  input.changeDirectory("/abs");
  EXPECT_EQ(File("fluid.inc", input).path, "/abs/fluid.inc");
}

// Keeps the process's current directory for the tests that move it.
class WorkingDirectory : public ::testing::Test {
protected:
  void TearDown() override { fs::current_path(start); }
  fs::path start = fs::current_path();
  mlvtest::TempDir temp;
};

TEST_F(WorkingDirectory, RelativeNamesResolveAgainstTheNamingFile) {
  temp.write("decks/deck.dat", "TITLE\n");
  temp.write("decks/inc/more.inc", "more\n");
  fs::current_path(temp.path());
  InFile input("decks/deck.dat", "");
  ASSERT_FALSE(input.fail());
  input.rebaseOnOwnDirectory();
  EXPECT_EQ(input.path, "deck.dat");
  EXPECT_EQ(fs::path(input.workingDirectory), fs::canonical(temp.path() / "decks"));
  EXPECT_EQ(fs::current_path(), fs::canonical(temp.path() / "decks"));

  fs::current_path(start);  // wherever the process is, the input's folder counts
  InFile included("inc/more.inc", input);
  ASSERT_FALSE(included.fail());
  std::string line;
  EXPECT_TRUE(std::getline(included, line));
  EXPECT_EQ(line, "more");

  fs::current_path(start);
  OutFile report("out.txt", input);
  ASSERT_TRUE(report.isOpen());
  report << "report\n";
  report.close();
  EXPECT_EQ(temp.read("decks/out.txt"), "report\n");
}

TEST_F(WorkingDirectory, OpeningFailuresLeaveTheFailState) {
  fs::current_path(temp.path());
  fs::create_directory("folder");
  EXPECT_TRUE(InFile("missing.dat", "").fail());
  EXPECT_TRUE(InFile("", "").fail());
  EXPECT_TRUE(InFile("folder", "").fail());  // a folder is not an input file
  EXPECT_TRUE(OutFile("no/such/dir/out.txt", "").fail());
  EXPECT_FALSE(OutFile("no/such/dir/out.txt", "").isOpen());
  EXPECT_TRUE(OutFile("", "").fail());

  temp.write("one.dat", "1\n");
  temp.write("two.dat", "2\n");
  InFile input("one.dat", "");
  ASSERT_FALSE(input.fail());
  EXPECT_FALSE(input.open("two.dat", ""));  // already open: refused, nothing else changes
  EXPECT_EQ(input.name, "one.dat");
  input.close();
  ASSERT_TRUE(input.open("two.dat", ""));
  std::string line;
  std::getline(input, line);
  EXPECT_EQ(line, "2");
}

TEST_F(WorkingDirectory, NamesHoldingANulOpenNothing) {
  fs::current_path(temp.path());
  temp.write("one.dat", "1\n");
  const std::string cut("one.dat\0two", 11);
  EXPECT_TRUE(InFile(cut, "").fail());
  EXPECT_TRUE(OutFile(cut, "").fail());
  EXPECT_EQ(temp.read("one.dat"), "1\n");
}

TEST_F(WorkingDirectory, IdentityFollowsLinksAndFilesReadAreRemembered) {
  fs::current_path(temp.path());
  temp.write("sub/a.inc", "a\n");
  temp.write("b.inc", "b\n");
  fs::create_symlink("sub/a.inc", temp.path() / "link.inc");
  FileIdentity a, viaLink, viaDots, b;
  ASSERT_TRUE(File("sub/a.inc", "").identify(a));
  ASSERT_TRUE(File("link.inc", "").identify(viaLink));
  ASSERT_TRUE(File("a.inc", "sub/../sub/").identify(viaDots));
  ASSERT_TRUE(File("b.inc", "").identify(b));
  EXPECT_EQ(a, viaLink);
  EXPECT_EQ(a, viaDots);
  EXPECT_FALSE(a == b);
  FileIdentity none;
  EXPECT_FALSE(File("missing.inc", "").identify(none));
  EXPECT_FALSE(File("sub", "").identify(none));  // a folder is no file to read or replace

  // Opening for reading records a file. (Whether it was known before cannot be asked: an inode
  // of a file that an earlier test read and removed may be in use again.)
  InFile read("b.inc", "");
  ASSERT_FALSE(read.fail());
  EXPECT_TRUE(InFile::wasRead(b));
  FileIdentity opened;
  ASSERT_TRUE(read.identify(opened));
  EXPECT_EQ(opened, b);
}

TEST(OutFile, FinishTellsWhetherEverythingWasWritten) {
  OutFile full("/dev/full", "");
  ASSERT_TRUE(full.isOpen());
  full << std::string(100000, 'x') << '\n';
  EXPECT_FALSE(full.finish());
  EXPECT_FALSE(full.isOpen());

  mlvtest::TempDir temp;
  OutFile good((temp.path() / "good.txt").string(), "");
  good << "text";
  good.pendingBlankLines = 1;
  EXPECT_TRUE(good.finish());
  EXPECT_EQ(temp.read("good.txt"), "text\n");
}

// Takes what it is given, piece by piece, until it has taken capacity bytes; then takes only up
// to the capacity.
class PieceCounter : public std::streambuf {
public:
  explicit PieceCounter(std::size_t capacity = SIZE_MAX) : room(capacity) {}
  std::string text;
  std::vector<std::size_t> pieces;  // the sizes handed on
  std::size_t syncs = 0;

protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pieces.push_back(static_cast<std::size_t>(n));
    const std::size_t taken = std::min(static_cast<std::size_t>(n), room - text.size());
    text.append(s, taken);
    return static_cast<std::streamsize>(taken);
  }
  int_type overflow(int_type c) override {
    const char one = traits_type::to_char_type(c);
    return xsputn(&one, 1) == 1 ? c : traits_type::eof();
  }
  int sync() override {
    ++syncs;
    return 0;
  }

private:
  std::size_t room;
};

// Pieces of every size, single characters among them, reach the target in the order written
// and in blocks: a piece as large as the buffer at once, the others gathered until the next does
// not fit, so that only the block before a large piece and the last may be less than half full.
TEST(BlockBuffer, HandsOnTheSameBytesInBlocks) {
  constexpr std::size_t size = 4096;
  PieceCounter target;
  BlockBuffer blocks(&target, size);
  std::ostream out(&blocks);
  std::string expected;
  std::size_t large = 0;
  for (std::size_t k = 0; k < 600; ++k) {
    const std::size_t length = k % 50 == 7 ? 3 * size : (k * 7919) % 1900 + 1;
    const std::string piece(length, static_cast<char>('a' + k % 26));
    if (k % 3 == 0) {
      for (char c : piece) out.put(c);
    } else {
      out << piece;
    }
    expected += piece;
    large += length >= size;
  }
  out.flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(target.syncs, 1u);
  EXPECT_TRUE(target.text == expected);
  EXPECT_LT(target.pieces.size(), 600u / 3);
  const auto small = std::count_if(target.pieces.begin(), target.pieces.end(),
                                   [](std::size_t n) { return n < size / 2; });
  EXPECT_LE(static_cast<std::size_t>(small), large + 1);
}

// A target that takes less than it is given fails that write and every later one: the stream
// turns bad, also when the block is handed on only when the stream is flushed or closed.
TEST(BlockBuffer, ATargetThatTakesLessFailsTheStream) {
  PieceCounter target(5000);
  BlockBuffer blocks(&target, 4096);
  std::ostream out(&blocks);
  out << std::string(3000, 'x');
  EXPECT_TRUE(out.good());
  out << std::string(3000, 'y');  // hands on the first 3000, which fit
  EXPECT_TRUE(out.good());
  out.flush();  // the second 3000 do not
  EXPECT_TRUE(out.bad());
  out.clear();
  out << "z";
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(target.text.size(), 5000u);

  OutFile full("/dev/full", "");
  full.writeInBlocks();
  full << "a line\n";
  EXPECT_TRUE(full.good());
  EXPECT_FALSE(full.finish());
}

// Held, nothing reaches the target, however much is written and however often the stream is
// flushed: the report into a file the deck may include waits so while the input is read. Once
// released, the target has every byte in the order written; once discarded, none ever.
TEST(BlockBuffer, HeldBytesWaitUntilReleasedOrAreDroppedForGood) {
  constexpr std::size_t size = 4096;
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "released" : "discarded");
    PieceCounter target;
    BlockBuffer blocks(&target, size);
    std::ostream out(&blocks);
    blocks.hold();
    std::string expected;
    for (std::size_t k = 0; k < 40; ++k) {
      // A piece larger than the buffer among them, which is otherwise handed on at once.
      const std::string piece(k == 17 ? 3 * size : k * 301 + 1, static_cast<char>('a' + k % 26));
      out << piece;
      if (k % 5 == 0) out.flush();
      expected += piece;
    }
    EXPECT_TRUE(out.good());
    EXPECT_EQ(target.text, "");
    EXPECT_EQ(target.syncs, 0u);
    if (released) {
      EXPECT_TRUE(blocks.release());
    } else {
      blocks.discard();
      EXPECT_TRUE(blocks.release());
    }
    out << "after";
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_TRUE(target.text == (released ? expected + "after" : std::string()));
  }
}

// Written beside its name: the file of that name stays as it was until the complete file is
// placed on it, with the old file's permissions; a file discarded after a failure leaves it and
// nothing else behind.
TEST_F(WorkingDirectory, AFileWrittenBesideItsNameReplacesItWhenPlaced) {
  fs::current_path(temp.path());
  temp.write("out.txt", "old\n");
  fs::permissions(temp.path() / "out.txt", fs::perms::owner_read | fs::perms::owner_write);
  auto entries = [&] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) ++n;
    return n;
  };
  for (const bool completes : {true, false}) {
    SCOPED_TRACE(completes);
    OutFile out;
    ASSERT_TRUE(out.openBeside("out.txt", File(std::string(), std::string())));
    EXPECT_EQ(out.name, "out.txt");
    EXPECT_TRUE(out.writesBeside());
    EXPECT_EQ(fs::path(out.temporaryName()).parent_path(), fs::canonical(temp.path()));
    out << std::string(5000, 'n') << '\n';
    out.flush();
    EXPECT_EQ(temp.read("out.txt"), completes ? "old\n" : std::string(5000, 'n') + "\n");
    EXPECT_EQ(entries(), 2u);
    ASSERT_TRUE(out.finish());
    if (completes) {
      EXPECT_TRUE(out.placeOnName());
    } else {
      out.discardBeside();
    }
    EXPECT_EQ(temp.read("out.txt"), std::string(5000, 'n') + "\n");
    EXPECT_EQ(fs::status(temp.path() / "out.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(), 1u);
  }

  // A folder, or a file that could not have been overwritten, is refused.
  fs::create_directory("folder");
  OutFile folder;
  EXPECT_FALSE(folder.openBeside("folder", File(std::string(), std::string())));
  EXPECT_TRUE(folder.fail());
  fs::permissions(temp.path() / "out.txt", fs::perms::owner_read);
  if (::access("out.txt", W_OK) != 0) {  // root may write anything
    OutFile locked;
    EXPECT_FALSE(locked.openBeside("out.txt", File(std::string(), std::string())));
  }
}

// Deeper without end: each frame keeps a page of its own, so that the stack overflows.
volatile int deepestFrame = INT_MAX;
[[gnu::noinline]] int descend(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth >= deepestFrame) return frame[0];
  return descend(depth + 1) + frame[0];
}

// A run whose stack overflows ends with SIGSEGV and removes its temporary files as any fault
// does: the handler had no stack left to run on, and the temporary file stayed.
TEST_F(WorkingDirectory, AStackOverflowStillRemovesTheTemporaryFiles) {
  fs::current_path(temp.path());
  temp.write("out.txt", "old\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a new process has it: a sanitizer's own handler would report the overflow itself.
    ::signal(SIGSEGV, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    installInterruptCleanup();
    OutFile out;
    if (!out.openBeside("out.txt", File(std::string(), std::string()))) ::_exit(2);
    out << "new\n";
    out.flush();
    ::_exit(descend(0) == 0 ? 3 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(temp.read("out.txt"), "old\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

// The suffix of the temporary file took a name of 244 to 255 bytes past the limit on a name, and
// the file was refused. The stem gives way instead, never in the middle of a character.
TEST_F(WorkingDirectory, ALongNameLendsItsTemporaryFileTheStartOfItsStem) {
  fs::current_path(temp.path());
  std::string twoByte;
  for (int i = 0; i < 125; ++i) twoByte += "\u00e9";
  struct Case {
    std::string name;
    std::size_t stem;  // bytes of the name the temporary file keeps
  };
  const Case cases[] = {{std::string(200, 's'), 200},
                        {std::string(243, 't'), 243},
                        {std::string(255, 'u'), 243},
                        {twoByte + "a.out", 242}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    OutFile out;
    ASSERT_TRUE(out.openBeside(c.name, File(std::string(), std::string())));
    const std::string temporary = fs::path(out.temporaryName()).filename().string();
    ASSERT_EQ(temporary.size(), c.stem + 12) << temporary;
    EXPECT_EQ(temporary.substr(0, c.stem), c.name.substr(0, c.stem));
    EXPECT_EQ(temporary.substr(c.stem, 6), ".part-");
    out << "whole\n";
    ASSERT_TRUE(out.finish());
    EXPECT_TRUE(out.placeOnName());
    EXPECT_EQ(temp.read(c.name), "whole\n");
  }
}

TEST_F(WorkingDirectory, MakeDirectoryCreatesOrFindsTheFolder) {
  fs::current_path(temp.path());
  const File base("deck.dat", "");
  fs::current_path(start);  // the folder goes beside the file, wherever the process is
  EXPECT_TRUE(base.makeDirectory("Deck Report"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "Deck Report"));
  EXPECT_TRUE(base.makeDirectory("Deck Report"));
  temp.write("plain", "");
  EXPECT_FALSE(base.makeDirectory("plain"));
  // Why not, when nothing stands in the way: the folder it was to be made in is named.
  struct Case {
    std::string folder;
    std::string why;
  };
  const Case cases[] = {
      {"plain", ""},
      {"missing/Deck Report",
       "Folder \"" + fs::canonical(temp.path()).string() + "/missing\" does not exist."},
      {"/proc/Deck Report", "Folder \"/proc\" cannot hold a new folder."},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(base.makeDirectory(c.folder, &why));
    EXPECT_EQ(why, c.why);
  }
}

// Two names write one file exactly when their targets are one: through a symbolic link, also
// one that names no file yet, a hard link, or a folder reached by a link or "..".
TEST_F(WorkingDirectory, WriteTargetsTellWhetherTwoNamesWriteOneFile) {
  fs::current_path(temp.path());
  temp.write("old.out", "old\n");
  fs::create_directories("sub/inner");
  fs::create_hard_link("old.out", "hard.out");
  fs::create_symlink("old.out", "soft.out");
  fs::create_symlink("new.out", "dangling.out");
  fs::create_symlink("chain.out", "twice.out");
  fs::create_symlink("sub/new.out", "chain.out");
  fs::create_symlink("sub", "via");
  fs::create_symlink("sub/inner", "deep");
  fs::create_symlink("loop.out", "loop.out");
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"old.out", "hard.out", true},         {"old.out", "soft.out", true},
      {"new.out", "dangling.out", true},     {"sub/new.out", "twice.out", true},
      {"sub/new.out", "via/new.out", true},  {"sub/new.out", "via/../sub/new.out", true},
      {"new.out", "sub/new.out", false},     {"old.out", "new.out", false},
      {"sub/new.out", "deep/../new.out", true}, {"new.out", "deep/../new.out", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + ", " + c.second);
    WriteTarget first, second;
    ASSERT_TRUE(File(c.first, "").writeTarget(first));
    ASSERT_TRUE(File(c.second, "").writeTarget(second));
    EXPECT_EQ(first.sameFile(second), c.same);
    EXPECT_EQ(second.sameFile(first), c.same);
  }
  // No regular file to write: a folder, a device, links that go round.
  WriteTarget none;
  EXPECT_FALSE(File("sub", "").writeTarget(none));
  EXPECT_FALSE(File("/dev/null", "").writeTarget(none));
  EXPECT_FALSE(File("loop.out", "").writeTarget(none));
}

TEST(OutFile, SectionBreakWritesThePendingOrMinimumLines) {
  std::ostringstream text;
  OutFile out(text.rdbuf());
  out.pendingBlankLines = 4;
  out.sectionBreak(2);
  EXPECT_EQ(text.str(), "\n\n\n\n");
  out.sectionBreak(0);
  EXPECT_EQ(text.str(), "\n\n\n\n");

  out.level = 0;
  out.threshold = 1;
  out.pendingBlankLines = 3;
  out.sectionBreak(2);
  EXPECT_EQ(text.str(), "\n\n\n\n");
  EXPECT_EQ(out.pendingBlankLines, 0);
}

TEST(OutFile, CloseWritesPendingBlankLinesFirst) {
  std::ostringstream text;
  OutFile out(text.rdbuf());
  out << "last";
  out.pendingBlankLines = 2;
  out.close();
  EXPECT_EQ(text.str(), "last\n\n");
  EXPECT_FALSE(out.isOpen());

  OutFile unopened;
  EXPECT_FALSE(unopened.isOpen());
  EXPECT_TRUE(unopened.attachBuffer(text.rdbuf()));
  EXPECT_TRUE(unopened.isOpen());
  EXPECT_TRUE(unopened.name.empty());
}

std::vector<std::string> readAll(const std::string& content) {
  std::istringstream in(content);
  std::vector<std::string> lines;
  char lineEnd = 0;
  std::string line;
  while (readLineAnyEnding(in, line, lineEnd)) lines.push_back(line);
  EXPECT_TRUE(in.eof());
  return lines;
}

TEST(ReadLineAnyEnding, EveryTerminatorAndPairEndsOneLine) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* content;
    Lines lines;
  };
  const Case cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb\n\r", {"a", "b"}},
      {"a\nb", {"a", "b"}},  // a last line without terminator
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      // Endings that change part-way must not merge lines.
      {"a\r\nb\r\nc\nd\ne\n", {"a", "b", "c", "d", "e"}},
      {"a\nb\nc\r\nd\r\n", {"a", "b", "c", "d"}},
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"", {}},
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.content), c.lines) << '"' << c.content << '"';
}

TEST(ReadLineAnyEnding, EmptyInputFailsAndTheTerminatorIsRemembered) {
  std::istringstream empty("");
  std::string line = "old";
  char lineEnd = 0;
  EXPECT_TRUE(readLineAnyEnding(empty, line, lineEnd).fail());

  std::istringstream in("x\r\ny");
  ASSERT_TRUE(readLineAnyEnding(in, line, lineEnd));
  EXPECT_EQ(lineEnd, '\r');
  ASSERT_TRUE(readLineAnyEnding(in, line, lineEnd));
  EXPECT_EQ(line, "y");
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(lineEnd, '\r');  // unchanged at end of file
}

TEST(ReadLine, DropsCarriageReturns) {
  std::istringstream in("yes\r\n\nno");
  std::string line;
  ASSERT_TRUE(readLine(in, line));
  EXPECT_EQ(line, "yes");
  ASSERT_TRUE(readLine(in, line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(readLine(in, line));
  EXPECT_EQ(line, "no");
  EXPECT_TRUE(readLine(in, line).fail());
}

}  // namespace
