// The segregation experiment's command, sub-keywords and reading, and the operations that turn a
// depth's state into a row of the result table and label the fluid zones.
#include "experiments/PVTzGSEG.h"

#include <algorithm>
#include <cfloat>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "eos/PVTCell.h"
#include "eos/TPzSet.h"
#include "experiments/ExpTable.h"
#include "experiments/ExptQuantities.h"
#include "fluid/Tank.h"
#include "input/Reader.h"
#include "report/DataColumn.h"
#include "workspace/Damping.h"
#include "workspace/EOSLab.h"

// Indexed by describePhases: 0 and 5 are single gas and oil, 1 and 4 two-phase states with no
// liquid or no vapour, and 2 and 3 two-phase states with vapour or liquid the larger fraction.
// labelZones treats 4 and 5 as oil.
const char* const PVTzGSEG::phaseLabels[6] = {"  Gas  ", "Gas-Oil", "Gas+Oil",
                                              "Oil+Gas", "Oil-Gas", "  Oil  "};

namespace {

// Walks the null-terminated record list by first name; a heading missing from it is a LogicError.
const AnyColHead& segregationHeading(const std::string& name) {
  for (const AnyColHead* const* h = segregationRecords(); *h; ++h)
    if ((*h)->firstName() == name) return **h;
  throw LogicError();
}

}  // namespace

const AnyColHead& PVTzGSEG::depthHeading() { return segregationHeading("Depth"); }
const AnyColHead& PVTzGSEG::fluidZoneHeading() { return segregationHeading("Fluid Zone"); }

PVTzGSEG::States::States(PVTCell& cell) : st(6, TPzSet(cell)) {}

PVTzGSEG::PVTzGSEG() = default;

PVTzGSEG::PVTzGSEG(EOSLab* commandOwner) : owner(commandOwner) {}

PVTzGSEG::~PVTzGSEG() = default;

KeywordRegistry<CmdKey>& PVTzGSEG::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> segregationKeywords;
  return segregationKeywords;
}

CmdKey* PVTzGSEG::findKeyword(const std::string& word) {
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return PVTzEXPA::findKeyword(word);
}

const HeadingDictionary* PVTzGSEG::getQuantityDictionary() { return &segregationDictionary(); }

const std::string& PVTzGSEG::getTitle() {
  static const std::string title = "Gravitational Segregation";
  return title;
}

// The owner is set before the base read, because sub-keywords read inside it (DAMP) use it. After
// the tables, each row's depth is the first set value among all Depth columns, in column order.
// Rows with none keep Quantity::unset, and depthList keeps the rows in input order.
void PVTzGSEG::read(Command& cmd, EOSLab* lab, Reader& r) {
  owner = lab;
  PVTzEXPA::read(cmd, lab, r);
  rejectTableWithoutDepth(r);
  data.addColumnFor(&fluidZoneHeading());
  std::vector<const DataColumn<double>*> depthColumns;
  for (long c = data.findColumn(&depthHeading()); c >= 0;
       c = data.findColumn(&depthHeading(), c + 1))
    if (const auto* column = dynamic_cast<const DataColumn<double>*>(data.column(c)))
      depthColumns.push_back(column);
  for (std::size_t row = 0; row < data.rowCount(); ++row) {
    double depth = Quantity::unset;
    for (const DataColumn<double>* column : depthColumns) {
      depth = column->valueAt(row);
      if (depth != Quantity::unset) break;
    }
    const auto r32 = static_cast<std::int32_t>(row);
    depthIndex.emplace(depth, r32);
    depthList.push_back(DepthEntry{depth, r32});
  }
}

// A table is refused only when its first word is a heading of group below 1 that is also not a
// keyword the workspace knows. Any other word, or a missing dictionary, returns at once.
void PVTzGSEG::rejectTableWithoutDepth(Reader& reader) {
  // The tables ended at the word last read, which waits to be read again; after an END that
  // closed the block there were none.
  const std::string word = reader.lastWord;
  if (keywordCompare(word, "END") == 0) return;
  const AnyColHead* heading = data.headings ? data.headings->find(word) : nullptr;
  if (!heading || heading->group >= 1 || knowsWord(word, owner)) return;
  std::string again;
  reader.readWord(again);  // so that the message points at it
  reader.reportProblemHere("A segregation table must begin with the DEPTH column.");
  // The rest of the table goes with it, up to a blank line, END or the next command, so that
  // its units and values are not taken for keywords one by one.
  reader.current().dropRestOfLine();
  // Each pass reads the first word of the next line. A blank line or the end of input stops the
  // loop. A known keyword or command is put back to be read normally, and any other line is
  // dropped whole.
  for (;;) {
    const LineBudget nextLineOnly(reader, 1);
    std::string first;
    if (reader.readWord(first) <= 0) return;
    if (knowsWord(first, owner)) {
      reader.unreadToken();
      return;
    }
    reader.current().dropRestOfLine();
  }
}

