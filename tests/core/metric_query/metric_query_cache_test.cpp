#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/clock.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_query_cache.h"

namespace kestrun {
namespace {

using std::chrono::milliseconds;
using Rows = MetricQueryCache::Rows;

// Fires when the test moves the fake clock past its due time.
class FakeTimer : public RestartableTimer {
 public:
  explicit FakeTimer(FakeClock& clock) : clock_(clock) {}
  void start(milliseconds delay, std::function<void()> onFire) override {
    std::lock_guard lock(mutex_);
    due_ = clock_.now().add(delay);
    callback_ = std::move(onFire);
    ++starts;
  }
  void cancel() override {
    std::lock_guard lock(mutex_);
    due_.reset();
    callback_ = nullptr;
  }
  void advance(milliseconds by) {
    clock_.advance(by);
    std::function<void()> fire;
    {
      std::lock_guard lock(mutex_);
      if (due_ && !clock_.now().isBefore(*due_)) {
        fire = std::move(callback_);
        due_.reset();
      }
    }
    if (fire) fire();
  }
  bool pending() const {
    std::lock_guard lock(mutex_);
    return due_.has_value();
  }
  int starts = 0;

 private:
  FakeClock& clock_;
  mutable std::mutex mutex_;
  std::optional<DateTime> due_;
  std::function<void()> callback_;
};

MetricQueryCacheKey keyOf(std::vector<std::string> metrics, MetricQueryOptions options = {}) {
  return MetricQueryCacheKey::from(metrics, {DateTime::utc(2024, 1, 1), DateTime::utc(2024, 2, 1)}, options);
}

Rows rowsOf(size_t n) {
  Rows rows;
  rows.reserve(n);
  for (size_t i = 0; i < n; ++i) rows.push_back(Json::parse(R"({"training.distance": 1, "laps": [1, 2]})"));
  return rows;
}

class MetricQueryCacheTest : public ::testing::Test {
 protected:
  MetricQueryCacheTest() {
    auto timer = std::make_unique<FakeTimer>(*clock_);
    timer_ = timer.get();
    cache_ = std::make_unique<MetricQueryCache>(clock_, std::move(timer));
  }
  // A computation that counts its runs and answers `n` rows.
  std::function<Rows()> counted(size_t n) {
    return [this, n] {
      ++runs_;
      return rowsOf(n);
    };
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2024, 5, 1, 12));
  FakeTimer* timer_ = nullptr;
  std::unique_ptr<MetricQueryCache> cache_;
  int runs_ = 0;
};

TEST_F(MetricQueryCacheTest, AnEntryLivesExactlySixtySeconds) {
  const auto key = keyOf({"training.distance"});
  cache_->getOrCompute(counted(1), key);
  clock_->advance(std::chrono::seconds(60));
  cache_->getOrCompute(counted(1), key);
  EXPECT_EQ(runs_, 1);
  // Reading does not renew its age: a millisecond past the minute it runs again.
  clock_->advance(milliseconds(1));
  cache_->getOrCompute(counted(1), key);
  EXPECT_EQ(runs_, 2);
}

TEST_F(MetricQueryCacheTest, TheFifstyFirstKeyEvictsTheLeastRecentlyUsed) {
  for (int i = 0; i < 50; ++i) cache_->getOrCompute(counted(1), keyOf({"m" + std::to_string(i)}));
  cache_->getOrCompute(counted(1), keyOf({"m0"}));  // m0 becomes the most recent; m1 the least
  EXPECT_EQ(runs_, 50);
  cache_->getOrCompute(counted(1), keyOf({"m50"}));
  EXPECT_EQ(cache_->entryCount(), 50u);
  cache_->getOrCompute(counted(1), keyOf({"m0"}));
  EXPECT_EQ(runs_, 51);
  cache_->getOrCompute(counted(1), keyOf({"m1"}));
  EXPECT_EQ(runs_, 52);
}

TEST_F(MetricQueryCacheTest, ResultsAboveTwentyThousandRowsAreNotStored) {
  const struct {
    size_t rows;
    int runsAfterTwoCalls;
  } cases[] = {{20000, 1}, {20001, 2}};
  for (const auto& c : cases) {
    runs_ = 0;
    const auto key = keyOf({"n" + std::to_string(c.rows)});
    EXPECT_EQ(cache_->getOrCompute(counted(c.rows), key).size(), c.rows);
    cache_->getOrCompute(counted(c.rows), key);
    EXPECT_EQ(runs_, c.runsAfterTwoCalls) << c.rows;
  }
  // The bypass path stores only results within the limit too.
  cache_->putResult(keyOf({"p"}), rowsOf(20001), cache_->revision());
  cache_->putResult(keyOf({"q"}), rowsOf(20000), cache_->revision());
  runs_ = 0;
  cache_->getOrCompute(counted(1), keyOf({"p"}));
  cache_->getOrCompute(counted(1), keyOf({"q"}));
  EXPECT_EQ(runs_, 1);
}

TEST_F(MetricQueryCacheTest, CallersGetTheirOwnCopies) {
  const auto key = keyOf({"training.distance"});
  auto first = cache_->getOrCompute(counted(2), key);
  first[0]["training.distance"] = 99;
  first[1]["laps"].push_back(3);
  const auto second = cache_->getOrCompute(counted(2), key);
  EXPECT_EQ(second, rowsOf(2));
  EXPECT_EQ(runs_, 1);
}

TEST_F(MetricQueryCacheTest, TwoEqualQueriesStartedTogetherRunOnce) {
  const auto key = keyOf({"training.distance"});
  std::mutex mutex;
  std::condition_variable changed;
  bool computing = false, release = false;
  auto slow = [&] {
    {
      std::unique_lock lock(mutex);
      computing = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    }
    ++runs_;
    return rowsOf(2);
  };
  Rows a, b;
  std::thread first([&] { a = cache_->getOrCompute(slow, key); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return computing; });
  }
  // The first run is in flight: an equal query joins it instead of computing.
  std::atomic<bool> joined{false};
  std::thread second([&] {
    b = cache_->getOrCompute(
        [&] {
          joined = true;
          return Rows{};
        },
        key);
  });
  while (cache_->joinedCallers() == 0) std::this_thread::yield();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  first.join();
  second.join();
  EXPECT_FALSE(joined);
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(a, rowsOf(2));
  EXPECT_EQ(b, rowsOf(2));
  EXPECT_NE(&a[0], &b[0]);
}

