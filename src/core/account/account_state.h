#pragma once
// The signed-in account as the rest of the app reads it: its current user, change notifications and the
// deletion of the account. Listeners may be called on any thread.
#include <functional>
#include <optional>
#include <string>

namespace kestrun {

struct KestrunUserInfo {
  std::string id{};
  std::string email{};
  std::string displayName{};  // empty when the account has none
  bool operator==(const KestrunUserInfo&) const = default;
};

class AccountState {
 public:
  virtual ~AccountState() = default;
  virtual std::optional<KestrunUserInfo> currentUser() const = 0;
  virtual int addListener(std::function<void()> listener) = 0;
  virtual void removeListener(int id) = 0;
  // Throws "No user logged in" without a user, or "Failed to delete account, <status>" on a refusal.
  virtual void deleteSelf() = 0;
};

}  // namespace kestrun
