#pragma once
// What all sync runners of the process share: the count of syncs running anywhere, with a signal when it
// returns to zero, and the post-sync backup queue. A burst of syncs yields one iCloud backup, taken at
// least 2 seconds after the last request and only when no sync runs; a request that arrives while a
// backup runs causes exactly one more afterwards. Thread-safe.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/settings/user_message.h"

namespace kestrun {

class Clock;
class RestartableTimer;
class SettingsNotifier;

// What the post-sync backup needs of the iCloud backup service; the backup subsystem registers one in the
// service container. Without it the post-sync backup is skipped.
class ICloudDatabaseBackup {
 public:
  virtual ~ICloudDatabaseBackup() = default;
  // Blocking. True when both database files are backed up (or a newer backup was restored instead).
  virtual bool backupDatabaseToiCloud() = 0;
};

class SyncActivity {
 public:
  struct Services {
    // The 2-second delay. Default: a timer of the UI thread.
    std::unique_ptr<RestartableTimer> timer;
    // Runs the backup step off the UI thread. Default: the global thread pool.
    std::function<void(std::function<void()>)> runBackup;
    // The settings state; none means there is no app to back up for. Default: the registered one.
    std::function<std::shared_ptr<SettingsNotifier>()> settings;
    // Default: the registered ICloudDatabaseBackup.
    std::function<std::shared_ptr<ICloudDatabaseBackup>()> backupService;
    // Default: the registered window's sink.
    std::function<MessageSink()> messages;
    // Default: the process clock.
    std::shared_ptr<const Clock> clock;
  };

  static constexpr std::chrono::seconds kBackupDelay{2};

  SyncActivity();
  explicit SyncActivity(Services services);
  ~SyncActivity();
  SyncActivity(const SyncActivity&) = delete;
  SyncActivity& operator=(const SyncActivity&) = delete;

  void markSyncStarted();
  void markSyncFinished();
  // A finished sync that asks for the post-sync backup: the request is recorded before the all-finished
  // signal fires, so a backup waiting for the syncs sees it and waits out a delay from this request.
  void finishSyncAndQueueBackup();
  int activeSyncCount() const;
  // Runs `then` once no sync is running: at once when none is, else on the thread that finishes the last.
  void whenAllFinished(std::function<void()> then);

  // Asks for one backup after the current syncs; coalesces with a pending request.
  void queuePostSyncBackup();
  // A backup is waiting for its delay, waiting for syncs, or running.
  bool isBackupQueued() const;
  // The backup itself, when the settings ask for one after syncs. Never throws.
  void triggerBackupIfNeeded();

  // The process's shared state.
  static SyncActivity& shared();

 private:
  void drainStep();
  void afterDelay();
  void afterSyncsFinished();

  Services services_;
  mutable std::mutex mutex_;
  int activeSyncs_ = 0;
  std::vector<std::function<void()>> allFinished_;
  bool backupRequested_ = false;
  bool draining_ = false;
};

}  // namespace kestrun
