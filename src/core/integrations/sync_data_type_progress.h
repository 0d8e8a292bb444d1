#pragma once
// The progress of one data type during one integration's sync, as the sync progress controller records it,
// and the one-line text the top bar's sync card and the refresh summaries show for it.
#include <optional>
#include <string>

#include "core/data/domain_type.h"

namespace kestrun {

enum class SyncDataTypeStatus { inProgress, completed, failed };

struct SyncDataTypeProgress {
  DomainType dataType = DomainType::training;
  int count = 0;  // records synced so far
  std::optional<int> totalCount;
  SyncDataTypeStatus status = SyncDataTypeStatus::inProgress;
  std::optional<std::string> statusMessage;  // not part of the display text

  // "Syncing sleep records (5/20)", "Syncing sleep records…", "20 training records synced",
  // "activity records sync failed".
  std::string getDisplayText() const;
  bool operator==(const SyncDataTypeProgress&) const = default;
};

}  // namespace kestrun
