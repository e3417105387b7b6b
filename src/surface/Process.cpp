// The process as read (stages, products, default products), its description table and its run.
#include "surface/Process.h"

#include <algorithm>

#include "base/StringUtils.h"
#include "base/Writer.h"
#include "eos/PVTCell.h"
#include "input/Reader.h"
#include "surface/Sep.h"
#include "workspace/EOSLab.h"

Process::Process(const std::string& processName, EOSLab* workspace)
    : name(processName), owner(workspace) {
  immediate = true;
}

Process::~Process() = default;

KeywordRegistry<CmdKey>& Process::ensureKeywordRegistry() {
  // Built on first use and never freed, so the registry exists for any caller, including
  // registrations made during static initialisation.
  static KeywordRegistry<CmdKey>* table = nullptr;
  if (!table) table = new KeywordRegistry<CmdKey>();
  return *table;
}

CmdKey* Process::findKeyword(const std::string& word) { return ensureKeywordRegistry().find(word); }

PtrTo<SepStage> Process::findStage(const std::string& stageName) const {
  // Found through the index, so names match under KeywordLess, not exact spelling.
  const auto found = stageIndex.find(stageName);
  return found == stageIndex.end() ? PtrTo<SepStage>() : PtrTo<SepStage>(stages[found->second]);
}

PtrTo<OutStage> Process::findProduct(const std::string& productName) const {
  const auto found = productIndex.find(productName);
  return found == productIndex.end() ? PtrTo<OutStage>() : PtrTo<OutStage>(products[found->second]);
}

PtrTo<SepStage> Process::lastStage() const {
  return stages.empty() ? PtrTo<SepStage>() : PtrTo<SepStage>(stages.back());
}

namespace {

[[noreturn]] void reportDuplicate(Reader& reader, const char* kind, const std::string& name) {
  reader.writeFatalError(
      locatedLines(reader, "Duplicate process " + std::string(kind) + " \"" + name + "\".", 2),
      Writer::boxWidth);
}

}  // namespace

void Process::addStage(Reader& reader, const DynPtr<SepStage>& stage) {
  // The index takes the position the stage is about to get; reportDuplicate does not return, so a
  // duplicate is never pushed.
  if (!stageIndex.emplace(stage->name, stages.size()).second)
    reportDuplicate(reader, "stage", stage->name);
  stages.push_back(stage);
}

void Process::addProduct(Reader& reader, const DynPtr<OutStage>& product) {
  if (!productIndex.emplace(product->name, products.size()).second)
    reportDuplicate(reader, "product", product->name);
  products.push_back(product);
}

void Process::finish(Reader& reader) {
  // KeywordLess lookup, so a product the user named Oil or oil counts too.
  if (!findProduct("OIL")) {
    // The last stage whose liquid goes nowhere else and which receives liquid.
    SepStage* source = nullptr;
    // Scans from the last stage back; when no stage qualifies, source stays null and the oil is
    // fed from null.
    for (auto stage = stages.rbegin(); stage != stages.rend() && !source; ++stage)
      if (!(*stage)->isLiquidRouted() && (*stage)->receivesLiquid()) source = stage->get();
    DynPtr<OutStage> oil(new OutStage("Oil", this));
    // Liquid share 1, vapour share 0.
    oil->addFeed(source, 1.0, 0.0);
    addProduct(reader, oil);
  }
  if (!findProduct("GAS")) {
    DynPtr<OutStage> gas(new OutStage("Gas", this));
    for (const DynPtr<SepStage>& stage : stages)
      if (!stage->isVaporRouted()) gas->addFeed(stage.get(), 0.0, 1.0);
    if (gas->routes.empty()) gas->addFeed(nullptr, 0.0, 1.0);
    addProduct(reader, gas);
  }
}

PVTCell* Process::inletCell() const { return owner ? owner->cell.get() : nullptr; }

std::vector<std::string> Process::formatRows(const DescriptionRows& rows) {
  std::size_t widths[3] = {0, 0, 0};
  for (const std::vector<std::string>& row : rows)
    for (std::size_t i = 0; i < row.size() && i < 3; ++i)
      widths[i] = std::max(widths[i], displayWidth(row[i]));
  // The first two columns get two blanks of gap: a widest label "Product:" of width 8 puts the
  // second column at 10.
  widths[0] += 2;
  widths[1] += 2;

  std::vector<std::string> lines;
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size() && i < 3; ++i) {
      // Each later cell starts at its column's offset, the sum of the widths before it.
      if (i > 0) line = padToColumns(line, widths[0] + (i > 1 ? widths[1] : 0), Alignment::left);
      line += row[i];
    }
    lines.push_back(line);
  }
  return lines;
}

void Process::describe(EOSLab* workspace, Writer& writer) {
  // Stages and products are prepared whether or not the description is printed.
  owner = workspace;
  for (const DynPtr<SepStage>& stage : stages) stage->prepare(writer);
  for (const DynPtr<OutStage>& product : products) product->prepare(writer);

  OutputSet& out = writer.outputOnly;
  if (!out.isActive()) return;
  const std::string title = "Process \"" + name + "\"";
  out.writeLines(&title, 1, 2, 0);
  const std::string rule(displayWidth(title), '=');
  out.writeLines(&rule, 1, 0, 1);

  DescriptionRows rows;
  for (const DynPtr<SepStage>& stage : stages) stage->describe(rows);
  for (const DynPtr<OutStage>& product : products) product->describe(rows);
  out.requestBlankLines(1);
  auto row = rows.begin();
  // formatRows returns one line per row, so row walks the rows in step with the lines.
  for (const std::string& line : formatRows(rows)) {
    if (row->empty())
      out.requestBlankLines(1);
    else
      out.writeLines(&line, 1, 0, 0);
    ++row;
  }
  out.requestBlankLines(2);
}

void Process::run(Writer& writer) {
  // Stages run before products, since each product reads the cells of its source stages.
  for (const DynPtr<SepStage>& stage : stages) stage->run(writer);
  for (const DynPtr<OutStage>& product : products) product->run(writer);
}
