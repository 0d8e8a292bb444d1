#include "core/settings/athlete/athlete_settings_repository.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/common/text.h"
#include "core/data/database/tables/sql_lists.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kColumns =
    "id, heart_rate_zones_json, pace_zones_json, power_zones_json, max_heart_rate, ftp, weight_kg, speed_unit, "
    "session_specific_heart_rate_zones_json, session_specific_pace_zones_json, session_specific_power_zones_json, "
    "onboarding_completed, acute_load_metric, chronic_load_metric, ftpa, lthr, vo2max, gender, height_cm, "
    "resting_heart_rate, birth_year, file_version, updated_at, created_at";

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

// A stored JSON column: a corrupt value fails the load.
Json decodeColumn(const sql::Row& row, const char* column) {
  const std::string text = row.requireText(column);
  const Json decoded = Json::parse(text, nullptr, false);
  if (decoded.is_discarded()) throw FormatError(std::string("athlete_settings.") + column + " is not valid JSON");
  return decoded;
}

template <class T>
Json optionalJson(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

AthleteSettings fromRow(const sql::Row& row) {
  Json map = Json::object();
  map["heartRateZones"] = decodeColumn(row, "heart_rate_zones_json");
  map["paceZones"] = decodeColumn(row, "pace_zones_json");
  map["powerZones"] = decodeColumn(row, "power_zones_json");
  map["maxHeartRate"] = row.requireInt("max_heart_rate");
  map["ftp"] = row.requireInt("ftp");
  map["weightKg"] = row.requireReal("weight_kg");
  map["speedUnit"] = row.requireText("speed_unit");
  map["sessionSpecificHeartRateZones"] = decodeColumn(row, "session_specific_heart_rate_zones_json");
  map["sessionSpecificPaceZones"] = decodeColumn(row, "session_specific_pace_zones_json");
  map["sessionSpecificPowerZones"] = decodeColumn(row, "session_specific_power_zones_json");
  map["onboardingCompleted"] = row.requireBool("onboarding_completed");
  map["acuteLoadMetric"] = optionalJson(row.readText("acute_load_metric"));
  map["chronicLoadMetric"] = optionalJson(row.readText("chronic_load_metric"));
  map["ftpa"] = optionalJson(row.readInt("ftpa"));
  map["lthr"] = optionalJson(row.readInt("lthr"));
  map["vo2max"] = optionalJson(row.readReal("vo2max"));
  map["gender"] = row.requireText("gender");
  map["heightCm"] = optionalJson(row.readReal("height_cm"));
  map["restingHeartRate"] = optionalJson(row.readInt("resting_heart_rate"));
  map["birthYear"] = optionalJson(row.readInt("birth_year"));
  if (const auto v = row.readText("file_version")) map["fileVersion"] = *v;
  if (const auto v = row.readDateTime("updated_at")) map["updatedAt"] = v->toIso8601String();
  if (const auto v = row.readDateTime("created_at")) map["createdAt"] = v->toIso8601String();
  return AthleteSettings::fromMap(map);
}

sql::Args rowArgs(const AthleteSettings& s) {
  const Json m = s.toMap();
  return {std::string(SqliteAthleteSettingsRepository::kRowId),
          m["heartRateZones"].dump(),
          m["paceZones"].dump(),
          m["powerZones"].dump(),
          s.maxHeartRate,
          s.ftp,
          s.weightKg,
          std::string(toName(s.speedUnit)),
          m["sessionSpecificHeartRateZones"].dump(),
          m["sessionSpecificPaceZones"].dump(),
          m["sessionSpecificPowerZones"].dump(),
          sql::toSql(s.onboardingCompleted),
          sql::toSql(s.acuteLoadMetric),
          sql::toSql(s.chronicLoadMetric),
          sql::toSql(s.ftpa),
          sql::toSql(s.lthr),
          sql::toSql(s.vo2max),
          std::string(toName(s.gender)),
          sql::toSql(s.heightCm),
          sql::toSql(s.restingHeartRate),
          sql::toSql(s.birthYear),
          sql::toSql(s.fileVersion),
          sql::toSql(s.updatedAt),
          sql::toSql(s.createdAt)};
}

}  // namespace

