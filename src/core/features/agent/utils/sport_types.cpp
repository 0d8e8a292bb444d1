#include "core/features/agent/utils/sport_types.h"

#include <algorithm>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/clock.h"

namespace kestrun {
namespace {

SportTypeCache& processCache() {
  static SportTypeCache cache;
  return cache;
}

}  // namespace

std::vector<std::string> getAllSportTypes(KestrunDatabase& database) {
  sql::Database& db = database;
  std::vector<std::string> types;
  for (const auto& row : db.select("SELECT DISTINCT type FROM training_sessions WHERE type IS NOT NULL"))
    if (auto type = row.readText("type")) types.push_back(std::move(*type));
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

std::vector<std::string> SportTypeCache::get(const Reader& read, const Clock& clock) {
  {
    std::lock_guard lock(mutex_);
    const DateTime now = clock.now();
    if (refreshedAt_ && !refreshedAt_->isBefore(now.subtract(kMaxAge))) return types_;
    refreshedAt_ = now;
  }
  auto types = read();
  std::lock_guard lock(mutex_);
  types_ = types;
  return types;
}

void SportTypeCache::reset() {
  std::lock_guard lock(mutex_);
  types_.clear();
  refreshedAt_.reset();
}

std::vector<std::string> cachedGetAllSportTypes(KestrunDatabase& database) {
  return processCache().get([&database] { return getAllSportTypes(database); }, clock());
}

void resetSportTypeCacheForTesting() { processCache().reset(); }

}  // namespace kestrun
