#pragma once
// The sleep domain's data source for metric queries (dashboards, agent tools, the local REST API): one flat
// row per stored sleep period of each chosen source, never combined across sources.
//
// Apple Health, Polar and Oura rows are read with one statement per vendor that selects only the columns the
// requested variables name in the fixed definition tables (sleep_metric_definitions.h); their keys are
// "sleep.<field>" for each requested field with a value, "sleep.start_time"/"sleep.end_time" (ISO texts),
// "date" and "id", the provider key and label, the requested computed fields, "integration" and
// "sleep.calendar_date". Their window is the end time from `start` to `end` plus one day. On these rows
// "sleep.duration" is the span from start to end (the bed span), whatever the vendor's own column says.
// Garmin rows are whole records in their prefixed map form (every key, date-times as epoch milliseconds,
// "sleep.duration" the time asleep), selected by calendar date within the range's dates; their heart-rate
// fields come from the stored series when a heart-rate field is asked for.
// Intervals sleeps are not read. Synchronous and safe on any thread; store errors fail the call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;
class ServiceContainer;

struct SleepRangeMapOptions {
  // One integration alone; wins over `integrations`.
  std::optional<std::string> integration;
  // The integrations the query's filters name, read in this order; absent or empty: all, in the order Oura,
  // Polar, Garmin, Apple Health. Unknown keys ("intervals" among them) give nothing.
  std::optional<std::vector<std::string>> integrations;
  // Oura only: periods of type "long_sleep" alone.
  bool longSleepOnly = false;
  // "sleep.deep_sleep_duration", "deep_sleep_duration", "training.duration" (only the part after the point
  // counts); names of three or more parts are ignored.
  std::vector<std::string> variables;
  // Accepted from the metric query; the rows do not depend on it.
  bool getSamples = false;
};

std::vector<Json> getSleepForRangeMap(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                      const SleepRangeMapOptions& options = {});

// The three statement-backed vendor reads, given field names (not variables). Rows as above, without
// "integration" and the calendar date.
std::vector<Json> getAppleHealthSleepForRangeWithSampleFilter(KestrunDatabase& db, const DateTime& start,
                                                              const DateTime& end,
                                                              const std::optional<std::vector<std::string>>& fields);
std::vector<Json> getPolarSleepForRangeWithSampleFilter(KestrunDatabase& db, const DateTime& start,
                                                        const DateTime& end,
                                                        const std::optional<std::vector<std::string>>& fields);
std::vector<Json> getOuraSleepForRangeWithSampleFilter(KestrunDatabase& db, const DateTime& start,
                                                       const DateTime& end,
                                                       const std::optional<std::vector<std::string>>& fields,
                                                       bool longSleepOnly = false);

// Start-up: the "sleep" source of the metric query's domain-query table, reading `database`.
void registerSleepMetricRows(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database);

}  // namespace kestrun
