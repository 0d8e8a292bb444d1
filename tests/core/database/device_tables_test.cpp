// Device find-or-create: both lookup rules, the placeholder, and atomicity under concurrent calls from
// several database objects (as the main window and a secondary window's process would).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/device_tables.h"
#include "database_fixture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

TEST_F(DatabaseTest, SessionWriterRuleMatchesMakerProductTypeAndStoresUnknownSerial) {
  const auto first = findOrCreateDevice(db(), sessionWriterDeviceRule("Garmin", "Forerunner", "watch", std::nullopt));
  EXPECT_TRUE(first.created);
  const auto again = findOrCreateDevice(db(), sessionWriterDeviceRule("Garmin", "Forerunner", "watch", "999"));
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.id, first.id);  // another serial of the same kind resolves to the same row
  EXPECT_EQ(listDevices(db()).front().serialNumber, "unknown");
}

TEST_F(DatabaseTest, CatalogueRuleTriesSerialThenKindAndStoresEmptySerial) {
  const auto oura = findOrCreateDevice(db(), deviceCatalogueRule("ring", "Oura", "Oura Ring", std::nullopt));
  EXPECT_EQ(devicesByIds(db(), {oura.id}).front().serialNumber, "");
  const auto polarA = findOrCreateDevice(db(), deviceCatalogueRule("unknown", "Polar", "Unknown Polar Device", "A1"));
  struct Case {
    const char* name;
    DeviceLookupRule rule;
    int64_t expectedId;
  };
  const std::vector<Case> cases = {
      {"same serial, other kind", deviceCatalogueRule("watch", "Polar", "Vantage", "A1"), polarA.id},
      {"unknown serial falls back to kind", deviceCatalogueRule("unknown", "Polar", "Unknown Polar Device", "B2"),
       polarA.id},
      {"empty serial looks by kind", deviceCatalogueRule("ring", "Oura", "Oura Ring", ""), oura.id},
  };
  for (const auto& c : cases) {
    const auto found = findOrCreateDevice(db(), c.rule);
    EXPECT_FALSE(found.created) << c.name;
    EXPECT_EQ(found.id, c.expectedId) << c.name;
  }
  // Apple Health ignores the serial: a known serial of another kind does not match.
  const auto apple = findOrCreateDevice(db(), deviceCatalogueRule("watch", "Apple Health", "Apple Watch", "A1"));
  EXPECT_TRUE(apple.created);
  EXPECT_EQ(listDevices(db()).size(), 3u);
}

TEST_F(DatabaseTest, PlaceholderIsNeverMatched) {
  // The placeholder's own values: a lookup for them still creates a real row.
  const auto found = findOrCreateDevice(
      db(), sessionWriterDeviceRule("kestrun:no-device", "kestrun:no-device", "kestrun:no-device", std::nullopt));
  EXPECT_TRUE(found.created);
  EXPECT_NE(found.id, kPlaceholderDeviceId);
  EXPECT_TRUE(devicesByIds(db(), {kPlaceholderDeviceId}).empty());
}

TEST_F(DatabaseTest, ConcurrentFindOrCreateYieldsOneRow) {
  db().ensureOpen();
  std::vector<std::unique_ptr<KestrunDatabase>> others;
  for (int i = 0; i < 3; ++i) others.push_back(std::make_unique<KestrunDatabase>(folder(), 1));
  std::vector<std::thread> threads;
  std::vector<int64_t> ids(16);
  std::atomic<int> created = 0;
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] {
      KestrunDatabase& target = i % 4 == 0 ? db() : *others[static_cast<size_t>(i % 3)];
      const auto found = findOrCreateDevice(target, deviceCatalogueRule("watch", "Coros", "Pace 3", "C-1"));
      ids[static_cast<size_t>(i)] = found.id;
      if (found.created) ++created;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(created, 1);
  for (auto id : ids) EXPECT_EQ(id, ids.front());
  EXPECT_EQ(listDevices(db()).size(), 1u);
  for (auto& o : others) o->close();
}

}  // namespace
}  // namespace kestrun
