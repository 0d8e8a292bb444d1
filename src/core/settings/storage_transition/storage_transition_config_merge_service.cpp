#include "core/settings/storage_transition/storage_transition_config_merge_service.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/common/versionable.h"
#include "core/common/text.h"
#include "core/data/file_storage/file_lock.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/tombstone_domains.h"
#include "core/settings/storage_transition/atomic_file_write.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kIndexFile = "_index.json";

struct Record : Versionable {
  std::string key;
  ConfigRecordStamps stamps;
  Json map;  // as the record's codec writes it
};

// A file whose write was interrupted survives under its backup name: read that, or the next atomic write
// would restore it only to overwrite it with a merge that never saw it.
std::optional<std::string> readFileText(const fs::path& target) {
  fs::path path = target;
  if (!fs::exists(path)) {
    path = target.string() + ".bak";
    if (!fs::exists(path)) return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read " + path.string());
  return buffer.str();
}

Json parseOrThrow(const std::string& text, const fs::path& path) {
  const Json decoded = Json::parse(text, nullptr, false);
  if (decoded.is_discarded()) throw FormatError("Not valid JSON: " + path.string());
  return decoded;
}

// Files directly in `folder` whose name ends in ".json", in name order.
std::vector<fs::path> jsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool strictlyLater(const std::optional<DateTime>& cloud, const std::optional<DateTime>& local) {
  return cloud && local && cloud->isAfter(*local);
}

std::optional<DateTime> tombstoneTimestamp(const ConfigRecordStamps& s) {
  if (s.extra) return s.extra;
  if (s.updatedAt) return s.updatedAt;
  return s.createdAt;
}

class Merger {
 public:
  Merger(const ConfigRecordCodecs& codecs, const TombstoneMap& tombstones) : codecs_(codecs), tombstones_(tombstones) {}

  Record toRecord(ConfigMergeKind kind, const Json& object) const {
    const auto codec = codecs_.find(kind);
    Json map = codec != codecs_.end() && codec->second ? codec->second(object) : object;
    Record r;
    r.stamps = configRecordStamps(kind, map);
    r.updatedAt = r.stamps.updatedAt;
    r.createdAt = r.stamps.createdAt;
    if (kind != ConfigMergeKind::athleteSettings && kind != ConfigMergeKind::planningSettings)
      r.key = configRecordKey(kind, map);
    r.map = std::move(map);
    return r;
  }

  // A JSON array file: missing, blank or not an array gives no records; elements that are not objects, and
  // records deleted elsewhere, are skipped.
  std::vector<Record> readCollection(ConfigMergeKind kind, const fs::path& file) const {
    std::vector<Record> records;
    const auto text = readFileText(file);
    if (!text || trimmed(*text).empty()) return records;
    const Json decoded = parseOrThrow(*text, file);
    if (!decoded.is_array()) return records;
    for (const auto& e : decoded)
      if (e.is_object()) records.push_back(toRecord(kind, e));
    return notDeleted(configMergeKindName(kind), std::move(records));
  }

  std::vector<Record> readDashboards(const fs::path& folder) const {
    std::vector<Record> records;
    for (const auto& file : jsonFilesIn(folder)) {
      if (file.filename() == kIndexFile) continue;  // the index is kept, not merged
      const auto text = readFileText(file);
      if (!text || trimmed(*text).empty()) continue;
      const Json decoded = parseOrThrow(*text, file);
      if (!decoded.is_object()) throw FormatError("A dashboard file is not a JSON object: " + file.string());
      Record r = toRecord(ConfigMergeKind::dashboards, decoded);
      // The id names the file it is written to: ids from other devices must stay inside the folder.
      if (!isSafeConfigId(r.key)) {
        getLogger().warning("Skipping dashboard with an unsafe id in " + file.string());
        continue;
      }
      records.push_back(std::move(r));
    }
    return notDeleted(tombstone_domain::kDashboards, std::move(records));
  }

  static int conflicts(const std::vector<Record>& local, const std::vector<Record>& cloud) {
    std::map<std::string, std::string> localByKey, cloudByKey;
    for (const auto& r : local) localByKey[r.key] = r.map.dump();
    for (const auto& r : cloud) cloudByKey[r.key] = r.map.dump();
    int count = 0;
    for (const auto& [key, text] : localByKey) {
      const auto it = cloudByKey.find(key);
      if (it != cloudByKey.end() && it->second != text) ++count;
    }
    return count;
  }

  // Newest wins by updatedAt, then the kind's extra timestamp, then createdAt; the local record otherwise.
  static std::vector<Record> mergeByKey(const std::vector<Record>& local, const std::vector<Record>& cloud) {
    return mergeVersionedCollectionsByKey<Record>(
        local, cloud, [](const Record& r) { return r.key; }, [](const Record& r) { return r.stamps.extra; });
  }

 private:
  std::vector<Record> notDeleted(const std::string& domain, std::vector<Record> records) const {
    std::vector<Record> kept;
    for (auto& r : records)
      if (!ICloudConfigTombstones::isDeleted(domain, r.key, tombstoneTimestamp(r.stamps), tombstones_))
        kept.push_back(std::move(r));
    return kept;
  }

  const ConfigRecordCodecs& codecs_;
  const TombstoneMap& tombstones_;
};

Json arrayOf(const std::vector<Record>& records) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(r.map);
  return out;
}

