// Zone revisions: intensity by position, snapshots, the open-revision rule, cloning and resolving.
#include "core/features/training/analytics/zone_revision.h"

#include <gtest/gtest.h>

#include <map>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun::analytics {
namespace {

// Keeps revisions in memory and records the writes.
class MemoryZoneRevisionRepository : public ZoneRevisionRepository {
 public:
  std::optional<ZoneRevision> getRevision(const std::string& id) override {
    auto it = rows.find(id);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  std::vector<ZoneRevision> getRevisions(SportType sport, ZoneType zoneType) override {
    std::vector<ZoneRevision> out;
    for (const auto& [id, r] : rows) {
      if (r.sport == sport && r.zoneType == zoneType) {
        ZoneRevision bare = r;
        bare.definitions.clear();
        bare.capacities.clear();
        out.push_back(bare);
      }
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.startDate < b.startDate; });
    return out;
  }
  void saveRevision(const ZoneRevision& revision) override {
    rows[revision.id] = revision;
    writes.push_back("save " + revision.id);
  }
  void setEndDate(const std::string& id, const DateTime& endDate) override {
    if (auto it = rows.find(id); it != rows.end()) it->second.endDate = endDate;
    writes.push_back("end " + id);
  }
  void deleteRevision(const std::string& id) override { rows.erase(id); }

  std::map<std::string, ZoneRevision> rows;
  std::vector<std::string> writes;
};

TEST(ZoneRevisions, IntensityFollowsThePositionInTheList) {
  using L = IntensityLevel;
  const std::vector<std::pair<size_t, std::vector<L>>> cases{
      {5, {L::low, L::moderate, L::moderate, L::high, L::max}},
      {7, {L::low, L::low, L::moderate, L::moderate, L::high, L::high, L::max}},
      {3, {L::low, L::moderate, L::max}},
      {1, {L::max}},
      {8, {L::low, L::low, L::moderate, L::moderate, L::moderate, L::high, L::high, L::max}},
  };
  for (const auto& [count, expected] : cases) {
    std::vector<L> levels;
    for (size_t i = 0; i < count; ++i) levels.push_back(intensityLevelForPosition(i, count));
    EXPECT_EQ(levels, expected) << count;
  }
}

ZoneSettingsSnapshotSource settings() {
  ZoneSettingsSnapshotSource s;
  s.heartRateZones = {{"Zone 1", 0, 117}, {"Zone 2", 118, 135}, {"Zone 3", 136, 153}, {"Zone 4", 154, 171}, {"Zone 5", 172, 180}};
  s.powerZones = {{"Recovery", 0, 55}, {"Endurance", 56, 75}};
  s.paceZones = {{"Easy", 330, 400}};
  s.maxHeartRate = 180;
  s.ftp = 250;
  return s;
}

TEST(ZoneRevisions, SnapshotCarriesTheZonesAndTheThresholdOfItsType) {
  MemoryZoneRevisionRepository repo;
  const FakeClock clock(DateTime::local(2025, 3, 1, 9));
  ZoneRevisionService service(repo, &clock);
  const DateTime start = DateTime::local(2025, 3, 1);

  const ZoneRevision hr = service.snapshotFromAthleteSettings("r1", "Spring", settings(), SportType::running, start, ZoneType::heartRate);
  ASSERT_EQ(hr.definitions.size(), 5u);
  EXPECT_EQ(hr.definitions[4].zoneIndex, 5);
  EXPECT_EQ(hr.definitions[4].intensityLevel, IntensityLevel::max);
  EXPECT_FALSE(hr.definitions[0].color);
  ASSERT_EQ(hr.capacities.size(), 1u);
  EXPECT_EQ(hr.capacities[0].capacityType, CapacityType::hrMax);
  EXPECT_EQ(hr.capacities[0].value, 180);
  EXPECT_EQ(hr.capacities[0].effectiveDate, start);
  EXPECT_EQ(hr.createdAt, clock.now());
  EXPECT_FALSE(hr.endDate);
  EXPECT_FALSE(hr.isDefault);

  const ZoneRevision pace = service.snapshotFromAthleteSettings("r2", "P", settings(), SportType::running, start, ZoneType::pace);
  EXPECT_EQ(pace.definitions.size(), 1u);
  EXPECT_TRUE(pace.capacities.empty());  // no threshold pace in the settings
  const ZoneRevision cadence = service.snapshotFromAthleteSettings("r3", "C", settings(), SportType::running, start, ZoneType::cadence);
  EXPECT_TRUE(cadence.definitions.empty() && cadence.capacities.empty());
  EXPECT_TRUE(repo.writes.empty());
}

TEST(ZoneRevisions, CreatingClosesEveryOtherOpenRevisionOfTheTimeline) {
  MemoryZoneRevisionRepository repo;
  ZoneRevisionService service(repo);
  ZoneRevision later;
  later.id = "later";
  later.startDate = DateTime::local(2025, 6, 1);
  ZoneRevision closed = later;
  closed.id = "closed";
  closed.startDate = DateTime::local(2024, 1, 1);
  closed.endDate = DateTime::local(2024, 6, 1);
  ZoneRevision otherTimeline = later;
  otherTimeline.id = "power";
  otherTimeline.zoneType = ZoneType::power;
  for (const auto& r : {later, closed, otherTimeline}) repo.rows[r.id] = r;

  ZoneRevision created;
  created.id = "new";
  created.startDate = DateTime::local(2025, 1, 1);
  service.createRevision(created);
  EXPECT_EQ(repo.writes, (std::vector<std::string>{"end later", "save new"}));
  EXPECT_EQ(repo.rows["later"].endDate, DateTime::local(2025, 1, 1));  // ends before it starts, as made
  EXPECT_EQ(repo.rows["closed"].endDate, DateTime::local(2024, 6, 1));
  EXPECT_FALSE(repo.rows["power"].endDate);

  repo.writes.clear();
  service.createRevision(repo.rows["new"]);  // re-storing itself does not close it
  EXPECT_EQ(repo.writes, (std::vector<std::string>{"save new"}));
}

TEST(ZoneRevisions, CloneCopiesZonesAndMovesCapacitiesToTheNewStart) {
  MemoryZoneRevisionRepository repo;
  ZoneRevisionService service(repo);
  ZoneRevision source;
  source.id = "src";
  source.sport = SportType::cycling;
  source.zoneType = ZoneType::power;
  source.startDate = DateTime::local(2024, 1, 1);
  source.definitions = {{"d1", 1, "Z1", IntensityLevel::low, 0, 55, 0xFF112233}};
  source.capacities = {{"c1", CapacityType::ftp, 260, DateTime::local(2024, 1, 1)}};
  repo.rows["src"] = source;

  const ZoneRevision clone = service.cloneRevision("src", "Copy", "dst", DateTime::local(2025, 2, 1));
  EXPECT_EQ(clone.sport, SportType::cycling);
  EXPECT_FALSE(clone.definitions[0].id);
  EXPECT_EQ(clone.definitions[0].color, 0xFF112233u);
  EXPECT_EQ(clone.definitions[0].upperBound, 55);
  EXPECT_FALSE(clone.capacities[0].id);
  EXPECT_EQ(clone.capacities[0].effectiveDate, DateTime::local(2025, 2, 1));
  EXPECT_EQ(repo.rows["src"].endDate, DateTime::local(2025, 2, 1));
  EXPECT_TRUE(repo.rows.count("dst"));

  try {
    service.cloneRevision("missing", "x", "y", DateTime::local(2025, 1, 1));
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Zone revision \"missing\" not found");
  }
}

