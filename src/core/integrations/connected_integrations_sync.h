#pragma once
// What the account state needs of the integration framework: syncing the integrations connected on the
// account. The framework registers one in the service container under the tag "syncFunction" (its sync
// function bound to `syncOAuthAndLocalIntegrations`); without it the account state syncs nothing.
#include <vector>

#include "core/integrations/integration_with_method.h"

namespace kestrun {

inline constexpr const char* kSyncFunctionTag = "syncFunction";

class ConnectedIntegrationsSync {
 public:
  virtual ~ConnectedIntegrationsSync() = default;
  // Syncs each listed integration the app knows, one after another over the default window, then the
  // locally active ones; returns when all are done.
  virtual void syncOAuthAndLocalIntegrations(const std::vector<IntegrationWithMethod>& integrations) = 0;
};

}  // namespace kestrun
