#pragma once
// One stage of a surface process: a separator stage (SepStage) that splits a mixed feed with
// its separator, or a product (OutStage) that gathers separator phases into a surface oil or
// gas and flashes it. Every stage mixes its feed from routes (StgAmts): a fraction of the
// liquid and a fraction of the vapour of an earlier separator stage, or of the process inlet
// (the workspace's cell).
//
// A stage works on a cell of its own whose five mixtures are the stage's own tanks. Tanks hold
// one mole; the cell's feed amount factor carries the moles they stand for, so a route moves
// source amount x phase fraction x route fraction moles.
//
// Subclasses supply the characterisation the stage works in and the header row of its
// description; SepStage and OutStage also supply the run.

#include <list>
#include <string>
#include <vector>

#include "base/PtrTo.h"
#include "eos/PVTCell.h"
#include "fluid/Tank.h"
#include "input/Key_User.h"

class Charzation;
class Process;
class Reader;
class Sep;
class SepStage;
class Writer;

// One feed route, held by the stage it feeds.
struct StgAmts {
  // Marks the source's routed flags.
  StgAmts(SepStage* source, double liquidFraction, double vaporFraction);

  SepStage* from;  // not owned; null: the process inlet
  double liq;      // fraction of the source's liquid taken
  double vap;      // fraction of the source's vapour taken
};

// A phase fraction within [0, 1]; anything not above 0 (NaN included) is 0.
double clampedPhaseFraction(double fraction);

// The rows of a process description: three strings each, or none for a blank line.
using DescriptionRows = std::list<std::vector<std::string>>;

class Stage : public virtual Key_User {
public:
  // The five tanks named 'stage "<name>" feed' ... 'stage "<name>" NFV', without
  // characterisation, and the cell over them with no message list yet.
  Stage(const std::string& stageName, Process* process);
  ~Stage() override;
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // FEED.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // The block of FEED lines, then the default route when the block gave none: all the liquid
  // of the process's last stage, or the whole inlet fluid when there is no stage yet.
  virtual void readDefinition(Reader& reader, std::string& word);
  // The source named (a stage of the process, or any word beginning with IN for the inlet) and
  // the route; false when the name is neither.
  virtual bool addFeedFrom(const std::string& stageName, double liquidFraction,
                           double vaporFraction);
  // Appends the route unless both fractions are 0.
  virtual void addFeed(SepStage* source, double liquidFraction, double vaporFraction);
  // Header row, feed rows, blank row.
  virtual void describe(DescriptionRows& rows);
  // Readies the cell before an evaluation's runs.
  virtual void prepare(Writer& writer);
  virtual void run(Writer& writer);
  // Null when there is none.
  virtual Charzation* characterization() = 0;
  virtual void describeHeader(DescriptionRows& rows) = 0;
  virtual void describeFeeds(DescriptionRows& rows);

  // The cell of the route's source: a stage's own, or the inlet's.
  PVTCell* sourceCell(const StgAmts& route) const;
  // '"<name>"' of the characterisation, or the text of a missing one.
  static std::string characterizationText(const Charzation* charz);

  std::string name;  // as read
  Process* owner;    // not owned
  std::vector<DynPtr<StgAmts>> routes;
  Tank feed, liquid, vapor, nfl, nfv;
  PVTCell cell;  // over the five tanks; holds the stage's last result
};

class SepStage : public Stage {
public:
  SepStage(const std::string& stageName, Process* process);

  // SEP, then FEED.
  CmdKey* findKeyword(const std::string& word) override;
  static KeywordRegistry<CmdKey>& ensureKeywordRegistry();

  // The block and the default route; a stage without separator is a fatal error.
  void readDefinition(Reader& reader, std::string& word) override;
  // A copy of the inlet cell's state, switched to the separator's characterisation.
  void prepare(Writer& writer) override;
  // Mixes the feed from the routes, applies the separator, prints and reports.
  void run(Writer& writer) override;
  Charzation* characterization() override;
  void describeHeader(DescriptionRows& rows) override;

  // The name after SEP, from the current line; an unknown name leaves the stage without one.
  void readSeparator(Reader& reader);
  void markRouted(double liquidFraction, double vaporFraction);
  // Some route takes liquid, or comes from the inlet.
  bool receivesLiquid() const;
  bool isLiquidRouted() const { return liquidRouted; }
  bool isVaporRouted() const { return vaporRouted; }

  Sep* separator = nullptr;  // not owned
  bool liquidRouted = false;
  bool vaporRouted = false;

private:
  // One pass over the routes into the feed; phases a source does not have count with the
  // weight floor.
  void mixFeed(double floor);
};

class OutStage : public Stage {
public:
  // The product's flash policies: from the previous K-values, single-phase results tested.
  OutStage(const std::string& productName, Process* process);

  // Computes, prints and reports the product. A mixture that cannot be made (an empty source
  // phase asked for moles, an unconvertible source) is a level-3 problem of the product.
  void run(Writer& writer) override;
  // The characterisation of the last route's source.
  Charzation* characterization() override;
  void describeHeader(DescriptionRows& rows) override;

  // Every route comes from one source (the inlet counts as one).
  bool hasSingleSource() const;
  // Mixes the product from its sources' phases and flashes it at the conditions of the last
  // route's source: composition (one value per component, summing to 1), moles, molar mass
  // [kg/kmol], density [kg/m3] and the conditions [K], [Pa]. Throws BadTank, BadMW and
  // UnconvertedTank from the mixing.
  void compute(std::vector<double>& composition, double& moles, double& molarMass,
               double& density, Quantity& T, Quantity& P);
};
