/*
 * Stores a characterisation's component records in an array of capacity slots, of which the first
 * count are in use. An optional capacity x capacity BIP matrix is built on first use and grown
 * together with that array. Components are looked up by keyword comparison, and lumps are replaced
 * by name or appended. prepare validates the components once and replays the stored problems on
 * later calls. temperatureParms keeps the equation's records in a most-recently-used list of at
 * most cacheLimit entries.
 */
#include "fluid/Charzation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Messages.h"
#include "eos/EOS.h"
#include "fluid/ComponentHeadings.h"
#include "fluid/FluidConstants.h"
#include "input/Keyword.h"

namespace {

using fluid::unset;

constexpr int lumpReserve = 3;

// A capacity x capacity block of unset doubles with its row pointers.
struct BIPStorage {
  std::unique_ptr<double[]> block;
  std::unique_ptr<double*[]> rows;

  explicit BIPStorage(int n) {
    // A non-positive size leaves both pointers null, which the callers take as no matrix.
    if (n <= 0) return;
    const std::size_t size = static_cast<std::size_t>(n);
    block = std::make_unique<double[]>(size * size);
    rows = std::make_unique<double*[]>(size);
    // Unset marks pairs never given a value, so later merges can tell them from a given 0.
    std::fill(block.get(), block.get() + size * size, unset);
    for (std::size_t i = 0; i < size; ++i) rows[i] = block.get() + i * size;
  }
};

}  // namespace

Charzation::Charzation(int capacity) : Charzation(std::string(), capacity) {}

Charzation::Charzation(const std::string& charName, int recordCapacity)
    : name(charName),
      components(std::make_unique<Compnent[]>(static_cast<std::size_t>(std::max(recordCapacity, 0)))),
      capacity(std::max(recordCapacity, 0)),
      componentTable(&componentHeadings(), false) {}

// The copy shares the equation of state and starts with its own empty command list.
Charzation::Charzation(const Charzation& src)
    : Key_User(), EOS_User(src), componentTable(&componentHeadings(), false) {
  assign(src);
}

Charzation::~Charzation() = default;

void Charzation::assign(const Charzation& src) {
  if (&src == this) return;

  // Everything is made first, so a failed allocation leaves this characterisation as it was.
  const int newCapacity = std::max(capacity, src.count);
  auto newComponents = std::make_unique<Compnent[]>(static_cast<std::size_t>(newCapacity));
  for (int i = 0; i < src.count; ++i) newComponents[i] = src.components[i];
  // Only the source's count x count corner is copied; the rest of the block stays unset.
  BIPStorage newBIPs(src.bips ? newCapacity : 0);
  if (src.bips)
    for (int i = 0; i < src.count; ++i)
      std::copy(src.bips[i], src.bips[i] + src.count, newBIPs.rows[i]);
  std::vector<PtrTo<Lump const>> newLumps;
  newLumps.reserve(src.lumps.size());
  for (const auto& lump : src.lumps) newLumps.push_back(DynPtr<Lump const>(new Lump(*lump)));
  Compnent newColumnIndex(src.columnIndex);
  std::set<std::string, NoCaseLess> newAliases(src.aliases);
  std::list<PtrTo<EOS_T_Parms>> newCache(src.tParmsCache);
  std::vector<std::string> newProblems(src.preparationProblems);
  std::string newName(src.name);

  componentTable.assign(src.componentTable);
  name = std::move(newName);
  count = src.count;
  capacity = newCapacity;
  components = std::move(newComponents);
  bipBlock = std::move(newBIPs.block);
  bipRows = std::move(newBIPs.rows);
  // bips must be re-pointed at the new rows, since the move above freed the old row array.
  bips = bipRows.get();
  basisName = src.basisName;
  columnIndex = std::move(newColumnIndex);
  lumps = std::move(newLumps);
  aliases = std::move(newAliases);
  tParmsCache = std::move(newCache);
  preparationProblems = std::move(newProblems);
  problemLevel = src.problemLevel;
  prepared = src.prepared;
  latex = src.latex;
}

CmdKey* Charzation::findKeyword(const std::string& word) {
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return EOS_User::findKeyword(word);
}

KeywordRegistry<CmdKey>& Charzation::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey> registry;
  return registry;
}

bool Charzation::isNamed(const std::string& word) const {
  if (compareNoCase(word.c_str(), name.c_str()) == 0) return true;
  return aliases.count(word) > 0;
}

int Charzation::findComponent(const std::string& word) const {
  for (int i = 0; i < count; ++i)
    if (!components[i].name.empty() && keywordCompare(components[i].name.matchForm(), word) == 0)
      return i;
  return -1;
}

