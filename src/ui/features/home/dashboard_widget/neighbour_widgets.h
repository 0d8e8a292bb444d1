#pragma once
// What the dashboard tiles need of widgets whose own areas are built elsewhere: the stat card, progress,
// calendar, table, clock-graph and template controllers (each a small abstract class with the values the
// tile and its content read), and the views and contents those areas supply. The areas register their
// factories in `dashboardWidgetNeighbours()`; until one does, the tile registers a stand-in controller that
// holds the specification and never loads, and the content shows only its own empty-state text (or nothing).
#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/data/domain_type.h"
#include "core/features/tags/tag_model.h"
#include "core/kernel/json.h"
#include "core/kestrun_widgets/query_value_metric.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/widget_enums.h"
#include "ui/shared/widget_controllers/abstract_kestrun_widget_controller.h"

class QWidget;

namespace kestrun {

class ScrollController;

// The result of a stat-card query.
struct TextQueryVariableResult {
  std::optional<double> resultValue;
  int64_t itemCountForResult = 0;
  bool operator==(const TextQueryVariableResult&) const = default;
};

// What a progress bar shows.
struct ProgressBarData {
  double currentValue = 0;
  double targetValue = 0;
  std::string label;
  std::string title;
  bool operator==(const ProgressBarData&) const = default;
};

// The stat card's controller. Every value change emits valuesChanged.
class TextQueryWidgetController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
  virtual bool isLoading() const = 0;
  virtual bool hasError() const = 0;
  virtual std::string errorMessage() const = 0;
  virtual QueryValueMetric metric() const = 0;
  virtual std::vector<KestrunFilter> filters() const = 0;
  virtual std::optional<TextQueryVariableResult> result() const = 0;
  virtual DateTimeRange dateRange() const = 0;
 signals:
  void valuesChanged();
};

class ProgressBarController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
  virtual bool isLoading() const = 0;
  virtual bool hasError() const = 0;
  virtual std::string errorMessage() const = 0;
  virtual double currentValue() const = 0;
  virtual double progress() const = 0;
  virtual std::optional<double> target() const = 0;
  virtual std::optional<std::string> metric() const = 0;
  virtual CalculationType calculationType() const = 0;
  virtual std::optional<std::string> widgetType() const = 0;  // the progress widget type's name
 signals:
  void valuesChanged();
};

// Both calendars: the visible range, and loading a new one.
class ProgressCalendarWithQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
  virtual DateTimeRange dateRange() const = 0;
  virtual void setDateRange(const DateTimeRange& range) = 0;
 signals:
  void valuesChanged();
};

class BasicCalendarQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
  virtual DateTimeRange visibleDateRange() const = 0;
  virtual void onDateRangeChanged(const DateTimeRange& range) = 0;  // stores the range and loads it
 signals:
  void valuesChanged();
};

class DataTableWithDataQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
  virtual DomainType domain() const = 0;
  virtual bool isLoading() const = 0;
  virtual std::vector<Json> rows() const = 0;
  virtual std::vector<TagModel> tags() const = 0;
  virtual std::vector<std::string> columns() const = 0;
  virtual bool showTags() const = 0;
  virtual DateTimeRange dateRange() const = 0;
  virtual std::vector<KestrunFilter> filters() const = 0;
 signals:
  void valuesChanged();
};

class ClockGraphWithQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
};

class TrainingSessionTemplateWithQueryController : public AbstractKestrunWidgetController {
  Q_OBJECT
 public:
  using AbstractKestrunWidgetController::AbstractKestrunWidgetController;
};

// What the table view of the table content is given.
struct TableViewInputs {
  std::vector<Json> rows;
  std::string dateFormat;              // the user's short date pattern, else "dd.MM.yyyy"
  std::vector<std::string> columns;    // with "tags" appended when tags show
  struct Tag {
    std::string name, color, sessionId;
  };
  std::vector<Tag> tags;
  DomainType domain = DomainType::training;
  std::function<void(const Json& row)> onRowTap;
  std::function<void(const Json& row)> onRefresh;
  std::function<void(const Json& row)> onDelete;             // training tables only
  std::function<void(const std::string& column)> onColumnChart;  // training tables only
  ScrollController* parentScroll = nullptr;
};

