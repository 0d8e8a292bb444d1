#include "core/widget_spec/widget_enums.h"

#include <vector>

namespace kestrun {

std::string getDomainTypeStringFromMetric(std::string_view metric) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const auto dot = metric.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(metric.substr(start));
      break;
    }
    parts.push_back(metric.substr(start, dot - start));
    start = dot + 1;
  }
  return std::string(parts.size() <= 2 ? parts[0] : parts[1]);
}

}  // namespace kestrun
