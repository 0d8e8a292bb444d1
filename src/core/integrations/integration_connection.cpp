#include "core/integrations/integration_connection.h"

#include <algorithm>

#include "core/account/auth_notifier.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

std::optional<KestrunUserInfo> registeredActiveUser() {
  const auto account = ServiceContainer::instance().tryFind<AuthNotifier>();
  if (!account) return std::nullopt;
  return account->getActiveUser();
}

bool registeredIntervalsCredentials() {
  const auto check = ServiceContainer::instance().tryFind<IntervalsCredentialsCheck>();
  return check && check->hasCredentials();
}

bool isOAuthIntegrationActive(const std::string& key, const IntegrationConnectionChecks& checks) {
  try {
    const auto user = checks.activeUser ? checks.activeUser() : registeredActiveUser();
    if (!user) return false;
    return std::any_of(user->integrations.begin(), user->integrations.end(),
                       [&](const IntegrationWithMethod& i) { return i.name == key; });
  } catch (const std::exception& e) {
    getLogger().warning("Failed to check integration status for " + key, e.what());
    return false;
  }
}

bool isIntervalsIntegrationActive(const IntegrationConnectionChecks& checks) {
  try {
    return checks.intervalsHasCredentials ? checks.intervalsHasCredentials() : registeredIntervalsCredentials();
  } catch (const std::exception& e) {
    getLogger().warning("Failed to check the Intervals integration status", e.what());
    return false;
  }
}

}  // namespace

bool isIntegrationActive(const AvailableIntegration& integration, const IntegrationConnectionChecks& checks) {
  switch (integration.kind) {
    case IntegrationKind::kestrun:
      return true;
    case IntegrationKind::appleHealth:
      return isAppleHealthIntegrationActive();
    case IntegrationKind::intervals:
      return isIntervalsIntegrationActive(checks);
    case IntegrationKind::polar:
    case IntegrationKind::garmin:
    case IntegrationKind::oura:
      return isOAuthIntegrationActive(integration.name, checks);
  }
  return false;
}

bool isAppleHealthIntegrationActive() { return false; }

std::vector<std::string> getActiveIntegrationNames(const IntegrationConnectionChecks& checks) {
  std::vector<std::string> names;
  for (const auto& integration : getAvailableIntegrations()) {
    if (integration.kind == IntegrationKind::kestrun) continue;
    if (isIntegrationActive(integration, checks)) names.push_back(integration.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrun
