#include <gtest/gtest.h>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/data/database/generated/training_tables.h"
#include "core/data/domain_type.h"
#include "core/database/database_fixture.h"
#include "core/kernel/clock.h"

namespace kestrun {
namespace {

TEST(DomainType, NamesAndTextForms) {
  EXPECT_EQ(domainTypeName(DomainType::sensing), "sensing");
  EXPECT_EQ(toString(DomainType::body), "DomainType.body");
  EXPECT_EQ(domainTypeFromTextForm("DomainType.body"), DomainType::body);
  EXPECT_EQ(domainTypeFromTextForm("body"), DomainType::training);
  EXPECT_EQ(domainTypeFromTextForm("DomainType.unknown"), DomainType::training);
  EXPECT_EQ(domainTypeFromName("sleep"), DomainType::sleep);
  EXPECT_FALSE(domainTypeFromName("custom"));
}

class IntegrationsTest : public testing::DatabaseTest {
 protected:
  void session(const std::string& id, const std::string& integration) {
    TrainingSessionEntity s;
    s.id = id;
    s.type = "running";
    s.integration = integration;
    s.deviceId = kPlaceholderDeviceId;
    TableRef<TrainingSessionsTable>(db()).insertRecord(s);
  }
  void TearDown() override {
    resetIntegrationsCacheForTesting();
    setClock(nullptr);
    DatabaseTest::TearDown();
  }
};

TEST_F(IntegrationsTest, ProbeReportsKeysInFixedOrder) {
  EXPECT_TRUE(getIntegrationsBasedOnDbData(db()).empty());
  session("a", "kestrun");
  EXPECT_TRUE(getIntegrationsBasedOnDbData(db()).empty());
  session("b", "intervals");
  EXPECT_EQ(getIntegrationsBasedOnDbData(db()), std::vector<std::string>{"intervals"});
  session("c", "apple_health");
  session("d", "garmin");
  EXPECT_EQ(getIntegrationsBasedOnDbData(db()), (std::vector<std::string>{"garmin", "intervals", "apple_health"}));
}

TEST_F(IntegrationsTest, CachedFormFetchesAtMostEveryThirtySeconds) {
  auto fake = std::make_shared<FakeClock>(DateTime::local(2024, 3, 15, 10));
  setClock(fake);
  resetIntegrationsCacheForTesting();
  EXPECT_TRUE(cachedGetIntegrationsBasedOnDbData(db()).empty());
  session("a", "garmin");
  fake->advance(std::chrono::seconds(10));
  EXPECT_TRUE(cachedGetIntegrationsBasedOnDbData(db()).empty());
  fake->advance(std::chrono::seconds(21));
  EXPECT_EQ(cachedGetIntegrationsBasedOnDbData(db()), std::vector<std::string>{"garmin"});
}

}  // namespace
}  // namespace kestrun
