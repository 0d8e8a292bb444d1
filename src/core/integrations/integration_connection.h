#pragma once
// Whether an integration is connected: `kestrun` always, Apple Health never on the desktop, Intervals when
// its credentials are stored on this device, Garmin, Polar and Oura when the signed-in account lists them.
// The checks may block (the keychain): call them on a worker.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/account/kestrun_user.h"
#include "core/integrations/available_integration.h"

namespace kestrun {

// What the connection state needs of the Intervals credentials store; the Intervals integration registers
// one in the service container. Without it Intervals counts as not connected.
class IntervalsCredentialsCheck {
 public:
  virtual ~IntervalsCredentialsCheck() = default;
  // Both the athlete id and the API key are stored.
  virtual bool hasCredentials() = 0;
};

struct IntegrationConnectionChecks {
  // The signed-in account's user record. Default: the registered AuthNotifier's active user; none when
  // no account state is registered, nobody is signed in or the state is not initialised.
  std::function<std::optional<KestrunUserInfo>()> activeUser;
  // Default: the registered IntervalsCredentialsCheck; false without one.
  std::function<bool()> intervalsHasCredentials;
};

// Never fails: a failing check is logged and answers false.
bool isIntegrationActive(const AvailableIntegration& integration, const IntegrationConnectionChecks& checks = {});
// False on the desktop.
bool isAppleHealthIntegrationActive();
// The keys of the connected integrations among getAvailableIntegrations(), sorted.
std::vector<std::string> getActiveIntegrationNames(const IntegrationConnectionChecks& checks = {});

}  // namespace kestrun
