// The expansion experiment's commands, sub-keywords and stored-fluid names, and the depletion
// experiments' titles and removal rules.
#include "experiments/PVTzEXPA.h"

#include <cstdio>
#include <vector>

#include "base/Messages.h"
#include "base/PtrTo.h"
#include "base/Writer.h"
#include "eos/BoundarySearch.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "input/Reader.h"
#include "surface/Collector.h"
#include "surface/CollectorCommands.h"
#include "workspace/EOSLab.h"
#include "workspace/ProblemScope.h"

// The entries at 1, 2 and 3 name the kinds that the SATP, BUBP and DEWP commands pass to
// setSaturation.
const char* const PVTzEXPA::stateKindNames[6] = {"Meaningless", "Saturation", "Bubble Point",
                                                 "Dew Point",   "Critical",   "Pseudo-Vapor"};

// The default basis is one mole converted to internal units. When no unit is named "mol", the unit
// is left null and the value falls back to the fixed 1e-3.
PVTzEXPA::PVTzEXPA() {
  basis.unit = unitNamed("mol");
  basis.value = basis.unit ? basis.unit->toInternal(1.0) : 1e-3;
}

PVTzEXPA::~PVTzEXPA() = default;

// A function-local static, built on first use and shared by every expansion experiment.
KeywordRegistry<CmdKey>& PVTzEXPA::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> expansionKeywords;
  return expansionKeywords;
}

// This class's own keywords are searched first, so one of them hides a base keyword of the same
// spelling.
CmdKey* PVTzEXPA::findKeyword(const std::string& word) {
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return PVTzExpt::findKeyword(word);
}

const std::string& PVTzEXPA::getTitle() {
  static const std::string title = "Expansion Without Fluid Removal";
  return title;
}

// Names a stored fluid may not take: storeFluid reports them as errors, and storeStageFluid skips
// them.
const PVTzEXPA::NameSet& PVTzEXPA::reservedNames() {
  static const NameSet names{"TANK&", "MOLE&", "MASS&", "TMOLE&", "TMASS&", "EQL&",
                             "EQV&",  "NFL&",  "NFV&",  "FEED",   "INJ&"};
  return names;
}

namespace {

// The six stored-fluid names of a row, with the kind each receives and whether a collector may
// take it.
struct StoredName {
  // A member pointer to the record's name column, so one loop can serve all six names.
  std::string ExptData::*field;
  bool collectorAllowed;
};
// Feed names always become mixtures; the four phase names may name a collector instead.
constexpr StoredName storedNames[] = {
    {&ExptData::feedName1, false},   {&ExptData::feedName2, false},
    {&ExptData::liquidName, true},   {&ExptData::vaporName, true},
    {&ExptData::nfLiquidName, true}, {&ExptData::nfVaporName, true},
};

}  // namespace

void PVTzEXPA::setBasis(Reader& reader) {
  static const std::string kinds[] = {"mole", "mass", "volume"};
  static const UnitList* const lists[] = {&moleUnits, &massUnits, &volumeUnits};
  Quantity q;
  bool refused = false;
  // kind is the index into kinds (0 mole, 1 mass, 2 volume) and is negative when no quantity was
  // read. In that case the earlier basis and basisKind stay as they were.
  const int kind = readQuantity(q, reader, kinds, lists, 3, 0, &refused);
  if (kind >= 0) {
    basisKind = kind;
    basis = q;
  }
  // A value beyond the input range has had its error, which names it as typed.
  if (basis.value > 0 || refused) return;
  // Reached for a zero or negative basis, including one kept from earlier. The box names the
  // basis, gives the input location lines and states the rule.
  std::vector<std::string> lines{"Illegal experiment basis (" + boundary::shownWithUnit(basis) +
                                 ")."};
  std::string location[3];
  const int n = reader.describeLocation(location, 2, true, "Problem detected");
  lines.insert(lines.end(), location, location + n);
  lines.push_back("Basis amount must be positive.");
  reader.writeError(lines, Writer::boxWidth);
}

