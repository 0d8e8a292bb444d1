// The preferences-backed custom metric store and the notifier the custom metric views follow.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <stdexcept>

#include "core/data/database/kestrun_database.h"
#include "core/features/custom_metrics/custom_metric_registrations.h"
#include "core/features/custom_metrics/custom_metric_use_cases.h"
#include "core/features/custom_metrics/custom_metrics_notifier.h"
#include "core/features/custom_metrics/data/shared_prefs_custom_metric_repository.h"
#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/settings/preferences.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

CustomMetric named(const std::string& id, const std::string& name) {
  CustomMetric m;
  m.id = id;
  m.name = name;
  m.expression = "training.distance / training.duration";
  m.valueType = "number";
  return m;
}

std::vector<std::string> names(const std::vector<CustomMetric>& metrics) {
  std::vector<std::string> out;
  for (const auto& m : metrics) out.push_back(m.name);
  return out;
}

void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class PrefsCustomMetricStore : public ::testing::Test {
 protected:
  std::shared_ptr<Preferences> prefs() {
    if (!prefs_) prefs_ = std::make_shared<Preferences>(dir_.filePath("prefs.ini").toStdString());
    return prefs_;
  }
  QTemporaryDir dir_;
  std::shared_ptr<Preferences> prefs_;
};

TEST_F(PrefsCustomMetricStore, UnreadableTextReadsAsAnEmptyList) {
  SharedPrefsCustomMetricRepository store(prefs());
  EXPECT_TRUE(store.getCustomMetrics().empty());  // nothing stored yet
  for (const char* text : {"", "{", "{\"name\":\"a\"}", "[1]", "[{\"name\":5}]", "[{\"name\":\"a\"},7]"}) {
    prefs()->setString(SharedPrefsCustomMetricRepository::storageKey(), text);
    EXPECT_TRUE(store.getCustomMetrics().empty()) << text;
  }
  SharedPrefsCustomMetricRepository without(nullptr);
  without.saveCustomMetric(named("a", "custom.a"));
  EXPECT_TRUE(without.getCustomMetrics().empty());
}

TEST_F(PrefsCustomMetricStore, KeepsNamesWithoutPrefixAndMatchesEntriesByName) {
  SharedPrefsCustomMetricRepository store(prefs());
  store.saveCustomMetric(named("1", "custom.pace_ratio"));
  store.saveCustomMetric(named("2", "custom.pace_ratio"));  // equal names accumulate
  store.saveCustomMetric(named("3", "custom.load"));
  const Json stored = Json::parse(*prefs()->getString(SharedPrefsCustomMetricRepository::storageKey()));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0]["name"], "pace_ratio");
  EXPECT_EQ(stored[0]["type"], "CustomMetricType.calculation");

  const auto read = store.getCustomMetrics();
  EXPECT_EQ(names(read), (std::vector<std::string>{"custom.pace_ratio", "custom.pace_ratio", "custom.load"}));
  EXPECT_EQ(read[1].id, "2");
  EXPECT_EQ(read[0].expression, "training.distance / training.duration");

  // Update drops every entry of the old name; not-URL-safe names pass, this store validates nothing.
  store.updateCustomMetric(named("1", "custom.pace_ratio"), named("9", "custom.pace ratio"));
  EXPECT_EQ(names(store.getCustomMetrics()), (std::vector<std::string>{"custom.load", "custom.pace ratio"}));
  store.deleteCustomMetric(named("x", "custom.load"));
  store.deleteCustomMetric(named("x", "custom.missing"));  // no error
  EXPECT_EQ(names(store.getCustomMetrics()), std::vector<std::string>{"custom.pace ratio"});
}

