#include "ui/features/home/dashboard_widget/neighbour_widgets.h"

#include "core/kernel/clock.h"

namespace kestrun {

namespace {

DateTimeRange lastDays(int days) {
  const DateTime now = clock().now();
  return {now.addDays(-days), now};
}

// The stand-ins: they hold the specification and report "nothing loaded" for ever.
class StandInTextQueryController final : public TextQueryWidgetController {
 public:
  using TextQueryWidgetController::TextQueryWidgetController;
  bool isLoading() const override { return false; }
  bool hasError() const override { return false; }
  std::string errorMessage() const override { return {}; }
  QueryValueMetric metric() const override { return {}; }
  std::vector<KestrunFilter> filters() const override { return {}; }
  std::optional<TextQueryVariableResult> result() const override { return std::nullopt; }
  DateTimeRange dateRange() const override { return range_; }

 private:
  DateTimeRange range_ = lastDays(30);
};

class StandInProgressBarController final : public ProgressBarController {
 public:
  using ProgressBarController::ProgressBarController;
  bool isLoading() const override { return false; }
  bool hasError() const override { return false; }
  std::string errorMessage() const override { return {}; }
  double currentValue() const override { return 0; }
  double progress() const override { return 0; }
  std::optional<double> target() const override { return std::nullopt; }
  std::optional<std::string> metric() const override { return std::nullopt; }
  CalculationType calculationType() const override { return CalculationType::sum; }
  std::optional<std::string> widgetType() const override { return std::nullopt; }
};

class StandInProgressCalendarController final : public ProgressCalendarWithQueryController {
 public:
  using ProgressCalendarWithQueryController::ProgressCalendarWithQueryController;
  DateTimeRange dateRange() const override { return range_; }
  void setDateRange(const DateTimeRange& range) override { range_ = range; }

 private:
  DateTimeRange range_ = lastDays(365);
};

class StandInBasicCalendarController final : public BasicCalendarQueryController {
 public:
  using BasicCalendarQueryController::BasicCalendarQueryController;
  DateTimeRange visibleDateRange() const override { return range_; }
  void onDateRangeChanged(const DateTimeRange& range) override { range_ = range; }

 private:
  DateTimeRange range_ = lastDays(30);
};

class StandInDataTableController final : public DataTableWithDataQueryController {
 public:
  StandInDataTableController(DomainType domain, KestrunWidgetSpecV2 spec)
      : DataTableWithDataQueryController(std::move(spec)), domain_(domain) {}
  DomainType domain() const override { return domain_; }
  bool isLoading() const override { return false; }
  std::vector<Json> rows() const override { return {}; }
  std::vector<TagModel> tags() const override { return {}; }
  std::vector<std::string> columns() const override { return {}; }
  bool showTags() const override { return true; }
  DateTimeRange dateRange() const override { return range_; }
  std::vector<KestrunFilter> filters() const override { return {}; }

 private:
  DomainType domain_;
  DateTimeRange range_ = lastDays(7);
};

class StandInClockGraphController final : public ClockGraphWithQueryController {
 public:
  using ClockGraphWithQueryController::ClockGraphWithQueryController;
};

class StandInTemplateController final : public TrainingSessionTemplateWithQueryController {
 public:
  using TrainingSessionTemplateWithQueryController::TrainingSessionTemplateWithQueryController;
};

template <class Stand, class Factory, class... Args>
auto makeOr(const Factory& factory, const KestrunWidgetSpecV2& spec, Args... args) {
  if (factory)
    if (auto made = factory(args..., spec)) return made;
  if constexpr (sizeof...(Args) == 0)
    return std::static_pointer_cast<typename decltype(factory(spec))::element_type>(std::make_shared<Stand>(spec));
  else
    return std::static_pointer_cast<typename decltype(factory(args..., spec))::element_type>(
        std::make_shared<Stand>(args..., spec));
}

}  // namespace

DashboardWidgetNeighbours& dashboardWidgetNeighbours() {
  static DashboardWidgetNeighbours neighbours;
  return neighbours;
}

std::shared_ptr<TextQueryWidgetController> makeTextQueryWidgetController(const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInTextQueryController>(dashboardWidgetNeighbours().textQueryController, spec);
}
std::shared_ptr<ProgressBarController> makeProgressBarController(const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInProgressBarController>(dashboardWidgetNeighbours().progressBarController, spec);
}
std::shared_ptr<ProgressCalendarWithQueryController> makeProgressCalendarController(const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInProgressCalendarController>(dashboardWidgetNeighbours().progressCalendarController, spec);
}
std::shared_ptr<BasicCalendarQueryController> makeBasicCalendarController(const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInBasicCalendarController>(dashboardWidgetNeighbours().basicCalendarController, spec);
}
std::shared_ptr<DataTableWithDataQueryController> makeDataTableController(DomainType domain, const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInDataTableController>(dashboardWidgetNeighbours().dataTableController, spec, domain);
}
std::shared_ptr<ClockGraphWithQueryController> makeClockGraphController(const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInClockGraphController>(dashboardWidgetNeighbours().clockGraphController, spec);
}
std::shared_ptr<TrainingSessionTemplateWithQueryController> makeTemplateController(const KestrunWidgetSpecV2& spec) {
  return makeOr<StandInTemplateController>(dashboardWidgetNeighbours().templateController, spec);
}

DateTimeRange basicCalendarMonthRange(const DateTime& firstDay) { return {firstDay, firstDay.addDays(30)}; }
DateTimeRange basicCalendarWeekRange(const DateTime& firstDay) { return {firstDay, firstDay.addDays(6)}; }
DateTimeRange basicCalendarDayRange(const DateTime& day) { return {day, day.addDays(1)}; }

}  // namespace kestrun
