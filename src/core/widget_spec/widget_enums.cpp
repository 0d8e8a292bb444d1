#include "core/widget_spec/widget_enums.h"

namespace kestrun {

std::string getDomainTypeStringFromMetric(std::string_view metric) {
  const auto first = metric.find('.');
  if (first == std::string_view::npos) return std::string(metric);
  const auto second = metric.find('.', first + 1);
  // Two parts: domain.field; three or more: integration.domain.field...
  if (second == std::string_view::npos) return std::string(metric.substr(0, first));
  return std::string(metric.substr(first + 1, second - first - 1));
}

}  // namespace kestrun
