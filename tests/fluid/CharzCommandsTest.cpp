// Characterisation commands as the workspace runs them: the input read once, then every
// recorded command reset and executed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "eos/EOS.h"
#include "fluid/Charz_User.h"
#include "fluid/Charzation.h"
#include "fluid/GammaParms.h"
#include "input/InputHarness.h"
#include "support/DeckRun.h"
#include "support/SampleFluids.h"

namespace {

// Combines the characterisation commands with a fitter whose evaluate does nothing, so only the
// characterisation commands themselves act in these tests.
struct Owner : Charz_User, Fitter {
  void evaluate(Writer&, ErrorList&, int) override {}
};

// Reads the deck in its constructor and runs the recorded commands only when evaluate is called,
// so a test can check reading errors and evaluation results separately.
struct CharzRun {
  explicit CharzRun(const std::string& text) : input(text) {
    // Cleared before reading, as the workspace does, so the commands are recorded here and run
    // later in evaluate.
    owner.immediate = false;
    owner.readCommands(*input.reader);
    // What reading wrote to the console is kept, then the console is emptied, so consoleText
    // afterwards holds only what evaluation writes.
    readingConsole = input.consoleText.str();
    input.consoleText.str("");
  }
  void evaluate() {
    // The owner is reset first, then every recorded command, and only then are the commands
    // executed.
    owner.reset();
    owner.resetCommands(input.writer);
    owner.executeCommands(input.writer);
  }
  // Dereferences owner.current unchecked, so call it only after evaluate has left a current
  // characterisation; in these tests that is the last one defined or restored.
  Charzation& current() { return *owner.current; }
  std::string output() const { return input.outputText.str(); }

  inputtest::Input input;
  Owner owner;
  std::string readingConsole;
};

// A deck defining OIL from the shared three-component table (C1, C3 and NC10 at indices 0 to 2);
// tests append their commands after its END.
const std::string threeComponents = "CHAR OIL\n" + mlvtest::threeComponentTable + "\nEND\n";

// The lines that follow the banner line holding the title, up to the next blank line.
std::vector<std::string> boxAfter(const std::string& text, const std::string& title) {
  // The first line containing the title anywhere starts the box, and the lines after it are
  // collected; an absent title gives an empty box, and a box with no blank line after it runs to
  // the end of the text.
  std::vector<std::string> all = mlvtest::lines(text), box;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].find(title) == std::string::npos) continue;
    for (std::size_t j = i + 1; j < all.size() && !all[j].empty(); ++j) box.push_back(all[j]);
    break;
  }
  return box;
}

}  // namespace

TEST(CharzCommands, BIPTableSetsBothTrianglesAndLaterRowsWin) {
  // Values sit under the column headers: the C1 row sets C1-C3 to 0.01 and C1-NC10 to 0.04, the
  // NC10 row sets NC10-C3 to 0.03, and the later C3 row sets C3-C1 to 0.02, replacing the 0.01.
  CharzRun run("CHAR OIL\n" + mlvtest::threeComponentTable +
               "  BIPS  C1      C3       NC10\n"
               "  C1            0.01     0.04\n"
               "  NC10          0.03\n"
               "  C3    0.02\n"
               "END\n");
  EXPECT_EQ(run.input.counts.errors, 0);
  run.evaluate();
  const Charzation& c = run.current();
  ASSERT_EQ(c.count, 3);
  ASSERT_NE(c.bips, nullptr);
  EXPECT_EQ(c.bips[0][2], 0.04);
  EXPECT_EQ(c.bips[2][0], 0.04);
  EXPECT_EQ(c.bips[1][2], 0.03);
  EXPECT_EQ(c.bips[2][1], 0.03);
  EXPECT_EQ(c.bips[0][1], 0.02);  // the C3 row came later than the C1 row
  EXPECT_EQ(c.bips[1][0], 0.02);
  // No row gives a diagonal value, and each stays 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.bips[i][i], 0.0);
}

TEST(CharzCommands, NamingErrorsAreFatal) {
  struct Case {
    const char* table;
    const char* message;
  };
  // The third case shows that the name C7& is taken as C7, so it clashes with the row before it.
  const Case cases[] = {
      {"  COMP  MW\n  C1    16\n        30\n", "Component 2 was not given a name."},
      {"  COMP  MW\n  C1    16\n  C1    30\n",
       "Two or more components were given the same name (\"C1\")."},
      {"  COMP  MW\n  C7    96\n  C7&   100\n",
       "Two or more components were given the same name (\"C7\")."},
  };
  for (const Case& c : cases) {
    // Built without CharzRun because the error is thrown while reading, which CharzRun does in its
    // constructor.
    inputtest::Input input(std::string("CHAR BAD\n") + c.table + "END\n");
    Owner owner;
    owner.immediate = false;
    // The streamed message only labels a failed expectation; the message itself is checked against
    // the console below.
    EXPECT_THROW(owner.readCommands(*input.reader), FatalError) << c.message;
    const std::string console = input.consoleText.str();
    EXPECT_NE(console.find("FATAL ERROR: Illegal fluid characterization \"BAD\""), std::string::npos)
        << console;
    EXPECT_NE(console.find(c.message), std::string::npos) << console;
  }
}

