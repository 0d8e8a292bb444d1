#pragma once
// Puts one backup set in place of the local database files: both copies are checked beside the local
// files first, then the stores are closed, the current files (with the SQLite journal) set aside, the
// copies moved in and the stores reopened. A failure after the close puts the set-aside files back.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/icloud_backup/restore_icloud_backup_on_launch_use_case.h"

namespace kestrun {

class WaitClock;

struct DatabaseConnectionRestoreState {
  bool sqliteWasOpen = false;
  bool duckDbWasOpen = false;
};

// The file operations of the swap, so that tests can make single ones fail.
class RestoreFileSystem {
 public:
  virtual ~RestoreFileSystem() = default;
  virtual bool exists(const std::string& path);
  // Replaces `to` when present; throws std::filesystem::filesystem_error on failure.
  virtual void rename(const std::string& from, const std::string& to);
  virtual void copy(const std::string& from, const std::string& to);
  virtual void remove(const std::string& path);
  static RestoreFileSystem& standard();
};

class DatabaseFileRestoreOperator {
 public:
  virtual ~DatabaseFileRestoreOperator() = default;
  virtual std::string getLocalSqliteDatabaseFile() = 0;
  virtual std::string getLocalDuckDbDatabaseFile() = 0;
  static std::string incomingFileFor(const std::string& path) { return path + ".incoming"; }
  virtual void copyAndVerifySQLiteRestoreCandidate(const std::string& expectedChecksum, const std::string& incoming,
                                                   const std::string& source) = 0;
  virtual void copyAndVerifyDuckDbRestoreCandidate(const std::optional<std::string>& expectedChecksum,
                                                   const std::string& incoming, const std::string& source) = 0;
  // Renames the file to "<path>.backup"; nothing when the file does not exist.
  virtual std::optional<std::string> moveCurrentFileToBackup(const std::string& path) = 0;
  virtual void moveFileReplacingTarget(const std::string& source, const std::string& target) = 0;
  virtual void deleteIfExists(const std::optional<std::string>& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  virtual void verifyAndSyncMovedFile(const std::string& path, int64_t expectedSize) = 0;
};

class DatabaseConnectionCoordinator {
 public:
  virtual ~DatabaseConnectionCoordinator() = default;
  virtual DatabaseConnectionRestoreState closeRegisteredDatabases(const std::optional<std::string>& localDuckDbFile,
                                                                  const std::string& localSqliteFile) = 0;
  // Throws when the relational store cannot be reopened.
  virtual void reinitializeAfterRestore(bool duckDbRestored, bool reinitialize,
                                        const DatabaseConnectionRestoreState& state) = 0;
  virtual void recoverAfterFailure(const DatabaseConnectionRestoreState& state) = 0;
};

// The file operator over real files. Data-folder paths come from the caller.
class LocalDatabaseFileRestoreOperator final : public DatabaseFileRestoreOperator {
 public:
  LocalDatabaseFileRestoreOperator(std::string sqlitePath, std::string duckDbPath,
                                   RestoreFileSystem& files = RestoreFileSystem::standard());
  std::string getLocalSqliteDatabaseFile() override { return sqlitePath_; }
  std::string getLocalDuckDbDatabaseFile() override { return duckDbPath_; }
  void copyAndVerifySQLiteRestoreCandidate(const std::string& expectedChecksum, const std::string& incoming,
                                           const std::string& source) override;
  void copyAndVerifyDuckDbRestoreCandidate(const std::optional<std::string>& expectedChecksum,
                                           const std::string& incoming, const std::string& source) override;
  std::optional<std::string> moveCurrentFileToBackup(const std::string& path) override;
  void moveFileReplacingTarget(const std::string& source, const std::string& target) override;
  void deleteIfExists(const std::optional<std::string>& path) override;
  bool exists(const std::string& path) override { return files_.exists(path); }
  void verifyAndSyncMovedFile(const std::string& path, int64_t expectedSize) override;

 private:
  void copyCandidate(const char* kind, const std::string& incoming, const std::string& source);
  std::string sqlitePath_;
  std::string duckDbPath_;
  RestoreFileSystem& files_;
};

// Lowest and highest schema versions a restored relational store may carry (older ones are upgraded).
inline constexpr int kOldestRestorableSchemaVersion = 4;
inline constexpr int kNewestRestorableSchemaVersion = 44;

// The SQLite checks of a candidate: it opens, answers "SELECT 1 as test", passes quick_check and holds a
// schema version this build can open. Throws with the reason.
void validateSqliteRestoreCandidate(const std::string& path);
void validateDuckDbRestoreCandidate(const std::string& path);

struct RestoreICloudBackupParams {
  ICloudBackupMetadata metadata;
  bool reinitializeAfterRestore = true;
};

class RestoreICloudBackupUseCase {
 public:
  RestoreICloudBackupUseCase(ICloudBackupRepository& repository, LocalBackupManifestStore& manifestStore,
                             DatabaseFileRestoreOperator& files, DatabaseConnectionCoordinator& connections);
  // Whether the relational store file was replaced; nothing on failure (logged, local files put back).
  std::optional<bool> call(const RestoreICloudBackupParams& params);

 private:
  ICloudBackupRepository& repository_;
  LocalBackupManifestStore& manifestStore_;
  DatabaseFileRestoreOperator& files_;
  DatabaseConnectionCoordinator& connections_;
};

// Start-up clean-up after a process that died during a swap: a set-aside file whose local file is missing
// is moved back (with its journal), and leftover ".incoming" files are deleted.
void recoverInterruptedRestore(const std::string& sqlitePath, const std::string& duckDbPath,
                               RestoreFileSystem& files = RestoreFileSystem::standard());

}  // namespace kestrun
