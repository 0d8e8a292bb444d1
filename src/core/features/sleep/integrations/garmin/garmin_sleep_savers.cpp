#include "core/features/sleep/integrations/garmin/garmin_sleep_savers.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/dual_write.h"
#include "core/data/duckdb/sleep/sleep_sample_sources.h"
#include "core/features/devices/device_service.h"
#include "core/features/sleep/domain/utils/sleep_average_cache.h"

namespace kestrun {

namespace {

using namespace json_fields;

// The object under `key`; none when it is missing or not an object.
const Json* object(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  return v && v->is_object() ? v : nullptr;
}

// The "qualifierKey" of one sub-score of "sleepScores".
std::optional<std::string> qualifier(const Json& summary, std::string_view score) {
  const Json* scores = object(summary, "sleepScores");
  const Json* sub = scores ? object(*scores, score) : nullptr;
  return sub ? optionalText(*sub, "qualifierKey") : std::nullopt;
}

// A series text for the sample store: a map or list as its JSON text, a text as it is; nothing for an
// absent value, an empty map, list or text, "{}" and "[]".
std::optional<std::string> seriesText(const Json& summary, std::string_view key) {
  const Json* v = present(summary, key);
  if (!v) return std::nullopt;
  if (v->is_string()) {
    const auto& text = v->get_ref<const std::string&>();
    if (text.empty() || text == "{}" || text == "[]") return std::nullopt;
    return text;
  }
  if ((v->is_object() || v->is_array()) && !v->empty()) return v->dump();
  return std::nullopt;
}

struct GarminNight {
  GarminSleepsCompanion row;
  DateTime start;
};

// Reads and checks every value before anything is written.
GarminNight readNight(const Json& summary) {
  GarminNight night;
  night.start = DateTime::fromMillisecondsSinceEpoch(requireWhole(summary, "startTimeInSeconds") * 1000);
  const int64_t duration = requireWhole(summary, "durationInSeconds");
  GarminSleepsCompanion& r = night.row;
  r.summaryId = requireText(summary, "summaryId");
  r.calendarDate = requireText(summary, "calendarDate");
  r.durationInSeconds = duration;
  r.totalNapDurationInSeconds = requireWhole(summary, "totalNapDurationInSeconds");
  r.startTime = night.start;
  r.endTime = night.start.add(std::chrono::seconds(duration));
  r.startTimeOffsetInSeconds = requireWhole(summary, "startTimeOffsetInSeconds");
  r.unmeasurableSleepInSeconds = requireWhole(summary, "unmeasurableSleepInSeconds");
  r.deepSleepDurationInSeconds = requireWhole(summary, "deepSleepDurationInSeconds");
  r.lightSleepDurationInSeconds = requireWhole(summary, "lightSleepDurationInSeconds");
  r.remSleepInSeconds = requireWhole(summary, "remSleepInSeconds");
  r.awakeDurationInSeconds = requireWhole(summary, "awakeDurationInSeconds");
  r.sleepLevelsMap = std::string();
  r.validation = requireText(summary, "validation");
  r.timeOffsetSleepSpo2 = std::optional<std::string>();
  r.timeOffsetSleepRespiration = std::optional<std::string>();
  r.hrvAverage = optionalWhole(summary, "hrvAverage");
  r.hrvMin = optionalWhole(summary, "hrvMin");
  r.hrvMax = optionalWhole(summary, "hrvMax");
  r.stressAverage = optionalWhole(summary, "stressAverage");
  r.stressMin = optionalWhole(summary, "stressMin");
  r.stressMax = optionalWhole(summary, "stressMax");
  const Json* overall = object(summary, "overallSleepScore");
  const auto score = overall ? optionalWhole(*overall, "value") : std::nullopt;
  r.overallSleepScoreValue = score;
  r.overallSleepScoreQualifier = overall ? optionalText(*overall, "qualifierKey") : std::nullopt;
  r.sleepScore = score;
  r.sleepScoreDuration = qualifier(summary, "totalDuration");
  r.sleepScoreStress = qualifier(summary, "stress");
  r.sleepScoreAwakeCount = qualifier(summary, "awakeCount");
  r.sleepScoreRemPercentage = qualifier(summary, "remPercentage");
  r.sleepScoreRestlessness = qualifier(summary, "restlessness");
  r.sleepScoreLightPercentage = qualifier(summary, "lightPercentage");
  r.sleepScoreDeepPercentage = qualifier(summary, "deepPercentage");
  return night;
}

int64_t garminSleepDevice(const Json& summary, DeviceService& devices) {
  if (!present(summary, "deviceManufacturer")) return devices.findOrCreateDevice("watch", "Garmin", "Garmin Device");
  return devices.findOrCreateDevice(optionalText(summary, "deviceType").value_or("watch"),
                                    optionalText(summary, "deviceManufacturer").value_or("Garmin"),
                                    optionalText(summary, "deviceProduct").value_or("Garmin Device"),
                                    optionalText(summary, "deviceSerialNumber"));
}

template <class WriteRow>
auto saveGarminNight(const Json& summary, DeviceService& devices, WriteRow writeRow) {
  GarminNight night = readNight(summary);
  night.row.deviceId = std::optional<int64_t>(garminSleepDevice(summary, devices));
  const std::string id = night.row.summaryId.get();
  auto stored = dualWrite(
      "Garmin sleep " + id, [&] { return writeRow(night.row); },
      [&] {
        saveGarminSleepSamples(id, seriesText(summary, "hrvSamples"), seriesText(summary, "stressSamples"),
                               seriesText(summary, "heartRateSamples"), seriesText(summary, "sleepLevelsMap"),
                               seriesText(summary, "timeOffsetSleepRespiration"),
                               seriesText(summary, "timeOffsetSleepSpo2"), night.start);
      });
  clearSleepAverageCache();
  return stored;
}

}  // namespace

GarminSleep saveGarminSleepEntityFromJson(KestrunDatabase& db, const Json& summary, DeviceService& devices) {
  return saveGarminNight(summary, devices,
                         [&](const GarminSleepsCompanion& row) { return GarminTables(db).saveSleepLive(row); });
}

void saveGarminSleepEntityFromJsonSimple(KestrunDatabase& db, const Json& summary, DeviceService& devices) {
  saveGarminNight(summary, devices, [&](const GarminSleepsCompanion& row) {
    GarminTables(db).saveSleepImport(row);
    return true;
  });
}

}  // namespace kestrun
