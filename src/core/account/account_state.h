#pragma once
// The signed-in account as the views read it: who is signed in, the Kestrun Cloud user record, change
// notifications and the deletion of the account. Listeners may be called on any thread.
#include <functional>
#include <optional>

#include "core/account/auth_types.h"
#include "core/account/kestrun_user.h"

namespace kestrun {

class AccountState {
 public:
  virtual ~AccountState() = default;
  // The signed-in user of the account backend, or none.
  virtual std::optional<AuthUser> currentUser() const = 0;
  // The user's Kestrun Cloud record; none when signed out or when it could not be fetched.
  virtual std::optional<KestrunUserInfo> userInfo() const = 0;
  virtual int addListener(std::function<void()> listener) = 0;
  virtual void removeListener(int id) = 0;
  // Blocking. Throws "No user logged in" without a user, or "Failed to delete account, <status>" on a refusal.
  virtual void deleteSelf() = 0;
};

}  // namespace kestrun
