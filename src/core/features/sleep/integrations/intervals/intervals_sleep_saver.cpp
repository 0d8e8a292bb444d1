#include "core/features/sleep/integrations/intervals/intervals_sleep_saver.h"

#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"

namespace kestrun {

void upsertIntervalsSleep(KestrunDatabase& db, const std::string& id, const DateTime& date,
                          const IntervalsSleepValues& values) {
  IntervalsSleepsCompanion row;
  row.id = id;
  row.date = date;
  row.sleepSecs = values.sleepSecs;
  row.sleepScore = values.sleepScore;
  row.sleepQuality = values.sleepQuality;
  row.avgSleepingHR = values.avgSleepingHr;
  row.readiness = values.readiness;
  IntervalsTables(db).upsertSleep(row);
}

void saveIntervalsSleepJson(KestrunDatabase& db, const Json& record) {
  using namespace json_fields;
  const std::string id = requireText(record, "id");
  upsertIntervalsSleep(db, id, DateTime::parse(id),
                       {optionalWhole(record, "sleep_secs"), optionalNumber(record, "sleep_score"),
                        optionalWhole(record, "sleep_quality"), optionalNumber(record, "avg_sleeping_hr"),
                        optionalNumber(record, "readiness")});
}

}  // namespace kestrun
