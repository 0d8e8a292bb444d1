#pragma once
// Zone revisions in three relational tables (`zone_revisions`, `zone_definitions`, `capacity_revisions`);
// deleting a revision also clears the sessions' references to it, all in one transaction.
#include <memory>

#include "core/features/training/analytics/store_hooks.h"
#include "core/features/training/analytics/zone_revision.h"

namespace kestrun::sql {
class Database;
}

namespace kestrun::analytics {

class SqlZoneRevisionRepository : public ZoneRevisionRepository {
 public:
  SqlZoneRevisionRepository(sql::Database& database, std::shared_ptr<const UuidGenerator> uuids = nullptr,
                            CloudSyncWriteHook onWrite = defaultCloudSyncWrite());

  std::optional<ZoneRevision> getRevision(const std::string& id) override;
  std::vector<ZoneRevision> getRevisions(SportType sport, ZoneType zoneType) override;
  void saveRevision(const ZoneRevision& revision) override;
  void setEndDate(const std::string& id, const DateTime& endDate) override;
  void deleteRevision(const std::string& id) override;

 private:
  sql::Database& db_;
  std::shared_ptr<const UuidGenerator> uuids_;
  CloudSyncWriteHook onWrite_;
};

}  // namespace kestrun::analytics
