#pragma once
// The data domains that records, sync progress and list widgets are tagged with.
#include <optional>
#include <string>

namespace kestrun {

enum class DomainType { training, sleep, activity, sensing, stress, body };

// "training", "sleep", ...: the value of the "domainType" key of row maps.
std::string domainTypeName(DomainType type);
std::optional<DomainType> domainTypeFromName(const std::string& name);
// "DomainType.sleep".
std::string toString(DomainType type);
// The value whose text form equals `text`; `training` when none does.
DomainType domainTypeFromTextForm(const std::string& text);

}  // namespace kestrun
