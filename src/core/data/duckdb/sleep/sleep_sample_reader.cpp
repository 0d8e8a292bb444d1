#include "core/data/duckdb/sleep/sleep_sample_reader.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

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
  // Source code to the ids asked for under it, each with its place in `out`.
  std::map<int64_t, std::unordered_map<std::string, size_t>> wanted;
  for (const auto& key : keys)
    if (wanted[sourceToInt(key.source)].emplace(key.sleepId, out.size()).second)
      out.emplace_back(key, SleepSamplesData{});

  auto& log = getLogger();
  try {
    std::string select = "SELECT sleep_mapping.sqlite_sleep_id, sleep_mapping.source, sleep_samples.timestamp";
    std::vector<SleepSampleColumn> selected(columns.begin(), columns.end());  // the enumeration's order
    for (const auto column : selected) select += ", sleep_samples." + std::string(columnName(column));
    // One condition per source. Its ids travel as one list text split in the store, which keeps the statement
    // small and lets the store join instead of testing thousands of alternatives per row; an id holding the
    // separator falls back to one parameter per id. No order is asked for: the series are time-keyed maps.
    static constexpr char kSeparator = '\x1f';
    std::string where;
    std::vector<DuckDbValue> params;
    auto parameter = [&](DuckDbValue value) {
      params.push_back(std::move(value));
      return "$" + std::to_string(params.size());
    };
    for (const auto& [source, ids] : wanted) {
      if (!where.empty()) where += " OR ";
      where += "(sleep_mapping.source = " + parameter(source) + " AND sleep_mapping.sqlite_sleep_id IN (";
      const bool splittable = std::none_of(ids.begin(), ids.end(), [](const auto& id) {
        return id.first.find(kSeparator) != std::string::npos;
      });
      if (splittable) {
        std::string list;
        bool first = true;
        for (const auto& [id, place] : ids) {
          if (!std::exchange(first, false)) list += kSeparator;
          list += id;
        }
        where += "SELECT unnest(string_split(" + parameter(std::move(list)) + ", chr(31)))";
      } else {
        bool first = true;
        for (const auto& [id, place] : ids) where += (std::exchange(first, false) ? "" : ", ") + parameter(id);
      }
      where += "))";
    }
    const std::string sql = select +
                            " FROM sleep_samples JOIN sleep_mapping ON sleep_samples.duckdb_sleep_id = "
                            "sleep_mapping.duckdb_sleep_id WHERE " + where;
    service.executeWithConnection([&](DuckDbConnection& c) {
      const int64_t t0 = sampleStoreNow();
      // Rows of one night mostly come together: the last night found is tried first.
      int64_t currentSource = -1;
      std::string currentId;
      SleepSamplesData* current = nullptr;
      std::string sourceName;
      c.forEachRow(sql, params, [&](const DuckDbRow& row) {
        const int64_t source = row.integer(1).value_or(-1);
        const std::string_view id = *row.textView(0);
        if (!current || source != currentSource || id != currentId) {
          current = nullptr;
          currentSource = source;
          currentId = std::string(id);
          sourceName = intToSource(source);
          const auto group = wanted.find(source);
          if (group == wanted.end()) return;
          const auto found = group->second.find(currentId);
          if (found == group->second.end()) return;
          current = &out[found->second].second;
        }
        const DateTime time = localTime(row, 2);
        for (size_t i = 0; i < selected.size(); ++i) fill(*current, selected[i], row, 3 + i, time, sourceName);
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
