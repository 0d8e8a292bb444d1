// The read-only start-up check and its 2-second time-out, on hand-driven scheduling.
#include <gtest/gtest.h>

#include "../../support/log_capture.h"
#include "backup_fixture.h"
#include "core/data/icloud_backup/icloud_startup_checks.h"

namespace kestrun::backup_test {
namespace {

struct ManualScheduling {
  std::function<void()> job;
  std::function<void()> timeout;
  std::chrono::milliseconds delay{0};
  BackgroundCheckScheduling hooks() {
    return {[this](std::function<void()> j) { job = std::move(j); },
            [this](std::chrono::milliseconds d, std::function<void()> t) {
              delay = d;
              timeout = std::move(t);
            }};
  }
};

class StartupCheck : public TwoMachines {};

TEST_F(StartupCheck, TimeOutIsLoggedWhenItComesFirstAndTheCheckStillRuns) {
  testing::LogCapture log;
  Machine a("A");
  Machine b("B");
  auto dbA = a.openStore(3);
  writeSet(a, *dbA, DateTime::local(2099, 1, 2));
  dbA->close();
  auto dbB = b.openStore(1);
  dbB->close();
  const std::string before = fileSha(b.sqlitePath());

  ManualScheduling manual;
  scheduleBackgroundICloudBackupCheck(*b.service, manual.hooks());
  EXPECT_EQ(manual.delay, std::chrono::milliseconds(2000));
  ASSERT_TRUE(manual.job && manual.timeout);
  manual.timeout();
  EXPECT_TRUE(log.contains("Background iCloud backup check timed out; continuing with local data"));
  manual.job();
  EXPECT_TRUE(log.contains("Newer iCloud backup may be available; automatic restore is skipped"));
  EXPECT_EQ(fileSha(b.sqlitePath()), before);
}

TEST_F(StartupCheck, ACheckThatEndsFirstLogsNoTimeOut) {
  testing::LogCapture log;
  Machine b("B");
  ManualScheduling manual;
  scheduleBackgroundICloudBackupCheck(*b.service, manual.hooks());
  manual.job();
  manual.timeout();
  EXPECT_FALSE(log.contains("timed out"));
  EXPECT_FALSE(log.contains("Newer iCloud backup may be available"));
}

}  // namespace
}  // namespace kestrun::backup_test
