/*
 * Keeps every column of an experiment table as measured rows 0 to n-1 followed by calculated rows
 * n to 2n-1, where n is rows, and keeps both halves in step as rows are set, inserted or erased.
 * Each row method touches cell rows + i before cell i, while rows still holds the count from
 * before the change. computeErrors then reads each compared column's pairs and fills stats with
 * one entry per column, in column order.
 */
#include "experiments/ExpTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Fitter.h"
#include "base/Messages.h"
#include "report/DataColumn.h"
#include "workspace/EOSLab.h"

ExpTable::ExpTable(const Table& data) : Table(data) {}

ExpTable::~ExpTable() = default;

bool ExpTable::isCompared(const AnyColumn& column) {
  return column.heading->group < 0 && dynamic_cast<const DataColumn<double>*>(&column);
}

void ExpTable::requireMeasuredRow(std::size_t i, const char* operation) const {
  if (i >= rows)
    throw LogicError(std::string(operation) + " of row " + std::to_string(i) +
                     " in an experiment table of " + std::to_string(rows) + " rows");
}

void ExpTable::setRow(const Row& record, std::size_t i) {
  requireMeasuredRow(i, "setRow");
  for (auto& column : columns) {
    column->loadFromRecord(record, rows + i);
    if (column->heading->group >= 0) column->loadFromRecord(record, i);
  }
}

void ExpTable::insertRow(std::size_t i) {
  requireMeasuredRow(i, "insertRow");
  for (auto& column : columns) {
    // The calculated cell goes in first; inserting at i first would shift the calculated half, and
    // index rows + i would then land one cell too early.
    column->insertCell(rows + i);
    column->insertCell(i);
  }
  ++rows;
}

void ExpTable::insertRowFrom(const Row& record, std::size_t i) {
  requireMeasuredRow(i, "insertRowFrom");
  for (auto& column : columns) {
    column->insertFromRecord(record, rows + i);
    if (column->heading->group < 0)
      column->insertCell(i);
    else
      column->insertFromRecord(record, i);
  }
  ++rows;
}

void ExpTable::eraseRow(std::size_t i) {
  // Unlike the insert methods, an index past the rows is ignored rather than rejected.
  if (i >= rows) return;
  for (auto& column : columns) {
    // Erasing the calculated cell first keeps rows + i pointing at it; after erasing cell i it
    // would sit at rows + i - 1.
    column->eraseCell(rows + i);
    column->eraseCell(i);
  }
  --rows;
}

void ExpTable::computeErrors(Fitter* fitter, const double* rowWeights) {
  stats.clear();
  const std::size_t n = rows;
  auto rowWeight = [rowWeights](std::size_t r) { return rowWeights ? rowWeights[r] : 1.0; };
  for (const auto& column : columns) {
    ColumnStats s;
    if (!isCompared(*column)) {
      stats.push_back(s);
      continue;
    }
    const auto& values = static_cast<const DataColumn<double>&>(*column);
    if (column->weight != -DBL_MAX) s.columnWeight = column->weight;
    if (n == 0) {
      stats.push_back(s);
      continue;
    }

    double largest = 0.0;
    for (std::size_t r = 0; r < n; ++r)
      if (!values.isMissing(r) && rowWeight(r) > 0.0)
        largest = std::max(largest, std::fabs(values.valueAt(r)));
    // Errors are percent of the largest measured magnitude among rows with positive weight:
    // largest 50 gives scale 2, so a difference of 1.5 becomes 3; with no such row the scale is
    // 100.
    const double scale = largest > 0.0 ? 100.0 / largest : 100.0;

    double s1 = 0.0, s2 = 0.0, weightSum = 0.0, squaredWeightSum = 0.0;
    double largestWeight = 0.0;
    std::vector<double>& errors = errorBuffer;
    errors.assign(n, 0.0);
    int count = 0;
    for (std::size_t r = 0; r < n; ++r) {
      if (values.isMissing(r)) continue;
      const double m = values.valueAt(r);
      const double w = rowWeight(r);
      const double k = values.valueAt(n + r);
      // Only when the column weight times the row weight is negative and the measured value is
      // nonzero is the error relative to the row itself: m = 4, k = 5 gives 25.
      double e = 0.0;
      // Anything that is no finite number counts as a failed calculation.
      if (k == DBL_MAX || !std::isfinite(k))
        e = EOSLab::errorCap;
      else if (k == -DBL_MAX)
        e = -EOSLab::errorCap;
      else if (s.columnWeight * w >= 0.0 || m == 0.0)
        e = (k - m) * scale;
      else
        e = (k - m) * 100.0 / m;
      e = std::clamp(e, -EOSLab::errorCap, EOSLab::errorCap);
      errors[r] = e;
      if (fitter) fitter->addResidual(e, std::fabs(s.columnWeight * w));
      // Bias divides the sum of e|w| by the sum of |w|, and RMS divides the sum of (e|w|)² by the
      // sum of w², so equal weights cancel and give the plain RMS.
      s1 += e * std::fabs(w);
      s2 += (e * std::fabs(w)) * (e * std::fabs(w));
      weightSum += std::fabs(w);
      squaredWeightSum += w * w;
      largestWeight = std::max(largestWeight, std::fabs(w));
      ++count;
    }
    if (!std::isfinite(s1) || !std::isfinite(s2) || !std::isfinite(weightSum) ||
        !std::isfinite(squaredWeightSum)) {
      // Huge weights overflow the sums; bias and RMS do not depend on the scale of the weights.
      s1 = s2 = weightSum = squaredWeightSum = 0.0;
      for (std::size_t r = 0; r < n; ++r) {
        if (values.isMissing(r)) continue;
        // Dividing by the largest weight brings every weight to at most 1 in magnitude without
        // changing their ratios, so bias and RMS come out as before.
        const double w = rowWeight(r) / largestWeight;
        s1 += errors[r] * std::fabs(w);
        s2 += (errors[r] * std::fabs(w)) * (errors[r] * std::fabs(w));
        weightSum += std::fabs(w);
        squaredWeightSum += w * w;
      }
    }
    s.count = count;
    if (squaredWeightSum > 0.0) {
      s.averageBias = s1 / weightSum;
      s.rmsError = std::sqrt(s2 / squaredWeightSum);
    } else if (count >= 1) {
      s.averageBias = s1 / count;
      s.rmsError = std::sqrt(s2 / count);
    }
    stats.push_back(s);
  }
}