// The factories the neighbouring areas register. Every one may stay empty.
struct DashboardWidgetNeighbours {
  std::function<std::shared_ptr<TextQueryWidgetController>(const KestrunWidgetSpecV2&)> textQueryController;
  std::function<std::shared_ptr<ProgressBarController>(const KestrunWidgetSpecV2&)> progressBarController;
  std::function<std::shared_ptr<ProgressCalendarWithQueryController>(const KestrunWidgetSpecV2&)> progressCalendarController;
  std::function<std::shared_ptr<BasicCalendarQueryController>(const KestrunWidgetSpecV2&)> basicCalendarController;
  std::function<std::shared_ptr<DataTableWithDataQueryController>(DomainType, const KestrunWidgetSpecV2&)> dataTableController;
  std::function<std::shared_ptr<ClockGraphWithQueryController>(const KestrunWidgetSpecV2&)> clockGraphController;
  std::function<std::shared_ptr<TrainingSessionTemplateWithQueryController>(const KestrunWidgetSpecV2&)> templateController;

  // The linear bar, or the circular gauge (with the widget's title as title and footer).
  std::function<QWidget*(const ProgressBarData& data, std::optional<LimitType> limitType, bool circular)> progressBarView;
  // The calendars bound to their controllers; `isFullScreen` shows the progress calendar's year toggle.
  std::function<QWidget*(BasicCalendarQueryController&, const KestrunWidgetSpecV2&)> basicCalendarView;
  std::function<QWidget*(ProgressCalendarWithQueryController&, const KestrunWidgetSpecV2&, bool isFullScreen,
                         std::function<void(const DateTimeRange&)> onDateRangeChanged)>
      progressCalendarView;
  std::function<QWidget*(const TableViewInputs&)> tableView;
  std::function<QWidget*(const KestrunWidgetSpecV2&)> clockGraphView;  // finds its controller by the widget id
  std::function<QWidget*(const KestrunWidgetSpecV2&)> templateView;    // finds its controller by the widget id
  // The readiness content and the latest-sleep card (each loads by itself).
  std::function<QWidget*()> readinessContent;
  std::function<QWidget*()> sleepCardWithFuture;
  // The sleep drill-down: the record's date text ("Sleep <date>" titles its page) or none when missing, and
  // its details page.
  std::function<QFuture<std::optional<std::string>>(const std::string& sleepId)> findSleepDate;
  std::function<QWidget*(const std::string& sleepId)> sleepDetails;
};

// The one process-wide set.
DashboardWidgetNeighbours& dashboardWidgetNeighbours();

// The controllers the tile and the contents register: the neighbour's when its factory is set, else a
// stand-in that holds the specification and never loads.
std::shared_ptr<TextQueryWidgetController> makeTextQueryWidgetController(const KestrunWidgetSpecV2& spec);
std::shared_ptr<ProgressBarController> makeProgressBarController(const KestrunWidgetSpecV2& spec);
std::shared_ptr<ProgressCalendarWithQueryController> makeProgressCalendarController(const KestrunWidgetSpecV2& spec);
std::shared_ptr<BasicCalendarQueryController> makeBasicCalendarController(const KestrunWidgetSpecV2& spec);
std::shared_ptr<DataTableWithDataQueryController> makeDataTableController(DomainType domain, const KestrunWidgetSpecV2& spec);
std::shared_ptr<ClockGraphWithQueryController> makeClockGraphController(const KestrunWidgetSpecV2& spec);
std::shared_ptr<TrainingSessionTemplateWithQueryController> makeTemplateController(const KestrunWidgetSpecV2& spec);

// The calendar ranges navigation asks for: 30 days from a month's first day, 6 from a week's, 1 from a day.
DateTimeRange basicCalendarMonthRange(const DateTime& firstDay);
DateTimeRange basicCalendarWeekRange(const DateTime& firstDay);
DateTimeRange basicCalendarDayRange(const DateTime& day);

}  // namespace kestrun
