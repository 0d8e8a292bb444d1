#include "core/integrations/sync_loading_controller.h"

#include <algorithm>

#include "core/config/kestrun_config.h"
#include "core/kernel/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/metric_query_cache.h"
#include "core/settings/preferences.h"

namespace kestrun {
namespace {

bool keepsLastSyncInPreferences(IntegrationKind kind) {
  switch (kind) {
    case IntegrationKind::appleHealth:
    case IntegrationKind::polar:
    case IntegrationKind::garmin:
    case IntegrationKind::oura:
      return true;
    case IntegrationKind::intervals:
    case IntegrationKind::kestrun:
      return false;
  }
  return false;
}

}  // namespace

SyncLoadingController::SyncLoadingController(QObject* parent) : SyncLoadingController(Services{}, parent) {}

SyncLoadingController::SyncLoadingController(Services services, QObject* parent)
    : SyncProgressSource(parent), services_(std::move(services)) {
  if (!services_.preferences) services_.preferences = [] { return Preferences::shared(); };
  if (!services_.invalidateMetricCache) services_.invalidateMetricCache = [] { invalidateMetricQueryCache(); };
}

const Clock& SyncLoadingController::clock() const { return services_.clock ? *services_.clock : kestrun::clock(); }

std::string SyncLoadingController::lastSyncKey(const AvailableIntegration& integration) {
  return namespacedStorageName(integration.name) + "_last_sync";
}

void SyncLoadingController::onInit() { loadLastSyncTimestamps(); }

void SyncLoadingController::loadLastSyncTimestamps() {
  try {
    for (const auto& integration : getAvailableIntegrations()) refreshLastSyncTimestamp(integration);
  } catch (const std::exception& e) {
    getLogger().warning(std::string("Failed to load last sync timestamps: ") + e.what());
  }
}

void SyncLoadingController::refreshLastSyncTimestamp(const AvailableIntegration& integration) {
  std::optional<DateTime> time;
  try {
    if (keepsLastSyncInPreferences(integration.kind)) {
      if (const auto text = services_.preferences()->getString(lastSyncKey(integration)))
        time = DateTime::tryParse(*text);
    }
  } catch (const std::exception& e) {
    getLogger().warning("Failed to get last sync timestamp for " + integration.name + ": " + e.what());
    time.reset();
  }
  setLastSync(integration.name, time);
}

void SyncLoadingController::saveLastSyncTimestamp(const AvailableIntegration& integration, const DateTime& time) {
  try {
    services_.preferences()->setString(lastSyncKey(integration), time.toIso8601String());
    setLastSync(integration.name, time);
    getLogger().debug("Saved last sync timestamp for " + integration.name + ": " + time.toString());
  } catch (const std::exception& e) {
    getLogger().warning("Failed to save last sync timestamp for " + integration.name + ": " + e.what());
  }
}

void SyncLoadingController::setLastSync(const std::string& name, std::optional<DateTime> time) {
  {
    std::lock_guard lock(mutex_);
    lastSync_[name] = time;
  }
  emit lastSyncTimestampsChanged();
  emit changed();
}

void SyncLoadingController::startSync(const AvailableIntegration& integration) {
  bool listed = false;
  bool wasIdle = false;
  {
    std::lock_guard lock(mutex_);
    wasIdle = syncing_.empty();
    const bool present = std::any_of(syncing_.begin(), syncing_.end(),
                                     [&](const AvailableIntegration& i) { return i.name == integration.name; });
    if (!present) {
      syncing_.push_back(integration);
      listed = true;
    }
    progress_[integration.name] = {};
    statuses_[integration.name] = SyncStatus{"Starting sync..."};
  }
  if (wasIdle) emit isSyncingChanged(true);
  if (listed) emit syncingIntegrationsChanged();
  emit syncProgressChanged();
  emit syncStatusesChanged();
  emit changed();
}

void SyncLoadingController::updateSyncProgress(const std::string& integrationName, DomainType dataType, int count,
                                               SyncDataTypeStatus status, std::optional<std::string> statusMessage,
                                               std::optional<int> totalCount) {
  {
    std::lock_guard lock(mutex_);
    auto& entries = progress_[integrationName];
    SyncDataTypeProgress entry{dataType, count, totalCount, status, std::move(statusMessage)};
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const SyncDataTypeProgress& p) { return p.dataType == dataType; });
    if (it != entries.end())
      *it = std::move(entry);
    else
      entries.push_back(std::move(entry));
  }
  emit syncProgressChanged();
  emit changed();
}

