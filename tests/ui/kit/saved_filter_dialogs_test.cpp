// The saved-filter dialogs over a real store: saving copies under a name (and what a failure leaves), the list
// with its pick and delete, the phone surfaces, and the filter editor's menu entries end to end.
#include <fstream>
#include <set>
#include <tuple>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/features/filter/saved_filter_use_cases.h"
#include "filter_input_support.h"
#include "saved_filter_dialogs_support.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/features/filter/kestrun_filter_save_dialog.h"
#include "ui/features/filter/saved_filter_dialogs.h"
#include "ui/features/filter/saved_filter_list_dialog.h"
#include "ui/shared/filter_input/filter_input.h"
#include "ui/shared/filter_input/kestrun_filter_chip.h"

namespace kestrun::test {
namespace {

std::set<std::string> idsOf(const std::vector<KestrunFilter>& filters) {
  std::set<std::string> ids;
  for (const auto& f : filters) ids.insert(f.id());
  return ids;
}

class SavedFilterDialogBehaviour : public SavedFilterDialogsTest {
 protected:
  KestrunFilterSaveView* openSaveDialog(std::vector<KestrunFilter> filters) {
    KestrunFilterSaveDialog::show(window_.get(), std::move(filters));
    drain();
    auto* view = shown<KestrunFilterSaveView>();
    EXPECT_NE(view, nullptr);
    return view;
  }
  // Types the name and presses Save; waits for the outcome.
  bool saveAs(KestrunFilterSaveView* view, const QString& name) {
    view->nameField()->setText(name);
    bool finished = false, ok = false;
    const auto connection = QObject::connect(view, &KestrunFilterSaveView::saveFinished, view, [&](bool result) {
      finished = true;
      ok = result;
    });
    click(findButton(view, "Save"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    QObject::disconnect(connection);
    drain();
    return ok;
  }
  SavedFilterListDialog* waitForList(size_t count) {
    SavedFilterListDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      dialog = shown<SavedFilterListDialog>();
      return dialog && dialog->list() && dialog->list()->filters().size() == count &&
             static_cast<size_t>(dialog->list()->findChildren<QWidget*>("savedFilterRow").size()) == count;
    }, 10000));
    return dialog;
  }
  static std::vector<std::string> rowNames(SavedFilterListDialog* dialog) {
    std::vector<std::string> names;
    for (const auto& f : dialog->list()->filters()) names.push_back(f.name);
    return names;
  }
  static QWidget* row(SavedFilterListDialog* dialog, int index) {
    return dialog->list()->findChildren<QWidget*>("savedFilterRow").at(index);
  }
};

TEST_F(SavedFilterDialogBehaviour, SaveStoresCopiesWithFreshIdsUnderTheTrimmedNameAndCloses) {
  window_->activateWindow();
  std::vector<std::set<std::string>> savedIds;
  for (int round = 0; round < 2; ++round) {
    auto* view = openSaveDialog(threeFilters());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->nameField()->lineEdit()->hasFocus());
    ASSERT_EQ(view->chips().size(), 3u);
    EXPECT_EQ(view->chips()[0]->displayText(), "training.type = (Running OR Trail Running)");
    // A chip removed in the dialog goes from view, not from the set.
    view->chips()[1]->animateRemoval();
    drain();
    EXPECT_FALSE(view->chips()[1]->isVisible());
    ASSERT_TRUE(saveAs(view, "  Long runs  "));
    EXPECT_TRUE(ModalOverlay::openOverlays(window_.get()).isEmpty());
    EXPECT_EQ(shownNotice(), "Filter saved");
    const auto stored = store()->getFilters();
    ASSERT_EQ(stored.size(), static_cast<size_t>(round + 1));
    const auto& set = stored.back();
    EXPECT_EQ(set.name, "Long runs");
    ASSERT_EQ(set.filters.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(set.filters[i].metric(), threeFilters()[i].metric());
      EXPECT_EQ(set.filters[i].comparison(), threeFilters()[i].comparison());
      EXPECT_EQ(set.filters[i].values(), threeFilters()[i].values());
    }
    const auto ids = idsOf(set.filters);
    EXPECT_EQ(ids.size(), 3u);
    for (const auto& editorId : idsOf(threeFilters())) EXPECT_FALSE(ids.count(editorId)) << editorId;
    for (const auto& earlier : savedIds)
      for (const auto& id : ids) EXPECT_FALSE(earlier.count(id)) << id;
    savedIds.push_back(ids);
    clock_->advance(std::chrono::minutes(1));
  }
}

