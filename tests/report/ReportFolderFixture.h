#pragma once
// A run's report folder in a temporary directory: a standard output file named as the test
// chooses, the writer of the run, fresh plot settings, and the end-of-run steps of the frame
// (build script, "set output", files closed). A small table of pressure against depth and
// temperature to plot.

#include <unistd.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "base/File.h"
#include "base/Program.h"
#include "base/Units.h"
#include "base/Writer.h"
#include "report/DataColumn.h"
#include "report/PlotSettings.h"
#include "report/ReportFolder.h"
#include "report/Row.h"
#include "report/Table.h"
#include "report/TableHead.h"

namespace reporttest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ReportRun {
public:
  // outputName may hold a folder part ("sub/Case1.out"); the folder is made. An empty name
  // runs without a standard output file.
  explicit ReportRun(const std::string& outputName = "Case1.out")
      : startDirectory(fs::current_path()),
        console(&consoleText),
        writer(&counts, &console, nullptr) {
    std::random_device random;
    root = fs::temp_directory_path() / ("mlv-report-" + std::to_string(random()));
    fs::create_directories(root);
    plotSettings = PlotSettings();
    savedOutput = Program::standardOutput;
    savedInput = Program::primaryInput;
    savedName = Program::lowerCaseName;
    Program::lowerCaseName = "marlovent";
    Program::primaryInput = nullptr;
    Program::standardOutput = nullptr;
    if (!outputName.empty()) {
      fs::create_directories((root / outputName).parent_path());
      output = std::make_unique<OutFile>(outputName, root.string() + "/");
      Program::standardOutput = output.get();
      writer = Writer(&counts, &console, output.get());
    }
  }
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  ~ReportRun() {
    finish();
    Program::standardOutput = savedOutput;
    Program::primaryInput = savedInput;
    Program::lowerCaseName = savedName;
    plotSettings = PlotSettings();
    output.reset();
    fs::current_path(startDirectory);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // What the frame does at the end of the run.
  void finish() {
    if ((Program::plotScript || Program::latexDocument) && Program::writeMakeReportScript)
      Program::writeMakeReportScript(writer);
    Program::closeReportFolderFiles();
    Program::placeWaitingFiles();
  }

  // What an open file of the folder holds so far: until the end of the run it is written beside
  // its name.
  static std::string written(OutFile& file) {
    file.flush();
    return readFile(file.temporaryName());
  }

  fs::path folder(const std::string& name = "Case1 Report") const { return root / name; }
  std::string read(const std::string& file, const std::string& name = "Case1 Report") const {
    return readFile(folder(name) / file);
  }
  std::string messages() const { return consoleText.str(); }

  fs::path root;
  fs::path startDirectory;
  std::unique_ptr<OutFile> output;
  std::stringbuf consoleText;
  OutFile console;
  ErrorCounts counts;
  Writer writer;

private:
  OutFile* savedOutput = nullptr;
  InFile* savedInput = nullptr;
  std::string savedName;
};

struct WellRow : Row {};

// Depth (a key) and pressure with physical limits, temperature, and a well name.
struct WellHeadings {
  static const WellHeadings& get() {
    static const WellHeadings headings;
    return headings;
  }

  TableHead<double> depth;
  TableHead<double> pressure;
  TableHead<double> temperature;
  TableHead<std::string> well;
  HeadingDictionary dictionary;

private:
  WellHeadings()
      : depth(nullptr, depthList, &distanceUnits, 0.0, 3048.0, 1, 5, 8, 6),
        pressure(nullptr, pressureList, &pressureUnits, 0.0, 1.0e8, 0, 5, 8, 6),
        temperature(nullptr, temperatureList, &temperatureUnits, -DBL_MAX, -DBL_MAX, 0, 5, 8, 6),
        well(nullptr, wellList, nullptr, std::string(), std::string(), 0, 5, 8, 6) {
    AnyColHead* const all[] = {&depth, &pressure, &temperature, &well, nullptr};
    dictionary.addAll(all);
  }

  static constexpr const char* depthList[] = {"Depth", nullptr, "DEPTH&", nullptr};
  static constexpr const char* pressureList[] = {"Pressure", "Pres", nullptr, "PRES&", nullptr};
  static constexpr const char* temperatureList[] = {"Temperature", "Temp", nullptr, "TEMP&",
                                                    nullptr};
  static constexpr const char* wellList[] = {"Well", nullptr, "WELL&", nullptr};
};

// Columns in internal units; a value of -DBL_MAX is a missing cell.
inline void fillColumn(Table& table, const AnyColHead& heading, const Units* units,
                       const std::vector<double>& values) {
  table.addColumnFor(&heading, units);
  auto* column = dynamic_cast<DataColumn<double>*>(table.columnFor(&heading));
  for (std::size_t r = 0; r < values.size(); ++r) column->setValue(values[r], r);
  table.rows = std::max(table.rows, values.size());
}

inline const Units* unit(const UnitList& list, const char* word) { return list.find(word); }

// Three depths with their pressures and temperatures, the last temperature missing.
inline void wellTable(Table& table) {
  const WellHeadings& h = WellHeadings::get();
  const double ft = 0.3048, psi = 6894.757293168361;
  fillColumn(table, h.depth, unit(distanceUnits, "FT"), {5000 * ft, 5500 * ft, 6000 * ft});
  fillColumn(table, h.pressure, unit(pressureUnits, "PSIA"), {2000 * psi, 2150 * psi, 2300 * psi});
  fillColumn(table, h.temperature, unit(temperatureUnits, "C"), {350.15, 355.15, -DBL_MAX});
}

}  // namespace reporttest
