#pragma once
// A chat history over a temporary settings folder and documents folder, on a fake clock, with the iCloud
// hooks counted instead of called.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/features/agent/chat/chat_records.h"
#include "core/features/agent/data/chat_history_repository.h"
#include "core/kernel/clock.h"

namespace kestrun::testing {

namespace fs = std::filesystem;

// Runs the event loop until the future has finished: each file operation ends with an event posted from
// the chat file worker, which wakes the loop.
template <class T>
QFuture<T> awaitFuture(QFuture<T> future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return future;
}

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ChatHistoryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(clock_);
    settingsDir_ = root_.path().toStdString() + "/settings";
    documentsDir_ = root_.path().toStdString() + "/documents";
    fs::create_directories(settingsDir_);
    fs::create_directories(documentsDir_);
    repository_ = std::make_unique<ChatHistoryRepository>(environment());
  }
  void TearDown() override { setClock(nullptr); }

  ChatHistoryEnvironment environment() {
    ChatHistoryEnvironment env;
    env.settingsDirectory = [this] { return settingsDir_.string(); };
    env.documentsDirectory = [this] { return documentsDir_.string(); };
    env.scheduleUpload = [this] { ++uploads_; };
    env.markDeleted = [this](const std::string& kind, const std::string& id) { marks_.push_back(kind + ":" + id); };
    env.clock = clock_.get();
    env.afterTemporaryWritten = [this] {
      ++fileWrites_;
      if (afterTemporaryWritten_) afterTemporaryWritten_();
    };
    return env;
  }

  fs::path chatsDir() const { return settingsDir_ / "chats"; }
  fs::path indexFile() const { return chatsDir() / "_index.json"; }
  nlohmann::ordered_json readIndex() const { return nlohmann::ordered_json::parse(readText(indexFile())); }

  // A conversation made now; the clock moves on a millisecond so the next one gets another id.
  AgentConversation conversation(const std::string& title, const std::vector<std::string>& userMessages = {}) {
    AgentConversation c = AgentConversation::create(title);
    for (const auto& text : userMessages) c = c.addMessage(AgentMessage::user(text));
    clock_->advance(std::chrono::milliseconds(1));
    return c;
  }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2025, 3, 7, 9, 30));
  QTemporaryDir root_;
  fs::path settingsDir_;
  fs::path documentsDir_;
  std::atomic<int> uploads_ = 0;
  std::atomic<int> fileWrites_ = 0;
  std::function<void()> afterTemporaryWritten_;
  std::vector<std::string> marks_;
  std::unique_ptr<ChatHistoryRepository> repository_;
};

}  // namespace kestrun::testing
