#include "core/integrations/integration_sync_adapter.h"

#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"

namespace kestrun {

SyncOutcome KestrunSyncAdapter::sync(const DateTimeRange&) { return SyncSuccess{}; }

std::shared_ptr<KestrunSyncAdapter> KestrunSyncAdapter::instance() {
  static const auto kInstance = std::make_shared<KestrunSyncAdapter>();
  return kInstance;
}

SyncAdapterRegistry::SyncAdapterRegistry() {
  for (IntegrationKind kind : {IntegrationKind::oura, IntegrationKind::polar, IntegrationKind::garmin,
                               IntegrationKind::intervals, IntegrationKind::kestrun, IntegrationKind::appleHealth})
    entries_.emplace_back(kind, nullptr);
  registerFactory(IntegrationKind::kestrun,
                  [](std::shared_ptr<KestrunDatabase>, const AppleHealthSyncOptions&) -> std::shared_ptr<IntegrationSyncAdapter> {
                    return KestrunSyncAdapter::instance();
                  });
}

void SyncAdapterRegistry::registerFactory(IntegrationKind kind, SyncAdapterFactory factory) {
  std::lock_guard lock(mutex_);
  for (auto& [k, f] : entries_)
    if (k == kind) f = std::move(factory);
}

SyncAdapterFactory SyncAdapterRegistry::factoryFor(const AvailableIntegration& integration) const {
  {
    std::lock_guard lock(mutex_);
    for (const auto& [kind, factory] : entries_)
      if (kind == integration.kind && factory) return factory;
  }
  throw StateError("No IntegrationSyncAdapter registered for " + integration.typeName());
}

std::vector<IntegrationKind> SyncAdapterRegistry::registeredKinds() const {
  std::lock_guard lock(mutex_);
  std::vector<IntegrationKind> kinds;
  for (const auto& [kind, factory] : entries_)
    if (factory) kinds.push_back(kind);
  return kinds;
}

SyncAdapterRegistry& SyncAdapterRegistry::shared() {
  static SyncAdapterRegistry registry;
  return registry;
}

SyncOutcome withSyncController(SyncLoadingController& controller, const AvailableIntegration& integration,
                               const std::function<SyncOutcome()>& body) {
  controller.startSync(integration);
  SyncOutcome outcome;
  try {
    outcome = body();
  } catch (...) {
    controller.finishSync(integration, false);
    throw;
  }
  controller.finishSync(integration, isSyncSuccess(outcome));
  return outcome;
}

SyncOutcome withSyncController(const AvailableIntegration& integration, const std::function<SyncOutcome()>& body) {
  return withSyncController(*ServiceContainer::instance().find<SyncLoadingController>(), integration, body);
}

}  // namespace kestrun
