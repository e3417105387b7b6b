// FIT& and MOD& are recorded inside the GAMMA block and run at every evaluation with it. Each
// execution makes a fresh fitter, so nothing of one evaluation's fit leaks into the next; what
// must persist is the number of observations the first execution handed to the regression,
// because the regression cannot take a residual vector that changes length.
#include "fluid/GammaFitCommands.h"

#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/StringUtils.h"
#include "base/Writer.h"
#include "fluid/Charzation.h"
#include "fluid/Gamma_Fitter.h"
#include "fluid/Tank.h"
#include "input/Reader.h"

// Ordinal of the latest FIT& or MOD& execution. reset sets it to 0 and execute raises it first
// thing, so a command whose mixture is missing still takes a number; it numbers report headings
// and plot file names.
int gammaFitCount = 0;
// Stays null until the owner's layer installs a lookup, and lookUpMixture then yields an empty
// handle, which reads as an undefined mixture.
GammaMixtureLookup gammaMixtureLookup = nullptr;

namespace {

// The regression multiplies a fit's relative errors by this, so they weigh like percent errors.
constexpr double observationScale = 100.0;

// readArguments compares the keyword only with fitForms[0], so FIT& must stay first; any other
// form of this list makes a model.
const char* const fitForms[] = {"FIT&", "MOD&", nullptr};
const char* const ignoreForms[] = {"IGN&", nullptr};
const char* const replaceForms[] = {"REP&", nullptr};
const char* const weightForms[] = {"WT", "WGT", "WEIG&", "WGH&", nullptr};
const char* const plotForms[] = {"PLOT", nullptr};
// The index found here is stored as the plot kind, so the order must stay 0 MOLE, 1 MASS, 2
// LOGMOLE, 3 LOGMASS, the order writePlots uses.
const char* const plotKindForms[] = {"MOLE&", "MASS&", "LOGMOLE&", "LOGMASS&", nullptr};

bool isWord(const std::string& word, const char* form) { return keywordCompare(word, form) == 0; }

PtrTo<Tank> lookUpMixture(Charz_User& owner, const std::string& name) {
  return gammaMixtureLookup ? gammaMixtureLookup(owner, name) : PtrTo<Tank>();
}

// Three lines give the fault, where it arose and what was wanted; the WT reader replaces the
// third.
std::vector<std::string> componentMessage(const Command& command, const Gam_Fit_Data& data,
                                          const std::string& word) {
  return {"Component \"" + word + "\" is undefined for mixture \"" + data.mixtureName + "\".",
          command.originText("Problem for ", "."),
          "A component of characterization \"" + data.charzation->name + "\" is required here."};
}

// The index of the component named by the next word on the line; -1 (reported) when it names
// none. Without a characterisation the word is only read.
int readComponent(Reader& reader, const Command& command, const Gam_Fit_Data& data) {
  std::string word;
  reader.readWord(word);
  if (!data.charzation) return -1;
  const int index = data.charzation->findComponent(word);
  if (index < 0) reader.writeError(componentMessage(command, data, word));
  return index;
}

// Example: basis 2 with conserveMass set gives " Log Masses", basis 1 with moles conserved gives "
// Moles", and basis 0 gives " MWs".
std::string basisWords(const Gam_Fit_Data& data) {
  if (data.basis == 0) return " MWs";
  const char* amount = conserveMass ? "Masses" : "Moles";
  return std::string(data.basis == 2 ? " Log " : " ") + amount;
}

// The characterisation the mixture has now must be the one the command's component indices and
// weights were read against.
bool sameComponents(const Gam_Fit_Data& data, const Tank& mixture) {
  const std::vector<std::string>& namesRead = data.componentNames;
  const Charzation* now = mixture.charzation;
  // Names are compared in order, so the same components in another order also fail. Weights must
  // hold one slot per component plus the average's.
  if (!now || namesRead.size() != static_cast<std::size_t>(now->count) ||
      data.weights.size() != namesRead.size() + 1)
    return false;
  for (int i = 0; i < now->count; ++i)
    if (now->components[i].name.name() != namesRead[static_cast<std::size_t>(i)]) return false;
  return true;
}

}  // namespace

