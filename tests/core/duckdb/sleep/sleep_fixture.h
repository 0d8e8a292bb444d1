#pragma once
// Both stores in a temporary folder with one night per source, written by the stores' own writers, in
// Europe/Helsinki. All four nights belong to 7 March 2024 and end in this order: Oura 07:10, Garmin 07:00,
// Polar 06:45:50, Apple Health 06:30.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/sleep/sleep_sample_sources.h"
#include "core/features/sleep/domain/utils/sleep_average_cache.h"
#include "../../database/vendor_rows.h"
#include "../sample_store_fixture.h"

namespace kestrun::testing {

inline DateTime march(int day, int hour = 0, int minute = 0, int second = 0) {
  return DateTime::local(2024, 3, day, hour, minute, second);
}

class SleepStoresTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    db_ = std::make_unique<KestrunDatabase>(folder());
    clearSleepAverageCache();
  }
  void TearDown() override {
    clearSleepAverageCache();
    if (db_) db_->close();
    SampleStoreTest::TearDown();
  }
  KestrunDatabase& db() { return *db_; }

  // The four nights; Garmin's with a stored heart-rate series of 52 and 50 and its stages.
  void storeOneNightPerSource() {
    OuraSleep oura = ouraSleep("oura-1", march(6, 23, 10), march(7, 7, 10));
    oura.sleepPhase5Min = "442310";
    oura.averageHeartRate = 52.7;
    oura.lowestHeartRate = 47;
    oura.averageHrv = 61;
    oura.sleepScore = 84;
    oura.readinessScore = 77;
    OuraTables(db()).upsertSleep(oura.toCompanion());

    PolarSleep polar = polarSleep("2024-03-07", march(6, 22, 30, 10), march(7, 6, 45, 50));
    polar.heartRateAvg = 54;
    polar.hrvAvg = 48;
    polar.hypnogram = R"({"23:30": 1, "01:15": 3})";
    PolarTables(db()).upsertSleep(polar.toCompanion());

    GarminSleep garmin = garminSleep("garmin-1", "2024-03-07", march(6, 23, 0));
    garmin.sleepScore = 81;
    garmin.hrvAverage = 70;
    GarminTables(db()).saveSleepLive(garmin.toCompanion());
    saveGarminSleepSamples("garmin-1", std::nullopt, std::nullopt, R"({"0": 52, "60": 50})",
                           R"({"0": "light", "600": "deep"})", std::nullopt, std::nullopt, march(6, 23, 0));

    AppleHealthSleep apple = appleSleep("apple-1", march(6, 22, 0), march(7, 6, 30));
    apple.deepSleepDuration = 95;
    apple.latency = 12;
    apple.heartRateAvg = 56;
    apple.sourceDeviceId = "";
    apple.sourceName = "Kai's Watch";
    AppleHealthTables(db()).upsertSleep(apple.toCompanion());
  }

  test::ScopedTimeZone zone_{"Europe/Helsinki"};
  std::unique_ptr<KestrunDatabase> db_;
};

}  // namespace kestrun::testing
