#pragma once
// The waits and the flush around the restore's file swap. A wait never fails for its condition: when its
// 500-ms budget runs out it logs and answers false, and the caller decides.
#include <chrono>
#include <functional>
#include <string>

namespace kestrun {

// The wall clock and the pause between attempts; tests give a fake that advances on each pause.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual std::chrono::milliseconds now() = 0;
  virtual void pause(std::chrono::milliseconds duration) = 0;
  static WaitClock& system();
};

class FileVerificationUtils {
 public:
  static bool verifyFileCopy(const std::string& path, int64_t expectedSize, WaitClock& clock = WaitClock::system());
  static void syncFileToDisk(const std::string& path);
  static bool waitForFileHandleRelease(const std::string& path, WaitClock& clock = WaitClock::system());
  // Throws from `check` count as "not ready yet".
  static bool waitForDatabaseReady(const std::function<void()>& check, WaitClock& clock = WaitClock::system());
};

}  // namespace kestrun
