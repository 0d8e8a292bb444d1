#include "core/features/tags/sql_tag_repository.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/database/database_fixture.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

DateTime day(int d) { return DateTime::local(2024, 3, d); }

class TagStoreTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    repo = std::make_unique<SqlTagRepository>(db());
  }
  void kind(const std::string& id, const std::string& code, std::optional<std::string> name = std::nullopt) {
    repo->insertAbstractTag({id, code, std::move(name), "kestrun", "#FF0000"});
  }
  void instance(const std::string& id, const std::string& kindId, int d, std::optional<std::string> session = {}) {
    Tag t;
    t.id = id;
    t.abstractTagId = kindId;
    t.startTime = day(d).add(std::chrono::hours(9));
    t.endTime = day(d).add(std::chrono::hours(10));
    t.startDay = day(d);
    t.endDay = day(d);
    t.sessionId = std::move(session);
    t.integration = "kestrun";
    repo->insertTag(t);
  }
  std::unique_ptr<SqlTagRepository> repo;
};

TEST_F(TagStoreTest, RangeAndSessionQueries) {
  kind("k1", "race", "Race");
  instance("t1", "k1", 5, "s-1");
  instance("t2", "k1", 6);
  instance("orphan", "missing-kind", 5, "s-1");
  const auto sameDay = repo->getTagsForRange(day(5), day(5));
  ASSERT_EQ(sameDay.size(), 1u);
  EXPECT_EQ(sameDay[0].tag.id, "t1");
  EXPECT_EQ(repo->getTagsForRange(day(5), day(6)).size(), 2u);

  const auto forSession = repo->getTagsForSessions({"s-1", "s-2"});
  ASSERT_EQ(forSession.size(), 1u);
  EXPECT_EQ(forSession[0].customName, "Race");
  EXPECT_EQ(forSession[0].abstractTagId, "k1");
  EXPECT_TRUE(repo->getTagsForSessions({"s-2"}).empty());

  EXPECT_EQ(repo->getTrainingSessionIdsByTags({"t1", "t2"}),
            (std::map<std::string, std::vector<std::string>>{{"t1", {"s-1"}}}));
}

TEST_F(TagStoreTest, InsertTagTwiceKeepsTheSecondValues) {
  kind("k1", "race");
  instance("t1", "k1", 5);
  instance("t1", "k1", 7);
  const auto all = repo->getAllTypedTags();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].tag.startDay, day(7));
}

TEST_F(TagStoreTest, SuggestionsUseDisplayNamesSortedByCodeUnits) {
  kind("a", "x", "race");
  kind("b", "y", "Race");
  kind("c", "tempo");
  kind("d", "skipped", "");
  kind("e", "z", "race");
  EXPECT_EQ(repo->getTagNameSuggestions(), (std::vector<std::string>{"Race", "race", "tempo"}));
}

TEST_F(TagStoreTest, FindByNameTrimsAndIgnoresCase) {
  kind("a", "x", "RUN");
  kind("b", "tempo");
  kind("c", "y", " lead");
  EXPECT_EQ(repo->findAbstractTagByName(" Run ")->id, "a");
  EXPECT_EQ(repo->findAbstractTagByName("TEMPO")->id, "b");
  EXPECT_FALSE(repo->findAbstractTagByName("lead"));
}

TEST_F(TagStoreTest, GetOrCreateByName) {
  const auto ids = getOrCreateAbstractTagIdsByName(db(), {"  Hill Repeats ", "", "hill repeats"});
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
  const auto kinds = repo->getAbstractTags();
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0].tagTypeCode, "hill_repeats");
  EXPECT_EQ(kinds[0].customName, "Hill Repeats");
  EXPECT_EQ(kinds[0].color, "#808080");

  kind("t", "Tempo");
  EXPECT_EQ(getOrCreateAbstractTagIdsByName(db(), {"tempo"}), std::vector<std::string>{"t"});
  kind("r1", "race", "Race");
  kind("r2", "x", "race");
  EXPECT_THROW(getOrCreateAbstractTagIdsByName(db(), {"RACE"}), StateError);
}

