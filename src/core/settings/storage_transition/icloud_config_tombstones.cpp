#include "core/settings/storage_transition/icloud_config_tombstones.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/common/text.h"
#include "core/kernel/clock.h"
#include "core/kernel/json.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/storage_transition/atomic_file_write.h"

namespace fs = std::filesystem;

namespace kestrun {

TombstoneMap ICloudConfigTombstones::load(const std::string& folder) {
  TombstoneMap result;
  if (folder.empty()) return result;
  try {
    const fs::path file = fs::path(folder) / kFileName;
    if (!fs::exists(file)) return result;
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (trimmed(text).empty()) return result;
    const Json decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) return result;
    for (const auto& [domain, entries] : decoded.items()) {
      if (!entries.is_object()) continue;
      std::map<std::string, DateTime> ids;
      for (const auto& [id, value] : entries.items()) {
        if (!value.is_string()) continue;
        if (const auto when = DateTime::tryParse(value.get<std::string>())) ids.emplace(id, *when);
      }
      if (!ids.empty()) result.emplace(domain, std::move(ids));
    }
  } catch (const std::exception& e) {
    getLogger().warning("Failed to read iCloud config tombstones", e.what());
    return {};
  }
  return result;
}

void ICloudConfigTombstones::save(const std::string& folder, const TombstoneMap& tombstones) {
  if (folder.empty()) return;
  Json out = Json::object();
  for (const auto& [domain, ids] : tombstones) {
    if (ids.empty()) continue;
    Json entries = Json::object();
    for (const auto& [id, when] : ids) entries[id] = when.toUtc().toIso8601String();
    out[domain] = std::move(entries);
  }
  writeFileFlushedAndRename((fs::path(folder) / kFileName).string(), out.dump());
}

TombstoneMap ICloudConfigTombstones::merge(const TombstoneMap& first, const TombstoneMap& second) {
  TombstoneMap result = first;
  for (const auto& [domain, ids] : second) {
    auto& target = result[domain];
    for (const auto& [id, when] : ids) {
      const auto it = target.find(id);
      if (it == target.end() || when > it->second) target[id] = when;
    }
  }
  return result;
}

bool ICloudConfigTombstones::isDeleted(const std::string& domain, const std::string& id,
                                       const std::optional<DateTime>& timestamp, const TombstoneMap& tombstones) {
  const auto d = tombstones.find(domain);
  if (d == tombstones.end()) return false;
  const auto t = d->second.find(id);
  if (t == d->second.end()) return false;
  if (!timestamp) return true;
  return !timestamp->isAfter(t->second);
}

void ICloudConfigTombstones::markDeleted(const std::string& domain, const std::string& id, const std::string& folder) {
  markDeleted(domain, id, folder, clock());
}

void ICloudConfigTombstones::markDeleted(const std::string& domain, const std::string& id, const std::string& folder,
                                         const Clock& clock) {
  if (id.empty()) return;
  TombstoneMap tombstones = load(folder);
  tombstones[domain][id] = clock.nowUtc();
  save(folder, tombstones);
}

}  // namespace kestrun
