// The catalogue notifier on a real store: the live catalogue, suggestions, error texts of failed writes and
// reads, and the end of the subscription.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/database/database_fixture.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/tags/tags_notifier.h"

namespace kestrun {
namespace {

class SwitchableRepository : public SqlTagRepository {
 public:
  using SqlTagRepository::SqlTagRepository;
  bool failWrites = false;
  bool failReads = false;
  void insertAbstractTag(const AbstractTag& row) override {
    if (failWrites) throw std::runtime_error("read-only");
    SqlTagRepository::insertAbstractTag(row);
  }
  std::vector<AbstractTag> getAbstractTags() override {
    if (failReads) throw std::runtime_error("no such table");
    return SqlTagRepository::getAbstractTags();
  }
};

class TagsNotifierTest : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    repo = std::make_shared<SwitchableRepository>(db());
    notifier = std::make_unique<TagsNotifier>(repo, std::make_shared<SaveAbstractTagUseCase>(repo),
                                              std::make_shared<UpdateAbstractTagUseCase>(repo));
    QObject::connect(notifier.get(), &TagsNotifier::changed, [this] { ++changes; });
  }
  void TearDown() override {
    notifier.reset();
    DatabaseTest::TearDown();
  }
  std::vector<std::string> names(const std::vector<AbstractTag>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.customName.value_or(r.tagTypeCode));
    return out;
  }
  AbstractTag row(const std::string& id, const std::string& code, std::optional<std::string> name = {}) {
    return {id, code, std::move(name), "kestrun", "#ff2196f3"};
  }

  std::shared_ptr<SwitchableRepository> repo;
  std::unique_ptr<TagsNotifier> notifier;
  int changes = 0;
};

TEST_F(TagsNotifierTest, FollowsTheCatalogueAndSuggests) {
  repo->insertAbstractTag(row("a", "race", "Race"));
  notifier->initialize();
  EXPECT_TRUE(notifier->isInitialized());
  QCoreApplication::processEvents();
  EXPECT_EQ(names(notifier->abstractTags()), std::vector<std::string>{"Race"});
  EXPECT_FALSE(notifier->error());

  notifier->insertAbstractTag(row("b", "race_lower", "race"));
  notifier->insertAbstractTag(row("c", "trail", "Trail"));
  notifier->insertAbstractTag(row("d", "hill_repeats", "Hills"));
  QCoreApplication::processEvents();
  EXPECT_EQ(notifier->abstractTags().size(), 4u);
  // Containment, not a prefix: "tRAil" matches "ra" as well.
  EXPECT_EQ(names(notifier->getAbstractTagSuggestions("ra")), (std::vector<std::string>{"Race", "race", "Trail"}));
  EXPECT_EQ(names(notifier->getAbstractTagSuggestions("RAC")), (std::vector<std::string>{"Race", "race"}));
  EXPECT_EQ(names(notifier->getAbstractTagSuggestions("hills")), std::vector<std::string>{"Hills"});
  EXPECT_TRUE(notifier->getAbstractTagSuggestions("repeats").empty());
  EXPECT_EQ(notifier->getAbstractTagSuggestions("").size(), 4u);

  // A second initialize keeps the one subscription.
  const int before = changes;
  notifier->initialize();
  EXPECT_EQ(changes, before);

  notifier->dispose();
  repo->insertAbstractTag(row("e", "tempo"));
  QCoreApplication::processEvents();
  EXPECT_EQ(notifier->abstractTags().size(), 4u);
}

TEST_F(TagsNotifierTest, FailuresBecomeTheErrorText) {
  notifier->initialize();
  QCoreApplication::processEvents();
  repo->failWrites = true;
  notifier->insertAbstractTag(row("a", "race"));
  EXPECT_EQ(notifier->error(), "Failed to save tag: read-only");
  EXPECT_TRUE(notifier->abstractTags().empty());
  notifier->updateAbstractTag("missing", row("missing", "x"));  // no row: the update itself succeeds
  repo->failWrites = false;
  notifier->insertAbstractTag(row("a", "race"));
  QCoreApplication::processEvents();
  EXPECT_EQ(notifier->error(), "Failed to save tag: read-only");  // a success does not clear it

  repo->failReads = true;
  repo->insertAbstractTag(row("b", "hills"));
  QCoreApplication::processEvents();
  EXPECT_EQ(notifier->error(), "Failed to load abstract tags: no such table");
  EXPECT_EQ(notifier->abstractTags().size(), 1u);
}

TEST_F(TagsNotifierTest, AFailedFirstReadIsReportedAsALoadError) {
  repo->failReads = true;
  notifier->initialize();
  EXPECT_FALSE(notifier->error());
  QCoreApplication::processEvents();
  EXPECT_EQ(notifier->error(), "Failed to load abstract tags: no such table");
  EXPECT_TRUE(notifier->abstractTags().empty());
}

}  // namespace
}  // namespace kestrun
