#pragma once
// The one road of every integration sync. The runner allows one sync per integration at a time, counts
// the syncs running in the process, runs the integration's adapter, shows the outcome to the user, queues
// the post-sync backup and never fails towards its caller: whatever happens, it answers an outcome.
//
// Runs synchronously on the calling thread: call it on a worker, never on the UI thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/integrations/available_integration.h"
#include "core/integrations/integration_connection.h"
#include "core/integrations/integration_sync_adapter.h"
#include "core/integrations/integration_with_method.h"
#include "core/integrations/sync_outcome.h"
#include "core/settings/user_message.h"

namespace kestrun {

class Clock;
class KestrunDatabase;
class SyncActivity;

// The registered sync function (tag "syncFunction").
using SyncFunction = std::function<SyncOutcome(const AvailableIntegration& integration, const DateTimeRange& range,
                                               const AppleHealthSyncOptions& appleHealthOptions)>;

class GuardedSyncRunner {
 public:
  struct Services {
    // Default: the process's registry.
    SyncAdapterRegistry* adapters = nullptr;
    // Default: the process's shared counter and backup queue.
    SyncActivity* activity = nullptr;
    // Default: the registered relational store (looked up only when an adapter is made).
    std::function<std::shared_ptr<KestrunDatabase>()> database;
    // Default: the registered window's sink.
    std::function<MessageSink()> messages;
  };

  GuardedSyncRunner();
  explicit GuardedSyncRunner(Services services);

  SyncOutcome run(const AvailableIntegration& integration, const DateTimeRange& range,
                  const AppleHealthSyncOptions& appleHealthOptions = {});
  bool isBusy(const AvailableIntegration& integration) const;

 private:
  SyncOutcome baseSync(const AvailableIntegration& integration, const DateTimeRange& range,
                       const AppleHealthSyncOptions& options);
  void setBusy(const AvailableIntegration& integration, bool busy);

  Services services_;
  mutable std::mutex mutex_;
  // Keyed by record equality, so a freshly built record finds its entry; entries go back to false.
  std::unordered_map<AvailableIntegration, bool> busy_;
};

// A new runner with its own empty busy map, as a function.
SyncFunction statefulBaseSync(GuardedSyncRunner::Services services = {});

// Now back exactly 2,419,200 seconds (28 × 24 h), not moved to day boundaries.
DateTimeRange defaultIntegrationSyncDateRange(const Clock& clock);
DateTimeRange defaultIntegrationSyncDateRange();

// Each listed integration that has a record, one after another, then syncLocallyActiveIntegrations.
void syncOAuthAndLocalIntegrations(const SyncFunction& runner, const std::vector<IntegrationWithMethod>& connected,
                                   std::optional<DateTimeRange> dateRange = std::nullopt,
                                   const IntegrationConnectionChecks& checks = {});
// Apple Health, then Intervals, each when connected on this device.
void syncLocallyActiveIntegrations(const SyncFunction& runner, const DateTimeRange& range,
                                   const IntegrationConnectionChecks& checks = {});

// A success with a summary: "<name> sync complete: <summary>"; a failure: its message; else nothing.
void showSyncOutcome(const MessageSink& messages, const std::string& displayName, const SyncOutcome& outcome);

}  // namespace kestrun
