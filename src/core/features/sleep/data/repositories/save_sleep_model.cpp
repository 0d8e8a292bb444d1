#include "core/features/sleep/data/repositories/save_sleep_model.h"

#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/dual_write.h"
#include "core/data/duckdb/sleep/sleep_sample_sources.h"
#include "core/features/sleep/domain/models/sleep_model.h"
#include "core/features/sleep/domain/utils/sleep_average_cache.h"
#include "core/features/sleep/integrations/intervals/intervals_sleep_saver.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

// A series as the Polar sample writer reads it: a JSON object from epoch milliseconds (as text) to the
// value; none for an empty map.
template <class V, class Encode>
std::optional<std::string> polarSeries(const std::map<DateTime, V>& samples, Encode encode) {
  if (samples.empty()) return std::nullopt;
  Json object = Json::object();
  for (const auto& [time, value] : samples) object[std::to_string(time.millisecondsSinceEpoch())] = encode(value);
  return object.dump();
}

void savePolarSleep(KestrunDatabase& db, const Sleep& sleep, bool replaceExisting) {
  const PolarSleep row = polarSleepFromSleepModel(sleep);
  const bool hasSeries = !sleep.hrSamples.empty() || !sleep.hrvSamples.empty() || !sleep.breathingSamples.empty() ||
                         !sleep.hypnogram.empty();
  if (!hasSeries) {
    savePolarEntity(db, row, replaceExisting);
    return;
  }
  auto same = [](auto v) { return v; };
  dualWrite(
      "Polar sleep " + row.date,
      [&] {
        savePolarEntity(db, row, replaceExisting);
        return true;
      },
      [&] {
        // Stages go as their positions (rem 0, deep 1, light 2, awake 3): the one Polar mapping the sample
        // store decodes, so a night reads back with the stages it was saved with.
        savePolarSleepSamples(row.date, polarSeries(sleep.hrSamples, same), polarSeries(sleep.hrvSamples, same),
                              polarSeries(sleep.breathingSamples, same),
                              polarSeries(sleep.hypnogram, [](SleepPhase p) { return sleepPhasePosition(p); }));
      });
}

void saveIntervalsSleep(KestrunDatabase& db, const Sleep& sleep) {
  using namespace json_fields;
  if (!sleep.data.is_object()) throw TypeError("The data of an Intervals sleep must be a map");
  upsertIntervalsSleep(db, sleep.id, sleep.date,
                       {optionalWhole(sleep.data, "sleep_secs"), optionalReal(sleep.data, "sleep_score"),
                        optionalWhole(sleep.data, "sleep_quality"), optionalReal(sleep.data, "avg_sleeping_hr"),
                        optionalReal(sleep.data, "readiness")});
  getLogger().debug("Saved Intervals sleep " + sleep.id);
}

}  // namespace

PolarSleep polarSleepFromSleepModel(const Sleep& sleep) {
  using namespace json_fields;
  static const Json kNoExtras = Json::object();
  const Json& extra = sleep.integrationData ? *sleep.integrationData : kNoExtras;
  PolarSleep row;
  row.date = formatDate(sleep.date);
  row.startTime = sleep.startTime;
  row.endTime = sleep.endTime;
  row.deviceId = sleep.deviceId.value_or("");
  row.continuity = optionalReal(extra, "continuity").value_or(0);
  row.continuityClass = optionalWhole(extra, "continuity_class").value_or(0);
  row.lightSleep = sleep.lightSleepDuration.value_or(0);
  row.deepSleep = sleep.deepSleepDuration.value_or(0);
  row.remSleep = sleep.remDuration.value_or(0);
  row.unrecognizedSleep = sleep.unrecognizedSleepDuration.value_or(0);
  row.sleepScore = sleep.sleepScore.value_or(0);
  row.totalInterruptionDuration = optionalWhole(extra, "total_interruption_duration").value_or(0);
  row.shortInterruptionDuration = optionalWhole(extra, "short_interruption_duration").value_or(0);
  row.longInterruptionDuration = optionalWhole(extra, "long_interruption_duration").value_or(0);
  row.sleepCharde = optionalWhole(extra, "sleep_charge").value_or(0);
  row.sleepGoal = optionalWhole(extra, "sleep_goal").value_or(0);
  row.sleepRating = optionalWhole(extra, "sleep_rating");
  row.sleepCycles = optionalWhole(extra, "sleep_cycles");
  row.groupDurationScore = optionalReal(extra, "group_duration_score");
  row.groupSolidityScore = optionalReal(extra, "group_solidity_score");
  row.groupRegenerationScore = optionalReal(extra, "group_regeneration_score");
  row.heartRateAvg = sleep.hrAvg;
  row.heartRateMin = sleep.hrMin;
  row.heartRateMax = sleep.hrMax;
  row.beatToBeatAvg = optionalWhole(extra, "beat_to_beat_avg");
  row.beatToBeatMin = optionalWhole(extra, "beat_to_beat_min");
  row.beatToBeatMax = optionalWhole(extra, "beat_to_beat_max");
  row.hrvAvg = sleep.hrvAvg;
  row.hrvMin = sleep.hrvMin;
  row.hrvMax = sleep.hrvMax;
  row.breathingRateAvg = sleep.breathingAvg;
  row.breathingRateMin = sleep.breathingMin;
  row.breathingRateMax = sleep.breathingMax;
  row.nightlyRechargeStatus = optionalWhole(extra, "nightly_recharge_status");
  row.ansCharge = optionalReal(extra, "ans_charge");
  row.ansChargeStatus = optionalWhole(extra, "ans_charge_status");
  return row;
}

void savePolarEntity(KestrunDatabase& db, const PolarSleep& row, bool replaceExisting) {
  PolarTables(db).insertSleep(row.toCompanion(), replaceExisting);
}

void saveSleep(KestrunDatabase& db, const Sleep& sleep, bool replaceExisting) {
  if (sleep.integration == "polar")
    savePolarSleep(db, sleep, replaceExisting);
  else if (sleep.integration == "intervals")
    saveIntervalsSleep(db, sleep);
  else
    throw ArgumentError("Unknown sleep integration: " + sleep.integration);
  clearSleepAverageCache();
}

}  // namespace kestrun
