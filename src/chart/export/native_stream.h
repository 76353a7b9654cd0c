// The chart's own file: a fixed signature, the chart and its series as tagged properties, and optionally the
// points of every series. It is only ever written; docs/native-chart-stream.md describes the bytes.
#pragma once

#include "chart/panel/chart.h"

#include <string>

namespace chart {

/// The whole stream in memory. A label longer than 255 bytes raises std::range_error.
std::string SaveChartToBytes(const Chart& chart, bool includeData);
/// ".cht" is added to a name without an extension. The file is replaced only once the stream is complete.
void SaveChartToFile(const Chart& chart, const std::string& fileName, bool includeData);

} // namespace chart
