#include "ui/shared/hot_keys/in_app_hot_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <atomic>
#include <map>
#include <mutex>

#include "core/kernel/errors.h"
#include "core/kernel/guarded_zone.h"

namespace kestrun {
namespace {

std::atomic<bool> gDisabled{false};

// Matches key presses against the registrations. An application-wide event filter rather than shortcuts
// on a widget: it needs no window to hang on and works for keys registered before any window exists.
class InAppHotKeyRegistry final : public HotKeyManager {
 public:
  Id registerHotKey(const QKeySequence& keys, std::function<void()> handler) override {
    if (gDisabled) throw StateError("In-app hot keys are not available in a secondary window");
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      throw StateError("No application is running to receive hot keys");
    if (keys.count() != 1) throw ArgumentError("A hot key is exactly one key combination");
    std::lock_guard lock(mutex_);
    const Id id = nextId_++;
    entries_[id] = {keys[0], std::move(handler)};
    if (!filterRequested_) {
      filterRequested_ = true;
      // The filter must live on the UI thread; registrations may come from the start-up worker.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { installFilter(); });
    }
    return id;
  }

  void unregisterHotKey(Id id) override {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }

  // Runs the handler of a matching registration; true when the key press was one.
  bool handle(const QKeyEvent& event) {
    const QKeyCombination pressed(event.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(event.key()));
    std::function<void()> handler;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, entry] : entries_)
        if (entry.keys == pressed) {
          handler = entry.handler;
          break;
        }
    }
    if (!handler) return false;
    runGuarded(handler);
    return true;
  }

 private:
  struct Entry {
    QKeyCombination keys;
    std::function<void()> handler;
  };

  class Filter : public QObject {
   public:
    Filter(InAppHotKeyRegistry* registry, QObject* parent) : QObject(parent), registry_(registry) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::KeyPress) return false;
      const auto* key = static_cast<QKeyEvent*>(event);
      return !key->isAutoRepeat() && registry_->handle(*key);
    }

   private:
    InAppHotKeyRegistry* registry_;
  };

  void installFilter() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new Filter(this, app));
  }

  std::mutex mutex_;
  std::map<Id, Entry> entries_;
  Id nextId_ = 1;
  bool filterRequested_ = false;
};

}  // namespace

std::shared_ptr<HotKeyManager> inAppHotKeys() {
  // Lives for the whole process: the application's event filter refers to it.
  static const auto registry = std::make_shared<InAppHotKeyRegistry>();
  return registry;
}

void disableInAppHotKeys() { gDisabled = true; }

}  // namespace kestrun
