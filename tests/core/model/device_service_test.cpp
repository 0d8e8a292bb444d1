#include "core/features/devices/device_service.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/settings/local_first/icloud_config_sync.h"
#include "core/database/database_fixture.h"

namespace kestrun {
namespace {

class DeviceServiceTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    setCloudSyncWriteListener([this] { ++writes; });
  }
  void TearDown() override {
    setCloudSyncWriteListener(nullptr);
    DatabaseTest::TearDown();
  }
  int64_t deviceCount() { return TableRef<DevicesTable>(db()).count("id >= 0"); }
  DeviceEntity device(int64_t id) { return *TableRef<DevicesTable>(db()).selectFirst("WHERE id = ?", {id}); }
  int64_t insertDevice(const std::string& serial, const std::string& maker, const std::string& product,
                       const std::string& type) {
    return db().insert("INSERT INTO devices (serial_number, manufacturer, product, device_type) VALUES (?, ?, ?, ?)",
                       {serial, maker, product, type});
  }

  int writes = 0;
};

TEST_F(DeviceServiceTest, FindOrCreateInsertsOnceAndSignalsOnlyInserts) {
  DeviceService service(db());
  const int64_t id = service.findOrCreateDevice("watch", "Garmin", "Garmin Device");
  EXPECT_EQ(device(id).serialNumber, "");
  EXPECT_EQ(service.findOrCreateDevice("watch", "Garmin", "Garmin Device"), id);
  EXPECT_EQ(service.findOrCreateDevice("watch", "Garmin", "Garmin Device", ""), id);
  EXPECT_EQ(deviceCount(), 1);
  EXPECT_EQ(writes, 1);
}

TEST_F(DeviceServiceTest, SerialMatchesAnyMakerThenDescription) {
  DeviceService service(db());
  const int64_t other = insertDevice("ABC", "Garmin", "Edge 540", "bike_computer");
  EXPECT_EQ(service.getOrCreatePolarDevice("ABC"), other);
  const int64_t generic = insertDevice("generic", "Polar", "Unknown Polar Device", "unknown");
  EXPECT_EQ(service.getOrCreatePolarDevice("NEW-SERIAL"), generic);
  EXPECT_EQ(deviceCount(), 2);
}

TEST_F(DeviceServiceTest, AppleHealthSourcesShareOneRowPerNameAndKind) {
  DeviceService service(db());
  const int64_t a = service.getOrCreateAppleHealthDevice("device-1", "Anna's Apple Watch");
  const int64_t b = service.getOrCreateAppleHealthDevice("device-2", "Anna's Apple Watch");
  EXPECT_EQ(a, b);
  EXPECT_EQ(device(a).serialNumber, "device-1");
  EXPECT_EQ(device(a).deviceType, "watch");
  struct Case {
    const char* name;
    const char* type;
  };
  for (const Case& c : {Case{"Anna's IPHONE", "phone"}, Case{"Scale", "unknown"}, Case{"iPhone Watch app", "watch"}})
    EXPECT_EQ(DeviceService::appleHealthDeviceType(c.name), c.type) << c.name;
}

TEST_F(DeviceServiceTest, GarminKindsFromProductNames) {
  struct Case {
    const char* name;
    const char* type;
  };
  for (const Case& c : {Case{"Edge 1040", "bike_computer"}, Case{"EDGE explore", "bike_computer"},
                        Case{"Garmin Edge 530", "unknown"}, Case{"Forerunner 965", "watch"},
                        Case{"FENIX 7", "watch"}, Case{"MARQ Athlete", "watch"}, Case{"fēnix 8", "unknown"}})
    EXPECT_EQ(DeviceService::inferGarminDeviceType(c.name), c.type) << c.name;
  DeviceService service(db());
  const DeviceEntity d = device(service.getOrCreateGarminDeviceFromName("Forerunner 965"));
  EXPECT_EQ(d.manufacturer, "Garmin");
  EXPECT_EQ(d.product, "Forerunner 965");
  EXPECT_EQ(device(service.getOrCreateOuraDevice()).product, "Oura Ring");
}

TEST_F(DeviceServiceTest, OverlappingCallsForANewDeviceCreateOneRow) {
  std::vector<int64_t> results(8);
  std::vector<std::thread> calls;
  for (size_t i = 0; i < results.size(); ++i)
    calls.emplace_back([this, &results, i] {
      results[i] = DeviceService(db()).findOrCreateDevice("ring", "Oura", "Oura Ring");
    });
  for (auto& c : calls) c.join();
  const std::set<int64_t> ids(results.begin(), results.end());
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_EQ(deviceCount(), 1);
}

TEST(FromModelSessionDevice, CopiesTheLinkWithoutTheDevice) {
  Device d;
  d.id = 3;
  d.manufacturer = "Stages";
  d.product = "Power";
  d.deviceType = "power_meter";
  const auto row = fromModelSessionDevice({"s-1", 3, SessionDeviceRole::powerMeter, d, "Stages L", std::nullopt});
  EXPECT_EQ(row.sessionId, "s-1");
  EXPECT_EQ(row.deviceId, 3);
  EXPECT_EQ(row.deviceRole, "power_meter");
  EXPECT_EQ(row.sourceDeviceName, "Stages L");
  EXPECT_FALSE(row.sourceDeviceSerial);
}

}  // namespace
}  // namespace kestrun
