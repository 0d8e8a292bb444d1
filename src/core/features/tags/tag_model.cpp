#include "core/features/tags/tag_model.h"

#include <nlohmann/json.hpp>

#include "core/common/optional_json.h"
#include "core/data/filter/row_date_time.h"
#include "core/features/training/model/model_hash.h"
#include "core/features/training/model/model_map_codec.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/ui_rules/color_utils.h"

namespace kestrun {

namespace {

std::string orNullText(const std::optional<std::string>& v) { return v ? *v : "null"; }

void writeTag(const TagModel& t, Json& m, const std::string& prefix) {
  m[prefix + "integration"] = t.integration;
  m[prefix + "id"] = t.id;
  m[prefix + "tag_type_code"] = t.tagTypeCode;
  m[prefix + "start_time"] = t.startTime.millisecondsSinceEpoch();
  m[prefix + "end_time"] = t.endTime.millisecondsSinceEpoch();
  m[prefix + "start_day"] = t.startDay.millisecondsSinceEpoch();
  m[prefix + "end_day"] = t.endDay.millisecondsSinceEpoch();
  m[prefix + "comment"] = orNull(t.comment);
  m[prefix + "custom_name"] = orNull(t.customName);
  m[prefix + "color"] = t.color;
  m[prefix + "abstract_tag_id"] = t.abstractTagId;
  m[prefix + "session_id"] = orNull(t.sessionId);
}

DateTime dateTimeOrNow(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it != map.end())
    if (auto t = rowDateTimeValue(*it)) return *t;
  return clock().now();
}

}  // namespace

Argb TagModel::colorAsColor() const { return parseColor(color).value_or(Argb{0xFF9E9E9E}); }

Json TagModel::toMap() const {
  Json m = Json::object();
  writeTag(*this, m, "");
  return m;
}

std::string TagModel::toJson() const { return model_codec::toJsonText(toMap()); }

Json TagModel::toMapDomainPrefixed() const {
  Json m = Json::object();
  m["domainType"] = "tag";
  writeTag(*this, m, "tag.");
  return m;
}

size_t TagModel::hashCode() const {
  return FieldHasher()
      .add(integration)
      .add(id)
      .add(tagTypeCode)
      .add(startTime)
      .add(endTime)
      .add(startDay)
      .add(endDay)
      .add(comment)
      .add(customName)
      .add(color)
      .value();
}

std::string TagModel::toString() const {
  return "TagModel(integration: " + integration + ", id: " + id + ", tagTypeCode: " + tagTypeCode +
         ", startTime: " + startTime.toString() + ", endTime: " + endTime.toString() +
         ", startDay: " + startDay.toString() + ", endDay: " + endDay.toString() +
         ", comment: " + orNullText(comment) + ", customName: " + orNullText(customName) + ", color: " + color + ")";
}

Json AbstractTagModel::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["tagTypeCode"] = tagTypeCode;
  m["customName"] = orNull(customName);
  m["integration"] = integration;
  m["color"] = color;
  return m;
}

std::string AbstractTagModel::toJson() const { return model_codec::toJsonText(toMap()); }

size_t AbstractTagModel::hashCode() const {
  return FieldHasher().add(id).add(tagTypeCode).add(integration).add(color).value();
}

std::string AbstractTagModel::toString() const {
  return "AbstractTagModel(id: " + id + ", tagTypeCode: " + tagTypeCode + ", integration: " + integration +
         ", color: " + color + ")";
}

std::vector<TagModel> tagModelsFromSessionDataRow(const Json& row) {
  std::vector<TagModel> out;
  const Json* list = model_codec::present(row, "_tagObjects");
  if (!list) return out;
  if (!list->is_array()) throw FormatError("\"_tagObjects\" must be a list of maps");
  for (const auto& m : *list) out.push_back(tagModelFromSessionDataMap(m));
  return out;
}

TagModel tagModelFromSessionDataMap(const Json& map) {
  using namespace model_codec;
  requireObject(map, "tag");
  TagModel t;
  t.id = textOr(map, "id");
  t.abstractTagId = textOr(map, "abstractTagId");
  t.tagTypeCode = textOr(map, "tagTypeCode");
  t.customName = optionalText(map, "customName");
  t.color = textOr(map, "color", "0xFF000000");
  t.integration = textOr(map, "integration");
  t.startTime = dateTimeOrNow(map, "startTime");
  t.endTime = dateTimeOrNow(map, "endTime");
  t.startDay = dateTimeOrNow(map, "startDay");
  t.endDay = dateTimeOrNow(map, "endDay");
  t.comment = optionalText(map, "comment");
  t.sessionId = optionalText(map, "sessionId");
  return t;
}

}  // namespace kestrun
