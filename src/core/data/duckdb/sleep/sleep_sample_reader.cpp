#include "core/data/duckdb/sleep/sleep_sample_reader.h"

#include <unordered_map>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// Puts the value of `column` at row position `position` into its series.
void fill(SleepSamplesData& data, SleepSampleColumn column, const DuckDbRow& row, size_t position,
          const DateTime& time, const std::string& source) {
  if (row.isNull(position)) return;
  auto asInt = [&] { return static_cast<int>(*row.integer(position)); };
  switch (column) {
    case SleepSampleColumn::hr: data.hrSamples[time] = asInt(); break;
    case SleepSampleColumn::hrv: data.hrvSamples[time] = asInt(); break;
    case SleepSampleColumn::breathingRate: data.breathingSamples[time] = *row.real(position); break;
    case SleepSampleColumn::sleepPhase:
      data.sleepPhaseSamples[time] = decodeSleepPhase(source, *row.integer(position));
      break;
    case SleepSampleColumn::spo2: data.spo2Samples[time] = asInt(); break;
    case SleepSampleColumn::stress: data.stressSamples[time] = asInt(); break;
    case SleepSampleColumn::movement: data.movementSamples[time] = *row.real(position); break;
  }
}

DateTime localTime(const DuckDbRow& row, size_t position) { return row.timestamp(position)->asUtcInstant().toLocal(); }

}  // namespace

const SleepSamplesData* findSleepSamples(const SleepSamplesByKey& all, const SleepSampleKey& key) {
  for (const auto& [k, data] : all)
    if (k == key) return &data;
  return nullptr;
}

SleepSamplesData getSleepSamplesFromDuckDB(AbstractDuckDbService& service, const SleepSampleKey& key) {
  if (!service.isInitialized()) throw StateError("DuckDB is not initialized");
  auto& log = getLogger();
  try {
    return service.executeWithConnection([&](DuckDbConnection& c) {
      SleepSamplesData data;
      std::optional<std::string> source;
      const int64_t t0 = sampleStoreNow();
      int64_t elapsed = -1;
      c.forEachRow(
          "SELECT sleep_mapping.source, timestamp, hr, hrv, breathing_rate, sleep_phase, spo2, stress, movement "
          "FROM sleep_samples JOIN sleep_mapping ON sleep_samples.duckdb_sleep_id = sleep_mapping.duckdb_sleep_id "
          "WHERE sleep_mapping.source = $1 AND sleep_mapping.sqlite_sleep_id = $2 ORDER BY timestamp",
          {int64_t(sourceToInt(key.source)), key.sleepId}, [&](const DuckDbRow& row) {
            if (!source) {
              elapsed = elapsedMilliseconds(t0);
              source = intToSource(row.integer(0).value_or(-1));
              log.debug("Sleep samples integration: " + *source);
            }
            const DateTime time = localTime(row, 1);
            for (int column = 0; column < kSleepSampleColumnCount; ++column)
              fill(data, static_cast<SleepSampleColumn>(column), row, 2 + column, time, *source);
          });
      if (elapsed < 0) elapsed = elapsedMilliseconds(t0);
      log.debug("[Sleep Samples] DuckDB: " + std::to_string(elapsed) + "ms (7 columns)");
      log.debug("Loaded " + std::to_string(data.hrSamples.size()) + " HR, " + std::to_string(data.hrvSamples.size()) +
                " HRV, " + std::to_string(data.breathingSamples.size()) + " breathing, " +
                std::to_string(data.sleepPhaseSamples.size()) + " sleep phase samples for sleep " + key.sleepId +
                " from DuckDB");
      return data;
    });
  } catch (const std::exception& e) {
    log.error("Failed to get sleep samples from DuckDB", e.what());
    throw;
  }
}

SleepSamplesByKey getMultipleSleepSamplesFromDuckDB(AbstractDuckDbService& service,
                                                    const std::vector<SleepSampleKey>& keys,
                                                    const std::set<SleepSampleColumn>& columns) {
  if (!service.isInitialized()) throw StateError("DuckDB is not initialized");
  SleepSamplesByKey out;
  if (keys.empty()) return out;
  std::unordered_map<SleepSampleKey, size_t> index;
  for (const auto& key : keys)
    if (index.emplace(key, out.size()).second) out.emplace_back(key, SleepSamplesData{});

  auto& log = getLogger();
  try {
    std::string select = "SELECT sleep_mapping.sqlite_sleep_id, sleep_mapping.source, sleep_samples.timestamp";
    std::vector<SleepSampleColumn> selected(columns.begin(), columns.end());  // the enumeration's order
    for (const auto column : selected) select += ", sleep_samples." + std::string(columnName(column));
    std::string where;
    std::vector<DuckDbValue> params;
    for (const auto& [key, data] : out) {
      if (!where.empty()) where += " OR ";
      where += "(sleep_mapping.source = $" + std::to_string(params.size() + 1) + " AND sleep_mapping.sqlite_sleep_id = $" +
               std::to_string(params.size() + 2) + ")";
      params.emplace_back(std::in_place_type<int64_t>, sourceToInt(key.source));
      params.push_back(key.sleepId);
    }
    const std::string sql = select +
                            " FROM sleep_samples JOIN sleep_mapping ON sleep_samples.duckdb_sleep_id = "
                            "sleep_mapping.duckdb_sleep_id WHERE " +
                            where + " ORDER BY sleep_mapping.source, sleep_mapping.sqlite_sleep_id, sleep_samples.timestamp";
    service.executeWithConnection([&](DuckDbConnection& c) {
      const int64_t t0 = sampleStoreNow();
      c.forEachRow(sql, params, [&](const DuckDbRow& row) {
        const std::string source = intToSource(row.integer(1).value_or(-1));
        auto found = index.find(SleepSampleKey{source, *row.text(0)});
        if (found == index.end()) return;
        SleepSamplesData& data = out[found->second].second;
        const DateTime time = localTime(row, 2);
        for (size_t i = 0; i < selected.size(); ++i) fill(data, selected[i], row, 3 + i, time, source);
      });
      log.debug("[Multiple Sleep Samples] DuckDB: " + std::to_string(elapsedMilliseconds(t0)) + "ms (" +
                std::to_string(out.size()) + " sleeps, " + std::to_string(selected.size()) + " columns)");
    });
    log.debug("Loaded samples for " + std::to_string(out.size()) + " sleeps from DuckDB");
    return out;
  } catch (const std::exception& e) {
    log.error("Failed to get multiple sleep samples from DuckDB", e.what());
    throw;
  }
}

}  // namespace kestrun
