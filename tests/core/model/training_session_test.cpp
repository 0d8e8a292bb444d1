#include "core/features/training/model/training_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "model_fixtures.h"

namespace kestrun {
namespace {

using test::kStartMs;
using test::sampleDevice;
using test::sampleLap;
using test::sampleSegment;
using test::sampleSession;
using test::utcMs;

TEST(TrainingSubSession, DefaultsAndDateEqualsStart) {
  TrainingSubSession seg("a", utcMs(1000), utcMs(2000), std::chrono::seconds(1));
  EXPECT_EQ(seg.type, "Unknown");
  EXPECT_FALSE(seg.normalizedPower);
  const Json m = seg.toMap();
  EXPECT_EQ(m["date"], m["start_time"]);
  EXPECT_EQ(m.size(), 39u);
  EXPECT_EQ(seg.toMapDomainPrefixed("garmin").size(), 40u);
}

TEST(TrainingSubSession, RoundTripAndLenientReading) {
  TrainingSubSession seg = sampleSegment();
  seg.normalizedPower = 210;
  seg.vo2Max = 55;
  seg.duration = Duration(90'700'000);
  const TrainingSubSession back = TrainingSubSession::fromMap(Json::parse(seg.toJson()));
  EXPECT_FALSE(back.normalizedPower);
  EXPECT_FALSE(back.vo2Max);
  EXPECT_EQ(back.duration, std::chrono::seconds(90));
  EXPECT_EQ(back.laps, seg.laps);
  EXPECT_EQ(back.copyWith(back.laps, {.duration = seg.duration}), seg);

  Json noType = seg.toMap();
  noType.erase("type");
  noType["hr_average"] = 150.9;
  const TrainingSubSession lenient = TrainingSubSession::fromMap(noType);
  EXPECT_EQ(lenient.type, "");
  EXPECT_EQ(lenient.hrAverage, 150);

  Json emptyLaps = seg.toMap();
  emptyLaps["laps"] = Json::array();
  EXPECT_TRUE(TrainingSubSession::fromMap(emptyLaps).laps.empty());
  Json noLaps = seg.toMap();
  noLaps.erase("laps");
  EXPECT_THROW(TrainingSubSession::fromMap(noLaps), FormatError);
  Json intShare = seg.toMap();
  intShare["pace_percentage_in_zones"] = Json::parse(R"({"Easy":1})");
  EXPECT_THROW(TrainingSubSession::fromMap(intShare), FormatError);
}

TEST(TrainingSubSession, PositionSamplesMergeLapsKeepingFirstPlace) {
  TrainingSubSession seg = sampleSegment();
  Lap a("a", utcMs(0), utcMs(2000), std::chrono::seconds(2));
  a.positionSamples.insert(utcMs(0), {1, 1});
  a.positionSamples.insert(utcMs(1000), {2, 2});
  Lap b("b", utcMs(1000), utcMs(3000), std::chrono::seconds(2));
  b.positionSamples.insert(utcMs(1000), {9, 9});
  b.positionSamples.insert(utcMs(2000), {3, 3});
  seg.laps = {a, b};
  const PositionSeries merged = seg.positionSamples();
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged.at(1).first, utcMs(1000));
  EXPECT_EQ(merged.at(1).second, (GeoPoint{9, 9}));
  EXPECT_TRUE(seg.hasPositionSamples());
  seg.laps = {};
  EXPECT_FALSE(seg.hasPositionSamples());
}

TEST(TrainingSubSession, EqualityIgnoresPaceMaxAndTrainingEffect) {
  const TrainingSubSession seg = sampleSegment();
  TrainingSubSession other = seg;
  other.paceMax = 999;
  other.aerobicTrainingEffect = 3.1;
  EXPECT_EQ(other, seg);
  EXPECT_EQ(other.hashCode(), seg.hashCode());
  EXPECT_EQ(seg.copyWith(seg.laps), seg);
}

TEST(TrainingSession, MapHasSeventyEntriesInOrder) {
  const Json m = sampleSession().toMap();
  EXPECT_EQ(m.size(), 70u);
  std::vector<std::string> keys;
  for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys[0], "id");
  EXPECT_EQ(keys[3], "sessions");
  EXPECT_EQ(keys[7], "cadence_average");
  EXPECT_EQ(keys.back(), "pace_zone_5");
  EXPECT_EQ(m["training_effect"], 0.0);
  EXPECT_TRUE(m["session_devices"].is_null());
}

