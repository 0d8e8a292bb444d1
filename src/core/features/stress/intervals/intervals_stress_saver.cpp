#include "core/features/stress/intervals/intervals_stress_saver.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/kernel/errors.h"

namespace kestrun {

void saveIntervalsStressJson(KestrunDatabase& db, const Json& record) {
  using namespace json_fields;
  const std::string id = requireText(record, "id");
  // Intervals reports the mood as a whole number; the column keeps it as text.
  std::optional<std::string> mood;
  if (const Json* v = present(record, "mood")) {
    if (v->is_number_integer())
      mood = std::to_string(v->get<int64_t>());
    else if (v->is_string())
      mood = v->get<std::string>();
    else
      throw TypeError("\"mood\" must be a whole number or text");
  }
  IntervalsStressesCompanion row;
  row.id = id;
  row.date = DateTime::parse(id);
  row.stress = optionalWhole(record, "stress");
  row.fatigue = optionalWhole(record, "fatigue");
  row.soreness = optionalWhole(record, "soreness");
  row.mood = mood;
  IntervalsTables(db).upsertStress(row);
}

}  // namespace kestrun
