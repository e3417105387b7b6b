// Black-oil table generation: every collected fluid at its saturation point through the
// process, the entries ordered and checked, the surface densities fitted, the report rows.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/Messages.h"
#include "base/Program.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "fluid/Charzation.h"
#include "fluid/Tank.h"
#include "surface/BlackOil.h"
#include "surface/Collector.h"
#include "surface/Process.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

BlackOilTableWriters blackOilTableWriters = nullptr;

namespace {

// Floor for the highest table pressure, in the same internal pressure units as the cell; it
// matters when every saturation pressure lies below one atmosphere.
constexpr double oneAtmosphere = 101325.0;  // [Pa]

// Fills the eight unit slots from names. Viscosity and tension are always cp and dyn/cm, whatever
// the system. The shown callers pass system 1 for metric, 2 for field and 3 for lab.
void setUnitSlots(BlackOilUnits& u, const char* table, const char* rs, const char* bo,
                  const char* rv, const char* bg, const char* density, int system) {
  u.tablePressureUnit = unitNamed(table);
  u.rsUnit = unitNamed(rs);
  u.boUnit = unitNamed(bo);
  u.rvUnit = unitNamed(rv);
  u.bgUnit = unitNamed(bg);
  u.densityUnit = unitNamed(density);
  u.viscosityUnit = unitNamed("cp");
  u.tensionUnit = unitNamed("dyn/cm");
  u.unitSystem = system;
}

// Shared by BlackOil_Data::setMetricUnits and by the generator, which falls back to metric for
// Eclipse output when no unit system was chosen.
void setMetric(BlackOilUnits& u) {
  setUnitSlots(u, "bar", "sm3/stm3", "rm3/stm3", "stm3/sm3", "rm3/sm3", "kg/m3", 1);
}

// Only an empty slot is filled, so a unit already set by the user or by a unit system wins over
// the default.
void fillUnit(Units*& slot, const char* name) {
  if (!slot) slot = unitNamed(name);
}

// Puts the workspace back as the generator found it, on every way out.
class WorkspaceRestorer {
public:
  // Members are initialised in declaration order. The characterization is cleared first, and
  // whatever the setter hands back is kept to be passed back later. The cell's whole state and
  // INIT2 are copied before the generator changes anything.
  WorkspaceRestorer(EOSLab& workspace, PVTCell& cell)
      : lab(workspace),
        cell(cell),
        characterization(workspace.setCurrentCharacterization(nullptr)),
        init2(cell.INIT2),
        state(cell) {}
  // Runs the restores in this order: characterization, INIT2, then the cell state. INIT2 is
  // written again at the end so the saved value holds whatever the state restore did to it.
  ~WorkspaceRestorer() {
    lab.setCurrentCharacterization(characterization);
    cell.INIT2 = init2;
    try {
      cell.restoreState(state);
    } catch (...) {
      // The restoring flash is the last step; the saved contents are in place in any case.
      cell.loadState(state);
    }
    cell.INIT2 = init2;
  }
  // Not copyable, so each saved state is restored exactly once.
  WorkspaceRestorer(const WorkspaceRestorer&) = delete;
  WorkspaceRestorer& operator=(const WorkspaceRestorer&) = delete;

private:
  EOSLab& lab;
  PVTCell& cell;
  Charzation* characterization;
  int init2;
  TPzSet state;
};

// The standard output file silent and only level-3 problems boxed while a process runs.
class QuietRun {
public:
  // If there is no output file, the saved level is 0. Note that the destructor sets the message
  // level back to 1, not to the value it had before.
  explicit QuietRun(Writer& w) : writer(w), level(w.output ? w.output->level : 0) {
    if (writer.output) writer.output->level = 0;
    writer.messageLevel = 3;
  }
  ~QuietRun() {
    writer.messageLevel = 1;
    if (writer.output) writer.output->level = level;
  }
  QuietRun(const QuietRun&) = delete;
  QuietRun& operator=(const QuietRun&) = delete;

private:
  Writer& writer;
  std::int32_t level;
};

// Counts the direction changes of one property over the entries of one saturation type.
struct DirectionCheck {
  double previous;
  double direction;
  int changes = 0;
  // A step counts as a change when it goes against the current direction, or when it is NaN; the
  // direction then flips so a steady run in the new direction counts once. Example, starting from
  // 0 rising: 5, 3, 4 gives steps +5, -2 (change, now falling), then (4-3)*-1=-1 (change), so
  // changes=2.
  void see(double value) {
    const double step = (value - previous) * direction;
    if (step < 0 || std::isnan(step)) {
      ++changes;
      direction = -direction;
    }
    previous = value;
  }
};

// Builds text such as "... direction 3 times" or "... direction 1 time".
std::string countText(const std::string& start, int n) {
  return start + std::to_string(n) + " time" + (n >= 2 ? "s" : "");
}

// Uses the default stream precision, and the internal value as-is when no unit is known.
std::string formatDensity(double internal, const Units* unit) {
  std::ostringstream text;
  text << (unit ? unit->toShown(internal) : internal);
  return text.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void BlackOil_Data::setMetricUnits() { setMetric(units); }

void BlackOil_Data::setFieldUnits() {
  setUnitSlots(units, "psia", "Mscf/stb", "rb/stb", "stb/Mscf", "rb/Mscf", "lbm/ft3", 2);
}

void BlackOil_Data::setLabUnits() {
  setUnitSlots(units, "atm", "sm3/stm3", "rm3/stm3", "stm3/sm3", "rm3/sm3", "g/cm3", 3);
}

// Defaults fill only the empty slots, and the table pressure unit falls back to the pressure unit.
// The inverse Bo unit is stb/rb only for an rb/stb Bo unit. The inverse Bg unit follows rb/scf,
// rb/Mscf or rb/MMscf by name, and is otherwise sm3/rm3.
void completeOutputUnits(BlackOilUnits& u) {
  fillUnit(u.depthUnit, "m");
  fillUnit(u.temperatureUnit, "C");
  fillUnit(u.pressureUnit, "bar");
  if (!u.tablePressureUnit) u.tablePressureUnit = u.pressureUnit;
  fillUnit(u.rsUnit, "sm3/stm3");
  fillUnit(u.boUnit, "rm3/stm3");
  if (!u.boInverseUnit) {
    const std::string bo = u.boUnit ? u.boUnit->name() : "";
    u.boInverseUnit = unitNamed(bo == "rb/stb" ? "stb/rb" : "stm3/rm3");
  }
  fillUnit(u.rvUnit, "stm3/sm3");
  fillUnit(u.bgUnit, "rm3/sm3");
  if (!u.bgInverseUnit) {
    const std::string bg = u.bgUnit ? u.bgUnit->name() : "";
    const char* inverse = "sm3/rm3";
    if (bg == "rb/scf") inverse = "scf/rb";
    if (bg == "rb/Mscf") inverse = "Mscf/rb";
    if (bg == "rb/MMscf") inverse = "MMscf/rb";
    u.bgInverseUnit = unitNamed(inverse);
  }
  fillUnit(u.densityUnit, "g/cm3");
  fillUnit(u.viscosityUnit, "cp");
  fillUnit(u.tensionUnit, "dyn/cm");
}

// Least-squares fit of each entry's EOS density as rhoOs*a + rhoGs*b. For oils (satType 0), a=F
// and b=R*F; for the other types a and b swap. The sums form the normal equations [Saa Sab; Sab
// Sbb][rhoOs; rhoGs] = [Sad; Sbd], solved by Cramer's rule. Afterwards every entry's boDensity is
// rebuilt from the fitted pair.
void fitSurfaceDensities(const BO_EntrySet& entries, double& rhoOs, double& rhoGs) {
  const double inverseVstd = inverseStandardMolarVolume;
  double Saa = 0, Sbb = 0, Sab = 0, Sad = 0, Sbd = 0;
  double g0 = 0, o0 = 0, largestOilDensity = 0, largestGasMW = 0;
  for (const DynPtr<BO_Entry>& e : entries) {
    largestOilDensity = std::max(largestOilDensity, e->oilDensity);
    largestGasMW = std::max(largestGasMW, e->gasMolarMass);
    const double F = e->inverseVolumeFactor;
    // The largest oil density and gas molar mass are taken from every entry before this skip.
    // Entries with a non-positive or NaN factor, and satType 1, stay out of the sums.
    if (!(F > 0) || e->satType == 1) continue;
    // A negative or NaN ratio counts as zero.
    const double RF = e->ratio > 0 ? e->ratio * F : 0;
    const double a = e->satType == 0 ? F : RF;
    const double b = e->satType == 0 ? RF : F;
    const double d = e->eosDensity;
    Saa += a * a;
    Sbb += b * b;
    Sab += a * b;
    Sad += a * d;
    Sbd += b * d;
    if (e->satType == 0)
      g0 = std::max(g0, e->gasMolarMass * inverseVstd);
    else
      o0 = std::max(o0, e->oilDensity);
  }
  const double det = Saa * Sbb - Sab * Sab;
  // The determinant is tested relative to Saa*Sbb, so near-parallel columns also fall through.
  // Example: only oils, all with R=0, give Sbb=0 and det=0. The test 0>0 fails, and the first
  // fallback that has data fixes one density and solves for the other alone.
  if (std::fabs(det) > Saa * Sbb * 9.992007221626409e-16) {
    rhoOs = (Sbb * Sad - Sab * Sbd) / det;
    rhoGs = (Saa * Sbd - Sab * Sad) / det;
  } else if (g0 != 0) {
    rhoGs = g0;
    rhoOs = (Sad - g0 * Sab) / Saa;
  } else if (o0 != 0) {
    rhoOs = o0;
    rhoGs = (Sbd - o0 * Sab) / Sbb;
  } else {
    rhoOs = largestOilDensity;
    rhoGs = largestGasMW * inverseVstd;
  }
  // A fallback can divide by a zero Saa or Sbb; non-finite results are replaced by the largest oil
  // density and the largest gas molar mass times the inverse standard molar volume.
  if (!std::isfinite(rhoOs)) rhoOs = largestOilDensity;
  if (!std::isfinite(rhoGs)) rhoGs = largestGasMW * inverseVstd;

  // Example for an oil: R=100, F=0.8, rhoOs=800, rhoGs=1 give boDensity=(100*1+800)*0.8=720;
  // satType 1 gets 0.
  for (const DynPtr<BO_Entry>& e : entries) {
    const double R = std::max(e->ratio, 0.0);
    const double F = std::max(e->inverseVolumeFactor, 0.0);
    if (e->satType == 1)
      e->boDensity = 0;
    else if (e->satType == 2)
      e->boDensity = (R * rhoOs + rhoGs) * F;
    else
      e->boDensity = (R * rhoGs + rhoOs) * F;
  }
}

// Walks the gases in list order, marking pairs and triples whose ratio does not rise with
// saturation pressure. A neighbour pair moving in opposite directions marks the richer one 2.
// Inside a run of monotone pressure, a ratio minimum at the middle gas marks it 1 and is counted.
// Finally the leanest gas (the first found on ties) is marked 1 and counted unless it already was,
// so any non-empty list returns at least 1.
int markConflicts(std::list<PtrTo<BO_Props>>& gases) {
  std::vector<BO_Props*> g;
  for (const PtrTo<BO_Props>& p : gases) g.push_back(p.get());
  const std::size_t n = g.size();
  int count = 0;
  for (std::size_t k = 1; k < n; ++k) {
    BO_Props& B = *g[k - 1];
    BO_Props& C = *g[k];
    const double dP = C.satPressure - B.satPressure, dR = C.ratio - B.ratio;
    if (dR * dP < 0) (dR > 0 ? C : B).conflictMark = 2;
    if (k < 2) continue;
    BO_Props& A = *g[k - 2];
    const double dP1 = B.satPressure - A.satPressure, dR1 = B.ratio - A.ratio;
    const double dP2 = dP, dR2 = dR;
    // With fewer than three earlier gases dP0 is 0, so the test below rests on the last two steps
    // only.
    const double dP0 = k >= 3 ? A.satPressure - g[k - 3]->satPressure : 0;
    if (!(dP0 * dP1 >= 0 && dP1 * dP2 > 0)) continue;
    if (dR1 <= 0 && dR2 >= 0) {
      B.conflictMark = 1;
      // The neighbour on the lower-pressure side keeps mark 1 only when its ratio equals the
      // minimum's.
      BO_Props& lower = dP1 > 0 ? A : C;
      lower.conflictMark = lower.ratio != B.ratio ? 2 : 1;
      ++count;
    } else {
      if (dR1 * dP1 <= 0) {
        B.conflictMark = 2;
        if (A.conflictMark != 1) A.conflictMark = 2;
      }
      if (dR2 * dP2 <= 0) B.conflictMark = C.conflictMark = 2;
    }
  }
  BO_Props* leanest = nullptr;
  for (BO_Props* p : g)
    if (!leanest || p->ratio < leanest->ratio) leanest = p;
  if (leanest) {
    if (leanest->conflictMark != 1) ++count;
    leanest->conflictMark = 1;
  }
  return count;
}

// Example: the largest saturation pressure is 2.0e7 and the table tops out at 2.01e7, below the
// needed 2.02e7, so 2.1e7 is added. One atmosphere is the floor for both values.
void completeTablePressures(TolerantSet& pressures, double largestSatPressure) {
  const double needed = std::max(1.01 * largestSatPressure, oneAtmosphere);
  if (pressures.largest() < needed)
    pressures.insert(std::max(1.05 * largestSatPressure, oneAtmosphere));
}

// Entries are seen in the set's order. Rs, Bo and 1/Bg start at 0 rising, so a first positive
// value is no change. Oils pass with fewer than 3 changes in each property. Gases pass with fewer
// than 2 conflicts, fewer than 4 Rv changes and fewer than 3 1/Bg changes.
BlackOilChecks checkBlackOilDirections(const BO_EntrySet& entries, int conflicts) {
  // Rv starts from a value above any ratio, falling, so that the first gas changes nothing.
  DirectionCheck rs{0, 1}, bo{0, 1}, rv{std::sqrt(DBL_MAX / 2), -1}, inverseBg{0, 1};
  for (const DynPtr<BO_Entry>& e : entries) {
    if (e->satType == 0) {
      rs.see(e->ratio);
      bo.see(e->volumeFactor);
    } else if (e->satType == 2) {
      rv.see(e->ratio);
      inverseBg.see(e->inverseVolumeFactor);
    }
  }
  BlackOilChecks checks;
  checks.rsChanges = rs.changes;
  checks.boChanges = bo.changes;
  checks.rvChanges = rv.changes;
  checks.inverseBgChanges = inverseBg.changes;
  checks.oilOk = rs.changes < 3 && bo.changes < 3;
  checks.gasOk = conflicts < 2 && rv.changes < 4 && inverseBg.changes < 3;
  return checks;
}

// Oils that pass but changed direction get warnings; failed oils or gases get errors. The closing
// advice appears only if one of these applied, and an empty report file name means the file could
// not be opened. Gases that pass get no warning, even with direction changes.
void addBlackOilCheckMessages(const BlackOilChecks& c, const std::string& collectorName,
                              const std::string& reportFileName, ErrorList& problems) {
  bool questioned = false;
  if (c.oilOk && (c.rsChanges > 0 || c.boChanges > 0)) {
    questioned = true;
    problems.addWarning("Questionable oils or condensates were collected in " + collectorName);
    if (c.rsChanges > 0)
      problems.addWarning(countText("Rs is non-monotonic in Psat, changing direction ", c.rsChanges));
    if (c.boChanges > 0)
      problems.addWarning(countText("Bo is non-monotonic in Psat, changing direction ", c.boChanges));
  }
  if (!c.oilOk) {
    questioned = true;
    problems.addError("Conflicting oils or condensates were seemingly collected in " +
                      collectorName);
    problems.addError("Pressure-dependent oil properties are multi-valued and\n"
                      "will require manual sorting");
  }
  if (!c.gasOk) {
    questioned = true;
    problems.addError("Conflicting gases were seemingly collected in " + collectorName);
    problems.addError("Pressure-dependent gas properties are multi-valued and\n"
                      "will require manual sorting");
  }
  if (!questioned) return;
  problems.addWarning("If the collections are not corrected, then any generated black oil "
                      "tables\nare unlikely to be valid without some manual editing");
  if (!reportFileName.empty())
    problems.addWarning("See the \"" + reportFileName +
                        "\" file for help in resolving the problems");
  else
    problems.addWarning("The black oil table file that would help in resolving the problems "
                        "could not be opened");
}

// ---------------------------------------------------------------------------------------------

void openBlackOilFile(Writer& writer, OutFile*& slot, const std::string& kind,
                      const std::string& extension) {
  // An open slot is left as it is. After a failure the slot stays null, so a later call tries
  // again.
  if (slot) return;
  const File home = Program::outputsNamedAfter();
  home.enterWorkingDirectory();
  // Beside its name until the run ends, so that a run that stops leaves no part of a file there.
  auto file = std::make_unique<OutFile>();
  file->openBeside(home.derivedName(extension), home);
  const std::string path = file->path;
  // The warning carries the path and, when there is one, the reason the file did not open.
  if (!file->isOpen()) {
    std::vector<std::string> lines{"Could not open " + kind + " file \"" + path + "\"."};
    if (!file->whyNotOpened().empty()) lines.push_back(file->whyNotOpened());
    writer.writeOutputWarning(lines);
    return;
  }
  writer.all.writeNote({"Now opening " + kind + " file \"" + path + "\"."}, Writer::boxWidth);
  // Ownership moves from the unique pointer to the caller's slot only on success.
  slot = file.release();
}

// ---------------------------------------------------------------------------------------------

void generateBlackOilTables(BlackOil_Data& data, ProblemScope& scope, OutputSet& botFile) {
  Collector* collector = data.collector;
  Process* process = data.process;
  // Nothing is done without a collector, a process and at least one snapshot.
  if (!collector || !process || collector->snapshots.empty()) return;
  EOSLab& lab = *scope.workspace;
  Writer& writer = *scope.writer;
  PVTCell& cell = *lab.cell;
  ErrorList& problems = lab.problemMessages;

  // Declared before the first change, so every later return, including the missing-product one,
  // puts the workspace back.
  const WorkspaceRestorer restorer(lab, cell);
  process->getOwner()->setCurrentCharacterization(collector->characterization);
  const PtrTo<OutStage> oil = process->findProduct("OIL");
  const PtrTo<OutStage> gas = process->findProduct("GAS");
  // Both an OIL and a GAS product are required.
  if (!oil || !gas) return;

  writer.outputOnly.writeLines({"Collector :  " + collector->name}, 1, 0);
  writer.outputOnly.writeLines({"Process   :  " + process->name}, 0, 1);

  // The preamble.
  const Charzation* resC = collector->characterization;
  const Charzation* oilC = oil->characterization();
  const Charzation* gasC = gas->characterization();
  auto charName = [](const Charzation* c) { return c ? c->name : std::string(); };
  auto charCount = [](const Charzation* c) { return std::to_string(c ? c->count : 0); };
  botFile.writeLines({"Collector:\t" + collector->name, "Process:\t" + process->name,
                      "Res Characterization:\t" + charName(resC),
                      "Res Components:\t" + charCount(resC),
                      "Oil Characterization:\t" + charName(oilC),
                      "Oil Components:\t" + charCount(oilC),
                      "Gas Characterization:\t" + charName(gasC),
                      "Gas Components:\t" + charCount(gasC)},
                     0, 1);

  // Given only while the message level is at most 1.
  if (!oil->hasSingleSource() && writer.messageLevel <= 1) {
    problems.addWarning("The oil product comes from multiple stages of process \"" +
                        process->name + "\"");
    problems.addWarning("The assumption of additive volumes may not be entirely appropriate");
    scope.report();
  }

  BlackOilUnits& units = data.units;
  // Depth and temperature units always follow the cell; the pressure unit follows it only when
  // unset.
  units.depthUnit = cell.depth.unit;
  units.temperatureUnit = cell.temperature.unit;
  if (!units.pressureUnit) units.pressureUnit = cell.pressure.unit;
  if (data.eclipse && units.unitSystem == 0) setMetric(units);
  completeOutputUnits(units);

  TolerantSet pressureSet;
  // User pressures are converted to internal units before joining the saturation and snapshot
  // pressures.
  for (double typed : data.pressures)
    pressureSet.insert(units.pressureUnit ? units.pressureUnit->toInternal(typed) : typed);

  BO_EntrySet entries;
  std::list<PtrTo<BO_Props>> gasList;
  // Per-type counters, so entry indexes start at 1 within each saturation type; a satType outside
  // 0 to 2 is clamped into range.
  int counters[3] = {0, 0, 0};
  double largestSatPressure = 0;

  auto runAndCollect = [&](const std::string& label) {
    {
      // The process's amounts are per mole of the collected fluid.
      cell.feedAmount = 1;
      // The scope closes before the entry is built, so conversion problems are reported normally.
      const QuietRun quiet(writer);
      process->run(writer);
    }
    DynPtr<BO_Entry> entry;
    try {
      entry = DynPtr<BO_Entry>(new BO_Entry(label, cell, oil.get(), gas.get()));
    } catch (const BadTank&) {
      problems.addFatal("A product of process \"" + process->name +
                        "\" was asked for an amount of a source phase that holds nothing");
    } catch (const UnconvertedTank& failure) {
      problems.addFatal("A product of process \"" + process->name +
                        "\" could not be converted because of " + failure.reason);
    } catch (const BadMW&) {
      problems.addFatal("A product of process \"" + process->name +
                        "\" could not be converted: a component has no molecular weight");
    }
    // Each of the three conversion failures leaves the entry null; its problems are flushed under
    // the entry's label and nothing is collected.
    if (!entry) {
      problems.flush(writer, "black oil table entry \"" + label + "\"", formatOutcomeHeading);
      return;
    }
    // An entry the set rejects is dropped without an index or a pressure.
    if (!entries.insert(entry)) return;
    const int type = std::clamp(entry->satType, 0, 2);
    entry->index = ++counters[type];
    largestSatPressure = std::max(largestSatPressure, entry->satPressure);
    if (type == 2) gasList.push_back(PtrTo<BO_Props>(entry.get()));
  };

  for (const DynPtr<TPzSet>& snapshot : collector->snapshots) {
    cell.restoreState(*snapshot);
    // Each snapshot's own positive pressure also becomes a table pressure.
    if (cell.pressure.value > 0) pressureSet.insert(cell.pressure.value);
    bool secondDue = false;
    if (cell.phaseState < 2 || cell.liquid.fraction * cell.vapour.fraction != 0) {
      problems.acceptWarnings = false;
      // If no saturation pressure is found, the fluid is flashed at zero pressure instead.
      if (!cell.saturationPressure(+1)) {
        problems.acceptWarnings = false;
        cell.setPressure(Quantity{0.0, cell.pressure.unit});
        cell.flash();
      } else {
        // The margins need a clear gap. Example: a snapshot at 100 and a found 100.01 give 100.01
        // versus 100.000, so no dew point is sought.
        if (snapshot->phaseState < 2 &&
            snapshot->pressure.value * 1.0001 < cell.pressure.value * 0.9999) {
          problems.acceptWarnings = false;
          cell.dewPointPressure();
        }
        secondDue = cell.phaseState == 0 && cell.liquid.phaseClass * cell.vapour.phaseClass > -2;
        pressureSet.insert(cell.pressure.value);
      }
    }
    const std::string& label = snapshot->feed.name;
    runAndCollect(label);
    // The second entry uses the clamped phase fractions swapped, under the same label, so the set
    // may reject it.
    if (secondDue) {
      const double L = clampedPhaseFraction(cell.liquid.fraction);
      const double V = clampedPhaseFraction(cell.vapour.fraction);
      cell.liquid.fraction = V;
      cell.vapour.fraction = L;
      runAndCollect(label);
    }
  }
  scope.report();

  completeTablePressures(pressureSet, largestSatPressure);
  const std::vector<double> pressureList(pressureSet.begin(), pressureSet.end());

  double rhoOs = 0, rhoGs = 0;
  fitSurfaceDensities(entries, rhoOs, rhoGs);
  // Only version 2 reports the fitted densities.
  if (units.version == 2) {
    const std::string unitText = units.densityUnit ? units.densityUnit->name() : "";
    botFile.writeLines({"Surface Oil Density, Optimized:\t" +
                            formatDensity(rhoOs, units.densityUnit) + "\t" + unitText,
                        "Surface Gas Density, Optimized:\t" +
                            formatDensity(rhoGs, units.densityUnit) + "\t" + unitText},
                       1, 1);
  }
  // Runs after the fit, on the gases in collection order; the count feeds the gas check.
  const int conflicts = markConflicts(gasList);
  writeBlackOilReportHeader(botFile, cell, oil.get(), gas.get(), units);
  // Cleared before the undersaturated states are computed; the restorer puts the saved value back.
  cell.INIT2 = 0;

  const BlackOilChecks checks = checkBlackOilDirections(entries, conflicts);
  for (const DynPtr<BO_Entry>& e : entries)
    e->addUndersaturatedStates(cell, pressureList, rhoOs, rhoGs);
  const std::vector<OutFile*>& files = botFile.members();
  // The first member file's name is the one offered as help, and it is empty when the set has no
  // files.
  addBlackOilCheckMessages(checks, collector->name, files.empty() ? "" : files.front()->name,
                           problems);
  scope.report();

  for (const DynPtr<BO_Entry>& e : entries) {
    writeBlackOilEntryRow(*e, botFile, cell, units);
    for (const BO_Props* s : reportedStates(*e, units.version))
      writeUndersaturatedRow(*s, botFile, units);
    e->reportProblems(writer, cell);
  }

  writer.all.flush();
  botFile.flush();
  botFile.requestBlankLines(1);

  // The hook receives pointers to locals, so they are valid only during the call.
  if (blackOilTableWriters) {
    BlackOilTable table{&data,  &scope, &entries,     &pressureList,
                        rhoOs, rhoGs, checks.oilOk, checks.gasOk};
    blackOilTableWriters(table);
  }
}
