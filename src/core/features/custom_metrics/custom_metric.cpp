#include "core/features/custom_metrics/custom_metric.h"

#include <nlohmann/json.hpp>

#include "core/common/text.h"

namespace kestrun {

bool isCustomMetric(std::string_view name) { return asciiLower(trimmed(name)).starts_with("custom."); }

}  // namespace kestrun
