#pragma once
// The one athlete profile, kept as the athlete_settings row with id "default". The legacy JSON file
// (settings/athlete_settings.json in the settings folder) is imported once, before the first read or write.
#include <memory>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/common/ordered_map.h"
#include "core/data/legacy/legacy_storage_importer.h"

namespace kestrun {

namespace sql {
class Database;
}

class AbstractAthleteSettingsRepository {
 public:
  virtual ~AbstractAthleteSettingsRepository() = default;
  virtual AthleteSettings loadAthleteSettings() = 0;  // throws on a store or decoding failure
  virtual void saveAthleteSettings(const AthleteSettings& settings) = 0;
};

class SqliteAthleteSettingsRepository : public AbstractAthleteSettingsRepository {
 public:
  static constexpr const char* kMigrationKey = "athlete-settings-json-to-sqlite-v1";
  static constexpr const char* kRowId = "default";

  SqliteAthleteSettingsRepository(std::shared_ptr<sql::Database> database, const std::string& settingsFolder);

  // The stored profile, or the default profile when no row exists (nothing is written).
  AthleteSettings loadAthleteSettings() override;
  // Keeps the given or stored createdAt (now when neither), stamps updatedAt now (UTC), upserts the row.
  void saveAthleteSettings(const AthleteSettings& settings) override;

  // The "cycling" list (else the first) becomes the power zones; the whole map the per-sport power zones.
  // Throws ArgumentError for an empty map.
  void updatePowerZonesFromGarmin(const InsertionOrderedMap<std::vector<PowerZone>>& zonesBySport, int64_t ftp);
  void updateHeartRateZonesFromGarmin(const std::vector<HeartRateZone>& zones, int64_t maxHeartRate);

  const std::string& legacyFilePath() const { return legacyFile_; }

 private:
  void insertRow(const AthleteSettings& settings, bool orIgnore);

  std::shared_ptr<sql::Database> database_;
  std::string legacyFile_;
  LegacyStorageImporter<AthleteSettings> importer_;
};

}  // namespace kestrun
