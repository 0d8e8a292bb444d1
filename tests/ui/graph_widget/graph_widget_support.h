#pragma once
// Chart widget specifications built in code, a metric query that records every call and completes only when
// the test says so, and the controller wired to both with a fixed clock.
#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_env.h"
#include "core/kernel/clock.h"
#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_data.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/common_components/graph/graph_with_data_query_controller.h"

namespace kestrun::graph_widget_test {

inline const DateTime kNow = DateTime::local(2024, 6, 15, 12);

inline QueryMetric metric(const std::string& key, const std::string& metricString,
                          CalculationType calculation = CalculationType::sum) {
  QueryMetric m;
  m.key = key;
  m.metric = metricString;
  m.name = key;
  m.calculationType = calculation;
  return m;
}

inline ChartSeries chartSeries(const std::string& key, GraphType type = GraphType::line, ArgbColor color = 0xFF2196F3u) {
  ChartSeries s;
  s.key = key;
  s.graphType = type;
  s.color = color;
  return s;
}

inline KestrunTimeRange lastDays(int days) {
  return KestrunTimeRange::fromDateTimeRange({kNow.addDays(-days), kNow});
}

struct ChartSpecParts {
  std::string id = "chart-1";
  std::vector<QueryMetric> metrics{};
  std::vector<ChartSeries> series{};
  std::optional<KestrunTimeRange> queryRange{};
  std::vector<KestrunFilter> queryFilters{};
  KestrunTimeRange widgetRange = lastDays(30);
  std::vector<KestrunFilter> widgetFilters{};
  XAxisType xAxisType = XAxisType::date;
  bool showTags = false;
  bool showCorrelations = false;
  bool showLegend = true;
};

inline KestrunWidgetSpecV2 chartSpec(const ChartSpecParts& p) {
  auto data = std::make_shared<MetricsQueryData>();
  data->metrics = p.metrics;
  data->filters = p.queryFilters;
  data->timeRange = p.queryRange;
  auto chart = std::make_shared<ChartPresentation>(p.series, p.xAxisType);
  chart->showTags = p.showTags;
  chart->showCorrelations = p.showCorrelations;
  chart->correlationMode = p.showCorrelations ? CorrelationMode::heatmap : CorrelationMode::none;
  chart->showLegend = p.showLegend;
  return KestrunWidgetSpecV2(p.id, "Training", WidgetKind::visualization, WidgetLayout{}, data, chart, p.widgetRange,
                             std::nullopt, p.widgetFilters);
}

inline KestrunWidgetSpecV2 inlineSpec(const std::string& id, std::vector<InlineField> fields, std::vector<Json> rows,
                                      std::string xField, XAxisType axis = XAxisType::date) {
  auto data = std::make_shared<InlineDatasetData>();
  data->fields = std::move(fields);
  data->rows = std::move(rows);
  data->xField = std::move(xField);
  auto chart = std::make_shared<ChartPresentation>(std::vector<ChartSeries>{}, axis);
  return KestrunWidgetSpecV2(id, "Inline", WidgetKind::visualization, WidgetLayout{}, data, chart, lastDays(30));
}

// Records each query and answers it when the test completes it.
class FakeGraphQuery {
 public:
  struct Call {
    GraphMetricQueryRequest request;
    std::shared_ptr<QPromise<std::vector<Json>>> promise;
    bool done = false;
  };

  std::function<QFuture<std::vector<Json>>(const GraphMetricQueryRequest&)> runner() {
    return [this](const GraphMetricQueryRequest& request) {
      auto promise = std::make_shared<QPromise<std::vector<Json>>>();
      promise->start();
      calls.push_back({request, promise});
      return promise->future();
    };
  }
  // Answers call i and lets the controller continue.
  void complete(size_t i, std::vector<Json> rows = {}) {
    auto& c = calls.at(i);
    c.promise->addResult(std::move(rows));
    c.promise->finish();
    c.done = true;
    settle();
  }
  void fail(size_t i, const std::string& message) {
    auto& c = calls.at(i);
    c.promise->setException(std::make_exception_ptr(std::runtime_error(message)));
    c.promise->finish();
    c.done = true;
    settle();
  }
  // Answers every open call with `rows`, also those the answers start, until none is open.
  void completeAll(const std::vector<Json>& rows = {}) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (!calls[i].done) complete(i, rows);
  }
  size_t open() const {
    size_t n = 0;
    for (const auto& c : calls) n += c.done ? 0 : 1;
    return n;
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::vector<Call> calls;
};

inline GraphWithDataQueryServices fakeServices(FakeGraphQuery& query) {
  GraphWithDataQueryServices s;
  s.query = query.runner();
  s.workerPool = [] { return static_cast<TaskPool*>(nullptr); };
  s.process = seriesDataProcessorCompute;
  s.seriesColor = [](const KestrunVariable& v) { return v.color; };
  s.clock = std::make_shared<FakeClock>(kNow);
  return s;
}

// Daily rows of one metric as the engine returns them without date combining.
inline std::vector<Json> dailyRows(const std::string& metricString, const std::vector<double>& values,
                                   DateTime first = kNow.addDays(-10).startOfDay()) {
  std::vector<Json> rows;
  for (size_t i = 0; i < values.size(); ++i) {
    Json row = Json::object();
    row["date"] = first.addDays(static_cast<int>(i)).toIso8601String();
    row[metricString] = values[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace kestrun::graph_widget_test