TEST(TrainingSession, RoundTripLosesExactlyWhatIsNotWritten) {
  TrainingSession s = sampleSession();
  s.startTimeUtcOffset = 7200;
  s.normalizedPower = 230;
  s.vo2Max = 52;
  s.polarCardioLoad = 40;
  s.userRpe = "hard";
  s.proteinPercentage = 20;
  s.runningIndex = 55;
  s.exerciseLoad.reset();
  s.duration = Duration(90'700'000);
  s.hrPaceFactor = 1.5;
  s.sessionDevices = std::vector<SessionDevice>{{"s-1", 7, SessionDeviceRole::powerMeter, sampleDevice(), "PM", std::nullopt}};

  const TrainingSession back = TrainingSession::fromMap(Json::parse(s.toJson()));
  EXPECT_EQ(back.startTimeUtcOffset, 0);
  EXPECT_FALSE(back.normalizedPower);
  EXPECT_FALSE(back.vo2Max);
  EXPECT_FALSE(back.polarCardioLoad);
  EXPECT_FALSE(back.userRpe);
  EXPECT_FALSE(back.proteinPercentage);
  EXPECT_FALSE(back.runningIndex);
  EXPECT_EQ(back.exerciseLoad, 0.0);
  EXPECT_EQ(back.duration, std::chrono::seconds(90));
  EXPECT_EQ(back.date, utcMs(s.date.millisecondsSinceEpoch()));
  EXPECT_EQ(back.hrPaceFactor, 1.5);
  EXPECT_EQ(back.sessionDevices, s.sessionDevices);
  EXPECT_EQ(back.hrZone1, 6);

  TrainingSession expected = s;
  expected.exerciseLoad = 0.0;
  expected.duration = std::chrono::seconds(90);
  expected.polarCardioLoad.reset();
  expected.userRpe.reset();
  EXPECT_EQ(back, expected);
}

TEST(TrainingSession, FromMapRejectsMissingOrMistypedRequiredKeys) {
  const Json good = sampleSession().toMap();
  EXPECT_NO_THROW(TrainingSession::fromMap(good));
  struct Case {
    const char* name;
    const char* key;
    Json value;
    bool erase;
  };
  const std::vector<Case> cases = {
      {"no sessions", "sessions", nullptr, true},
      {"integer cadence", "cadence_average", 80, false},
      {"text date", "date", "2024-03-15", false},
      {"device not a map", "device", 5, false},
      {"number key holding text", "decoupling", "x", false},
  };
  for (const auto& c : cases) {
    Json m = good;
    if (c.erase) {
      m.erase(c.key);
    } else {
      m[c.key] = c.value;
    }
    EXPECT_THROW(TrainingSession::fromMap(m), FormatError) << c.name;
  }
  Json optionalGone = good;
  for (const char* k : {"strides_total", "stride_length_average", "device", "device_id", "session_devices"})
    optionalGone.erase(k);
  const TrainingSession s = TrainingSession::fromMap(optionalGone);
  EXPECT_EQ(s.stridesTotal, 0);
  EXPECT_FALSE(s.device);
  EXPECT_FALSE(s.deviceId);
  EXPECT_FALSE(s.sessionDevices);
}

TEST(TrainingSession, EqualityIgnoresTheListedFieldsAndZoneOrder) {
  const TrainingSession base = sampleSession();
  TrainingSession other = base;
  other.date = DateTime::local(2020, 1, 1);
  other.paceMax = 1;
  other.normalizedPower = 5;
  other.sessionDevices = std::vector<SessionDevice>{};
  other.hrZone2 = 40;
  other.paceZone5 = 3;
  EXPECT_EQ(other, base);
  EXPECT_EQ(other.hashCode(), base.hashCode());

  TrainingSession reordered = base;
  reordered.hrDurationInZones = {{"Zone 2", std::chrono::seconds(1)}, {"Zone 1", std::chrono::seconds(6)}};
  TrainingSession ordered = base;
  ordered.hrDurationInZones = {{"Zone 1", std::chrono::seconds(6)}, {"Zone 2", std::chrono::seconds(1)}};
  EXPECT_EQ(reordered, ordered);
  EXPECT_EQ(reordered.hashCode(), ordered.hashCode());

  TrainingSession nan = base;
  nan.cadenceAverage = std::nan("");
  EXPECT_TRUE(nan == nan);
  EXPECT_FALSE(nan == nan.copyWith({}));
}

TEST(TrainingSession, CopyWithNeverClears) {
  TrainingSession s = sampleSession();
  s.normalizedPower = 200;
  const TrainingSession same = s.copyWith({});
  EXPECT_EQ(same, s);
  EXPECT_EQ(s.copyWith({.normalizedPower = std::nullopt}).normalizedPower, 200);
  EXPECT_EQ(s.copyWith({.notes = ""}).notes, "");
  EXPECT_EQ(s.copyWith({.notes = "tempo"}).notes, "tempo");
  EXPECT_TRUE(same.sessions[0].laps[0].hrSamples.sharesStorageWith(s.sessions[0].laps[0].hrSamples));
}

TEST(TrainingSession, JsonKeepsRealsAndRefusesInfinity) {
  TrainingSession s = sampleSession();
  s.paceAverage = 12.0;
  EXPECT_NE(s.toJson().find("\"pace_average\":12.0"), std::string::npos);
  s.paceAverage = INFINITY;
  EXPECT_THROW(s.toJson(), FormatError);
}