template <>
void UserCmd<GammaCommand, Gam_Fit_Data>::readArguments(Reader& reader, std::string& word) {
  data.isFit = isWord(word, fitForms[0]);
  {
    // The guard is scoped to this block so it has ended before readBlock reads the sub-commands.
    const LineBudget keywordLineOnly(reader, 0);
    reader.readWord(data.mixtureName);
    PtrTo<Tank> mixture = lookUpMixture(*owner->owner, data.mixtureName);
    data.componentNames.clear();
    if (mixture && mixture->charzation) {
      data.charzation = mixture->charzation;
      // -DBL_MAX marks a weight not given, and fit turns it into 1.0 for each fitted fraction. The
      // extra last slot weights the average-MW residual and starts at 0, so the average counts
      // only after a WT AVE& or TOT&.
      data.weights.assign(static_cast<std::size_t>(data.charzation->count), -DBL_MAX);
      data.weights.push_back(0.0);
      for (int i = 0; i < data.charzation->count; ++i)
        data.componentNames.push_back(data.charzation->components[i].name.name());
    } else {
      // Without a characterisation, readComponent only consumes the word and returns -1, so
      // execute later returns before fitting.
      data.charzation = nullptr;
      reader.writeError(std::vector<std::string>{"Undefined mixture \"" + data.mixtureName + "\".",
                                                 originText("Problem for ", ".")});
    }
    data.fromComponent = readComponent(reader, *this, data);

    data.basis = 0;
    std::string basis;
    // LOGAM& or LNAM& picks logarithms of amounts, AM& amounts, and MW& (the default) MWs. Any
    // other word is put back unread.
    if (reader.readWord(basis) > 0) {
      if (isWord(basis, "LOGAM&") || isWord(basis, "LNAM&"))
        data.basis = 2;
      else if (isWord(basis, "AM&"))
        data.basis = 1;
      else if (!isWord(basis, "MW&"))
        reader.unreadToken();
    }
  }
  // Reads the sub-command lines, whose readers write into this command's data through owner.
  readBlock(reader, word, false);
}

template <>
void UserCmd<GammaCommand, Gam_Fit_Data>::reset(Writer&) {
  gammaFitCount = 0;
}

template <>
void UserCmd<GammaCommand, Gam_Fit_Data>::execute(Writer& writer) {
  ++gammaFitCount;
  PtrTo<Tank> mixture = lookUpMixture(*owner->owner, data.mixtureName);
  const std::string subtitle = originText("Problem for ", ".");
  // This needs an earlier execution to have recorded its count. On the first execution the count
  // is still -1 and a missing mixture passes silently.
  if (!mixture && data.observationCount > 0) {
    // The observations of earlier evaluations would go missing from the regression.
    writer.writeFatalError(std::vector<std::string>{
        formatOutcomeHeading(std::string(data.isFit ? "Gamma fitting of " : "Gamma modeling of ") +
                                 data.mixtureName,
                             3),
        subtitle,
        "Mixture \"" + data.mixtureName +
            "\" was not defined in this evaluation, illegally altering\nthe number of Gamma "
            "fractions to be " +
            (data.isFit ? "fit." : "modeled.")});
  }
  // A missing mixture or unknown first component leaves observationCount as it was.
  if (!mixture || data.fromComponent < 0) return;
  Tank& tank = *mixture;

  OutputSet& out = writer.outputOnly;
  if (out.isActive()) {
    const std::string heading = "Gamma Distribution " + std::to_string(gammaFitCount) + ": " +
                                (data.isFit ? "Fit" : "Model") + " of " + tank.name +
                                basisWords(data);
    const std::string lines[2] = {heading, std::string(displayWidth(heading), '=')};
    out.writeLines(lines, 2, 2, 1);
  }

  // Observations go to an outer regression only when the owner's owner is a Fitter; otherwise
  // before and after are both 0.
  Fitter* regression = dynamic_cast<Fitter*>(owner->owner);
  const std::size_t before = regression ? regression->residualCount() : 0;

  ErrorList errors;
  if (sameComponents(data, tank)) {
    // Basis 1 or 2 makes an amount fitter (logarithmic for 2) and basis 0 an MW fitter. The DynPtr
    // frees it when execute ends.
    DynPtr<Gamma_Fitter> fitter(data.basis != 0
                                    ? static_cast<Gamma_Fitter*>(new Gam_Amt_Fitter(data.basis == 2))
                                    : new Gam_MW_Fitter());
    fitter->fit(gammaFitCount, data.isFit, tank, data.fromComponent, data.ignoreComponent,
                observationScale, data.fitWeight, data.replaceComponent, data.weights,
                data.plotKinds, writer, errors, regression);
  } else {
    errors.addError("The components of mixture \"" + tank.name +
                    "\" are no longer those the command was read with;\nthe Gamma fit was not made");
  }

  const std::string subject =
      std::string(data.isFit ? "Gamma fitting of " : "Gamma modeling of ") + tank.name;
  if (errors.level < 3) {
    const std::size_t after = regression ? regression->residualCount() : 0;
    // Example: a first execution that hands 8 residuals sets observationCount to 8, and a later
    // one that hands 7 is fatal.
    const int added = static_cast<int>(after - before);
    if (data.observationCount < 0) {
      data.observationCount = added;
    } else if (added != data.observationCount) {
      // Handed on, a changed count would end the regression without saying why.
      errors.clear();
      errors.addFatal(std::string("The MW ordering of components was altered through regression,\n"
                                  "illegally altering the number of Gamma fractions to be ") +
                      (data.isFit ? "fit" : "modeled"));
      errors.flush(writer, subject, subtitle);
      std::vector<std::string> lines = {formatOutcomeHeading(subject, 3), subtitle};
      for (const DynPtr<ErrorMsg>& message : errors.messages) lines.push_back(message->composeLine());
      writer.writeFatalError(lines);
    }
  }
  if (writer.messageLevel <= errors.level) errors.flush(writer, subject, subtitle);
  if (out.isActive()) out.requestBlankLines(2);
}

