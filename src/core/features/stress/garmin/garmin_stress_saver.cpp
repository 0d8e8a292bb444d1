#include "core/features/stress/garmin/garmin_stress_saver.h"

#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/features/devices/device_service.h"

namespace kestrun {

GarminStressEntity saveGarminStressEntityFromJson(KestrunDatabase& db, const Json& summary, DeviceService& devices) {
  using namespace json_fields;
  auto seriesText = [&](std::string_view key) {
    const Json* v = present(summary, key);
    return v ? v->dump() : std::string("null");
  };
  GarminStressEntitiesCompanion row;
  row.id = requireText(summary, "summaryId");
  row.date = dateOnly(DateTime::parse(requireText(summary, "calendarDate")));
  row.startTime = DateTime::fromMillisecondsSinceEpoch(requireWhole(summary, "startTimeInSeconds") * 1000);
  row.startTimeOffsetInSeconds = requireWhole(summary, "startTimeOffsetInSeconds");
  row.timeOffsetStressLevelValues = seriesText("timeOffsetStressLevelValues");
  row.timeOffsetBodyBatteryValues = seriesText("timeOffsetBodyBatteryValues");
  row.deviceId = std::optional<int64_t>(devices.findOrCreateDevice("watch", "Garmin", "Garmin Device"));
  return GarminTables(db).saveStress(row);
}

}  // namespace kestrun
