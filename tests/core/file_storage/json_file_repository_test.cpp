#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/data/file_storage/json_file_repository.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

// The disk, with failures queued per operation and a read that can be held until released.
class ScriptedFileAccess : public JsonFileAccess {
 public:
  enum class Op { exists, stat, read };

  bool exists(const std::string& path) override {
    failIfQueued(Op::exists);
    return fs::exists(path);
  }
  FileFingerprint stat(const std::string& path) override {
    failIfQueued(Op::stat);
    ++stats;
    return disk_->stat(path);
  }
  std::string readText(const std::string& path) override {
    failIfQueued(Op::read);
    ++reads;
    {
      std::unique_lock lock(m_);
      readEntered = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return !holdReads; });
    }
    return disk_->readText(path);
  }

  void queueFailure(Op op, std::function<void()> thrower) {
    std::lock_guard lock(m_);
    failures_.push_back({op, std::move(thrower)});
  }
  void hold() { holdReads = true; }
  void waitForRead() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return readEntered; });
  }
  void release() {
    std::lock_guard lock(m_);
    holdReads = false;
    cv_.notify_all();
  }

  std::atomic<int> reads = 0;
  std::atomic<int> stats = 0;

 private:
  void failIfQueued(Op op) {
    std::function<void()> thrower;
    {
      std::lock_guard lock(m_);
      if (!failures_.empty() && failures_.front().first == op) {
        thrower = std::move(failures_.front().second);
        failures_.pop_front();
      }
    }
    if (thrower) thrower();
  }
  std::shared_ptr<JsonFileAccess> disk_ = diskJsonFileAccess();
  std::mutex m_;
  std::condition_variable cv_;
  bool holdReads = false;
  bool readEntered = false;
  std::deque<std::pair<Op, std::function<void()>>> failures_;
};

struct Script {
  std::string id;
  std::string name;
};
Json scriptToMap(const Script& s) { return Json{{"id", s.id}, {"name", s.name}}; }

class JsonFileRepositoryTest : public ::testing::Test {
 protected:
  std::string file() const { return dir.filePath("custom_scripts.json").toStdString(); }
  void writeRaw(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  std::string readRaw() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  JsonFileRepository<Script> repo() {
    JsonFileRepositoryOptions options;
    options.access = access;
    options.useRegisteredPool = false;
    options.pause = [this](std::chrono::milliseconds d) { pauses.push_back(d); };
    return JsonFileRepository<Script>(file(), scriptToMap, options);
  }

  QTemporaryDir dir;
  std::shared_ptr<ScriptedFileAccess> access = std::make_shared<ScriptedFileAccess>();
  std::vector<std::chrono::milliseconds> pauses;
  testing::LogCapture log;
};

TEST_F(JsonFileRepositoryTest, ConcurrentReadsShareOneFileReadAndOneList) {
  writeRaw(R"([{"id":"a"}])");
  auto r = repo();
  access->hold();
  SharedJsonMaps first, second;
  std::thread a([&] { first = r.readMaps(); });
  access->waitForRead();
  std::thread b([&] { second = r.readMaps(); });
  while (r.joinedReads() == 0) std::this_thread::yield();
  access->release();
  a.join();
  b.join();
  EXPECT_EQ(access->reads.load(), 1);
  ASSERT_EQ(first, second);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0]["id"], "a");

  // Unchanged file: answered from the cache without reading it again.
  EXPECT_EQ(r.readMaps(), first);
  EXPECT_EQ(access->reads.load(), 1);
}

TEST_F(JsonFileRepositoryTest, ChangedModificationTimeWithSameSizeDecodesAgain) {
  writeRaw(R"([{"id":"a"}])");
  auto r = repo();
  ASSERT_EQ((*r.readMaps())[0]["id"], "a");
  writeRaw(R"([{"id":"b"}])");
  fs::last_write_time(file(), fs::last_write_time(file()) + std::chrono::seconds(5));
  EXPECT_EQ((*r.readMaps())[0]["id"], "b");
  EXPECT_EQ(access->reads.load(), 2);
}

TEST_F(JsonFileRepositoryTest, MissingAndEmptyFilesReadAsEmptyLists) {
  auto r = repo();
  EXPECT_TRUE(r.readMaps()->empty());
  EXPECT_FALSE(r.exists());
  writeRaw("");
  EXPECT_TRUE(r.readMaps()->empty());
  EXPECT_TRUE(r.readMaps()->empty());
  EXPECT_EQ(access->reads.load(), 1);  // the empty file's fingerprint is kept
}

// The disk answers existence and status in one trip: a missing file, or a path through a file, is none.
TEST(DiskJsonFileAccess, StatusIfPresentTellsMissingFromPresent) {
  QTemporaryDir dir;
  auto disk = diskJsonFileAccess();
  const std::string file = dir.filePath("a.json").toStdString();
  EXPECT_FALSE(disk->statIfExists(file));
  std::ofstream(file) << "[]";
  const auto status = disk->statIfExists(file);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, disk->stat(file));
  EXPECT_EQ(status->size, 2);
  EXPECT_FALSE(disk->statIfExists(file + "/below"));
}

