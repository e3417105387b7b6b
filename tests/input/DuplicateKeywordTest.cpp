#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/DeckRun.h"

namespace {

TEST(DuplicateKeyword, EndsTheProgramBeforeItStarts) {
  // The program registers TEMP& and then TEMPERATURE, which TEMP& accepts, in the general table.
  const auto program =
      std::filesystem::path(mlvtest::binaryPath()).parent_path() / "tests" / "duplicate_keyword";
  mlvtest::TempDir folder;
  const mlvtest::RunResult run = mlvtest::runProgram(program.string(), folder.path(), {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  auto lines = mlvtest::lines(run.err);
  // The banner drops the sentence's period, so the time is masked here.
  for (std::string& line : lines) {
    const auto from = line.find("time: ");
    const auto to = line.find(" seconds");
    if (from != std::string::npos && to != std::string::npos && to > from)
      line.replace(from + 6, to - from - 6, "#.##");
  }
  const std::vector<std::string> expected{
      "",
      "######  FATAL ERROR: Duplicate keyword \"TEMPERATURE\"  ######",
      "",
      "######  Execution terminating due to a fatal error  ######",
      "Total abnormalities: 0 warnings, 1 error.",
      "",
      "======  Total execution time: #.## seconds  ======",
      ""};
  EXPECT_EQ(lines, expected) << run.err;
}

}  // namespace
