#pragma once
// Rows, series and configurations the chart-model tests build.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/data/filter/row_date_time.h"
#include "core/graph/graph_configuration.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun::chart_model_test {

inline Json json(const char* text) { return Json::parse(text); }

// The ISO text a row carries for a local date-time.
inline std::string iso(int y, int mo, int d, int h = 0, int mi = 0) {
  return DateTime::local(y, mo, d, h, mi).toIso8601String();
}

// A query row with a local date and one metric value.
inline Json dated(int y, int mo, int d, const char* metric, Json value, int h = 0, int mi = 0) {
  Json row = Json::object();
  row["date"] = iso(y, mo, d, h, mi);
  row[metric] = std::move(value);
  return row;
}

inline KestrunVariable series(const std::string& metric, CalculationType calc = CalculationType::sum,
                              GraphType type = GraphType::line, const std::string& key = {}) {
  KestrunVariable v;
  v.key = key;
  v.metric = metric;
  v.calculationType = calc;
  v.type = type;
  return v;
}

inline GraphConfiguration chartOn(XAxisType axis) {
  GraphConfiguration c;
  c.id = "chart";
  c.xAxisType = axis;
  return c;
}

inline KestrunTimeRange customRange(const DateTime& start, const DateTime& end) {
  return KestrunTimeRange{start, end, KestrunTimeRangeQuickSelection::custom};
}

// The x texts of series rows under `key`.
inline std::vector<std::string> xTexts(const std::vector<Json>& rows, const char* key) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.at(key).is_string() ? r.at(key).get<std::string>() : r.at(key).dump());
  return out;
}

}  // namespace kestrun::chart_model_test
