#pragma once
// The presentations with settings of the stat card, table, session map, one session's samples and the
// performance-management view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/widget_spec/widget_enums.h"
#include "core/widget_spec/widget_presentation.h"

namespace kestrun {

enum class MapColoringMode { sportType, tag, uniquePerSession, cluster };
KESTRUN_ENUM_NAMES(MapColoringMode, "sportType", "tag", "uniquePerSession", "cluster");
enum class TrainingSessionSamplesXAxisMode { timeFromStart, timeOfDay };
KESTRUN_ENUM_NAMES(TrainingSessionSamplesXAxisMode, "timeFromStart", "timeOfDay");
enum class PerformanceWidgetMode { load, power };
KESTRUN_ENUM_NAMES(PerformanceWidgetMode, "load", "power");

class StatCardPresentation final : public WidgetPresentation {
 public:
  CalculationType calculationType = CalculationType::sum;
  CalculationTimeType timeType = CalculationTimeType::daily;

  WidgetView view() const override { return WidgetView::statCard; }
  static std::shared_ptr<const StatCardPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

class TablePresentation final : public WidgetPresentation {
 public:
  std::vector<std::string> columns{};
  std::optional<int64_t> maxItems{};
  std::optional<std::string> orderBy{};
  std::optional<OrderType> orderType{};  // an unknown name reads as absent
  bool showTags = true;

  WidgetView view() const override { return WidgetView::table; }
  static std::shared_ptr<const TablePresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

class SessionMapPresentation final : public WidgetPresentation {
 public:
  MapColoringMode coloringMode = MapColoringMode::sportType;
  bool useDBScan = true;
  double dbscanEpsilonInMeters = 100.0;
  int64_t dbscanMinPoints = 2;
  bool useRouteSimilarity = true;
  double routeStrokeWidth = 3.0;
  std::optional<int64_t> maxItems{};

  WidgetView view() const override { return WidgetView::sessionMap; }
  // Without "coloringMode" the older "useTagsColors" true gives tag; it is never written.
  static std::shared_ptr<const SessionMapPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

// The mode whose name equals the text exactly; sportType for anything else.
MapColoringMode mapColoringModeFromName(const std::optional<std::string>& name);

class TrainingSessionSamplesPresentation final : public WidgetPresentation {
 public:
  std::vector<std::string> sampleVariables{"hr", "speed", "pace", "power"};
  bool showAverages = false;
  bool showMultipleGraphs = false;
  TrainingSessionSamplesXAxisMode xAxisMode = TrainingSessionSamplesXAxisMode::timeFromStart;

  WidgetView view() const override { return WidgetView::trainingSessionSamples; }
  static std::shared_ptr<const TrainingSessionSamplesPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

class PerformanceManagementPresentation final : public WidgetPresentation {
 public:
  PerformanceWidgetMode mode = PerformanceWidgetMode::load;
  std::string sport{};
  bool useWattsPerKg = false;
  bool showRankings = false;

  WidgetView view() const override { return WidgetView::performanceManagement; }
  static std::shared_ptr<const PerformanceManagementPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

}  // namespace kestrun
