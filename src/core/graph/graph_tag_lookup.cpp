#include "core/graph/graph_tag_lookup.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/data/filter/row_date_time.h"
#include "core/graph/chart_calendar.h"
#include "core/ui_rules/color_utils.h"

namespace kestrun {
namespace {

const char* xKeyOfAxis(XAxisType t) {
  switch (t) {
    case XAxisType::intraDay: return "time";
    case XAxisType::minute: return "minute";
    case XAxisType::hour: return "hour";
    case XAxisType::date: return "date";
    case XAxisType::month: return "month";
    case XAxisType::week: return "week";
    case XAxisType::record: return "index";
    case XAxisType::category: return nullptr;
  }
  return nullptr;
}

// Rows carry date-times as ISO texts; numbers and other texts are plain values.
std::optional<DateTime> dateTimeOf(const Json& value) {
  return value.is_string() ? rowDateTimeValue(value) : std::nullopt;
}

// Whether a row's x value `rx` is at `x` (`xDate`: x as a date-time).
bool isAtX(const Json& rx, const Json& x, const std::optional<DateTime>& xDate, XAxisType axis) {
  if (xDate)
    if (const auto rxDate = dateTimeOf(rx)) {
      if (axis == XAxisType::date) return chart_calendar::dayNumber(*rxDate) == chart_calendar::dayNumber(*xDate);
      return *rxDate == *xDate;
    }
  return rx == x;
}

const std::string* nonEmptyText(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return nullptr;
  return &it->get_ref<const std::string&>();
}

// Tags joined to the row as objects; an element with fields of unexpected kinds is skipped.
void addTagObjects(const Json& row, InsertionOrderedMap<ArgbColor>& tags) {
  auto list = row.find("_tagObjects");
  if (list == row.end() || !list->is_array()) return;
  for (const auto& tag : *list) {
    if (!tag.is_object()) continue;
    bool wellFormed = true;
    for (const char* key : {"customName", "abstractTagId", "tagTypeCode", "color"})
      if (auto it = tag.find(key); it != tag.end() && !it->is_null() && !it->is_string()) wellFormed = false;
    if (!wellFormed) continue;
    const std::string* name = nonEmptyText(tag, "customName");
    if (!name) name = nonEmptyText(tag, "abstractTagId");
    if (!name) name = nonEmptyText(tag, "tagTypeCode");
    if (!name || tags.contains(*name)) continue;
    const std::string* color = nonEmptyText(tag, "color");
    tags.set(*name, parseTagColor(color ? std::optional(*color) : std::nullopt));
  }
}

const Json* firstPresent(const Json& row, std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (auto it = row.find(key); it != row.end() && !it->is_null()) return &*it;
  return nullptr;
}

// Tags in flat columns of the row.
void addTagColumns(const Json& row, InsertionOrderedMap<ArgbColor>& tags) {
  const Json* name = firstPresent(row, {"tag.tag", "tag.abstractTagId", "tag.abstract_tag_id"});
  if (!name) return;
  std::string text = valueToText(*name);
  if (tags.contains(text)) return;
  const Json* color = firstPresent(row, {"tag.color", "tag.tagColor", "tag.tag_color"});
  tags.set(std::move(text), parseTagColor(color ? std::optional(valueToText(*color)) : std::nullopt));
}

}  // namespace

std::optional<Json> xValueFromDataPoint(const Json& row, XAxisType xAxisType, const std::optional<std::string>& xAxis) {
  if (!row.is_object()) return std::nullopt;
  const char* key = xKeyOfAxis(xAxisType);
  if (xAxisType == XAxisType::category) {
    if (!xAxis) return std::nullopt;
    key = xAxis->c_str();
  }
  auto it = row.find(key);
  // Series rows hold the x of the minute and hour axes under "time", and a category under "category".
  if (it == row.end() && (xAxisType == XAxisType::minute || xAxisType == XAxisType::hour)) it = row.find("time");
  if (it == row.end() && xAxisType == XAxisType::category) it = row.find("category");
  if (it == row.end() || it->is_null()) return std::nullopt;
  return *it;
}

InsertionOrderedMap<ArgbColor> getTagsForXValue(const std::vector<KestrunVariableWithData>& series, const Json& x,
                                                XAxisType xAxisType, const std::optional<std::string>& xAxis) {
  InsertionOrderedMap<ArgbColor> tags;
  const auto xDate = dateTimeOf(x);
  for (const auto& s : series)
    for (const auto& row : s.data) {
      const auto rx = xValueFromDataPoint(row, xAxisType, xAxis);
      if (!rx || !isAtX(*rx, x, xDate, xAxisType)) continue;
      addTagObjects(row, tags);
      addTagColumns(row, tags);
    }
  return tags;
}

ArgbColor parseTagColor(const std::optional<std::string>& text) {
  if (!text) return kDefaultTagColor;
  return parseColor(*text).value_or(kDefaultTagColor);
}

}  // namespace kestrun
