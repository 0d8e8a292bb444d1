#pragma once
// The app-wide logger. Main window: info and above to the day's file, warning and above to the console.
// Secondary windows and anything logged before initialisation: console only, and only in development builds.
// Safe to call from any thread: worker threads write to the main window's file too, so nothing they log
// is lost.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"

namespace kestrun {

enum class LogLevel { trace, debug, info, warning, error, fatal };

std::string_view logLevelName(LogLevel level);  // "info", "warning", …

struct LogEvent {
  LogLevel level;
  std::string line;  // the finished file line, without its line break
  DateTime time;
};

class Logger {
 public:
  using Detail = std::optional<std::string>;
  void debug(std::string_view message, Detail error = {}, Detail stackTrace = {}) {
    log(LogLevel::debug, message, error, stackTrace);
  }
  void info(std::string_view message, Detail error = {}, Detail stackTrace = {}) {
    log(LogLevel::info, message, error, stackTrace);
  }
  void warning(std::string_view message, Detail error = {}, Detail stackTrace = {}) {
    log(LogLevel::warning, message, error, stackTrace);
  }
  void error(std::string_view message, Detail error = {}, Detail stackTrace = {}) {
    log(LogLevel::error, message, error, stackTrace);
  }
  void log(LogLevel level, std::string_view message, const Detail& error, const Detail& stackTrace);
};

class LogManager {
 public:
  // Main window: `dataFolder` is the app's data folder; an empty path is an error (nothing is written at "/").
  static void initialize(bool isSecondaryWindow, const std::string& dataFolder);
  static Logger& logger();
  static bool isInitialized();
  static bool isSecondaryWindow();
  static std::string logFilePath();  // empty until a main-window initialisation

  // Receives every event written to the file. Returns an id for unsubscribe.
  static int subscribe(std::function<void(const LogEvent&)> listener);
  static void unsubscribe(int id);

  // Console output goes here; tests capture it. Defaults to standard error.
  static void setConsoleSink(std::function<void(const std::string&)> sink);
  // Back to the uninitialised state; for tests only.
  static void resetForTesting();
};

Logger& getLogger();

// "\x1B[…m" sequences and every character outside printable ASCII removed, then trimmed.
std::string cleanLogText(std::string_view text);
// "YYYY-MM-DD HH:MM:SS.mmm" plus microseconds when they are not zero.
std::string logTimestamp(const DateTime& localTime);

}  // namespace kestrun
