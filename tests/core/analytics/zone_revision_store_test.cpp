// Zone revisions in the relational store: round trips, row ids, timelines and the delete that clears
// session references.
#include "core/features/training/analytics/stores/sql_zone_revision_repository.h"

#include <gtest/gtest.h>

#include "analytics_store_fixture.h"

namespace kestrun::analytics {
namespace {

class ZoneRevisionStore : public test::AnalyticsStoreTest {
 protected:
  ZoneRevision revision(const std::string& id, DateTime start) {
    ZoneRevision r;
    r.id = id;
    r.name = "Rev " + id;
    r.sport = SportType::cycling;
    r.zoneType = ZoneType::power;
    r.startDate = start;
    r.createdAt = DateTime::local(2025, 1, 1, 9);
    r.definitions = {{std::nullopt, 2, "Tempo", IntensityLevel::moderate, 76, 90, std::nullopt},
                     {std::nullopt, 1, "Easy", IntensityLevel::low, 0, 75, 0xFF4CAF50}};
    r.capacities = {{std::nullopt, CapacityType::ftp, 260, start}};
    return r;
  }
  std::shared_ptr<test::CountingUuids> uuids_ = std::make_shared<test::CountingUuids>();
};

TEST_F(ZoneRevisionStore, SavedRevisionReadsBackWithOrderedChildrenAndAssignedIds) {
  int writes = 0;
  SqlZoneRevisionRepository repo(*db_, uuids_, [&] { ++writes; });
  repo.saveRevision(revision("a", DateTime::local(2025, 1, 1)));
  const auto read = repo.getRevision("a");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->definitions.size(), 2u);
  EXPECT_EQ(read->definitions[0].name, "Easy");
  EXPECT_EQ(read->definitions[0].color, 0xFF4CAF50u);
  EXPECT_FALSE(read->definitions[1].color);  // no colour stays no colour
  EXPECT_EQ(read->definitions[1].id, "id-1");
  EXPECT_EQ(read->capacities[0].capacityType, CapacityType::ftp);
  EXPECT_EQ(read->sport, SportType::cycling);
  EXPECT_FALSE(read->endDate);
  EXPECT_EQ(writes, 1);

  // Saving what was read keeps the row ids; saving objects without ids makes new ones.
  repo.saveRevision(*read);
  EXPECT_EQ(repo.getRevision("a")->definitions[1].id, "id-1");
  repo.saveRevision(revision("a", DateTime::local(2025, 1, 1)));
  EXPECT_NE(repo.getRevision("a")->definitions[1].id, "id-1");
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM zone_definitions"), 2);
  EXPECT_FALSE(repo.getRevision("missing"));
}

TEST_F(ZoneRevisionStore, TimelineListsRevisionsWithoutTheirZones) {
  SqlZoneRevisionRepository repo(*db_, uuids_);
  repo.saveRevision(revision("late", DateTime::local(2025, 6, 1)));
  repo.saveRevision(revision("early", DateTime::local(2025, 1, 1)));
  ZoneRevision hr = revision("hr", DateTime::local(2025, 1, 1));
  hr.zoneType = ZoneType::heartRate;
  repo.saveRevision(hr);
  const auto timeline = repo.getRevisions(SportType::cycling, ZoneType::power);
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_EQ(timeline[0].id, "early");
  EXPECT_TRUE(timeline[0].definitions.empty() && timeline[0].capacities.empty());
  repo.setEndDate("early", DateTime::local(2025, 6, 1));
  EXPECT_EQ(repo.getRevision("early")->endDate, DateTime::local(2025, 6, 1));
}

TEST_F(ZoneRevisionStore, DeleteClearsSessionReferencesAndLeavesNeighbours) {
  int writes = 0;
  SqlZoneRevisionRepository repo(*db_, uuids_, [&] { ++writes; });
  repo.saveRevision(revision("a", DateTime::local(2025, 1, 1)));
  repo.saveRevision(revision("b", DateTime::local(2025, 6, 1)));
  addSession({"s1"});
  db_->execute("UPDATE training_sessions SET zone_revision_id = 'a' WHERE id = 's1'");
  repo.deleteRevision("a");
  EXPECT_FALSE(repo.getRevision("a"));
  EXPECT_TRUE(repo.getRevision("b"));
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM training_sessions WHERE id = 's1' AND zone_revision_id IS NULL"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM capacity_revisions"), 1);
  repo.deleteRevision("nothing");
  EXPECT_EQ(writes, 4);
}

TEST_F(ZoneRevisionStore, AFailingSaveRollsBackAndDoesNotSignal) {
  int writes = 0;
  SqlZoneRevisionRepository repo(*db_, uuids_, [&] { ++writes; });
  ZoneRevision a = revision("a", DateTime::local(2025, 1, 1));
  a.definitions[0].id = "shared";
  repo.saveRevision(a);
  ZoneRevision b = revision("b", DateTime::local(2025, 6, 1));
  b.definitions[0].id = "shared";  // belongs to revision a
  EXPECT_ANY_THROW(repo.saveRevision(b));
  EXPECT_FALSE(repo.getRevision("b"));
  EXPECT_EQ(writes, 1);
}

TEST_F(ZoneRevisionStore, ServiceClosesTheOpenRevisionThroughTheStore) {
  SqlZoneRevisionRepository repo(*db_, uuids_);
  ZoneRevisionService service(repo);
  repo.saveRevision(revision("a", DateTime::local(2025, 1, 1)));
  const ZoneRevision clone = service.cloneRevision("a", "Summer", "b", DateTime::local(2025, 6, 1));
  EXPECT_EQ(repo.getRevision("a")->endDate, DateTime::local(2025, 6, 1));
  const auto stored = repo.getRevision("b");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->definitions.size(), 2u);
  EXPECT_EQ(stored->capacities[0].effectiveDate, DateTime::local(2025, 6, 1));
}

}  // namespace
}  // namespace kestrun::analytics
