#pragma once
// Fakes of the subsystems a metric query reads: recording data sources with realistic rows, custom metric
// definitions, scripts and their evaluation, and a tag store.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/features/custom_metrics/custom_metric.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/metric_query/metric_domain_queries.h"
#include "core/metric_query/metric_query_services.h"
#include "metric_query_support.h"

namespace kestrun::testing {

// What every source was asked, by source name ("readiness" and "optimal" for the two others).
class SourceRecorder {
 public:
  void record(const std::string& source, MetricDomainQueryArgs args) {
    std::lock_guard lock(mutex_);
    calls_[source].push_back(std::move(args));
  }
  std::map<std::string, std::vector<MetricDomainQueryArgs>> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> sources() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : calls()) out.push_back(name);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<MetricDomainQueryArgs>> calls_;
};

// Two Garmin runs on 2 May (one of them tagged), one Polar ride on 3 May.
inline std::vector<Json> trainingRows() {
  return {Json::parse(R"({"training.id": "run-2", "training.start_time": "2024-05-02T18:00:00.000",
                          "training.distance": 7000.0, "training.duration": 2400, "training.type": "running",
                          "id": "run-2", "integration": "garmin", "domainType": "training"})"),
          Json::parse(R"({"training.id": "run-1", "training.start_time": "2024-05-02T07:00:00.000",
                          "training.distance": 5000.0, "training.duration": 1800, "training.type": "running",
                          "id": "run-1", "integration": "garmin", "domainType": "training"})"),
          Json::parse(R"({"training.id": "ride-1", "training.start_time": "2024-05-03T17:00:00.000",
                          "training.distance": 30000.0, "training.duration": 3600, "training.type": "cycling",
                          "id": "ride-1", "integration": "polar", "domainType": "training"})")};
}

inline std::vector<Json> sleepRows() {
  return {Json::parse(R"({"sleep.date": "2024-05-02T00:00:00.000", "sleep.id": "night-1",
                          "sleep.start_time": "2024-05-01T23:10:00.000", "sleep.sleep_score": 82,
                          "integration": "garmin", "domainType": "sleep"})")};
}

struct FakeSources {
  std::shared_ptr<SourceRecorder> recorder = std::make_shared<SourceRecorder>();
  std::shared_ptr<MetricDomainQueryTable> table = std::make_shared<MetricDomainQueryTable>();
  std::vector<ReadinessRangeDay> readiness = {{DateTime::local(2024, 5, 2), 74, 0.75, 80, 65, std::nullopt, 55}};

