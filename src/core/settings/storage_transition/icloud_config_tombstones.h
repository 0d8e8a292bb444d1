#pragma once
// The record of deleted configuration records: ".icloud_config_tombstones.json" in a settings folder,
// domain -> record id -> instant of deletion. Tombstones only grow; a record changed after its deletion
// survives the merge.
#include <map>
#include <optional>
#include <string>

#include "core/kernel/date_time.h"

namespace kestrun {

class Clock;

using TombstoneMap = std::map<std::string, std::map<std::string, DateTime>>;

class ICloudConfigTombstones {
 public:
  static constexpr const char* kFileName = ".icloud_config_tombstones.json";

  // Never throws: an unreadable file reads as empty (warning "Failed to read iCloud config tombstones").
  static TombstoneMap load(const std::string& folder);
  // Written atomically (temporary file flushed, then renamed); nothing for an empty folder path.
  // Empty domains are left out. Throws on a file-system error.
  static void save(const std::string& folder, const TombstoneMap& tombstones);
  // Every (domain, id) of both; the later instant where both have one.
  static TombstoneMap merge(const TombstoneMap& first, const TombstoneMap& second);
  // A tombstone deletes a record with no timestamp, or one not strictly later than the deletion.
  static bool isDeleted(const std::string& domain, const std::string& id, const std::optional<DateTime>& timestamp,
                        const TombstoneMap& tombstones);
  // Nothing for an empty id; otherwise records the deletion at the current instant (UTC).
  static void markDeleted(const std::string& domain, const std::string& id, const std::string& folder);
  static void markDeleted(const std::string& domain, const std::string& id, const std::string& folder,
                          const Clock& clock);
};

}  // namespace kestrun
