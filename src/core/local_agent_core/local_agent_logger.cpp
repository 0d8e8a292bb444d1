#include "core/local_agent_core/local_agent_logger.h"

#include <QLoggingCategory>
#include <mutex>

namespace kestrun::agent {
namespace {

// Only errors reach standard error by default: the host's log function receives every record.
Q_LOGGING_CATEGORY(lcLocalAgentCore, "local_agent_core", QtCriticalMsg)

std::mutex& functionMutex() {
  static std::mutex m;
  return m;
}
LocalAgentLogFunction& installedFunction() {
  static LocalAgentLogFunction f;
  return f;
}

void forward(LocalAgentLogLevel level, std::string_view message, std::optional<std::string> error = {},
             std::optional<std::string> stackTrace = {}) {
  LocalAgentLogFunction f;
  {
    std::lock_guard lock(functionMutex());
    f = installedFunction();
  }
  if (f) f(level, std::string(message), error, stackTrace);
}

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void setLocalAgentLogFunction(LocalAgentLogFunction function) {
  std::lock_guard lock(functionMutex());
  installedFunction() = std::move(function);
}

const QLoggingCategory& localAgentCoreCategory() { return lcLocalAgentCore(); }

void LocalAgentLogger::d(std::string_view message) const {
  qCDebug(lcLocalAgentCore).noquote() << qt(message);
  forward(LocalAgentLogLevel::debug, message);
}

void LocalAgentLogger::w(std::string_view message) const {
  qCWarning(lcLocalAgentCore).noquote() << qt(message);
  forward(LocalAgentLogLevel::warning, message);
}

void LocalAgentLogger::e(std::string_view error, std::string_view stackTrace) const {
  qCCritical(lcLocalAgentCore).noquote() << "LocalAgentLoop error" << qt(error) << qt(stackTrace);
  forward(LocalAgentLogLevel::error, "LocalAgentLoop error", std::string(error),
          stackTrace.empty() ? std::nullopt : std::optional<std::string>(stackTrace));
}

const LocalAgentLogger& getLogger() {
  static const LocalAgentLogger logger;
  return logger;
}

}  // namespace kestrun::agent
