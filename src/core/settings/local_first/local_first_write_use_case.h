#pragma once
// The base of every configuration save, update and delete: write locally, then, with iCloud Drive as the
// storage location, leave a tombstone for a deletion or schedule the mirror's upload for any other write.
// Answers a Result and never throws.
#include <exception>
#include <optional>
#include <string>

#include "core/data/result.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {

template <class Params, class F = Failure>
class LocalFirstWriteUseCase {
 public:
  virtual ~LocalFirstWriteUseCase() = default;

  Result<Unit, F> call(const Params& params) {
    try {
      writeLocal(params);
      if (currentStorageLocation() == StorageLocation::iCloudDrive) {
        const auto domain = iCloudConfigDeleteDomain(params);
        const auto id = iCloudConfigDeleteId(params);
        if (domain && id) {
          ICloudConfigSyncHooks::maybeMarkDeleted(*domain, *id);
        } else {
          ICloudConfigSyncHooks::maybeScheduleUpload();
        }
      }
      getLogger().debug(logTag() + ": Cloud sync disabled, local write only");
      return Result<Unit, F>::success(Unit{});
    } catch (const std::exception& e) {
      getLogger().error(logTag() + ": Local write failed", e.what());
      return Result<Unit, F>::failure(mapFailure(e));
    }
  }

 protected:
  virtual void writeLocal(const Params& params) = 0;  // throws on failure
  virtual F mapFailure(const std::exception& error) const = 0;
  virtual std::string logTag() const = 0;
  virtual std::optional<std::string> iCloudConfigDeleteDomain(const Params&) const { return std::nullopt; }
  virtual std::optional<std::string> iCloudConfigDeleteId(const Params&) const { return std::nullopt; }
};

}  // namespace kestrun