TEST_F(MetricQueryCacheTest, AFailedRunStoresNothingAndFailsItsCallers) {
  const auto key = keyOf({"training.distance"});
  EXPECT_THROW(cache_->getOrCompute([]() -> Rows { throw std::runtime_error("store closed"); }, key),
               std::runtime_error);
  cache_->getOrCompute(counted(1), key);
  EXPECT_EQ(runs_, 1);
}

TEST_F(MetricQueryCacheTest, AnInvalidationDuringARunKeepsItsResultFromBeingServed) {
  const auto key = keyOf({"training.distance"});
  cache_->getOrCompute(
      [&] {
        cache_->bumpRevision();
        return rowsOf(1);
      },
      key);
  cache_->getOrCompute(counted(1), key);
  EXPECT_EQ(runs_, 1);
  // A bypassing run stores under the revision of its start.
  const auto before = cache_->revision();
  cache_->bumpRevision();
  cache_->putResult(keyOf({"late"}), rowsOf(1), before);
  cache_->getOrCompute(counted(1), keyOf({"late"}));
  EXPECT_EQ(runs_, 2);
}

TEST_F(MetricQueryCacheTest, TenWritesInHalfASecondInvalidateOnceASecondAfterTheLast) {
  QTemporaryDir dir;
  auto database = std::make_shared<KestrunDatabase>(dir.path().toStdString());
  cache_->attachToDatabase(database);
  cache_->getOrCompute(counted(1), keyOf({"training.distance"}));
  for (int i = 0; i < 10; ++i) {
    if (i) timer_->advance(milliseconds(50));
    database->execute("INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES (" +
                      std::to_string(100 + i) + ", 's', 'garmin', 'fr', 'watch')");
  }
  EXPECT_EQ(timer_->starts, 10);
  timer_->advance(milliseconds(999));
  EXPECT_EQ(cache_->revision(), 0);
  timer_->advance(milliseconds(1));
  EXPECT_EQ(cache_->revision(), 1);
  EXPECT_EQ(cache_->entryCount(), 0u);
  timer_->advance(milliseconds(5000));
  EXPECT_EQ(cache_->revision(), 1);

  // Disposed: writes no longer reach it, the pending timer is gone and the store may close.
  database->execute("DELETE FROM devices WHERE id = 100");
  EXPECT_TRUE(timer_->pending());
  cache_->dispose();
  EXPECT_FALSE(timer_->pending());
  database->execute("DELETE FROM devices WHERE id = 101");
  EXPECT_EQ(timer_->starts, 11);
  database->close();
}

