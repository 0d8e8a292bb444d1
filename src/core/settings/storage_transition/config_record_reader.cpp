#include "core/settings/storage_transition/config_record_reader.h"

#include <nlohmann/json.hpp>

#include "core/athlete/athlete_settings.h"
#include "core/common/versionable.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::optional<DateTime> isoStamp(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw FormatError(std::string("\"") + key + "\" must be an ISO-8601 text");
  const auto parsed = DateTime::tryParse(it->get<std::string>());
  if (!parsed) throw FormatError(std::string("\"") + key + "\" is not an ISO-8601 date-time");
  return parsed;
}

std::optional<DateTime> millisStamp(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer()) throw FormatError(std::string("\"") + key + "\" must be milliseconds since the epoch");
  return DateTime::fromMillisecondsSinceEpoch(it->get<int64_t>());
}

}  // namespace

std::string configMergeKindName(ConfigMergeKind kind) {
  switch (kind) {
    case ConfigMergeKind::dashboards: return "dashboards";
    case ConfigMergeKind::customMetrics: return "customMetrics";
    case ConfigMergeKind::filters: return "filters";
    case ConfigMergeKind::customScripts: return "customScripts";
    case ConfigMergeKind::trainingTemplates: return "trainingTemplates";
    case ConfigMergeKind::plannedSessions: return "plannedSessions";
    case ConfigMergeKind::savedViews: return "savedViews";
    case ConfigMergeKind::athleteSettings: return "athleteSettings";
    case ConfigMergeKind::planningSettings: return "planningSettings";
    case ConfigMergeKind::chats: return "chats";
  }
  return {};
}

std::string configRecordKey(ConfigMergeKind kind, const Json& record) {
  if (kind == ConfigMergeKind::savedViews) {
    const auto it = record.find("name");
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  const auto it = record.find("id");
  if (it == record.end() || !it->is_string())
    throw FormatError(configMergeKindName(kind) + ": a record has no text \"id\"");
  return it->get<std::string>();
}

ConfigRecordStamps configRecordStamps(ConfigMergeKind kind, const Json& record) {
  ConfigRecordStamps stamps;
  if (kind == ConfigMergeKind::savedViews) {
    stamps.updatedAt = millisStamp(record, "updatedAt");
    stamps.createdAt = millisStamp(record, "createdAt");
    return stamps;
  }
  const Versionable version = Versionable::parseVersion(record);
  stamps.updatedAt = version.updatedAt;
  stamps.createdAt = version.createdAt;
  if (kind == ConfigMergeKind::plannedSessions) stamps.extra = isoStamp(record, "modifiedDate");
  return stamps;
}

ConfigRecordCodecs defaultConfigRecordCodecs() {
  return {{ConfigMergeKind::athleteSettings, [](const Json& map) { return AthleteSettings::fromMap(map).toMap(); }},
          {ConfigMergeKind::customScripts, [](const Json& map) { return CustomKestrunScript::fromMap(map).toMap(); }}};
}

bool isSafeConfigId(const std::string& id) {
  if (id.empty()) return false;
  for (const unsigned char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace kestrun
