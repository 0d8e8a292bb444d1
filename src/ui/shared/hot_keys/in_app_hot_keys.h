#pragma once
// In-app hot keys: key combinations handled while any window of the app has keyboard focus, whichever
// view holds it. Each owner registers its keys when it starts and unregisters them when it closes.
// Written as Ctrl+…; Qt shows and matches them as ⌘… on macOS.
#include <QKeySequence>
#include <functional>
#include <memory>

namespace kestrun {

class HotKeyManager {
 public:
  using Id = int;
  virtual ~HotKeyManager() = default;
  // Registers a one-chord key sequence; the handler runs on the UI thread. Throws when keys cannot be
  // registered (no application, or a secondary-window process).
  virtual Id registerHotKey(const QKeySequence& keys, std::function<void()> handler) = 0;
  // Unknown or already removed ids are ignored.
  virtual void unregisterHotKey(Id id) = 0;
};

// The process's manager. Safe to call from any thread; registrations take effect on the UI thread.
std::shared_ptr<HotKeyManager> inAppHotKeys();
// A secondary-window process registers no hot keys: from now on every registration fails.
void disableInAppHotKeys();

}  // namespace kestrun
