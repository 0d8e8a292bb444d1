#pragma once
// The basic calendar, progress calendar, progress bar and clock-graph presentations, and the two
// configuration records the calendar widgets build from them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"
#include "core/widget_spec/widget_presentation.h"

namespace kestrun {

enum class BasicCalendarViewMode { month, week, day };
KESTRUN_ENUM_NAMES(BasicCalendarViewMode, "month", "week", "day");
enum class ClockFormat { hour12, hour24 };
KESTRUN_ENUM_NAMES(ClockFormat, "hour12", "hour24");
enum class ClockGraphViewMode {
  sleepStartTime,
  sleepEndTime,
  sleepStartAndEnd,
  sleepPhases,
  deepSleep,
  remSleep,
  lightSleep,
  sleepDisruptions,
};
KESTRUN_ENUM_NAMES(ClockGraphViewMode, "sleepStartTime", "sleepEndTime", "sleepStartAndEnd", "sleepPhases",
                   "deepSleep", "remSleep", "lightSleep", "sleepDisruptions");
enum class ClockGraphDisplayMode { circular, linear };
KESTRUN_ENUM_NAMES(ClockGraphDisplayMode, "circular", "linear");

class BasicCalendarPresentation final : public WidgetPresentation {
 public:
  std::vector<KestrunVariable> selectedMetrics{};
  bool showPlannedSessions = true;
  bool showCompletedSessions = true;
  BasicCalendarViewMode viewMode = BasicCalendarViewMode::month;
  bool startOnMonday = false;
  bool showWeekDayLabels = true;
  CalendarType calendarType = CalendarType::monthly;

  WidgetView view() const override { return WidgetView::basicCalendar; }
  static std::shared_ptr<const BasicCalendarPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

class ProgressCalendarPresentation final : public WidgetPresentation {
 public:
  double target = 0;
  std::optional<LimitType> limitType{};
  CalculationType calculationType = CalculationType::sum;
  bool startOnMonday = false;
  bool showWeekDayLabels = true;
  bool showTargetInfo = true;
  bool showYearToggle = false;
  CalendarType calendarType = CalendarType::monthly;
  ProgressEvaluationMode evaluationMode = ProgressEvaluationMode::gradient;
  bool treatEmptyAsFailed = false;

  WidgetView view() const override { return WidgetView::progressCalendar; }
  static std::shared_ptr<const ProgressCalendarPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

class ProgressBarPresentation final : public WidgetPresentation {
 public:
  double target = 0;
  std::optional<LimitType> limitType{};
  CalculationType calculationType = CalculationType::sum;
  bool circular = false;

  WidgetView view() const override { return WidgetView::progressBar; }
  // Without "circular", the older "style" "circular" or "gauge" gives a circular bar; "style" is never written.
  static std::shared_ptr<const ProgressBarPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

class ClockGraphPresentation final : public WidgetPresentation {
 public:
  ClockFormat clockFormat = ClockFormat::hour24;
  std::optional<ClockGraphViewMode> viewMode{};
  ClockGraphDisplayMode displayMode = ClockGraphDisplayMode::circular;
  std::optional<std::string> selectedIntegration{};
  bool showAverages = true;

  WidgetView view() const override { return WidgetView::clockGraph; }
  static std::shared_ptr<const ClockGraphPresentation> fromMap(const Json& map);
  Json toMap() const override;
  size_t hash() const override;
  bool equals(const WidgetPresentation& other) const override;
};

struct BasicCalendarConfiguration {
  std::vector<KestrunVariable> selectedMetrics{};
  bool showPlannedSessions = true;
  bool showCompletedSessions = true;
  BasicCalendarViewMode viewMode = BasicCalendarViewMode::month;
  bool startOnMonday = false;
  bool showWeekDayLabels = true;
  CalendarType calendarType = CalendarType::monthly;

  static BasicCalendarConfiguration defaultConfiguration() { return {}; }
  static BasicCalendarConfiguration fromPresentation(const BasicCalendarPresentation& presentation);
  // The presentation's fields, or the default configuration when it holds another view.
  static BasicCalendarConfiguration fromPresentation(const WidgetPresentation& presentation);
  Json toMap() const;  // the presentation's keys without "view"

  struct Changes {
    std::optional<std::vector<KestrunVariable>> selectedMetrics{};
    std::optional<bool> showCompletedSessions{};
    std::optional<bool> showPlannedSessions{};
    std::optional<bool> startOnMonday{};
    std::optional<BasicCalendarViewMode> viewMode{};
  };
  BasicCalendarConfiguration copyWith(const Changes& changes) const;

  bool operator==(const BasicCalendarConfiguration&) const = default;
  size_t hash() const;
  std::string toString() const;
};

struct ProgressCalendarConfiguration {
  double target = 0;
  std::string metric{};
  std::optional<LimitType> limitType = LimitType::lessThan;
  CalculationType type = CalculationType::sum;
  bool startOnMonday = false;
  bool showWeekDayLabels = true;
  bool showTargetInfo = true;
  bool showYearToggle = false;
  CalendarType calendarType = CalendarType::monthly;
  ProgressEvaluationMode evaluationMode = ProgressEvaluationMode::gradient;
  bool treatEmptyAsFailed = false;

  static ProgressCalendarConfiguration defaultConfiguration() { return {}; }
  // The ten presentation fields (an absent limit type stays absent) and an empty metric.
  static ProgressCalendarConfiguration fromPresentation(const ProgressCalendarPresentation& presentation);
  static ProgressCalendarConfiguration fromPresentation(const WidgetPresentation& presentation);
  Json toMap() const;  // "limitType" is the name or null
  std::string toJson() const;

  ProgressCalendarConfiguration copyWith(std::optional<bool> showYearToggle) const;

  bool operator==(const ProgressCalendarConfiguration&) const = default;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun
