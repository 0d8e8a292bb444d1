#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/common/date_helpers.h"
#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kMetricColumns =
    "id, name, expression, filters_json, variables_json, type, value_type, script_id, file_version, updated_at, "
    "created_at";

std::string compactJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

CustomMetric withId(CustomMetric metric) {
  if (metric.id.empty()) metric.id = generateRandomUuid();
  return metric;
}

void validateName(const CustomMetric& metric) {
  NameValidation::validateUrlSafeName(CustomMetricNameUtils::withoutPrefix(metric.name), "Metric name");
}

sql::Args metricArgs(const CustomMetric& m) {
  Json filters = Json::array();
  for (const auto& f : m.filters) filters.push_back(f.toMap());
  return {m.id,
          CustomMetricNameUtils::withoutPrefix(m.name),
          m.expression,
          compactJson(filters),
          m.variables ? sql::Value(compactJson(Json(*m.variables))) : sql::Value{},
          std::string(toName(m.type)),
          sql::toSql(m.valueType),
          sql::toSql(m.scriptId),
          sql::toSql(m.fileVersion),
          sql::toSql(m.updatedAt),
          sql::toSql(m.createdAt)};
}

CustomMetric metricFromRow(const sql::Row& row) {
  CustomMetric m;
  m.id = row.requireText("id");
  m.name = CustomMetricNameUtils::withPrefix(row.requireText("name"));
  m.expression = row.requireText("expression");
  for (const auto& f : Json::parse(row.requireText("filters_json"))) m.filters.push_back(KestrunFilter::fromMap(f));
  if (const auto variables = row.readText("variables_json"))
    m.variables = Json::parse(*variables).get<std::vector<std::string>>();
  const std::string type = row.requireText("type");
  for (auto candidate : {CustomMetricType::calculation, CustomMetricType::manualInput, CustomMetricType::script})
    if (type == toName(candidate)) m.type = candidate;
  m.valueType = row.readText("value_type");
  m.scriptId = row.readText("script_id");
  m.fileVersion = row.readText("file_version");
  if (const auto t = row.readDateTime("updated_at")) m.updatedAt = t->toUtc();
  if (const auto t = row.readDateTime("created_at")) m.createdAt = t->toUtc();
  return m;
}

std::string readTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fs::filesystem_error("Cannot open the file", path, std::make_error_code(std::errc::io_error));
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

SqliteCustomMetricRepository::SqliteCustomMetricRepository(std::shared_ptr<sql::Database> database,
                                                           const std::string& settingsFolder)
    : database_(database),
      legacyFile_(settingsFolder.empty() ? fs::path() : fs::path(settingsFolder) / kLegacyFileName),
      importer_(
          database, kMigrationKey, [this] { return legacyFileHasText(); }, [this] { return readLegacyMetrics(); },
          [this](const std::vector<CustomMetric>& metrics) {
            for (const auto& m : metrics) writeRow(withId(m));
            if (!metrics.empty())
              getLogger().info("Imported " + std::to_string(metrics.size()) + " custom metrics from JSON to SQLite");
          }) {}

void SqliteCustomMetricRepository::ensureImported() {
  try {
    importer_.ensureImported();
  } catch (const std::exception& e) {
    if (!importFailureLogged_.exchange(true))
      getLogger().error("Legacy custom metric import failed; continuing with the stored metrics", e.what());
  }
}

bool SqliteCustomMetricRepository::legacyFileHasText() const {
  std::error_code ec;
  if (legacyFile_.empty() || !fs::is_regular_file(legacyFile_, ec)) return false;
  return !trimmed(readTextFile(legacyFile_)).empty();
}

std::vector<CustomMetric> SqliteCustomMetricRepository::readLegacyMetrics() const {
  const Json decoded = Json::parse(readTextFile(legacyFile_));
  if (!decoded.is_array()) throw FormatError("Custom metrics JSON must be an array");
  std::vector<CustomMetric> metrics;
  for (const auto& element : decoded) metrics.push_back(CustomMetric::fromMap(element));
  return metrics;
}

void SqliteCustomMetricRepository::writeRow(const CustomMetric& metric) {
  database_->execute(std::string("INSERT INTO custom_metric_definitions (") + kMetricColumns +
                         ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                         "name = excluded.name, expression = excluded.expression, filters_json = excluded.filters_json, "
                         "variables_json = excluded.variables_json, type = excluded.type, "
                         "value_type = excluded.value_type, script_id = excluded.script_id, "
                         "file_version = excluded.file_version, updated_at = excluded.updated_at, "
                         "created_at = excluded.created_at",
                     metricArgs(metric));
}

std::vector<CustomMetric> SqliteCustomMetricRepository::getCustomMetrics() {
  ensureImported();
  std::vector<CustomMetric> metrics;
  for (const auto& row : database_->select(std::string("SELECT ") + kMetricColumns + " FROM custom_metric_definitions")) {
    try {
      metrics.push_back(metricFromRow(row));
    } catch (const std::exception& e) {
      getLogger().error("Skipping unreadable stored custom metric " + row.readText("id").value_or("?"), e.what());
    }
  }
  std::sort(metrics.begin(), metrics.end(), [](const CustomMetric& a, const CustomMetric& b) {
    return a.name != b.name ? a.name < b.name : a.id < b.id;
  });
  return metrics;
}

void SqliteCustomMetricRepository::saveCustomMetric(const CustomMetric& metric) {
  ensureImported();
  const CustomMetric stored = withId(metric);
  validateName(stored);
  writeRow(stored);
  notifyCloudSyncWrite();
}

void SqliteCustomMetricRepository::updateCustomMetric(const CustomMetric& oldMetric, const CustomMetric& newMetric) {
  ensureImported();
  const CustomMetric updated = withId(newMetric);
  validateName(updated);
  const std::string oldBare = CustomMetricNameUtils::withoutPrefix(oldMetric.name);
  const std::string newBare = CustomMetricNameUtils::withoutPrefix(updated.name);
  database_->transaction([&] {
    if (oldMetric.id.empty())
      database_->execute("DELETE FROM custom_metric_definitions WHERE name = ?", {oldBare});
    else if (oldMetric.id != updated.id)
      database_->execute("DELETE FROM custom_metric_definitions WHERE id = ?", {oldMetric.id});
    writeRow(updated);
    if (oldMetric.type == CustomMetricType::manualInput && oldBare != newBare) {
      // Values stay with their metric whether they were stored under the full or the bare name.
      const std::string oldFull = CustomMetricNameUtils::withPrefix(oldBare);
      database_->execute(
          "UPDATE custom_metric_manual_input_values SET metric_name = CASE WHEN metric_name = ? THEN ? ELSE ? END "
          "WHERE metric_name IN (?, ?)",
          {oldFull, CustomMetricNameUtils::withPrefix(newBare), newBare, oldFull, oldBare});
    }
  });
  notifyCloudSyncWrite();
}

void SqliteCustomMetricRepository::deleteCustomMetric(const CustomMetric& metric) {
  ensureImported();
  const int64_t removed =
      metric.id.empty()
          ? database_->execute("DELETE FROM custom_metric_definitions WHERE name = ?",
                               {CustomMetricNameUtils::withoutPrefix(metric.name)})
          : database_->execute("DELETE FROM custom_metric_definitions WHERE id = ?", {metric.id});
  if (removed > 0) notifyCloudSyncWrite();
}

}  // namespace kestrun
