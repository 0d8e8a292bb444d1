#include "core/data/file_storage/json_file_repository.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <optional>
#include <thread>

#include "core/common/json_parse.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/storage_transition/atomic_file_write.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

using Clock = std::chrono::steady_clock;

int64_t elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// One long-lived helper thread runs the file operations, so an operation stuck in the file system (a
// folder that iCloud Drive is still downloading) can be given up on. A worker given up on finishes its
// queue and ends; later operations go to a fresh one.
class TimedFileRunner {
 public:
  void run(const std::function<void()>& op, std::chrono::milliseconds budget) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    std::shared_ptr<Worker> worker;
    {
      std::lock_guard lock(mutex_);
      if (!worker_) worker_ = Worker::start();
      worker = worker_;
    }
    worker->post([op, done] {
      try {
        op();
        done->set_value();
      } catch (...) {
        done->set_exception(std::current_exception());
      }
    });
    if (future.wait_for(budget) != std::future_status::ready) {
      {
        std::lock_guard lock(mutex_);
        if (worker_ == worker) worker_.reset();
      }
      worker->abandon();
      throw FileOperationTimeout("The file operation timed out");
    }
    future.get();
  }

 private:
  struct Worker : std::enable_shared_from_this<Worker> {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    bool abandoned = false;

    static std::shared_ptr<Worker> start() {
      auto w = std::make_shared<Worker>();
      std::thread([w] { w->loop(); }).detach();
      return w;
    }
    void post(std::function<void()> task) {
      {
        std::lock_guard lock(m);
        queue.push_back(std::move(task));
      }
      cv.notify_one();
    }
    void abandon() {
      {
        std::lock_guard lock(m);
        abandoned = true;
      }
      cv.notify_one();
    }
    void loop() {
      for (;;) {
        std::function<void()> task;
        {
          std::unique_lock lock(m);
          cv.wait(lock, [&] { return !queue.empty() || abandoned; });
          if (queue.empty()) return;
          task = std::move(queue.front());
          queue.pop_front();
        }
        task();
      }
    }
  };

  std::mutex mutex_;
  std::shared_ptr<Worker> worker_;
};

FileFingerprint fingerprintOf(const struct ::stat& st) {
  FileFingerprint f;
  f.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  f.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  f.size = int64_t(st.st_size);
  return f;
}

class DiskJsonFileAccess final : public JsonFileAccess {
 public:
  explicit DiskJsonFileAccess(std::chrono::milliseconds budget) : budget_(budget) {}

  bool exists(const std::string& path) override {
    return call<bool>([path] {
      std::error_code ec;
      const bool found = fs::exists(path, ec);
      if (ec) throw fs::filesystem_error("exists", path, ec);
      return found;
    });
  }
  FileFingerprint stat(const std::string& path) override {
    return call<FileFingerprint>([path] {
      struct ::stat st {};
      if (::stat(path.c_str(), &st) != 0)
        throw fs::filesystem_error("stat", path, std::error_code(errno, std::generic_category()));
      return fingerprintOf(st);
    });
  }
  std::optional<FileFingerprint> statIfExists(const std::string& path) override {
    return call<std::optional<FileFingerprint>>([path]() -> std::optional<FileFingerprint> {
      struct ::stat st {};
      if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw fs::filesystem_error("stat", path, std::error_code(errno, std::generic_category()));
      }
      return fingerprintOf(st);
    });
  }
  std::string readText(const std::string& path) override {
    return call<std::string>([path] {
      std::ifstream in(path, std::ios::binary);
      if (!in) throw fs::filesystem_error("read", path, std::error_code(errno, std::generic_category()));
      std::ostringstream buffer;
      buffer << in.rdbuf();
      return std::move(buffer).str();
    });
  }

 private:
  // An operation given up on may still finish later: it owns its inputs and its result, never the caller's.
  template <class T, class Op>
  T call(Op op) {
    auto result = std::make_shared<std::optional<T>>();
    runner_.run([op, result] { *result = op(); }, budget_);
    return std::move(**result);
  }

  std::chrono::milliseconds budget_;
  TimedFileRunner runner_;
};

bool isRetryable(const std::exception& e) {
  if (dynamic_cast<const FileOperationTimeout*>(&e)) return true;
  if (auto fsError = dynamic_cast<const fs::filesystem_error*>(&e); fsError && fsError->code().value() == ETIMEDOUT)
    return true;
  std::string message = e.what();
  std::transform(message.begin(), message.end(), message.begin(), [](unsigned char c) { return std::tolower(c); });
  return message.find("timed out") != std::string::npos;
}

