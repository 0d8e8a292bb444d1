#pragma once
// What the configuration merge needs to know of each merged kind's records, read from their JSON: the
// key, the version stamps and the record as its own codec writes it. The codecs belong to the subsystems
// that own the records; until one is plugged in, a record is kept as the JSON object it was read as.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

// In merge order.
enum class ConfigMergeKind {
  dashboards,
  customMetrics,
  filters,
  customScripts,
  trainingTemplates,
  plannedSessions,
  savedViews,
  athleteSettings,
  planningSettings,
  chats,
};

std::string configMergeKindName(ConfigMergeKind kind);

struct ConfigRecordStamps {
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> extra;  // planned sessions: modifiedDate
};

// The record's fromMap followed by toMap; throws when the record does not read.
using ConfigRecordCodec = std::function<Json(const Json&)>;
using ConfigRecordCodecs = std::map<ConfigMergeKind, ConfigRecordCodec>;

// The codecs known here: the athlete profile's and the custom scripts'. Later subsystems add theirs.
ConfigRecordCodecs defaultConfigRecordCodecs();

// The key of a record of a kind merged by key ("id", or "name" for saved views). Throws FormatError when an
// id is missing or not a text.
std::string configRecordKey(ConfigMergeKind kind, const Json& record);
// The stamps: ISO-8601 texts, or milliseconds since the epoch for saved views. A stamp that is present but
// unreadable throws FormatError, as the records' own readers do.
ConfigRecordStamps configRecordStamps(ConfigMergeKind kind, const Json& record);

// Ids become file names of the merged folders: only letters, digits, "-" and "_" are accepted.
bool isSafeConfigId(const std::string& id);

}  // namespace kestrun
