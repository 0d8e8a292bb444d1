#include "core/integrations/sync_outcome.h"

#include "core/kernel/errors.h"

namespace kestrun {

SyncError SyncError::alreadyInProgress() {
  return SyncError{"A sync is already in progress. Try again when it finishes.", std::nullopt, false, true, nullptr};
}

SyncError SyncError::unexpected(const std::exception_ptr& error) {
  return SyncError{"An unexpected error occurred", exceptionMessage(error), false, false, error};
}

}  // namespace kestrun
