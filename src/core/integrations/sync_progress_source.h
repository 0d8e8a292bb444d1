#pragma once
// What views read of the integration sync progress: which integrations are syncing, each one's status text
// and its per-data-type progress. The integration framework's sync progress controller provides it; the
// top bar's sync chip and the refresh commands watch it. Read and notified on the UI thread.
#include <QObject>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/integrations/sync_data_type_progress.h"

namespace kestrun {

struct SyncingIntegration {
  std::string name;         // "polar", "garmin", ...
  std::string displayName;  // "Polar", "Garmin", ...
  bool operator==(const SyncingIntegration&) const = default;
};

class SyncProgressSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // True while at least one integration syncs.
  virtual bool isSyncing() const = 0;
  // In the order their syncs started.
  virtual std::vector<SyncingIntegration> syncingIntegrations() const = 0;
  virtual std::optional<std::string> syncStatus(const std::string& name) const = 0;
  // By integration name, only integrations with at least one record; each list in the order the data types
  // first reported.
  virtual std::map<std::string, std::vector<SyncDataTypeProgress>> getAllSyncProgress() const = 0;

 signals:
  // Any of the above changed.
  void changed();
};

}  // namespace kestrun
