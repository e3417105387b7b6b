#pragma once
// Every simulated laboratory experiment is a PVTzExpt. The base holds what all of them share:
// the identifier given by "ID", the measured-data table the experiment reads from the input, and
// the class-wide bookkeeping that keeps the per-component and per-lump columns of that table in
// step with the characterisation in force.
//
// An experiment's block is read at once, while its command is read (its Key_User part is
// immediate): sub-keywords ("ID", the experiment's own, general keywords), then measured-data
// tables. A table's headings are the quantities of the experiment's dictionary (ExptQuantities.h)
// plus columns made for every component and lump of the current characterisation, such as
// "Z-C1" or "MW-C7+". At every evaluation the workspace resets every experiment and then runs
// them in input order; each run re-registers exactly the columns its experiment made while it
// was read.
//
// A subclass supplies its run (calling PVTzExpt::run first), its read (calling PVTzExpt::read
// first) and its keyword lookup (its own table first, then PVTzExpt::findKeyword).

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "experiments/ExptCompCol.h"
#include "experiments/ExptData.h"
#include "input/Key_User.h"
#include "report/AnyColHead.h"
#include "report/Table.h"

class Charzation;
class Command;
class EOSLab;
class Reader;
class Writer;

// The data record of the "ID" sub-keyword.
struct Expt_ID_Data {};

class PVTzExpt : public virtual Key_User {
public:
  // What every experiment shares for the whole run.
  struct ClassState {
    int experimentCount = 0;  // the experiment being read or run, from 1; 0 after a reset
    const HeadingDictionary* cachedDictionary = nullptr;
    const Charzation* cachedCharacterization = nullptr;  // the one the columns were made for
    // The headings of the experiment tables: a copy of the last experiment's dictionary and the
    // per-component columns of its characterisation.
    HeadingDictionary workingDictionary;
    // Every per-component and per-lump column made while the input was read, in that order.
    std::vector<std::unique_ptr<ExptCompCol>> componentColumns;
    std::size_t componentColumnCursor = 0;  // the next column a run registers again
    int coveredLumpCount = 0;               // lumps of cachedCharacterization with columns
    std::deque<std::string> columnNameStore;
    std::deque<std::array<const char*, 5>> columnNameLists;
  };
  static ClassState& shared();
  // A record with a field for every component and lump of the characterisation the columns were
  // made for (none without one), every value missing.
  static ExptData emptyRecord();

  PVTzExpt();
  PVTzExpt(const PVTzExpt&) = delete;
  PVTzExpt& operator=(const PVTzExpt&) = delete;
  ~PVTzExpt() override;

  // The experiment's block: columns for the current characterisation, sub-keywords, then the
  // measured-data tables; the data table always gets a "Stage" column.
  virtual void read(Command& cmd, EOSLab* owner, Reader& r);
  // The start of every evaluation: numbering and the column cursor start again.
  virtual void reset(Command& cmd, EOSLab* owner, Writer& w);
  // The first step of every run: the experiment's number, its dictionary and its own columns.
  // A run out of reading order would register other experiments' columns: LogicError.
  virtual void run(Command& cmd, EOSLab* owner, Writer& w);
  // "ID" only; no general keywords (the block reader adds those).
  CmdKey* findKeyword(const std::string& word) override;
  // The expansion dictionary; the segregation experiment has its own.
  virtual const HeadingDictionary* getQuantityDictionary();
  // Columns for every component of the cached characterisation; returns its component count
  // (0 without one).
  virtual int addComponentColumns();
  // Columns for the lumps of the cached characterisation that have none yet.
  virtual void addLumpColumns();

  // The experiment sub-keywords ("ID").
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  std::string id;  // empty when none was given
  Table data;      // the measured data, over the working dictionary, weighted
  int addedColumnCount = 0;  // per-component columns this experiment made while read
  std::size_t firstAddedColumn = 0;  // where in componentColumns they start
};