// Writes of one file, across every repository of the process, run one at a time in call order.
class WriteQueue {
 public:
  struct Ticket {
    std::string key;
    uint64_t number;
  };
  static WriteQueue& instance() {
    static WriteQueue queue;
    return queue;
  }
  Ticket enter(const std::string& key) {
    std::unique_lock lock(mutex_);
    auto& line = lines_[key];
    const uint64_t number = line.issued++;
    cv_.wait(lock, [&] { return lines_[key].serving == number; });
    return {key, number};
  }
  // A failed write leaves the queue too, so later writes go on.
  void leave(const Ticket& ticket) {
    {
      std::lock_guard lock(mutex_);
      auto it = lines_.find(ticket.key);
      ++it->second.serving;
      if (it->second.serving == it->second.issued) lines_.erase(it);
    }
    cv_.notify_all();
  }

 private:
  struct Line {
    uint64_t issued = 0;
    uint64_t serving = 0;
  };
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, Line> lines_;
};

struct DecodeOutcome {
  std::optional<JsonMaps> maps;
  std::string error;
};

DecodeOutcome decodeJsonArray(const std::string& text) {
  try {
    Json value = parseJsonText(text);
    if (!value.is_array()) return {std::nullopt, "The JSON value is not an array"};
    JsonMaps maps;
    maps.reserve(value.size());
    for (auto& element : value) maps.push_back(std::move(element));
    return {std::move(maps), {}};
  } catch (const std::exception& e) {
    return {std::nullopt, e.what()};
  }
}

}  // namespace

std::shared_ptr<JsonFileAccess> diskJsonFileAccess(std::chrono::milliseconds budget) {
  return std::make_shared<DiskJsonFileAccess>(budget);
}

JsonFileStore::JsonFileStore(std::string path, JsonFileRepositoryOptions options)
    : path_(fs::absolute(fs::path(path)).lexically_normal().string()),
      logName_(fs::path(path).filename().string()),
      access_(options.access ? std::move(options.access) : diskJsonFileAccess()),
      computer_(std::move(options.computer)),
      pause_(options.pause ? std::move(options.pause)
                           : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }) {
  if (!computer_ && options.useRegisteredPool) {
    try {
      computer_ = ServiceContainer::instance().tryFind<WorkerPool>();
    } catch (const std::exception&) {
      // No pool: large files are decoded inline.
    }
  }
}

JsonFileStore::~JsonFileStore() = default;

int JsonFileStore::joinedReads() const {
  std::lock_guard lock(mutex_);
  return joinedReads_;
}

SharedJsonMaps JsonFileStore::lastGoodOrEmpty() {
  std::lock_guard lock(mutex_);
  return cachedMaps_ ? cachedMaps_ : std::make_shared<const JsonMaps>();
}

template <class T>
T JsonFileStore::withRetry(const std::function<T()>& operation) {
  for (int attempt = 1;; ++attempt) {
    try {
      return operation();
    } catch (const std::exception& e) {
      if (!isRetryable(e) || attempt == kAttempts) throw;
      pause_(std::chrono::milliseconds(250 * attempt));
    }
  }
}

SharedJsonMaps JsonFileStore::readMaps() {
  std::shared_ptr<std::promise<SharedJsonMaps>> owner;
  std::shared_future<SharedJsonMaps> pending;
  {
    std::lock_guard lock(mutex_);
    if (pendingRead_.valid()) {
      ++joinedReads_;
      pending = pendingRead_;
    } else {
      owner = std::make_shared<std::promise<SharedJsonMaps>>();
      pendingRead_ = owner->get_future().share();
    }
  }
  if (!owner) return pending.get();
  SharedJsonMaps result;
  try {
    result = readMapsUncached();
  } catch (const std::exception& e) {
    getLogger().error(logName_ + ": read failed", e.what());
    result = lastGoodOrEmpty();
  }
  {
    std::lock_guard lock(mutex_);
    pendingRead_ = {};
  }
  owner->set_value(result);
  return result;
}

SharedJsonMaps JsonFileStore::readMapsFromDisk() {
  try {
    return readMapsUncached(false);
  } catch (const std::exception& e) {
    getLogger().error(logName_ + ": read failed", e.what());
    return lastGoodOrEmpty();
  }
}

