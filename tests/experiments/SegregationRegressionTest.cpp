// The damping factor regressed against sample saturation pressures and a contact depth that the
// program made at a known damping: the regression recovers it, with the same residuals in every
// evaluation whether or not a contact is found.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ExpansionLab.h"
#include "base/Fitter.h"
#include "experiments/PVTzGSEG.h"
#include "support/SampleFluids.h"
#include "workspace/RegressionCommands.h"

using namespace expatest;

namespace {

std::string oil(const std::string& variables) {
  return variables + "CHAR OIL\n" + mlvtest::threeComponentTable +
         "END\n"
         "MIX FEED 0.5 0.2 0.3\n"
         "TEMP 350 K\n"
         "PRES 3500 psia\n"
         "DEPTH 2500 m\n";
}

const std::vector<double> depths{2100, 2300, 2500, 2700, 2900};

struct Lab : ExpansionLab {
  void TestBody() override {}
};

// Runs a whole deck in a workspace of its own; the workspace keeps its variables.
struct WholeRun {
  explicit WholeRun(const std::string& deck) : source(deck), in(&source), output(text.rdbuf()),
                                               writer(&counts, nullptr, &output) {
    PVTzExpt::shared() = PVTzExpt::ClassState();
    Reader reader(&in, writer);
    activeFitter = &lab;
    try {
      lab.run(reader, writer);
    } catch (const FatalError&) {
      ADD_FAILURE() << text.str();
    }
    activeFitter = nullptr;
  }
  std::stringbuf source;
  InFile in;
  std::ostringstream text;
  OutFile output;
  ErrorCounts counts;
  Writer writer;
  CountingWorkspace lab;
};

std::string line(const std::vector<std::string>& fields) {
  std::string text = " ";
  for (const std::string& f : fields) text += " " + f + std::string(24 - f.size(), ' ');
  return text + "\n";
}

}  // namespace

TEST(SegregationRegression, RecoversTheDamping) {
  const double trueDamping = 0.6;
  std::vector<double> saturation(depths.size());
  double contact = 0;
  {
    Lab made;
    made.read(oil("VAR DAMPV " + number(trueDamping) + "\n"));
    std::string rows;
    for (double d : depths) rows += "  " + number(d) + "\n";
    auto& seg = made.experiment<PVTzGSEG>("  GOC 0 m\n  DAMP DAMPV\n  DEPTH  SATP\n  m      Pa\n" +
                                          rows + "END\n");
    made.evaluate();
    ASSERT_EQ(made.streams.counts.errors, 0) << made.report();
    for (const ExptData& r : seg.records)
      if (r.stage >= 1)
        saturation.at(static_cast<std::size_t>(r.stage - 1)) = r.saturationPressure1;
    contact = made.lab.residuals().at(0) * 10;
    ASSERT_LT(contact, depths.front()) << made.report();
  }

  std::ostringstream deck;
  deck << oil("VAR DAMPV 0.3 0 1\n") << "SEG\n  GOC " << number(contact) << " m\n  DAMP DAMPV\n"
       << line({"DEPTH", "SATP"}) << line({"m", "Pa"});
  for (std::size_t i = 0; i < depths.size(); ++i)
    deck << line({number(depths[i]), number(saturation[i])});
  deck << "END\n";
  WholeRun run(deck.str());
  EXPECT_NEAR(run.lab.value(0), trueDamping, 1e-4) << run.text.str();
  ASSERT_GT(run.lab.residualCounts.size(), 2u);
  for (std::size_t n : run.lab.residualCounts) EXPECT_EQ(n, run.lab.residualCounts.front());
}

// A gas without any contact still answers a measured contact: the failed value's residual with
// the contact weight, and a blank calculated value; as many residuals as with a contact.
TEST(SegregationRegression, NoContactKeepsTheResidualCount) {
  auto deckFor = [](const std::string& feed) {
    return "CHAR OIL\n" + mlvtest::threeComponentTable + "END\n" + feed +
           "TEMP 350 K\nPRES 3500 psia\nDEPTH 2500 m\nSEG\n  GOC 2000 m WT 2\n  DEPTH\n  m\n"
           "  2400\nEND\n";
  };
  WholeRun withContact(deckFor("MIX FEED 0.5 0.2 0.3\n"));
  WholeRun without(deckFor("MIX FEED 1 0 0\n"));
  ASSERT_FALSE(withContact.lab.residualCounts.empty());
  ASSERT_FALSE(without.lab.residualCounts.empty());
  EXPECT_EQ(without.lab.residualCounts.back(), withContact.lab.residualCounts.back());
  EXPECT_EQ(without.lab.residuals().at(0), 9999 * 2) << without.text.str();
  EXPECT_NE(without.text.str().find("Calc. Gas-Oil Contact Depth =  "), std::string::npos)
      << without.text.str();
}
