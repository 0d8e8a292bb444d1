#include "core/features/dashboard/templates/premade_dashboards.h"

#include <array>
#include <nlohmann/json.hpp>

#include "core/common/uuid.h"
#include "core/l10n/app_localizations.h"
#include "core/widget_spec/calendar_presentations.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/data_presentations.h"

namespace kestrun {
namespace {

using Q = KestrunTimeRangeQuickSelection;

KestrunTimeRange quick(Q selection) { return KestrunTimeRange{std::nullopt, std::nullopt, selection}; }

// Builds the widgets of one template; every filter is a new object with its own id.
class TemplateBuilder {
 public:
  TemplateBuilder(const AppLocalizations& l10n, const UuidGenerator& uuids, std::string training, std::string recovery)
      : l10n_(l10n), uuids_(uuids), training_(std::move(training)), recovery_(std::move(recovery)) {}

  enum class Filters { sport, recovery, none };
  enum class Sport { running, cycling };

  std::vector<KestrunFilter> filters(Filters kind, Sport sport) const {
    std::vector<KestrunFilter> out;
    if (kind == Filters::none) return out;
    if (kind == Filters::sport) {
      std::vector<Json> values = sport == Sport::running ? std::vector<Json>{"run", "running"}
                                                         : std::vector<Json>{"cycling", "bike"};
      out.emplace_back("training.type", QuerableItemFilterComparison::equal, std::move(values), uuids_.v1());
      out.emplace_back("integration", QuerableItemFilterComparison::equal, std::vector<Json>{Json(training_)},
                       uuids_.v1());
    } else {
      out.emplace_back("integration", QuerableItemFilterComparison::equal, std::vector<Json>{Json(recovery_)},
                       uuids_.v1());
    }
    return out;
  }

  QueryMetric metric(const std::string& key, CalculationType calculation, std::optional<TextKey> name = {}) const {
    QueryMetric m;
    m.key = uuids_.v4();
    m.metric = key;
    m.name = name ? l10n_.text(*name) : key;
    m.calculationType = calculation;
    return m;
  }

  struct Place {
    int64_t x, y, width, height;
  };

  // A metrics query over `metrics` with the same filters and range at both levels.
  KestrunWidgetSpecV2 query(TextKey title, Place place, std::vector<QueryMetric> metrics, WidgetPresentationPtr p,
                            Filters kind, Sport sport, Q range, std::optional<std::string> dataset = {},
                            std::optional<Q> topRange = {}) const {
    auto data = std::make_shared<MetricsQueryData>();
    data->dataset = std::move(dataset);
    data->metrics = std::move(metrics);
    data->filters = filters(kind, sport);
    data->timeRange = quick(range);
    return widget(title, place, data, std::move(p), quick(topRange.value_or(range)), filters(kind, sport));
  }

  KestrunWidgetSpecV2 sessionMap(TextKey title, Place place, Sport sport, Q range) const {
    auto data = std::make_shared<EntitySelectionData>();
    data->source = "trainingSessions";
    data->filters = filters(Filters::sport, sport);
    data->timeRange = quick(range);
    return widget(title, place, data, std::make_shared<SessionMapPresentation>(), quick(range),
                  filters(Filters::sport, sport));
  }

 private:
  KestrunWidgetSpecV2 widget(TextKey title, Place place, WidgetDataPtr data, WidgetPresentationPtr p,
                             KestrunTimeRange range, std::vector<KestrunFilter> topFilters) const {
    WidgetLayout layout;
    layout.x = place.x;
    layout.y = place.y;
    layout.width = place.width;
    layout.height = place.height;
    return KestrunWidgetSpecV2(uuids_.v4(), l10n_.text(title), WidgetKind::visualization, layout, std::move(data),
                               std::move(p), std::move(range), std::nullopt, std::move(topFilters));
  }

