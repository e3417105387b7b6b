// The fuzz target: one whole run of the program on a deck made of the input bytes, as the command
// line "marlovent deck.dat deck.out" would run it in a scratch folder: reader, workspace,
// calculations, report and report folder. Many runs share one process, so each starts as a new
// process would: the frame's counters and files, the working folder and the process-wide
// settings a deck can change are put back, and a run ended from a destructor by a message limit
// ends by an exception here instead of ending the process. Crashing and hanging inputs end the
// process inside the scratch folder, so the fuzzer is told to keep them by absolute paths.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <streambuf>
#include <thread>
#include <vector>

#include "FuzzArtifacts.h"

#include "app/Marlovent.h"
#include "base/File.h"
#include "base/Fitter.h"
#include "base/Messages.h"
#include "base/Program.h"
#include "base/Units.h"
#include "fluid/Compnent.h"
#include "fluid/GammaFitCommands.h"
#include "fluid/GammaParms.h"
#include "fluid/MW_SG_Correlation.h"
#include "fluid/Tank.h"
#include "fluid/TwuCorrelation.h"
#include "fluid/Viscometer.h"
#include "report/PlotSettings.h"

namespace {

// The console of the fuzzed runs: every box would otherwise reach standard error, once per run.
class DiscardBuffer : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The settings of the process that a deck changes for the rest of its run, as they stand before
// the first run.
struct ProcessDefaults {
  ProcessDefaults() {
    for (Units* const* u = allUnits; *u; ++u)
      unitConversions.push_back({(*u)->factor, (*u)->offset});
    lbc.assign(lbcCoefficients, lbcCoefficients + lbcCoefficientCount);
  }

  void restore() const {
    std::size_t i = 0;
    for (Units* const* u = allUnits; *u; ++u, ++i) {
      (*u)->factor = unitConversions[i].first;
      (*u)->offset = unitConversions[i].second;
    }
    StandardConditions::temperature = standardTemperature;
    StandardConditions::pressure = standardPressure;
    StandardConditions::gaugeZero = gaugeZero;
    standardMolarVolume = molarVolume;
    inverseStandardMolarVolume = inverseMolarVolume;
    activeSGCorrelation = sgCorrelation;
    activeSGCorrelation->coefficients = activeCoefficients;
    soreideCorrelation().coefficients = soreideCoefficients;
    mwOverSGCorrelation().coefficients = mwOverSGCoefficients;
    jacobyFactor = jacoby;
    twuDampingFactor = twuDamping;
    conserveMass = conservation;
    gammaParms = gamma;
    gammaFitCount = gammaFits;
    std::copy(lbc.begin(), lbc.end(), lbcCoefficients);
    viscosityCharacterizationTemperature = viscosityTemperature;
    plotSettings = plots;
    activeFitter = fitter;
    Program::errorCounts = counts;
    Program::pauseCount = 0;
  }

  std::vector<std::pair<double, double>> unitConversions;
  Quantity standardTemperature = StandardConditions::temperature;
  Quantity standardPressure = StandardConditions::pressure;
  Quantity gaugeZero = StandardConditions::gaugeZero;
  double molarVolume = standardMolarVolume;
  double inverseMolarVolume = inverseStandardMolarVolume;
  MW_SG_Correlation* sgCorrelation = activeSGCorrelation;
  std::vector<double> activeCoefficients = activeSGCorrelation->coefficients;
  std::vector<double> soreideCoefficients = soreideCorrelation().coefficients;
  std::vector<double> mwOverSGCoefficients = mwOverSGCorrelation().coefficients;
  double jacoby = jacobyFactor;
  double twuDamping = twuDampingFactor;
  unsigned char conservation = conserveMass;
  GammaParms gamma = gammaParms;
  int gammaFits = gammaFitCount;
  std::vector<double> lbc;
  Quantity viscosityTemperature = viscosityCharacterizationTemperature;
  PlotSettings plots = plotSettings;
  Fitter* fitter = activeFitter;
  ErrorCounts counts = Program::errorCounts;
};

// Thrown in place of ending the process; the frame's run catches it as the end of the run.
class RunEnded : public FatalError {};

void endRunByException() {
  // With an exception already leaving the destructor, that exception ends the run.
  if (std::uncaught_exceptions() == 0) throw RunEnded();
}

struct Host {
  Host() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "marlovent-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::error_code ignored;
    home = std::filesystem::current_path(ignored);
    deck = (folder / "deck.dat").string();
    // The console and the report of a run that finds a terminal there go elsewhere: a terminal
    // on standard output would take the console and close standard error, the fuzzer's.
    if (::isatty(STDOUT_FILENO) == 1) {
      if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    }
    Program::console = new OutFile(&discard);
    Program::runEndHandler = endRunByException;
  }
  ~Host() {
    std::error_code ignored;
    std::filesystem::current_path(home, ignored);
    std::filesystem::remove_all(folder, ignored);
  }

  // The folder holds only this run's deck: what earlier runs wrote is gone.
  void prepare(const std::uint8_t* data, std::size_t size) {
    std::error_code ignored;
    std::filesystem::current_path(folder, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
    std::ofstream out(deck, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // The fuzzer reads its inputs and writes its corpus by names relative to the folder it
  // started in; every run moves the process, so the host moves it back.
  void finish() const {
    std::error_code ignored;
    std::filesystem::current_path(home, ignored);
  }

  DiscardBuffer discard;
  std::filesystem::path home;
  std::filesystem::path folder;
  std::string deck;
  ProcessDefaults defaults;
};

// A deliberate fault, for the test that the fuzzer keeps what makes the target crash or hang:
// an input that holds the text named by MARLOVENT_FUZZ_CRASH_ON aborts, one that holds the text
// of MARLOVENT_FUZZ_HANG_ON never returns, both inside the scratch folder as a fault of the
// program would. Real fuzzing runs set neither.
void faultOnRequest(const std::uint8_t* data, std::size_t size) {
  static const char* const crashText = std::getenv("MARLOVENT_FUZZ_CRASH_ON");
  static const char* const hangText = std::getenv("MARLOVENT_FUZZ_HANG_ON");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto holds = [&](const char* text) {
    return text && *text && input.find(text) != std::string_view::npos;
  };
  if (holds(crashText)) std::abort();
  if (holds(hangText))
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

// libFuzzer's own start-up hook: it reads the command line after this returns.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  std::error_code error;
  const std::filesystem::path start = std::filesystem::current_path(error);
  if (error) return 0;
  args = withAbsoluteArtifactPaths(std::vector<std::string>(*argv, *argv + *argc), start);
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host host;
  host.prepare(data, size);
  faultOnRequest(data, size);
  std::string program = "marlovent", report = "deck.out";
  char* argv[] = {program.data(), host.deck.data(), report.data(), nullptr};
  {
    // Its destruction runs the shut-down and the end-of-run summary.
    Marlovent application;
    application.run(3, argv);
  }
  host.defaults.restore();
  host.finish();
  return 0;
}
