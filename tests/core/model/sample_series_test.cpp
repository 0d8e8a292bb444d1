#include "core/features/training/model/sample_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kestrun {
namespace {

DateTime utcAt(int64_t ms) { return DateTime::fromMillisecondsSinceEpoch(ms, true); }

std::vector<int64_t> keysMs(const IntSeries& s) {
  std::vector<int64_t> out;
  for (const auto& [t, v] : s) out.push_back(t.millisecondsSinceEpoch());
  return out;
}

TEST(SampleSeries, ReplacingAValueKeepsTheFirstPosition) {
  struct Case {
    const char* name;
    std::vector<int64_t> insertMs;
    std::vector<int64_t> expectedOrder;
  };
  const std::vector<Case> cases = {
      {"ascending", {1000, 2000, 3000, 2000}, {1000, 2000, 3000}},
      {"out of order then repeat", {3000, 1000, 2000, 1000, 3000}, {3000, 1000, 2000}},
      {"repeat of the last", {1000, 1000}, {1000}},
  };
  for (const auto& c : cases) {
    IntSeries s;
    int64_t v = 0;
    for (int64_t ms : c.insertMs) s.insert(utcAt(ms), ++v);
    EXPECT_EQ(keysMs(s), c.expectedOrder) << c.name;
    // Each key holds the value of its last insertion.
    for (size_t i = 0; i < c.insertMs.size(); ++i) {
      size_t last = i;
      for (size_t j = i; j < c.insertMs.size(); ++j)
        if (c.insertMs[j] == c.insertMs[i]) last = j;
      EXPECT_EQ(*s.find(utcAt(c.insertMs[i])), static_cast<int64_t>(last + 1)) << c.name;
    }
  }
}

TEST(SampleSeries, UtcAndLocalKeysOfOneInstantAreDistinct) {
  IntSeries s;
  s.insert(DateTime::fromMillisecondsSinceEpoch(1000, true), 1);
  s.insert(DateTime::fromMillisecondsSinceEpoch(1000, false), 2);
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(*s.find(DateTime::fromMillisecondsSinceEpoch(1000, true)), 1);
  EXPECT_EQ(*s.find(DateTime::fromMillisecondsSinceEpoch(1000, false)), 2);
  EXPECT_EQ(s.find(utcAt(2000)), nullptr);
}

TEST(SampleSeries, EqualityAndHashIgnoreInsertionOrder) {
  IntSeries a{{utcAt(1), 10}, {utcAt(2), 20}, {utcAt(3), 30}};
  IntSeries b{{utcAt(3), 30}, {utcAt(1), 10}, {utcAt(2), 20}};
  IntSeries c{{utcAt(1), 10}, {utcAt(2), 21}, {utcAt(3), 30}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.contentHash(), b.contentHash());
  EXPECT_NE(a, c);
  EXPECT_NE(a, IntSeries{});
  EXPECT_EQ(IntSeries{}, IntSeries{});
}

TEST(SampleSeries, CopiesShareStorageUntilWritten) {
  RealSeries a{{utcAt(1), 1.5}, {utcAt(2), 2.5}};
  RealSeries b = a;
  EXPECT_TRUE(b.sharesStorageWith(a));
  b.insert(utcAt(3), 3.5);
  EXPECT_FALSE(b.sharesStorageWith(a));
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(b.size(), 3u);
}

TEST(SampleSeries, NanNeverEqualsEvenInASharedCopy) {
  RealSeries a{{utcAt(1), std::nan("")}};
  RealSeries b = a;
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

// Keys out of order build the sorted index; every lookup and replacement must still match a plain map.
TEST(SampleSeries, OutOfOrderKeysAnswerLikeAMap) {
  std::mt19937 rng(11);
  for (int round = 0; round < 50; ++round) {
    IntSeries s;
    std::vector<std::pair<DateTime, int64_t>> reference;  // first-seen order, last value
    const int inserts = 1 + static_cast<int>(rng() % 200);
    for (int i = 0; i < inserts; ++i) {
      // Mostly ascending, with jumps back, repeats and the same instant with the other UTC flag.
      const int64_t ms = rng() % 4 == 0 ? static_cast<int64_t>(rng() % 100) * 1000 : 100000 + i * 1000;
      const DateTime t = DateTime::fromMillisecondsSinceEpoch(ms, rng() % 5 != 0);
      s.insert(t, i);
      auto it = std::find_if(reference.begin(), reference.end(), [&](const auto& e) { return e.first == t; });
      if (it == reference.end())
        reference.emplace_back(t, i);
      else
        it->second = i;
    }
    ASSERT_EQ(s.size(), reference.size()) << round;
    size_t k = 0;
    for (const auto& [t, v] : s) {
      EXPECT_EQ(t, reference[k].first) << round;
      EXPECT_EQ(v, reference[k].second) << round;
      ++k;
    }
    for (const auto& [t, v] : reference) {
      ASSERT_NE(s.find(t), nullptr) << round;
      EXPECT_EQ(*s.find(t), v) << round;
    }
    EXPECT_EQ(s.find(DateTime::fromMillisecondsSinceEpoch(-5, true)), nullptr);
    // Equal to the same entries inserted in another order.
    IntSeries reversed;
    for (auto it = reference.rbegin(); it != reference.rend(); ++it) reversed.insert(it->first, it->second);
    EXPECT_EQ(s, reversed) << round;
    EXPECT_EQ(s.contentHash(), reversed.contentHash()) << round;
  }
}

}  // namespace
}  // namespace kestrun
