#pragma once
// The signed-in user's record on Kestrun Cloud: who the user is and which integrations are connected on
// the account. Read from GET "/api/users/me"; the map form is written only.
#include <optional>
#include <string>
#include <vector>

#include "core/integrations/integration_with_method.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct KestrunUser {
  std::string id{};
  std::string email{};
  std::string displayName{};  // empty when the account has none
  DateTime createdAt{};
  DateTime updatedAt{};
  std::optional<std::string> polarUserId{};

  // Missing or null texts read as ""; a non-null "polarUserId" as its text form. Throws FormatError when
  // "createdAt" or "updatedAt" is missing, not a text or not an ISO-8601 date.
  static KestrunUser fromMap(const Json& map);
  Json toMap() const;
  std::string toJson() const;
  std::string toString() const;
  // `polarUserId` takes no part.
  bool operator==(const KestrunUser& o) const {
    return id == o.id && email == o.email && displayName == o.displayName && createdAt == o.createdAt &&
           updatedAt == o.updatedAt;
  }
};

struct KestrunUserInfo {
  KestrunUser user{};
  std::vector<IntegrationWithMethod> integrations{};  // in the order the service lists them

  // The API body: a "user" object and an "integrations" array of keys. Throws FormatError otherwise.
  static KestrunUserInfo fromApiMap(const Json& map);
  // {"user": {…}, "integrations": [{"name", "method"}, …]}
  Json toMap() const;
  std::string toJson() const;
  bool operator==(const KestrunUserInfo&) const = default;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::KestrunUser> {
  size_t operator()(const kestrun::KestrunUser& u) const noexcept;
};
template <>
struct std::hash<kestrun::KestrunUserInfo> {
  size_t operator()(const kestrun::KestrunUserInfo& u) const noexcept;
};
