// The profile values each computation reads.
#include "core/features/training/analytics/athlete_settings_adapters.h"

#include <gtest/gtest.h>

#include "core/athlete/athlete_settings.h"

namespace kestrun::analytics {
namespace {

TEST(AthleteSettingsAdapters, DefaultsAndGenderCoefficients) {
  const AthleteSettings defaults = AthleteSettings::defaultSettings();
  const EffortSettings e = effortSettingsFrom(defaults);
  EXPECT_EQ(e.ftp, 250);
  EXPECT_EQ(e.maxHeartRate, 180);
  EXPECT_FALSE(e.ftpa);
  EXPECT_FALSE(e.restingHeartRate);
  EXPECT_EQ(e.trimp.k, TrimpCoefficients::male().k);

  AthleteSettings::Changes changes;
  changes.gender = AthleteGender::female;
  changes.ftpa = std::optional<int64_t>(270);
  changes.lthr = std::optional<int64_t>(168);
  const AthleteSettings female = defaults.copyWith(changes);
  EXPECT_EQ(effortSettingsFrom(female).trimp.k, 1.09);
  EXPECT_EQ(effortSettingsFrom(female).ftpa, 270);
  const CapacityThresholds t = capacityThresholdsFrom(female);
  EXPECT_EQ(t.ftpa, 270);
  EXPECT_EQ(t.lthr, 168);
  EXPECT_FALSE(t.vo2max);
}

TEST(AthleteSettingsAdapters, ZonesForSnapshotsAndZoneTime) {
  const AthleteSettings defaults = AthleteSettings::defaultSettings();
  const ZoneSettingsSnapshotSource source = zoneSnapshotSourceFrom(defaults);
  ASSERT_EQ(source.heartRateZones.size(), 5u);
  EXPECT_EQ(source.heartRateZones[1].name, "Zone 2");
  EXPECT_EQ(source.heartRateZones[1].lowerBound, 118);
  EXPECT_EQ(source.powerZones.size(), defaults.powerZones.size());
}

}  // namespace
}  // namespace kestrun::analytics
