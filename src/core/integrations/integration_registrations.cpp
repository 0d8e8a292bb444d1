#include "core/integrations/integration_registrations.h"

#include "core/integrations/connected_integrations_sync.h"
#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

class RunnerIntegrationsSync final : public ConnectedIntegrationsSync {
 public:
  explicit RunnerIntegrationsSync(SyncFunction runner) : runner_(std::move(runner)) {}
  void syncOAuthAndLocalIntegrations(const std::vector<IntegrationWithMethod>& integrations) override {
    kestrun::syncOAuthAndLocalIntegrations(runner_, integrations);
  }

 private:
  SyncFunction runner_;
};

}  // namespace

void registerSyncLoadingController(ServiceContainer& container) {
  container.put(std::make_shared<SyncLoadingController>());
}

void registerSyncFunction(ServiceContainer& container) {
  auto runner = container.put(std::make_shared<SyncFunction>(statefulBaseSync()), kSyncFunctionTag);
  container.put<ConnectedIntegrationsSync>(std::make_shared<RunnerIntegrationsSync>(*runner), kSyncFunctionTag);
}

}  // namespace kestrun
