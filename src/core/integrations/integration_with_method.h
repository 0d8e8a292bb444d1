#pragma once
// An integration connected on the Kestrun Cloud account: its key ("garmin") and how it is connected.
// The account record lists every integration as connected through OAuth.
#include <string>

#include "core/common/enum_names.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class IntegrationMethod { oauth };
KESTRUN_ENUM_NAMES(IntegrationMethod, "oauth");

struct IntegrationWithMethod {
  std::string name;
  IntegrationMethod method = IntegrationMethod::oauth;

  // {"name": …, "method": "oauth"}
  Json toMap() const;
  std::string toJson() const;
  // "IntegrationWithMethod(name: garmin, method: IntegrationMethod.oauth)"
  std::string toString() const;
  bool operator==(const IntegrationWithMethod&) const = default;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::IntegrationWithMethod> {
  size_t operator()(const kestrun::IntegrationWithMethod& i) const noexcept;
};