TEST_F(TagStoreTest, DeletingAKindRemovesItsLinksAndInstances) {
  kind("k1", "race");
  instance("t1", "k1", 5);
  setTemplateTags(db(), "tpl", {"k1"});
  ASSERT_EQ(getTemplateTagsWithAbstractTag(db(), "tpl").size(), 1u);
  EXPECT_EQ(getTemplateTagsWithAbstractTag(db(), "tpl")[0].templateTag.id, "tpl_k1");
  repo->deleteAbstractTag("k1");
  EXPECT_TRUE(getTemplateTagsWithAbstractTag(db(), "tpl").empty());
  EXPECT_TRUE(repo->getAllTypedTags().empty());
  EXPECT_TRUE(repo->getAbstractTags().empty());
  setTemplateTags(db(), "tpl", {});
  EXPECT_TRUE(getTemplateTagsWithAbstractTag(db(), "tpl").empty());

  kind("k2", "tempo");
  instance("t2", "k2", 5);
  deleteTag(db(), "t2");
  deleteTag(db(), "t2");
  EXPECT_TRUE(repo->getAllTypedTags().empty());
}

TEST_F(TagStoreTest, LiveQueriesEmitNowAndAfterChanges) {
  std::vector<size_t> sizes;
  auto watch = repo->watchTagsForSession("s-1", [&](std::vector<TagModel> tags) { sizes.push_back(tags.size()); });
  kind("k1", "race");
  instance("t1", "k1", 5, "s-1");
  repo->deleteAbstractTag("k1");
  EXPECT_EQ(sizes, (std::vector<size_t>{0, 0, 1, 0}));
  watch.reset();
  kind("k2", "tempo");
  EXPECT_EQ(sizes.size(), 4u);

  std::vector<size_t> kinds;
  auto catalogue = repo->watchAbstractTags([&](std::vector<AbstractTag> rows) { kinds.push_back(rows.size()); });
  kind("k3", "hill");
  EXPECT_EQ(kinds, (std::vector<size_t>{1, 2}));
}

TEST(TagModel, EqualityMapsAndSessionRows) {
  TagModel a;
  a.integration = "kestrun";
  a.id = "t1";
  a.tagTypeCode = "race";
  a.color = "#FF0000";
  a.sessionId = "s-1";
  a.abstractTagId = "k1";
  TagModel b = a;
  b.sessionId = "s-2";
  b.abstractTagId = "k2";
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hashCode(), b.hashCode());
  b.comment = "Fast";
  TagModel c = a;
  c.comment = "fast";
  EXPECT_NE(b, c);

  const Json m = a.toMap();
  EXPECT_EQ(m.size(), 12u);
  EXPECT_EQ(m.begin().key(), "integration");
  EXPECT_TRUE(m["start_time"].is_number_integer());
  EXPECT_EQ(a.toMapDomainPrefixed()["domainType"], "tag");
  EXPECT_EQ(a.toMapDomainPrefixed()["tag.session_id"], "s-1");

  AbstractTagModel k1{"k1", "race", "Race", "kestrun", "#F00"};
  AbstractTagModel k2 = k1;
  k2.customName = "Other";
  EXPECT_EQ(k1, k2);
  EXPECT_EQ(k1.hashCode(), k2.hashCode());
  EXPECT_EQ(k1.toString(), "AbstractTagModel(id: k1, tagTypeCode: race, integration: kestrun, color: #F00)");

  setClock(std::make_shared<FakeClock>(DateTime::local(2030, 1, 1)));
  const auto tags = tagModelsFromSessionDataRow(
      Json::parse(R"({"_tagObjects":[{"id":"x","startDay":1700000000000,"endDay":"2024-03-05T00:00:00.000"}]})"));
  setClock(nullptr);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].color, "0xFF000000");
  EXPECT_EQ(tags[0].tagTypeCode, "");
  EXPECT_FALSE(tags[0].customName);
  EXPECT_EQ(tags[0].startDay, DateTime::local(2030, 1, 1));
  EXPECT_EQ(tags[0].endDay, DateTime::local(2024, 3, 5));
  EXPECT_TRUE(tagModelsFromSessionDataRow(Json::object()).empty());

  struct ColorCase {
    const char* text;
    Argb argb;
  };
  for (const ColorCase& c : {ColorCase{"#FF0000", 0xFFFF0000}, ColorCase{"#80FF0000", 0x80FF0000},
                             ColorCase{"0xFF000000", 0xFF000000}, ColorCase{"", 0xFF9E9E9E},
                             ColorCase{"blue", 0xFF9E9E9E}}) {
    TagModel t;
    t.color = c.text;
    EXPECT_EQ(t.colorAsColor(), c.argb) << c.text;
  }
  EXPECT_THROW(tagModelsFromSessionDataRow(Json::parse(R"({"_tagObjects":[{"id":5}]})")), FormatError);
}

}  // namespace
}  // namespace kestrun