TEST(MetricQueryCacheKey, IsCanonical) {
  const KestrunFilter run("training.type", QuerableItemFilterComparison::equal, {"running"}, "f1");
  const KestrunFilter garmin("integration", QuerableItemFilterComparison::equal, {"garmin"}, "f2");
  MetricQueryOptions ab, ba, otherId;
  ab.filters = std::vector<KestrunFilter>{run, garmin};
  ba.filters = std::vector<KestrunFilter>{garmin, run};
  otherId.filters = std::vector<KestrunFilter>{run.copyWith({.id = std::string("f3")}), garmin};
  EXPECT_EQ(keyOf({"b", "a"}, ab).cacheKey(), keyOf({"a", "b"}, ba).cacheKey());
  EXPECT_NE(keyOf({"a", "b"}, ab).cacheKey(), keyOf({"a", "b"}, otherId).cacheKey());
  MetricQueryOptions bypass;
  bypass.bypassCache = true;
  EXPECT_EQ(keyOf({"a"}, bypass).cacheKey(), keyOf({"a"}).cacheKey());

  MetricQueryOptions rolled;
  rolled.rollupType = RollupType::avg;
  rolled.rollupTimeframe = RollupTimeframe::fiveMin;
  rolled.limit = 10;
  const auto text = Json::parse(keyOf({"a"}, rolled).cacheKey());
  std::vector<std::string> keys;
  for (const auto& [k, _] : text.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"metrics", "rangeStartMs", "rangeEndMs", "filters", "performDateCombining",
                                            "rollupType", "rollupTimeframe", "limit", "orderBy", "orderDirection",
                                            "expandSamples", "groupBy"}));
  EXPECT_EQ(text["rollupTimeframe"], "fiveMin");
  EXPECT_EQ(text["rollupType"], "avg");
  EXPECT_EQ(text["orderDirection"], "descending");
  EXPECT_EQ(text["rangeStartMs"], DateTime::utc(2024, 1, 1).millisecondsSinceEpoch());
  EXPECT_EQ(text["filters"], "[]");
  EXPECT_TRUE(text["orderBy"].is_null());
}

TEST(MetricQueryCacheRegistry, InvalidatingWithoutACacheDoesNothing) {
  auto& c = ServiceContainer::instance();
  c.remove<MetricQueryCache>();
  invalidateMetricQueryCache();
  auto cache = c.put(std::make_shared<MetricQueryCache>(std::make_shared<FakeClock>(DateTime::utc(2024)),
                                                        std::unique_ptr<RestartableTimer>()));
  invalidateMetricQueryCache();
  EXPECT_EQ(cache->revision(), 1);
  c.remove<MetricQueryCache>();
}

}  // namespace
}  // namespace kestrun
