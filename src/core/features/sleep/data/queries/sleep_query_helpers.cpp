#include "core/features/sleep/data/queries/sleep_query_helpers.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/data/database/sqlite/result_row.h"
#include "core/data/filter/row_date_time.h"
#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun {

namespace {

Json readColumn(const sql::Row& row, const std::string& column, SleepMetricValueType type) {
  switch (type) {
    case SleepMetricValueType::stringType:
      if (auto v = row.readText(column)) return *v;
      break;
    case SleepMetricValueType::intType:
      if (auto v = row.readInt(column)) return *v;
      break;
    case SleepMetricValueType::doubleType:
      if (auto v = row.readReal(column)) return *v;
      break;
    case SleepMetricValueType::dateTimeType:
      if (auto v = row.readDateTime(column)) return rowDateTime(*v);
      break;
    case SleepMetricValueType::boolType:
      if (auto v = row.readBool(column)) return *v;
      break;
  }
  return nullptr;
}

// A row's date-time: ISO text or epoch milliseconds.
std::optional<DateTime> rowTime(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end()) return std::nullopt;
  if (it->is_number_integer()) return DateTime::fromMillisecondsSinceEpoch(it->get<int64_t>());
  return rowDateTimeValue(*it);
}

}  // namespace

std::vector<std::string> extractFieldNamesFromVariables(const std::vector<std::string>& variables) {
  std::vector<std::string> out;
  for (const auto& v : variables) {
    const size_t first = v.find('.');
    if (first == std::string::npos) {
      out.push_back(v);
    } else if (v.find('.', first + 1) == std::string::npos) {
      out.push_back(v.substr(first + 1));
    }
  }
  return out;
}

SleepQuerySelection buildSleepQuerySelection(const std::map<std::string, SleepMetricValueType>& baseColumnTypes,
                                             const std::vector<std::string>& baseColumns,
                                             const std::vector<SleepMetricDefinition>& vendorDefinitions,
                                             const std::optional<std::vector<std::string>>& fieldNames) {
  std::vector<const SleepMetricDefinition*> all;
  for (const auto& d : vendorDefinitions) all.push_back(&d);
  for (const auto& d : computedSleepMetricDefinitions()) all.push_back(&d);
  const auto lookup = buildSleepMetricDefinitionLookup(all);

  SleepQuerySelection plan;
  plan.columns = baseColumns;
  plan.columnTypes = baseColumnTypes;
  if (!fieldNames) return plan;
  for (const auto& name : *fieldNames) {
    const auto it = lookup.find(name);
    if (it == lookup.end()) continue;
    const SleepMetricDefinition& d = *it->second;
    plan.requestedFields.insert(d.canonicalField);
    if (d.isComputed || !d.column) continue;
    if (std::find(plan.columns.begin(), plan.columns.end(), *d.column) == plan.columns.end())
      plan.columns.push_back(*d.column);
    plan.columnTypes[*d.column] = d.valueType;
  }
  return plan;
}

Json buildCanonicalSleepRowFromQuery(const SleepColumnFields& columnFields,
                                     const std::map<std::string, SleepMetricValueType>& columnTypes,
                                     const std::vector<std::string>& columns, const std::string& dateColumn,
                                     const std::string& idColumn, const sql::Row& row,
                                     const std::set<std::string>& skippedColumns,
                                     const std::set<std::string>& minuteColumns) {
  Json out = Json::object();
  for (const auto& column : columns) {
    if (skippedColumns.contains(column)) continue;
    const auto type = columnTypes.find(column);
    if (type == columnTypes.end()) continue;
    Json value = readColumn(row, column, type->second);
    if (value.is_null()) continue;
    if (value.is_number_integer() && minuteColumns.contains(column)) value = value.get<int64_t>() * 60;
    if (const auto fields = columnFields.find(column); fields != columnFields.end())
      for (const auto& field : fields->second) out["sleep." + field] = value;
    if (column == dateColumn) out["date"] = value;
    if (column == idColumn) out["id"] = value;
  }
  return out;
}