// Every ".json" file directly in `folder` but the index whose name is not a kept id.
void deleteStaleFiles(const fs::path& folder, const std::set<std::string>& keep) {
  for (const auto& file : jsonFilesIn(folder)) {
    if (file.filename() == kIndexFile) continue;
    if (!keep.count(file.stem().string())) fs::remove(file);
  }
}

// A list file is read, merged and written back under its lock: a store that changes the same file in this
// process (the custom script store) waits, so neither writes over the other's change.
int mergeCollection(const Merger& m, ConfigMergeKind kind, const std::string& fileName, const fs::path& local,
                    const fs::path& cloud, const fs::path& destination) {
  const auto fileLock = fileLockFor((destination / fileName).string());
  std::lock_guard locked(*fileLock);
  const auto localRecords = m.readCollection(kind, local / fileName);
  const auto cloudRecords = m.readCollection(kind, cloud / fileName);
  const int conflicts = Merger::conflicts(localRecords, cloudRecords);
  atomicWriteText((destination / fileName).string(), arrayOf(Merger::mergeByKey(localRecords, cloudRecords)).dump());
  return conflicts;
}

int mergeDashboards(const Merger& m, const fs::path& local, const fs::path& cloud, const fs::path& destination) {
  const auto localRecords = m.readDashboards(local / "dashboards");
  const auto cloudRecords = m.readDashboards(cloud / "dashboards");
  const int conflicts = Merger::conflicts(localRecords, cloudRecords);
  const fs::path folder = destination / "dashboards";
  fs::create_directories(folder);
  std::set<std::string> keep;
  for (const auto& r : Merger::mergeByKey(localRecords, cloudRecords)) {
    atomicWriteText((folder / (r.key + ".json")).string(), r.map.dump());
    keep.insert(r.key);
  }
  deleteStaleFiles(folder, keep);
  return conflicts;
}

int mergeSavedViews(const Merger& m, const fs::path& local, const fs::path& cloud, const fs::path& destination) {
  const std::string file = "saved_views.json";
  const auto fileLock = fileLockFor((destination / file).string());
  std::lock_guard locked(*fileLock);
  const auto localRecords = m.readCollection(ConfigMergeKind::savedViews, local / file);
  const auto cloudRecords = m.readCollection(ConfigMergeKind::savedViews, cloud / file);
  const int conflicts = Merger::conflicts(localRecords, cloudRecords);

  std::vector<Record> merged;
  std::map<std::string, size_t> position;
  for (const auto& l : localRecords) {  // a later local view of a name replaces an earlier one in place
    const auto it = position.find(l.key);
    if (it != position.end()) {
      merged[it->second] = l;
    } else {
      position[l.key] = merged.size();
      merged.push_back(l);
    }
  }
  for (auto& r : merged) {
    for (const auto& c : cloudRecords)
      if (c.key == r.key) {
        if (strictlyLater(c.stamps.updatedAt, r.stamps.updatedAt)) r = c;
        break;
      }
  }
  for (const auto& c : cloudRecords) {
    if (position.count(c.key)) continue;
    position[c.key] = merged.size();
    merged.push_back(c);
  }
  atomicWriteText((destination / file).string(), arrayOf(merged).dump());
  return conflicts;
}

