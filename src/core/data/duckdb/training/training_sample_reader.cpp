#include "core/data/duckdb/training/training_sample_reader.h"

#include "core/data/duckdb/sample_store_keys.h"
#include "core/data/duckdb/training/duckdb_profiler.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// A real from a number, or from a text that reads as one; nullopt for NULL and other values.
std::optional<double> realValue(const DuckDbRow& row, size_t column) {
  if (row.isNull(column)) return std::nullopt;
  try {
    return row.real(column);
  } catch (const FormatError&) {
  }
  const DuckDbValue v = row.value(column);
  if (const auto* s = std::get_if<std::string>(&v)) {
    size_t used = 0;
    double parsed = 0;
    try {
      parsed = std::stod(*s, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != s->size() || s->empty()) throw FormatError("Not a number: " + *s);
    return parsed;
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, LapSamplesData> readSessionSamples(AbstractDuckDbService& service,
                                                         const std::vector<std::string>& sessionIds,
                                                         const std::set<SampleColumn>& columns) {
  auto& log = getLogger();
  if (!service.isInitialized()) {
    log.debug("DuckDB not initialized, attempting to reinitialize...");
    try {
      service.initialize();
      log.debug("DuckDB reinitialization successful");
    } catch (const std::exception& e) {
      log.error("Failed to reinitialize DuckDB", e.what());
      throw StateError("DuckDB is not initialized and failed to reinitialize");
    }
  }
  std::map<std::string, LapSamplesData> out;
  if (sessionIds.empty()) return out;
  try {
    std::string select = "SELECT sm.sqlite_session_id, ts.timestamp";
    std::map<SampleColumn, size_t> positionOf;
    size_t selected = 2;
    for (const SampleColumn c : columns) {  // std::set keeps the declared order
      positionOf[c] = selected;
      if (c == SampleColumn::position) {
        select += ", ts.latitude, ts.longitude";
        selected += 2;
      } else {
        select += ", ts." + std::string(columnName(c));
        selected += 1;
      }
    }
    std::string in;
    std::vector<DuckDbValue> params;
    for (const auto& id : sessionIds) {
      in += (params.empty() ? "$" : ", $") + std::to_string(params.size() + 1);
      params.push_back(id);
      out.try_emplace(id);
    }
    const std::string sql = select +
                            " FROM training_samples ts JOIN session_mapping sm ON ts.duckdb_session_id = "
                            "sm.duckdb_session_id WHERE sm.sqlite_session_id IN (" +
                            in + ") ORDER BY ts.duckdb_session_id, ts.timestamp";
    const std::string label = "Multiple Session Samples (" + std::to_string(sessionIds.size()) + " sessions, " +
                              std::to_string(selected - 2) + " columns)";
    auto at = [&](SampleColumn c) -> std::optional<size_t> {
      auto it = positionOf.find(c);
      return it == positionOf.end() ? std::nullopt : std::optional<size_t>(it->second);
    };
    const auto hr = at(SampleColumn::hr), altitude = at(SampleColumn::altitude), position = at(SampleColumn::position),
               distance = at(SampleColumn::distance), speed = at(SampleColumn::speed), steps = at(SampleColumn::steps),
               activeEnergy = at(SampleColumn::activeEnergy), cadence = at(SampleColumn::cadence),
               power = at(SampleColumn::power);

    service.executeWithConnection([&](DuckDbConnection& c) {
      std::string currentId;
      LapSamplesData* entry = nullptr;
      DuckDBProfiler::profileQuery(label, c, sql, params, [&](const DuckDbRow& row) {
        const std::string_view id = *row.textView(0);
        if (!entry || id != currentId) {
          currentId = std::string(id);
          auto it = out.find(currentId);
          entry = it == out.end() ? nullptr : &it->second;
        }
        if (!entry) return;
        const DateTime time = row.timestamp(1)->asUtcInstant();
        auto putReal = [&](const std::optional<size_t>& col, RealSeries& series) {
          if (!col) return;
          if (auto v = realValue(row, *col)) series.insert(time, *v);
        };
        if (hr)
          if (auto v = row.integer(*hr)) entry->hrSamples.insert(time, *v);
        putReal(altitude, entry->altitudeSamples);
        if (position) {
          const auto lat = realValue(row, *position), lon = realValue(row, *position + 1);
          if (lat && lon) entry->positionSamples.insert(time, GeoPoint{*lat, *lon});
        }
        putReal(distance, entry->distanceSamples);
        putReal(speed, entry->speedSamples);
        if (steps)
          if (auto v = row.integer(*steps)) entry->stepSamples.insert(time, *v);
        putReal(activeEnergy, entry->activeEnergySamples);
        if (cadence)
          if (auto v = row.real(*cadence)) entry->cadenceSamples.insert(time, *v);
        putReal(power, entry->powerSamples);
      });
    });
    return out;
  } catch (const std::exception& e) {
    log.error("Failed to get multiple session samples from DuckDB", e.what());
    throw;
  }
}

}  // namespace kestrun
