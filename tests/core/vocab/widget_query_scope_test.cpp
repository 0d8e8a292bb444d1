// Which filters and time range a widget's query runs with, how an editor writes them back, and the
// analytics table's column keys.
#include "core/widget_spec/widget_query_scope.h"

#include <gtest/gtest.h>

#include "core/widget_spec/analytics_table_columns.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "test_support.h"

namespace kestrun {
namespace {


// A stat card over a metrics query; `data` is the data section's JSON. Two filters and a custom June
// range on the widget itself.
KestrunWidgetSpecV2 scopedWidget(const std::string& data) {
  const std::string text = R"({"version":2,"id":"w1","title":"Distance","kind":"visualization",
    "layout":{"x":0,"y":0,"z":0,"width":1,"height":1,"hideHeader":false},
    "data":)" + data + R"(,
    "presentation":{"view":"statCard","calculationType":"sum","timeType":"daily"},
    "timeRange":{"start":1748725200000,"end":1751317200000,"type":"custom"},
    "filters":[{"id":"f1","metric":"training.type","comparison":"=","values":["running"]},
               {"id":"f2","metric":"integration","comparison":"=","values":["garmin"]}]})";
  return KestrunWidgetSpecV2::fromMap(Json::parse(text));
}

std::vector<std::string> filterIds(const std::vector<KestrunFilter>& filters) {
  std::vector<std::string> ids;
  for (const auto& f : filters) ids.push_back(f.id());
  return ids;
}

const char* kQueryWithoutScope = R"({"type":"metricsQuery","dataset":"training","metrics":[],"filters":[]})";
const char* kQueryWithOwnScope = R"({"type":"metricsQuery","dataset":"training","metrics":[],
    "filters":[{"id":"q1","metric":"training.distance","comparison":">","values":["5000"]}],
    "timeRange":{"start":null,"end":null,"type":"pastRolling7Days"}})";

TEST(WidgetQueryScopeTest, DataSectionWinsEachPartSeparately) {
  const auto plain = resolveWidgetQueryScope(scopedWidget(kQueryWithoutScope));
  EXPECT_EQ(filterIds(plain.filters), (std::vector<std::string>{"f1", "f2"}));
  EXPECT_EQ(plain.timeRange.type, KestrunTimeRangeQuickSelection::custom);

  const auto own = resolveWidgetQueryScope(scopedWidget(kQueryWithOwnScope));
  EXPECT_EQ(filterIds(own.filters), (std::vector<std::string>{"q1"}));
  EXPECT_EQ(own.timeRange.type, KestrunTimeRangeQuickSelection::pastRolling7Days);

  // Own filters, the widget's time range.
  const auto mixed = resolveWidgetQueryScope(scopedWidget(R"({"type":"entitySelection","source":"trainingSessions",
      "filters":[{"id":"e1","metric":"training.type","comparison":"=","values":["cycling"]}]})"));
  EXPECT_EQ(filterIds(mixed.filters), (std::vector<std::string>{"e1"}));
  EXPECT_EQ(mixed.timeRange.type, KestrunTimeRangeQuickSelection::custom);

  const auto stat = resolveWidgetQueryScope(scopedWidget(R"({"type":"staticContent"})"));
  EXPECT_EQ(filterIds(stat.filters), (std::vector<std::string>{"f1", "f2"}));
}

TEST(WidgetQueryScopeTest, WrittenTimeRangeResolvesBackAtBothLevelsFiltersUntouched) {
  const KestrunTimeRange week{std::nullopt, std::nullopt, KestrunTimeRangeQuickSelection::currentCalendarWeek};
  for (const char* data : {kQueryWithoutScope, kQueryWithOwnScope}) {
    const auto spec = scopedWidget(data);
    const auto written = applyWidgetQueryScope(spec, std::nullopt, week);
    EXPECT_EQ(written.timeRange(), week);
    EXPECT_EQ(written.dataAs<MetricsQueryData>()->timeRange, week);
    EXPECT_EQ(resolveWidgetQueryScope(written).timeRange, week);
    EXPECT_EQ(written.filters(), spec.filters());
    EXPECT_EQ(written.dataAs<MetricsQueryData>()->filters, spec.dataAs<MetricsQueryData>()->filters);
    EXPECT_EQ(written.dataAs<MetricsQueryData>()->dataset, "training");
    // The input is a value: unchanged.
    EXPECT_EQ(spec.timeRange().type, KestrunTimeRangeQuickSelection::custom);
  }
}