TEST(CharzCommands, UndefinedOrSelfBasisIsFatal) {
  struct Case {
    const char* deck;
    const char* message;
  };
  const Case cases[] = {
      {"CHAR B\n BASE NONE\n COMP\n C1\n\nEND\n",
       "FATAL ERROR: Undefined basis, \"NONE\", for characterization \"B\"  "},
      {"CHAR B\n BASE B\n COMP\n C1\n\nEND\n", "FATAL ERROR: Characterization \"B\" cannot be based on itself  "},
  };
  for (const Case& c : cases) {
    // These decks read without throwing; the basis is resolved, and the fault raised, only during
    // evaluation.
    CharzRun run(c.deck);
    EXPECT_THROW(run.evaluate(), FatalError);
    EXPECT_NE(run.input.consoleText.str().find(c.message), std::string::npos) << c.message;
  }
}

TEST(CharzCommands, DerivedCharacterizationInheritsAndSharesTheBaseEquation) {
  CharzRun run(threeComponents +
          "CHAR SECOND\n"
          "  BASE oil\n"
          "  COMP  AF\n"
          "  C3    0.16\n"
          "  NC10\n"
          "\n"
          "END\n");
  run.evaluate();
  Charzation& second = run.current();
  ASSERT_EQ(second.count, 2);
  // The basis is stored as OIL although the deck wrote oil.
  ASSERT_TRUE(second.basisName);
  EXPECT_EQ(*second.basisName, "OIL");
  // C3 takes Tc from OIL's table but its acentric factor from SECOND's own column, 0.16; NC10
  // gives no values and inherits its MW.
  EXPECT_EQ(second.components[0].tc, 369.83);
  EXPECT_EQ(second.components[0].acentric, 0.16);
  EXPECT_EQ(second.components[1].mw, 142.29);
  Charzation* oil = run.owner.findCharacterization("OIL");
  ASSERT_NE(oil, nullptr);
  // Both characterisations hold the same equation-of-state object rather than separate ones.
  EXPECT_EQ(second.eosPtr().get(), oil->eosPtr().get());
}

TEST(CharzCommands, LumpItems) {
  struct Case {
    const char* items;
    std::vector<double> weights;
  };
  // Traced from the cases: a name alone weighs 1; a number beside a name weighs it, as in C3 0.5;
  // in 0.5 C1 0.3 0.2 the bare 0.3 and 0.2 go on to C3 and NC10; a weight beside LIGHT scales each
  // of its members, so LIGHT 2 NC10 gives 2, 2, 1.
  const Case cases[] = {
      {"C1 C3 NC10", {1, 1, 1}},
      {"0.5 C1 0.3 0.2", {0.5, 0.3, 0.2}},
      {"C3 0.5", {0, 0.5, 0}},
      {"C3\n   0.25 NC10", {0, 0.25, 1}},
      {"LIGHT 2 NC10", {2, 2, 1}},
      {"0.5 LIGHT", {0.5, 0.5, 0}},
  };
  for (const Case& c : cases) {
    // LIGHT is defined first with weights 1, 1 and 0 over C1, C3 and NC10, so X can use it as an
    // item.
    CharzRun run(threeComponents + "LUMP LIGHT C1 C3\nLUMP X " + c.items + "\n");
    EXPECT_EQ(run.input.counts.errors, 0) << c.items;
    run.evaluate();
    PtrTo<Lump const> lump = run.current().findLump("X");
    ASSERT_TRUE(lump) << c.items;
    EXPECT_EQ(lump->weights, c.weights) << c.items;
  }
}

TEST(CharzCommands, LumpNamingErrorsAndOverrun) {
  struct Case {
    const char* definition;
    std::vector<std::string> box;
  };
  // In the last case NC10 is the third and final component, so the weights after it run past the
  // table, and the message names component 4.
  const Case cases[] = {
      {"LUMP C3 C1",
       {"ERROR: Lumped fraction \"C3\" cannot be defined  ", "Lumped fraction names cannot match component names."}},
      {"LUMP 12 C1",
       {"ERROR: Lumped fraction \"12\" cannot be defined  ",
        "Lumped fraction names cannot appear empty or numerical."}},
      {"LUMP X NC10 1 0.5",
       {"ERROR: Invalid component for lumped fraction \"X\"  ",
        "Undefined component 4 cannot be included in the lumping."}},
  };
  for (const Case& c : cases) {
    // Each definition is rejected while reading, so its message is sought in readingConsole and
    // exactly one error is counted.
    CharzRun run(threeComponents + c.definition + "\n");
    EXPECT_EQ(run.input.counts.errors, 1) << c.definition;
    for (const std::string& line : c.box)
      EXPECT_NE(run.readingConsole.find(line), std::string::npos) << run.readingConsole;
  }
}

