// The catalogue and template use cases, removeTag and the dialog logic that writes through them, on a real
// store; failures from a repository whose writes throw.
#include <gtest/gtest.h>

#include <atomic>

#include "core/common/uuid.h"
#include "core/database/database_fixture.h"
#include "core/features/tags/similar_sessions_tagging.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_assignment.h"
#include "core/features/tags/tag_kind_form.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/kernel/service_container.h"
#include "core/ui_rules/value_formatters.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

class CountingUuids : public UuidGenerator {
 public:
  std::string v4() const override { return "id-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

// A store whose writes fail from the n-th instance on (1-based), or whose catalogue writes fail.
class FlakyTagRepository : public SqlTagRepository {
 public:
  using SqlTagRepository::SqlTagRepository;
  int failInsertFrom = 0;
  bool failCatalogue = false;
  int inserts = 0;
  void insertTag(const Tag& tag) override {
    if (failInsertFrom > 0 && ++inserts >= failInsertFrom) throw std::runtime_error("disk full");
    SqlTagRepository::insertTag(tag);
  }
  void insertAbstractTag(const AbstractTag& row) override {
    if (failCatalogue) throw std::runtime_error("read-only");
    SqlTagRepository::insertAbstractTag(row);
  }
  void updateAbstractTag(const std::string& id, const AbstractTag& row) override {
    if (failCatalogue) throw std::runtime_error("read-only");
    SqlTagRepository::updateAbstractTag(id, row);
  }
  void deleteAbstractTag(const std::string& id) override {
    if (failCatalogue) throw std::runtime_error("read-only");
    SqlTagRepository::deleteAbstractTag(id);
  }
};

class TagUseCaseTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    repo = std::make_shared<FlakyTagRepository>(db());
    shared = std::shared_ptr<KestrunDatabase>(std::shared_ptr<void>(), &db());
    save = std::make_unique<SaveAbstractTagUseCase>(repo);
    update = std::make_unique<UpdateAbstractTagUseCase>(repo);
  }
  void TearDown() override {
    ServiceContainer::instance().remove<RemoveTagFromSessionUseCase>();
    DatabaseTest::TearDown();
  }
  int64_t count(const std::string& where) { return db().select("SELECT COUNT(*) AS c FROM " + where, {}).at(0).requireInt("c"); }
  void kind(const std::string& id, const std::string& code, std::optional<std::string> name = std::nullopt,
            const std::string& integration = "kestrun") {
    repo->SqlTagRepository::insertAbstractTag({id, code, std::move(name), integration, "#ffff0000"});
  }
  void instance(const std::string& id, const std::string& kindId, std::optional<std::string> session = {}) {
    const DateTime t = DateTime::local(2024, 3, 5, 9);
    repo->SqlTagRepository::insertTag({id, kindId, t, t, t.startOfDay(), t.startOfDay(), std::move(session), {}, "kestrun"});
  }
  TagKindFormDeps formDeps() { return {*repo, *save, *update}; }

  std::shared_ptr<FlakyTagRepository> repo;
  std::shared_ptr<KestrunDatabase> shared;
  std::unique_ptr<SaveAbstractTagUseCase> save;
  std::unique_ptr<UpdateAbstractTagUseCase> update;
  CountingUuids uuids;
};

TEST_F(TagUseCaseTest, UpdateAndDeleteAbstractTag) {
  testing::LogCapture log;
  kind("k1", "race", "Race");
  kind("k2", "easy", "Easy");
  instance("t1", "k1", "s-1");
  instance("t2", "k1");
  instance("t3", "k2", "s-1");
  addTemplateTag(db(), "tmpl-1", "k1");
  addTemplateTag(db(), "tmpl-1", "k2");

  UpdateAbstractTagUseCase updateUseCase(repo);
  EXPECT_TRUE(updateUseCase.call({"k1", {"k1", "race", "Race day", "kestrun", "#ff00ff00"}}).isSuccess());
  EXPECT_EQ(repo->findAbstractTagByName("race day")->color, "#ff00ff00");
  EXPECT_TRUE(log.contains("UpdateAbstractTagUseCase: Updated abstract tag k1"));

  DeleteAbstractTagUseCase del(repo);
  EXPECT_TRUE(del.call({"k1"}).isSuccess());
  EXPECT_TRUE(log.contains("DeleteAbstractTagUseCase: Deleted abstract tag k1"));
  EXPECT_EQ(count("abstract_tags WHERE id = 'k1'"), 0);
  EXPECT_EQ(count("tags WHERE abstract_tag_id = 'k1'"), 0);
  EXPECT_EQ(count("template_tags WHERE abstract_tag_id = 'k1'"), 0);
  // The other kind keeps its instance and link.
  EXPECT_EQ(count("tags"), 1);
  EXPECT_EQ(count("template_tags"), 1);

  repo->failCatalogue = true;
  const struct {
    TagResult result;
    std::string prefix;
  } failures[] = {{updateUseCase.call({"k2", {"k2", "easy", "E", "kestrun", "#ff000000"}}), "Failed to update tag: "},
                  {del.call({"k2"}), "Failed to delete tag: "}};
  for (const auto& f : failures) {
    ASSERT_TRUE(f.result.isFailure());
    EXPECT_EQ(f.result.failure().message, f.prefix + "read-only");
  }
  EXPECT_TRUE(log.contains("DeleteAbstractTagUseCase: Failed to delete abstract tag k2"));
  EXPECT_EQ(count("abstract_tags WHERE id = 'k2'"), 1);
}

