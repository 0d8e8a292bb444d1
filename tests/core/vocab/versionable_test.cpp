#include "core/common/versionable.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrun {
namespace {

using R = MissingVersionResolution;

struct Item : Versionable {
  std::string id;
  std::string label;
  std::optional<DateTime> modified;
  bool operator==(const Item& o) const { return id == o.id && label == o.label; }
};

Item item(std::string id, std::string label, std::optional<int> updatedDay = {}, std::optional<int> createdDay = {},
          std::optional<std::string> fileVersion = {}) {
  Item i;
  i.id = std::move(id);
  i.label = std::move(label);
  if (updatedDay) i.updatedAt = DateTime::utc(2024, 1, *updatedDay);
  if (createdDay) i.createdAt = DateTime::utc(2024, 1, *createdDay);
  i.fileVersion = std::move(fileVersion);
  return i;
}

const char* pick(const Item& local, const Item& cloud, R resolution = R::preferLocal,
                 const SecondaryTimestamp<Item>& secondary = {}) {
  return &selectNewestVersionedItem<Item>(local, cloud, secondary, resolution) == &local ? "local" : "cloud";
}

TEST(VersionableTest, NewestWinsWithTheLocalCopyWinningTies) {
  struct Case {
    const char* what;
    Item local, cloud;
    R resolution;
    const char* winner;
  } cases[] = {
      {"equal updatedAt", item("a", "L", 5, 1, "v"), item("a", "C", 5, 9, "v"), R::preferCloud, "local"},
      {"cloud updated later", item("a", "L", 5), item("a", "C", 6), R::preferLocal, "cloud"},
      {"local updated later", item("a", "L", 7), item("a", "C", 6), R::preferCloud, "local"},
      {"one-sided updatedAt falls to createdAt", item("a", "L", {}, 5), item("a", "C", 9, 4), R::preferLocal, "local"},
      {"createdAt decides", item("a", "L", {}, 4), item("a", "C", {}, 5), R::preferLocal, "cloud"},
  };
  for (const auto& c : cases) EXPECT_STREQ(pick(c.local, c.cloud, c.resolution), c.winner) << c.what;
}

TEST(VersionableTest, MissingVersionResolutionTable) {
  struct Case {
    bool localVersioned, cloudVersioned;
    R resolution;
    const char* winner;
  } cases[] = {
      {true, true, R::preferLocal, "local"},
      {true, true, R::preferVersioned, "local"},
      {true, true, R::preferCloud, "cloud"},
      {true, true, R::preferCloudWhenBothVersioned, "cloud"},
      {false, false, R::preferLocal, "local"},
      {false, false, R::preferVersioned, "local"},
      {false, false, R::preferCloudWhenBothVersioned, "local"},
      {false, false, R::preferCloud, "cloud"},
      {false, true, R::preferVersioned, "cloud"},
      {false, true, R::preferCloudWhenBothVersioned, "cloud"},
      {true, false, R::preferVersioned, "local"},
      {true, false, R::preferCloudWhenBothVersioned, "local"},
  };
  for (const auto& c : cases) {
    const auto local = item("a", "L", {}, {}, c.localVersioned ? std::optional<std::string>("1") : std::nullopt);
    const auto cloud = item("a", "C", {}, {}, c.cloudVersioned ? std::optional<std::string>("1") : std::nullopt);
    EXPECT_STREQ(pick(local, cloud, c.resolution), c.winner)
        << c.localVersioned << c.cloudVersioned << " " << toName(c.resolution);
  }
}

TEST(VersionableTest, SecondaryTimestampDecidesOnlyWhenBothSidesHaveOne) {
  SecondaryTimestamp<Item> modified = [](const Item& i) { return i.modified; };
  auto local = item("a", "L", {}, 5), cloud = item("a", "C", {}, 4);
  local.modified = DateTime::utc(2024, 2, 1);
  cloud.modified = DateTime::utc(2024, 2, 2);
  EXPECT_STREQ(pick(local, cloud, R::preferLocal, modified), "cloud");
  cloud.modified.reset();  // ignored: the creation times decide
  EXPECT_STREQ(pick(local, cloud, R::preferLocal, modified), "local");
}

TEST(VersionableTest, MergeByKey) {
  auto key = [](const Item& i) { return i.id; };
  const auto A = item("a", "A"), B = item("b", "B", 1), B2 = item("b", "B'", 2), C = item("c", "C"),
             D = item("d", "D");
  EXPECT_EQ(mergeVersionedCollectionsByKey<Item>({A, B}, {C, B2, D}, key), (std::vector<Item>{A, B2, C, D}));
  EXPECT_EQ(mergeVersionedCollectionsByKey<Item>({}, {C, D}, key), (std::vector<Item>{C, D}));
  EXPECT_EQ(mergeVersionedCollectionsByKey<Item>({A, B}, {}, key), (std::vector<Item>{A, B}));
  // Only the first cloud item of a local key takes part; cloud-only duplicates are all kept.
  const auto B3 = item("b", "B''", 9);
  EXPECT_EQ(mergeVersionedCollectionsByKey<Item>({B}, {B2, B3, C, C}, key), (std::vector<Item>{B2, C, C}));
  // Two local items with one key are each merged against the same cloud item.
  EXPECT_EQ(mergeVersionedCollectionsByKey<Item>({B, B}, {B2}, key), (std::vector<Item>{B2, B2}));
}

TEST(VersionableTest, MergeOfSharedRecordsKeepsTheSameObjects) {
  auto a = std::make_shared<Item>(item("a", "A", 1));
  auto newer = std::make_shared<Item>(item("a", "A2", 2));
  auto key = [](const std::shared_ptr<Item>& i) { return i->id; };
  using P = std::shared_ptr<Item>;
  EXPECT_EQ(mergeVersionedCollectionsByKey<P>({a}, {newer}, key).front(), newer);
  EXPECT_EQ(mergeVersionedCollectionsByKey<P>({a}, {a}, key).front(), a);
}

TEST(VersionableTest, LocalNewerThanCloud) {
  EXPECT_TRUE(isLocalVersionNewerThanCloud(item("a", "", 2), item("a", "", 1)));
  EXPECT_FALSE(isLocalVersionNewerThanCloud(item("a", "", 1), item("a", "", 1)));
  EXPECT_TRUE(isLocalVersionNewerThanCloud(item("a", "", {}, 3), item("a", "", 9, 2)));
  EXPECT_FALSE(isLocalVersionNewerThanCloud(item("a", "", 1), item("a", "", {})));
}

TEST(VersionableTest, MapForm) {
  EXPECT_EQ(Versionable{}.versionToMap(), Json::object());
  Versionable v{"3", DateTime::local(2024, 1, 2, 3, 4, 5), DateTime::utc(2024, 1, 1, 0, 0, 0, 0, 7)};
  EXPECT_EQ(v.versionToMap().dump(),
            R"({"fileVersion":"3","updatedAt":"2024-01-02T03:04:05.000","createdAt":"2024-01-01T00:00:00.000007Z"})");
  EXPECT_EQ(Versionable::parseVersion(v.versionToMap()), v);
  EXPECT_EQ(Versionable::parseVersion(Json::object()), Versionable{});
  EXPECT_THROW(Versionable::parseVersion(test::json(R"({"updatedAt":"yesterday"})")), FormatError);
  EXPECT_THROW(Versionable::parseVersion(test::json(R"({"updatedAt":5})")), TypeError);
  EXPECT_THROW(Versionable::parseVersion(test::json(R"({"fileVersion":2})")), TypeError);
}

}  // namespace
}  // namespace kestrun