TEST(CharzCommands, LumpNoteWrapsAt80Columns) {
  // The table names twenty components with no properties, FRACTIONB to FRACTIONU, since i runs
  // from 1 to 20 above 'A'.
  std::string deck = "CHAR MANY\n  COMP\n";
  std::string items;
  for (int i = 1; i <= 20; ++i) {
    const std::string name = "FRACTION" + std::string(1, static_cast<char>('A' + i));
    deck += "  " + name + "\n";
    // Odd i adds a weight of 0.5, so FRACTIONB, FRACTIOND and so on carry 0.5, while the others
    // are printed without a value.
    items += " " + name + (i % 2 ? " 0.5" : "");
  }
  // LUMP NONE gives its only member a weight of 0, and its note is printed as Lump NONE / with no
  // members.
  deck += "\nEND\nLUMP ALL" + items + "\nLUMP NONE 0 FRACTIONB\n";
  CharzRun run(deck);
  run.evaluate();
  const std::vector<std::string> all = boxAfter(run.output(), "NOTE: New lumped fraction definition");
  ASSERT_GE(all.size(), 2u);
  const std::string lead = "Lump ALL =";
  EXPECT_EQ(all[0].substr(0, lead.size() + 1), lead + " ");
  EXPECT_NE(all[0].find(" FRACTIONB (0.5), FRACTIONC,"), std::string::npos) << all[0];
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_LE(all[i].size(), 80u) << all[i];
    if (i > 0) {
      // Continuation lines are indented by the width of Lump ALL = plus one space, 11 columns, so
      // they line up under the first item.
      EXPECT_EQ(all[i].substr(0, lead.size() + 1), std::string(lead.size() + 1, ' '));
    }
  }
  // The final line ends the list, so it must not end with a separating comma.
  EXPECT_NE(all.back().back(), ',');
  EXPECT_NE(run.output().find("Lump NONE /\n"), std::string::npos) << run.output();
}

TEST(CharzCommands, RestoreAndAliasNotes) {
  // Order matters: FIRST is aliased while OIL is current, SECOND then becomes current, and the
  // restores run from there.
  CharzRun run(threeComponents +
          "ALIAS FIRST\n"
          "ALIAS OIL\n"
          "CHAR SECOND\n  COMP\n  C1\n\nEND\n"
          "REST FIRST\n"
          "REST OIL\n"
          "REST second\n"
          "REST NOPE\n");
  // Only REST NOPE fails, and it fails while reading, before anything is evaluated.
  EXPECT_EQ(run.input.counts.errors, 1);
  EXPECT_NE(run.readingConsole.find("ERROR: Cannot restore nonexistent characterization \"NOPE\"  "),
            std::string::npos);
  run.evaluate();
  const std::string out = run.output();
  EXPECT_NE(out.find("NOTE: Characterization \"OIL\" now has the alias \"FIRST\"  "), std::string::npos);
  // Aliasing OIL by its own name produces no note.
  EXPECT_EQ(out.find("now has the alias \"OIL\""), std::string::npos);
  EXPECT_NE(out.find("NOTE: Now restoring characterization \"OIL\" via alias \"FIRST\"  "),
            std::string::npos);
  // Restoring the current characterisation by its own name changes nothing.
  EXPECT_EQ(out.find("Now restoring characterization \"OIL\"  "), std::string::npos);
  // REST second finds SECOND despite the case, and leaves it current.
  EXPECT_NE(out.find("NOTE: Now restoring characterization \"SECOND\"  "),
            std::string::npos);
  EXPECT_EQ(run.current().name, "SECOND");
}

TEST(CharzCommands, AliasWithoutCharacterizationIsAnError) {
  // No CHAR comes before the alias, so reading reports an error; nothing is evaluated.
  CharzRun run("ALIAS LONELY\n");
  EXPECT_EQ(run.input.counts.errors, 1);
  EXPECT_NE(run.readingConsole.find("ERROR: No characterization exists for alias \"LONELY\"  "),
            std::string::npos);
}

