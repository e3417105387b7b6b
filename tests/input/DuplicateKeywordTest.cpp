#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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
  for (std::string& line : lines)
    line = std::regex_replace(line, std::regex("time: [0-9]+\\.[0-9]+ seconds"), "time: #.## seconds");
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