TEST_F(TagUseCaseTest, TemplateAssignAndRemove) {
  testing::LogCapture log;
  kind("k1", "race");
  AssignTagToTemplateUseCase assign(shared);
  RemoveTagFromTemplateUseCase remove(shared);
  EXPECT_TRUE(assign.call({"tmpl-1", "k1"}).isSuccess());
  EXPECT_TRUE(assign.call({"tmpl-1", "k1"}).isSuccess());
  EXPECT_EQ(count("template_tags WHERE id = 'tmpl-1_k1'"), 1);
  EXPECT_TRUE(log.contains("AssignTagToTemplateUseCase: Assigned tag k1 to template tmpl-1"));

  // The link refers to the catalogue: an unknown kind is refused as a failure, not thrown.
  const TagResult unknown = assign.call({"tmpl-1", "nope"});
  ASSERT_TRUE(unknown.isFailure());
  EXPECT_EQ(unknown.failure().message.rfind("Failed to assign tag to template: ", 0), 0u);

  EXPECT_TRUE(remove.call({"tmpl-1", "k1"}).isSuccess());
  EXPECT_TRUE(remove.call({"tmpl-1", "k1"}).isSuccess());
  EXPECT_EQ(count("template_tags"), 0);
  EXPECT_TRUE(log.contains("RemoveTagFromTemplateUseCase: Removed tag k1 from template tmpl-1"));
}

TEST_F(TagUseCaseTest, RemoveTagThrowsTheFailureMessage) {
  kind("k1", "race");
  instance("t1", "k1", "s-1");
  auto& c = ServiceContainer::instance();
  c.put(std::make_shared<RemoveTagFromSessionUseCase>(repo));
  removeTag("t1");
  removeTag("missing");  // no row: no error
  EXPECT_EQ(count("tags"), 0);

  class Broken : public FlakyTagRepository {
   public:
    using FlakyTagRepository::FlakyTagRepository;
    void deleteTag(const std::string&) override { throw std::runtime_error("locked"); }
  };
  c.remove<RemoveTagFromSessionUseCase>();
  c.put(std::make_shared<RemoveTagFromSessionUseCase>(std::make_shared<Broken>(db())));
  try {
    removeTag("t1");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to remove tag: locked");
  }
}

