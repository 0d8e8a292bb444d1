#include "core/data/duckdb/step_met_samples.h"

#include <cmath>
#include <map>

#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// What differs between the step and the MET series.
struct Series {
  const char* table;
  const char* valueColumn;
  DuckDbColumnType valueType;
  const char* noun;         // "step" / "MET"
  const char* readerLabel;  // "[Step Samples]"
};

constexpr Series kSteps{"step_samples", "steps", DuckDbColumnType::usmallint, "step", "[Step Samples]"};
constexpr Series kMet{"met_samples", "met", DuckDbColumnType::real, "MET", "[MET Samples]"};

template <class Sample, class ValueOf>
void save(const Series& series, const std::vector<Sample>& samples, ValueOf valueOf) {
  auto& log = getLogger();
  const std::string noun = series.noun;
  try {
    std::string whyNot;
    auto connection = availableDuckDbConnection(&whyNot);
    if (!connection) {
      log.debug("DuckDB service not available: " + whyNot);
    } else {
      try {
        std::map<std::pair<DuckDbTimestamp, int>, double> rows;
        for (const auto& s : samples)
          rows[{DuckDbTimestamp::ownForm(s.timestamp), sourceToInt(s.integration)}] = valueOf(s);
        if (!rows.empty()) {
          const std::string table = series.table, column = series.valueColumn;
          auto appender = connection->queryAppender(
              "INSERT INTO " + table + " (integration, timestamp, " + column + ") SELECT integration, timestamp, " +
                  column + " FROM appended_data ON CONFLICT (integration, timestamp) DO UPDATE SET " + column +
                  " = EXCLUDED." + column,
              {DuckDbColumnType::utinyint, DuckDbColumnType::timestamp, series.valueType},
              {"integration", "timestamp", column});
          for (const auto& [key, value] : rows) {
            appender.append(key.second).append(key.first).append(value);
            appender.endRow();
          }
          appender.close();
          log.debug("Saved " + std::to_string(rows.size()) + " " + noun + " samples to DuckDB");
        }
      } catch (const std::exception& e) {
        log.warning("Failed to write " + noun + " samples to DuckDB: " + e.what());
      }
    }
    log.debug("Saved " + noun + " samples");
  } catch (const std::exception& e) {
    log.error("Error saving " + noun + " samples", e.what());
    throw;
  }
}

template <class Record, class Fill>
std::vector<Record> read(const Series& series, const DateTime& start, const DateTime& end, Fill fill) {
  std::vector<Record> out;
  auto connection = availableDuckDbConnection();
  if (!connection) {
    getLogger().debug("DuckDB not available, would query SQLite instead");
    return out;
  }
  try {
    const int64_t t0 = sampleStoreNow();
    const std::string table = series.table, column = series.valueColumn;
    connection->forEachRow("SELECT integration, timestamp, " + column + " FROM " + table +
                               " WHERE integration = $1 AND timestamp >= $2 AND timestamp < $3 ORDER BY timestamp",
                           {int64_t(sourceToInt("polar")), DuckDbTimestamp::ownForm(start),
                            DuckDbTimestamp::ownForm(end)},
                           [&](const DuckDbRow& row) {
                             Record r;
                             r.integration = intToSource(row.integer(0).value_or(-1));
                             r.timestamp = row.timestamp(1)->asUtcInstant();
                             fill(r, row);
                             out.push_back(std::move(r));
                           });
    printSampleStoreTiming(std::string(series.readerLabel) + " DuckDB: " + std::to_string(elapsedMilliseconds(t0)) +
                           "ms (" + std::to_string(out.size()) + " samples)");
  } catch (const std::exception& e) {
    getLogger().warning(std::string("DuckDB ") + series.noun + " query failed: " + e.what());
    out.clear();
  }
  return out;
}

}  // namespace

void saveStepSamples(const std::vector<StepSample>& samples) {
  save(kSteps, samples, [](const StepSample& s) {
    if (!std::isfinite(s.steps)) throw RangeError("Steps are not a finite number");
    return std::trunc(s.steps);
  });
}

void saveMetSamples(const std::vector<MetSample>& samples) {
  save(kMet, samples, [](const MetSample& s) { return s.met; });
}

std::vector<StepSampleRecord> getStepSamplesForRange(const DateTime& start, const DateTime& end) {
  return read<StepSampleRecord>(kSteps, start, end, [](StepSampleRecord& r, const DuckDbRow& row) {
    r.steps = static_cast<int>(row.integer(2).value_or(0));
  });
}

std::vector<MetSampleRecord> getMetSamplesForRange(const DateTime& start, const DateTime& end) {
  return read<MetSampleRecord>(kMet, start, end,
                               [](MetSampleRecord& r, const DuckDbRow& row) { r.met = row.real(2).value_or(0); });
}

}  // namespace kestrun
