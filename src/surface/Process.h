#pragma once
// A surface process: a named chain of separator stages and the products that gather their
// liquids and vapours (by default an oil and a gas). The whole process is read, checked and
// completed while the input is read; it is never changed afterwards. Its inlet is the
// workspace's calculation cell, which the callers set before a run and whose characterisation
// they restore after it.

#include <map>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "input/Key_User.h"
#include "surface/Stage.h"

class EOSLab;
class PVTCell;
class Reader;
class Writer;

class Process : public virtual Key_User {
public:
  Process(const std::string& processName, EOSLab* workspace);
  ~Process() override;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // STAGE and PROD&.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // Names compared as keywords; empty when none.
  virtual PtrTo<SepStage> findStage(const std::string& stageName) const;
  virtual PtrTo<OutStage> findProduct(const std::string& productName) const;
  // Empty when the process has no stage.
  virtual PtrTo<SepStage> lastStage() const;
  // A second entry of an equal name is a fatal error at the reader's place.
  virtual void addStage(Reader& reader, const DynPtr<SepStage>& stage);
  virtual void addProduct(Reader& reader, const DynPtr<OutStage>& product);
  // The default Oil and Gas products, unless products of those names were defined.
  virtual void finish(Reader& reader);
  // Prepares every stage and prints the description table on the standard output file.
  virtual void describe(EOSLab* workspace, Writer& writer);
  virtual EOSLab* getOwner() const { return owner; }
  virtual PVTCell* inletCell() const;
  // Every stage in definition order, then every product.
  virtual void run(Writer& writer);

  // The description lines of the rows: each column but the last padded to its widest string
  // + 2; an empty row stands for a blank line and gives an empty line here.
  static std::vector<std::string> formatRows(const DescriptionRows& rows);

  std::string name;  // as read
  EOSLab* owner;     // not owned
  std::vector<DynPtr<SepStage>> stages;
  std::map<std::string, std::size_t, KeywordLess> stageIndex;  // into stages
  std::vector<DynPtr<OutStage>> products;  // the default ones last
  std::map<std::string, std::size_t, KeywordLess> productIndex;  // into products
};