TEST_F(TagUseCaseTest, KindFormSave) {
  kind("k-run", "run", "RUN");
  kind("oura_1", "tag_generic_alcohol", std::nullopt, "oura");
  const auto texts = TagKindFormTexts::forLanguage(false, false);
  struct Case {
    std::string name;
    std::optional<std::string> error;
  } cases[] = {{"   ", "Tag name cannot be empty"},
               {" Run ", "A tag with the name \"Run\" already exists"},
               {"tag_generic_alcohol", "A tag with the name \"tag_generic_alcohol\" already exists"},
               {"  Morning run ", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(saveTagKind(formDeps(), std::nullopt, c.name, kDefaultTagKindColor, texts), c.error) << c.name;
  const auto created = repo->findAbstractTagByName("morning run");
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, (AbstractTag{"custom_Morning run", "Morning run", "Morning run", "kestrun", "#ff2196f3"}));

  // A kind renamed since still owns "custom_Tempo": creating "Tempo" must not overwrite it.
  kind("custom_Tempo", "Tempo", "Threshold");
  EXPECT_EQ(saveTagKind(formDeps(), std::nullopt, "Tempo", 0xFF000000, texts),
            "A tag with the name \"Tempo\" already exists");
  EXPECT_EQ(repo->findAbstractTagByName("threshold")->color, "#ffff0000");

  // Editing: a kestrun kind takes the name as type code too; another integration keeps its code.
  const auto editTexts = TagKindFormTexts::forLanguage(false, true);
  EXPECT_EQ(saveTagKind(formDeps(), *repo->findAbstractTagByName("run"), "Morning run", 0xFF00FF00, editTexts),
            std::nullopt);
  const auto oura = *repo->findAbstractTagByName("tag_generic_alcohol");
  EXPECT_EQ(saveTagKind(formDeps(), oura, "Drinks", 0x80FF0000, editTexts), std::nullopt);
  std::map<std::string, AbstractTag> byId;
  for (const auto& row : repo->getAbstractTags()) byId[row.id] = row;
  EXPECT_EQ(byId["k-run"], (AbstractTag{"k-run", "Morning run", "Morning run", "kestrun", "#ff00ff00"}));
  EXPECT_EQ(byId["oura_1"], (AbstractTag{"oura_1", "tag_generic_alcohol", "Drinks", "oura", "#80ff0000"}));

  repo->failCatalogue = true;
  EXPECT_EQ(saveTagKind(formDeps(), std::nullopt, "Hills", kDefaultTagKindColor, texts),
            "Failed to create tag: Failed to save tag: read-only");
  EXPECT_EQ(saveTagKind(formDeps(), byId["k-run"], "Hills", kDefaultTagKindColor, editTexts),
            "Failed to update tag: Failed to update tag: read-only");
  EXPECT_EQ(saveTagKind(formDeps(), std::nullopt, "Mäki", kDefaultTagKindColor, TagKindFormTexts::forLanguage(true, false)),
            "Tunnisteen luo epäonnistui: Failed to save tag: read-only");
}

TEST_F(TagUseCaseTest, KindFormStartColour) {
  EXPECT_EQ(tagKindStartColor(std::nullopt), 0xFF2196F3u);
  EXPECT_EQ(tagKindStartColor(AbstractTag{"a", "a", {}, "kestrun", "#80ff0000"}), 0x80FF0000u);
  EXPECT_EQ(tagKindStartColor(AbstractTag{"a", "a", {}, "kestrun", "blue"}), 0xFF2196F3u);
  EXPECT_EQ(tagColorText(0xFF0000FF), "#ff0000ff");
  EXPECT_EQ(tagColorText(0x0000000F), "#0000000f");
}

TEST_F(TagUseCaseTest, AssignmentStopsAtTheFirstFailureAndReportsOnlyStoredTags) {
  kind("k1", "race", "Race");
  kind("k2", "hills");
  const AbstractTag race{"k1", "race", "Race", "kestrun", "#ffff0000"};
  const AbstractTag hills{"k2", "hills", std::nullopt, "kestrun", "#ffff0000"};
  AssignTagToSessionUseCase assign(repo);
  const auto texts = AssignTagTexts::forLanguage(false);
  const DateTime when = DateTime::local(2024, 5, 2, 7, 30);

  EXPECT_EQ(performTagAssignment(assign, uuids, {{}, when, {}, {}}, texts).error, "Please select a tag to assign");

  const auto ok = performTagAssignment(assign, uuids, {{race, hills}, when, "s-1", "felt strong"}, texts);
  EXPECT_FALSE(ok.error);
  ASSERT_EQ(ok.created.size(), 2u);
  EXPECT_EQ(ok.created[1].tagTypeCode, "k2");  // the kind's id
  EXPECT_EQ(ok.created[1].comment, "felt strong");
  const auto stored = repo->getAllTypedTags();
  ASSERT_EQ(stored.size(), 2u);
  for (const auto& t : stored) {
    EXPECT_EQ(t.tag.startTime, when);
    EXPECT_EQ(t.tag.endDay, when);
    EXPECT_EQ(t.tag.sessionId, "s-1");
    EXPECT_EQ(t.tag.integration, "kestrun");
  }

  repo->failInsertFrom = 2;
  const auto failed = performTagAssignment(assign, uuids, {{race, hills}, when, "s-2", {}}, texts);
  EXPECT_EQ(failed.error, "Failed to assign tag: disk full");
  ASSERT_EQ(failed.created.size(), 1u);
  EXPECT_EQ(count("tags WHERE session_id = 's-2'"), 1);

  std::vector<AbstractTag> selection;
  for (const auto& k : {race, hills, race}) toggleTagSelection(selection, k);
  EXPECT_EQ(selection, std::vector<AbstractTag>{hills});
}

TEST_F(TagUseCaseTest, BulkAssignmentCountsStoredInstances) {
  kind("k1", "race", "Race");
  kind("k2", "hills");
  kind("k3", "long");
  const auto session = [](const std::string& id, const DateTime& start) {
    return TrainingSession(id, "running", "garmin", start.startOfDay(), start, start.add(std::chrono::hours(1)),
                           std::chrono::hours(1));
  };
  const TrainingSession a = session("s-a", DateTime::local(2024, 5, 2, 7, 30));
  const TrainingSession b = session("s-b", DateTime::local(2024, 5, 9, 18, 5));
  std::vector<TagModel> tags;
  for (const auto& [id, integration] : std::vector<std::pair<std::string, std::string>>{{"k1", ""}, {"k2", "kestrun"}, {"k3", "oura"}}) {
    TagModel t;
    t.abstractTagId = id;
    t.integration = integration;
    if (id == "k1") t.comment = "from the row";
    tags.push_back(t);
  }
  AssignTagToSessionUseCase assign(repo);
  const auto outcome = assignTagsToSessions(assign, uuids, {a, b}, tags);
  EXPECT_EQ(outcome.stored, 6u);
  EXPECT_EQ(outcome.failed, 0u);
  const auto texts = SimilarSessionsTexts::forLanguage(false);
  EXPECT_EQ(texts.assignedMessage(outcome.stored, outcome.failed), "6 tags assigned to selected sessions.");
  EXPECT_EQ(count("tags WHERE start_time = end_time"), 6);
  for (const auto& t : repo->getAllTypedTags()) {
    const DateTime start = t.tag.sessionId == "s-a" ? a.startTime : b.startTime;
    EXPECT_EQ(t.tag.startTime, start);
    EXPECT_EQ(t.tag.startDay, start.startOfDay());
    EXPECT_EQ(t.tag.integration, t.tag.abstractTagId == "k3" ? "oura" : "kestrun");
    EXPECT_EQ(t.tag.comment, t.tag.abstractTagId == "k1" ? std::optional<std::string>("from the row") : std::nullopt);
  }

  repo->failInsertFrom = 2;
  const auto partial = assignTagsToSessions(assign, uuids, {a}, tags);
  EXPECT_EQ(partial.stored, 1u);
  EXPECT_EQ(partial.failed, 2u);
  EXPECT_EQ(texts.assignedMessage(partial.stored, partial.failed), "1 tag assigned to selected sessions. 2 failed.");
}

TEST(SimilarSessionsTexts, CountsFooterBadgeAndRows) {
  const auto en = SimilarSessionsTexts::forLanguage(false);
  const auto fi = SimilarSessionsTexts::forLanguage(true);
  EXPECT_EQ(en.footer(0, 3), "Select tags and sessions");
  EXPECT_EQ(en.footer(1, 1), "Assign 1 tag to 1 session");
  EXPECT_EQ(en.footer(2, 0), "Assign 2 tags to 0 sessions");
  EXPECT_EQ(fi.footer(3, 1), "Määritä 3 tunnistetta kohteeseen 1 harjoitus");
  EXPECT_EQ(fi.assignedMessage(1, 0), "1 tunniste määritettiin valituille harjoituksille.");

  const struct {
    double score;
    int percent;
    SimilarityTone tone;
  } badges[] = {{0, 0, SimilarityTone::primary},     {0.8, 80, SimilarityTone::green}, {0.6, 60, SimilarityTone::orange},
                {0.596, 60, SimilarityTone::orange}, {0.59, 59, SimilarityTone::primary}};
  for (const auto& b : badges) {
    EXPECT_EQ(similarityPercent(b.score), b.percent) << b.score;
    EXPECT_EQ(similarityTone(similarityPercent(b.score)), b.tone) << b.score;
  }

  TrainingSession s("s", "", "garmin", DateTime::local(2024, 5, 2), DateTime::local(2024, 5, 2, 7),
                    DateTime::local(2024, 5, 2, 7, 45), std::chrono::minutes(45));
  EXPECT_EQ(similarSessionTitle(s, en), "Unknown session");
  EXPECT_EQ(similarSessionTitle(s, fi), "Tuntematon harjoitus");
  s.type = "RUNNING";
  EXPECT_EQ(similarSessionTitle(s, en), "Running");
  EXPECT_EQ(similarSessionMetricsLine(s), "45m");
  s.hrAverage = 148;
  s.totalDistance = 10240;
  EXPECT_EQ(similarSessionMetricsLine(s), "148 bpm • " + formatDistance(10240) + " • 45m");

  std::vector<AbstractTagModel> catalogue{{"k1", "race", "Race", "kestrun", "#f00"}, {"k2", "hills", {}, "kestrun", "#0f0"}};
  const TagModel picked = tagModelForCatalogueEntry(catalogue[1], "n-1", DateTime::local(2024, 5, 2, 10));
  EXPECT_EQ(picked.abstractTagId, "k2");
  EXPECT_EQ(picked.startDay, DateTime::local(2024, 5, 2));
  EXPECT_FALSE(picked.comment);
  const auto rest = selectableCatalogueEntries(catalogue, {picked});
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].id, "k1");
}

}  // namespace
}  // namespace kestrun