bool PVTzEXPA::isWeightWord(const std::string& word) {
  return keywordCompare(word, "WT") == 0 || keywordCompare(word, "WGT") == 0 ||
         keywordCompare(word, "WGH&") == 0 || keywordCompare(word, "WEIG&") == 0;
}

void PVTzEXPA::readMeasuredAndWeight(Reader& reader, Quantity& measured,
                                     const std::string& kindName, const UnitList& units,
                                     double& weight,
                                     const std::function<bool(const std::string&)>& otherWord) {
  Quantity q;
  // A set quantity replaces the measurement. A bare unit changes only the unit and keeps the
  // earlier value.
  if (readQuantity(q, reader, kindName, units) >= 0) {
    if (q.isSet())
      measured = q;
    else
      measured.unit = q.unit;
  }
  // Bounded by the words of the line: each pass consumes at least one.
  for (int words = 0; words < 10000; ++words) {
    // For each word: a weight word takes the real after it as the weight, and otherwise otherWord
    // may consume the word. A word that neither accepts is put back for the caller and ends the
    // reading, as does running out of words.
    std::string word;
    if (reader.readWord(word) < 1) return;
    if (isWeightWord(word)) {
      reader.readReal(weight, -DBL_MAX, DBL_MAX);
    } else if (!otherWord || !otherWord(word)) {
      reader.unreadToken();
      return;
    }
  }
}

void PVTzEXPA::setSaturation(Reader& reader, int kind) {
  saturationKind = kind;
  // Held until the call returns, so every read below, the GUESS callback included, runs under it.
  const LineBudget thisLineOnly(reader, 0);
  const std::string pressureKindName = unitKindName[pressureKind];
  readMeasuredAndWeight(reader, measuredSaturationPressure, pressureKindName, pressureUnits,
                        saturationWeight, [&](const std::string& word) {
                          // GUESS is consumed even when no pressure follows it. Only a pressure
                          // that is actually read becomes guessPressure.
                          if (keywordCompare(word, "GUESS") != 0) return false;
                          Quantity guess;
                          if (readQuantity(guess, reader, pressureKindName, pressureUnits) >= 0)
                            guessPressure = guess;
                          return true;
                        });
}

void PVTzEXPA::read(Command& cmd, EOSLab* owner, Reader& r) {
  // The base read runs first, and data is consulted only after it.
  PVTzExpt::read(cmd, owner, r);
  ClassState& state = shared();
  ProblemScope scope(cmd, *owner, r, "Experiment", "experiment", state.experimentCount, 0);

  // record is refilled from blank for each row, so a column missing from a row keeps blank's
  // value. columnIndex only marks which name columns exist.
  ExptData record = emptyRecord(), columnIndex = emptyRecord(), blank = emptyRecord();
  data.indexColumns(columnIndex);

  bool anyName = false, anyPhaseName = false;
  // anyName means some name column exists. anyPhaseName means one of the four columns that may
  // name a collector exists.
  for (const StoredName& s : storedNames)
    if (!(columnIndex.*s.field).empty()) {
      anyName = true;
      anyPhaseName = anyPhaseName || s.collectorAllowed;
    }
  if (anyName) {
    data.clearRecord(blank);
    ErrorList& problems = owner->problemMessages;
    for (std::size_t row = 0; row < data.rowCount(); ++row) {
      record = blank;
      data.getRow(row, record);
      // A collector fixes its characterisation from the cell: without one there is nothing to
      // fix it to, and the run cannot go on.
      if (anyPhaseName)
        for (const StoredName& s : storedNames)
          if (s.collectorAllowed && owner->findCollector(record.*s.field))
            requireCollectableFluid(r, *owner, cmd.keyword);
      // Created fresh for each row, so duplicates are caught only within one row, and the same
      // name in two rows is not an error here. Stages are numbered from 1.
      NameSet rowNames;
      for (const StoredName& s : storedNames)
        storeFluid(static_cast<int>(row) + 1, record.*s.field, owner, reservedNames(), rowNames,
                   problems, s.collectorAllowed);
    }
  }
  // Every row's problems are reported together under one heading, then cleared so the next command
  // starts with an empty list.
  owner->problemMessages.flush(r, scope.name, cmd.originText("Problem for ", "."),
                               formatInputCheckHeading);
  owner->problemMessages.clear();
}

