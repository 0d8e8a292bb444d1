#pragma once
// The stress domain of metric queries: Oura stress days, Polar cardio-load days and Garmin stress series read
// back as StressModel records, and the Intervals wellness values as rows of their own when asked for. Sources
// are never merged. Synchronous; store errors reach the caller.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/features/stress/stress_model.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;
class ServiceContainer;

// A Garmin day's stress series (a JSON object from time offset to level): each integer level above 70 counts
// 60 s of high stress, each below 30 (negative codes included) 60 s of recovery; the verdict "High stress
// day", "Elevated stress", "Good recovery" or "Balanced". A text that is no JSON object counts nothing.
StressModel stressFromGarmin(const GarminStressEntity& row);

// Records whose date lies from `start` to `end` (both included): Oura, then Polar, then Garmin; each source
// newest first.
std::vector<StressModel> getStressForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end);

// The records' "stress."-prefixed maps, kept when `integrations` names their source (all when absent or
// empty); then, when an Intervals wellness metric is requested and the integrations allow "intervals", one row
// per Intervals day with fatigue, soreness and mood.
std::vector<Json> getStressForRangeMap(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                       const std::optional<std::vector<std::string>>& integrations = std::nullopt,
                                       const std::optional<std::vector<std::string>>& variables = std::nullopt);

// Start-up: the "stress" source of the metric query's domain-query table, reading `database`.
void registerStressMetricRows(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database);

}  // namespace kestrun
