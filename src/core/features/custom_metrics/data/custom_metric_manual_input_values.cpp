#include "core/features/custom_metrics/data/custom_metric_manual_input_values.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "core/common/uuid.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/errors.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {
namespace {

constexpr const char* kValueColumns = "id, datetime, metric_name, type, value, training_session_id";

CustomMetricManualInputValueModel valueFromRow(const sql::Row& row) {
  return {row.requireText("id"),         row.requireDateTime("datetime"), row.requireText("metric_name"),
          row.requireText("type"),       row.requireText("value"),      row.readText("training_session_id")};
}

// "?, ?, ?" for the names; the names themselves are bound.
std::string placeholders(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out;
}

std::vector<CustomMetricManualInputValueModel> selectValues(sql::Database& db, const std::string& where, sql::Args args) {
  std::vector<CustomMetricManualInputValueModel> out;
  for (const auto& row : db.select(std::string("SELECT ") + kValueColumns +
                                   " FROM custom_metric_manual_input_values WHERE " + where, args))
    out.push_back(valueFromRow(row));
  return out;
}

std::string insertValue(sql::Database& db, const NewManualInputValue& v) {
  std::string id = generateRandomUuid();
  db.execute(std::string("INSERT INTO custom_metric_manual_input_values (") + kValueColumns +
                 ") VALUES (?, ?, ?, ?, ?, ?)",
             {id, sql::toSql(v.datetime), v.metricName, v.type, v.value, sql::toSql(v.trainingSessionId)});
  return id;
}

Json typedValue(const std::string& type, const std::string& text) {
  if (type != "number") return text;
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw FormatError("Invalid number: " + text);
  return number;
}

}  // namespace

Json CustomMetricManualInputValueModel::toMap() const {
  Json map = Json::object();
  map["id"] = id;
  map["datetime"] = datetime.millisecondsSinceEpoch();
  map["metricName"] = metricName;
  map["type"] = type;
  map["value"] = value;
  map["trainingSessionId"] = trainingSessionId ? Json(*trainingSessionId) : Json(nullptr);
  map[metricName] = value;
  return map;
}

Json CustomMetricManualInputValueModel::toMapDomainPrefixed() const {
  const Json typed = typedValue(type, value);
  Json map = Json::object();
  map["domainType"] = "custom";
  map["date"] = datetime.toIso8601String();
  map["kestrun.datetime"] = datetime.millisecondsSinceEpoch();
  map["kestrun.metricName"] = metricName;
  map["kestrun.type"] = type;
  map["kestrun.value"] = typed;
  map["kestrun.trainingSessionId"] = trainingSessionId ? Json(*trainingSessionId) : Json(nullptr);
  map["kestrun." + metricName] = typed;
  map[metricName] = typed;
  return map;
}

std::string saveCustomMetricManualInputValue(sql::Database& database, const NewManualInputValue& value) {
  std::string id = insertValue(database, value);
  notifyCloudSyncWrite();
  return id;
}

std::vector<std::string> saveCustomMetricManualInputValues(sql::Database& database,
                                                           const std::vector<NewManualInputValue>& values) {
  std::vector<std::string> ids;
  database.transaction([&] {
    for (const auto& v : values) ids.push_back(insertValue(database, v));
  });
  if (!ids.empty()) notifyCloudSyncWrite();
  return ids;
}

void deleteCustomMetricManualInputValue(sql::Database& database, const std::string& id) {
  database.execute("DELETE FROM custom_metric_manual_input_values WHERE id = ?", {id});
  notifyCloudSyncWrite();
}

std::vector<CustomMetricManualInputValueModel> getCustomMetricManualInputValues(sql::Database& database,
                                                                           const std::vector<std::string>& names) {
  if (names.empty()) return {};
  return selectValues(database, "metric_name IN (" + placeholders(names.size()) + ")",
                      sql::Args(names.begin(), names.end()));
}

std::vector<CustomMetricManualInputValueModel> getCustomMetricManualInputValuesForRange(
    sql::Database& database, const DateTime& start, const DateTime& end, const std::vector<std::string>& names) {
  if (names.empty()) return {};
  sql::Args args(names.begin(), names.end());
  args.push_back(sql::toSql(start));
  args.push_back(sql::toSql(end));
  return selectValues(database, "metric_name IN (" + placeholders(names.size()) + ") AND datetime >= ? AND datetime <= ?",
                      std::move(args));
}

}  // namespace kestrun
