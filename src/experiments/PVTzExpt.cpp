/*
 * Builds the per-component and per-lump columns of the experiment tables from a fixed set of
 * column families, and keeps the class-wide state that lets each run register again exactly the
 * columns its experiment made while it was read. Reading rebuilds the working dictionary only when
 * the dictionary or the characterisation in force has changed. It then adds columns for any lumps
 * that still lack them and records which range of componentColumns it added. Reset rewinds the
 * column cursor, and each run in input order takes its own range from the cursor, so runs must
 * follow reading order. The "ID" sub-keyword is also defined here.
 */
#include "experiments/PVTzExpt.h"

#include <cfloat>

#include "base/Messages.h"
#include "base/Units.h"
#include "experiments/ExptCompCol.h"
#include "experiments/ExptQuantities.h"
#include "fluid/Charzation.h"
#include "input/Reader.h"
#include "workspace/EOSLab.h"

namespace {

// One family of per-component columns: names with "?" for the component or lump, the vector of
// the stage record it addresses, its units and limits.
struct ColumnTemplate {
  const char* names[3];  // long name, short heading, keyword
  ExptCompCol::Member member;
  const UnitList* units;
  // Only the fraction families have an upper limit of 1; K-values and molecular weights carry
  // -DBL_MAX here.
  double upper;  // the lower limit is 0
};

// The first entryTemplateCount templates are made per component and per lump, the others per
// lump only.
constexpr int entryTemplateCount = 11;
constexpr int templateCount = 16;

const ColumnTemplate& columnTemplate(int t) {
  using D = ExptData;
  constexpr double none = -DBL_MAX;
  // "Z-?" and "Z1-?" address the same vector, as do the ZWT and MW pairs, so either heading fills
  // the before-removal values.
  static const ColumnTemplate templates[templateCount] = {
      {{"Equilibrium ? K-Value", "? K-Value", "K-?"}, &D::kValues, nullptr, none},
      {{"Overall ? Mole Fraction", "? z", "Z-?"}, &D::moleFractions1, &fractionUnits, 1.0},
      {{"Overall ? Mole Fraction, Before Removal", "? z 1", "Z1-?"}, &D::moleFractions1,
       &fractionUnits, 1.0},
      {{"Overall ? Mole Fraction, After Removal", "? z 2", "Z2-?"}, &D::moleFractions2,
       &fractionUnits, 1.0},
      {{"Liquid ? Mole Fraction", "? x", "X-?"}, &D::liquidMoleFractions, &fractionUnits, 1.0},
      {{"Gas ? Mole Fraction", "? y", "Y-?"}, &D::gasMoleFractions, &fractionUnits, 1.0},
      {{"Overall ? Mass Fraction", "? zwt", "ZWT-?"}, &D::massFractions1, &fractionUnits, 1.0},
      {{"Overall ? Mass Fraction, Before Removal", "? zwt 1", "ZWT1-?"}, &D::massFractions1,
       &fractionUnits, 1.0},
      {{"Overall ? Mass Fraction, After Removal", "? zwt 2", "ZWT2-?"}, &D::massFractions2,
       &fractionUnits, 1.0},
      {{"Liquid ? Mass Fraction", "? xwt", "XWT-?"}, &D::liquidMassFractions, &fractionUnits,
       1.0},
      {{"Gas ? Mass Fraction", "? ywt", "YWT-?"}, &D::gasMassFractions, &fractionUnits, 1.0},
      {{"Overall ? MW", "? MW", "MW-?"}, &D::lumpMolecularWeights1, nullptr, none},
      {{"Overall ? MW, Before Removal", "? MW 1", "MW1-?"}, &D::lumpMolecularWeights1, nullptr,
       none},
      {{"Overall ? MW, After Removal", "? MW 2", "MW2-?"}, &D::lumpMolecularWeights2, nullptr,
       none},
      {{"Liquid ? MW", "Liq ? MW", "LMW-?"}, &D::liquidLumpMolecularWeights, nullptr, none},
      {{"Gas ? MW", "Gas ? MW", "GMW-?"}, &D::gasLumpMolecularWeights, nullptr, none},
  };
  return templates[t];
}

// One column per template in the half-open range [fromTemplate, toTemplate), all at the same entry
// index.
void makeColumns(int entry, const char* name, const char* keywordName, int fromTemplate,
                 int toTemplate) {
  for (int t = fromTemplate; t < toTemplate; ++t) {
    const ColumnTemplate& family = columnTemplate(t);
    ExptCompCol::make(entry, name, keywordName, family.names, family.member, family.units, 0.0,
                      family.upper);
  }
}

// Zero without a characterisation, so empty records and lump loops need no separate null check.
int lumpCount(const Charzation* c) { return c ? static_cast<int>(c->lumps.size()) : 0; }

}  // namespace

PVTzExpt::ClassState& PVTzExpt::shared() {
  static ClassState state;
  return state;
}

// Component-keyed vectors hold components then lumps. For example, 10 components and 2 lumps give
// ExptData(2, 12).
ExptData PVTzExpt::emptyRecord() {
  const Charzation* c = shared().cachedCharacterization;
  const int lumps = lumpCount(c);
  return ExptData(lumps, c ? c->count + lumps : 0);
}

KeywordRegistry<CmdKey>& PVTzExpt::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> experimentKeywords;
  return experimentKeywords;
}