TEST(CharzCommands, PlusFractionsFromTheGammaSplit) {
  {
    // gammaParms is global state, reset here and again at the end so that other tests keep the
    // defaults.
    gammaParms = GammaParms();
    // C7 is the fraction the split starts at; C1 keeps its given MW, and the rows from C7 on have
    // none of their own.
    gammaParms.splitInto = "C7";
    gammaParms.values = {1.2, 180, 90, 1};
    CharzRun run(
        "CHAR OIL\n"
        "  COMP  MW      SG\n"
        "  C1    16.043\n"
        "  C7\n"
        "  C10\n"
        "  C8\n"
        "\n"
        "END\n");
    run.evaluate();
    const Charzation& c = run.current();
    // The split orders the fractions from the split-into one on by their light ends.
    const double c7 = c.components[1].mw, c10 = c.components[2].mw, c8 = c.components[3].mw;
    EXPECT_GT(c7, 90.0);
    EXPECT_LT(c7, c8);
    EXPECT_LT(c8, c10);
    // Specific gravities are filled in too, although the table gave none.
    for (int i = 1; i < 4; ++i) EXPECT_GT(c.components[i].sg, 0.0);
  }
  {
    // The default parameters (a bound below 1) make no distribution: a fraction without a
    // single-carbon-number default keeps no molecular weight.
    gammaParms = GammaParms();
    gammaParms.splitInto = "HEAVY";
    CharzRun run(
        "CHAR OIL\n"
        "  COMP  MW      SG\n"
        "  C1    16.043\n"
        "  HEAVY\n"
        "\n"
        "END\n");
    run.evaluate();
    EXPECT_EQ(run.current().components[1].mw, 0.0);
    const std::string console = run.input.consoleText.str();
    // The warning is written during evaluation; readingConsole took reading's output, so
    // consoleText holds only evaluation's.
    const std::vector<std::string> box = boxAfter(console, "WARNING: Unable to initialize \"OIL\" MWs  ");
    const std::vector<std::string> expected = {
        "The Gamma distribution of HEAVY could not be calculated.",
        "The currently defined Gamma parameters were invalid",
        "(shape = 1, average = 1, bound = 0.95, origin = 1)."};
    EXPECT_EQ(box, expected) << console;
  }
  // Restores the defaults for the tests that run after this one.
  gammaParms = GammaParms();
}

TEST(CharzCommands, SecondTableMergesIntoTheFirst) {
  CharzRun run(
      "CHAR OIL\n"
      "  COMP  MW\n"
      "  C1    16.043\n"
      "  C3    44.097\n"
      "\n"
      "  COMP  Tc K\n"
      "  C3    369.83\n"
      "  C1    190.56\n"
      "\n"
      "END\n");
  // The second table's rows are matched by name, not by position, so listing C3 before C1 still
  // gives each its own Tc while the MWs from the first table stay.
  EXPECT_EQ(run.input.counts.errors, 0) << run.readingConsole;
  run.evaluate();
  const Charzation& c = run.current();
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.components[0].name.name(), "C1");
  EXPECT_EQ(c.components[0].tc, 190.56);
  EXPECT_EQ(c.components[1].name.name(), "C3");
  EXPECT_EQ(c.components[1].mw, 44.097);
  EXPECT_EQ(c.components[1].tc, 369.83);
}

// A base with another equation of state passes on critical data and the A and B modifiers, not
// the A and B parameters or the translation.
TEST(CharzCommands, InheritanceAcrossEquationsOfState) {
  const std::string base =
      "CHAR OIL\n"
      "  COMP  MW      Tc K     Pc bar   AF     A-MOD  VTRAN\n"
      "  NC10  142.29  617.7    21.1     0.49   1.1    0.05\n"
      "\n"
      "END\n";
  // The empty string keeps the base's equation; the second case switches SECOND to SRK.
  for (const char* equation : {"", "  EOS SRK\n"}) {
    CharzRun run(base + "CHAR SECOND\n  BASE OIL\n" + equation + "  COMP\n  NC10\n\nEND\n");
    EXPECT_EQ(run.input.counts.errors, 0) << run.readingConsole;
    run.evaluate();
    const Compnent& k = run.current().components[0];
    const bool same = *equation == '\0';
    EXPECT_EQ(k.tc, 617.7) << equation;
    EXPECT_EQ(k.aMod, 1.1) << equation;
    // omegaA is recomputed from the inherited A modifier and the derived characterisation's own a
    // constant, so it follows the equation instead of being carried over.
    EXPECT_DOUBLE_EQ(k.omegaA, 1.1 * run.current().eos()->getConstant("a")) << equation;
    // The translation, 0.05 in the base, is inherited only when the equation stays the same.
    if (same) EXPECT_EQ(k.volumeShift, 0.05);
    else EXPECT_NE(k.volumeShift, 0.05);
  }
}
