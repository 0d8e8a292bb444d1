#pragma once
// The tag dialogs' tests: a real tag store in a temporary folder with every tag use case and the catalogue
// notifier registered as the app does, sequential ids, a shown window, and helpers to wait and click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cmath>

#include "app/shell/session_page_registration.h"
#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/tags/tags_notifier.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/service_container.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kestrun::tags_test {

class SequentialUuids : public UuidGenerator {
 public:
  std::string v4() const override { return "uuid-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

// The store with switchable failures: instance writes from the n-th on, catalogue deletes.
class FlakyTagStore : public SqlTagRepository {
 public:
  using SqlTagRepository::SqlTagRepository;
  std::atomic<int> failInsertFrom{0};
  std::atomic<int> inserts{0};
  std::atomic<bool> failDelete{false};
  void insertTag(const Tag& tag) override {
    if (failInsertFrom > 0 && ++inserts >= failInsertFrom) throw std::runtime_error("database is locked");
    SqlTagRepository::insertTag(tag);
  }
  void deleteAbstractTag(const std::string& id) override {
    if (failDelete) throw std::runtime_error("database is locked");
    SqlTagRepository::deleteAbstractTag(id);
  }
};

class TagDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
    auto& c = ServiceContainer::instance();
    db_ = std::make_shared<KestrunDatabase>([this] { return dir_.path().toStdString() + "/data"; });
    store_ = std::make_shared<FlakyTagStore>(*db_);
    c.put<KestrunDatabase>(db_);
    c.put<UuidGenerator>(std::make_shared<SequentialUuids>());
    c.put<AbstractTagRepository>(store_);
    registerTagUseCases(c);
    notifier_ = makeTagsNotifier(c);
    c.put<TagsNotifier>(notifier_);
    notifier_->initialize();
    window_ = std::make_unique<QWidget>();
    window_->resize(1200, 860);
    window_->show();
    setKestrunRootWindow(window_.get());
    drain();
  }
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays(window_.get())) o->finish(std::nullopt);
    drain();
    window_.reset();
    setKestrunRootWindow(nullptr);
    drain();
    notifier_->dispose();
    auto& c = ServiceContainer::instance();
    for (auto remove : {+[](ServiceContainer& s) { s.remove<TagsNotifier>(); },
                        +[](ServiceContainer& s) { s.remove<AssignTagToSessionUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<RemoveTagFromSessionUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<SaveAbstractTagUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<UpdateAbstractTagUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<DeleteAbstractTagUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<AssignTagToTemplateUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<RemoveTagFromTemplateUseCase>(); },
                        +[](ServiceContainer& s) { s.remove<AbstractTagRepository>(); },
                        +[](ServiceContainer& s) { s.remove<UuidGenerator>(); },
                        +[](ServiceContainer& s) { s.remove<KestrunDatabase>(); }})
      remove(c);
    notifier_.reset();
    db_->close();
  }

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
  static QAbstractButton* button(QWidget* root, const QString& label) {
    for (auto* b : root->findChildren<QAbstractButton*>())
      if ((b->text() == label || b->accessibleName() == label || b->objectName() == label) && b->isVisibleTo(root))
        return b;
    return nullptr;
  }
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drain();
  }
  int64_t count(const std::string& where) {
    return db_->select("SELECT COUNT(*) AS c FROM " + where, {}).at(0).requireInt("c");
  }
  // Kinds as the store and the notifier's live catalogue know them.
  void kind(const std::string& id, const std::string& name, const std::string& color,
            const std::string& integration = "kestrun", bool customName = true) {
    store_->insertAbstractTag({id, customName ? name : id, customName ? std::optional<std::string>(name) : std::nullopt,
                               integration, color});
  }
  void eightKinds() {
    const std::pair<const char*, const char*> kinds[] = {
        {"Long Run", "#ff3b82f6"}, {"Race", "#ffef4444"},  {"Sick", "#ff9ca3af"},      {"Intervals", "#fff97316"},
        {"Hills", "#ff22c55e"},    {"Recovery", "#ff06b6d4"}, {"Travel", "#ffa855f7"}, {"Heat", "#fff59e0b"}};
    for (const auto& [name, color] : kinds) kind(std::string("custom_") + name, name, color);
    store_->insertAbstractTag({"oura_alcohol", "tag_generic_alcohol", std::nullopt, "oura", "#ff8b5cf6"});
    waitUntil([this] { return notifier_->abstractTags().size() == 9; });
  }
  // The text of the snackbar the window shows now (empty when none).
  QString shownNotice() const {
    QWidget* bar = KestrunSnackbarBar::currentOf(window_.get());
    if (!bar) return {};
    QStringList texts;
    for (auto* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QStringLiteral(" | "));
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> db_;
  std::shared_ptr<FlakyTagStore> store_;
  std::shared_ptr<TagsNotifier> notifier_;
  std::unique_ptr<QWidget> window_;
};

// A session with a GPS loop of its own shape (k picks the shape), a start and a few figures.
inline TrainingSession loopSession(const std::string& id, int k, const DateTime& start, double metres, int minutes,
                                   int64_t hr) {
  const DateTime end = start.add(std::chrono::minutes(minutes));
  TrainingSession s(id, "running", "garmin", start.startOfDay(), start, end, std::chrono::minutes(minutes));
  s.totalDistance = metres;
  s.hrAverage = hr;
  TrainingSubSession seg("seg-" + id, start, end, std::chrono::minutes(minutes));
  Lap lap(id + "-lap", start, end, std::chrono::minutes(minutes));
  for (int i = 0; i <= 120; ++i) {
    const double t = i / 120.0 * 2 * M_PI;
    const double lat = 60.17 + 0.006 * std::sin(t) * (1 + 0.25 * k * std::cos(2 * t));
    const double lon = 24.94 + 0.012 * std::cos(t) * (1 + 0.15 * std::sin((k + 1) * t));
    lap.positionSamples.insert(start.add(std::chrono::seconds(i * 30)), GeoPoint{lat, lon});
  }
  seg.laps.push_back(lap);
  s.sessions.push_back(seg);
  return s;
}

}  // namespace kestrun::tags_test
