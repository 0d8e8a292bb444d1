#include "core/data/backup/file_verification_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

constexpr std::chrono::milliseconds kVerifyBudget{500};
constexpr std::chrono::milliseconds kVerifyPause{50};
constexpr const char* kBudgetText = "0:00:00.500000";

class SystemWaitClock final : public WaitClock {
 public:
  std::chrono::milliseconds now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

// Runs `attempt` (answering true on success) until the budget is spent; answers the attempt number or 0.
template <class Attempt>
int retryWithinBudget(WaitClock& clock, Attempt&& attempt) {
  const auto deadline = clock.now() + kVerifyBudget;
  int n = 0;
  while (clock.now() < deadline) {
    ++n;
    if (attempt(n)) return n;
    clock.pause(kVerifyPause);
  }
  return 0;
}

}  // namespace

WaitClock& WaitClock::system() {
  static SystemWaitClock clock;
  return clock;
}

bool FileVerificationUtils::verifyFileCopy(const std::string& path, int64_t expectedSize, WaitClock& clock) {
  getLogger().debug("Verifying file copy: " + path);
  int64_t found = 0;
  const int n = retryWithinBudget(clock, [&](int attempt) {
    try {
      std::error_code ec;
      if (!std::filesystem::exists(path, ec)) return false;
      const auto length = static_cast<int64_t>(std::filesystem::file_size(path));
      if (length == 0) return false;
      if (length == expectedSize) {
        found = length;
        return true;
      }
      getLogger().warning("File size mismatch: expected " + std::to_string(expectedSize) + ", got " +
                          std::to_string(length));
    } catch (const std::exception& e) {
      getLogger().warning("Error verifying file copy (attempt " + std::to_string(attempt) + "): " + e.what());
    }
    return false;
  });
  if (n == 0) {
    getLogger().error(std::string("File copy verification timeout after ") + kBudgetText);
    return false;
  }
  getLogger().info("File copy verified: " + path + " (" + std::to_string(found) + " bytes) after " +
                   std::to_string(n * kVerifyPause.count()) + "ms");
  return true;
}

void FileVerificationUtils::syncFileToDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) {
    getLogger().warning(std::string("Failed to sync file to disk (non-critical): ") + std::strerror(errno));
    return;
  }
  const int rc = ::fsync(fd);
  const int syncErrno = errno;
  ::close(fd);
  if (rc != 0) {
    getLogger().warning(std::string("Failed to sync file to disk (non-critical): ") + std::strerror(syncErrno));
    return;
  }
  getLogger().debug("File synced to disk: " + path);
}

bool FileVerificationUtils::waitForFileHandleRelease(const std::string& path, WaitClock& clock) {
  getLogger().debug("Waiting for file handle release: " + path);
  const int n = retryWithinBudget(clock, [&](int) {
    // Opening for writing without creating or truncating leaves the file as it is.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  });
  if (n == 0) {
    getLogger().warning(std::string("File handle release timeout after ") + kBudgetText + " - proceeding anyway");
    return false;
  }
  getLogger().debug("File handle released after " + std::to_string(n * kVerifyPause.count()) + "ms");
  return true;
}

bool FileVerificationUtils::waitForDatabaseReady(const std::function<void()>& check, WaitClock& clock) {
  const std::string name = "SQLite";
  getLogger().info("Waiting for " + name + " to be ready");
  const int n = retryWithinBudget(clock, [&](int) {
    try {
      check();
      return true;
    } catch (...) {
      return false;
    }
  });
  if (n == 0) {
    getLogger().error(name + " ready timeout after " + kBudgetText);
    return false;
  }
  getLogger().info(name + " ready after " + std::to_string(n * kVerifyPause.count()) + "ms");
  return true;
}

}  // namespace kestrun
