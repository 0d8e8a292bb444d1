// The tag list dialog over a real store: create, edit, delete with its question, the empty state, and the
// notifier's errors shown once.
#include "tag_dialogs_support.h"
#include "ui/features/tags/add_tag_view.h"
#include "ui/features/tags/tag_color_widgets.h"
#include "ui/features/tags/tag_list_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::tags_test {
namespace {

class TagListDialogTest : public TagDialogsTest {
 protected:
  TagListDialog* open() {
    showTagListDialog(window_.get());
    drain();
    auto* dialog = window_->findChild<TagListDialog*>();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  static QStringList titles(QWidget* root) {
    QStringList out;
    for (auto* l : root->findChildren<ThemedLabel*>(QStringLiteral("tagKindTitle"))) out << l->text();
    return out;
  }
};

TEST_F(TagListDialogTest, CreateEditAndBackWithoutSaving) {
  kind("custom_Race", "Race", "#ffef4444");
  auto* dialog = open();
  ASSERT_NE(dialog, nullptr);
  waitUntil([&] { return dialog->list() && dialog->list()->state() == TagList::State::list; });
  EXPECT_EQ(titles(dialog), QStringList{"Race"});

  // Plus opens an empty create form; the back icon returns without saving.
  click(dialog->findChild<QAbstractButton*>("tagFormToggle"));
  ASSERT_TRUE(dialog->isFormShown());
  EXPECT_FALSE(dialog->form()->isEditing());
  EXPECT_EQ(dialog->form()->nameField()->text(), "");
  EXPECT_EQ(dialog->form()->colorPicker()->argb(), 0xFF2196F3u);
  dialog->form()->nameField()->setText("Hills");
  click(dialog->findChild<QAbstractButton*>("tagFormToggle"));
  EXPECT_FALSE(dialog->isFormShown());
  EXPECT_EQ(count("abstract_tags"), 1);

  // Create: the list returns and shows the new kind.
  click(dialog->findChild<QAbstractButton*>("tagFormToggle"));
  dialog->form()->nameField()->setText("  Hills ");
  click(button(dialog, "Create"));
  waitUntil([&] { return dialog->list() && titles(dialog).size() == 2; });
  EXPECT_EQ(titles(dialog), (QStringList{"Race", "Hills"}));
  EXPECT_EQ(count("abstract_tags WHERE id = 'custom_Hills' AND color = '#ff2196f3'"), 1);

  // A taken name keeps the form open with the reason; nothing is written.
  click(dialog->findChild<QAbstractButton*>("tagFormToggle"));
  dialog->form()->nameField()->setText("race");
  click(button(dialog, "Create"));
  waitUntil([&] { return !dialog->form()->errorText().isEmpty(); });
  EXPECT_EQ(dialog->form()->errorText(), "A tag with the name \"race\" already exists");
  EXPECT_EQ(count("abstract_tags"), 2);
  click(dialog->findChild<QAbstractButton*>("tagFormToggle"));

  // Tapping an entry opens the edit form filled in; Update renames it in the list.
  waitUntil([&] { return dialog->list() && titles(dialog).size() == 2; });
  click(dialog->findChildren<QWidget*>("tagKindRow").first());
  ASSERT_TRUE(dialog->isFormShown());
  EXPECT_TRUE(dialog->form()->isEditing());
  EXPECT_EQ(dialog->form()->nameField()->text(), "Race");
  EXPECT_EQ(dialog->form()->colorPicker()->argb(), 0xFFEF4444u);
  dialog->form()->nameField()->setText("Race day");
  click(button(dialog, "Update"));
  waitUntil([&] { return dialog->list() && titles(dialog).contains("Race day"); });
  EXPECT_EQ(count("abstract_tags WHERE id = 'custom_Race' AND tag_type_code = 'Race day'"), 1);
}

TEST_F(TagListDialogTest, DeletingAsksFirstAndCancelKeepsEveryRow) {
  kind("custom_Race", "Race", "#ffef4444");
  kind("custom_Sick", "Sick", "#ff9ca3af");
  const DateTime t = DateTime::local(2024, 5, 2, 7);
  for (const char* id : {"t1", "t2"})
    store_->insertTag({id, "custom_Race", t, t, t.startOfDay(), t.startOfDay(), std::string("s-1"), {}, "kestrun"});
  addTemplateTag(*db_, "tmpl-1", "custom_Race");
  auto* dialog = open();
  waitUntil([&] { return dialog->list() && titles(dialog).size() == 2; });

  click(dialog->findChildren<QAbstractButton*>("deleteTagKind").first());
  ASSERT_NE(button(window_.get(), "Delete"), nullptr);
  click(button(window_.get(), "Cancel"));
  EXPECT_EQ(count("abstract_tags"), 2);
  EXPECT_EQ(count("tags"), 2);
  EXPECT_EQ(count("template_tags"), 1);

  // A failed delete shows the error and keeps the kind.
  store_->failDelete = true;
  QSignalSpy finished(dialog->list(), &TagList::deleteFinished);
  click(dialog->findChildren<QAbstractButton*>("deleteTagKind").first());
  click(button(window_.get(), "Delete"));
  waitUntil([&] { return finished.count() == 1; });
  EXPECT_FALSE(finished.first().first().toBool());
  EXPECT_EQ(count("abstract_tags"), 2);

  store_->failDelete = false;
  QSignalSpy finishedAgain(dialog->list(), &TagList::deleteFinished);
  click(dialog->findChildren<QAbstractButton*>("deleteTagKind").first());
  click(button(window_.get(), "Delete"));
  waitUntil([&] { return finishedAgain.count() == 1; });
  waitUntil([&] { return titles(dialog) == QStringList{"Sick"}; });
  EXPECT_EQ(count("tags"), 0);
  EXPECT_EQ(count("template_tags"), 0);
}

TEST_F(TagListDialogTest, EmptyCatalogueAndNotifierErrorsShownOnce) {
  int created = 0;
  TagList list([](const AbstractTag&) {}, [&] { ++created; });
  list.setParent(window_.get());
  list.show();
  waitUntil([&] { return list.state() == TagList::State::empty; });
  click(list.findChild<QAbstractButton*>("createTagKind"));
  EXPECT_EQ(created, 1);

  // Same text twice: one snackbar; cleared and set again: shown again.
  int shown = 0;
  auto countNotices = [&] {
    const QString now = shownNotice();
    if (now.contains("Tag action failed")) ++shown;
    hideKestrunSnackbar(window_.get());
    drain();
  };
  notifier_->setError("Failed to save tag: read-only");
  countNotices();
  notifier_->setError("Failed to save tag: read-only");
  countNotices();
  EXPECT_EQ(shown, 1);
  notifier_->setError(std::nullopt);
  notifier_->setError("Failed to save tag: read-only");
  countNotices();
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace kestrun::tags_test