void PVTzGSEG::readGOC(Reader& reader) {
  contactGiven = 1;
  readMeasuredAndWeight(reader, measuredContactDepth, unitKindName[distanceKind], distanceUnits,
                        contactWeight);
}

void PVTzGSEG::readDamping(Reader& reader) {
  // A number typed after a variable replaces it, as in ELEV and GOC.
  if (::readDamping(reader, owner, *this, dampingFactor, dampingVariable) == 1)
    dampingVariable = -1;
}

// Segregation removes nothing, so the after-removal saturation values repeat the before-removal
// ones.
void PVTzGSEG::computeSaturationAfterRemoval(EOSLab*, ExptData& record, const ExptData&) {
  record.saturationPressure2 = record.saturationPressure1;
  record.dewPointPressure2 = record.dewPointPressure1;
  record.vaporPressure2 = record.vaporPressure1;
  record.convergencePressure2 = record.convergencePressure1;
  record.saturationTemperature2 = record.saturationTemperature1;
  record.bubblePointTemperature2 = record.bubblePointTemperature1;
  record.vaporTemperature2 = record.vaporTemperature1;
  record.convergenceTemperature2 = record.convergenceTemperature1;
}

// With a volume basis, the moles filling the reference volume are PV over (v·zV + l·zL)·R·T, with
// phase fractions clamped to [0, 1]. A single phase uses the overall z-factor for both terms. For
// example, v 0.3, l 0.7, zV 0.9 and zL 0.4 give a mixed z of 0.55. The removed amounts are always
// zeroed and the result is always 0.
int PVTzGSEG::computeBasisAmount(PVTCell& cell, ExptData& record) {
  if (basisKind == 2) {
    const double v = std::clamp(cell.vapour.fraction, 0.0, 1.0);
    const double l = std::clamp(cell.liquid.fraction, 0.0, 1.0);
    const bool split = cell.phaseState >= 2;
    const double zV = split ? cell.vapour.zFactor : cell.overall.zFactor;
    const double zL = split ? cell.liquid.zFactor : cell.overall.zFactor;
    record.moles1 = cell.pressure.value * referenceVolume /
                    ((v * zV + l * zL) * gasConstant * cell.temperature.value);
  } else if (basisKind == 1) {
    record.moles1 = referenceMass / cell.feed->totalMass;
  } else {
    record.moles1 = referenceMoles;
  }
  record.removedMoles = 0;
  record.removedMass = 0;
  return 0;
}

void PVTzGSEG::describePhases(const TPzSet& state, std::string& label) {
  const double L = state.liquid.fraction, V = state.vapour.fraction;
  if (state.phaseState < 2)
    label = phaseLabels[V > 0.5 ? 0 : 5];
  else if (L == 0)
    label = phaseLabels[1];
  else if (V == 0)
    label = phaseLabels[4];
  else
    label = phaseLabels[V > 0.5 ? 2 : 3];
}

// A measured row (stage 1 or more) is found by its input row, stage − 1, and its position k in
// list order gives the table row to overwrite. A calculated depth (stage below 1) is inserted
// before the second entry of the first adjacent pair that brackets it. A depth equal to an end of
// the pair counts only in the direction given by s. For example, with 100 then 200 on a downward
// sweep, a depth of 150 or 100 goes to position 1. A depth bracketed by no pair is not stored.
void PVTzGSEG::storeStageRow(const ExptData& record, DepthList& list, ExpTable& table,
                             std::vector<double>& rowWeights, bool upwardSweep) {
  if (list.empty()) return;
  if (record.stage >= 1) {
    std::size_t k = 0;
    for (const DepthEntry& e : list) {
      if (e.row == record.stage - 1) {
        table.setRow(record, k);
        rowWeights[k] = record.stageWeight;
        return;
      }
      ++k;
    }
    return;
  }
  const double d = record.depth;
  std::size_t position = 1;
  for (auto second = std::next(list.begin()); second != list.end(); ++second, ++position) {
    const double d1 = std::prev(second)->depth, d2 = second->depth;
    const double s = upwardSweep ? d1 - d2 : d2 - d1;
    if ((d > std::min(d1, d2) && d < std::max(d1, d2)) || (d == d1 && s > 0) ||
        (d == d2 && s < 0)) {
      // Once: in a table not ordered by depth, other pairs may bracket the same depth.
      table.insertRowFrom(record, position);
      rowWeights.insert(rowWeights.begin() + static_cast<std::ptrdiff_t>(position),
                        record.stageWeight);
      list.insert(second, DepthEntry{d, record.stage});
      return;
    }
  }
}

