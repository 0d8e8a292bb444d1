#include "core/data/duckdb/activity/activity_sample_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "core/common/text.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/duckdb/payload_number.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/kernel/json.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

constexpr int64_t kMicros = 1'000'000;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return parts;
}

std::vector<ActivitySample> sorted(std::map<DuckDbTimestamp, ActivitySample> byTime) {
  std::vector<ActivitySample> out;
  out.reserve(byTime.size());
  for (auto& [t, s] : byTime) {
    s.timestamp = t;
    out.push_back(std::move(s));
  }
  return out;
}

void write(const std::string& writer, const std::string& source, const std::string& activityId,
           const std::vector<ActivitySample>& samples) {
  auto& log = getLogger();
  std::shared_ptr<AbstractDuckDbService> service;
  try {
    service = registeredDuckDbService();
    if (!service) {
      log.debug("DuckDB service not registered - skipping activity samples write");
      return;
    }
    if (!service->isInitialized()) return;
    service->getConnection();
  } catch (const std::exception& e) {
    log.error("Error saving " + writer + " activity samples", e.what());
    throw;
  }
  try {
    service->executeInTransaction([&](DuckDbConnection& c) {
      const int64_t id = getOrCreateDuckDbActivityId(c, source, activityId);
      c.execute("DELETE FROM activity_samples WHERE duckdb_activity_id = $1", {id});
      if (samples.empty()) return;
      using T = DuckDbColumnType;
      auto appender = c.queryAppender(
          "INSERT INTO activity_samples (duckdb_activity_id, timestamp, met, activity_class, steps, zone_index, "
          "zone_duration, hr) SELECT * FROM appended_data",
          {T::integer, T::timestamp, T::real, T::utinyint, T::usmallint, T::utinyint, T::integer, T::utinyint},
          {"duckdb_activity_id", "timestamp", "met", "activity_class", "steps", "zone_index", "zone_duration", "hr"});
      for (const auto& s : samples) {
        appender.append(id).append(s.timestamp).append(s.met).append(s.activityClass).append(s.steps);
        appender.append(s.zoneIndex).append(s.zoneDuration).append(s.hr);
        appender.endRow();
      }
      appender.close();
    });
  } catch (const std::exception& e) {
    log.warning("Failed to write " + writer + " samples to DuckDB: " + e.what());
    throw;
  }
}

}  // namespace

int ouraActivityClassCode(const std::string& name) {
  std::string key = trimmed(name);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::map<std::string, int> codes = {{"rest", 0},   {"inactive", 1}, {"low", 2},
                                                   {"medium", 3}, {"high", 4},     {"non_wear", 5}};
  auto it = codes.find(key);
  return it == codes.end() ? 0 : it->second;
}

std::vector<ActivitySample> garminActivitySamples(const DateTime& day, const std::string& heartRateJson,
                                                  int64_t startTimeInSeconds, int64_t startTimeOffsetInSeconds) {
  std::map<DuckDbTimestamp, ActivitySample> byTime;
  if (heartRateJson.empty() || heartRateJson == "{}") return {};
  // The summary's start as a wall-clock time of its own zone; keys count seconds from it. Without a start
  // the day's midnight stands in.
  const DuckDbTimestamp base = startTimeInSeconds > 0
                                   ? DuckDbTimestamp{(startTimeInSeconds + startTimeOffsetInSeconds) * kMicros}
                                   : DuckDbTimestamp::ownForm(day);
  try {
    const Json decoded = Json::parse(heartRateJson);
    for (const auto& [key, value] : decoded.items()) {
      const auto offset = readPayloadNumber<int64_t>(key);
      if (!offset || !value.is_number()) break;
      const int hr = value.is_number_integer() ? value.get<int>() : static_cast<int>(std::trunc(value.get<double>()));
      const DuckDbTimestamp t{base.micros + *offset * kMicros};
      byTime[t].hr = hr;
    }
  } catch (const std::exception&) {
    // What was read before the bad entry is kept.
  }
  return sorted(std::move(byTime));
}