TEST_F(PrefsCustomMetricStore, PublishesOnlyToCurrentListenersUntilDisposed) {
  SharedPrefsCustomMetricRepository store(prefs());
  store.saveCustomMetric(named("1", "custom.a"));
  std::vector<size_t> heard;
  const int id = store.listen([&](const std::vector<CustomMetric>& list) { heard.push_back(list.size()); });
  EXPECT_TRUE(heard.empty());  // nothing published before the subscription is replayed
  store.initialize();
  store.saveCustomMetric(named("2", "custom.b"));
  EXPECT_EQ(heard, (std::vector<size_t>{1, 2}));
  store.unlisten(id);
  store.deleteCustomMetric(named("1", "custom.a"));
  EXPECT_EQ(heard.size(), 2u);

  store.listen([&](const std::vector<CustomMetric>& list) { heard.push_back(list.size()); });
  store.dispose();
  store.saveCustomMetric(named("3", "custom.c"));
  store.listen([&](const std::vector<CustomMetric>& list) { heard.push_back(list.size()); });
  store.saveCustomMetric(named("4", "custom.d"));
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(store.getCustomMetrics().size(), 3u);  // the store still reads and writes
}

// A store whose reads fail, to drive the notifier's error paths.
class FailingStore : public AbstractCustomMetricRepository {
 public:
  std::vector<CustomMetric> getCustomMetrics() override {
    if (fail) throw std::runtime_error("disk gone");
    return list;
  }
  void saveCustomMetric(const CustomMetric& m) override { list.push_back(m); }
  void updateCustomMetric(const CustomMetric&, const CustomMetric&) override {}
  void deleteCustomMetric(const CustomMetric&) override {}
  bool fail = false;
  std::vector<CustomMetric> list;
};

class CustomMetricsNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
    std::filesystem::create_directories(settingsFolder());
    registerCustomMetricStore(container_, database_, settingsFolder());
    store_ = container_.find<AbstractCustomMetricRepository>();
  }
  void TearDown() override { database_->close(); }
  std::string settingsFolder() const { return dir_.path().toStdString() + "/settings"; }

  std::unique_ptr<CustomMetricsNotifier> notifier(std::shared_ptr<AbstractCustomMetricRepository> store = nullptr) {
    auto n = std::make_unique<CustomMetricsNotifier>(store ? store : store_, &container_);
    QObject::connect(n.get(), &CustomMetricsNotifier::changed, [this] { ++notified_; });
    return n;
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
  ServiceContainer container_;
  std::shared_ptr<AbstractCustomMetricRepository> store_;
  int notified_ = 0;
};

TEST_F(CustomMetricsNotifierTest, ReadsScheduleOneLoadThatNotifiesTwice) {
  store_->saveCustomMetric(named("b", "custom.b"));
  store_->saveCustomMetric(named("a", "custom.a"));
  auto n = notifier();
  testing::LogCapture log;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(n->customMetrics().empty());
  EXPECT_EQ(notified_, 0);
  drain();
  EXPECT_EQ(notified_, 2);  // loading set, loading cleared
  EXPECT_TRUE(n->isLoaded());
  EXPECT_FALSE(n->isLoading());
  EXPECT_EQ(names(n->customMetrics()), (std::vector<std::string>{"custom.a", "custom.b"}));
  EXPECT_FALSE(log.contains("Sync failed"));
  drain();
  EXPECT_EQ(notified_, 2);  // loaded is final
}

TEST_F(CustomMetricsNotifierTest, RefreshBeforeAnyReadFillsTheListAndTheFirstReadStillLoads) {
  store_->saveCustomMetric(named("a", "custom.a"));
  auto n = notifier();
  n->refreshCustomMetrics();
  EXPECT_EQ(notified_, 1);
  EXPECT_FALSE(n->isLoaded());
  EXPECT_EQ(names(n->customMetrics()), std::vector<std::string>{"custom.a"});
  drain();
  EXPECT_EQ(notified_, 3);
  EXPECT_TRUE(n->isLoaded());
}