TEST(TrainingSession, SamplePresenceAndSessionType) {
  TrainingSession s("x", "multisport", "garmin", DateTime::local(2024, 1, 1), utcMs(0), utcMs(1), Duration(0));
  EXPECT_FALSE(s.hasAnySamples());
  EXPECT_EQ(s.sessionType(), "multisport");
  EXPECT_EQ(s.toMap()["sessions"], Json::array());

  TrainingSubSession seg("a", utcMs(0), utcMs(1), Duration(0));
  seg.type = "running";
  Lap paceOnly("l", utcMs(0), utcMs(1), Duration(0));
  paceOnly.paceSamples.insert(utcMs(0), 300.0);
  Lap positions("m", utcMs(0), utcMs(1), Duration(0));
  positions.positionSamples.insert(utcMs(0), {1, 2});
  seg.laps = {paceOnly};
  s.sessions = {seg};
  EXPECT_EQ(s.sessionType(), "running");
  EXPECT_TRUE(s.hasPaceSamples());
  EXPECT_FALSE(s.hasAnySamples());
  TrainingSubSession last = seg;
  last.laps = {paceOnly, positions};
  s.sessions = {seg, last};
  EXPECT_EQ(s.sessionType(), "multisport");
  EXPECT_TRUE(s.hasPositionSamples());
  EXPECT_TRUE(s.hasAnySamples());
}

TEST(TrainingSession, DomainPrefixedMap) {
  TrainingSession s = sampleSession();
  s.sessions[0].laps[1].hrSamples = IntSeries{{utcMs(kStartMs), 150}};  // same instant as lap 1's first sample
  Json m = s.toMapDomainPrefixed();
  EXPECT_EQ(m.size(), 88u);
  auto it = m.begin();
  EXPECT_EQ(it.key(), "domainType");
  EXPECT_EQ((++it).key(), "id");
  EXPECT_EQ((++it).key(), "garmin.training.id");
  EXPECT_EQ(m["garmin.training.distance"], 24.0);
  EXPECT_EQ(m["training.integration"], "garmin");
  EXPECT_EQ(m["training.device_name"], "Forerunner 965");
  EXPECT_EQ(m["garmin.training.training_effect"], 0.0);
  EXPECT_TRUE(m["garmin.training.hr_zone_3"].is_null());

  const Json& hr = m["garmin.training.hr_samples"];
  ASSERT_EQ(hr.size(), 6u);
  EXPECT_EQ(hr[0]["time"], std::to_string(kStartMs));
  EXPECT_EQ(hr[0]["value"], 120);
  EXPECT_EQ(hr[5]["time"], std::to_string(kStartMs));
  EXPECT_EQ(hr[5]["value"], 150);
  const Json& pos = m["garmin.training.position_samples"][0]["value"];
  EXPECT_EQ(pos.size(), 2u);
  EXPECT_TRUE(pos.contains("lat") && pos.contains("lng"));

  m["extra"] = 1;
  EXPECT_FALSE(s.toMapDomainPrefixed().contains("extra"));

  TrainingSession bare("x", "running", "", DateTime::local(2024, 1, 1), utcMs(0), utcMs(1), Duration(0));
  const Json b = bare.toMapDomainPrefixed();
  EXPECT_TRUE(b.contains(".training.id"));
  EXPECT_TRUE(b[".training.device"].is_null());
  EXPECT_TRUE(b["training.device_serial_number"].is_null());
  EXPECT_EQ(b[".training.sessions"], Json::array());
  EXPECT_EQ(b[".training.hr_samples"], Json::array());
}

TEST(Device, MapsRolesAndEquality) {
  EXPECT_EQ(sessionDeviceRoleFromString("power_meter"), SessionDeviceRole::powerMeter);
  EXPECT_EQ(sessionDeviceRoleFromString("powerMeter"), SessionDeviceRole::other);
  EXPECT_EQ(sessionDeviceRoleFromString("Recording"), SessionDeviceRole::other);
  EXPECT_EQ(toString(SessionDeviceRole::hrMonitor), "SessionDeviceRole.hrMonitor");

  const SessionDevice link{"s-1", 7, SessionDeviceRole::trainer, sampleDevice(), std::nullopt, "X"};
  EXPECT_EQ(SessionDevice::fromMap(Json::parse(link.toMap().dump())), link);

  Json nullId = sampleDevice().toMap();
  nullId["id"] = nullptr;
  EXPECT_THROW(Device::fromMap(nullId), FormatError);

  Device a = sampleDevice();
  Device b = sampleDevice();
  b.manufacturerId = "1";
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  EXPECT_EQ(b.copyWith().manufacturerId, "1");
  EXPECT_EQ(a.toString(),
            "Device(id: 7, serialNumber: SN1, manufacturer: garmin, product: Forerunner 965, deviceType: watch)");
}

}  // namespace
}  // namespace kestrun
