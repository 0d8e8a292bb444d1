#pragma once
// The worker entry of chart series processing: one record in, the processed series out, so that
// computeWithFallback can run it on the worker pool for large results.
#include <optional>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/graph/graph_configuration.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

struct SeriesDataProcessorComputeInput {
  std::optional<DateTimeRange> fallbackDateRange{};
  bool fillMissingPoints = false;
  GraphConfiguration graphConfig{};
  std::vector<Json> rawData;  // no initialiser: that would need the whole JSON library here
  KestrunVariable variable{};
};

// SeriesDataProcessor::processVariableData of the record's fields.
KestrunVariableWithData seriesDataProcessorCompute(SeriesDataProcessorComputeInput input);

}  // namespace kestrun
