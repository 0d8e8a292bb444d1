#include "core/data/duckdb/sleep/sleep_sample_writer.h"

#include <cmath>
#include <set>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"

namespace kestrun {
namespace {

template <class T>
std::optional<T> valueAt(const std::map<DateTime, T>& series, const DateTime& time) {
  auto it = series.find(time);
  if (it == series.end()) return std::nullopt;
  return it->second;
}

// Absent, not-a-number and infinite values are stored as NULL.
std::optional<double> finite(std::optional<double> v) {
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

void write(const DuckDbConnection& c, const SleepSampleWriteBatch& batch) {
  const int64_t id = getOrCreateDuckDbSleepId(c, batch.key.source, batch.key.sleepId);
  for (const SleepSampleColumn column : batch.columns)
    c.execute("UPDATE sleep_samples SET " + std::string(columnName(column)) + " = NULL WHERE duckdb_sleep_id = $1",
              {id});

  std::set<DateTime> times;
  auto collect = [&](const auto& series) {
    for (const auto& entry : series) times.insert(entry.first);
  };
  collect(batch.hr), collect(batch.hrv), collect(batch.breathingRate), collect(batch.sleepPhase);
  collect(batch.spo2), collect(batch.stress), collect(batch.movement);

  if (!times.empty()) {
    std::string updates;
    for (const SleepSampleColumn column : batch.columns) {
      if (!updates.empty()) updates += ", ";
      const std::string name(columnName(column));
      updates += name + " = EXCLUDED." + name;
    }
    using T = DuckDbColumnType;
    auto appender = c.queryAppender(
        "INSERT INTO sleep_samples (duckdb_sleep_id, timestamp, hr, hrv, breathing_rate, sleep_phase, spo2, stress, "
        "movement) SELECT * FROM appended_data ON CONFLICT (duckdb_sleep_id, timestamp) DO UPDATE SET " + updates,
        {T::integer, T::timestamp, T::utinyint, T::usmallint, T::real, T::utinyint, T::utinyint, T::utinyint, T::real},
        {"duckdb_sleep_id", "timestamp", "hr", "hrv", "breathing_rate", "sleep_phase", "spo2", "stress", "movement"});
    for (const DateTime& t : times) {
      appender.append(id).append(DuckDbTimestamp::utcForm(t));
      appender.append(valueAt(batch.hr, t)).append(valueAt(batch.hrv, t));
      appender.append(finite(valueAt(batch.breathingRate, t))).append(valueAt(batch.sleepPhase, t));
      appender.append(valueAt(batch.spo2, t)).append(valueAt(batch.stress, t));
      appender.append(finite(valueAt(batch.movement, t)));
      appender.endRow();
    }
    appender.close();
  }
  c.execute(
      "DELETE FROM sleep_samples WHERE duckdb_sleep_id = $1 AND hr IS NULL AND hrv IS NULL AND breathing_rate IS NULL "
      "AND sleep_phase IS NULL AND spo2 IS NULL AND stress IS NULL AND movement IS NULL",
      {id});
}

}  // namespace

std::shared_ptr<AbstractDuckDbService> requireDuckDbService() {
  auto service = registeredDuckDbService();
  if (!service) throw SleepSamplesStorageUnavailableException("DuckDB is not registered; sleep series cannot be stored");
  if (!service->isInitialized())
    throw SleepSamplesStorageUnavailableException("DuckDB is not initialized; sleep series cannot be stored");
  return service;
}

void saveSleepSampleBatch(const SleepSampleWriteBatch& batch) {
  if (!batch.hasChanges()) return;
  auto service = requireDuckDbService();
  service->executeInTransaction([&](DuckDbConnection& c) { write(c, batch); });
}

int64_t getOrCreateDuckDbSleepId(const DuckDbConnection& connection, const std::string& source,
                                 const std::string& sleepId) {
  const char* select = "SELECT duckdb_sleep_id FROM sleep_mapping WHERE source = $1 AND sqlite_sleep_id = $2";
  const std::vector<DuckDbValue> params = {int64_t(sourceToInt(source)), sleepId};
  auto rows = connection.query(select, params).rows;
  if (rows.empty()) {
    connection.execute(
        "INSERT INTO sleep_mapping (duckdb_sleep_id, source, sqlite_sleep_id) VALUES (nextval('sleep_id_seq'), $1, $2)",
        params);
    rows = connection.query(select, params).rows;
  }
  return std::get<int64_t>(rows.at(0).at(0));
}

std::string formatSleepTimestampForDuckDb(const DateTime& time) { return time.toUtc().toIso8601String(); }

}  // namespace kestrun
