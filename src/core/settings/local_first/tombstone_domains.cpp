#include "core/settings/local_first/tombstone_domains.h"

namespace kestrun {

std::string tombstoneDomain(StorageTransitionConfigType type) {
  switch (type) {
    case StorageTransitionConfigType::dashboards: return tombstone_domain::kDashboards;
    case StorageTransitionConfigType::customMetrics: return tombstone_domain::kCustomMetrics;
    case StorageTransitionConfigType::filters: return tombstone_domain::kFilters;
    case StorageTransitionConfigType::customScripts: return tombstone_domain::kCustomScripts;
    case StorageTransitionConfigType::trainingTemplates: return tombstone_domain::kTrainingTemplates;
    case StorageTransitionConfigType::plannedSessions: return tombstone_domain::kPlannedSessions;
  }
  return {};
}

}  // namespace kestrun