void PVTzEXPA::storeFluid(int stage, const std::string& name, EOSLab* owner,
                          const NameSet& reserved, NameSet& rowNames, ErrorList& problems,
                          bool collectorAllowed) {
  // An empty name means that column is blank in this row.
  if (name.empty()) return;
  if (collectorAllowed)
    if (Collector* collector = owner->findCollector(name)) {
      collector->checkCharacterization(*owner->cell);
      return;
    }
  const std::string where = " for storing a fluid at stage " + std::to_string(stage);
  if (reserved.count(name)) {
    // Declared, a reserved name would be filled at run time: FEED with the cell's own feed.
    problems.addError("Illegal mixture name \"" + name + "\"" + where);
    return;
  }
  // Example: a row that names X as both liquid and vapour defines X once and reports the second
  // use as a duplicate.
  if (rowNames.insert(name).second)
    owner->defineMixture(name);
  else
    problems.addError("Duplicate mixture name \"" + name + "\"" + where);
}

void PVTzEXPA::storeStageFluid(int stage, const std::string& name, Tank& fluid, EOSLab* owner,
                               int kind) {
  // Empty and reserved names are skipped without a message.
  if (name.empty() || reservedNames().count(name)) return;
  // A stage of one phase has no phase apart to hand on under the names of the negative-flash
  // phases: it hands on its whole fluid there too, as its table shows the phase that is not
  // there with the values of the one that is.
  PVTCell& cell = *owner->cell;
  const bool incipient = kind == Collector::nfl || kind == Collector::nfv;
  // A phaseState of at most 1 counts as one phase. NFL is then stored as EQL and NFV as EQV, and a
  // mixture receives the whole tank of that phase.
  const bool whole = incipient && cell.phaseState <= 1;
  const int storeKind = whole ? (kind == Collector::nfl ? Collector::eql : Collector::eqv) : kind;
  // Only the four kinds from eql through nfv may go to a collector.
  if (kind >= Collector::eql && kind <= Collector::nfv)
    if (Collector* collector = owner->findCollector(name)) {
      // The suffix pairs the original kind's name with three-digit counters. For kind NFL in
      // experiment 7 at stage 3, that kind's type name is followed by _Expt_007_Stg_003, even when
      // the stored kind has become EQL.
      char numbers[48];
      std::snprintf(numbers, sizeof numbers, "_Expt_%03d_Stg_%03d", shared().experimentCount,
                    stage);
      collector->store(cell, storeKind,
                       Collector::collectionTypeNames[kind] + std::string(numbers));
      return;
    }
  // Otherwise the named mixture is defined and overwritten with the stage fluid or, for a
  // single-phase stage, with the whole phase.
  PtrTo<Tank> mixture = owner->defineMixture(name);
  *mixture = whole ? (kind == Collector::nfl ? *cell.eql : *cell.eqv) : fluid;
}

// The expansion removes nothing and keeps both phases whole; the depletion classes override this.
void PVTzEXPA::computeRemovalFractions(const ExptData&) {
  liquidRemoved = 0;
  gasRemoved = 0;
  liquidKept = 1;
  gasKept = 1;
}

// ---- Depletion experiments -----------------------------------------------------------------

void keepGasForm(PVTzEXPA& e, double L, double G, double S) {
  // Gas is the removed phase. L, G and S are the liquid, gas and reference amounts, and the kept
  // fractions fill S with liquid first. L=30, G=100, S=80 keeps all the liquid and half the gas.
  // L=100, S=80 keeps 0.8 of the liquid and no gas.
  e.liquidRemoved = 0;
  e.gasRemoved = 1;
  e.liquidKept = 1;
  e.gasKept = 0;
  if (L > S)
    e.liquidKept = S / L;
  else
    e.gasKept = S - L >= G ? 1 : (S - L) / G;
}