int mergeSingleRecord(const Merger& m, ConfigMergeKind kind, const std::string& fileName, const fs::path& local,
                      const fs::path& cloud, const fs::path& destination) {
  auto read = [&](const fs::path& folder) -> std::optional<Record> {
    const fs::path file = folder / "settings" / fileName;
    const auto text = readFileText(file);
    if (!text || trimmed(*text).empty()) return std::nullopt;
    const Json decoded = parseOrThrow(*text, file);
    if (!decoded.is_object()) return std::nullopt;
    return m.toRecord(kind, decoded);
  };
  const auto l = read(local);
  const auto c = read(cloud);
  if (!l && !c) return 0;
  int conflicts = 0;
  const Record* winner = l ? &*l : &*c;
  if (l && c) {
    conflicts = l->map.dump() != c->map.dump() ? 1 : 0;
    bool cloudNewer = false;
    if (l->stamps.updatedAt && c->stamps.updatedAt) {
      cloudNewer = c->stamps.updatedAt->isAfter(*l->stamps.updatedAt);
    } else {
      cloudNewer = strictlyLater(c->stamps.createdAt, l->stamps.createdAt);
    }
    winner = cloudNewer ? &*c : &*l;
  }
  atomicWriteText((destination / "settings" / fileName).string(), winner->map.dump());
  return conflicts;
}

struct ChatFileSummary {
  std::string id;
  DateTime updatedAt;
  fs::path file;
};

std::vector<ChatFileSummary> readChatSummaries(const fs::path& folder) {
  std::map<std::string, size_t> position;
  std::vector<ChatFileSummary> summaries;
  for (const auto& file : jsonFilesIn(folder)) {
    if (file.filename() == kIndexFile) continue;
    try {
      const auto text = readFileText(file);
      if (!text || trimmed(*text).empty()) continue;
      const Json decoded = Json::parse(*text, nullptr, false);
      if (decoded.is_discarded() || !decoded.is_object()) continue;
      ChatFileSummary s;
      const auto id = decoded.find("id");
      s.id = id != decoded.end() && id->is_string() ? id->get<std::string>() : file.stem().string();
      // The id names the copy's file: ids from other devices must stay inside the folder.
      if (!isSafeConfigId(s.id)) {
        getLogger().warning("Skipping conversation with an unsafe id in " + file.string());
        continue;
      }
      std::optional<DateTime> updated;
      const auto u = decoded.find("updatedAt");
      if (u != decoded.end() && u->is_string()) updated = DateTime::tryParse(u->get<std::string>());
      if (!updated) {
        const QFileInfo info(QString::fromStdString(file.string()));
        updated = DateTime::fromMillisecondsSinceEpoch(info.lastModified().toMSecsSinceEpoch());
      }
      s.updatedAt = *updated;
      s.file = file;
      const auto it = position.find(s.id);
      if (it != position.end()) {
        summaries[it->second] = s;
      } else {
        position[s.id] = summaries.size();
        summaries.push_back(s);
      }
    } catch (const std::exception&) {
      continue;  // one unreadable conversation does not stop the merge
    }
  }
  return summaries;
}

