#include "core/data/domain_type.h"

#include <array>

namespace kestrun {

namespace {
constexpr std::array<const char*, 6> kNames{"training", "sleep", "activity", "sensing", "stress", "body"};
}

std::string domainTypeName(DomainType type) { return kNames[static_cast<size_t>(type)]; }

std::optional<DomainType> domainTypeFromName(const std::string& name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<DomainType>(i);
  return std::nullopt;
}

std::string toString(DomainType type) { return "DomainType." + domainTypeName(type); }

DomainType domainTypeFromTextForm(const std::string& text) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (text == toString(static_cast<DomainType>(i))) return static_cast<DomainType>(i);
  return DomainType::training;
}

}  // namespace kestrun
