#pragma once
// The performance widget's texts in English and Finnish: the load mode's tiles, chart, projections and
// peak line, and the power pane's series, dropdown hints and empty texts.
#include <cstdint>
#include <string>

#include "core/features/training/analytics/daily_effort_aggregator.h"

namespace kestrun {

struct PmcTexts {
  std::string fitness, fatigue, form;
  std::string chartTitle, loadSeries, trend7Series, trend28Series;
  std::string noData, failure;
  std::string formLabel(analytics::FormCategory category) const;
  std::string projectionPrefix(int days) const;                 // "In 7 d: " / "7 pv päästä: "
  std::string atPeak(const std::string& peak) const;           // "At peak fitness (61 CTL)"
  std::string belowPeak(const std::string& peak) const;        // "Peak fitness: 61 CTL"
  std::string daysAgo(int64_t days) const;                     // "12 d ago"
  bool finnish = false;
  static PmcTexts forLanguage(bool finnish);
};

struct PowerPaneTexts {
  std::string last90Days, allTime, previousSeason;
  std::string durationHint, rangeHint;
  std::string noPowerData, noEfforts, failure;
  static PowerPaneTexts forLanguage(bool finnish);
};

}  // namespace kestrun
