#include "core/logging/kestrun_logger.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

using namespace kestrun;

namespace {

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::resetForTesting();
    setClock(clock_);
    LogManager::setConsoleSink([this](const std::string& s) { console_.push_back(s); });
  }
  void TearDown() override {
    LogManager::resetForTesting();
    setClock(nullptr);
  }
  std::vector<std::string> fileLines() const {
    std::ifstream in(LogManager::logFilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  QTemporaryDir dir_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2024, 3, 15, 9, 5, 7, 123));
  std::vector<std::string> console_;
};

}  // namespace

TEST_F(LoggerTest, MainWindowWritesInfoAndAboveToTheDayFileAndWarningsToConsole) {
  LogManager::initialize(false, dir_.path().toStdString());
  EXPECT_EQ(LogManager::logFilePath(), dir_.path().toStdString() + "/logs/kestrun_logs_2024-03-15.txt");

  getLogger().debug("Dropped: debug");
  getLogger().info("Store: opened", std::nullopt, "frame #0");
  clock_->advance(std::chrono::microseconds(456));
  getLogger().warning("Sync: slow", "timeout", "frame #0\nframe #1");
  getLogger().error("Sync: failed", "boom", "   ");

  const std::vector<std::string> expected = {
      "2024-03-15 09:05:07.123 INFO [I] Store: opened",
      "2024-03-15 09:05:07.123456 WARNING [W] Sync: slow Error: timeout StackTrace: frame #0frame #1",
      "2024-03-15 09:05:07.123456 ERROR [E] Sync: failed Error: boom",
  };
  EXPECT_EQ(fileLines(), expected);
  ASSERT_EQ(console_.size(), 2u);
  EXPECT_EQ(console_[0],
            "2024-03-15 09:05:07.123456 WARNING [W] Sync: slow\n"
            "2024-03-15 09:05:07.123456 WARNING Error: timeout\n"
            "2024-03-15 09:05:07.123456 WARNING StackTrace:\n"
            "2024-03-15 09:05:07.123456 WARNING frame #0\nframe #1");
}

TEST_F(LoggerTest, FileLinesAreCleanedToPrintableAsciiButConsoleKeepsTheText) {
  LogManager::initialize(false, dir_.path().toStdString());
  getLogger().warning("a\tb\nc caf\xC3\xA9 \xF0\x9F\x9A\xB4 \x1B[31mred\x1B[0m\x1B[K!  ");
  ASSERT_EQ(fileLines().size(), 1u);
  EXPECT_EQ(fileLines()[0], "2024-03-15 09:05:07.123 WARNING [W] abc caf  red!");
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_NE(console_[0].find("caf\xC3\xA9"), std::string::npos);
}

TEST_F(LoggerTest, EventsArePublishedOnlyForWrittenLines) {
  LogManager::initialize(false, dir_.path().toStdString());
  std::vector<LogEvent> events;
  const int id = LogManager::subscribe([&](const LogEvent& e) { events.push_back(e); });
  getLogger().debug("no");
  getLogger().info("yes");
  LogManager::unsubscribe(id);
  getLogger().info("after");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, LogLevel::info);
  EXPECT_EQ(events[0].line, "2024-03-15 09:05:07.123 INFO [I] yes");
}

TEST_F(LoggerTest, UnwritableFileIsReportedOnConsoleAndLoggingGoesOn) {
  // A regular file where the logs folder should be makes every append fail.
  std::ofstream(dir_.filePath("logs").toStdString()) << "x";
  LogManager::initialize(false, dir_.path().toStdString());
  getLogger().info("lost");
  getLogger().info("lost too");
  ASSERT_EQ(console_.size(), 2u);
  EXPECT_EQ(console_[0].rfind("Failed to write log file: ", 0), 0u);
}

TEST_F(LoggerTest, EmptyDataFolderIsAnErrorNotAFileAtRoot) {
  EXPECT_THROW(LogManager::initialize(false, ""), ArgumentError);
  EXPECT_FALSE(LogManager::isInitialized());
}

TEST_F(LoggerTest, SecondaryWindowAndFallbackWriteNoFile) {
  getLogger().error("before init");
  LogManager::initialize(true, "");
  getLogger().error("secondary");
  EXPECT_TRUE(LogManager::isSecondaryWindow());
  EXPECT_TRUE(LogManager::logFilePath().empty());
#ifdef NDEBUG
  EXPECT_TRUE(console_.empty());  // release builds drop them entirely
#endif
}

TEST_F(LoggerTest, WorkerThreadsShareTheDayFile) {
  LogManager::initialize(false, dir_.path().toStdString());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) getLogger().info("worker " + std::to_string(t));
    });
  for (auto& th : threads) th.join();
  const auto lines = fileLines();
  ASSERT_EQ(lines.size(), 200u);
  for (const auto& line : lines) EXPECT_EQ(line.rfind("2024-03-15 09:05:07.123 INFO [I] worker ", 0), 0u);
}
