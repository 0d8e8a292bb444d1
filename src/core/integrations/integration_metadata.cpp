#include "core/integrations/integration_metadata.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"

namespace kestrun {
namespace {

Json dateValue(const std::optional<DateTime>& time) { return time ? Json(time->toIso8601String()) : Json(nullptr); }

std::optional<DateTime> readDate(const Json& map, std::string_view key) {
  const auto text = json_fields::optText(map, key);
  if (!text) return std::nullopt;
  return DateTime::parse(*text);
}

}  // namespace

Json IntegrationMetadata::toMap() const {
  Json map = Json::object();
  map["source"] = source;
  map["externalId"] = externalId ? Json(*externalId) : Json(nullptr);
  map["lastSynced"] = dateValue(lastSynced);
  map["lastModifiedBySource"] = dateValue(lastModifiedBySource);
  return map;
}

IntegrationMetadata IntegrationMetadata::fromMap(const Json& map) {
  IntegrationMetadata metadata;
  metadata.source = json_fields::requireText(map, "source");
  metadata.externalId = json_fields::optText(map, "externalId");
  metadata.lastSynced = readDate(map, "lastSynced");
  metadata.lastModifiedBySource = readDate(map, "lastModifiedBySource");
  return metadata;
}

IntegrationMetadata IntegrationMetadata::copyWith(std::optional<DateTime> lastModifiedBySource,
                                                  std::optional<DateTime> lastSynced) const {
  IntegrationMetadata copy = *this;
  copy.lastModifiedBySource = lastModifiedBySource;
  copy.lastSynced = lastSynced;
  return copy;
}

}  // namespace kestrun
