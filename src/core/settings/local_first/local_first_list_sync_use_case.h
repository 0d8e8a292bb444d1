#pragma once
// The base of the configuration list loads at start or refresh: loads the local list and answers only a
// count; callers then read the list from their repository. Never throws.
#include <exception>
#include <string>
#include <vector>

#include "core/data/result.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

struct NoParams {};

template <class Item, class R, class F = Failure>
class LocalFirstListSyncUseCase {
 public:
  virtual ~LocalFirstListSyncUseCase() = default;

  Result<R, F> call(const NoParams& = {}) {
    try {
      const std::vector<Item> items = loadLocal();
      const int n = static_cast<int>(items.size());
      getLogger().debug(logTag() + ": Loaded " + std::to_string(n) + " local " + entityLabel());
      getLogger().debug(logTag() + ": Cloud sync disabled, using local data only");
      return Result<R, F>::success(buildResult(false, n));
    } catch (const std::exception& e) {
      getLogger().error(logTag() + ": Sync failed", e.what());
      return Result<R, F>::failure(mapFailure(e));
    }
  }

 protected:
  virtual std::vector<Item> loadLocal() = 0;
  virtual std::string logTag() const = 0;
  virtual std::string entityLabel() const = 0;
  virtual R buildResult(bool fromCloud, int count) const = 0;
  virtual F mapFailure(const std::exception& error) const = 0;
};

}  // namespace kestrun
