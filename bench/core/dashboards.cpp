// Loading the dashboards a heavy user keeps: 20 dashboards of 20 chart widgets each, every one read and
// decoded from the relational store (target: under 25 ms per load). Also the decode of one such dashboard.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/features/dashboard/data/sqlite_dashboard_repository.h"
#include "core/logging/kestrun_logger.h"

namespace {

using namespace kestrun;

// A two-series weekly chart over a filtered metrics query, as the editor makes them.
Json chartWidget(int dashboard, int index) {
  const std::string id = "d" + std::to_string(dashboard) + "-w" + std::to_string(index);
  const Json filters = Json::parse(R"([{"metric": "training.type", "dataField": "training.type", "comparison": "=",
      "values": ["run", "running"], "id": "f-1"}, {"metric": "integration", "dataField": "integration",
      "comparison": "=", "values": ["garmin"], "id": "f-2"}])");
  const Json series = Json::parse(R"({"key": "m1", "graphType": "bar", "color": 4288201177, "yAxisSide": "left",
      "xAxisSide": "bottom", "position": 0, "showAverage": true, "showLinearTrend": false, "showMovingAverage": false,
      "showLabel": true, "showMin": false, "showMax": false, "valueLabelMode": "all", "overrideThemeColor": false,
      "limits": [{"value": 10000.0, "color": 4294198070, "type": "moreThan", "id": "l1"}], "children": []})");
  Json second = series;
  second["key"] = "m2";
  second["graphType"] = "line";
  second["position"] = 1;
  second["yAxisSide"] = "right";
  Json metrics = Json::array();
  for (const char* key : {"m1", "m2"})
    metrics.push_back(Json{{"key", key},
                           {"metric", key == std::string("m1") ? "training.distance" : "training.exercise_load"},
                           {"name", key},
                           {"calculationType", "sum"},
                           {"filters", Json::array()}});
  return Json{{"version", 2},
              {"id", id},
              {"title", "Weekly chart " + id},
              {"kind", "visualization"},
              {"layout", {{"x", (index % 3) * 4}, {"y", index / 3 * 4}, {"z", 0}, {"width", 4}, {"height", 4}, {"hideHeader", false}}},
              {"data", {{"type", "metricsQuery"}, {"dataset", "training"}, {"metrics", metrics}, {"filters", filters},
                        {"timeRange", {{"start", nullptr}, {"end", nullptr}, {"type", "currentCalendarYear"}}},
                        {"fillMissingPoints", false}, {"includeTags", false}}},
              {"presentation", {{"view", "chart"}, {"xAxisType", "week"}, {"series", {series, second}}}},
              {"timeRange", {{"start", nullptr}, {"end", nullptr}, {"type", "currentCalendarYear"}}},
              {"filters", filters}};
}

Dashboard heavyDashboard(int d) {
  Json map{{"name", "Dashboard " + std::to_string(d)}, {"id", "dash-" + std::to_string(d)}, {"layoutType", "grid"}};
  Json widgets = Json::array();
  for (int w = 0; w < 20; ++w) widgets.push_back(chartWidget(d, w));
  map["widgets"] = widgets;
  return Dashboard::fromMap(map);
}

void BM_LoadDashboards(benchmark::State& state) {
  LogManager::setConsoleSink([](const std::string&) {});
  QTemporaryDir dir;
  auto database = std::make_shared<KestrunDatabase>(dir.path().toStdString() + "/data");
  SqliteDashboardRepository repository(dir.path().toStdString() + "/settings", database);
  for (int d = 0; d < 20; ++d) repository.saveSingleDashboard(heavyDashboard(d));
  for (auto _ : state) {
    auto loaded = repository.loadDashboards();
    benchmark::DoNotOptimize(loaded);
    if (loaded.size() != 20 || loaded[0].widgets.size() != 20) state.SkipWithError("not every dashboard loaded");
  }
  state.counters["widgets"] = 400;
  database->close();
}
BENCHMARK(BM_LoadDashboards)->Unit(benchmark::kMillisecond);

// The share of the load that is only the JSON reader: one dashboard's stored widget text.
void BM_ParseOneDashboardsWidgetJson(benchmark::State& state) {
  const std::string text = heavyDashboard(0).toMap()["widgets"].dump();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseOneDashboardsWidgetJson)->Unit(benchmark::kMicrosecond);

void BM_DecodeOneDashboard(benchmark::State& state) {
  const Json map = heavyDashboard(0).toMap();
  for (auto _ : state) benchmark::DoNotOptimize(Dashboard::fromMap(map));
}
BENCHMARK(BM_DecodeOneDashboard)->Unit(benchmark::kMicrosecond);

}  // namespace