PtrTo<Lump const> Charzation::findLump(const std::string& word) const {
  for (const auto& lump : lumps)
    if (keywordCompare(lump->name, word) == 0) return lump;
  return PtrTo<Lump const>();
}

void Charzation::addComponent(const Compnent& c) {
  // With count 10 and capacity 10, the array grows to 20 before the write.
  if (count >= capacity) reserveComponents(count + growthStep);
  components[count] = c;
  ++count;
}

void Charzation::reserveComponents(int n) {
  // An n below count is raised to count, so no record is lost; capacity 20 with count 8 and n 5
  // becomes 8.
  const int newCapacity = std::max(n, count);
  auto newComponents = std::make_unique<Compnent[]>(static_cast<std::size_t>(newCapacity));
  // The matrix is rebuilt only when one exists, at the new capacity.
  BIPStorage newBIPs(bips ? newCapacity : 0);
  for (int i = 0; i < count; ++i) newComponents[i] = components[i];
  if (bips)
    for (int i = 0; i < count; ++i) std::copy(bips[i], bips[i] + count, newBIPs.rows[i]);
  components = std::move(newComponents);
  capacity = newCapacity;
  bipBlock = std::move(newBIPs.block);
  bipRows = std::move(newBIPs.rows);
  bips = bipRows.get();
}

void Charzation::makeBIPs() {
  if (bips) return;
  BIPStorage storage(capacity);
  bipBlock = std::move(storage.block);
  bipRows = std::move(storage.rows);
  bips = bipRows.get();
}

void Charzation::checkIndex(int i) const {
  if (i < 0 || i >= count) throw BadComponent();
}

void Charzation::setBIP(int i, int j, double k) {
  // The unset check comes before the index checks, so an unset k never throws.
  if (k == unset) return;
  checkIndex(i);
  checkIndex(j);
  makeBIPs();
  const double value = i == j ? 0.0 : k;
  bips[i][j] = value;
  bips[j][i] = value;
}

int Charzation::setBIPRow(const double* k, int i) {
  checkIndex(i);
  makeBIPs();
  for (int j = 0; j < count; ++j) {
    // k must hold count entries; each given entry is written to both halves.
    if (k[j] == unset) continue;
    bips[i][j] = k[j];
    bips[j][i] = k[j];
  }
  bips[i][i] = 0.0;
  return i;
}

double Charzation::bip(int i, int j) const {
  // Bounds are checked against capacity, so slots past count read as unset rather than throwing.
  if (!bips || i < 0 || j < 0 || i >= capacity || j >= capacity) return unset;
  return bips[i][j];
}

PtrTo<Lump const> Charzation::addLump(const PtrTo<Lump const>& lump) {
  if (!lump) return lump;
  for (auto& stored : lumps) {
    if (keywordCompare(stored->name, lump->name) == 0) {
      // Replacing in place keeps the lump's position in the list.
      stored = lump;
      return stored;
    }
  }
  if (lumps.empty()) lumps.reserve(lumpReserve);
  lumps.push_back(lump);
  return lumps.back();
}

void Charzation::prepare(ErrorList* errors) {
  // Only the first call validates; later calls only replay what it found.
  if (!prepared) {
    ErrorList found;
    if (count < 1) found.addFatal("The fluid characterization contains no components");
    EOS* equation = eos();
    for (int i = 0; i < count; ++i) {
      Compnent& c = components[i];
      equation->validateComponent(c, &found);
      // The equation's constants are derived from ln Pc, so it is stored first.
      if (c.pc > 0.0) c.lnPc = std::log(c.pc);
      equation->deriveComponentConstants(c);
    }
    // Only the texts are kept, all at one level, that of the whole list.
    for (const auto& message : found.messages) preparationProblems.push_back(message->text);
    problemLevel = found.level;
    prepared = true;
  }
  // A null list still prepares; it only reports nothing.
  if (!errors) return;
  for (const auto& text : preparationProblems)
    errors->add(DynPtr<ErrorMsg>(new ErrorMsg(text)), problemLevel);
}

PtrTo<EOS_T_Parms> Charzation::temperatureParms(double temperature) {
  for (auto record = tParmsCache.begin(); record != tParmsCache.end(); ++record) {
    // Temperatures match by exact equality, and null records are skipped.
    if (*record && (*record)->T == temperature) {
      // A hit moves to the front, so the back holds the least recently used record.
      tParmsCache.splice(tParmsCache.begin(), tParmsCache, record);
      return tParmsCache.front();
    }
  }
  // With 20 records cached, the back one is dropped before the new one is made.
  if (static_cast<int>(tParmsCache.size()) >= cacheLimit) tParmsCache.pop_back();
  tParmsCache.push_front(eos()->makeTParms(this, temperature));
  return tParmsCache.front();
}
