// The similar-sessions flow with a fake search over a real tag store: selecting sessions and tags, the
// footer, the bulk assignment and its count, the empty result, and a page sheet on phone-sized windows.
#include "tag_dialogs_support.h"
#include "ui/features/tags/similar_sessions_tagging_flow.h"

namespace kestrun::tags_test {
namespace {

class SimilarSessionsFlowTest : public TagDialogsTest {
 protected:
  void SetUp() override {
    TagDialogsTest::SetUp();
    kind("custom_Long Run", "Long Run", "#ff3b82f6");
    kind("custom_Race", "Race", "#ffef4444");
    kind("custom_Hills", "Hills", "#ff22c55e");
    kind("custom_Sick", "Sick", "#ff9ca3af");
    result.sessions = {{a, {}}, {b, {}}};
    result.scores = {{"s-a", 0.91}, {"s-b", 0.64}};
  }
  // Tags as a data row gives them: no integration, the kind's code as read.
  std::vector<TagModel> rowTags(const std::vector<std::string>& ids) {
    std::vector<TagModel> out;
    for (const auto& id : ids) {
      TagModel t;
      t.id = "row-" + id;
      t.abstractTagId = id;
      t.tagTypeCode = id.substr(7);
      t.customName = id.substr(7);
      t.color = "#ff3b82f6";
      out.push_back(t);
    }
    return out;
  }
  SimilarSessionsQueryBody* open(std::vector<TagModel> tags, SimilarSessionsSearch search = {}) {
    if (!search) search = [this](const std::string&) { return result; };
    showSimilarSessionsTaggingFlow(window_.get(), std::move(tags), "s-0", search);
    drain();
    SimilarSessionsQueryBody* body = window_->findChild<SimilarSessionsQueryBody*>();
    EXPECT_NE(body, nullptr);
    waitUntil([&] { return body->state() != SimilarSessionsQueryBody::State::loading; });
    if (body->content()) waitUntil([&] { return body->content()->isCatalogueLoaded(); });
    return body;
  }
  void clickRow(QWidget* root, const std::string& id) {
    for (auto* row : root->findChildren<QWidget*>("similarSessionRow"))
      if (row->property("sessionId").toString().toStdString() == id) return click(row);
    FAIL() << "no row " << id;
  }

  TrainingSession a = loopSession("s-a", 0, DateTime::local(2024, 5, 2, 6, 30), 10240, 58, 148);
  TrainingSession b = loopSession("s-b", 1, DateTime::local(2024, 5, 9, 18, 5), 9980, 61, 0);
  SimilarSessionsResult result;
};

TEST_F(SimilarSessionsFlowTest, TwoSessionsAndThreeTagsStoreSixInstances) {
  auto* body = open(rowTags({"custom_Long Run", "custom_Race"}));
  auto* content = body->content();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->selectedTags().size(), 2u);
  EXPECT_EQ(content->footerText(), "Assign 2 tags to 0 sessions");
  EXPECT_FALSE(content->canAssign());
  // The initial kinds are not offered again.
  content->addCatalogueEntry(content->catalogue()[2]);  // Hills
  EXPECT_EQ(selectableCatalogueEntries(content->catalogue(), content->selectedTags()).size(), 1u);

  clickRow(content, "s-b");
  clickRow(content, "s-a");
  EXPECT_EQ(content->footerText(), "Assign 3 tags to 2 sessions");
  ASSERT_TRUE(content->canAssign());
  QSignalSpy finished(content, &SimilarSessionsDialogContent::assignmentFinished);
  click(window_->findChild<QAbstractButton*>("assignSimilarTags"));
  waitUntil([&] { return finished.count() == 1; });
  EXPECT_EQ(finished.first().at(0).value<size_t>(), 6u);
  EXPECT_EQ(count("tags"), 6);
  EXPECT_EQ(count("tags WHERE start_time = end_time AND integration = 'kestrun'"), 6);
  for (const auto& t : store_->getAllTypedTags()) {
    const DateTime start = t.tag.sessionId == "s-a" ? a.startTime : b.startTime;
    EXPECT_EQ(t.tag.startTime, start);
    EXPECT_EQ(t.tag.startDay, start.startOfDay());
  }
  EXPECT_TRUE(shownNotice().contains("6 tags assigned to selected sessions.")) << shownNotice().toStdString();
  drain();
  EXPECT_EQ(window_->findChild<SimilarSessionsQueryBody*>(), nullptr);
}

TEST_F(SimilarSessionsFlowTest, FailedInstancesAreCountedApartAndKeepTheViewOpenWhenNoneStored) {
  store_->failInsertFrom = 1;
  auto* body = open(rowTags({"custom_Race"}));
  auto* content = body->content();
  clickRow(content, "s-a");
  QSignalSpy finished(content, &SimilarSessionsDialogContent::assignmentFinished);
  content->assignTagsToSelectedSessions();
  waitUntil([&] { return finished.count() == 1; });
  EXPECT_EQ(finished.first().at(0).value<size_t>(), 0u);
  EXPECT_EQ(finished.first().at(1).value<size_t>(), 1u);
  EXPECT_TRUE(shownNotice().contains("0 tags assigned to selected sessions. 1 failed.")) << shownNotice().toStdString();
  EXPECT_EQ(count("tags"), 0);
  drain();
  ASSERT_EQ(window_->findChild<SimilarSessionsQueryBody*>(), body);
  EXPECT_EQ(content->selectedSessions().size(), 1u);
}

TEST_F(SimilarSessionsFlowTest, EmptyResultAndFooterTexts) {
  result = {};
  auto* body = open({});
  auto* content = body->content();
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(content->findChildren<QWidget*>("similarSessionRow").isEmpty());
  bool emptyShown = false;
  for (auto* l : content->findChildren<QLabel*>()) emptyShown |= l->text() == "No similar sessions found";
  EXPECT_TRUE(emptyShown);
  EXPECT_EQ(content->footerText(), "Select tags and sessions");
  EXPECT_FALSE(window_->findChild<QAbstractButton*>("assignSimilarTags")->isEnabled() &&
               content->canAssign());
}

TEST_F(SimilarSessionsFlowTest, PhoneSheetConfirmAssigns) {
  window_->resize(390, 800);
  drain();
  auto* body = open(rowTags({"custom_Sick"}));
  ASSERT_NE(body->content(), nullptr);
  EXPECT_EQ(window_->findChild<QAbstractButton*>("assignSimilarTags"), nullptr);
  clickRow(body->content(), "s-a");
  EXPECT_EQ(body->content()->footerText(), "Assign 1 tag to 1 session");
  QSignalSpy finished(body->content(), &SimilarSessionsDialogContent::assignmentFinished);
  // The sheet's check-mark confirm is the only other button of the header.
  QAbstractButton* confirm = nullptr;
  for (auto* btn : window_->findChildren<QAbstractButton*>())
    if (btn->isVisible() && !body->isAncestorOf(btn)) confirm = btn;
  click(confirm);
  waitUntil([&] { return finished.count() == 1; });
  EXPECT_TRUE(shownNotice().contains("1 tag assigned to selected sessions."));
  EXPECT_EQ(count("tags WHERE session_id = 's-a'"), 1);
}

}  // namespace
}  // namespace kestrun::tags_test