  FakeSources() {
    auto answer = [this](const std::string& name, std::vector<Json> rows) {
      table->registerQuery(name, [recorder = recorder, name, rows](const MetricDomainQueryArgs& a) {
        recorder->record(name, a);
        return rows;
      });
    };
    answer("training", trainingRows());
    answer("sleep", sleepRows());
    answer("activity", {Json::parse(R"({"activity.steps": 9000, "activity.day": "2024-05-02T00:00:00.000",
                                        "integration": "polar", "domainType": "activity"})")});
    answer("stress", {});
    answer("sensing", {});
    answer("apple_health", {Json::parse(R"({"body.weight": 71.5, "body.date": "2024-05-02T08:00:00.000",
                                            "integration": "apple_health", "domainType": "body"})")});
    table->registerReadiness([this](const DateTimeRange& range) {
      recorder->record("readiness", {range.start, range.end, {}, std::nullopt, false});
      return readiness;
    });
    table->registerOptimalHrZone([this](const std::string& sport, const DateTime& start, const DateTime& end) {
      recorder->record("optimal", {start, end, {sport}, std::nullopt, false});
      Json row = Json::object();
      row["date"] = rowDateTime(start);
      row["type"] = sport;
      row["training.kestrun_optimal_hr_zone_min"] = 140;
      row["training.kestrun_optimal_hr_zone_max"] = 150;
      row["domainType"] = "training";
      return std::vector<Json>{row};
    });
  }
};

class FakeCustomMetrics : public AbstractCustomMetricRepository {
 public:
  std::vector<CustomMetric> metrics;
  std::vector<CustomMetric> getCustomMetrics() override { return metrics; }
  void saveCustomMetric(const CustomMetric& metric) override { metrics.push_back(metric); }
  void updateCustomMetric(const CustomMetric&, const CustomMetric&) override {}
  void deleteCustomMetric(const CustomMetric&) override {}
};

class FakeCustomScripts : public AbstractCustomScriptRepository {
 public:
  std::vector<CustomKestrunScript> scripts;
  std::vector<CustomKestrunScript> getScripts() override { return scripts; }
};

// Expressions are "a * b" style texts whose variables are the words containing a dot; the evaluation writes
// the number of the day's rows under each name.
class FakeCustomSupport : public CustomMetricQuerySupport {
 public:
  std::vector<std::string> extractVariables(const std::string& expression) override {
    if (expression.find('(') != std::string::npos) throw std::invalid_argument("Unexpected token '('");
    std::vector<std::string> out;
    size_t at = 0;
    while (at < expression.size()) {
      const size_t end = expression.find(' ', at);
      const std::string word = expression.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (word.find('.') != std::string::npos) out.push_back(word);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
  std::vector<Json> manualInputValuesForRange(const DateTime&, const DateTime&,
                                              const std::vector<std::string>& names) override {
    std::lock_guard lock(mutex);
    manualNames.push_back(names);
    std::vector<Json> rows;
    for (const auto& name : names) {
      Json row = Json::object();
      row["domainType"] = "custom";
      row["date"] = "2024-05-02T12:00:00.000";
      row["kestrun.metricName"] = name;
      row[name] = 3.0;
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<Json> evaluateTemporalMetricsForDateRange(AbstractCustomMetricRepository&,
                                                        const std::vector<std::string>& names, const DateTimeRange&,
                                                        const std::vector<Json>& rows) override {
    evaluatedNames.push_back(names);
    std::vector<Json> out = rows;
    for (auto& row : out)
      for (const auto& name : names) row[name] = 1;
    return out;
  }
  std::mutex mutex;
  std::vector<std::vector<std::string>> manualNames;
  std::vector<std::vector<std::string>> evaluatedNames;
};

inline CustomMetric customMetric(std::string name, CustomMetricType type, std::string expression = {},
                                 std::optional<std::string> scriptId = std::nullopt) {
  CustomMetric m;
  m.id = name;
  m.name = std::move(name);
  m.type = type;
  m.expression = std::move(expression);
  m.scriptId = std::move(scriptId);
  return m;
}

inline TagModel tagModel(std::string id, std::optional<std::string> customName, std::optional<std::string> sessionId,
                         DateTime startDay, DateTime endDay) {
  TagModel t;
  t.id = std::move(id);
  t.abstractTagId = "kind-" + t.id;
  t.tagTypeCode = "code-" + t.id;
  t.customName = std::move(customName);
  t.sessionId = std::move(sessionId);
  t.startDay = startDay;
  t.endDay = endDay;
  t.startTime = startDay;
  t.endTime = endDay;
  t.color = "#3B82F6";
  t.integration = "kestrun";
  return t;
}

// Answers session and day tags from fixed lists; everything else is unused by the query.
class FakeTagRepository : public AbstractTagRepository {
 public:
  std::vector<TagModel> tags;
  std::vector<std::vector<std::string>> sessionRequests;
  std::vector<std::pair<DateTime, DateTime>> rangeRequests;

  std::vector<TypedTag> getTagsForRange(const DateTime& start, const DateTime& end) override {
    rangeRequests.emplace_back(start, end);
    std::vector<TypedTag> out;
    for (const auto& t : tags)
      if (!t.sessionId && !t.startDay.isBefore(start) && !t.startDay.isAfter(end)) {
        TypedTag typed;
        typed.tag = {t.id, t.abstractTagId, t.startTime, t.endTime, t.startDay, t.endDay, t.sessionId, t.comment,
                     t.integration};
        typed.abstractTag = {t.abstractTagId, t.tagTypeCode, t.customName, t.integration, t.color};
        out.push_back(typed);
      }
    return out;
  }
  std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& ids) override {
    sessionRequests.push_back(ids);
    std::vector<TagModel> out;
    for (const auto& t : tags)
      if (t.sessionId && std::find(ids.begin(), ids.end(), *t.sessionId) != ids.end()) out.push_back(t);
    return out;
  }
  std::vector<TypedTag> getAllTypedTags() override { return {}; }
  std::vector<AbstractTag> getAbstractTags() override { return {}; }
  std::vector<std::string> getTagNameSuggestions() override { return {}; }
  std::map<std::string, std::vector<std::string>> getTrainingSessionIdsByTags(const std::vector<std::string>&) override {
    return {};
  }
  void insertTag(const Tag&) override {}
  void deleteTag(const std::string&) override {}
  void insertAbstractTag(const AbstractTag&) override {}
  void updateAbstractTag(const std::string&, const AbstractTag&) override {}
  void deleteAbstractTag(const std::string&) override {}
  std::optional<AbstractTag> findAbstractTagByName(const std::string&) override { return std::nullopt; }
};

}  // namespace kestrun::testing
