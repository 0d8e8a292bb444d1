#pragma once
// The user record's requests to Kestrun Cloud. Blocking: they wait for the network, so callers on the UI
// thread run them on a worker.
#include <memory>
#include <optional>
#include <string>

#include "core/account/kestrun_user.h"

namespace kestrun::http {
class HttpClient;
}

namespace kestrun {

// The sign-up source reported to Kestrun Cloud: "web" in this build.
std::string signupSourceForCurrentPlatform();

// GET "/api/users/me". A 404 with `createUser` sends POST "/api/user" {"signupSource": …} once and asks
// again without creating. Every failure (5xx, time-out, network, a body that does not read) is an absent
// record; nothing is logged and nothing thrown.
std::optional<KestrunUserInfo> getMe(http::HttpClient& client, bool createUser = true);
// The same through the Kestrun Cloud client of the service container; absent when none is registered.
std::optional<KestrunUserInfo> getMe(bool createUser = true);

}  // namespace kestrun
