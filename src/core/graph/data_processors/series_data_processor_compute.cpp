#include "core/graph/data_processors/series_data_processor_compute.h"

#include <nlohmann/json.hpp>

#include "core/graph/data_processors/series_data_processor.h"

namespace kestrun {

KestrunVariableWithData seriesDataProcessorCompute(SeriesDataProcessorComputeInput input) {
  return SeriesDataProcessor::processVariableData(input.fillMissingPoints, input.graphConfig, std::move(input.rawData),
                                                  input.variable, input.fallbackDateRange);
}

}  // namespace kestrun