void keepLiquidForm(PVTzEXPA& e, double L, double G, double S) {
  // The mirror of keepGasForm, with gas filling S first. G=30, L=100, S=80 keeps all the gas and
  // half the liquid. G=100, S=80 keeps 0.8 of the gas and no liquid.
  e.liquidRemoved = 1;
  e.gasRemoved = 0;
  e.gasKept = 1;
  if (G > S) {
    e.gasKept = S / G;
    e.liquidKept = 0;
  } else {
    e.liquidKept = S - G >= L ? 1 : (S - G) / L;
  }
}

// Gives each depletion class a defaulted destructor and a getTitle that returns its fixed title,
// built once.
#define MARLOVENT_DEPLETION_TITLE(Class, text)       \
  Class::~Class() = default;                         \
  const std::string& Class::getTitle() {             \
    static const std::string title = text;           \
    return title;                                    \
  }
MARLOVENT_DEPLETION_TITLE(PVTzDFLG, "Differential Liberation of Gas")
MARLOVENT_DEPLETION_TITLE(PVTzDFLL, "Differential Liberation of Liquid")
MARLOVENT_DEPLETION_TITLE(PVTzCVDG, "Constant Volume Depletion of Gas")
MARLOVENT_DEPLETION_TITLE(PVTzCVDL, "Constant Volume Depletion of Liquid")
MARLOVENT_DEPLETION_TITLE(PVTzCMDG, "Constant Molar Depletion of Gas")
MARLOVENT_DEPLETION_TITLE(PVTzCMDL, "Constant Molar Depletion of Liquid")
MARLOVENT_DEPLETION_TITLE(PVTzCWDG, "Constant Mass Depletion of Gas")
MARLOVENT_DEPLETION_TITLE(PVTzCWDL, "Constant Mass Depletion of Liquid")
#undef MARLOVENT_DEPLETION_TITLE

void PVTzDFLG::computeRemovalFractions(const ExptData&) {
  // Differential liberation of gas takes all the gas at each stage and keeps all the liquid;
  // PVTzDFLL below is its mirror.
  liquidRemoved = 0;
  gasRemoved = 1;
  liquidKept = 1;
  gasKept = 0;
}

void PVTzDFLL::computeRemovalFractions(const ExptData&) {
  liquidRemoved = 1;
  gasRemoved = 0;
  liquidKept = 0;
  gasKept = 1;
}

void PVTzCVDG::computeRemovalFractions(const ExptData& r) {
  // Constant volume depletion measures the row's liquid and gas volumes against referenceVolume.
  // The CMD and CWD classes below do the same with moles and with mass.
  keepGasForm(*this, r.liquidVolume1, r.gasVolume1, referenceVolume);
}
void PVTzCVDL::computeRemovalFractions(const ExptData& r) {
  keepLiquidForm(*this, r.liquidVolume1, r.gasVolume1, referenceVolume);
}
void PVTzCMDG::computeRemovalFractions(const ExptData& r) {
  keepGasForm(*this, r.liquidMoles1, r.gasMoles1, referenceMoles);
}
void PVTzCMDL::computeRemovalFractions(const ExptData& r) {
  keepLiquidForm(*this, r.liquidMoles1, r.gasMoles1, referenceMoles);
}
void PVTzCWDG::computeRemovalFractions(const ExptData& r) {
  keepGasForm(*this, r.liquidMass1, r.gasMass1, referenceMass);
}
void PVTzCWDL::computeRemovalFractions(const ExptData& r) {
  keepLiquidForm(*this, r.liquidMass1, r.gasMass1, referenceMass);
}

// ---- Commands ----------------------------------------------------------------------------------

namespace {

// Empty tag types: each selects one UserCmd specialisation below and carries no data.
struct ExpSatP_Data {};
struct ExpBubP_Data {};
struct ExpDewP_Data {};
struct ExpBasis_Data {};

template <class Experiment>
struct Experiment_Data {
  DynPtr<PVTzEXPA> experiment;
};

}  // namespace

