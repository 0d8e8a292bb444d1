#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/data/dual_write.h"
#include "core/data/result.h"
#include "core/kernel/clock.h"
#include "core/kernel/guarded_zone.h"

using namespace kestrun;

namespace {
std::vector<std::string> capturedConsole;

class DataHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::resetForTesting();
    LogManager::setConsoleSink([](const std::string& s) { capturedConsole.push_back(s); });
    LogManager::initialize(false, dir.path().toStdString());
    capturedConsole.clear();
  }
  void TearDown() override { LogManager::resetForTesting(); }
  std::vector<std::string> fileLines() const {
    std::ifstream in(LogManager::logFilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  QTemporaryDir dir;
};
}  // namespace

TEST(ResultWhen, RunsExactlyOneBranch) {
  int failures = 0;
  const auto ok = Result<int>::success(4);
  EXPECT_EQ(ok.when([](int v) { return v * 2; }, [&](const Failure&) { return ++failures; }), 8);
  EXPECT_EQ(failures, 0);
  int successes = 0;
  const auto bad = Result<int>::failure({"no"});
  EXPECT_EQ(bad.when([&](int) { return ++successes; }, [](const Failure& f) { return int(f.message.size()); }), 2);
  EXPECT_EQ(successes, 0);
}

TEST_F(DataHelpersTest, DualWriteKeepsTheRowWhenSamplesFail) {
  int value = dualWrite(
      "Garmin sleep 2024-03-15", [] { return 7; }, []() { throw std::runtime_error("disk full"); });
  EXPECT_EQ(value, 7);
  const auto lines = fileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("WARNING [W] Garmin sleep 2024-03-15: DuckDB sample save failed, metadata saved, graphs "
                          "may be empty for this session Error: disk full"),
            std::string::npos);
}

TEST_F(DataHelpersTest, DualWriteRelationalFailureSkipsSamplesAndLogsNothing) {
  bool sampled = false;
  EXPECT_THROW(dualWrite(
                   "Polar sleep x", []() -> int { throw std::runtime_error("locked"); }, [&] { sampled = true; }),
               std::runtime_error);
  EXPECT_FALSE(sampled);
  EXPECT_TRUE(fileLines().empty());
}

TEST_F(DataHelpersTest, UncaughtErrorsAreLoggedWithTypeAndForwarded) {
  auto reporter = std::make_shared<LocalCrashReporter>();
  setCrashReporter(reporter);
  runGuarded([] { throw std::out_of_range("index 3"); });
  const auto lines = fileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ERROR [E] Uncaught zone error: type=std::out_of_range, message=index 3"),
            std::string::npos);
  ASSERT_EQ(reporter->captures().size(), 1u);
  EXPECT_EQ(reporter->captures()[0].type, "std::out_of_range");
  setCrashReporter(std::make_shared<LocalCrashReporter>());
}

TEST(LocalCrashReporterTest, KeepsTheNewestHundredCaptures) {
  LocalCrashReporter reporter;
  for (int i = 0; i < 250; ++i) reporter.captureException("std::runtime_error", std::to_string(i), "");
  const auto captures = reporter.captures();
  ASSERT_EQ(captures.size(), LocalCrashReporter::kMaxCaptures);
  EXPECT_EQ(captures.front().message, "150");
  EXPECT_EQ(captures.back().message, "249");
}
