#include "core/metric_query/metric_query_tags.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/optional_json.h"
#include "core/common/text.h"
#include "core/data/filter/row_date_time.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// A row value as a date-time: ISO text or local epoch milliseconds.
std::optional<DateTime> dateTimeOf(const Json& value, bool& unparsedText) {
  unparsedText = false;
  if (value.is_string()) {
    auto t = DateTime::tryParse(value.get_ref<const std::string&>());
    unparsedText = !t;
    return t;
  }
  if (value.is_number_integer()) return DateTime::fromMillisecondsSinceEpoch(value.get<int64_t>());
  return std::nullopt;
}

DateTime localMidnight(const DateTime& t) {
  const auto f = t.fields();
  return DateTime::local(f.year, f.month, f.day);
}

Json tagObject(const TagModel& tag) {
  Json m = Json::object();
  m["id"] = tag.id;
  m["customName"] = orNull(tag.customName);
  m["tagTypeCode"] = tag.tagTypeCode;
  m["color"] = tag.color;
  m["sessionId"] = orNull(tag.sessionId);
  m["startDay"] = rowDateTime(tag.startDay);
  m["endDay"] = rowDateTime(tag.endDay);
  m["abstractTagId"] = tag.abstractTagId;
  return m;
}

}  // namespace

std::optional<std::string> metricRowSessionId(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  if (auto id = row.find("id"); id != row.end() && !id->is_null()) return valueToText(*id);
  for (const auto& [key, value] : row.items())
    if (key.ends_with(".training.id")) {
      if (value.is_null()) return std::nullopt;
      return valueToText(value);
    }
  return std::nullopt;
}

std::optional<DateTime> metricRowDate(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  bool unparsed = false;
  for (const auto& [key, value] : row.items()) {
    if (value.is_null() || !(key.ends_with(".sleep.day") || key.ends_with(".activity.day"))) continue;
    if (auto t = dateTimeOf(value, unparsed)) return localMidnight(*t);
    if (unparsed) getLogger().debug("Failed to parse date from key " + key + ": " + valueToText(value));
  }
  for (const auto& [key, value] : row.items()) {
    const std::string lower = asciiLower(key);
    if (lower.find("day") == std::string::npos && !lower.ends_with("date")) continue;
    if (auto t = dateTimeOf(value, unparsed)) return localMidnight(*t);
  }
  return std::nullopt;
}

std::vector<Json> enrichMetricRowsWithTags(std::vector<Json> rows, AbstractTagRepository* tags) {
  if (rows.empty() || !tags) return rows;

  std::vector<std::optional<std::string>> sessionIds;
  std::vector<std::optional<DateTime>> dates;
  std::vector<std::string> distinctIds;
  for (const auto& row : rows) {
    sessionIds.push_back(metricRowSessionId(row));
    dates.push_back(metricRowDate(row));
    if (sessionIds.back() && std::find(distinctIds.begin(), distinctIds.end(), *sessionIds.back()) == distinctIds.end())
      distinctIds.push_back(*sessionIds.back());
  }

  std::map<std::string, std::vector<TagModel>> bySession;
  if (!distinctIds.empty())
    for (auto& tag : tags->getTagsForSessions(distinctIds))
      if (tag.sessionId) bySession[*tag.sessionId].push_back(std::move(tag));

  std::vector<TagModel> dayTags;
  std::optional<DateTime> first, last;
  for (const auto& d : dates)
    if (d) {
      if (!first || *d < *first) first = *d;
      if (!last || *d > *last) last = *d;
    }
  if (first)
    for (const auto& typed : tags->getTagsForRange(*first, *last)) dayTags.push_back(tagModelFromEntity(typed));

  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<const TagModel*> found;
    if (sessionIds[i])
      if (auto it = bySession.find(*sessionIds[i]); it != bySession.end())
        for (const auto& tag : it->second) found.push_back(&tag);
    if (dates[i])
      for (const auto& tag : dayTags) {
        if (tag.startDay > *dates[i] || tag.endDay < *dates[i]) continue;
        const bool present =
            std::any_of(found.begin(), found.end(), [&](const TagModel* t) { return t->id == tag.id; });
        if (!present) found.push_back(&tag);
      }
    if (found.empty()) continue;
    Json names = Json::array();
    Json objects = Json::array();
    for (const TagModel* tag : found) {
      if (tag->customName)
        names.push_back(*tag->customName);
      else if (!tag->tagTypeCode.empty())
        names.push_back(tag->tagTypeCode);
      objects.push_back(tagObject(*tag));
    }
    rows[i]["tags"] = std::move(names);
    rows[i]["_tagObjects"] = std::move(objects);
  }
  return rows;
}

}  // namespace kestrun