template <>
void UserCmd<PVTzEXPA, ExpSatP_Data>::readArguments(Reader& reader, std::string&) {
  owner->setSaturation(reader, 1);
}
template <>
void UserCmd<PVTzEXPA, ExpBubP_Data>::readArguments(Reader& reader, std::string&) {
  owner->setSaturation(reader, 2);
}
template <>
void UserCmd<PVTzEXPA, ExpDewP_Data>::readArguments(Reader& reader, std::string&) {
  owner->setSaturation(reader, 3);
}
template <>
void UserCmd<PVTzEXPA, ExpBasis_Data>::readArguments(Reader& reader, std::string&) {
  owner->setBasis(reader);
}

// Every experiment command holds its experiment for the whole run, resets it before every
// evaluation and runs it in its place.
template <class Experiment>
class UserCmd<EOSLab, Experiment_Data<Experiment>> : public Command {
public:
  UserCmd(Reader& reader, const std::string& word, EOSLab* commandOwner,
          const Experiment_Data<Experiment>& defaults)
      : Command(reader, word), data(defaults), owner(commandOwner) {}
  void readArguments(Reader& reader, std::string&) override {
    // Each read creates a new experiment of the command's class, which replaces any experiment
    // held earlier.
    data.experiment = DynPtr<PVTzEXPA>(new Experiment());
    data.experiment->read(*this, owner, reader);
  }
  void reset(Writer& writer) override { data.experiment->reset(*this, owner, writer); }
  void execute(Writer& writer) override { data.experiment->run(*this, owner, writer); }
  // Offers no sub-keywords at this level; the experiment reads its own words in read.
  CmdKey* findKeyword(const std::string&) override { return nullptr; }
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry() {
    static KeywordRegistry<CmdKey> none;
    return none;
  }
  Experiment_Data<Experiment> data;
  EOSLab* owner;
};

namespace {

// Namespace-scope objects built before main. Each lists the spellings of one command and carries
// its tag type.
UserKey<PVTzEXPA, ExpSatP_Data> satpKey({"SATP&", "PSAT&"});
UserKey<PVTzEXPA, ExpBubP_Data> bubpKey({"BUBP&", "PBUB&"});
UserKey<PVTzEXPA, ExpDewP_Data> dewpKey({"DEWP&", "PDEW&"});
UserKey<PVTzEXPA, ExpBasis_Data> basisKey({"BAS&"});

// EXP, CCE and SWEL all create a plain expansion. The gas forms of depletion take the bare
// spellings DL, CVD, CMD and CWD, and the liquid forms take an L or O suffix.
UserKey<EOSLab, Experiment_Data<PVTzEXPA>> expansionKey({"EXP&", "CCE&", "SWEL&"});
UserKey<EOSLab, Experiment_Data<PVTzDFLG>> dflgKey({"DL", "DLG&", "DLE", "DLEG&", "DFL", "DFLG&"});
UserKey<EOSLab, Experiment_Data<PVTzDFLL>> dfllKey({"DLL&", "DLO&", "DLEL&", "DLEO&", "DFLL&",
                                                    "DFLO&"});
UserKey<EOSLab, Experiment_Data<PVTzCVDG>> cvdgKey({"CVD", "CVDG&"});
UserKey<EOSLab, Experiment_Data<PVTzCVDL>> cvdlKey({"CVDL&", "CVDO&"});
UserKey<EOSLab, Experiment_Data<PVTzCMDG>> cmdgKey({"CMD", "CMDG&"});
UserKey<EOSLab, Experiment_Data<PVTzCMDL>> cmdlKey({"CMDL&", "CMDO&"});
UserKey<EOSLab, Experiment_Data<PVTzCWDG>> cwdgKey({"CWD", "CWDG&"});
UserKey<EOSLab, Experiment_Data<PVTzCWDL>> cwdlKey({"CWDL&", "CWDO&"});

}  // namespace