void addSleepProviderMetadata(Json& row, const std::string& integration, const std::optional<std::string>& sourceId,
                              const std::optional<std::string>& sourceName) {
  row["sleep.provider_key"] = buildSleepProviderKey(integration, sourceId, sourceName);
  row["sleep.provider_label"] = buildSleepProviderLabel(integration, sourceId, sourceName);
}

void addCommonComputedSleepFields(Json& row, const std::set<std::string>& requestedFields) {
  const auto start = rowTime(row, "sleep.start_time");
  const auto end = rowTime(row, "sleep.end_time");
  if (!start || !end) return;
  std::optional<DateTime> day;
  if (const auto it = row.find("date"); it != row.end() && it->is_string())
    day = DateTime::tryParse(it->get_ref<const std::string&>());
  const DateTime& weekdayOf = day ? *day : *start;
  const auto from = midnightOffsets(start->toLocal());
  const auto to = midnightOffsets(end->toLocal());
  for (const auto& definition : computedSleepMetricDefinitions()) {
    const std::string& field = definition.canonicalField;
    if (!requestedFields.contains(field)) continue;
    Json value;
    if (field == "duration")
      value = end->difference(*start).count() / 1'000'000;
    else if (field == "start_time_from_midnight_minutes")
      value = from.minutes;
    else if (field == "start_time_from_midnight_seconds")
      value = from.seconds;
    else if (field == "start_time_from_midnight_hours")
      value = from.hours;
    else if (field == "end_time_from_midnight_minutes")
      value = to.minutes;
    else if (field == "end_time_from_midnight_seconds")
      value = to.seconds;
    else if (field == "end_time_from_midnight_hours")
      value = to.hours;
    else if (field == "weekday")
      value = getWeekDayString(weekdayOf);
    else if (field == "weekday_number")
      value = weekdayOf.weekday();
    row["sleep." + field] = std::move(value);
  }
}

Json addSleepPrefix(const Json& row) {
  Json out = Json::object();
  for (const auto& [key, value] : row.items()) {
    const bool bare = key.find('.') == std::string::npos && key != "integration" && key != "id" && key != "date" &&
                      key != "tags";
    out[bare ? "sleep." + key : key] = value;
  }
  return out;
}

namespace {
// Where the rest of "<anything>.sleep.<rest>" begins, or npos for any other key.
size_t domainPrefixedRest(const std::string& key) {
  const size_t first = key.find('.');
  const size_t second = first == std::string::npos ? std::string::npos : key.find('.', first + 1);
  if (second != std::string::npos && key.compare(first + 1, second - first - 1, "sleep") == 0) return second + 1;
  return std::string::npos;
}
}  // namespace

Json convertToDomainPrefixed(Json row) {
  if (!row.is_object()) return Json::object();
  auto& members = row.get_ref<Json::object_t&>();
  const bool renames = std::any_of(members.begin(), members.end(), [](const auto& member) {
    return domainPrefixedRest(member.first) != std::string::npos;
  });
  if (!renames) return row;
  Json out = Json::object();
  for (auto& [key, value] : members) {
    const size_t rest = domainPrefixedRest(key);
    out[rest == std::string::npos ? key : "sleep." + key.substr(rest)] = std::move(value);
  }
  return out;
}

std::optional<DateTime> tryParseSleepDay(const Json& value) {
  if (value.is_number_integer()) return dateOnly(DateTime::fromMillisecondsSinceEpoch(value.get<int64_t>()));
  if (value.is_string())
    if (auto t = DateTime::tryParse(value.get_ref<const std::string&>())) return dateOnly(*t);
  return std::nullopt;
}

void enrichSleepRowCalendarDate(Json& row) {
  if (row.contains("sleep.calendar_date")) return;
  for (const char* key : {"sleep.date", "date", "sleep.start_time"}) {
    const auto it = row.find(key);
    if (it == row.end()) continue;
    if (auto day = tryParseSleepDay(*it)) {
      row["sleep.calendar_date"] = sleepCalendarDateString(*day);
      return;
    }
  }
}

}  // namespace kestrun
