#pragma once
// One sync strategy per integration kind, made afresh for every sync from a factory of the process-wide
// registry. The framework fills the `kestrun` entry; each vendor integration registers its own factory at
// start-up. A kind without a factory cannot sync.
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/integrations/available_integration.h"
#include "core/integrations/sync_outcome.h"

namespace kestrun {

class KestrunDatabase;
class SyncLoadingController;

// The two choices of an Apple Health sync; the framework passes them through unchanged.
struct AppleHealthSyncOptions {
  bool fullResync = false;
  bool includeWorkoutRoutes = false;
  bool operator==(const AppleHealthSyncOptions&) const = default;
};

class IntegrationSyncAdapter {
 public:
  virtual ~IntegrationSyncAdapter() = default;
  // Runs one sync over `range` on the calling thread (a worker); answers an outcome instead of failing
  // where it can.
  virtual SyncOutcome sync(const DateTimeRange& range) = 0;
};

// The app's own data has nothing to pull: a success without message at once, no progress recorded.
class KestrunSyncAdapter final : public IntegrationSyncAdapter {
 public:
  SyncOutcome sync(const DateTimeRange& range) override;
  static std::shared_ptr<KestrunSyncAdapter> instance();
};

using SyncAdapterFactory = std::function<std::shared_ptr<IntegrationSyncAdapter>(
    std::shared_ptr<KestrunDatabase> database, const AppleHealthSyncOptions& options)>;

class SyncAdapterRegistry {
 public:
  // The six kinds in the order Oura, Polar, Garmin, Intervals, `kestrun`, Apple Health; only `kestrun`
  // has a factory yet.
  SyncAdapterRegistry();

  // Replaces the kind's factory. Thread-safe.
  void registerFactory(IntegrationKind kind, SyncAdapterFactory factory);
  // Throws StateError "No IntegrationSyncAdapter registered for <type name>" when the kind has none.
  SyncAdapterFactory factoryFor(const AvailableIntegration& integration) const;
  // The kinds with a factory, in the registry's order.
  std::vector<IntegrationKind> registeredKinds() const;

  // The process's registry.
  static SyncAdapterRegistry& shared();

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<IntegrationKind, SyncAdapterFactory>> entries_;
};

// Runs `body` between startSync and finishSync of the controller: finishSync reports success exactly for
// a SyncSuccess, and failure when `body` throws (the error then goes on).
SyncOutcome withSyncController(SyncLoadingController& controller, const AvailableIntegration& integration,
                               const std::function<SyncOutcome()>& body);
// The same with the registered controller; throws ServiceNotFoundError without one.
SyncOutcome withSyncController(const AvailableIntegration& integration, const std::function<SyncOutcome()>& body);

}  // namespace kestrun
