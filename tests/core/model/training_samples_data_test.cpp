#include "core/features/training/model/training_samples_data.h"

#include <gtest/gtest.h>

#include "model_fixtures.h"

namespace kestrun {
namespace {

using test::utcS;

TrainingSamplesData sample() {
  TrainingSamplesData d;
  for (int64_t s = 10; s <= 50; s += 10) d.hrSamples.insert(utcS(s), 100 + s);
  d.positionSamples.insert(utcS(20), {1, 2});
  return d;
}

std::vector<int64_t> hrSeconds(const TrainingSamplesData& d) {
  std::vector<int64_t> out;
  for (const auto& [t, v] : d.hrSamples) out.push_back(t.secondsSinceEpoch());
  return out;
}

TEST(TrainingSamplesData, FilterKeepsBothBoundsAndOrder) {
  const TrainingSamplesData d = sample();
  struct Case {
    const char* name;
    DateTime start, end;
    std::vector<int64_t> kept;
  };
  const std::vector<Case> cases = {
      {"bounds included", utcS(20), utcS(40), {20, 30, 40}},
      {"single instant", utcS(30), utcS(30), {30}},
      {"start after end", utcS(40), utcS(20), {}},
      // A local-flagged bound is compared as the same instant.
      {"local end bound", utcS(10), DateTime::fromSecondsSinceEpoch(20, false), {10, 20}},
  };
  for (const auto& c : cases) EXPECT_EQ(hrSeconds(d.filterByTimeRange(c.start, c.end)), c.kept) << c.name;
  EXPECT_TRUE(d.filterByTimeRange(utcS(40), utcS(20)).isEmpty());
  EXPECT_EQ(d.hrSamples.size(), 5u);  // the record filtered is unchanged
}

TEST(TrainingSamplesData, EmptinessCountsEverySeries) {
  TrainingSamplesData d;
  EXPECT_TRUE(d.isEmpty());
  d.stepSamples.insert(utcS(1), 5);
  EXPECT_FALSE(d.isEmpty());

  LapSamplesData loaded;
  loaded.powerSamples.insert(utcS(1), 250.0);
  const TrainingSamplesData fromStore = TrainingSamplesData::fromDuckDB(loaded);
  EXPECT_TRUE(fromStore.powerSamples.sharesStorageWith(loaded.powerSamples));
}

}  // namespace
}  // namespace kestrun