TEST_F(SavedFilterDialogBehaviour, ABlankNameIsSavedAsEmptyAndAFailureStaysInTheForm) {
  ASSERT_TRUE(saveAs(openSaveDialog(threeFilters()), "   "));
  EXPECT_EQ(store()->getFilters().at(0).name, "");
  EXPECT_EQ(shownNotice(), "Filter saved");

  database_->execute("CREATE TRIGGER refuse BEFORE INSERT ON saved_filters BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  auto* view = openSaveDialog(threeFilters());
  ASSERT_FALSE(saveAs(view, "Hill repeats"));
  EXPECT_TRUE(view->errorText().startsWith("Failed to save filter: ")) << view->errorText().toStdString();
  EXPECT_TRUE(view->errorText().contains("disk is full"));
  EXPECT_EQ(ModalOverlay::openOverlays(window_.get()).size(), 1);
  EXPECT_EQ(storedCount(), 1);
  // The store recovers: the next press saves and closes.
  database_->execute("DROP TRIGGER refuse");
  ASSERT_TRUE(saveAs(view, "Hill repeats"));
  EXPECT_EQ(storedCount(), 2);
  // Cancel closes without saving.
  view = openSaveDialog(threeFilters());
  click(findButton(view, "Cancel"));
  EXPECT_TRUE(ModalOverlay::openOverlays(window_.get()).isEmpty());
  EXPECT_EQ(storedCount(), 2);
}

TEST_F(SavedFilterDialogBehaviour, TheListShowsSetsOldestFirstAndATapClosesWithThatSet) {
  saveSets();
  auto picked = SavedFilterListDialog::show(window_.get());
  auto* dialog = waitForList(4);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(rowNames(dialog), (std::vector<std::string>{"Long runs", "Threshold sessions", "Short nights",
                                                         "Races and time trials"}));
  click(row(dialog, 1));
  ASSERT_TRUE(picked.isFinished());
  ASSERT_TRUE(picked.result().has_value());
  EXPECT_EQ(picked.result()->name, "Threshold sessions");
  EXPECT_EQ(picked.result()->filters, fourSavedSets()[1].second);
  EXPECT_TRUE(ModalOverlay::openOverlays(window_.get()).isEmpty());

  // Dismissed without a pick: nothing comes back.
  auto dismissed = SavedFilterListDialog::show(window_.get());
  waitForList(4);
  closeOverlays();
  ASSERT_TRUE(dismissed.isFinished());
  EXPECT_FALSE(dismissed.result().has_value());
}

TEST_F(SavedFilterDialogBehaviour, DeleteReloadsTheListAndAFailedDeleteSaysWhyAndKeepsIt) {
  saveSets();
  SavedFilterListDialog::show(window_.get());
  auto* dialog = waitForList(4);
  ASSERT_NE(dialog, nullptr);
  click(row(dialog, 0)->findChild<QWidget*>("deleteSavedFilter"));
  dialog = waitForList(3);
  EXPECT_EQ(rowNames(dialog), (std::vector<std::string>{"Threshold sessions", "Short nights", "Races and time trials"}));
  EXPECT_EQ(storedCount(), 3);

  database_->execute("CREATE TRIGGER refuse BEFORE DELETE ON saved_filters BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
  std::optional<bool> deleted;
  const auto connection =
      QObject::connect(dialog, &SavedFilterListDialog::deleteFinished, dialog, [&](bool ok) { deleted = ok; });
  click(row(dialog, 0)->findChild<QWidget*>("deleteSavedFilter"));
  waitUntil([&] { return deleted.has_value(); });
  QObject::disconnect(connection);
  EXPECT_FALSE(*deleted);
  drain();
  // The generic title "Error" gives way to the failure's own text.
  EXPECT_TRUE(shownNotice().startsWith("Failed to delete filter: ")) << shownNotice().toStdString();
  EXPECT_TRUE(shownNotice().contains("database is locked")) << shownNotice().toStdString();
  EXPECT_EQ(rowNames(dialog).size(), 3u);
  database_->execute("DROP TRIGGER refuse");

  // Deleting every set leaves an empty list in the open dialog.
  for (int left = 3; left > 0; --left) {
    click(row(dialog, 0)->findChild<QWidget*>("deleteSavedFilter"));
    dialog = waitForList(static_cast<size_t>(left - 1));
    ASSERT_NE(dialog, nullptr);
  }
  EXPECT_EQ(storedCount(), 0);
}

TEST_F(SavedFilterDialogBehaviour, ABrokenLegacyFileLeavesTheListEmptyAndSaysWhy) {
  saveSets();
  // A new store (as after a restart) whose legacy import meets a broken file.
  database_->execute("DELETE FROM local_storage_migrations");
  std::ofstream(settingsFolder() + "/saved_filters.json") << "{\"not\": \"a list\"}";
  ServiceContainer::instance().remove<AbstractKestrunFilterRepository>();
  ServiceContainer::instance().remove<AbstractKestrunFilterRepository>("cloud");
  ServiceContainer::instance().remove<SaveFilterUseCase>();
  ServiceContainer::instance().remove<DeleteFilterUseCase>();
  ServiceContainer::instance().remove<SyncFiltersUseCase>();
  registerSavedFilterServices(ServiceContainer::instance(), database_, settingsFolder());

  SavedFilterListDialog::show(window_.get());
  drain();
  auto* dialog = shown<SavedFilterListDialog>();
  ASSERT_NE(dialog, nullptr);
  waitUntil([&] { return !shownNotice().isEmpty(); });
  EXPECT_TRUE(shownNotice().contains("Saved filters JSON must be an array")) << shownNotice().toStdString();
  EXPECT_TRUE(dialog->filters().empty());
  EXPECT_EQ(storedCount(), 4);  // nothing stored is lost
}

TEST_F(SavedFilterDialogBehaviour, PhoneSizesUseAPageSheetDesktopsTheDialog) {
  for (const auto& [width, height, sheet] : {std::tuple{1200, 860, false}, std::tuple{390, 844, true}}) {
    openWindow(width, height);
    ASSERT_EQ(KestrunDialog::useNativePresentation(window_.get()), sheet);
    openSaveDialog(threeFilters());
    EXPECT_EQ(window_->findChild<KestrunDialogChrome*>() == nullptr, sheet) << width;
    closeOverlays();
    SavedFilterListDialog::show(window_.get());
    drain();
    ASSERT_NE(shown<SavedFilterListDialog>(), nullptr);
    EXPECT_EQ(window_->findChild<KestrunDialogChrome*>() == nullptr, sheet) << width;
    closeOverlays();
  }
}

// What a user does from a filter editor: save the editor's filters, show the saved sets, pick one, delete one.
TEST_F(SavedFilterDialogBehaviour, TheFilterEditorsMenuSavesPicksAndDeletesThroughTheDialogs) {
  registerKestrunSavedFilterDialogs();
  FilterEditorFixture fixture;
  auto* layout = new QVBoxLayout(window_.get());
  int changes = 0;
  auto* editor = new FilterInput(threeFilters(), [&](const std::vector<KestrunFilter>&) { ++changes; }, window_.get(),
                                 fixture.services());
  layout->addWidget(editor);
  layout->addStretch(1);
  drain();
  registerSavedFilterDialogs(nullptr);
  auto menuItem = [&](const QString& label) {
    editor->showFilterContextMenu();
    drain();
    auto* menu = window_->findChild<KitContextMenu*>();
    EXPECT_NE(menu, nullptr);
    std::function<void()> tap;
    if (menu) {
      for (const auto& item : menu->items())
        if (item.label == label) tap = item.onTap;
      menu->closeAll();
    }
    drain();
    EXPECT_TRUE(tap) << label.toStdString();
    return tap;
  };

  menuItem("Save as named filter")();
  drain();
  auto* view = shown<KestrunFilterSaveView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(saveAs(view, "Long runs"));
  clock_->advance(std::chrono::minutes(1));
  saveSets();
  ASSERT_EQ(storedCount(), 5);
  const auto sqlRow = database_->select("SELECT name, filters_json FROM saved_filters ORDER BY created_at").at(0);
  EXPECT_EQ(sqlRow.requireText("name"), "Long runs");
  for (const auto& editorId : idsOf(threeFilters()))
    EXPECT_EQ(sqlRow.requireText("filters_json").find("\"" + editorId + "\""), std::string::npos) << editorId;
  EXPECT_EQ(changes, 0);

  menuItem("Show saved filters")();
  auto* dialog = waitForList(5);
  ASSERT_NE(dialog, nullptr);
  click(row(dialog, 1));  // the first "Long runs" of the four realistic sets
  drain();
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(editor->filters().size(), 5u);
  EXPECT_EQ(editor->filters()[3], fourSavedSets()[0].second[0]);
  EXPECT_EQ(editor->filters()[4], fourSavedSets()[0].second[1]);

  menuItem("Show saved filters")();
  dialog = waitForList(5);
  ASSERT_NE(dialog, nullptr);
  click(row(dialog, 0)->findChild<QWidget*>("deleteSavedFilter"));
  dialog = waitForList(4);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(rowNames(dialog).front(), "Long runs");
  EXPECT_EQ(dialog->list()->filters().front().filters, fourSavedSets()[0].second);
  closeOverlays();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(editor->filters().size(), 5u);
}

}  // namespace
}  // namespace kestrun::test
