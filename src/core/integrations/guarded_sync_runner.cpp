#include "core/integrations/guarded_sync_runner.h"

#include "core/data/database/kestrun_database.h"
#include "core/integrations/sync_activity.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_message_sink.h"

namespace kestrun {

GuardedSyncRunner::GuardedSyncRunner() : GuardedSyncRunner(Services{}) {}

GuardedSyncRunner::GuardedSyncRunner(Services services) : services_(std::move(services)) {
  if (!services_.adapters) services_.adapters = &SyncAdapterRegistry::shared();
  if (!services_.activity) services_.activity = &SyncActivity::shared();
  if (!services_.database) services_.database = [] { return ServiceContainer::instance().find<KestrunDatabase>(); };
  if (!services_.messages) services_.messages = [] { return registeredMessageSink(); };
}

bool GuardedSyncRunner::isBusy(const AvailableIntegration& integration) const {
  std::lock_guard lock(mutex_);
  const auto it = busy_.find(integration);
  return it != busy_.end() && it->second;
}

void GuardedSyncRunner::setBusy(const AvailableIntegration& integration, bool busy) {
  std::lock_guard lock(mutex_);
  busy_[integration] = busy;
}

SyncOutcome GuardedSyncRunner::baseSync(const AvailableIntegration& integration, const DateTimeRange& range,
                                        const AppleHealthSyncOptions& options) {
  const SyncAdapterFactory factory = services_.adapters->factoryFor(integration);
  const auto adapter = factory(services_.database(), options);
  if (!adapter) throw StateError("The IntegrationSyncAdapter factory for " + integration.typeName() + " made none");
  return adapter->sync(range);
}

SyncOutcome GuardedSyncRunner::run(const AvailableIntegration& integration, const DateTimeRange& range,
                                   const AppleHealthSyncOptions& appleHealthOptions) {
  {
    // The test and the mark are one step: a second call can never slip in between.
    std::lock_guard lock(mutex_);
    bool& busy = busy_[integration];
    if (busy) {
      getLogger().info("Already syncing " + integration.name + ", skipping request");
      return SyncFailed{SyncError::alreadyInProgress()};
    }
    busy = true;
  }
  SyncActivity& activity = *services_.activity;
  try {
    getLogger().debug("Starting sync for " + integration.name + ", start time: " + clock().now().toString());
    activity.markSyncStarted();
    SyncOutcome outcome;
    try {
      outcome = baseSync(integration, range, appleHealthOptions);
    } catch (...) {
      setBusy(integration, false);
      activity.markSyncFinished();
      throw;
    }
    setBusy(integration, false);
    activity.finishSyncAndQueueBackup();
    showSyncOutcome(services_.messages(), integration.displayName, outcome);
    return outcome;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    getLogger().error("Unexpected sync error for " + integration.name, exceptionMessage(error));
    SyncOutcome failed = SyncFailed{SyncError::unexpected(error)};
    try {
      showSyncOutcome(services_.messages(), integration.displayName, failed);
    } catch (...) {
      getLogger().error("Could not show the sync failure for " + integration.name,
                        exceptionMessage(std::current_exception()));
    }
    return failed;
  }
}

SyncFunction statefulBaseSync(GuardedSyncRunner::Services services) {
  auto runner = std::make_shared<GuardedSyncRunner>(std::move(services));
  return [runner](const AvailableIntegration& integration, const DateTimeRange& range,
                  const AppleHealthSyncOptions& options) { return runner->run(integration, range, options); };
}

DateTimeRange defaultIntegrationSyncDateRange(const Clock& clock) {
  const DateTime end = clock.now();
  return {end.subtract(std::chrono::seconds(2'419'200)), end};
}

DateTimeRange defaultIntegrationSyncDateRange() { return defaultIntegrationSyncDateRange(clock()); }

void syncOAuthAndLocalIntegrations(const SyncFunction& runner, const std::vector<IntegrationWithMethod>& connected,
                                   std::optional<DateTimeRange> dateRange, const IntegrationConnectionChecks& checks) {
  const DateTimeRange range = dateRange ? *dateRange : defaultIntegrationSyncDateRange();
  const auto records = getAvailableIntegrationsMap();
  for (const auto& integration : connected) {
    for (const auto& [name, record] : records) {
      if (name != integration.name) continue;
      runner(record, range, AppleHealthSyncOptions{});
      break;
    }
  }
  syncLocallyActiveIntegrations(runner, range, checks);
}

void syncLocallyActiveIntegrations(const SyncFunction& runner, const DateTimeRange& range,
                                   const IntegrationConnectionChecks& checks) {
  for (const AvailableIntegration& integration : {AvailableIntegration(AppleHealthIntegration()),
                                                  AvailableIntegration(IntervalsIntegration())})
    if (isIntegrationActive(integration, checks)) runner(integration, range, AppleHealthSyncOptions{});
}

void showSyncOutcome(const MessageSink& messages, const std::string& displayName, const SyncOutcome& outcome) {
  if (const auto* error = syncError(outcome)) {
    tell(messages, UserMessageType::error, error->message);
    return;
  }
  const auto& success = std::get<SyncSuccess>(outcome);
  if (success.message) tell(messages, UserMessageType::success, displayName + " sync complete: " + *success.message);
}

}  // namespace kestrun
