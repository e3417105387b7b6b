// COLL in whole runs: a store read before any characterisation ends the run with an input error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Expect.h"
#include "support/DeckRun.h"

using namespace mlvtest;

namespace {

TEST(CollectorDeck, AStoreBeforeAnyCharacterizationIsAnInputError) {
  const DeckRun run("COLL Oils\n  EQL\nEND\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(block(run.report, "######  FATAL ERROR: Illegal \"EQL\" command  ######", 5),
            (std::vector<std::string>{
                "######  FATAL ERROR: Illegal \"EQL\" command  ######",
                "Problem detected at column 3 of line 2 of the file \"deck.dat\".",
                "Most recent line: \"  EQL\".",
                "Most recent word: \"EQL\".",
                "Fluids cannot be collected without a prior fluid characterization."}))
      << run.report;
  EXPECT_EQ(run.report.find("unexpected"), std::string::npos) << run.report;
}

// An experiment that names a collector for a stage fluid needs a characterisation as well.
TEST(CollectorDeck, AnExperimentNamingACollectorBeforeAnyCharacterization) {
  const DeckRun run("COLL Gas\nEND\nCCE\n  P     EQV\n  bar\n  300   Gas\nEND\n");
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> box =
      block(run.report, "######  FATAL ERROR: Illegal \"CCE\" command  ######", 5);
  ASSERT_EQ(box.size(), 5u) << run.report;
  EXPECT_EQ(box[4], "Fluids cannot be collected without a prior fluid characterization.");
  EXPECT_EQ(run.report.find("unexpected"), std::string::npos) << run.report;
}

}  // namespace
