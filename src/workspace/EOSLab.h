#pragma once
// The workspace of one run: it owns everything the input defines and every recorded top-level
// command. The whole input is read before anything is calculated; an evaluation then rebuilds
// the workspace from empty and replays the recorded commands in input order, once, or many
// times under the regression, and always a last time in the final (full-output) mode.

#include <map>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/PtrTo.h"
#include "base/Units.h"
#include "fluid/Charz_User.h"
#include "input/Key_User.h"
#include "report/Reporter.h"

class Collector;
class OutputSet;
class PVTCell;
class Process;
class Reader;
class Sep;
class Tank;
class Writer;

class EOSLab : public Charz_User, public Fitter, public Reporter {
public:
  // Error limit while the input is read: the box of the 20th error stops the run.
  static constexpr int readingErrorLimit = 20;
  // Warning limit from start-up to the end of reading.
  static constexpr int readingWarningLimit = 50;
  // Percent errors of observations are limited to this magnitude.
  static constexpr double errorCap = 9999.0;
  // Errors each evaluation may add before the next one stops the run.
  static constexpr int evaluationErrorAllowance = 20;
  // Output levels and thresholds: a stream writes while its level reaches its threshold.
  static constexpr int consoleLevel = 1;
  static constexpr int outputLevel = 3;

  // Records commands instead of applying them, and starts from the reset state.
  EOSLab();
  ~EOSLab() override;
  EOSLab(const EOSLab&) = delete;
  EOSLab& operator=(const EOSLab&) = delete;

  // The workspace's own table, then the characterisation owner's (with the equation-of-state
  // owner's), then the report settings'; null sends the reader on to the general keywords.
  CmdKey* findKeyword(const std::string& word) override;
  // The table of the workspace's commands, made on first use by the first keyword registered.
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // The whole run after start-up: limits, reading, the regression when a variable is free, and
  // the final evaluation.
  void run(Reader& reader, Writer& writer);
  // One replay of every recorded command from an empty workspace (the Fitter's evaluation).
  void evaluate(Writer& writer, ErrorList& messages, int mode) override;
  // Back to the empty state every evaluation starts from: no characterisations, stored
  // conditions or user mixtures; new empty standard mixtures; fresh default viscosity and
  // tension models. Titles, message lists, regression state and commands survive.
  void reset() override;

  // The FEED mixture's moles in target's components, converted when FEED has another
  // characterisation; zeros (and a level-2 message) when that conversion fails, zeros without
  // a FEED mixture.
  std::vector<double> feedComposition(Charzation* target, ErrorList* errors) override;
  // Also puts the current characterisation into the calculation cell.
  Charzation* setCurrentCharacterization(Charzation* c) override;
  // The calculation cell's temperature with its unit.
  Quantity currentTemperature() override;

  // The mixture registered under the name (matched like a keyword), emptied and bound to the
  // current characterisation; a new one, named without a trailing "&", when there is none.
  PtrTo<Tank> defineMixture(const std::string& name);
  // The registered mixture matching the name; empty when none.
  PtrTo<Tank> findMixture(const std::string& name) const;
  // The stored condition of that name; null when none.
  Quantity* findStoredTemperature(const std::string& name);
  Quantity* findStoredPressure(const std::string& name);
  Quantity* findStoredDepth(const std::string& name);
  // Registers the separator under the name (matched like a keyword), replacing the entry of an
  // equal name; null is ignored. The name is the separator's own: the caller passes it, since
  // the workspace cannot look into the surface layer's objects.
  void addSeparator(const std::string& name, Sep* sep);
  // The registered separator matching the name; null when none.
  Sep* findSeparator(const std::string& name) const;
  // Registers the collector under the name (matched like a keyword, so Oils and OILS are one),
  // replacing the entry of an equal name; null is ignored. The caller passes the collector's
  // own name, as for separators.
  void addCollector(const std::string& name, Collector* collector);
  // The registered collector matching the name; null when none.
  Collector* findCollector(const std::string& name) const;
  // Registers the process under its name (matched like a keyword), replacing the entry of an
  // equal name without a message; null is ignored. Commands that use a process look it up while
  // the input is read and keep the pointer.
  void addProcess(const std::string& name, Process* process);
  // The registered process matching the name; null when none.
  Process* findProcess(const std::string& name) const;

  // The regression-variable report on the set.
  virtual void printVariables(OutputSet& out);
  // The title lines in a box of '*' on every stream.
  void printTitles(Writer& writer);
  // One measured value against its calculated counterpart: a residual of the percent error
  // (calculated - measured) x 100 / scale, limited to +-9999, with the weight, when the measured
  // value is set; and the "Expt. "/"Calc. " lines on the set. The calculated quantity takes the
  // measured one's unit. scale must not be 0.
  virtual void reportObservation(OutputSet& out, const std::string& measuredLabel,
                                 const std::string& calculatedLabel, const Quantity& measured,
                                 Quantity& calculated, const double* scale, double weight);
  // The same, with failedText in place of a calculated value that failed (+-DBL_MAX) and its
  // unit, so that the line says what was not found; the residual is the failed value's.
  void reportObservationShowingFailure(OutputSet& out, const std::string& measuredLabel,
                                       const std::string& calculatedLabel,
                                       const Quantity& measured, Quantity& calculated,
                                       const double* scale, double weight,
                                       const std::string& failedText);

  using QuantityMap = std::map<std::string, Quantity, KeywordLess>;

  std::vector<std::string> titles;   // the lines of the last title command
  ErrorList problemMessages;         // the calculation in progress; emptied by each ProblemScope
  ErrorList regressionMessages;      // the regression's own problems
  QuantityMap storedTemperatures;
  QuantityMap storedPressures;
  QuantityMap storedDepths;
  std::map<std::string, PtrTo<Tank>, KeywordLess> mixtures;  // the standard ones included
  // Not owned: each separator lives with the SEP command that made it.
  std::map<std::string, Sep*, KeywordLess> separators;
  // Not owned: each collector lives with the first COLL command that named it.
  std::map<std::string, Collector*, KeywordLess> collectors;
  // Not owned: each process lives with the PROC& command that made it.
  std::map<std::string, Process*, KeywordLess> processes;
  // The standard mixtures: feed, equilibrium liquid and vapour, negative-flash liquid and
  // vapour, injection gas.
  PtrTo<Tank> FEED, EQL, EQV, NFL, NFV, INJ;
  // The calculation cell over FEED, EQL, EQV, NFL and NFV, collecting into problemMessages.
  DynPtr<PVTCell> cell;

private:
  void setOutputLevels(Writer& writer, int console, int output);
};
