#pragma once
// The tombstone domains of the configuration kinds: the names in ".icloud_config_tombstones.json".
#include <string>

namespace kestrun {

// The kinds merged by id; each member's name is its tombstone domain.
enum class StorageTransitionConfigType { dashboards, customMetrics, filters, customScripts, trainingTemplates, plannedSessions };

std::string tombstoneDomain(StorageTransitionConfigType type);

namespace tombstone_domain {
inline constexpr const char* kDashboards = "dashboards";
inline constexpr const char* kCustomMetrics = "customMetrics";
inline constexpr const char* kFilters = "filters";
inline constexpr const char* kCustomScripts = "customScripts";
inline constexpr const char* kTrainingTemplates = "trainingTemplates";
inline constexpr const char* kPlannedSessions = "plannedSessions";
inline constexpr const char* kSavedViews = "savedViews";
inline constexpr const char* kChats = "chats";
}  // namespace tombstone_domain

}  // namespace kestrun
