#pragma once
// The comparison, correlation, tag and gap-filling switches a chart presentation stores and its chart
// configuration carries under the same names: one record, read and written in one place for both.
#include <cstddef>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct ChartComparisonSettings {
  bool periodOverPeriodComparison = false;
  bool fillBetweenPeriodOverPeriod = false;
  std::vector<std::string> differenceSeriesKeys{};
  bool showCorrelations = false;
  CorrelationMode correlationMode = CorrelationMode::none;
  std::vector<std::string> selectedCorrelationMetrics{};
  bool showTags = false;
  bool showMissingPoints = false;

  // Missing or null keys keep the defaults; TypeError for a present value of the wrong kind.
  void readComparisonSettings(const Json& map);
  // The eight keys in their stored order.
  void writeComparisonSettings(Json& map) const;
  size_t comparisonSettingsHash() const;
  bool operator==(const ChartComparisonSettings&) const = default;
};

}  // namespace kestrun
