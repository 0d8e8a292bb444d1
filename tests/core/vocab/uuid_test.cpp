#include "core/common/uuid.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace kestrun {
namespace {

TEST(UuidTest, TimeBasedIdsAreUniqueAcrossThreads) {
  std::set<std::string> ids;
  std::mutex mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::vector<std::string> local;
      for (int i = 0; i < 2000; ++i) local.push_back(generateTimeBasedUuid());
      std::lock_guard lock(mutex);
      ids.insert(local.begin(), local.end());
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ids.size(), 8000u);
}

TEST(UuidTest, VersionNibbles) {
  const std::regex v1("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(generateTimeBasedUuid(), v1));
  EXPECT_TRUE(std::regex_match(generateRandomUuid(), v4));
}

}  // namespace
}  // namespace kestrun
