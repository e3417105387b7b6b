#pragma once
// The base of the miscibility tests (MCM, MMP, MME): whether an injection gas becomes miscible
// with the cell's reservoir fluid by repeated contact at the cell's temperature and pressure, and
// by which mechanism. A test answers with one number, the immiscibility (sum |y - x|)^2 of the
// last two-phase contact, 0 when the contacts reach miscibility and -1 when no two-phase mixture
// was found at all (first-contact miscibility).
//
// A test uses the workspace's calculation cell through the command's problem scope. While it
// runs, the cell's feed handle points at a work mixture; every exit puts the handle, INIT2 and
// TEST1 back. A test supplies run (no measurement) and runAndCompare (a measurement and its
// weight for the regression).
#include <cstdint>
#include <string>
#include <vector>

#include "base/Units.h"

class PVTCell;
class ProblemScope;
class Tank;
class Writer;

class MiscExpt {
 public:
  // Codes of the mechanisms, the index into the two name tables.
  enum Mechanism { immiscible = 0, vaporizing = 1, condensing = 2, combined = 3, firstContact = 4 };
  static const char* const longNames[5];
  static const char* const shortNames[5];

  // cells 0 means 50; a negative count -n means n cells without the combined search.
  MiscExpt(ProblemScope& scope, const std::string* id, int cells);
  virtual ~MiscExpt();
  MiscExpt(const MiscExpt&) = delete;
  MiscExpt& operator=(const MiscExpt&) = delete;

  virtual void run() = 0;
  virtual void runAndCompare(const Quantity& measured, double weight) = 0;
  // The components of highest and lowest vapour pressure at the cell's temperature (ties keep
  // the first). False when the cell cannot be prepared (a level-3 problem).
  virtual bool findKeyComponents();

  // Components present in the cell's feed, a or b (null: the feed).
  int countPresentComponents(const Tank* a, const Tank* b) const;
  // Whether b lies further than a in the direction from x0 to x1.
  static bool isShiftToward(const double* x0, const double* x1, const Tank* a, const Tank* b);
  // Makes the cell split a mixture close to b, by adding the key component that moves b toward
  // a two-phase state; the cell keeps the last flash.
  void addKeyComponentToTwoPhase(const Tank* a, const Tank* b);
  // The mixing-cell test of mechanism 1 (vaporizing) or 2 (condensing); the contact table goes
  // to the writer's standard-output set.
  double multiContactTest(Writer& writer, int mechanism, bool runAllContacts);
  // The combined condensing/vaporizing stage test; *mechanism receives the code found.
  double cvStageTest(Writer& writer, int* mechanism);

  // (sum |NFV - NFL|)^2 of the cell's last flash.
  static double immiscibility(const PVTCell& cell);
  // The value at x of the rational extrapolation (a0 + a1 x)/(1 + b1 x) taken to second order in
  // the denominator, as the stage table reports it.
  static double extrapolate(double a0, double a1, double b1, double x);
  // The mechanism a stage's immiscibility history shows: combined after a fall and a rise,
  // first-contact when it never split, else condensing when its fall went lower than its
  // valleys, vaporizing otherwise. Unmade records hold 4.
  static int stageMechanism(double highest, double valleyLow, double fallLow, double cvLow);

  ProblemScope* scope;    // not owned
  const std::string* id;  // not owned; may be empty
  Tank* injection;        // the workspace's INJ; not owned
  std::int32_t cells;
  bool allowCombined;
  std::int32_t lightKey = -1;
  std::int32_t heavyKey = -1;

  // What the test has cost so far: flashes of the cell, and trials of the searches.
  std::int64_t flashCount = 0;
  std::int32_t trialCount = 0;

  // Bound on the magnitude of a cell count as the commands read it.
  static constexpr int maximumCells = 1000;
  // Trials a pressure or enrichment search may take before it stops with its best bracket.
  static constexpr int maximumTrials = 200;

 protected:
  PVTCell& cell() const;
  // Every flash a test takes goes through here, and is counted.
  virtual void flashCell();
  // The heading of a test: the scope's title, ": " and the identifier, underlined.
  void writeHeading(Writer& writer) const;
  // A trial's problems reported under its own subject, then cleared; the trial is counted.
  void reportTrialProblems(const std::string& subject);
  // The title, or one row, of a search's table on the standard output, flushed so that a long
  // search shows its progress.
  void writeSearchLine(const std::string& text, int blanksBefore) const;
  // False, with a warning naming the search, once trial exceeds the searches' bound.
  bool withinTrialLimit(int trial, const std::string& search) const;
  // Whether the injection mixture alone is a liquid at the cell's temperature: below its
  // critical temperature, so that its saturation point is a bubble point (one component: below
  // its own critical temperature). Known per temperature and injection mixture once found.
  bool isLiquidInjectant();

 private:
  struct LiquidInjectant {
    double temperature;  // [K]
    std::vector<double> injection;
    bool liquid;
  };
  std::vector<LiquidInjectant> liquidInjectants;
};