  const AppLocalizations& l10n_;
  const UuidGenerator& uuids_;
  std::string training_, recovery_;
};

ChartSeries series(const QueryMetric& metric, int64_t position, GraphType type, ArgbColor color, bool showLabel = false,
                   YAxisSide side = YAxisSide::left) {
  ChartSeries s;
  s.key = metric.key;
  s.position = position;
  s.graphType = type;
  s.color = color;
  s.showLabel = showLabel;
  s.valueLabelMode = showLabel ? GraphValueLabelMode::all : GraphValueLabelMode::off;
  s.yAxisSide = side;
  return s;
}

std::shared_ptr<ChartPresentation> chart(XAxisType axis, bool legend, BaseGraphType base = BaseGraphType::basic) {
  auto p = std::make_shared<ChartPresentation>();
  p->xAxisType = axis;
  p->showLegend = legend;
  p->baseGraphType = base;
  return p;
}

std::vector<QueryMetric> zoneMetrics(const TemplateBuilder& b, const std::string& prefix) {
  std::vector<QueryMetric> out;
  for (int zone = 1; zone <= 5; ++zone) out.push_back(b.metric(prefix + std::to_string(zone), CalculationType::sum));
  return out;
}

// Five stacked bars in zone order.
std::shared_ptr<ChartPresentation> zoneChart(const std::vector<QueryMetric>& metrics,
                                             const std::array<ArgbColor, 5>& colors) {
  auto p = chart(XAxisType::week, true, BaseGraphType::stackedBar);
  for (size_t i = 0; i < metrics.size(); ++i)
    p->series.push_back(series(metrics[i], static_cast<int64_t>(i), GraphType::bar, colors[i]));
  return p;
}

constexpr std::array<ArgbColor, 5> kHeartRateZoneColors{0xFFACD994, 0xFF7CBD65, 0xFFFFD23F, 0xFFF3A738, 0xFFFF6B35};
constexpr std::array<ArgbColor, 5> kDistributionColors{0xFF98C1D9, 0xFF3D5A80, 0xFF293241, 0xFFEE6C4D, 0xFFE0FBFC};

std::shared_ptr<TablePresentation> table(std::vector<std::string> columns, int64_t maxItems, std::string orderBy) {
  auto p = std::make_shared<TablePresentation>();
  p->columns = std::move(columns);
  p->maxItems = maxItems;
  p->orderBy = std::move(orderBy);
  p->orderType = OrderType::descending;
  p->showTags = true;
  return p;
}

std::shared_ptr<ProgressBarPresentation> progressBar(double target) {
  auto p = std::make_shared<ProgressBarPresentation>();
  p->target = target;
  p->calculationType = CalculationType::sum;
  p->circular = false;
  return p;
}

std::shared_ptr<StatCardPresentation> statCard(CalculationType calculation, CalculationTimeType time) {
  auto p = std::make_shared<StatCardPresentation>();
  p->calculationType = calculation;
  p->timeType = time;
  return p;
}

using F = TemplateBuilder::Filters;
using S = TemplateBuilder::Sport;

// The five zone times of a year as stacked weekly bars.
KestrunWidgetSpecV2 zoneWidget(const TemplateBuilder& b, TextKey title, TemplateBuilder::Place place,
                               const std::string& prefix, const std::array<ArgbColor, 5>& colors, S sport) {
  auto m = zoneMetrics(b, prefix);
  auto chart = zoneChart(m, colors);
  return b.query(title, place, std::move(m), std::move(chart), F::sport, sport, Q::currentCalendarYear);
}

std::vector<KestrunWidgetSpecV2> running(const TemplateBuilder& b, const std::string& training) {
  std::vector<KestrunWidgetSpecV2> w;
  w.push_back(b.sessionMap(TextKey::premadeWidgetRecentRunsMap, {0, 0, 4, 4}, S::running, Q::pastRolling28Days));
  w.push_back(b.query(TextKey::premadeWidgetRecentRuns, {0, 4, 4, 3}, {},
                      table({"training.distance", "training.duration", "training.pace_average", "training.hr_average",
                             "training.hr_max"},
                            5, "training.start_time"),
                      F::sport, S::running, Q::currentCalendarYear, "training"));
  {
    auto distance = b.metric("training.distance", CalculationType::sum);
    auto load = b.metric(training == "polar" ? "training.polar_cardio_load" : "training.exercise_load",
                         CalculationType::sum);
    auto p = chart(XAxisType::date, false);
    p->series = {series(distance, 0, GraphType::bar, 0xFF98C1D9, true),
                 series(load, 1, GraphType::line, 0xFF3D5A80, false, YAxisSide::right)};
    w.push_back(b.query(TextKey::premadeWidgetWeeklyRunningDistanceAndLoad, {4, 0, 4, 3}, {distance, load}, p,
                        F::sport, S::running, Q::currentCalendarYear));
  }
  {
    auto factor = b.metric("training.kestrun_hr_pace_factor", CalculationType::average);
    auto p = chart(XAxisType::week, false);
    p->series = {series(factor, 0, GraphType::line, 0xFF2A9D8F, true)};
    w.push_back(b.query(TextKey::premadeWidgetRunningEfficiencyTrend, {8, 0, 4, 3}, {factor}, p, F::sport, S::running,
                        Q::currentCalendarYear));
  }
  {
    std::vector<QueryMetric> m;
    for (const char* key : {"sleep.hr_average", "sleep.hr_min", "sleep.hrv_average", "sleep.hrv_min"})
      m.push_back(b.metric(key, CalculationType::sum));
    auto p = chart(XAxisType::date, false);
    p->series = {series(m[0], 0, GraphType::line, 0xFFEF5350, true), series(m[1], 1, GraphType::line, 0xFFE53935),
                 series(m[2], 2, GraphType::line, 0xFFF44336, true), series(m[3], 3, GraphType::line, 0xFFE53935)};
    p->series[0].showAverage = true;
    p->series[2].showAverage = true;
    w.push_back(b.query(TextKey::premadeWidgetWeeklyRecovery, {4, 3, 4, 3}, m, p, F::recovery, S::running,
                        Q::currentCalendarYear));
  }
  w.push_back(b.query(TextKey::premadeWidgetWeeklyRunningGoal, {4, 3, 4, 2},
                      {b.metric("training.distance", CalculationType::sum)}, progressBar(10000.0), F::sport,
                      S::running, Q::currentCalendarWeek));
  w.push_back(zoneWidget(b, TextKey::premadeWidgetRunningHrZonesYear, {0, 7, 4, 4}, "training.hr_zone_",
                         kHeartRateZoneColors, S::running));
  w.push_back(zoneWidget(b, TextKey::premadeWidgetRunningPaceDistribution, {4, 7, 4, 4}, "training.pace_zone_",
                         kDistributionColors, S::running));
  return w;
}

std::vector<KestrunWidgetSpecV2> cycling(const TemplateBuilder& b, const std::string& training) {
  std::vector<KestrunWidgetSpecV2> w;
  w.push_back(b.sessionMap(TextKey::premadeWidgetRecentRidesMap, {0, 0, 4, 4}, S::cycling, Q::pastRolling28Days));
  w.push_back(b.query(TextKey::premadeWidgetRecentRides, {0, 4, 4, 3}, {},
                      table({"training.distance", "training.duration", "training.speed_average", "training.hr_average",
                             "training.hr_max"},
                            5, "training.start_time"),
                      F::sport, S::cycling, Q::pastRolling28Days, "training"));
  {
    std::vector<QueryMetric> m{b.metric("training.distance", CalculationType::sum, TextKey::premadeMetricNameDistance)};
    auto p = chart(XAxisType::week, false);
    p->xAxis = "startTime";
    p->stackedColumn = "none";
    p->series = {series(m[0], 0, GraphType::bar, 0xFF98C1D9)};
    if (training == "garmin") {
      m.push_back(b.metric("training.exercise_load", CalculationType::sum, TextKey::premadeMetricNameLoad));
      p->series.push_back(series(m[1], 1, GraphType::smoothLine, 0xFFFFAB40, false, YAxisSide::right));
    }
    w.push_back(b.query(TextKey::premadeWidgetWeeklyCyclingDistanceWithExerciseLoad, {4, 0, 4, 3}, m, p, F::sport,
                        S::cycling, Q::currentCalendarYear, std::nullopt, Q::pastRolling28Days));
  }
  {
    auto factor =
        b.metric("training.kestrun_hr_power_factor", CalculationType::average, TextKey::premadeMetricNameHrPowerFactor);
    auto p = chart(XAxisType::week, false);
    p->series = {series(factor, 0, GraphType::line, 0xFF457B9D, true)};
    w.push_back(b.query(TextKey::premadeWidgetCyclingEfficiencyTrend, {8, 0, 4, 3}, {factor}, p, F::sport, S::cycling,
                        Q::currentCalendarYear));
  }
  auto distance = [&b] { return std::vector<QueryMetric>{b.metric("training.distance", CalculationType::sum)}; };
  w.push_back(b.query(TextKey::premadeWidgetWeeklyCyclingGoal, {4, 3, 4, 2}, distance(), progressBar(100000.0),
                      F::sport, S::cycling, Q::currentCalendarMonth));
  w.push_back(b.query(TextKey::premadeWidgetTotalCyclingDistanceThisMonth, {4, 5, 2, 2}, distance(),
                      statCard(CalculationType::sum, CalculationTimeType::monthly), F::sport, S::cycling,
                      Q::currentCalendarMonth));
  w.push_back(b.query(TextKey::premadeWidgetTotalCyclingDistanceThisYear, {6, 5, 2, 2}, distance(),
                      statCard(CalculationType::sum, CalculationTimeType::daily), F::sport, S::cycling,
                      Q::currentCalendarYear));
  w.push_back(b.query(TextKey::premadeWidgetWeeklyCyclingGoal, {4, 3, 4, 2}, distance(), progressBar(100000.0),
                      F::sport, S::cycling, Q::currentCalendarWeek));
  w.push_back(zoneWidget(b, TextKey::premadeWidgetCyclingHrZonesYear, {0, 7, 4, 4}, "training.hr_zone_",
                         kHeartRateZoneColors, S::cycling));
  w.push_back(zoneWidget(b, TextKey::premadeWidgetCyclingPowerDistribution, {4, 7, 4, 4}, "training.power_zone_",
                         kDistributionColors, S::cycling));
  return w;
}

std::vector<KestrunWidgetSpecV2> sleep(const TemplateBuilder& b) {
  std::vector<KestrunWidgetSpecV2> w;
  {
    auto p = chart(XAxisType::date, true);
    p->xAxis = "date";
    p->stackedColumn = "duration";
    w.push_back(b.query(TextKey::premadeWidgetSleepDuration, {0, 0, 4, 3},
                        {b.metric("sleep.duration", CalculationType::sum)}, p, F::recovery, S::running,
                        Q::pastRolling28Days));
  }
  w.push_back(b.query(TextKey::premadeWidgetRecentSleep, {0, 3, 4, 4}, {}, table({}, 7, "date"), F::recovery,
                      S::running, Q::pastRolling28Days, "sleep"));
  {
    QueryMetric empty = b.metric("", CalculationType::sum);
    empty.name.clear();
    w.push_back(b.query(TextKey::premadeWidgetSleepQualityCalendar, {4, 0, 4, 4}, {empty},
                        std::make_shared<ProgressCalendarPresentation>(), F::none, S::running, Q::pastRolling28Days));
  }
  w.push_back(b.query(TextKey::premadeWidgetAverageSleepScore, {4, 4, 4, 3},
                      {b.metric("sleep.sleep_score", CalculationType::average)},
                      statCard(CalculationType::average, CalculationTimeType::daily), F::recovery, S::running,
                      Q::pastRolling28Days));
  return w;
}

}  // namespace

std::vector<PremadeDashboardTemplate> getPremadeDashboards(const AppLocalizations& localizations,
                                                           const std::string& trainingIntegration,
                                                           const std::string& recoveryIntegration) {
  static const UuidGenerator uuids;
  return getPremadeDashboards(localizations, trainingIntegration, recoveryIntegration, uuids);
}

std::vector<PremadeDashboardTemplate> getPremadeDashboards(const AppLocalizations& localizations,
                                                           const std::string& trainingIntegration,
                                                           const std::string& recoveryIntegration,
                                                           const UuidGenerator& uuids) {
  const TemplateBuilder b(localizations, uuids, trainingIntegration, recoveryIntegration);
  return {{"premade_running", running(b, trainingIntegration)},
          {"premade_cycling", cycling(b, trainingIntegration)},
          {"premade_sleep", sleep(b)}};
}

std::string premadeTemplateDisplayName(const std::string& templateId, const AppLocalizations& localizations) {
  struct Name {
    const char* id;
    const char* en;
    const char* fi;
  };
  static constexpr std::array<Name, 3> kNames{{
      {"premade_running", "Running dashboard", "Juoksun koontinäyttö"},
      {"premade_cycling", "Cycling dashboard", "Pyöräilyn koontinäyttö"},
      {"premade_sleep", "Sleep dashboard", "Unen koontinäyttö"},
  }};
  for (const auto& n : kNames)
    if (templateId == n.id) return localizations.language() == AppLanguage::fi ? n.fi : n.en;
  return templateId;
}

}  // namespace kestrun
