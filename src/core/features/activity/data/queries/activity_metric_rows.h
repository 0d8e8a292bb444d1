#pragma once
// The activity domain of metric queries: flat rows of the Oura, Polar and Garmin daily tables holding only the
// columns the requested metrics need, optionally with the day's sample-store entries. Column names reach the
// SQL only from the constant tables below (and only those the vendor's table has); the range is bound.
// Synchronous and safe on any thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;
class ServiceContainer;

// One metric's column: the generic name, the vendors it applies to ("all", "oura", "polar" or "garmin") and
// each vendor's own name (empty: the generic one).
struct ActivityColumnDescription {
  std::string_view column;
  std::string_view scope;
  std::string_view ouraColumn;
  std::string_view polarColumn;
  std::string_view garminColumn;

  bool appliesTo(std::string_view vendor) const { return scope == "all" || scope == vendor; }
  std::string_view columnFor(std::string_view vendor) const;
};

// The 32 metrics (the part after "activity."), in table order.
const std::vector<std::pair<std::string_view, ActivityColumnDescription>>& activityVariableToColumnMap();
const ActivityColumnDescription* findActivityColumn(std::string_view metric);

struct ActivityRangeMapOptions {
  bool getSamples = true;
  // Absent: Oura and Polar (Garmin only when named). Empty: no vendor.
  std::optional<std::vector<std::string>> integrations;
  // "activity.steps", "garmin.activity.steps", ...; absent: each vendor's default columns.
  std::optional<std::vector<std::string>> variables;
};

// What each vendor reads: its columns in order (each once) and its flags.
struct ActivityColumnPlan {
  std::vector<std::string> oura{"id", "day"};
  std::vector<std::string> polar{"id", "date"};
  std::vector<std::string> garmin{"summary_id", "day"};
  bool ouraSamples = false;
  bool polarSamples = false;
  bool garminSamples = false;
  bool ouraActiveTime = false;  // sum the three activity times into active minutes
};
ActivityColumnPlan planActivityColumns(const ActivityRangeMapOptions& options);

// Oura rows, then Polar, then Garmin, each by ascending day, with days from `start` to `end` plus 24 hours
// (both included). Keys "activity." + the column's output name in column order, "activity.duckdb_samples"
// when samples were attached, "domainType" and "integration". A vendor whose read fails is logged and left
// out; a column the vendor's table lacks gives no key.
std::vector<Json> getActivitySummariesForRangeMap(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                                  const ActivityRangeMapOptions& options = {});

// Start-up: the "activity" source of the metric query's domain-query table, reading `database`.
void registerActivityMetricRows(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database);

}  // namespace kestrun
