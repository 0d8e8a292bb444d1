// The budgeted waits on a fake clock that advances with each pause, and the flush.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "../../support/log_capture.h"
#include "core/data/backup/file_verification_utils.h"

namespace kestrun {
namespace {

class FakeWaitClock final : public WaitClock {
 public:
  std::chrono::milliseconds now() override { return now_; }
  void pause(std::chrono::milliseconds d) override {
    now_ += d;
    ++pauses;
  }
  int pauses = 0;

 private:
  std::chrono::milliseconds now_{1000};
};

std::string writeFile(const QTemporaryDir& dir, const char* name, size_t size) {
  const std::string path = dir.filePath(name).toStdString();
  std::ofstream(path, std::ios::binary) << std::string(size, 'z');
  return path;
}

TEST(FileVerification, CopyCheckSucceedsAtOnceOrTimesOutAfterTheBudget) {
  testing::LogCapture log;
  QTemporaryDir dir;
  FakeWaitClock clock;
  const std::string path = writeFile(dir, "copy", 10);
  EXPECT_TRUE(FileVerificationUtils::verifyFileCopy(path, 10, clock));
  EXPECT_TRUE(log.contains("File copy verified: " + path + " (10 bytes) after 50ms"));

  FakeWaitClock slow;
  EXPECT_FALSE(FileVerificationUtils::verifyFileCopy(path, 11, slow));
  EXPECT_EQ(slow.pauses, 10);
  EXPECT_TRUE(log.contains("File size mismatch: expected 11, got 10"));
  EXPECT_TRUE(log.contains("File copy verification timeout after 0:00:00.500000"));

  log.clear();
  FakeWaitClock empty;
  EXPECT_FALSE(FileVerificationUtils::verifyFileCopy(writeFile(dir, "empty", 0), 5, empty));
  EXPECT_FALSE(log.contains("File size mismatch"));
}

TEST(FileVerification, DatabaseReadyCountsFailedChecks) {
  testing::LogCapture log;
  FakeWaitClock clock;
  int calls = 0;
  EXPECT_TRUE(FileVerificationUtils::waitForDatabaseReady(
      [&] {
        if (++calls < 4) throw std::runtime_error("busy");
      },
      clock));
  EXPECT_TRUE(log.contains("SQLite ready after 200ms"));
  FakeWaitClock never;
  EXPECT_FALSE(FileVerificationUtils::waitForDatabaseReady([] { throw std::runtime_error("down"); }, never));
  EXPECT_TRUE(log.contains("SQLite ready timeout after 0:00:00.500000"));
}

TEST(FileVerification, HandleProbeAndFlushLeaveTheFileAsItIs) {
  testing::LogCapture log;
  QTemporaryDir dir;
  const std::string path = writeFile(dir, "store", 123);
  FakeWaitClock clock;
  EXPECT_TRUE(FileVerificationUtils::waitForFileHandleRelease(path, clock));
  FileVerificationUtils::syncFileToDisk(path);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(in.tellg(), 123);

  FakeWaitClock missing;
  const std::string absent = dir.filePath("absent").toStdString();
  EXPECT_FALSE(FileVerificationUtils::waitForFileHandleRelease(absent, missing));
  EXPECT_FALSE(std::ifstream(absent).good()) << "the probe must not create the file";
  EXPECT_TRUE(log.contains("File handle release timeout after 0:00:00.500000 - proceeding anyway"));
  FileVerificationUtils::syncFileToDisk(absent);
  EXPECT_TRUE(log.contains("Failed to sync file to disk (non-critical): "));
}

}  // namespace
}  // namespace kestrun
