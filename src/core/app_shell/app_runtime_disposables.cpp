#include "core/app_shell/app_runtime_disposables.h"

#include <exception>

#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {
std::mutex mutex;
std::vector<std::function<void()>>& disposers() {
  static std::vector<std::function<void()>> list;
  return list;
}
}  // namespace

void AppRuntimeDisposables::addSync(std::function<void()> callback) {
  std::lock_guard lock(mutex);
  disposers().push_back(std::move(callback));
}

void AppRuntimeDisposables::disposeAll() {
  std::vector<std::function<void()>> list;
  {
    std::lock_guard lock(mutex);
    list.swap(disposers());
  }
  for (auto& callback : list) {
    try {
      callback();
    } catch (const std::exception& e) {
      getLogger().warning("Disposer failed during soft restart", e.what());
    }
  }
}

void AppRuntimeDisposables::clear() {
  std::lock_guard lock(mutex);
  disposers().clear();
}

size_t AppRuntimeDisposables::size() {
  std::lock_guard lock(mutex);
  return disposers().size();
}

}  // namespace kestrun
