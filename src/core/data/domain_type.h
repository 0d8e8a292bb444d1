#pragma once
// The data domains that records, sync progress and list widgets are tagged with.
#include <optional>
#include <string>
#include <vector>

namespace kestrun {

enum class DomainType { training, sleep, activity, sensing, stress, body };

// "training", "sleep", ...: the value of the "domainType" key of row maps.
std::string domainTypeName(DomainType type);
std::optional<DomainType> domainTypeFromName(const std::string& name);
// "DomainType.sleep".
std::string toString(DomainType type);
// The value whose text form equals `text`; `training` when none does.
DomainType domainTypeFromTextForm(const std::string& text);

class KestrunDatabase;

// Which integrations have data in the relational store, and the same answer cached for 30 seconds.

// Keys in the fixed order "oura", "polar", "garmin", "intervals", "apple_health"; the store's errors pass on.
std::vector<std::string> getIntegrationsBasedOnDbData(KestrunDatabase& database);
// At most one fetch every 30 seconds (by the process clock); a failed fetch leaves the previous list.
std::vector<std::string> cachedGetIntegrationsBasedOnDbData(KestrunDatabase& database);
// Forgets the cache (tests).
void resetIntegrationsCacheForTesting();

}  // namespace kestrun