TEST_F(CustomMetricsNotifierTest, WritesGoThroughTheUseCasesAndRefresh) {
  auto n = notifier();
  n->customMetrics();
  drain();
  n->addCustomMetric(named("", "custom.pace_ratio"));
  ASSERT_EQ(n->customMetrics().size(), 1u);
  const CustomMetric stored = n->customMetrics()[0];
  EXPECT_EQ(stored.id.size(), 36u);

  CustomMetric renamed = stored;
  renamed.name = "custom.tempo";
  n->updateCustomMetric(stored, renamed);
  EXPECT_EQ(names(n->customMetrics()), std::vector<std::string>{"custom.tempo"});

  const int before = notified_;
  try {
    n->addCustomMetric(named("x", "custom.not safe"));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Failed to save metric: ")) << e.what();
  }
  EXPECT_THROW(n->updateCustomMetric(renamed, named(renamed.id, "custom.a.b")), std::runtime_error);
  EXPECT_EQ(notified_, before);
  EXPECT_EQ(names(n->customMetrics()), std::vector<std::string>{"custom.tempo"});

  n->deleteCustomMetric(renamed);
  n->deleteCustomMetric(renamed);  // no longer stored: still a success and a refresh
  EXPECT_EQ(notified_, before + 2);
  EXPECT_TRUE(n->customMetrics().empty());
}

TEST_F(CustomMetricsNotifierTest, WithoutUseCasesWritesGoStraightToTheStore) {
  ServiceContainer empty;
  auto n = std::make_unique<CustomMetricsNotifier>(store_, &empty);
  n->addCustomMetric(named("a", "custom.a"));
  EXPECT_EQ(names(n->customMetrics()), std::vector<std::string>{"custom.a"});
  EXPECT_THROW(n->addCustomMetric(named("b", "custom.b c")), ArgumentError);  // the store's own error
}

TEST_F(CustomMetricsNotifierTest, AFailingLoadLeavesAnEmptyLoadedListAndAFailingRefreshKeepsTheList) {
  auto failing = std::make_shared<FailingStore>();
  failing->list = {named("a", "custom.a")};
  failing->fail = true;
  auto n = notifier(failing);
  testing::LogCapture log;
  n->customMetrics();
  drain();
  EXPECT_TRUE(n->isLoaded());
  EXPECT_TRUE(n->customMetrics().empty());
  EXPECT_EQ(notified_, 2);
  EXPECT_TRUE(log.contains("Error loading custom metrics lazily"));

  failing->fail = false;
  n->refreshCustomMetrics();
  EXPECT_EQ(n->customMetrics().size(), 1u);
  failing->fail = true;
  n->refreshCustomMetrics();
  EXPECT_EQ(n->customMetrics().size(), 1u);
  EXPECT_EQ(notified_, 3);
  EXPECT_TRUE(log.contains("Error refreshing custom metrics: disk gone"));
}

TEST_F(CustomMetricsNotifierTest, FollowsWritesMadePastIt) {
  auto n = notifier();
  n->followStoreChanges(database_);
  store_->saveCustomMetric(named("a", "custom.a"));  // before the load: nothing to follow yet
  EXPECT_EQ(notified_, 0);
  n->customMetrics();
  drain();
  // Another writer (the script store) goes to the table directly.
  SqliteCustomMetricRepository other(database_, settingsFolder());
  other.saveCustomMetric(named("b", "custom.b"));
  drain();
  EXPECT_EQ(names(n->customMetrics()), (std::vector<std::string>{"custom.a", "custom.b"}));
  n->dispose();
  other.saveCustomMetric(named("c", "custom.c"));
  drain();
  EXPECT_EQ(n->customMetrics().size(), 2u);
}

TEST_F(CustomMetricsNotifierTest, FollowsThePreferencesStoreAndReleasesItOnDispose) {
  QTemporaryDir dir;
  auto prefs = std::make_shared<SharedPrefsCustomMetricRepository>(
      std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString()));
  ServiceContainer empty;
  auto n = std::make_unique<CustomMetricsNotifier>(prefs, &empty);
  n->followStoreChanges(nullptr);
  n->customMetrics();
  drain();
  prefs->saveCustomMetric(named("a", "custom.a"));
  drain();
  EXPECT_EQ(names(n->customMetrics()), std::vector<std::string>{"custom.a"});
  n->dispose();
  int heard = 0;
  prefs->listen([&](const std::vector<CustomMetric>&) { ++heard; });
  prefs->saveCustomMetric(named("b", "custom.b"));
  EXPECT_EQ(heard, 0);  // the store's stream is closed
}

}  // namespace
}  // namespace kestrun
