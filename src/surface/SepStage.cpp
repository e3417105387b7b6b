// A separator stage: its SEP line, its preparation from the inlet cell, and its run, which
// mixes the feed from its routes and splits it with the separator.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "input/Reader.h"
#include "surface/Process.h"
#include "surface/Sep.h"
#include "surface/Stage.h"
#include "workspace/EOSLab.h"

namespace {

// The weight of a phase a source does not have, in the second pass of a stage that received
// no flow: small enough to leave no trace in any amount, large enough to keep a composition.
constexpr double noFlowWeight = 0x1p-104;

}  // namespace

SepStage::SepStage(const std::string& stageName, Process* process) : Stage(stageName, process) {}

KeywordRegistry<CmdKey>& SepStage::ensureKeywordRegistry() {
  static KeywordRegistry<CmdKey>* table = nullptr;
  if (!table) table = new KeywordRegistry<CmdKey>();
  return *table;
}

CmdKey* SepStage::findKeyword(const std::string& word) {
  if (CmdKey* key = ensureKeywordRegistry().find(word)) return key;
  return Stage::findKeyword(word);
}

void SepStage::readDefinition(Reader& reader, std::string& word) {
  Stage::readDefinition(reader, word);
  if (separator) return;
  reader.writeFatalError(
      locatedLines(reader, "No separator for process stage \"" + name + "\".", 3),
      Writer::boxWidth);
}

void SepStage::readSeparator(Reader& reader) {
  const std::string separatorName = readNameOnLine(reader);
  separator = owner->owner->findSeparator(separatorName);
  if (!separator) reader.reportProblemHere("Separator \"" + separatorName + "\" is undefined.");
}

void SepStage::markRouted(double liquidFraction, double vaporFraction) {
  if (liquidFraction != 0) liquidRouted = true;
  if (vaporFraction != 0) vaporRouted = true;
}

bool SepStage::receivesLiquid() const {
  return std::any_of(routes.begin(), routes.end(),
                     [](const DynPtr<StgAmts>& route) { return route->liq > 0 || !route->from; });
}

Charzation* SepStage::characterization() { return separator ? separator->charz : nullptr; }

void SepStage::describeHeader(DescriptionRows& rows) {
  rows.push_back({"Stage " + name + ":", "Separator " + (separator ? separator->name : ""),
                  characterizationText(characterization())});
}

void SepStage::prepare(Writer&) {
  // The cell has no assignment: the fields a stage starts from are taken one by one.
  if (const PVTCell* inlet = owner->inletCell()) {
    cell.characterization = inlet->characterization;
    cell.errorList = inlet->errorList;
    cell.temperature = inlet->temperature;
    cell.pressure = inlet->pressure;
    cell.overall = inlet->overall;
    cell.liquid = inlet->liquid;
    cell.vapour = inlet->vapour;
    cell.n = inlet->n;
    cell.lnK = inlet->lnK;
    cell.K = inlet->K;
    cell.minKIndex = inlet->minKIndex;
    cell.maxKIndex = inlet->maxKIndex;
    cell.feedAmount = inlet->feedAmount;
    cell.INIT2 = inlet->INIT2;
    cell.TEST1 = inlet->TEST1;
    cell.TEST2 = inlet->TEST2;
  }
  cell.setCharacterization(characterization());
}

void SepStage::mixFeed(double floor) {
  Charzation* target = characterization();
  feed.reset(target);
  for (const DynPtr<StgAmts>& route : routes) {
    const PVTCell& src = *sourceCell(*route);
    double a = src.feedAmount;
    if (std::fabs(a) < floor) a = a >= 0 ? floor : -floor;
    const Tank* adding = src.feed.get();
    try {
      if (route->liq == route->vap) {
        feed.addScaled(*src.feed, a * route->liq);
        continue;
      }
      const double fL = clampedPhaseFraction(src.liquid.fraction);
      adding = fL > 0 ? src.eql.get() : src.nfl.get();
      feed.addScaled(*adding, (fL > 0 ? fL : std::max(fL, floor)) * a * route->liq);
      const double fV = clampedPhaseFraction(src.vapour.fraction);
      adding = fV > 0 ? src.eqv.get() : src.nfv.get();
      feed.addScaled(*adding, (fV > 0 ? fV : std::max(fV, floor)) * a * route->vap);
    } catch (const UnconvertedTank& failure) {
      cell.errorList->addFatal(
          describeConversionFailure(*adding, "A source fluid", *target, failure.reason));
    } catch (const BadMW& failure) {
      // Carried by mass, the conversion met a component without a usable molecular weight.
      cell.errorList->addFatal(describeConversionFailure(*adding, "A source fluid", *target,
                                                         missingMWReason(*target, failure.index)));
    }
  }
}

void SepStage::run(Writer& writer) {
  PVTCell* inlet = owner->inletCell();
  if (!inlet) return;
  cell.errorList = inlet->errorList;
  ErrorList& errors = *cell.errorList;

  bool split = false;
  double floor = -DBL_MAX;
  for (int pass = 1; pass <= 2; ++pass) {
    mixFeed(floor);
    if (pass == 1) cell.feedAmount = feed.totalMoles;
    if (errors.level > 2) break;
    if (feed.totalMoles != 0) {
      try {
        feed.normalizeMoles(0);
        split = true;
      } catch (const BadTank&) {
        errors.addFatal("The mixed feed of the stage has no finite amount");
      }
      break;
    }
    // The sources delivered nothing: once more with their missing phases at a trace weight,
    // so that the stage still has a composition to separate.
    split = pass == 2;
    floor = noFlowWeight;
  }

  if (split && separator) {
    try {
      separator->apply(cell);
    } catch (const BadLump& bad) {
      errors.addFatal(separator->badLumpMessage(bad));
    }
  }
  if (!split) {
    // Whatever the last run left in the phases must not pass for this one's.
    cell.phaseState = 0;
    cell.liquid.fraction = 1;
    cell.vapour.fraction = 0;
    for (Tank* phase : {&liquid, &vapor, &nfl, &nfv}) phase->reset(cell.characterization);
  }

  if (writer.outputOnly.isActive())
    cell.printFlash(writer.outputOnly,
                    "Process Stage \"" + name + "\" (Separator: \"" +
                        (separator ? separator->name : "") + "\")",
                    1, '-');
  errors.flush(writer, "stage \"" + name + "\" of process \"" + owner->name + "\"",
               formatOutcomeHeading);
}

// ---------------------------------------------------------------------------------------------
// SEP name: the separator of the stage; the later of two lines decides.

struct StgSep_Data {};

template <>
void UserCmd<SepStage, StgSep_Data>::readArguments(Reader& reader, std::string&) {
  owner->readSeparator(reader);
}

namespace {

UserKey<SepStage, StgSep_Data> stageSeparatorKey({"SEP", "SEPA&"});

}  // namespace
