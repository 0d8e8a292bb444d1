#include "core/features/activity/integrations/intervals/intervals_activity_metrics_saver.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"

namespace kestrun {

void saveIntervalsActivityMetricsJson(KestrunDatabase& db, const Json& record) {
  using namespace json_fields;
  const std::string id = requireText(record, "id");
  IntervalsActivityMetricsCompanion row;
  row.id = id;
  row.date = DateTime::parse(id);
  row.steps = optionalWhole(record, "steps");
  IntervalsTables(db).upsertActivityMetrics(row);
}

}  // namespace kestrun
