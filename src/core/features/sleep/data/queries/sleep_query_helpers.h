#pragma once
// The steps of the sleep metric rows: variables to field names, field names to a column plan, a result row
// to a flat "sleep."-prefixed row, and the fields added to every row (provider, computed times, weekday,
// calendar date). Rows carry date-times as ISO texts, except the Garmin rows built from records, which carry
// epoch milliseconds as the record's prefixed map does.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/features/sleep/data/queries/sleep_metric_definitions.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

namespace sql {
class Row;
}

// "domain.field" gives "field", a bare name itself; names of three or more parts are dropped. Order and
// repeats stay.
std::vector<std::string> extractFieldNamesFromVariables(const std::vector<std::string>& variables);

struct SleepQuerySelection {
  std::vector<std::string> columns;                          // base columns, then the requested ones, no repeats
  std::map<std::string, SleepMetricValueType> columnTypes;  // kind of each selected column
  std::set<std::string> requestedFields;                    // canonical fields asked for, computed ones included
};

// The column plan of one vendor query. A field name without a definition (in the vendor list or the computed
// list) is skipped; computed definitions add their field but no column.
SleepQuerySelection buildSleepQuerySelection(const std::map<std::string, SleepMetricValueType>& baseColumnTypes,
                                             const std::vector<std::string>& baseColumns,
                                             const std::vector<SleepMetricDefinition>& vendorDefinitions,
                                             const std::optional<std::vector<std::string>>& fieldNames);

// A flat row from one result row: for each selected column with a value (skipped ones left out),
// "sleep.<field>" for every field that reads the column, "date" from the date column, "id" from the id
// column. Integer columns in `minuteColumns` are turned from minutes into seconds.
Json buildCanonicalSleepRowFromQuery(const SleepColumnFields& columnFields,
                                     const std::map<std::string, SleepMetricValueType>& columnTypes,
                                     const std::vector<std::string>& columns, const std::string& dateColumn,
                                     const std::string& idColumn, const sql::Row& row,
                                     const std::set<std::string>& skippedColumns = {},
                                     const std::set<std::string>& minuteColumns = {});

// "sleep.provider_key" and "sleep.provider_label" of the source.
void addSleepProviderMetadata(Json& row, const std::string& integration,
                              const std::optional<std::string>& sourceId = std::nullopt,
                              const std::optional<std::string>& sourceName = std::nullopt);

// The requested computed fields from "sleep.start_time" and "sleep.end_time" on the local clock (nothing
// without both): "duration" the whole seconds between them (replacing a column value), the from-midnight
// minutes, seconds and hours, and the weekday name and number of the row's "date" (else of the start).
void addCommonComputedSleepFields(Json& row, const std::set<std::string>& requestedFields);

// A key without a point, other than "integration", "id", "date" and "tags", becomes "sleep.<key>".
Json addSleepPrefix(const Json& row);
// "<anything>.sleep.<rest>" becomes "sleep.<rest>"; other keys stay. A row with no such key comes back as it
// is, without a copy when it is handed over.
Json convertToDomainPrefixed(Json row);

// "sleep.calendar_date" ("yyyy-MM-dd") from the first day found in "sleep.date", "date" and
// "sleep.start_time", unless the row has one; unchanged when no day is found.
void enrichSleepRowCalendarDate(Json& row);
// The local calendar day (midnight) of a row value: an ISO date or date-time text, or epoch milliseconds.
std::optional<DateTime> tryParseSleepDay(const Json& value);

}  // namespace kestrun
