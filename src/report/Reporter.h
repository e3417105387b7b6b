#pragma once
// The keyword owner of the plot and LaTeX settings commands: PLOT& (with its block of COLOR,
// MONO&, GRID&, FONT, FONTSCAL&, GROUP& and SCAL& sub-keywords), LATEX, and CLEARTAB&, CLEARFIG&
// and CLEARPAG&, which start a new page of LaTeX tables or figures. It holds no data: the
// settings live in the static plotSettings. The workspace derives from it and searches its table
// after its own.

#include <string>

#include "input/Key_User.h"

class Writer;

class Reporter : public virtual Key_User {
public:
  Reporter() = default;
  ~Reporter() override;

  // This table only; null for any other word.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();
};

// The NOTE confirming the plot settings in force, on the writer's standard output only.
void reportPlotSettings(Writer& writer);
// The NOTE "LaTeX Off" or "LaTeX On (<paper>)", likewise.
void reportLaTeXSettings(Writer& writer);
