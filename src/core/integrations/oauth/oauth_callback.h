#pragma once
// One parsed OAuth callback link. Its code and state never appear in any text form or log.
#include <optional>
#include <string>

namespace kestrun {

struct OAuthCallback {
  std::string service;
  std::optional<std::string> code;
  std::optional<std::string> state;

  // "OAuthCallback(service: garmin, hasCode: true, hasState: false)"
  std::string toString() const;
  bool operator==(const OAuthCallback&) const = default;
};

}  // namespace kestrun
