#pragma once
// Both stores in a temporary folder, registered in the service container with a fixed athlete profile and
// counting UUIDs, plus a builder of recorded workouts with 1 Hz series.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>

#include "core/athlete/athlete_settings.h"
#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun::testing {

class FixedAthleteSettings : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings settings = AthleteSettings::defaultSettings();
  bool fail = false;
  AthleteSettings loadAthleteSettings() override {
    if (fail) throw std::runtime_error("profile unreadable");
    return settings;
  }
  void saveAthleteSettings(const AthleteSettings& s) override { settings = s; }
};

class CountingUuids : public UuidGenerator {
 public:
  std::string v4() const override { return "uuid-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

struct SessionShape {
  std::string id = "s1";
  DateTime start = DateTime::utc(2024, 3, 15, 8, 0, 0);
  int lapCount = 2;
  int lapSeconds = 600;  // each lap
  int64_t utcOffset = 0;
  bool withDevice = true;
  double power = 200;
  double speed = 3.0;
};

// One "Running" segment "seg-1" of `lapCount` laps, hr/speed/power/position/distance at 1 Hz.
TrainingSession makeSession(const SessionShape& shape = {});

class SessionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string folder() const { return dir_.path().toStdString() + "/data"; }
  KestrunDatabase& db() { return *db_; }
  int64_t count(const std::string& sql, const sql::Args& args = {});
  // Rows of the session in the sample store.
  int64_t sampleRows(const std::string& sessionId);

  // Rows that belong to a stored session without being part of its record: a route match and a section
  // effort, a planned-session link, a tag instance, a linked race result and a capacity estimate.
  void addDependants(const std::string& sessionId);
  struct Dependants {
    int64_t routeMatches, sectionEfforts, sessionLinks, tags, linkedRaceResults, raceResults, capacityOfSession,
        capacityEstimates, deviceLinks;
    bool operator==(const Dependants&) const = default;
  };
  Dependants dependants(const std::string& sessionId);

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> db_;
  std::shared_ptr<DuckDBService> store_;
  std::shared_ptr<FixedAthleteSettings> athlete_ = std::make_shared<FixedAthleteSettings>();
};

}  // namespace kestrun::testing
