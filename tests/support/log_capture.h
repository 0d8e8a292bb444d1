#pragma once
// Records every line the main-window logger writes (info level and above) while it lives; the console
// stays quiet. Lines may arrive from any thread.
#include <QTemporaryDir>
#include <mutex>
#include <string>
#include <vector>

#include "core/logging/kestrun_logger.h"

namespace kestrun::testing {

class LogCapture {
 public:
  // The day file goes to `logFolder`, else to a temporary folder of its own.
  explicit LogCapture(const std::string& logFolder = {}) {
    LogManager::resetForTesting();
    LogManager::initialize(false, logFolder.empty() ? dir_.path().toStdString() : logFolder);
    LogManager::setConsoleSink([](const std::string&) {});
    id_ = LogManager::subscribe([this](const LogEvent& e) {
      std::lock_guard lock(mutex_);
      lines_.push_back(e.line);
    });
  }
  ~LogCapture() {
    LogManager::unsubscribe(id_);
    LogManager::setConsoleSink(nullptr);
    LogManager::resetForTesting();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool contains(const std::string& text) const {
    for (const auto& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  QTemporaryDir dir_;
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace kestrun::testing
