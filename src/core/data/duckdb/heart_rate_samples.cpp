#include "core/data/duckdb/heart_rate_samples.h"

#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// (time, source code) -> heart rate; a later duplicate replaces an earlier one, iteration is the write order.
using HrRows = std::map<std::pair<DuckDbTimestamp, int>, int>;

HrRows collect(const std::vector<ContinuousHrData>& groups, DuckDbTimestamp (*form)(const DateTime&)) {
  HrRows rows;
  for (const auto& group : groups) {
    const int code = sourceToInt(group.source);
    for (const auto& [time, hr] : group.data) rows[{form(time), code}] = hr;
  }
  return rows;
}

constexpr const char* kUpsert =
    "INSERT INTO hr_samples (source, timestamp, hr) SELECT source, timestamp, hr FROM appended_data "
    "ON CONFLICT (source, timestamp) DO UPDATE SET hr = EXCLUDED.hr";

void upsert(const DuckDbConnection& connection, const HrRows& rows) {
  auto appender = connection.queryAppender(
      kUpsert, {DuckDbColumnType::utinyint, DuckDbColumnType::timestamp, DuckDbColumnType::utinyint},
      {"source", "timestamp", "hr"});
  for (const auto& [key, hr] : rows) {
    appender.append(key.second).append(key.first).append(hr);
    appender.endRow();
  }
  appender.close();
}

HrSampleRecord record(const DuckDbRow& row, size_t sourceColumn, size_t timeColumn, size_t hrColumn) {
  HrSampleRecord r;
  r.source = intToSource(row.integer(sourceColumn).value_or(-1));
  r.timestamp = row.timestamp(timeColumn)->asUtcInstant();
  if (auto hr = row.integer(hrColumn)) r.hr = static_cast<int>(*hr);
  return r;
}

}  // namespace

void saveHrSamples(const std::vector<ContinuousHrData>& groups) {
  const HrRows rows = collect(groups, &DuckDbTimestamp::utcForm);
  if (rows.empty()) return;
  auto service = availableDuckDbService();
  if (!service) throw StateError("DuckDB is unavailable; HR samples cannot be stored");
  try {
    service->executeInTransaction([&](DuckDbConnection& c) { upsert(c, rows); });
  } catch (const std::exception& e) {
    getLogger().error("Failed to save HR samples to DuckDB", e.what());
    throw;
  }
}

void saveContinuousHrSamples(const std::vector<ContinuousHrData>& groups) {
  auto connection = availableDuckDbConnection();
  if (!connection) return;
  const HrRows rows = collect(groups, &DuckDbTimestamp::ownForm);
  if (rows.empty()) return;
  try {
    upsert(*connection, rows);
  } catch (const std::exception& e) {
    getLogger().error("Failed to save continuous HR samples to DuckDB", e.what());
    throw;
  }
}

std::vector<HrSampleRecord> getHrSamplesForRange(const DateTime& start, const DateTime& end,
                                                 std::string_view integration) {
  std::vector<HrSampleRecord> out;
  if (!availableDuckDbService()) return out;
  try {
    auto connection = availableDuckDbConnection();
    if (!connection) throw StateError("Database not initialized");
    const int64_t t0 = sampleStoreNow();
    connection->forEachRow(
        "SELECT source, timestamp, hr FROM hr_samples WHERE source = $1 AND timestamp >= $2 AND timestamp < $3 "
        "ORDER BY timestamp",
        {int64_t(sourceToInt(integration)), DuckDbTimestamp::ownForm(start), DuckDbTimestamp::ownForm(end)},
        [&](const DuckDbRow& row) { out.push_back(record(row, 0, 1, 2)); });
    printSampleStoreTiming("[HR Samples] DuckDB: " + std::to_string(elapsedMilliseconds(t0)) + "ms (" +
                           std::to_string(out.size()) + " samples)");
  } catch (const std::exception& e) {
    getLogger().warning(std::string("DuckDB HR query failed: ") + e.what());
    out.clear();
  }
  return out;
}

std::map<DateTime, std::vector<HrSampleRecord>> getHrSamplesByDate(const DateTime& start, const DateTime& end) {
  std::map<DateTime, std::vector<HrSampleRecord>> out;
  if (!availableDuckDbService()) return out;
  try {
    auto connection = availableDuckDbConnection();
    if (!connection) throw StateError("Database not initialized");
    const int64_t t0 = sampleStoreNow();
    size_t count = 0;
    connection->forEachRow(
        "SELECT source, DATE_TRUNC('day', timestamp) as day, timestamp, hr FROM hr_samples "
        "WHERE timestamp >= $1 AND timestamp < $2 AND source = $3 ORDER BY day, timestamp",
        {DuckDbTimestamp::ownForm(start), DuckDbTimestamp::ownForm(end), int64_t(sourceToInt("apple_health"))},
        [&](const DuckDbRow& row) {
          out[row.timestamp(1)->asUtcInstant()].push_back(record(row, 0, 2, 3));
          ++count;
        });
    printSampleStoreTiming("[HR Batch] DuckDB: " + std::to_string(elapsedMilliseconds(t0)) + "ms (" +
                           std::to_string(count) + " samples)");
  } catch (const std::exception& e) {
    getLogger().warning(std::string("DuckDB batch query failed: ") + e.what());
    out.clear();
  }
  return out;
}

}  // namespace kestrun
