// The text functions every plot and LaTeX writer uses: file-safe names, gnuplot and LaTeX
// escaping, LaTeX numbers and run-wide unique names.
#include <gtest/gtest.h>

#include <string>

#include "report/ReportFolder.h"

namespace {

struct TextCase {
  std::string in;
  std::string out;
};

TEST(ReportText, PlotFileNameDropsTheContinuationAndSlashes) {
  const TextCase cases[] = {
      {"TEMP&", "TEMP"},  {"PRES", "PRES"},   {"A&B&", "A&B"},
      {"G/O&", "G_O"},    {"a/b/c", "a_b_c"}, {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(plotFileName(c.in), c.out) << c.in;
}

TEST(ReportText, GnuplotTextCannotRunCommands) {
  const TextCase cases[] = {
      {"plain", "plain"},
      {"``quoted''", "\\\"quoted\\\""},
      {"say \"hi\"", "say \\\"hi\\\""},
      // A backquote would make gnuplot run the text between two of them, even inside quotes.
      {"`rm -rf x`", "\\140rm -rf x\\140"},
      {"C:\\dir", "C:\\\\dir"},
      // A backslash before a quote must not escape the closing quote of the string.
      {"end\\", "end\\\\"},
      {"two\nlines", "two\\nlines"},
      {"$HOME @x", "$HOME @x"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(gnuplotText(c.in), c.out) << c.in;
}

TEST(ReportText, LaTeXTextEscapesEverySpecialCharacter) {
  const TextCase cases[] = {
      {"100% of $5 in A_B & C #1 {x}", "100\\% of \\$5 in A\\_B \\& C \\#1 \\{x\\}"},
      {"\"start\" and \"mid\"", "``start'' and ``mid''"},
      {"x\"y", "x''y"},
      // A period after closing quotes moves in front of them.
      {"say \"this\".", "say ``this.''"},
      {"it's 'odd'.", "it's 'odd.'"},
      {"line one\\nline two", "line one, line two"},
      {"a\\b", "a\\textbackslash{}b"},
      {"x^2 ~ y", "x\\textasciicircum{}2 \\textasciitilde{} y"},
      {"\\", "\\textbackslash{}"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(latexText(c.in), c.out) << c.in;
}

TEST(ReportText, EscapeCharPutsABackslashBeforeEveryOccurrence) {
  std::string text = "a_b__c";
  escapeChar(text, '_');
  EXPECT_EQ(text, "a\\_b\\_\\_c");
}

TEST(ReportText, LaTeXNumbersUseTheTableMacros) {
  const TextCase cases[] = {
      {"-1.5e-03", "\\m1.5\\em03"}, {"2.5e-01", "2.5\\em01"}, {";;-0.012", ";;\\m0.012"},
      {"1.5e+03", "1.5e+03"},       {"42.0", "42.0"},         {";;;;", ";;;;"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(latexNumber(c.in), c.out) << c.in;
}

TEST(ReportText, UniqueNamesCountEachExactText) {
  EXPECT_EQ(uniqueName("unique-test-name"), "unique-test-name_1");
  EXPECT_EQ(uniqueName("unique-test-name"), "unique-test-name_2");
  EXPECT_EQ(uniqueName("Unique-Test-Name"), "Unique-Test-Name_1");
  EXPECT_EQ(uniqueName("unique-test-name"), "unique-test-name_3");
}

}  // namespace
