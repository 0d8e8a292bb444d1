#pragma once
// The session-page tests' world: both stores in a temporary folder, a fixed athlete profile, the tag store
// with its use cases and the notifications, registered in the app's container; fakes of the planning
// links, the matched route, the trim view and the file picker; helpers to wait for the page's loads.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

#include "app/shell/session_page_registration.h"
#include "core/athlete/athlete_settings.h"
#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/training/session_details/session_page_sources.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "support/realistic_sessions.h"
#include "ui/features/training/details/manual_session_import.h"
#include "ui/features/training/details/training_session_details_controller.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/notifications/notification_controller.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kestrun::session_page_test {

using namespace kestrun::testing;

class ProfileRepository : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings settings = AthleteSettings::defaultSettings();
  AthleteSettings loadAthleteSettings() override { return settings; }
  void saveAthleteSettings(const AthleteSettings& s) override { settings = s; }
};

class SequentialUuids : public UuidGenerator {
 public:
  std::string v4() const override { return "uuid-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

class FakeLinks : public AbstractSessionLinkRepository {
 public:
  std::vector<SessionLink> links;
  bool deleteAnswers = true;
  int deletes = 0;
  std::vector<SessionLink> getLinksForTrainingSession(const std::string& id) override {
    std::vector<SessionLink> out;
    for (const auto& l : links)
      if (l.trainingSessionId == id) out.push_back(l);
    return out;
  }
  bool deleteSessionLink(const std::string&) override {
    ++deletes;
    return deleteAnswers;
  }
};
class FakePlans : public AbstractPlannedTrainingSessionRepository {
 public:
  std::vector<PlannedTrainingSession> plans;
  std::vector<PlannedTrainingSession> getPlannedSessions() override { return plans; }
};
class FakeTemplates : public AbstractTrainingSessionTemplateRepository {
 public:
  std::vector<TrainingSessionTemplate> templates;
  std::vector<TrainingSessionTemplate> getTemplates() override { return templates; }
  std::unique_ptr<LiveQuery> templatesStream(std::function<void(std::vector<TrainingSessionTemplate>)> onList,
                                             std::function<void(const std::string&)>) override {
    onList(templates);
    return nullptr;
  }
  void saveTemplate(const TrainingSessionTemplate& t) override { templates.push_back(t); }
  void updateTemplate(const TrainingSessionTemplate& t) override { templates.push_back(t); }
  void deleteTemplate(const std::string&) override {}
  std::optional<TrainingSessionTemplate> getTemplateByIntegrationId(const std::string&) override { return std::nullopt; }
};
class FakeRoutes : public SessionRouteMatchSource {
 public:
  std::optional<MatchedRouteInfo> route;
  std::optional<MatchedRouteInfo> matchedRouteForSession(const std::string&) override { return route; }
};
class FakeTrimView : public TrimViewOpener {
 public:
  std::optional<TrainingSession> opened;
  std::function<void(const TrimSaveOutcome&)> onSaved;
  void openTrimView(QWidget*, const TrainingSession& cut, std::function<void(const TrimSaveOutcome&)> saved) override {
    opened = cut;
    onSaved = std::move(saved);
  }
};
class FakePicker : public ActivityFilePicker {
 public:
  QStringList answer;
  QStringList pickActivityFiles(QWidget*) override { return answer; }
};
// The tag store with a catalogue write that fails.
class FailingCatalogue : public SqlTagRepository {
 public:
  using SqlTagRepository::SqlTagRepository;
  void insertAbstractTag(const AbstractTag&) override { throw std::runtime_error("catalogue is read-only"); }
};

class SessionPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ThemeManager::instance().install();
    auto& c = ServiceContainer::instance();
    db_ = std::make_shared<KestrunDatabase>([this] { return folder(); });
    store_ = std::make_shared<DuckDBService>([this] { return folder(); });
    store_->initialize();
    c.put<KestrunDatabase>(db_);
    c.put<AbstractDuckDbService>(store_);
    c.put<AbstractAthleteSettingsRepository>(profile_);
    c.put<UuidGenerator>(std::make_shared<SequentialUuids>());
    c.put<AbstractTagRepository>(std::make_shared<SqlTagRepository>(*db_));
    registerTagUseCases(c);
    c.put(std::make_shared<NotificationController>([](int, std::function<void()>) {}));
    window_ = std::make_unique<QWidget>();
    window_->resize(1200, 900);
    setKestrunRootWindow(window_.get());
  }
  void TearDown() override {
    window_.reset();
    setKestrunRootWindow(nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto& c = ServiceContainer::instance();
    for (auto remove : {+[](ServiceContainer& s) { s.remove<AssignTagToSessionUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<RemoveTagFromSessionUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<SaveAbstractTagUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractTagRepository>(); },
                        +[](ServiceContainer& s) { s.remove<NotificationController>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractSessionLinkRepository>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractPlannedTrainingSessionRepository>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractTrainingSessionTemplateRepository>(); },
                        +[](ServiceContainer& s) { s.remove<SessionRouteMatchSource>(); },
                        +[](ServiceContainer& s) { s.remove<TrimViewOpener>(); },
                        +[](ServiceContainer& s) { s.remove<ActivityFilePicker>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractDuckDbService>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractAthleteSettingsRepository>(); },
                        +[](ServiceContainer& s) { s.remove<UuidGenerator>(); },
                        +[](ServiceContainer& s) { s.remove<KestrunDatabase>(); }})
      remove(c);
    store_->close();
    db_->close();
  }

  std::string folder() const { return dir_.path().toStdString() + "/data"; }
  int64_t count(const std::string& sql, const sql::Args& args = {}) {
    return db_->select(sql, args).at(0).requireInt("c");
  }
  void useMiles() { profile_->settings.speedUnit = SpeedUnit::miles; }

  // The linked plan, route and their fakes as the gallery shows them.
  void registerPlanningAndRoute(const std::string& sessionId) {
    auto& c = ServiceContainer::instance();
    links_->links = {{"link-1", "plan-1", sessionId, SessionLinkType::automatic}};
    plans_->plans = {{"plan-1", std::string("tmpl-1"), DateTime::local(2024, 5, 2)}};
    templates_->templates = {TrainingSessionTemplate("tmpl-1", "Easy aerobic run", WorkoutType::run, DateTime::local(2024, 4, 1))};
    c.put<AbstractSessionLinkRepository>(links_);
    c.put<AbstractPlannedTrainingSessionRepository>(plans_);
    c.put<AbstractTrainingSessionTemplateRepository>(templates_);
    MatchedRouteInfo route;
    route.routeId = "route-1";
    route.routeName = "Seaside loop";
    route.sections = {{"sec-1", "Harbour climb"}, {"sec-2", "Park straight"}, {"sec-3", "Bridge"}};
    route.efforts["sec-1"] = {.durationSeconds = 272, .paceSecondsPerKm = 340.4, .averageHeartRate = 151, .start = std::nullopt, .end = std::nullopt};
    route.efforts["sec-2"] = {.durationSeconds = 4503, .paceSecondsPerKm = 299.6, .averageHeartRate = std::nullopt, .start = std::nullopt, .end = std::nullopt};
    routes_->route = route;
    c.put<SessionRouteMatchSource>(routes_);
  }

  // Runs `action` and waits for the signal the code under test sends when that work is done (a result
  // can arrive within the action itself).
  template <class Obj, class Signal, class Action>
  static void actAndWait(Obj* object, Signal signal, Action&& action) {
    QSignalSpy spy(object, signal);
    action();
    if (spy.count() == 0) {
      ASSERT_TRUE(spy.wait(10000)) << "signal not sent";
    }
  }
  // Waits for a state the code under test reaches when its loads have completed.
  template <class Predicate>
  static void waitUntil(Predicate&& done) {
    ASSERT_TRUE(QTest::qWaitFor(std::forward<Predicate>(done), 10000)) << "never reached";
  }
  static void drain() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // The newest notice on the window.
  QString shownMessage() const {
    QString shown;
    for (auto* l : window_->findChildren<QLabel*>("snackbarMessage"))
      if (l->isVisibleTo(window_.get())) shown = l->text();
    return shown;
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> db_;
  std::shared_ptr<DuckDBService> store_;
  std::shared_ptr<ProfileRepository> profile_ = std::make_shared<ProfileRepository>();
  std::shared_ptr<FakeLinks> links_ = std::make_shared<FakeLinks>();
  std::shared_ptr<FakePlans> plans_ = std::make_shared<FakePlans>();
  std::shared_ptr<FakeTemplates> templates_ = std::make_shared<FakeTemplates>();
  std::shared_ptr<FakeRoutes> routes_ = std::make_shared<FakeRoutes>();
  std::unique_ptr<QWidget> window_;
};

}  // namespace kestrun::session_page_test
