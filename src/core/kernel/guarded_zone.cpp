#include "core/kernel/guarded_zone.h"

#include <mutex>
#include <typeinfo>

#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {
std::mutex reporterMutex;
std::shared_ptr<CrashReporter>& installedReporter() {
  static std::shared_ptr<CrashReporter> r = std::make_shared<LocalCrashReporter>();
  return r;
}
}  // namespace

void LocalCrashReporter::captureException(const std::string& type, const std::string& message,
                                          const std::string& stackTrace) {
  std::lock_guard lock(mutex_);
  captures_.push_back({type, message, stackTrace});
  if (captures_.size() > kMaxCaptures) captures_.pop_front();
}

std::vector<LocalCrashReporter::Capture> LocalCrashReporter::captures() const {
  std::lock_guard lock(mutex_);
  return {captures_.begin(), captures_.end()};
}

void setCrashReporter(std::shared_ptr<CrashReporter> reporter) {
  std::lock_guard lock(reporterMutex);
  installedReporter() = std::move(reporter);
}

std::shared_ptr<CrashReporter> crashReporter() {
  std::lock_guard lock(reporterMutex);
  return installedReporter();
}

void reportUncaughtError(std::exception_ptr error, const std::string& stackTrace) {
  std::string type = "unknown";
  std::string message;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    type = demangledTypeName(typeid(e).name());
    message = e.what();
  } catch (...) {
    type = "unknown";
    message = "non-standard exception";
  }
  getLogger().error("Uncaught zone error: type=" + type + ", message=" + message, message,
                    stackTrace.empty() ? Logger::Detail{} : Logger::Detail{stackTrace});
  if (auto reporter = crashReporter()) reporter->captureException(type, message, stackTrace);
}

}  // namespace kestrun
