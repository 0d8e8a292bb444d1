#pragma once
// Clean-up callbacks of the objects the latest initialisation made; the soft restart runs them in order.
#include <functional>
#include <mutex>
#include <vector>

namespace kestrun {

class AppRuntimeDisposables {
 public:
  static void addSync(std::function<void()> callback);
  // Runs and forgets every callback; a failing one is logged and the next one runs.
  static void disposeAll();
  // Forgets every callback without running it.
  static void clear();
  static size_t size();
};

}  // namespace kestrun
