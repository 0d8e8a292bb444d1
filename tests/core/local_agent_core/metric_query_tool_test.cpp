#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/tools/metric_query_tool.h"
#include "core/kernel/errors.h"

namespace kestrun::agent {
namespace {

// Records the engine call and answers with canned rows.
struct RecordingMetricQuery {
  std::vector<std::string> variables;
  DateTimeRange range;
  MetricQueryOptions options;
  int calls = 0;
  std::vector<Json> rows;

  Json run(const Json& arguments) {
    const FakeClock clock(DateTime::local(2025, 6, 30, 12));
    return metricQueryToolWith(
        [this](const auto& v, const auto& r, const auto& o) {
          variables = v;
          range = r;
          options = o;
          ++calls;
          return rows;
        },
        clock, arguments);
  }

  std::vector<std::string> integrationValues() const {
    std::vector<std::string> out;
    int integrationFilters = 0;
    for (const auto& f : options.filters.value_or(std::vector<KestrunFilter>{})) {
      if (f.metric() != "integration") continue;
      ++integrationFilters;
      for (const auto& v : f.values()) out.push_back(v.get<std::string>());
    }
    EXPECT_LE(integrationFilters, 1);
    return out;
  }
};

const Json kQueryWeek{{"type", "pastRolling7Days"}};

TEST(MetricQueryTool, IntegrationPrefixesBecomeOneFilter) {
  struct Case {
    Json arguments;
    std::vector<std::string> variables;
    std::vector<std::string> integrations;
  };
  const std::vector<Case> cases = {
      {Json{{"metrics", {"garmin.training.hr_average"}}, {"dateRange", kQueryWeek}}, {"training.hr_average"},
       {"garmin"}},
      {Json{{"metrics", {"polar.sleep.sleep_score", "oura.sleep.sleep_score"}}, {"dateRange", kQueryWeek}},
       {"sleep.sleep_score", "sleep.sleep_score"}, {"polar", "oura"}},
      {Json{{"metrics", {"garmin.hrv"}}, {"dateRange", kQueryWeek}}, {"garmin.hrv"}, {}},
      {Json{{"metrics", "training.distance, ,training.duration"}, {"dateRange", kQueryWeek}},
       {"training.distance", "training.duration"}, {}},
      {Json{{"variables", {"kestrun.training.x"}}, {"dateRange", kQueryWeek}}, {"kestrun.training.x"}, {}},
      {Json{{"metrics", {"oura.sleep.sleep_score"}},
            {"filters", {{{"metric", "integration"}, {"comparison", "="}, {"values", {"polar"}}}}},
            {"dateRange", kQueryWeek}},
       {"sleep.sleep_score"}, {"polar"}},
      {Json{{"metrics", {"sleep.sleep_score"}}, {"orderBy", "garmin.sleep.sleep_score"}, {"dateRange", kQueryWeek}},
       {"sleep.sleep_score"}, {"garmin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    RecordingMetricQuery q;
    q.run(c.arguments);
    EXPECT_EQ(q.variables, c.variables);
    EXPECT_EQ(q.integrationValues(), c.integrations);
  }
}

TEST(MetricQueryTool, DateRanges) {
  RecordingMetricQuery q;
  q.run(Json{{"metrics", "sleep.duration"}, {"dateRange", "last 30 days"}});
  EXPECT_EQ(q.range.end.difference(q.range.start), std::chrono::days(28));
  q.run(Json{{"metrics", "sleep.duration"},
             {"dateRange", {{"type", "customDynamicFromCurrentDate"}, {"start", "2020-01-01"}}}});
  EXPECT_EQ(q.range.start, DateTime::local(2025, 5, 31, 12));
  q.run(Json{{"metrics", "sleep.duration"}, {"dateRange", {{"start", "2025-01-01"}, {"end", "2025-01-01"}}}});
  EXPECT_EQ(q.range, (DateTimeRange{DateTime::local(2025, 1, 1), DateTime::local(2025, 1, 1)}));
}

TEST(MetricQueryTool, AutomaticWeeklyAverage) {
  struct Case {
    Json arguments;
    std::optional<RollupType> type;
    std::optional<RollupTimeframe> timeframe;
  };
  const std::vector<Case> cases = {
      {Json{{"metrics", {"sleep.duration", "sleep.sleep_score"}}, {"dateRange", "pastRolling6Months"}},
       RollupType::avg, RollupTimeframe::week},
      {Json{{"metrics", {"sleep.duration"}}, {"dateRange", "pastRolling6Months"}}, std::nullopt, std::nullopt},
      {Json{{"metrics", {"sleep.duration", "sleep.sleep_score"}}, {"dateRange", "currentCalendarYear"},
            {"rollupType", "sum"}},
       RollupType::sum, std::nullopt},
      {Json{{"metrics", {"a.b", "c.d"}}, {"dateRange", {{"start", "2025-01-01T00:00"}, {"end", "2025-03-02T23:00"}}}},
       std::nullopt, std::nullopt},
      {Json{{"metrics", {"a.b", "c.d"}}, {"dateRange", {{"start", "2025-01-01T00:00"}, {"end", "2025-03-03T00:00"}}}},
       RollupType::avg, RollupTimeframe::week},
      {Json{{"metrics", {"a.b"}}, {"dateRange", kQueryWeek}, {"rollupTimeframe", "5Min"}}, std::nullopt,
       RollupTimeframe::fiveMin},
      {Json{{"metrics", {"a.b"}}, {"dateRange", kQueryWeek}, {"rollupTimeframe", "FiveMin"}}, std::nullopt,
       RollupTimeframe::fiveMin},
      {Json{{"metrics", {"a.b"}}, {"dateRange", kQueryWeek}, {"rollup", {{"type", "maximum"}, {"timeframe", "day"}}},
            {"rollupType", "sum"}},
       RollupType::max, RollupTimeframe::day},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    RecordingMetricQuery q;
    q.run(c.arguments);
    EXPECT_EQ(q.options.rollupType, c.type);
    EXPECT_EQ(q.options.rollupTimeframe, c.timeframe);
  }
}

TEST(MetricQueryTool, FiltersAreRepairedOrFail) {
  RecordingMetricQuery q;
  q.run(Json{{"metrics", {"training.distance"}},
             {"dateRange", kQueryWeek},
             {"filters", R"([{"metric":"training.type","comparison":="=","values":["run"]}])"}});
  ASSERT_TRUE(q.options.filters.has_value());
  EXPECT_EQ(q.options.filters->at(0).metric(), "training.type");
  for (const char* none : {"", "{}"}) {
    q.run(Json{{"metrics", {"a.b"}}, {"dateRange", kQueryWeek}, {"filters", none}});
    EXPECT_FALSE(q.options.filters.has_value());
  }
}

TEST(MetricQueryTool, ArgumentErrorsNameTheProblem) {
  struct Case {
    Json arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Json{{"dateRange", kQueryWeek}}, "Metrics list cannot be empty (provide `metrics` or legacy `variables`)"},
      {Json{{"metrics", "a.b"}},
       R"(Date range must have either a predefined "type" or both "start" and "end" fields)"},
      {Json{{"metrics", "a.b"}, {"dateRange", {{"start", "soon"}, {"end", "2025-01-01"}}}},
       R"(Invalid date format. Use ISO8601 format (e.g., "2025-01-01T00:00:00Z"))"},
      {Json{{"metrics", "a.b"}, {"dateRange", {{"start", "2025-01-01T00:00:00"}, {"end", "2024-12-31T23:59:59"}}}},
       "End date cannot be before start date"},
      {Json{{"metrics", "a.b"}, {"dateRange", kQueryWeek}, {"rollupTimeframe", "5 min"}},
       "Invalid rollup timeframe: 5 min. Supported timeframes: record, second, fiveSecond, min, fiveMin, hour, day, "
       "week, month, year"},
      {Json{{"metrics", "a.b"}, {"dateRange", kQueryWeek}, {"rollupType", "median"}},
       "Invalid rollup type: median. Supported types: avg, min, max, sum, count"},
      {Json{{"metrics", "a.b"}, {"dateRange", kQueryWeek}, {"orderDirection", "up"}},
       "Invalid orderDirection: up. Supported: asc, desc"},
      {Json{{"metrics", "a.b"}, {"dateRange", kQueryWeek}, {"filters", "integration is garmin"}},
       "Invalid filters format: "},
      {Json{{"metrics", "a.b"}, {"dateRange", kQueryWeek}, {"filters", {{"metric", "x"}, {"values", {1}}}}},
       "Invalid filters format: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.dump());
    RecordingMetricQuery q;
    try {
      q.run(c.arguments);
      ADD_FAILURE() << "no error";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
    }
    EXPECT_EQ(q.calls, 0);
  }
  RecordingMetricQuery q;
  EXPECT_THROW(q.run(Json{{"metrics", "a.b"}, {"dateRange", kQueryWeek}, {"limit", "10"}}), TypeError);
  EXPECT_THROW(q.run(Json{{"metrics", "a.b"}, {"dateRange", 7}}), ArgumentError);
}

TEST(MetricQueryTool, RowsAreTrimmedToWhatWasAsked) {
  RecordingMetricQuery q;
  q.rows = {Json{{"date", "2025-01-01"},
                 {"training.distance", 5},
                 {"training.start_time", "07:00"},
                 {"domainType", "training"},
                 {"id", 1}}};
  const auto rows = q.run(Json{{"metrics", {"training.distance"}}, {"dateRange", kQueryWeek}});
  ASSERT_EQ(rows.size(), 1u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : rows[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"date", "training.start_time", "training.distance", "id"}));
}

}  // namespace
}  // namespace kestrun::agent
