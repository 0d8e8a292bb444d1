#pragma once
// A list of records kept in one JSON array file. Reads are cached against the file's status and shared
// between concurrent callers; file operations that time out are retried; large files are decoded on the
// worker pool; writes replace the file atomically through a process-wide queue per file, in call order.
// Every method may be called from any thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun {

class WorkerPool;

// The file's status as one status call sees it.
struct FileFingerprint {
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  int64_t size = 0;
  bool operator==(const FileFingerprint&) const = default;
};

// A file operation that did not finish within its time budget.
struct FileOperationTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file operations the repository retries; tests substitute failing ones.
class JsonFileAccess {
 public:
  virtual ~JsonFileAccess() = default;
  virtual bool exists(const std::string& path) = 0;
  virtual FileFingerprint stat(const std::string& path) = 0;  // one status call
  virtual std::string readText(const std::string& path) = 0;
  // The existence check and the status call together: none when the file is missing. The disk answers both
  // with one trip to its helper thread, which is most of what a read of an unchanged file costs.
  virtual std::optional<FileFingerprint> statIfExists(const std::string& path) {
    if (!exists(path)) return std::nullopt;
    return stat(path);
  }
};

// The local disk; each operation runs on a helper thread and fails with FileOperationTimeout after
// `budget`.
std::shared_ptr<JsonFileAccess> diskJsonFileAccess(std::chrono::milliseconds budget = std::chrono::seconds(5));

using JsonMaps = std::vector<Json>;
using SharedJsonMaps = std::shared_ptr<const JsonMaps>;

struct JsonFileRepositoryOptions {
  std::shared_ptr<JsonFileAccess> access;     // the disk when empty
  std::shared_ptr<WorkerPool> computer;       // the registered worker pool when empty
  bool useRegisteredPool = true;              // false: decode inline when no pool is given
  std::function<void(std::chrono::milliseconds)> pause;  // back-off between attempts; sleeps when empty
};

class JsonFileStore {
 public:
  static constexpr int64_t kIsolateDecodeThresholdBytes = 524288;
  static constexpr std::chrono::milliseconds kSlowReadThreshold{100};
  static constexpr int kAttempts = 3;

  explicit JsonFileStore(std::string path, JsonFileRepositoryOptions options = {});
  virtual ~JsonFileStore();
  JsonFileStore(const JsonFileStore&) = delete;
  JsonFileStore& operator=(const JsonFileStore&) = delete;

  // Never fails: a file problem answers the last good list, or an empty one.
  SharedJsonMaps readMaps();
  // The same, but read from the file now: it joins no read already running and trusts no cached status.
  // A read-modify-write under the file's lock needs it, since a shared read may have started before the
  // last write and a status may not change between two quick writes of the same size.
  SharedJsonMaps readMapsFromDisk();
  // Whether the file exists (no retry); false when that cannot be told.
  bool exists();
  // Throws when this write failed; the cache then keeps its previous list.
  void writeMaps(JsonMaps maps);

  const std::string& path() const { return path_; }
  // Callers that joined a read already running (a test hook for the shared read).
  int joinedReads() const;

 private:
  SharedJsonMaps readMapsUncached(bool trustCachedStatus = true);
  SharedJsonMaps lastGoodOrEmpty();
  template <class T>
  T withRetry(const std::function<T()>& operation);
  void writeNow(const std::string& text, SharedJsonMaps maps);

  std::string path_;
  std::string logName_;
  std::shared_ptr<JsonFileAccess> access_;
  std::shared_ptr<WorkerPool> computer_;
  std::function<void(std::chrono::milliseconds)> pause_;

  mutable std::mutex mutex_;
  std::optional<FileFingerprint> cachedFingerprint_;
  SharedJsonMaps cachedMaps_;
  std::shared_future<SharedJsonMaps> pendingRead_;
  int64_t writeGeneration_ = 0;
  bool lastDecodeFailed_ = false;
  int joinedReads_ = 0;
};

// The typed face: records are turned into JSON objects by `toMap` when written.
template <class T>
class JsonFileRepository : public JsonFileStore {
 public:
  JsonFileRepository(std::string path, std::function<Json(const T&)> toMap, JsonFileRepositoryOptions options = {})
      : JsonFileStore(std::move(path), std::move(options)), toMap_(std::move(toMap)) {}

  void writeItems(const std::vector<T>& items) {
    JsonMaps maps;
    maps.reserve(items.size());
    for (const auto& item : items) maps.push_back(toMap_(item));
    writeMaps(std::move(maps));
  }

 private:
  std::function<Json(const T&)> toMap_;
};

}  // namespace kestrun
