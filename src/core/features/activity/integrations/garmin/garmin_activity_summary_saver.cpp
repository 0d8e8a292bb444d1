#include "core/features/activity/integrations/garmin/garmin_activity_summary_saver.h"

#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/features/devices/device_service.h"

namespace kestrun {

namespace {

using namespace json_fields;

int64_t count(const Json& summary, std::string_view key) { return optionalWhole(summary, key).value_or(0); }

GarminDailyActivityEntitiesCompanion readSummary(const Json& summary) {
  GarminDailyActivityEntitiesCompanion r;
  r.summaryId = requireText(summary, "summaryId");
  r.day = dateOnly(DateTime::parse(requireText(summary, "calendarDate")));
  r.activityType = optionalText(summary, "activityType").value_or("");
  r.activeKilocalories = count(summary, "activeKilocalories");
  r.bmrKilocalories = count(summary, "bmrKilocalories");
  r.steps = count(summary, "steps");
  r.stepsGoal = count(summary, "stepsGoal");
  r.distanceInMeters = optionalNumber(summary, "distanceInMeters").value_or(0);
  r.durationInSeconds = count(summary, "durationInSeconds");
  r.activeTimeInSeconds = count(summary, "activeTimeInSeconds");
  r.startTimeInSeconds = count(summary, "startTimeInSeconds");
  r.startTimeOffsetInSeconds = count(summary, "startTimeOffsetInSeconds");
  r.floorsClimbed = count(summary, "floorsClimbed");
  r.floorsClimbedGoal = count(summary, "floorsClimbedGoal");
  r.minHeartRateInBeatsPerMinute = count(summary, "minHeartRateInBeatsPerMinute");
  r.maxHeartRateInBeatsPerMinute = count(summary, "maxHeartRateInBeatsPerMinute");
  r.averageHeartRateInBeatsPerMinute = count(summary, "averageHeartRateInBeatsPerMinute");
  r.restingHeartRateInBeatsPerMinute = count(summary, "restingHeartRateInBeatsPerMinute");
  r.timeOffsetHeartRateSamples = std::string("{}");
  r.intensityDurationGoalInSeconds = count(summary, "intensityDurationGoalInSeconds");
  r.averageStressLevel = count(summary, "averageStressLevel");
  r.maxStressLevel = count(summary, "maxStressLevel");
  r.moderateIntensityDurationInSeconds = count(summary, "moderateIntensityDurationInSeconds");
  r.vigorousIntensityDurationInSeconds = count(summary, "vigorousIntensityDurationInSeconds");
  r.stressDurationInSeconds = count(summary, "stressDurationInSeconds");
  r.restStressDurationInSeconds = count(summary, "restStressDurationInSeconds");
  r.activityStressDurationInSeconds = count(summary, "activityStressDurationInSeconds");
  r.lowStressDurationInSeconds = count(summary, "lowStressDurationInSeconds");
  r.mediumStressDurationInSeconds = count(summary, "mediumStressDurationInSeconds");
  r.stressQualifier = optionalText(summary, "stressQualifier").value_or("unknown");
  return r;
}

}  // namespace

GarminDailyActivity saveGarminActivitySummaryJson(KestrunDatabase& db, const Json& summary, DeviceService& devices) {
  GarminDailyActivityEntitiesCompanion row = readSummary(summary);
  const auto name = optionalText(summary, "deviceName");
  const int64_t device = name && !name->empty() && *name != "unknown"
                             ? devices.getOrCreateGarminDeviceFromName(*name)
                             : devices.findOrCreateDevice("watch", "Garmin", "Garmin Device");
  row.deviceId = std::optional<int64_t>(device);
  return GarminTables(db).upsertDailyActivity(row);
}

}  // namespace kestrun