TEST_F(JsonFileRepositoryTest, ObjectInsteadOfArrayAnswersPreviousListAndIsKeptAsideOnWrite) {
  auto r = repo();
  r.writeItems({{"a", "one"}});
  writeRaw(R"({"id":"half-synced"})");
  fs::last_write_time(file(), fs::last_write_time(file()) + std::chrono::seconds(5));
  const auto answered = r.readMaps();
  ASSERT_EQ(answered->size(), 1u);
  EXPECT_EQ((*answered)[0]["id"], "a");
  EXPECT_TRUE(log.contains("custom_scripts.json: decode failed ("));

  r.writeItems({{"b", "two"}});
  std::ifstream aside(file() + ".unreadable");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), R"({"id":"half-synced"})");
  EXPECT_TRUE(log.contains(file() + ".unreadable"));
  EXPECT_EQ(readRaw(), R"([{"id":"b","name":"two"}])");

  // A file that decodes again is overwritten normally.
  r.writeItems({{"c", "three"}});
  std::ifstream stillAside(file() + ".unreadable");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stillAside), {}), R"({"id":"half-synced"})");
}

TEST_F(JsonFileRepositoryTest, TimeOutsAreRetriedWithBackOffOtherErrorsAreNot) {
  writeRaw(R"([{"id":"a"}])");
  struct Case {
    const char* name;
    std::vector<std::function<void()>> failures;
    std::vector<std::chrono::milliseconds> pauses;
    size_t size;
  };
  const auto timeout = [] { throw FileOperationTimeout("The file operation timed out"); };
  const auto etimedout = [] { throw fs::filesystem_error("read", std::error_code(ETIMEDOUT, std::generic_category())); };
  const auto denied = [] { throw fs::filesystem_error("read", std::error_code(EACCES, std::generic_category())); };
  const auto message = [] { throw std::runtime_error("Operation Timed Out by the provider"); };
  using ms = std::chrono::milliseconds;
  const std::vector<Case> cases = {
      {"two time-outs then success", {timeout, etimedout}, {ms(250), ms(500)}, 1},
      {"timed out in the message", {message}, {ms(250)}, 1},
      {"three time-outs", {timeout, timeout, timeout}, {ms(250), ms(500)}, 0},
      {"permission denied", {denied}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pauses.clear();
    log.clear();
    auto r = repo();
    for (const auto& f : c.failures) access->queueFailure(ScriptedFileAccess::Op::read, f);
    EXPECT_EQ(r.readMaps()->size(), c.size);
    EXPECT_EQ(pauses, c.pauses);
    EXPECT_EQ(log.contains("custom_scripts.json: read failed after retries"), c.size == 0);
  }
}

TEST_F(JsonFileRepositoryTest, StatusFailureAnswersTheLastGoodList) {
  writeRaw(R"([{"id":"a"}])");
  auto r = repo();
  ASSERT_EQ(r.readMaps()->size(), 1u);
  access->queueFailure(ScriptedFileAccess::Op::stat,
                       [] { throw fs::filesystem_error("stat", std::error_code(EIO, std::generic_category())); });
  EXPECT_EQ(r.readMaps()->size(), 1u);
  EXPECT_TRUE(log.contains("custom_scripts.json: stat failed after retries"));
}

TEST_F(JsonFileRepositoryTest, WritesLandInCallOrderAndLeaveNoTemporaryFile) {
  auto r = repo();
  auto other = repo();  // a second instance over the same file shares the queue
  r.writeItems({{"1", "first"}});
  other.writeItems({{"2", "second"}});
  EXPECT_EQ(readRaw(), R"([{"id":"2","name":"second"}])");
  EXPECT_FALSE(fs::exists(file() + ".tmp"));
  // The writer's own cache holds its list without reading the file.
  EXPECT_EQ((*other.readMaps())[0]["id"], "2");
  EXPECT_EQ(access->reads.load(), 0);
}

TEST_F(JsonFileRepositoryTest, FailedWriteDoesNotBlockTheNextAndKeepsTheCache) {
  auto r = repo();
  r.writeItems({{"a", "one"}});
  fs::create_directory(file() + ".tmp");  // the temporary file cannot be opened
  EXPECT_ANY_THROW(r.writeItems({{"b", "two"}}));
  EXPECT_EQ((*r.readMaps())[0]["id"], "a");
  fs::remove(file() + ".tmp");
  r.writeItems({{"c", "three"}});
  EXPECT_EQ(readRaw(), R"([{"id":"c","name":"three"}])");
}

TEST_F(JsonFileRepositoryTest, WriteCreatesTheMissingFolder) {
  JsonFileRepository<Script> r(dir.filePath("a/b/custom_scripts.json").toStdString(), scriptToMap);
  r.writeItems({{"x", "y"}});
  EXPECT_TRUE(r.exists());
  EXPECT_EQ((*r.readMaps())[0]["name"], "y");
}

TEST(DiskJsonFileAccess, StuckOperationTimesOut) {
  // A read of a FIFO without a writer blocks in open(): the budget gives up on it.
  QTemporaryDir dir;
  const std::string fifo = dir.filePath("stuck").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto access = diskJsonFileAccess(std::chrono::milliseconds(20));
  EXPECT_THROW(access->readText(fifo), FileOperationTimeout);
  EXPECT_TRUE(access->exists(fifo));  // later operations go to a fresh helper
  std::ofstream(fifo) << "";           // unblocks the abandoned helper
}

}  // namespace
}  // namespace kestrun