int mergeChats(const TombstoneMap& tombstones, const fs::path& local, const fs::path& cloud, const fs::path& destination) {
  auto filtered = [&](std::vector<ChatFileSummary> all) {
    std::map<std::string, ChatFileSummary> byId;
    std::vector<std::string> order;
    for (auto& s : all) {
      if (ICloudConfigTombstones::isDeleted(tombstone_domain::kChats, s.id, s.updatedAt, tombstones)) continue;
      order.push_back(s.id);
      byId.emplace(s.id, std::move(s));
    }
    return std::make_pair(order, byId);
  };
  const auto [localOrder, localById] = filtered(readChatSummaries(local / "chats"));
  const auto [cloudOrder, cloudById] = filtered(readChatSummaries(cloud / "chats"));

  int conflicts = 0;
  for (const auto& [id, s] : localById) {
    const auto it = cloudById.find(id);
    if (it != cloudById.end() && !it->second.updatedAt.isAtSameMomentAs(s.updatedAt)) ++conflicts;
  }
  std::vector<std::string> ids = localOrder;
  for (const auto& id : cloudOrder)
    if (!localById.count(id)) ids.push_back(id);

  const fs::path folder = destination / "chats";
  fs::create_directories(folder);
  for (const auto& id : ids) {
    const auto l = localById.find(id);
    const auto c = cloudById.find(id);
    const ChatFileSummary* winner = nullptr;
    if (l == localById.end()) {
      winner = &c->second;
    } else if (c == cloudById.end()) {
      winner = &l->second;
    } else {
      winner = c->second.updatedAt.isAfter(l->second.updatedAt) ? &c->second : &l->second;
    }
    const fs::path target = folder / (id + ".json");
    // Already in place under its own name: nothing to copy. Under another name it is copied, so the stale
    // clean-up below cannot lose it.
    if (fs::exists(target) && fs::equivalent(winner->file, target)) continue;
    const auto text = readFileText(winner->file);
    if (!text) continue;
    atomicWriteText(target.string(), *text);
  }
  if (fs::exists(folder / kIndexFile)) fs::remove(folder / kIndexFile);
  deleteStaleFiles(folder, std::set<std::string>(ids.begin(), ids.end()));
  return conflicts;
}

}  // namespace

int StorageTransitionConfigMergeResult::totalConflictCount() const {
  int total = 0;
  for (const auto& s : summaries) total += s.conflictCount;
  return total;
}

StorageTransitionConfigMergeService::StorageTransitionConfigMergeService(ConfigRecordCodecs codecs)
    : codecs_(std::move(codecs)) {}

StorageTransitionConfigMergeResult StorageTransitionConfigMergeService::mergeICloudIntoLocal(
    const std::string& cloudFolder, const std::string& localFolder) const {
  return run(cloudFolder, localFolder, localFolder);
}

StorageTransitionConfigMergeResult StorageTransitionConfigMergeService::mergeLocalIntoICloud(
    const std::string& cloudFolder, const std::string& localFolder) const {
  return run(cloudFolder, localFolder, cloudFolder);
}

StorageTransitionConfigMergeResult StorageTransitionConfigMergeService::run(const std::string& cloudFolder,
                                                                            const std::string& localFolder,
                                                                            const std::string& destinationFolder) const {
  const TombstoneMap tombstones =
      ICloudConfigTombstones::merge(ICloudConfigTombstones::load(localFolder), ICloudConfigTombstones::load(cloudFolder));
  const Merger m(codecs_, tombstones);
  const fs::path local(localFolder), cloud(cloudFolder), destination(destinationFolder);

  StorageTransitionConfigMergeResult result;
  auto add = [&](ConfigMergeKind kind, int conflicts) { result.summaries.push_back({kind, conflicts}); };
  add(ConfigMergeKind::dashboards, mergeDashboards(m, local, cloud, destination));
  add(ConfigMergeKind::customMetrics,
      mergeCollection(m, ConfigMergeKind::customMetrics, "custom_metrics.json", local, cloud, destination));
  add(ConfigMergeKind::filters, mergeCollection(m, ConfigMergeKind::filters, "saved_filters.json", local, cloud, destination));
  add(ConfigMergeKind::customScripts,
      mergeCollection(m, ConfigMergeKind::customScripts, "custom_scripts.json", local, cloud, destination));
  add(ConfigMergeKind::trainingTemplates, mergeCollection(m, ConfigMergeKind::trainingTemplates,
                                                          "training_session_templates.json", local, cloud, destination));
  add(ConfigMergeKind::plannedSessions, mergeCollection(m, ConfigMergeKind::plannedSessions,
                                                        "planned_training_sessions.json", local, cloud, destination));
  add(ConfigMergeKind::savedViews, mergeSavedViews(m, local, cloud, destination));
  add(ConfigMergeKind::athleteSettings,
      mergeSingleRecord(m, ConfigMergeKind::athleteSettings, "athlete_settings.json", local, cloud, destination));
  add(ConfigMergeKind::planningSettings,
      mergeSingleRecord(m, ConfigMergeKind::planningSettings, "planning_settings.json", local, cloud, destination));
  add(ConfigMergeKind::chats, mergeChats(tombstones, local, cloud, destination));
  ICloudConfigTombstones::save(destinationFolder, tombstones);
  return result;
}

}  // namespace kestrun
