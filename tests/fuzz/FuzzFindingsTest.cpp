// What the fuzzer finds is kept: the artifact paths the target hands to libFuzzer, and, where the
// build has a libFuzzer target, scripts/fuzz.sh run on inputs that make the target crash or hang
// inside its scratch folder, through the target's deliberate-fault hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzArtifacts.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

namespace fs = std::filesystem;

TEST(FuzzArtifacts, RelativeArtifactPathsBecomeAbsoluteFromTheStartFolder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // No prefix: libFuzzer's default, the current folder, is the start folder.
      {{"fuzz", "corpus"}, {"fuzz", "-artifact_prefix=/work/run/", "corpus"}},
      {{"fuzz", "-artifact_prefix=findings/", "corpus"},
       {"fuzz", "-artifact_prefix=/work/run/findings/", "corpus"}},
      // A prefix that is part of a file name stays one.
      {{"fuzz", "-artifact_prefix=found-"}, {"fuzz", "-artifact_prefix=/work/run/found-"}},
      {{"fuzz", "-artifact_prefix="}, {"fuzz", "-artifact_prefix=/work/run/"}},
      {{"fuzz", "-artifact_prefix=/kept/"}, {"fuzz", "-artifact_prefix=/kept/"}},
      {{"fuzz", "-exact_artifact_path=crash.dat", "-artifact_prefix=/kept/"},
       {"fuzz", "-exact_artifact_path=/work/run/crash.dat", "-artifact_prefix=/kept/"}},
      {{"fuzz", "-exact_artifact_path=", "-artifact_prefix=/kept/"},
       {"fuzz", "-exact_artifact_path=", "-artifact_prefix=/kept/"}},
      // Only flags count: a corpus folder of that name is no prefix, and the program keeps its
      // name.
      {{"-artifact_prefix=x", "artifact_prefix=y"},
       {"-artifact_prefix=x", "-artifact_prefix=/work/run/", "artifact_prefix=y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(withAbsoluteArtifactPaths(c.args, "/work/run"), c.expected);
    EXPECT_EQ(withAbsoluteArtifactPaths(c.args, "/work/run/"), c.expected);
  }
}

#ifdef MARLOVENT_FUZZ_TARGET_FILE

// scripts/fuzz.sh with a target built before, one process, its folder in a temporary place;
// started from another folder than its own, as a user may. The target's scratch folders, which
// a crash leaves behind, go into the temporary place too.
RunResult fuzzScript(const TempDir& work, const std::vector<std::string>& settings,
                     const std::vector<std::string>& options) {
  fs::create_directories(work.path() / "tmp");
  std::vector<std::string> command = {"MARLOVENT_FUZZ_TARGET=" MARLOVENT_FUZZ_TARGET_FILE,
                                      "TMPDIR=" + (work.path() / "tmp").string()};
  command.insert(command.end(), settings.begin(), settings.end());
  for (const std::string& word :
       {std::string("bash"), (testSourceDir() / ".." / "scripts" / "fuzz.sh").string(),
        std::string("--jobs"), std::string("1"), std::string("--dir"), work.path().string(),
        std::string("60")})
    command.push_back(word);
  command.insert(command.end(), options.begin(), options.end());
  fs::create_directories(work.path() / "elsewhere");
  return runTool(work.path() / "elsewhere", command);
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// The probe is the smallest input of the corpus, so the fuzzer meets it first while it reads the
// seeds; the fault happens in the scratch folder, yet the input lands in the findings folder.
TEST(FuzzFindings, CrashingAndHangingInputsAreKept) {
  struct Case {
    const char* hook;
    const char* option;
    const char* artifact;
  };
  const Case cases[] = {
      {"MARLOVENT_FUZZ_CRASH_ON=fault probe", "-timeout=20", "crash-"},
      {"MARLOVENT_FUZZ_HANG_ON=fault probe", "-timeout=1", "timeout-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.artifact);
    TempDir work;
    const std::string probe = "TITLE 'fault probe'\n";
    fs::create_directories(work.path() / "corpus");
    work.write("corpus/probe.dat", probe);
    const RunResult run = fuzzScript(work, {c.hook}, {c.option});
    EXPECT_NE(run.status, 0) << run.out << run.err;
    const std::vector<fs::path> kept = filesIn(work.path() / "findings");
    ASSERT_EQ(kept.size(), 1u) << run.out << run.err;
    EXPECT_EQ(kept[0].filename().string().rfind(c.artifact, 0), 0u) << kept[0];
    EXPECT_EQ(work.read(kept[0].string()), probe);
  }
}

#endif

}  // namespace