SqliteAthleteSettingsRepository::SqliteAthleteSettingsRepository(std::shared_ptr<sql::Database> database,
                                                                 const std::string& settingsFolder)
    : database_(database),
      legacyFile_((fs::path(settingsFolder) / "settings" / "athlete_settings.json").string()),
      importer_(
          database, kMigrationKey,
          [file = legacyFile_] {
            std::error_code ec;
            return fs::is_regular_file(file, ec) && !trimmed(readWholeFile(file)).empty();
          },
          [file = legacyFile_] {
            const Json decoded = Json::parse(readWholeFile(file), nullptr, false);
            if (decoded.is_discarded() || !decoded.is_object())
              throw FormatError("Athlete settings JSON must be an object");
            return AthleteSettings::fromMap(decoded);
          },
          [this](const AthleteSettings& settings) { insertRow(settings, true); }) {}

void SqliteAthleteSettingsRepository::insertRow(const AthleteSettings& settings, bool orIgnore) {
  const std::string columns(kColumns);
  const std::string values = placeholders(24);
  if (orIgnore) {
    database_->execute("INSERT OR IGNORE INTO athlete_settings (" + columns + ") VALUES " + values,
                       rowArgs(settings));
    return;
  }
  // One upsert: a stored row gets every column replaced.
  std::string updates;
  std::stringstream names(columns);
  std::string name;
  while (std::getline(names, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    if (name == "id") continue;
    updates += (updates.empty() ? "" : ", ") + name + " = excluded." + name;
  }
  database_->execute("INSERT INTO athlete_settings (" + columns + ") VALUES " + values +
                         " ON CONFLICT(id) DO UPDATE SET " + updates,
                     rowArgs(settings));
}

AthleteSettings SqliteAthleteSettingsRepository::loadAthleteSettings() {
  importer_.ensureImported();
  const auto rows =
      database_->select(std::string("SELECT ") + kColumns + " FROM athlete_settings WHERE id = ?", {std::string(kRowId)});
  if (rows.empty()) return AthleteSettings::defaultSettings();
  return fromRow(rows.front());
}

void SqliteAthleteSettingsRepository::saveAthleteSettings(const AthleteSettings& settings) {
  importer_.ensureImported();
  const auto rows = database_->select("SELECT created_at FROM athlete_settings WHERE id = ?", {std::string(kRowId)});
  const DateTime now = clock().nowUtc();
  std::optional<DateTime> storedCreated;
  if (!rows.empty()) storedCreated = rows.front().readDateTime("created_at");
  AthleteSettings stamped = settings;
  stamped.createdAt = settings.createdAt ? settings.createdAt : storedCreated ? storedCreated : now;
  stamped.updatedAt = now;
  insertRow(stamped, false);
  notifyCloudSyncWrite();
}

void SqliteAthleteSettingsRepository::updatePowerZonesFromGarmin(
    const InsertionOrderedMap<std::vector<PowerZone>>& zonesBySport, int64_t ftp) {
  AthleteSettings current = loadAthleteSettings();
  const std::vector<PowerZone>* chosen = zonesBySport.find("cycling");
  if (!chosen) {
    if (zonesBySport.empty()) throw ArgumentError("No power zones to take");
    chosen = &zonesBySport.begin()->second;
  }
  AthleteSettings::Changes changes;
  changes.powerZones = *chosen;
  changes.ftp = ftp;
  changes.sessionSpecificPowerZones = zonesBySport;
  saveAthleteSettings(current.copyWith(changes));
}

void SqliteAthleteSettingsRepository::updateHeartRateZonesFromGarmin(const std::vector<HeartRateZone>& zones,
                                                                     int64_t maxHeartRate) {
  AthleteSettings current = loadAthleteSettings();
  AthleteSettings::Changes changes;
  changes.heartRateZones = zones;
  changes.maxHeartRate = maxHeartRate;
  saveAthleteSettings(current.copyWith(changes));
}

}  // namespace kestrun
