#include "core/logging/kestrun_logger.h"

#include "core/common/text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <vector>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

bool isDevelopmentBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

enum class Mode { fallback, secondary, mainWindow };

struct State {
  std::mutex mutex;
  Mode mode = Mode::fallback;
  std::string filePath;
  std::map<int, std::function<void(const LogEvent&)>> listeners;
  int nextListener = 1;
  std::function<void(const std::string&)> console;
};

State& state() {
  static State s;
  return s;
}

void writeConsole(State& s, const std::string& text) {
  if (s.console)
    s.console(text);
  else
    std::cerr << text << std::endl;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The printer: head line, error line, stack trace for warnings and above.
std::vector<std::string> printLines(LogLevel level, std::string_view message, const Logger::Detail& error,
                                    const Logger::Detail& stackTrace) {
  std::vector<std::string> lines;
  const std::string name(logLevelName(level));
  lines.push_back("[" + std::string(1, static_cast<char>(std::toupper(name[0]))) + "] " + std::string(message));
  if (error) lines.push_back("Error: " + *error);
  if (level >= LogLevel::warning && stackTrace && !trimmed(*stackTrace).empty()) {
    lines.emplace_back("StackTrace:");
    lines.push_back(*stackTrace);
  }
  return lines;
}

// Pretty console form for the fallback and secondary-window loggers (development builds only).
void prettyConsole(State& s, LogLevel level, std::string_view message, const Logger::Detail& error,
                   const Logger::Detail& stackTrace) {
  if (!isDevelopmentBuild() || level < LogLevel::debug) return;
  std::string text = upper(logLevelName(level)) + " " + std::string(message);
  if (error) text += "\n" + *error;
  if (stackTrace && !trimmed(*stackTrace).empty()) {
    const auto firstLine = stackTrace->substr(0, stackTrace->find('\n'));
    text += "\n" + firstLine;
  }
  writeConsole(s, text);
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::trace: return "trace";
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
    case LogLevel::fatal: return "fatal";
  }
  return "info";
}

std::string cleanLogText(std::string_view text) {
  static const std::regex ansi("\x1B\\[[0-9;]*[mK]");
  const std::string noAnsi = std::regex_replace(std::string(text), ansi, "");
  std::string printable;
  printable.reserve(noAnsi.size());
  for (const char c : noAnsi) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) printable.push_back(c);
  }
  return trimmed(printable);
}

std::string logTimestamp(const DateTime& t) {
  const auto f = t.fields();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.year, f.month, f.day, f.hour, f.minute,
                f.second, t.millisecond());
  std::string out(buf);
  if (t.microsecond() != 0) {
    std::snprintf(buf, sizeof buf, "%03d", t.microsecond());
    out += buf;
  }
  return out;
}

void Logger::log(LogLevel level, std::string_view message, const Detail& error, const Detail& stackTrace) {
  State& s = state();
  std::unique_lock lock(s.mutex);
  if (s.mode != Mode::mainWindow) {
    prettyConsole(s, level, message, error, stackTrace);
    return;
  }
  // Production filter: records below info are dropped before printing.
  if (level < LogLevel::info) return;
  const std::vector<std::string> lines = printLines(level, message, error, stackTrace);
  const DateTime now = clock().now();
  const std::string time = logTimestamp(now);
  const std::string levelName = upper(logLevelName(level));
  if (level >= LogLevel::warning) {
    std::string console;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) console += '\n';
      console += time + " " + levelName + " " + lines[i];
    }
    writeConsole(s, console);
  }
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += ' ';
    joined += lines[i];
  }
  LogEvent event{level, time + " " + levelName + " " + cleanLogText(joined), now};
  try {
    const std::filesystem::path path(s.filePath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open " + s.filePath);
    out << event.line << '\n';
    out.close();
    if (!out) throw std::runtime_error("cannot append to " + s.filePath);
  } catch (const std::exception& e) {
    writeConsole(s, std::string("Failed to write log file: ") + e.what());
    return;
  }
  const auto listeners = s.listeners;
  lock.unlock();
  for (const auto& [id, listener] : listeners) listener(event);
}

void LogManager::initialize(bool isSecondaryWindow, const std::string& dataFolder) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (isSecondaryWindow) {
    s.mode = Mode::secondary;
    return;
  }
  if (dataFolder.empty()) throw ArgumentError("LogManager: the data folder path is empty");
  const std::string iso = clock().now().toIso8601String();
  const std::string date = iso.substr(0, iso.find('T'));
  s.filePath = dataFolder + "/logs/kestrun_logs_" + date + ".txt";
  s.mode = Mode::mainWindow;
}

Logger& LogManager::logger() {
  static Logger logger;  // the mode decides what a record does
  return logger;
}

bool LogManager::isInitialized() {
  std::lock_guard lock(state().mutex);
  return state().mode != Mode::fallback;
}

bool LogManager::isSecondaryWindow() {
  std::lock_guard lock(state().mutex);
  return state().mode == Mode::secondary;
}

std::string LogManager::logFilePath() {
  std::lock_guard lock(state().mutex);
  return state().filePath;
}

int LogManager::subscribe(std::function<void(const LogEvent&)> listener) {
  std::lock_guard lock(state().mutex);
  const int id = state().nextListener++;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void LogManager::unsubscribe(int id) {
  std::lock_guard lock(state().mutex);
  state().listeners.erase(id);
}

void LogManager::setConsoleSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(state().mutex);
  state().console = std::move(sink);
}

void LogManager::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().mode = Mode::fallback;
  state().filePath.clear();
  state().listeners.clear();
  state().console = nullptr;
}

Logger& getLogger() { return LogManager::logger(); }

}  // namespace kestrun
