#pragma once
// The training domain's data source for metric queries and calendars: the sessions whose start lies in a
// range as flat "training."-prefixed maps, reading only the columns the requested variables need, plus zone
// times, minimum heart rate, maximum pace, splits, device names and a crumb trail from the stored samples.
// Distance, speed and pace come out in miles units when the athlete's speed unit is miles.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/common/crumb_trail_location.h"
#include "core/features/training/sessions/training_samples_source.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;


struct TrainingRangeMapOptions {
  // "training.distance", "distance", "training.hr_zone_3", ...; absent: only the base columns.
  std::optional<std::vector<std::string>> variables;
  // Integration keys; absent or empty: every integration.
  std::optional<std::vector<std::string>> integrations;
  // Absent: loaded from the registered repository (defaults when none is registered).
  std::optional<AthleteSettings> athleteSettings;
};

// Newest session first. Date-times in the maps are ISO-8601 texts; "crumbTrailLocations" is a list of
// CrumbTrailLocation maps. Store failures reach the caller; missing samples only leave keys out.
using TrainingSessionsForRangeMap = std::function<std::vector<Json>(const DateTime& start, const DateTime& end,
                                                                    const TrainingRangeMapOptions& options)>;
TrainingSessionsForRangeMap getTrainingSessionsForRangeMap(KestrunDatabase& database,
                                                           TrainingSamplesLoader samples = {});

}  // namespace kestrun
