#pragma once
// Replaces all samples of one activity day per call. The day's delete and insert run in one queued
// transaction: a failed write keeps the day's earlier samples and is reported to the caller.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/duckdb/activity/activity_samples.h"

namespace kestrun {

class DuckDbConnection;

// Parsing, kept apart so the formats are testable without a store. Unreadable items are dropped (Oura,
// Polar) or end the parsing (Garmin) without a log; what was read is kept. Samples come one per time, sorted.
std::vector<ActivitySample> garminActivitySamples(const DateTime& day, const std::string& heartRateJson,
                                                  int64_t startTimeInSeconds, int64_t startTimeOffsetInSeconds);
std::vector<ActivitySample> ouraActivitySamples(const std::string& metText, const std::string& classText,
                                                const DateTime& start, double metIntervalSeconds);
std::vector<ActivitySample> polarActivitySamples(const std::string& stepsText, const std::string& zonesText);
// "rest" 0, "inactive" 1, "low" 2, "medium" 3, "high" 4, "non_wear" 5 (trimmed, any case); anything else 0.
int ouraActivityClassCode(const std::string& name);

// Writers: without a registered or initialised store they skip the write. The Polar day's id is the ISO
// text of `day` as given.
void saveGarminActivitySamples(const std::string& summaryId, const DateTime& day, const std::string& heartRateJson,
                               int64_t startTimeInSeconds, int64_t startTimeOffsetInSeconds);
void saveOuraActivitySamples(const std::string& recordId, const std::string& metText, const std::string& classText,
                             const DateTime& start, double metIntervalSeconds);
void savePolarActivitySamples(const DateTime& day, const std::string& stepsText, const std::string& zonesText);

int64_t getOrCreateDuckDbActivityId(const DuckDbConnection& connection, const std::string& source,
                                    const std::string& activityId);

}  // namespace kestrun
