#include "core/integrations/sync_data_type_progress.h"

namespace kestrun {

std::string SyncDataTypeProgress::getDisplayText() const {
  const std::string type = domainTypeName(dataType) + " records";
  const bool countKnown = totalCount.has_value() || count != 0;
  std::string countText = std::to_string(count);
  if (totalCount) countText += "/" + std::to_string(*totalCount);
  switch (status) {
    case SyncDataTypeStatus::inProgress:
      return countKnown ? "Syncing " + type + " (" + countText + ")" : "Syncing " + type + "\u2026";
    case SyncDataTypeStatus::completed:
      return countKnown ? countText + " " + type + " synced" : type + " synced";
    case SyncDataTypeStatus::failed:
      return type + " sync failed";
  }
  return type;
}

}  // namespace kestrun
