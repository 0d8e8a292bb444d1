#include "core/common/versionable.h"

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::optional<DateTime> readStamp(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("\"") + key + "\" must be an ISO 8601 text");
  return DateTime::parse(it->get_ref<const std::string&>());
}

VersionWinner laterWins(const DateTime& local, const DateTime& cloud) {
  return cloud.isAfter(local) ? VersionWinner::cloud : VersionWinner::local;
}

}  // namespace

Json Versionable::versionToMap() const {
  Json m = Json::object();
  appendVersionTo(m);
  return m;
}

void Versionable::appendVersionTo(Json& map) const {
  if (fileVersion) map["fileVersion"] = *fileVersion;
  if (updatedAt) map["updatedAt"] = updatedAt->toIso8601String();
  if (createdAt) map["createdAt"] = createdAt->toIso8601String();
}

Versionable Versionable::parseVersion(const Json& map) {
  Versionable v;
  if (!map.is_object()) return v;
  if (auto it = map.find("fileVersion"); it != map.end() && !it->is_null()) {
    if (!it->is_string()) throw TypeError("\"fileVersion\" must be text");
    v.fileVersion = it->get<std::string>();
  }
  v.updatedAt = readStamp(map, "updatedAt");
  v.createdAt = readStamp(map, "createdAt");
  return v;
}

VersionWinner decideNewestVersion(const Versionable& local, const Versionable& cloud,
                                  const std::optional<DateTime>& localSecondary,
                                  const std::optional<DateTime>& cloudSecondary,
                                  MissingVersionResolution resolution) {
  if (local.updatedAt && cloud.updatedAt) return laterWins(*local.updatedAt, *cloud.updatedAt);
  if (localSecondary && cloudSecondary) return laterWins(*localSecondary, *cloudSecondary);
  if (local.createdAt && cloud.createdAt) return laterWins(*local.createdAt, *cloud.createdAt);
  const bool localVersioned = local.fileVersion.has_value();
  const bool cloudVersioned = cloud.fileVersion.has_value();
  switch (resolution) {
    case MissingVersionResolution::preferLocal: return VersionWinner::local;
    case MissingVersionResolution::preferCloud: return VersionWinner::cloud;
    case MissingVersionResolution::preferVersioned:
      return cloudVersioned && !localVersioned ? VersionWinner::cloud : VersionWinner::local;
    case MissingVersionResolution::preferCloudWhenBothVersioned:
      return cloudVersioned ? VersionWinner::cloud : VersionWinner::local;
  }
  return VersionWinner::local;
}

bool isLocalVersionNewerThanCloud(const Versionable& local, const Versionable& cloud) {
  if (local.updatedAt && cloud.updatedAt) return local.updatedAt->isAfter(*cloud.updatedAt);
  if (local.createdAt && cloud.createdAt) return local.createdAt->isAfter(*cloud.createdAt);
  return false;
}

}  // namespace kestrun
