#pragma once
// The outermost catcher: every error that nothing else caught is logged and handed to the crash reporter,
// and the app keeps running.
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kestrun {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void captureException(const std::string& type, const std::string& message,
                                const std::string& stackTrace) = 0;
};

// Records captures in memory and sends nothing: no crash-report service is configured in this build.
// Keeps the newest 100, so a handler that throws on every event cannot grow it without end.
class LocalCrashReporter final : public CrashReporter {
 public:
  static constexpr size_t kMaxCaptures = 100;
  struct Capture {
    std::string type, message, stackTrace;
  };
  void captureException(const std::string& type, const std::string& message,
                        const std::string& stackTrace) override;
  std::vector<Capture> captures() const;  // oldest first

 private:
  mutable std::mutex mutex_;
  std::deque<Capture> captures_;
};

void setCrashReporter(std::shared_ptr<CrashReporter> reporter);
std::shared_ptr<CrashReporter> crashReporter();

// Logs "Uncaught zone error: type=<type>, message=<text>" at error level and forwards to the crash reporter.
void reportUncaughtError(std::exception_ptr error, const std::string& stackTrace = {});

// Runs `f`, reporting anything it throws instead of letting it escape.
template <class F>
void runGuarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
}

}  // namespace kestrun
