#include "core/widget_spec/chart_comparison_settings.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/widget_spec/spec_hash.h"

namespace kestrun {
namespace jf = json_fields;

void ChartComparisonSettings::readComparisonSettings(const Json& map) {
  periodOverPeriodComparison = jf::boolean(map, "periodOverPeriodComparison", false);
  fillBetweenPeriodOverPeriod = jf::boolean(map, "fillBetweenPeriodOverPeriod", false);
  differenceSeriesKeys = jf::optTextList(map, "differenceSeriesKeys").value_or(std::vector<std::string>{});
  showCorrelations = jf::boolean(map, "showCorrelations", false);
  correlationMode = jf::enumOr(map, "correlationMode", CorrelationMode::none);
  selectedCorrelationMetrics = jf::optTextList(map, "selectedCorrelationMetrics").value_or(std::vector<std::string>{});
  showTags = jf::boolean(map, "showTags", false);
  showMissingPoints = jf::boolean(map, "showMissingPoints", false);
}

void ChartComparisonSettings::writeComparisonSettings(Json& m) const {
  m["periodOverPeriodComparison"] = periodOverPeriodComparison;
  m["fillBetweenPeriodOverPeriod"] = fillBetweenPeriodOverPeriod;
  m["differenceSeriesKeys"] = differenceSeriesKeys;
  m["showCorrelations"] = showCorrelations;
  m["correlationMode"] = std::string(toName(correlationMode));
  m["selectedCorrelationMetrics"] = selectedCorrelationMetrics;
  m["showTags"] = showTags;
  m["showMissingPoints"] = showMissingPoints;
}

size_t ChartComparisonSettings::comparisonSettingsHash() const {
  size_t flags = 0;
  for (bool b : {periodOverPeriodComparison, fillBetweenPeriodOverPeriod, showCorrelations, showTags, showMissingPoints})
    flags = flags * 2 + (b ? 1 : 0);
  size_t h = hashCombine(flags, static_cast<size_t>(correlationMode));
  h = hashCombine(h, spec_hash::texts(differenceSeriesKeys));
  return hashCombine(h, spec_hash::texts(selectedCorrelationMetrics));
}

}  // namespace kestrun
