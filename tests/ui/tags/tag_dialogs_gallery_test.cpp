// Screenshots of the tag dialogs for a person to look at, light and dark, desktop and phone: the tag list
// with eight kinds (and one from Oura), the kind form, the assign dialog for a session with two kinds
// picked, and the similar-sessions flow with five sessions whose route previews come from their positions.
#include "support/gallery_shots.h"
#include "tag_dialogs_support.h"
#include "ui/features/tags/add_tag_view.h"
#include "ui/features/tags/assign_tag_dialog.h"
#include "ui/features/tags/similar_sessions_tagging_flow.h"
#include "ui/features/tags/tag_list_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::tags_test {
namespace {

class TagDialogsGallery : public TagDialogsTest {
 protected:
  void TearDown() override {
    ThemeManager::instance().setDarkMode(false);
    TagDialogsTest::TearDown();
  }
  struct Size {
    const char* name;
    int width, height;
  };
  static constexpr Size kSizes[] = {{"desktop", 1200, 860}, {"phone", 390, 844}};

  void each(const std::function<void(const Size&, bool dark)>& shoot) {
    for (const Size& size : kSizes)
      for (bool dark : {false, true}) {
        ThemeManager::instance().setDarkMode(dark);
        window_->resize(size.width, size.height);
        drain();
        shoot(size, dark);
        for (auto* o : ModalOverlay::openOverlays(window_.get())) o->finish(std::nullopt);
        drain();
      }
  }
  void save(const QString& screen, const Size& size, bool dark) {
    drain();
    QTest::qWait(50);
    test::saveGrab(window_.get(), QStringLiteral("tags/%1_%2_%3").arg(screen, size.name, dark ? "dark" : "light"));
  }
  void pick(const QString& kindId) {
    for (auto* v : window_->findChildren<AssignTagView*>())
      for (auto* row : v->findChildren<QWidget*>("assignTagKind"))
        if (row->property("kindId").toString() == kindId && row->isVisible()) return click(row);
  }
};

TEST_F(TagDialogsGallery, TagListAndKindForm) {
  QDir().mkpath(test::galleryDir() + "/tags");
  eightKinds();
  each([&](const Size& size, bool dark) {
    showTagListDialog(window_.get());
    drain();
    auto* dialog = window_->findChild<TagListDialog*>();
    ASSERT_NE(dialog, nullptr);
    waitUntil([&] { return dialog->list() && dialog->list()->kinds().size() == 9; });
    save("tag_list", size, dark);
    click(dialog->findChildren<QWidget*>("tagKindRow").at(3));
    ASSERT_TRUE(dialog->isFormShown());
    save("kind_form_edit", size, dark);
  });
}

TEST_F(TagDialogsGallery, AssignDialogForASessionWithTwoKindsPicked) {
  QDir().mkpath(test::galleryDir() + "/tags");
  eightKinds();
  each([&](const Size& size, bool dark) {
    AssignTagDialog::show(window_.get(), DateTime::local(2024, 5, 2, 6, 30), std::string("s-1"));
    drain();
    pick("custom_Long Run");
    pick("custom_Hills");
    drain();
    for (auto* v : window_->findChildren<AssignTagView*>()) v->commentField()->setText("Felt strong on the climbs");
    save("assign_session", size, dark);
  });
}

TEST_F(TagDialogsGallery, SimilarSessionsWithFiveSessions) {
  QDir().mkpath(test::galleryDir() + "/tags");
  eightKinds();
  SimilarSessionsResult result;
  const double scores[] = {0.93, 0.86, 0.78, 0.66, 0.55};
  for (int k = 0; k < 5; ++k) {
    const auto s = loopSession("s-" + std::to_string(k), k, DateTime::local(2024, 4, 28 - 4 * k, 6 + k, 15), 10100 - 230 * k,
                               57 + 2 * k, k == 3 ? 0 : 146 + k);
    result.sessions.push_back({s, {}});
    result.scores[s.id] = scores[k];
  }
  TagModel longRun;
  longRun.abstractTagId = "custom_Long Run";
  longRun.customName = "Long Run";
  longRun.tagTypeCode = "Long Run";
  longRun.color = "#ff3b82f6";
  TagModel hills = longRun;
  hills.abstractTagId = "custom_Hills";
  hills.customName = hills.tagTypeCode = "Hills";
  hills.color = "#ff22c55e";
  each([&](const Size& size, bool dark) {
    showSimilarSessionsTaggingFlow(window_.get(), {longRun, hills}, "s-source",
                                   [result](const std::string&) { return result; });
    drain();
    auto* body = window_->findChild<SimilarSessionsQueryBody*>();
    ASSERT_NE(body, nullptr);
    waitUntil([&] { return body->content() && body->content()->isCatalogueLoaded(); });
    for (int i : {0, 2}) body->content()->toggleSession(result.sessions[static_cast<size_t>(i)]);
    save("similar_sessions", size, dark);
  });
}

}  // namespace
}  // namespace kestrun::tags_test