// Rows are first numbered in list order, which matches the table's row order, and then walked from
// shallowest to deepest. The first oil label fixes d0. Below d0, the first label containing "Gas"
// starts relabelling, and that entry and every deeper one are changed. Oil becomes Tar before Gas
// becomes Oil, so "Gas+Oil" turns into "Oil+Tar" rather than "Tar+Tar".
void PVTzGSEG::labelZones(DepthList& list, ExpTable& table) {
  if (list.empty()) return;
  std::int32_t row = 0;
  for (DepthEntry& e : list) e.row = row++;
  const std::size_t n = list.size();
  list.sort([](const DepthEntry& a, const DepthEntry& b) { return a.depth < b.depth; });
  auto& zones = dynamic_cast<DataColumn<std::string>&>(*table.columnFor(&fluidZoneHeading()));
  bool oilMet = false, relabel = false;
  double d0 = 0;
  for (const DepthEntry& e : list) {
    const auto r = static_cast<std::size_t>(e.row);
    std::string label = zones.valueAt(r);
    if (!oilMet) {
      if (label == phaseLabels[5] || label == phaseLabels[4]) {
        oilMet = true;
        d0 = e.depth;
      }
      continue;
    }
    if (e.depth == d0) continue;
    relabel = relabel || label.find("Gas") != std::string::npos;
    if (!relabel) continue;
    if (const auto oil = label.find("Oil"); oil != std::string::npos) label.replace(oil, 3, "Tar");
    if (const auto gas = label.find("Gas"); gas != std::string::npos) label.replace(gas, 3, "Oil");
    zones.setValue(label, r);
    // The zone column holds a second copy of every depth n rows further on, and both copies get
    // the new label.
    zones.setValue(label, r + n);
  }
}

// ---- Commands ----------------------------------------------------------------------------------

namespace {

struct GSEG_Data {
  DynPtr<PVTzGSEG> experiment;
};
struct ExpGOC_Data {};
struct GS_Damp_Data {};

}  // namespace

template <>
void UserCmd<PVTzGSEG, ExpGOC_Data>::readArguments(Reader& reader, std::string&) {
  owner->readGOC(reader);
}
template <>
void UserCmd<PVTzGSEG, GS_Damp_Data>::readArguments(Reader& reader, std::string&) {
  owner->readDamping(reader);
}

template <>
class UserCmd<EOSLab, GSEG_Data> : public Command {
public:
  UserCmd(Reader& reader, const std::string& word, EOSLab* commandOwner, const GSEG_Data& defaults)
      : Command(reader, word), data(defaults), owner(commandOwner) {}
  void readArguments(Reader& reader, std::string&) override {
    // Each reading of the command makes a new experiment bound to the workspace; reset and execute
    // forward to that experiment.
    data.experiment = DynPtr<PVTzGSEG>(new PVTzGSEG(owner));
    data.experiment->read(*this, owner, reader);
  }
  void reset(Writer& writer) override { data.experiment->reset(*this, owner, writer); }
  void execute(Writer& writer) override { data.experiment->run(*this, owner, writer); }
  // The command has no keywords of its own; the experiment's block reading finds its sub-keywords.
  CmdKey* findKeyword(const std::string&) override { return nullptr; }
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry() {
    static KeywordRegistry<CmdKey> none;
    return none;
  }
  GSEG_Data data;
  EOSLab* owner;
};

namespace {

UserKey<PVTzGSEG, ExpGOC_Data> contactKey({"GOC"});
UserKey<PVTzGSEG, GS_Damp_Data> dampingKey({"DAMP&"});
UserKey<EOSLab, GSEG_Data> segregationKey({"SEG", "SEGR&", "GRA&", "GSEG&"});

}  // namespace