SharedJsonMaps JsonFileStore::readMapsUncached(bool trustCachedStatus) {
  int64_t generation;
  {
    std::lock_guard lock(mutex_);
    generation = writeGeneration_;
  }
  auto failed = [&](const char* step, const std::exception& e) {
    getLogger().warning(logName_ + ": " + step + " failed after retries", e.what());
    return lastGoodOrEmpty();
  };

  std::optional<FileFingerprint> status;
  try {
    status = withRetry<std::optional<FileFingerprint>>([&] { return access_->statIfExists(path_); });
  } catch (const std::exception& e) {
    return failed("stat", e);
  }
  if (!status) {
    std::lock_guard lock(mutex_);
    if (writeGeneration_ == generation) {
      cachedMaps_ = std::make_shared<const JsonMaps>();
      cachedFingerprint_.reset();
      lastDecodeFailed_ = false;
    }
    return cachedMaps_ ? cachedMaps_ : std::make_shared<const JsonMaps>();
  }
  const FileFingerprint fingerprint = *status;
  {
    std::lock_guard lock(mutex_);
    if (trustCachedStatus && cachedMaps_ && cachedFingerprint_ == fingerprint) return cachedMaps_;
  }

  const auto readStart = Clock::now();
  std::string text;
  try {
    text = withRetry<std::string>([&] { return access_->readText(path_); });
  } catch (const std::exception& e) {
    return failed("read", e);
  }
  const int64_t readMs = elapsedMs(readStart);

  if (text.empty()) {
    std::lock_guard lock(mutex_);
    if (writeGeneration_ == generation) {
      cachedMaps_ = std::make_shared<const JsonMaps>();
      cachedFingerprint_ = fingerprint;
      lastDecodeFailed_ = false;
    }
    return cachedMaps_ ? cachedMaps_ : std::make_shared<const JsonMaps>();
  }

  const bool offloaded = fingerprint.size >= kIsolateDecodeThresholdBytes;
  const auto decodeStart = Clock::now();
  DecodeOutcome outcome;
  if (offloaded && computer_ && computer_->isRunning()) {
    // Taken, not copied: a copy of a large list costs as much as half its decoding.
    auto decoding = computer_->run([&text] { return decodeJsonArray(text); });
    outcome = decoding.takeResult();
  } else {
    outcome = decodeJsonArray(text);
  }
  const int64_t decodeMs = elapsedMs(decodeStart);

  if (readMs + decodeMs >= kSlowReadThreshold.count()) {
    getLogger().warning(logName_ + ": slow read " + std::to_string(readMs + decodeMs) + "ms (read " +
                        std::to_string(readMs) + "ms, decode " + std::to_string(decodeMs) + "ms, " +
                        std::to_string(fingerprint.size) + " bytes, offloaded=" + (offloaded ? "true" : "false") +
                        ")");
  }

  if (!outcome.maps) {
    getLogger().error(logName_ + ": decode failed (" + std::to_string(fingerprint.size) + " bytes, " +
                          std::to_string(readMs) + "ms read)",
                      outcome.error);
    std::lock_guard lock(mutex_);
    lastDecodeFailed_ = true;
    return cachedMaps_ ? cachedMaps_ : std::make_shared<const JsonMaps>();
  }
  auto maps = std::make_shared<const JsonMaps>(std::move(*outcome.maps));
  std::lock_guard lock(mutex_);
  if (writeGeneration_ == generation) {
    cachedMaps_ = maps;
    cachedFingerprint_ = fingerprint;
    lastDecodeFailed_ = false;
  }
  return maps;
}

bool JsonFileStore::exists() {
  try {
    return access_->exists(path_);
  } catch (const std::exception& e) {
    getLogger().warning(logName_ + ": exists failed", e.what());
    return false;
  }
}

void JsonFileStore::writeMaps(JsonMaps maps) {
  // Encoded now: later changes to the records do not reach this write.
  const std::string text = Json(maps).dump();
  auto shared = std::make_shared<const JsonMaps>(std::move(maps));
  auto& queue = WriteQueue::instance();
  const auto ticket = queue.enter(path_);
  try {
    writeNow(text, std::move(shared));
  } catch (...) {
    queue.leave(ticket);
    throw;
  }
  queue.leave(ticket);
}

void JsonFileStore::writeNow(const std::string& text, SharedJsonMaps maps) {
  bool keepUnreadable;
  {
    std::lock_guard lock(mutex_);
    keepUnreadable = lastDecodeFailed_;
  }
  // A file that last failed to decode (half synced, edited by hand) is kept aside rather than replaced by
  // the shorter list the caller derived from the fallback read.
  if (keepUnreadable && fs::exists(path_)) {
    const std::string aside = path_ + ".unreadable";
    fs::rename(path_, aside);
    getLogger().warning(logName_ + ": kept the unreadable file as " + aside);
    std::lock_guard lock(mutex_);
    lastDecodeFailed_ = false;
  }
  writeFileFlushedAndRename(path_, text);
  const FileFingerprint fingerprint = access_->stat(path_);
  std::lock_guard lock(mutex_);
  ++writeGeneration_;
  cachedFingerprint_ = fingerprint;
  cachedMaps_ = std::move(maps);
}

}  // namespace kestrun
