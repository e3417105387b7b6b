// The measured-versus-calculated table: the two halves of its columns, and the percent errors,
// regression residuals and statistics of computeErrors against hand calculations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "experiments/ExpTable.h"
#include "experiments/ExptData.h"
#include "experiments/ExptQuantities.h"
#include "report/DataColumn.h"

namespace {

constexpr double missing = -DBL_MAX;
constexpr double failed = DBL_MAX;

// Records the residuals the table hands to the regression.
class RecordingFitter : public Fitter {
public:
  void evaluate(Writer&, ErrorList&, int) override {}
};

const AnyColHead* heading(const char* word) { return expansionDictionary().find(word); }

DataColumn<double>& doubles(const Table& table, const char* word) {
  return dynamic_cast<DataColumn<double>&>(*table.columnByName(word));
}

// A measured table: the stage and the saturation pressure, in Pa.
Table measuredTable(const std::vector<double>& pressures, double columnWeight = missing) {
  Table data(&expansionDictionary(), true);
  data.addColumnFor(&ExptQuantities::stage());
  data.addColumnFor(heading("SATP"));
  DataColumn<double>& satp = doubles(data, "SATP");
  for (std::size_t r = 0; r < pressures.size(); ++r) satp.setValue(pressures[r], r);
  satp.weight = columnWeight;
  data.rows = pressures.size();
  return data;
}

// The calculated saturation pressures as the stage records of the rows.
void calculate(ExpTable& table, const std::vector<double>& pressures) {
  ExptData record(0, 0);
  for (std::size_t r = 0; r < pressures.size(); ++r) {
    table.clearRecord(record);
    record.stage = static_cast<int>(r) + 1;
    record.saturationPressure1 = pressures[r];
    table.setRow(record, r);
  }
}

TEST(ExpTable, ComputeErrorsAgainstHandCalculations) {
  struct Case {
    const char* name;
    std::vector<double> measured;
    std::vector<double> calculated;
    std::vector<double> rowWeights;  // empty: none given
    double columnWeight;
    std::vector<double> residuals;   // error x regression weight, as the regression keeps them
    int count;
    double bias;
    double rms;
  };
  const double rms3 = std::sqrt((2.5 * 2.5 + 2.5 * 2.5) / 3.0);
  const Case cases[] = {
      // Largest measured 400: errors are (k - m) x 100 / 400.
      {"hand fixture", {200, 300, 400}, {210, 290, 400}, {}, missing, {2.5, -2.5, 0.0}, 3, 0.0,
       rms3},
      {"no measured values", {missing, missing, missing}, {210, 290, 400}, {}, missing, {}, 0, 0.0,
       0.0},
      {"missing calculated value", {200, 300, 400}, {210, missing, 400}, {}, missing,
       {2.5, -9999.0, 0.0}, 3, (2.5 - 9999.0) / 3.0,
       std::sqrt((2.5 * 2.5 + 9999.0 * 9999.0) / 3.0)},
      {"failed calculation", {200, 300, 400}, {210, failed, 400}, {}, missing, {2.5, 9999.0, 0.0},
       3, (2.5 + 9999.0) / 3.0, std::sqrt((2.5 * 2.5 + 9999.0 * 9999.0) / 3.0)},
      {"all measured values 0", {0, 0}, {0.5, -0.25}, {}, missing, {50.0, -25.0}, 2, 12.5,
       std::sqrt((2500.0 + 625.0) / 2.0)},
      // Row 1 is compared but weighs nothing: no residual, not in the largest measured value.
      {"row weight 0", {200, 500, 400}, {210, 600, 400}, {1, 0, 1}, missing, {2.5, 0.0}, 3, 1.25,
       std::sqrt(6.25 / 2.0)},
      // Row 1 relative to its own measured value: (550 - 500) x 100 / 500.
      {"row weight -1", {200, 500, 400}, {210, 550, 400}, {1, -1, 1}, missing, {2.5, 10.0, 0.0}, 3,
       12.5 / 3.0, std::sqrt((6.25 + 100.0) / 3.0)},
      {"column weight 2", {200, 300, 400}, {210, 290, 400}, {}, 2.0, {5.0, -5.0, 0.0}, 3, 0.0,
       rms3},
      // Negative column weight: the row with a positive weight is relative, the negative one
      // (both negative) scaled by the largest measured value of the positive rows, 200.
      // The sums of squares would overflow; bias and RMS do not depend on the scale of the
      // weights.
      {"huge row weights", {200, 300, 400}, {210, 290, 400}, {1e200, 1e200, 1e200}, missing,
       {2.5e200, -2.5e200, 0.0}, 3, 0.0, rms3},
      {"column and row weights negative", {200, 400}, {210, 440}, {1, -1}, -1.0, {5.0, 20.0}, 2,
       12.5, std::sqrt((25.0 + 400.0) / 2.0)},
  };
  for (const Case& c : cases) {
    ExpTable table(measuredTable(c.measured, c.columnWeight));
    calculate(table, c.calculated);
    RecordingFitter fitter;
    table.computeErrors(&fitter, c.rowWeights.empty() ? nullptr : c.rowWeights.data());
    ASSERT_EQ(table.stats.size(), 2u) << c.name;
    const ColumnStats& stage = table.stats[0];
    EXPECT_EQ(stage.count, 0) << c.name;
    EXPECT_EQ(stage.columnWeight, 1.0) << c.name;
    const ColumnStats& s = table.stats[1];
    EXPECT_EQ(s.count, c.count) << c.name;
    EXPECT_EQ(s.columnWeight, c.columnWeight == missing ? 1.0 : c.columnWeight) << c.name;
    EXPECT_NEAR(s.averageBias, c.bias, 1e-9 * (1.0 + std::fabs(c.bias))) << c.name;
    EXPECT_NEAR(s.rmsError, c.rms, 1e-9 * (1.0 + c.rms)) << c.name;
    ASSERT_EQ(fitter.residualCount(), c.residuals.size()) << c.name;
    // Weights beyond 2^256 reach the fitter scaled, all by one power of two, so that the sums
    // of squares stay finite.
    for (std::size_t i = 0; i < c.residuals.size(); ++i)
      EXPECT_NEAR(fitter.residuals()[i] / fitter.weightScale(), c.residuals[i],
                  1e-9 * (1.0 + std::fabs(c.residuals[i])))
          << c.name << " " << i;
  }
}

TEST(ExpTable, HalvesOfTheColumnsMoveTogether) {
  ExpTable table(measuredTable({200, 300}));
  calculate(table, {210, 310});
  const DataColumn<double>& satp = doubles(table, "SATP");
  const auto& stage = dynamic_cast<const DataColumn<int>&>(*table.column(0));
  // The stage is not compared: its measured half shows the calculated records too.
  EXPECT_EQ(stage.cells, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(satp.cells, (std::vector<double>{200, 300, 210, 310}));

  ExptData inserted(0, 0);
  table.clearRecord(inserted);
  inserted.stage = 9;
  inserted.saturationPressure1 = 250;
  table.insertRowFrom(inserted, 1);
  EXPECT_EQ(table.rowCount(), 3u);
  EXPECT_EQ(satp.cells, (std::vector<double>{200, missing, 300, 210, 250, 310}));
  EXPECT_EQ(stage.cells, (std::vector<int>{1, 9, 2, 1, 9, 2}));

  table.insertRow(0);
  EXPECT_EQ(satp.cells, (std::vector<double>{missing, 200, missing, 300, missing, 210, 250, 310}));
  table.eraseRow(0);
  table.eraseRow(1);
  table.eraseRow(7);
  EXPECT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(satp.cells, (std::vector<double>{200, 300, 210, 310}));

  // A missing field leaves the cell as it was.
  table.clearRecord(inserted);
  table.setRow(inserted, 0);
  EXPECT_EQ(satp.cells, (std::vector<double>{200, 300, 210, 310}));
}

TEST(ExpTable, RowsPastTheMeasuredOnesAreAProgramFault) {
  ExpTable table(measuredTable({200, 300}));
  ExptData record(0, 0);
  EXPECT_THROW(table.setRow(record, 2), LogicError);
  EXPECT_THROW(table.insertRow(2), LogicError);
  EXPECT_THROW(table.insertRowFrom(record, 5), LogicError);
  EXPECT_EQ(table.rowCount(), 2u);
  ExpTable empty(measuredTable({}));
  EXPECT_THROW(empty.setRow(record, 0), LogicError);
  RecordingFitter fitter;
  empty.computeErrors(&fitter, nullptr);
  EXPECT_EQ(empty.stats.size(), 2u);
  EXPECT_EQ(fitter.residualCount(), 0u);
}

TEST(ExpTable, CopiesTheDataTableAndLeavesItUnchanged) {
  Table data = measuredTable({200, 300}, 3.0);
  PlotLine plot;
  plot.x.push_back({1, false});
  plot.y.push_back({1, true});
  data.addPlotLine(plot);
  data.addLaTeXLine(LaTeXLine());
  ExpTable table(data);
  calculate(table, {210, 310});
  EXPECT_EQ(table.headings, data.headings);
  EXPECT_EQ(table.plotCount(), 1);
  EXPECT_EQ(table.laTeXLineCount(), 1u);
  EXPECT_EQ(table.column(1)->weight, 3.0);
  EXPECT_TRUE(table.stats.empty());
  EXPECT_EQ(doubles(data, "SATP").cells, (std::vector<double>{200, 300}));
}

}  // namespace
