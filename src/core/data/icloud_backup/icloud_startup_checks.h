#pragma once
// The two start-up steps of a main window whose data folder is on iCloud Drive: the restore before the
// stores open, and later the read-only look that only logs when a newer backup may exist. The look runs
// off the UI thread, not awaited, and reports a time-out of 2 seconds without stopping the check.
#include <chrono>
#include <functional>

namespace kestrun {

class ICloudBackupService;

// Never throws; logs the outcome. True when the local database was replaced.
bool restoreNewerDatabaseFromICloudOnLaunch(ICloudBackupService& service);

void checkForNewerICloudBackupReadOnly(ICloudBackupService& service);

struct BackgroundCheckScheduling {
  // Runs the job somewhere other than the caller's thread (default: the global thread pool).
  std::function<void(std::function<void()>)> run;
  // Calls back once after the delay (default: a single-shot Qt timer on the caller's thread).
  std::function<void(std::chrono::milliseconds, std::function<void()>)> singleShot;
};

inline constexpr std::chrono::milliseconds kBackgroundICloudCheckTimeout{2000};

void scheduleBackgroundICloudBackupCheck(ICloudBackupService& service, BackgroundCheckScheduling scheduling = {});

}  // namespace kestrun