TEST(WidgetQueryScopeTest, WrittenFiltersResolveBackAndOtherDataStaysUntouched) {
  const std::vector<KestrunFilter> one{KestrunFilter("sleep.sleep_score", QuerableItemFilterComparison::moreThan, {Json("70")}, "n1")};
  const auto written = applyWidgetQueryScope(scopedWidget(kQueryWithOwnScope), one, std::nullopt);
  EXPECT_EQ(filterIds(resolveWidgetQueryScope(written).filters), (std::vector<std::string>{"n1"}));
  EXPECT_EQ(filterIds(written.filters()), (std::vector<std::string>{"n1"}));
  EXPECT_EQ(written.dataAs<MetricsQueryData>()->timeRange->type, KestrunTimeRangeQuickSelection::pastRolling7Days);

  const auto stat = scopedWidget(R"({"type":"staticContent"})");
  const auto statWritten = applyWidgetQueryScope(stat, one, std::nullopt);
  EXPECT_EQ(statWritten.data(), stat.data());
  EXPECT_EQ(filterIds(statWritten.filters()), (std::vector<std::string>{"n1"}));
}

TEST(WidgetQueryScopeTest, DatesOfTheScope) {
  FakeClock clock(DateTime::local(2025, 6, 18, 12, 0));
  const DateTime start = DateTime::local(2025, 5, 1), end = DateTime::local(2025, 5, 8);
  // A range that follows the current date keeps its stored dates; a custom one too.
  for (auto type : {KestrunTimeRangeQuickSelection::customDynamicFromCurrentDate, KestrunTimeRangeQuickSelection::custom}) {
    const WidgetQueryScope scope{{}, {start, end, type}};
    EXPECT_EQ(scope.toDateTimeRange(clock), (DateTimeRange{start, end})) << static_cast<int>(type);
  }
  const WidgetQueryScope dynamicEmpty{{}, {std::nullopt, std::nullopt, KestrunTimeRangeQuickSelection::customDynamicFromCurrentDate}};
  EXPECT_EQ(dynamicEmpty.toDateTimeRange(clock).end, clock.now());
  const WidgetQueryScope rolling{{}, {start, end, KestrunTimeRangeQuickSelection::pastRolling7Days}};
  EXPECT_EQ(rolling.toDateTimeRange(clock), KestrunTimeRange(rolling.timeRange).toDateTimeRange(false, clock));
  EXPECT_NE(rolling.toDateTimeRange(clock).start, start);
}

TEST(AnalyticsTableColumnsTest, ColumnKeys) {
  auto query = std::make_shared<MetricsQueryData>();
  query->metrics.push_back(QueryMetric{.key = "km", .metric = "training.distance"});
  query->metrics.push_back(QueryMetric{.key = "empty", .metric = ""});
  MetricsQueryData sleepQuery;
  sleepQuery.dataset = " sleep ";
  struct {
    const char* name;
    const MetricsQueryData* query;
    DomainType domain;
    const char* expected;
  } cases[] = {
      {"distance", nullptr, DomainType::sleep, "sleep.distance"},
      {"distance", &sleepQuery, DomainType::training, "sleep.distance"},
      {"  training.distance ", nullptr, DomainType::sleep, "training.distance"},
      {"apple_health.steps", nullptr, DomainType::training, "apple_health.steps"},
      {"garmin.training.hr_average", nullptr, DomainType::training, "training.garmin.training.hr_average"},
      {"sleep.tags", nullptr, DomainType::training, "sleep.tags"},
      {"tags", nullptr, DomainType::sleep, "tags"},
      {"   ", nullptr, DomainType::sleep, "   "},
      {"km", query.get(), DomainType::training, "training.distance"},
      {"empty", query.get(), DomainType::body, "body.empty"},
      {"weight", nullptr, DomainType::body, "body.weight"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveAnalyticsTableColumnKey(c.name, c.query, c.domain), c.expected) << "'" << c.name << "'";
  EXPECT_EQ(resolveAnalyticsTableColumns({"distance", "tags", "sleep.score"}, nullptr, DomainType::sleep),
            (std::vector<std::string>{"sleep.distance", "tags", "sleep.score"}));
}

TEST(AnalyticsTableColumnsTest, OrderBy) {
  EXPECT_EQ(resolveAnalyticsTableOrderBy(std::nullopt, nullptr, DomainType::training), std::nullopt);
  EXPECT_EQ(resolveAnalyticsTableOrderBy(std::string(" "), nullptr, DomainType::training), " ");
  EXPECT_EQ(resolveAnalyticsTableOrderBy(std::string("start_time"), nullptr, DomainType::training), "training.start_time");
}

}  // namespace
}  // namespace kestrun
