#pragma once
// Brings the configuration files of the local settings folder and its copy in the cloud folder together:
// both sides are read, deletions on either side are honoured through the tombstones, the newer version of a
// record on both sides wins, and only the destination folder is written. Stateless.
#include <string>
#include <vector>

#include "core/settings/storage_transition/config_record_reader.h"

namespace kestrun {

struct StorageTransitionConfigConflictSummary {
  ConfigMergeKind kind;
  int conflictCount = 0;
};

struct StorageTransitionConfigMergeResult {
  std::vector<StorageTransitionConfigConflictSummary> summaries;  // the ten kinds in merge order
  int totalConflictCount() const;
};

class StorageTransitionConfigMergeService {
 public:
  explicit StorageTransitionConfigMergeService(ConfigRecordCodecs codecs = defaultConfigRecordCodecs());

  // Both throw when a file cannot be listed, read, parsed or written; kinds merged before stay written and
  // the merged tombstones are then not saved.
  StorageTransitionConfigMergeResult mergeICloudIntoLocal(const std::string& cloudFolder,
                                                          const std::string& localFolder) const;
  StorageTransitionConfigMergeResult mergeLocalIntoICloud(const std::string& cloudFolder,
                                                          const std::string& localFolder) const;

 private:
  StorageTransitionConfigMergeResult run(const std::string& cloudFolder, const std::string& localFolder,
                                         const std::string& destination) const;
  ConfigRecordCodecs codecs_;
};

}  // namespace kestrun