void SyncLoadingController::setSyncStatus(const std::string& integrationName, const std::string& message) {
  {
    std::lock_guard lock(mutex_);
    statuses_[integrationName] = SyncStatus{message};
  }
  emit syncStatusesChanged();
  emit changed();
}

void SyncLoadingController::finishSync(const AvailableIntegration& integration, bool successful) {
  bool unlisted = false;
  bool nowIdle = false;
  {
    std::lock_guard lock(mutex_);
    const auto removed = std::remove_if(syncing_.begin(), syncing_.end(),
                                        [&](const AvailableIntegration& i) { return i.name == integration.name; });
    unlisted = removed != syncing_.end();
    syncing_.erase(removed, syncing_.end());
    nowIdle = unlisted && syncing_.empty();
    statuses_.erase(integration.name);
    progress_.erase(integration.name);
  }
  if (unlisted) emit syncingIntegrationsChanged();
  if (nowIdle) emit isSyncingChanged(false);
  emit syncStatusesChanged();
  emit syncProgressChanged();
  emit changed();
  // The charts drop their cached results whatever the outcome, before the last-sync time is written.
  try {
    services_.invalidateMetricCache();
  } catch (const std::exception& e) {
    getLogger().warning("Failed to invalidate the metric query cache after a sync", e.what());
  }
  if (successful) saveLastSyncTimestamp(integration, clock().now());
}

bool SyncLoadingController::isSyncing() const {
  std::lock_guard lock(mutex_);
  return !syncing_.empty();
}

std::vector<SyncingIntegration> SyncLoadingController::syncingIntegrations() const {
  std::lock_guard lock(mutex_);
  std::vector<SyncingIntegration> out;
  out.reserve(syncing_.size());
  for (const auto& i : syncing_) out.push_back({i.name, i.displayName});
  return out;
}

std::vector<AvailableIntegration> SyncLoadingController::syncingIntegrationRecords() const {
  std::lock_guard lock(mutex_);
  return syncing_;
}

bool SyncLoadingController::isIntegrationSyncing(const AvailableIntegration& integration) const {
  std::lock_guard lock(mutex_);
  return std::find(syncing_.begin(), syncing_.end(), integration) != syncing_.end();
}

std::optional<std::string> SyncLoadingController::syncStatus(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = statuses_.find(name);
  if (it == statuses_.end()) return std::nullopt;
  return it->second.message;
}

std::map<std::string, SyncStatus> SyncLoadingController::syncStatuses() const {
  std::lock_guard lock(mutex_);
  return statuses_;
}

std::map<std::string, std::vector<SyncDataTypeProgress>> SyncLoadingController::getAllSyncProgress() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::vector<SyncDataTypeProgress>> out;
  for (const auto& [name, entries] : progress_)
    if (!entries.empty()) out.emplace(name, entries);
  return out;
}

std::map<std::string, std::optional<DateTime>> SyncLoadingController::lastSyncTimestamps() const {
  std::lock_guard lock(mutex_);
  return lastSync_;
}

std::optional<DateTime> SyncLoadingController::getLastSyncTimestamp(const AvailableIntegration& integration) const {
  std::lock_guard lock(mutex_);
  const auto it = lastSync_.find(integration.name);
  return it == lastSync_.end() ? std::nullopt : it->second;
}

std::string SyncLoadingController::getLastSyncDisplayText(const AvailableIntegration& integration,
                                                          const AppLocalizations& localizations) const {
  const auto time = getLastSyncTimestamp(integration);
  if (!time) return localizations.language() == AppLanguage::fi ? "Ei koskaan synkronoitu" : "Never synced";
  return formatPastRelativeTime(localizations, *time, clock());
}

}  // namespace kestrun
