#pragma once
// The one place that knows which integrations are syncing, what each is doing (a status line and a
// progress entry per data domain) and when each last synced successfully. Syncs report into it from their
// worker threads; the top bar, the command palette and the integration pages watch it. The last-sync
// times live in the preferences under namespacedStorageName(name) + "_last_sync" as ISO-8601 text.
//
// Thread-safe: reports may come from any thread; each change emits its field's signal (and `changed`) on
// the reporting thread, so views on the UI thread get them queued.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/integrations/available_integration.h"
#include "core/integrations/sync_progress_source.h"
#include "core/kernel/date_time.h"
#include "core/kernel/service_container.h"

namespace kestrun {

class AppLocalizations;
class Clock;
class Preferences;

struct SyncStatus {
  std::string message;  // "Starting sync..."
  bool operator==(const SyncStatus&) const = default;
};

class SyncLoadingController : public SyncProgressSource, public Lifecycle {
  Q_OBJECT
 public:
  struct Services {
    // Default: the app's preferences (Preferences::shared()), looked up at each use.
    std::function<std::shared_ptr<Preferences>()> preferences;
    // Default: invalidateMetricQueryCache.
    std::function<void()> invalidateMetricCache;
    // Default: the process clock.
    std::shared_ptr<const Clock> clock;
  };

  explicit SyncLoadingController(QObject* parent = nullptr);
  explicit SyncLoadingController(Services services, QObject* parent = nullptr);

  // Loads the stored last-sync times of Oura, Polar, Garmin and Intervals (Intervals has none until it
  // syncs in this run).
  void onInit() override;

  void startSync(const AvailableIntegration& integration);
  void updateSyncProgress(const std::string& integrationName, DomainType dataType, int count,
                          SyncDataTypeStatus status = SyncDataTypeStatus::inProgress,
                          std::optional<std::string> statusMessage = std::nullopt,
                          std::optional<int> totalCount = std::nullopt);
  void setSyncStatus(const std::string& integrationName, const std::string& message);
  // A successful sync stores the current time as the last sync; every sync clears the metric cache.
  void finishSync(const AvailableIntegration& integration, bool successful = true);

  bool isSyncing() const override;
  std::vector<SyncingIntegration> syncingIntegrations() const override;
  // The records behind syncingIntegrations(), in order of start, at most one per name.
  std::vector<AvailableIntegration> syncingIntegrationRecords() const;
  bool isIntegrationSyncing(const AvailableIntegration& integration) const;
  std::optional<std::string> syncStatus(const std::string& name) const override;
  std::map<std::string, SyncStatus> syncStatuses() const;
  std::map<std::string, std::vector<SyncDataTypeProgress>> getAllSyncProgress() const override;
  // Absent keys were never loaded; a present none means no successful sync is known.
  std::map<std::string, std::optional<DateTime>> lastSyncTimestamps() const;
  std::optional<DateTime> getLastSyncTimestamp(const AvailableIntegration& integration) const;
  // "Never synced" ("Ei koskaan synkronoitu"), else how long ago, in the active language.
  std::string getLastSyncDisplayText(const AvailableIntegration& integration,
                                     const AppLocalizations& localizations) const;

  // The preference key of an integration's last-sync time.
  static std::string lastSyncKey(const AvailableIntegration& integration);

 signals:
  void isSyncingChanged(bool syncing);
  void syncingIntegrationsChanged();
  void syncStatusesChanged();
  void syncProgressChanged();
  void lastSyncTimestampsChanged();

 private:
  void loadLastSyncTimestamps();
  void refreshLastSyncTimestamp(const AvailableIntegration& integration);
  void saveLastSyncTimestamp(const AvailableIntegration& integration, const DateTime& time);
  void setLastSync(const std::string& name, std::optional<DateTime> time);
  const Clock& clock() const;

  Services services_;
  mutable std::mutex mutex_;
  std::vector<AvailableIntegration> syncing_;
  std::map<std::string, SyncStatus> statuses_;
  // Per integration, the domains in the order they first reported; a later report replaces in place.
  std::map<std::string, std::vector<SyncDataTypeProgress>> progress_;
  std::map<std::string, std::optional<DateTime>> lastSync_;
};

}  // namespace kestrun