TEST(ZoneRevisions, ResolverGivesZonesOfTheRevisionsOwnTypeOnly) {
  ZoneRevision power;
  power.zoneType = ZoneType::power;
  power.definitions = {{std::nullopt, 1, "Z1", IntensityLevel::low, 0, 55.5, std::nullopt}};
  power.capacities = {{std::nullopt, CapacityType::hrMax, 190, {}}, {std::nullopt, CapacityType::ftp, 249.5, {}}};
  EXPECT_EQ(ZoneResolver::ftpFrom(power, 200), 250);
  EXPECT_EQ(ZoneResolver::ftpFrom(ZoneRevision{}, 200), 200);
  EXPECT_EQ(ZoneResolver::powerZonesFrom(power), (std::vector<PowerZone>{{"Z1", 0, 55.5, 0xFFFF9800}}));
  EXPECT_TRUE(ZoneResolver::heartRateZonesFrom(power).empty());

  ZoneRevision hr;
  hr.zoneType = ZoneType::heartRate;
  hr.definitions = {{std::nullopt, 1, "Z2", IntensityLevel::low, 120.5, 139.4, std::nullopt}};
  EXPECT_EQ(ZoneResolver::heartRateZonesFrom(hr), (std::vector<HeartRateZone>{{"Z2", 121, 139, 0xFFF44336}}));
  EXPECT_TRUE(ZoneResolver::paceZonesFrom(hr).empty());
}

TEST(ZoneRevisions, EqualityIgnoresCreationTimeAndStoredIndexesAreChecked) {
  ZoneRevision a;
  a.id = "x";
  ZoneRevision b = a;
  b.createdAt = DateTime::local(2030, 1, 1);
  EXPECT_EQ(a, b);
  b.definitions.push_back({});
  EXPECT_NE(a, b);
  EXPECT_EQ(enumFromIndex<CapacityType>(2), CapacityType::ftpa);
  EXPECT_THROW(enumFromIndex<SportType>(4), FormatError);
}

}  // namespace
}  // namespace kestrun::analytics
