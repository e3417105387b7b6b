#include "base/File.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/DeckRun.h"

namespace {

namespace fs = std::filesystem;

TEST(File, ParsePathJoinsAndFolds) {
  struct Case {
    const char* fileName;
    const char* directoryPart;
    const char* path;
    const char* directory;
    const char* name;
  };
  const Case cases[] = {
      {"x.dat", "/Users/me/data", "/Users/me/data/x.dat", "/Users/me/data/", "x.dat"},
      {"../x.dat", "/Users/me/", "/Users/x.dat", "/Users/", "x.dat"},
      {"a/./b/../c", "/r", "/r/a/c", "/r/a/", "c"},
      {"/abs/f", "/r", "/abs/f", "/abs/", "f"},
      {"C:\\dir\\f.txt", "D:\\x", "C:\\dir\\f.txt", "C:\\dir\\", "f.txt"},
      {"..\\f", "C:\\a\\b", "C:\\a\\f", "C:\\a\\", "f"},
      {"..\\..\\..\\f", "C:\\a", "C:\\..\\..\\f", "C:\\..\\..\\", "f"},
      {"/", "", "/", "/", ""},
      {"/a/..", "", "/", "/", ""},
      {"a/..", "", "", "", ""},
      {"../../x", "", "../../x", "../../", "x"},
      {"./../x", "", "../x", "../", "x"},
      {"./x", "", "./x", "./", "x"},  // a leading "." goes only before ".."
      {"dir/", "", "dir/", "dir/", ""},
      {"/../x", "", "/../x", "/../", "x"},
      {"a//b/../c", "", "a//c", "a//", "c"},
      {"a/b/../../c", "/r/", "/r/c", "/r/", "c"},
      {"../../../x", "/r/s", "/../x", "/../", "x"},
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

TEST(File, ChangeDirectoryMovesWhereLaterNamesResolve) {
  File input;
  input.parsePath("deck.dat", "/work/runs/");
  input.changeDirectory("../data");
  EXPECT_EQ(input.path, "/work/runs/deck.dat");
  EXPECT_EQ(input.name, "deck.dat");
  EXPECT_EQ(File("fluid.inc", input).path, "/work/data/fluid.inc");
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

TEST_F(WorkingDirectory, MakeDirectoryCreatesOrFindsTheFolder) {
  fs::current_path(temp.path());
  const File base("deck.dat", "");
  fs::current_path(start);  // the folder goes beside the file, wherever the process is
  EXPECT_TRUE(base.makeDirectory("Deck Report"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "Deck Report"));
  EXPECT_TRUE(base.makeDirectory("Deck Report"));
  temp.write("plain", "");
  EXPECT_FALSE(base.makeDirectory("plain"));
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
