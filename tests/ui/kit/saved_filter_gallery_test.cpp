// Screenshots of the saved-filter dialogs for a person to look at, light and dark, desktop and phone: the save
// dialog with three filters named "Long runs", and the list of four saved sets.
#include "filter_input_support.h"
#include "saved_filter_dialogs_support.h"
#include "support/gallery_shots.h"
#include "ui/features/filter/kestrun_filter_save_dialog.h"
#include "ui/features/filter/saved_filter_list_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::test {
namespace {

class SavedFilterGallery : public SavedFilterDialogsTest {
 protected:
  struct Size {
    const char* name;
    int width, height;
  };
  void each(const std::function<void(const Size&)>& shoot, const QString& screen) {
    QDir().mkpath(galleryDir() + "/saved_filters");
    for (const Size& size : {Size{"desktop", 1200, 860}, Size{"phone", 390, 844}})
      for (bool dark : {false, true}) {
        openWindow(size.width, size.height, dark);
        shoot(size);
        drain();
        QTest::qWait(50);
        saveGrab(window_.get(), QStringLiteral("saved_filters/%1_%2_%3").arg(screen, size.name, dark ? "dark" : "light"));
        closeOverlays();
      }
  }
};

TEST_F(SavedFilterGallery, SaveDialogWithThreeFilters) {
  each(
      [&](const Size&) {
        KestrunFilterSaveDialog::show(window_.get(), threeFilters());
        drain();
        auto* view = shown<KestrunFilterSaveView>();
        ASSERT_NE(view, nullptr);
        view->nameField()->setText("Long runs");
      },
      "save_dialog");
}

TEST_F(SavedFilterGallery, ListOfFourSavedSets) {
  saveSets();
  each(
      [&](const Size&) {
        SavedFilterListDialog::show(window_.get());
        waitUntil([&] {
          auto* dialog = shown<SavedFilterListDialog>();
          return dialog && dialog->list() && dialog->list()->filters().size() == 4;
        });
      },
      "list_dialog");
}

}  // namespace
}  // namespace kestrun::test
