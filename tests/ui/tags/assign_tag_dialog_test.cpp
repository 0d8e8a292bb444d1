// The assign-tag dialog over a real store: a failed write reopens the dialog with the user's inputs and the
// reason and reports only stored tags; success hands the tags over and offers the similar sessions; tags on
// a day; the phone sheet keeps itself open on a failure.
#include <QDateEdit>

#include "tag_dialogs_support.h"
#include "ui/features/tags/assign_tag_dialog.h"
#include "ui/features/tags/similar_sessions_tagging_flow.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::tags_test {
namespace {

class AssignTagDialogTest : public TagDialogsTest {
 protected:
  void SetUp() override {
    TagDialogsTest::SetUp();
    kind("custom_Race", "Race", "#ffef4444");
    kind("custom_Hills", "Hills", "#ff22c55e");
    waitUntil([this] { return notifier_->abstractTags().size() == 2; });
  }
  // The view of the dialog shown now (the newest when one is closing).
  AssignTagView* view() {
    AssignTagView* last = nullptr;
    for (auto* v : window_->findChildren<AssignTagView*>())
      if (v->isVisible()) last = v;
    return last;
  }
  void pick(AssignTagView* v, const QString& kindId) {
    for (auto* row : v->findChildren<QWidget*>("assignTagKind"))
      if (row->property("kindId").toString() == kindId) {
        click(row);
        return;
      }
    FAIL() << "no row for " << kindId.toStdString();
  }
  std::vector<std::vector<TagModel>> saved;
  std::function<void(const std::vector<TagModel>&)> onSave = [this](const std::vector<TagModel>& tags) {
    saved.push_back(tags);
  };
  const DateTime start = DateTime::local(2024, 5, 2, 6, 30);
};

TEST_F(AssignTagDialogTest, AFailedSecondWriteReopensWithTheInputsAndTheReason) {
  store_->failInsertFrom = 2;
  AssignTagDialog::show(window_.get(), start, std::string("s-1"), onSave);
  drain();
  AssignTagView* first = view();
  ASSERT_NE(first, nullptr);
  pick(first, "custom_Race");
  pick(first, "custom_Hills");
  first->commentField()->setText("Felt strong on the climbs");
  ASSERT_EQ(first->selection().size(), 2u);
  const QPointer<AssignTagView> closing(first);
  click(window_->findChild<QAbstractButton*>("assignTagConfirm"));

  // The first dialog's view is gone and a new one shows the reason.
  waitUntil([&] { return !closing && view() && view()->errorText(); });
  AssignTagView* again = view();
  EXPECT_EQ(*again->errorText(), "Failed to assign tag: database is locked");
  EXPECT_EQ(again->shownError(), "Failed to assign tag: database is locked");
  ASSERT_EQ(again->selection().size(), 2u);
  EXPECT_EQ(again->selection()[0].id, "custom_Race");
  EXPECT_EQ(again->selection()[1].id, "custom_Hills");
  EXPECT_EQ(again->commentField()->text(), "Felt strong on the climbs");
  EXPECT_EQ(again->request().date, start);
  EXPECT_EQ(count("tags"), 1);
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(window_->findChild<SimilarSessionsQueryBody*>(), nullptr);
}

TEST_F(AssignTagDialogTest, SuccessHandsOverTheTagsThenOffersSimilarSessions) {
  AssignTagDialog::show(window_.get(), start, std::string("s-404"), onSave);
  drain();
  pick(view(), "custom_Hills");
  pick(view(), "custom_Race");
  click(window_->findChild<QAbstractButton*>("assignTagConfirm"));
  waitUntil([&] { return !saved.empty(); });
  ASSERT_EQ(saved[0].size(), 2u);
  EXPECT_EQ(saved[0][0].abstractTagId, "custom_Hills");
  EXPECT_EQ(saved[0][1].abstractTagId, "custom_Race");
  EXPECT_NE(saved[0][0].id, saved[0][1].id);
  EXPECT_EQ(saved[0][0].sessionId, "s-404");
  EXPECT_EQ(count("tags WHERE session_id = 's-404' AND comment IS NULL AND integration = 'kestrun'"), 2);

  // The offer searches for the session, which is not stored: the flow shows the search's error.
  SimilarSessionsQueryBody* body = nullptr;
  waitUntil([&] { return (body = window_->findChild<SimilarSessionsQueryBody*>()) != nullptr; });
  waitUntil([&] { return body->state() == SimilarSessionsQueryBody::State::error; });
  EXPECT_EQ(body->findChild<ThemedLabel*>("similarSessionsError")->text(), "Session with ID s-404 not found");
}

TEST_F(AssignTagDialogTest, NothingSelectedAndTagsOnADay) {
  AssignTagDialog::show(window_.get(), start, std::nullopt, onSave);
  drain();
  AssignTagView* first = view();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->findChild<QDateEdit*>("assignTagDate"), nullptr);
  first->findChild<QDateEdit*>("assignTagDate")->setDate(QDate(2024, 5, 9));
  first->commentField()->setText("Travel day");
  const QPointer<AssignTagView> closing(first);
  click(window_->findChild<QAbstractButton*>("assignTagConfirm"));
  waitUntil([&] { return !closing && view() && view()->errorText(); });
  EXPECT_EQ(*view()->errorText(), "Please select a tag to assign");
  EXPECT_EQ(view()->commentField()->text(), "Travel day");
  EXPECT_EQ(view()->request().date, DateTime::local(2024, 5, 9, 6, 30));

  pick(view(), "custom_Race");
  click(window_->findChild<QAbstractButton*>("assignTagConfirm"));
  waitUntil([&] { return !saved.empty(); });
  EXPECT_EQ(count("tags WHERE session_id IS NULL AND comment = 'Travel day'"), 1);
  drain();
  EXPECT_EQ(window_->findChild<SimilarSessionsQueryBody*>(), nullptr);
}

TEST_F(AssignTagDialogTest, CreateNewTagSwitchesToTheFormAndBack) {
  AssignTagDialog::show(window_.get(), start, std::string("s-1"), onSave);
  drain();
  AssignTagView* v = view();
  click(button(v, "Create new tag"));
  ASSERT_TRUE(v->isCreateMode());
  click(v->findChild<QAbstractButton*>("leaveCreateTag"));
  drain();
  EXPECT_FALSE(v->isCreateMode());
}

TEST_F(AssignTagDialogTest, PhoneSheetStaysOpenWithTheErrorOnAFailure) {
  window_->resize(390, 800);
  drain();
  store_->failInsertFrom = 1;
  AssignTagDialog::show(window_.get(), start, std::string("s-1"), onSave);
  drain();
  AssignTagView* v = view();
  ASSERT_NE(v, nullptr);
  pick(v, "custom_Race");
  QSignalSpy finished(v, &AssignTagView::assignmentFinished);
  click(window_->findChild<QAbstractButton*>("assignTagSave"));
  waitUntil([&] { return finished.count() == 1; });
  EXPECT_EQ(view(), v);
  EXPECT_EQ(*v->errorText(), "Failed to assign tag: database is locked");
  EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace kestrun::tags_test