std::vector<ActivitySample> ouraActivitySamples(const std::string& metText, const std::string& classText,
                                                const DateTime& start, double metIntervalSeconds) {
  std::map<DuckDbTimestamp, ActivitySample> byTime;
  const DuckDbTimestamp base = DuckDbTimestamp::ownForm(start);
  if (!metText.empty()) {
    const auto items = split(metText, ',');
    for (size_t i = 0; i < items.size(); ++i) {
      const auto met = readPayloadNumber<double>(items[i]);
      if (!met) continue;
      const auto seconds = static_cast<int64_t>(std::trunc(metIntervalSeconds * static_cast<double>(i)));
      byTime[{base.micros + seconds * kMicros}].met = *met;
    }
  }
  if (!classText.empty()) {
    const auto items = split(classText, ',');
    for (size_t i = 0; i < items.size(); ++i)
      byTime[{base.micros + static_cast<int64_t>(i) * 300 * kMicros}].activityClass = ouraActivityClassCode(items[i]);
  }
  return sorted(std::move(byTime));
}

std::vector<ActivitySample> polarActivitySamples(const std::string& stepsText, const std::string& zonesText) {
  std::map<DuckDbTimestamp, ActivitySample> byTime;
  auto at = [](int64_t ms) { return DuckDbTimestamp::ownForm(DateTime::fromMillisecondsSinceEpoch(ms, false)); };
  if (!stepsText.empty()) {
    for (const auto& item : split(stepsText, ',')) {
      const auto parts = split(item, ';');
      if (parts.size() != 2) continue;
      const auto ms = readPayloadNumber<int64_t>(parts[0]);
      const auto steps = readPayloadNumber<int64_t>(parts[1]);
      if (!ms || !steps) continue;
      byTime[at(*ms)].steps = static_cast<int>(*steps);
    }
  }
  if (!zonesText.empty()) {
    for (const auto& item : split(zonesText, ',')) {
      const auto parts = split(item, ';');
      if (parts.size() != 3) continue;
      const auto ms = readPayloadNumber<int64_t>(parts[0]);
      const auto zone = readPayloadNumber<int64_t>(parts[1]);
      const auto seconds = readPayloadNumber<int64_t>(parts[2]);
      if (!ms || !zone || !seconds) continue;
      auto& s = byTime[at(*ms)];
      s.zoneIndex = static_cast<int>(*zone);
      s.zoneDuration = static_cast<int>(*seconds);
    }
  }
  return sorted(std::move(byTime));
}

void saveGarminActivitySamples(const std::string& summaryId, const DateTime& day, const std::string& heartRateJson,
                               int64_t startTimeInSeconds, int64_t startTimeOffsetInSeconds) {
  write("Garmin", "garmin", summaryId,
        garminActivitySamples(day, heartRateJson, startTimeInSeconds, startTimeOffsetInSeconds));
}

void saveOuraActivitySamples(const std::string& recordId, const std::string& metText, const std::string& classText,
                             const DateTime& start, double metIntervalSeconds) {
  write("Oura", "oura", recordId, ouraActivitySamples(metText, classText, start, metIntervalSeconds));
}

void savePolarActivitySamples(const DateTime& day, const std::string& stepsText, const std::string& zonesText) {
  write("Polar", "polar", day.toIso8601String(), polarActivitySamples(stepsText, zonesText));
}

int64_t getOrCreateDuckDbActivityId(const DuckDbConnection& connection, const std::string& source,
                                    const std::string& activityId) {
  const char* select =
      "SELECT duckdb_activity_id FROM activity_mapping WHERE source = $1 AND sqlite_activity_id = $2";
  const std::vector<DuckDbValue> params = {int64_t(sourceToInt(source)), activityId};
  auto rows = connection.query(select, params).rows;
  if (rows.empty()) {
    connection.execute(
        "INSERT INTO activity_mapping (duckdb_activity_id, source, sqlite_activity_id) "
        "VALUES (nextval('activity_id_seq'), $1, $2)",
        params);
    rows = connection.query(select, params).rows;
  }
  return std::get<int64_t>(rows.at(0).at(0));
}

}  // namespace kestrun
