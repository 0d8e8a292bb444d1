// Screenshots of the session page for a person to look at: a real recorded run (a committed FIT fixture,
// imported through the app's import), with notes, tags, a matched route, section efforts and a linked plan
// from fakes, at desktop and phone widths; the loader's states; the import report. Both themes.
#include <QDir>
#include <QVBoxLayout>

#include "core/features/tags/tag_use_cases.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "session_page_support.h"
#include "support/gallery_shots.h"
#include "ui/features/training/details/linked_planned_session_widget.h"
#include "ui/features/training/details/session_tag_row.h"
#include "ui/features/training/details/training_session_details.h"
#include "ui/features/training/details/training_session_details_with_query.h"
#include "ui/shared/notifications/floating_notifications.h"

namespace kestrun::session_page_test {
namespace {

class SessionPageGallery : public SessionPageTest {
 protected:
  void SetUp() override {
    SessionPageTest::SetUp();
    QDir().mkpath(test::galleryDir() + "/session_page");
  }
  void TearDown() override {
    ThemeManager::instance().setDarkMode(false);
    SessionPageTest::TearDown();
  }
  static QString shot(const QString& name, bool dark) {
    return "session_page/" + name + (dark ? "_dark" : "_light");
  }

  // The committed two-lap fixture, imported, with notes and two tags.
  std::string importFixture() {
    const auto result = importTrainingSessionFile(std::string(KESTRUN_TEST_FIXTURES) + "/parsers/single_two_laps.fit",
                                                  saveTrainingSession(*db_));
    EXPECT_TRUE(result.saved()) << result.error;
    auto session = *getTrainingSessionById(*db_, *result.sessionId);
    session.notes = "Easy morning loop by the sea. Legs fresh, wind from the west on the way back.";
    saveTrainingSession(*db_)(session, true, false);
    auto& c = ServiceContainer::instance();
    const std::pair<const char*, const char*> kinds[] = {{"long_run", "0xFF3B82F6"}, {"race_prep", "0xFFF97316"}};
    int n = 0;
    for (const auto& [code, color] : kinds) {
      const std::string entry = std::string("g-") + code;
      c.find<SaveAbstractTagUseCase>()->call({AbstractTag{entry, code, std::nullopt, "kestrun", color}});
      c.find<AssignTagToSessionUseCase>()->call({Tag{"t-" + std::to_string(++n), entry, session.startTime,
                                                     session.endTime, session.startTime, session.startTime,
                                                     session.id, std::nullopt, "kestrun"}});
    }
    registerPlanningAndRoute(session.id);
    return session.id;
  }

  void shootPage(const std::string& id, int width, bool dark) {
    ThemeManager::instance().setDarkMode(dark);
    window_->resize(width, 1750);
    auto* l = new QVBoxLayout(window_.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto* view = new TrainingSessionDetailsWithQuery(id, {}, window_.get());
    l->addWidget(view);
    window_->show();
    waitUntil([view] { return view->state() == TrainingSessionDetailsWithQuery::State::loaded; });
    auto* page = view->page();
    waitUntil([page] { return page->controller().athleteSettings() && page->matchedRoute(); });
    waitUntil([page] {
      const auto* panel = page->findChild<LinkedPlannedSessionWidget*>();
      const auto* tags = page->findChild<SessionTagRow*>();
      return panel && !panel->isLoading() && tags && tags->tags().size() == 2;
    });
    drain();
    test::saveGrab(window_.get(), shot(QString("page_%1").arg(width), dark));
    delete l;
    delete view;
    drain();
  }
};

TEST_F(SessionPageGallery, ThePageAtDesktopAndPhoneWidths) {
  const std::string id = importFixture();
  for (bool dark : {false, true})
    for (int width : {1200, 700}) shootPage(id, width, dark);
}

TEST_F(SessionPageGallery, TheLoaderStatesAndTheImportReport) {
  for (bool dark : {false, true}) {
    ThemeManager::instance().setDarkMode(dark);
    struct State {
      QString name;
      TrainingSessionDetailsWithQuery::Loader loader;
    };
    const State states[] = {
        {"loader_not_found", [](const std::string&) { return std::optional<TrainingSession>(); }},
        {"loader_error",
         [](const std::string&) -> std::optional<TrainingSession> { throw std::runtime_error("database disk image is malformed"); }},
    };
    for (const auto& s : states) {
      TrainingSessionDetailsWithQuery view("a1b2c3", s.loader);
      view.resize(700, 420);
      view.show();
      waitUntil([&] { return view.state() != TrainingSessionDetailsWithQuery::State::loading; });
      drain();
      test::saveGrab(&view, shot(s.name, dark));
    }
    {
      std::promise<void> gate;
      auto opened = gate.get_future().share();
      TrainingSessionDetailsWithQuery view("a1b2c3", [opened](const std::string&) {
        opened.wait();
        return std::optional<TrainingSession>();
      });
      view.resize(700, 420);
      view.show();
      drain();
      test::saveGrab(&view, shot("loader_loading", dark));
      gate.set_value();
      waitUntil([&] { return view.state() != TrainingSessionDetailsWithQuery::State::loading; });
    }

    // The report of a batch with two failures, as the floating notifications show it.
    auto notifications = NotificationController::to();
    notifications->dismissAll();
    notifications->show("broken.fit: Unexpected end of file at byte 4210\nno_activity.tcx: " +
                            QString(kNoSessionInFileText),
                        "2 files could not be imported", NotificationType::error,
                        std::vector<NotificationAction>{{"Dismiss", [] {}}});
    auto* content = new QWidget();
    FloatingNotifications host(content, notifications);
    host.resize(700, 360);
    host.show();
    drain();
    test::saveGrab(&host, shot("import_report", dark));
  }
}

}  // namespace
}  // namespace kestrun::session_page_test
