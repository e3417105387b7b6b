#pragma once
// The guard around one command's calculation. Opening it announces the calculation on the
// console and empties the workspace's problem list, so that the cell and the solver collect only
// this calculation's problems there; closing it prints them as one box that names the
// calculation and the command's place in the input. Problems are never thrown.

#include <string>

class Command;
class EOSLab;
class Writer;

class ProblemScope {
public:
  // A number above 0 is appended to title and name ("Flash Calculation 3"). level: 0 silent,
  // 1 a NOTE heading on the console, 2 the heading and a flush of the console.
  ProblemScope(const Command& command, EOSLab& workspace, Writer& writer, const std::string& title,
               const std::string& name, int number, int level);
  // Reports; when that reaches a message limit the run ends through
  // Program::endRunFromDestructor (which may throw: a host running many decks ends the run so).
  ~ProblemScope() noexcept(false);
  ProblemScope(const ProblemScope&) = delete;
  ProblemScope& operator=(const ProblemScope&) = delete;

  // The collected problems as a box of their level under "Problem for <origin>."; nothing while
  // the writer's message level is above the list's level (the list then keeps them).
  void report();

  Writer* writer;
  EOSLab* workspace;
  const Command* command;
  std::string title;
  std::string name;
  int level;
};
