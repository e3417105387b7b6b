/*
 * Brackets one calculation's problem messages. The constructor numbers the title and name,
 * announces the title on the console by level and empties the workspace's problem list. The
 * destructor then reports the collected list. Any exception from that report is routed through
 * `Program::endRunFromDestructor`, and the output set gets two blank lines after a scope of level
 * above 0.
 */
#include "workspace/ProblemScope.h"

#include "base/Program.h"
#include "base/Writer.h"
#include "input/Key_User.h"
#include "workspace/EOSLab.h"

ProblemScope::ProblemScope(const Command& calculation, EOSLab& lab, Writer& out,
                           const std::string& heading, const std::string& subject, int number,
                           int loudness)
    : writer(&out), workspace(&lab), command(&calculation), title(heading), name(subject),
      level(loudness) {
  if (number > 0) {
    const std::string numberText = std::to_string(number);
    title.append(" ").append(numberText);
    name.append(" ").append(numberText);
  }
  if (level > 0 && writer->consoleOnly.isActive()) {
    writer->consoleOnly.writeNote({title}, Writer::boxWidth);
    // Level 2 flushes the console so the heading is out before the calculation runs.
    if (level != 1) writer->consoleOnly.flush();
  }
  workspace->problemMessages.clear();
}

ProblemScope::~ProblemScope() noexcept(false) {
  try {
    // Catching everything here turns an exception from the report into the run-ending call, rather
    // than letting it leave the destructor directly.
    report();
  } catch (...) {
    Program::endRunFromDestructor();
  }
  // This is reached only if `endRunFromDestructor` returns.
  if (level > 0 && writer->outputOnly.isActive()) writer->outputOnly.requestBlankLines(2);
}

void ProblemScope::report() {
  ErrorList& problems = workspace->problemMessages;
  if (writer->messageLevel > problems.level) return;
  problems.flush(*writer, name, command->originText("Problem for ", "."), formatOutcomeHeading);
}
