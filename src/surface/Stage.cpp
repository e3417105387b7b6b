// What separator stages and products share: the five tanks and the cell over them, the feed
// routes with their defaults, the FEED block that reads them, and the description rows.
#include "surface/Stage.h"

#include <algorithm>
#include <cfloat>
#include <sstream>

#include "fluid/Charzation.h"
#include "input/Reader.h"
#include "surface/Process.h"
#include "surface/Sep.h"

double clampedPhaseFraction(double fraction) {
  return fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

StgAmts::StgAmts(SepStage* source, double liquidFraction, double vaporFraction)
    : from(source), liq(liquidFraction), vap(vaporFraction) {
  if (from) from->markRouted(liq, vap);
}

Stage::Stage(const std::string& stageName, Process* process)
    : name(stageName),
      owner(process),
      feed("stage \"" + stageName + "\" feed"),
      liquid("stage \"" + stageName + "\" liquid"),
      vapor("stage \"" + stageName + "\" vapor"),
      nfl("stage \"" + stageName + "\" NFL"),
      nfv("stage \"" + stageName + "\" NFV"),
      cell(PtrTo<Tank>(&feed), PtrTo<Tank>(&liquid), PtrTo<Tank>(&vapor), PtrTo<Tank>(&nfl),
           PtrTo<Tank>(&nfv), PtrTo<ErrorList>()) {
  immediate = true;
}

Stage::~Stage() = default;

KeywordRegistry<CmdKey>& Stage::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey>* table = nullptr;
  if (!table) table = new KeywordRegistry<CmdKey>();
  return *table;
}

CmdKey* Stage::findKeyword(const std::string& word) { return ensureKeywordRegistry().find(word); }

void Stage::readDefinition(Reader& reader, std::string&) {
  std::string blockWord;
  readBlock(reader, blockWord, true);
  if (!routes.empty()) return;
  // The stage being read is not in the process yet: the last stage is the one before it.
  const PtrTo<SepStage> previous = owner->lastStage();
  if (previous)
    addFeed(previous.get(), 1.0, 0.0);
  else
    addFeed(nullptr, 1.0, 1.0);
}

bool Stage::addFeedFrom(const std::string& stageName, double liquidFraction,
                        double vaporFraction) {
  const PtrTo<SepStage> source = owner->findStage(stageName);
  if (!source && keywordCompare(stageName, "IN&") != 0) return false;
  addFeed(source.get(), liquidFraction, vaporFraction);
  return true;
}

void Stage::addFeed(SepStage* source, double liquidFraction, double vaporFraction) {
  if (liquidFraction == 0 && vaporFraction == 0) return;
  routes.push_back(DynPtr<StgAmts>(new StgAmts(source, liquidFraction, vaporFraction)));
}

void Stage::describe(DescriptionRows& rows) {
  describeHeader(rows);
  describeFeeds(rows);
  rows.emplace_back();
}

void Stage::prepare(Writer&) {}

void Stage::run(Writer&) {}

namespace {

// The word, and the fraction after it when it is not 1, as a text stream writes a double.
std::string withFraction(const char* word, double fraction) {
  std::ostringstream text;
  text << word;
  if (fraction != 1) text << " " << fraction;
  return text.str();
}

}  // namespace

void Stage::describeFeeds(DescriptionRows& rows) {
  for (const DynPtr<StgAmts>& route : routes) {
    const std::string source = route->from ? "Feed " + route->from->name + " " : "Feed Incoming ";
    const std::string charz = route->from
                                  ? characterizationText(route->from->characterization())
                                  : "; Characterization  *";
    if (route->liq == route->vap) {
      rows.push_back({"", source + withFraction("Total", route->vap), charz});
      continue;
    }
    if (route->liq != 0) rows.push_back({"", source + withFraction("Liquid", route->liq), charz});
    if (route->vap != 0) rows.push_back({"", source + withFraction("Vapor", route->vap), charz});
  }
}

PVTCell* Stage::sourceCell(const StgAmts& route) const {
  return route.from ? &route.from->cell : owner->inletCell();
}

std::string Stage::characterizationText(const Charzation* charz) {
  if (!charz) return "; No fluid characterization";
  return "; Characterization \"" + charz->name + "\"";
}

// ---------------------------------------------------------------------------------------------
// FEED blocks. FEED gives its word back and reads a block of AND and FEED lines, each a route:
// the source's name, then at most one of LIQ, VAP or ALL with an optional fraction.

struct StgFeed_Data {};
struct StgAnd_Data {
  double liq = 1.0;
  double vap = 1.0;
};
struct FeedLiq_Data {};
struct FeedVap_Data {};
struct FeedAll_Data {};

using FeedCommand = UserCmd<Stage, StgFeed_Data>;
using AndCommand = UserCmd<FeedCommand, StgAnd_Data>;

namespace {

// A fraction from the current line; the value passed in stays when there is none.
double readFraction(Reader& reader, double value) {
  LineBudget currentLineOnly(reader, 0);
  reader.readReal(value, -DBL_MAX, DBL_MAX);
  return value;
}

}  // namespace

template <>
void UserCmd<Stage, StgFeed_Data>::readArguments(Reader& reader, std::string&) {
  reader.unreadToken();
  std::string blockWord;
  readBlock(reader, blockWord, true);
}

template <>
void UserCmd<FeedCommand, StgAnd_Data>::readArguments(Reader& reader, std::string& word) {
  const std::string source = readNameOnLine(reader);
  readSubKeyword(reader, word);
  if (owner->owner->addFeedFrom(source, data.liq, data.vap)) return;
  reader.writeFatalError({"Process stage \"" + source + "\" not recognized.",
                          originText("Problem for ", ".")},
                         Writer::boxWidth);
}

template <>
void UserCmd<AndCommand, FeedLiq_Data>::readArguments(Reader& reader, std::string&) {
  owner->data.liq = readFraction(reader, owner->data.liq);
  owner->data.vap = 0;
}

template <>
void UserCmd<AndCommand, FeedVap_Data>::readArguments(Reader& reader, std::string&) {
  owner->data.vap = readFraction(reader, owner->data.vap);
  owner->data.liq = 0;
}

template <>
void UserCmd<AndCommand, FeedAll_Data>::readArguments(Reader& reader, std::string&) {
  owner->data.liq = readFraction(reader, owner->data.liq);
  owner->data.vap = owner->data.liq;
}

namespace {

UserKey<Stage, StgFeed_Data> feedKey({"FEED"});
UserKey<FeedCommand, StgAnd_Data> andKey({"AND", "FEED"});
UserKey<AndCommand, FeedLiq_Data> liquidKey({"LIQ&", "OIL"});
UserKey<AndCommand, FeedVap_Data> vaporKey({"VAP&", "GAS"});
UserKey<AndCommand, FeedAll_Data> totalKey({"ALL", "TOT&"});

}  // namespace