template <>
void UserCmd<GammaFitCommand, Gam_Fit_Ign_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget keywordLineOnly(reader, 0);
  // Stored on the owning FIT&/MOD& data. An unknown name gives -1, which selectFractions places
  // past the last fraction, so every fraction is fitted.
  owner->data.ignoreComponent = readComponent(reader, *this, owner->data);
}

template <>
void UserCmd<GammaFitCommand, Gam_Fit_Rep_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget keywordLineOnly(reader, 0);
  // Here -1 likewise places the replacement past the last fraction, so no component of the mixture
  // is changed.
  owner->data.replaceComponent = readComponent(reader, *this, owner->data);
}

template <>
void UserCmd<GammaFitCommand, Gam_Fit_Wgt_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget keywordLineOnly(reader, 0);
  Gam_Fit_Data& fit = owner->data;
  double number = -DBL_MAX;
  // A bare number weighs the whole fit's observations in the regression; otherwise the line names
  // a component, AVE& or TOT&.
  if (reader.readReal(number, 0.0, DBL_MAX) > 0) {
    fit.fitWeight = number;
    return;
  }
  std::string word;
  reader.readWord(word);
  double weight = 1.0;
  // With no characterisation nothing can be matched, so the optional number is consumed and
  // dropped.
  if (!fit.charzation) {
    reader.readReal(weight, 0.0, DBL_MAX);
    return;
  }
  int slot = fit.charzation->findComponent(word);
  // AVE& and TOT& are tried only when the word names no component, and both select the last slot,
  // the average MW's.
  if (slot < 0 && (isWord(word, "AVE&") || isWord(word, "TOT&"))) slot = fit.charzation->count;
  if (slot < 0) {
    std::vector<std::string> lines = componentMessage(*this, fit, word);
    lines[2] = "A component of characterization \"" + fit.charzation->name +
               "\", or else\none of the options, \"AVERAGE\" or \"TOTAL\", is required here.";
    reader.writeError(lines);
    reader.readReal(weight, 0.0, DBL_MAX);  // the weight of the word not understood
    return;
  }
  reader.readReal(weight, 0.0, DBL_MAX);
  // slot is at most charzation->count, which is inside weights' count + 1 entries.
  fit.weights[static_cast<std::size_t>(slot)] = weight;
}

template <>
void UserCmd<GammaFitCommand, Gam_Fit_Plot_Data>::readArguments(Reader& reader, std::string&) {
  const LineBudget keywordLineOnly(reader, 0);
  std::string word;
  const int result = reader.readWord(word);
  if (result > 0)
    for (unsigned kind = 0; plotKindForms[kind]; ++kind)
      if (isWord(word, plotKindForms[kind])) {
        owner->data.plotKinds.push_back(kind);
        return;
      }
  // An unknown word, or none at all, asks for LOGMOLE (kind 2), and an unknown word is put back
  // for whatever reads next.
  owner->data.plotKinds.push_back(2);
  if (result > 0) reader.unreadToken();
}

namespace {

UserKey<GammaCommand, Gam_Fit_Data> fitKey(fitForms);
UserKey<GammaFitCommand, Gam_Fit_Ign_Data> ignoreKey(ignoreForms);
UserKey<GammaFitCommand, Gam_Fit_Rep_Data> replaceKey(replaceForms);
UserKey<GammaFitCommand, Gam_Fit_Wgt_Data> weightKey(weightForms);
UserKey<GammaFitCommand, Gam_Fit_Plot_Data> plotKey(plotForms);

}  // namespace
