#pragma once
// A Garmin stress summary map into garmin_stress_entities with insert or replace, answering the stored row:
// "summaryId" (text), "calendarDate" (the day, local midnight), "startTimeInSeconds" (Unix seconds) and
// "startTimeOffsetInSeconds" (whole numbers) are required; the two series maps are kept as their JSON text,
// "null" when absent. The device is the generic Garmin watch. Nothing is stored when a value is refused.
#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/kernel/json.h"

namespace kestrun {

class DeviceService;
class KestrunDatabase;

GarminStressEntity saveGarminStressEntityFromJson(KestrunDatabase& db, const Json& summary, DeviceService& devices);

}  // namespace kestrun
