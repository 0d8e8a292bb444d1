#pragma once
// The agent core's own logger: every record goes to the logging category "local_agent_core" and, once the
// host has installed one, to a replaceable log function through which the app routes it into its own log.
// The core thus depends on no app code. Safe to use from any thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLoggingCategory;

namespace kestrun::agent {

enum class LocalAgentLogLevel { debug, info, warning, error };

using LocalAgentLogFunction =
    std::function<void(LocalAgentLogLevel level, const std::string& message,
                       const std::optional<std::string>& error, const std::optional<std::string>& stackTrace)>;

// Replaces the host's log function; an empty function removes it.
void setLocalAgentLogFunction(LocalAgentLogFunction function);

// The category "local_agent_core". Debug and warning records are off unless QT_LOGGING_RULES turns them on.
const QLoggingCategory& localAgentCoreCategory();

class LocalAgentLogger {
 public:
  std::string_view name() const { return "local_agent_core"; }
  void d(std::string_view message) const;
  void w(std::string_view message) const;
  // Logged as "LocalAgentLoop error" with the error and its stack trace.
  void e(std::string_view error, std::string_view stackTrace = {}) const;
};

const LocalAgentLogger& getLogger();

}  // namespace kestrun::agent