PVTzExpt::PVTzExpt() : data(&shared().workingDictionary, true) {}

PVTzExpt::~PVTzExpt() = default;

CmdKey* PVTzExpt::findKeyword(const std::string& word) {
  return ensureKeywordRegistry().find(word);
}

const HeadingDictionary* PVTzExpt::getQuantityDictionary() { return &expansionDictionary(); }

int PVTzExpt::addComponentColumns() {
  const Charzation* c = shared().cachedCharacterization;
  if (!c) return 0;
  const int n = c->count;
  for (int i = 0; i < n; ++i) {
    const UserWord& name = c->components[static_cast<std::size_t>(i)].name;
    makeColumns(i, name.name().c_str(), name.matchForm().c_str(), 0, entryTemplateCount);
  }
  return n;
}

void PVTzExpt::addLumpColumns() {
  ClassState& state = shared();
  const Charzation* c = state.cachedCharacterization;
  const int lumps = lumpCount(c);
  // Starting from coveredLumpCount means lumps added to the characterisation since the last read
  // get columns once, and existing ones are not duplicated.
  for (int j = state.coveredLumpCount; j < lumps; ++j) {
    const char* name = c->lumps[static_cast<std::size_t>(j)]->name.c_str();
    // A lump's entry columns sit after every component, at count + j. Its molecular-weight columns
    // use j, because those vectors hold lumps only.
    makeColumns(c->count + j, name, name, 0, entryTemplateCount);
    makeColumns(j, name, name, entryTemplateCount, templateCount);
  }
  state.coveredLumpCount = lumps;
}

void PVTzExpt::read(Command&, EOSLab* owner, Reader& r) {
  ClassState& state = shared();
  ++state.experimentCount;
  const std::size_t before = state.componentColumns.size();
  const Charzation* c = owner ? owner->setCurrentCharacterization(nullptr) : nullptr;
  const HeadingDictionary* d = getQuantityDictionary();
  // A changed dictionary or characterisation invalidates the cached columns. Components get fresh
  // columns here, and the coverage count drops to 0 so that every lump gets columns below.
  if (state.cachedDictionary != d || state.cachedCharacterization != c) {
    state.cachedDictionary = d;
    // The per-component columns of earlier experiments are dropped with the old spellings.
    if (d != &state.workingDictionary) state.workingDictionary = *d;
    state.cachedCharacterization = c;
    addComponentColumns();
    state.coveredLumpCount = 0;
  }
  addLumpColumns();
  // The size difference gives this experiment's own range, which run later checks and registers
  // again.
  firstAddedColumn = before;
  addedColumnCount = static_cast<int>(state.componentColumns.size() - before);

  std::string word;
  const int result = readBlock(r, word, true);
  // A negative result or a closing END means the block had no tables after its sub-keywords.
  if (result >= 0 && keywordCompare(word, "END") != 0) {
    // The word that ended the last table goes back to the reader, so the "END" closing it is
    // read again: by the next table read, which then stops, and by the enclosing reader.
    int tables = 0;
    do {
      tables = data.read(r);
      r.unreadToken();
    } while (tables > 0);
  }
  data.addColumnFor(&ExptQuantities::stage());
}

// The columns themselves are kept; only numbering, the cached characterisation and the cursor
// restart for the next evaluation.
void PVTzExpt::reset(Command&, EOSLab*, Writer&) {
  ClassState& state = shared();
  state.experimentCount = 0;
  state.cachedCharacterization = nullptr;
  state.componentColumnCursor = 0;
}

void PVTzExpt::run(Command&, EOSLab* owner, Writer&) {
  ClassState& state = shared();
  ++state.experimentCount;
  const Charzation* c = owner ? owner->setCurrentCharacterization(nullptr) : nullptr;
  const HeadingDictionary* d = getQuantityDictionary();
  if (state.cachedDictionary != d || state.cachedCharacterization != c) {
    state.cachedDictionary = d;
    if (d != &state.workingDictionary) state.workingDictionary = *d;
  }
  const std::size_t count = static_cast<std::size_t>(addedColumnCount);
  // For example, if experiment 1 added 5 columns at 0 and experiment 2 added 3 at 5, experiment 2
  // may run only when the cursor stands at 5 after experiment 1's run.
  if (state.componentColumnCursor != firstAddedColumn ||
      firstAddedColumn + count > state.componentColumns.size())
    throw LogicError("experiment " + std::to_string(state.experimentCount) +
                     " runs out of the order in which the experiments were read");
  for (std::size_t i = 0; i < count; ++i)
    state.workingDictionary.add(state.componentColumns[state.componentColumnCursor++].get(), 3,
                                false);
  state.cachedCharacterization = c;
  // Every lump is now covered, so a later read with the same characterisation adds no lump
  // columns.
  state.coveredLumpCount = lumpCount(c);
}

// ---- "ID" --------------------------------------------------------------------------------------

template <>
void UserCmd<PVTzExpt, Expt_ID_Data>::readArguments(Reader& reader, std::string&) {
  // The identifier is taken from the rest of the ID's own line only.
  const LineBudget thisLineOnly(reader, 0);
  std::string text;
  // Without a string on that line, any earlier id is kept.
  if (reader.readString(text) > 0) owner->id = text;
}

namespace {

UserKey<PVTzExpt, Expt_ID_Data> idKey({"ID"});

}  // namespace
