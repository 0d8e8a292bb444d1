#pragma once
// The in-app window manager: the detail windows floating over the pages of the main window, each showing
// one record view. It decides where a new window goes, re-tiles the visible windows after every open, hide
// and restore, keeps the stacking order and the marked tab, hides windows to tabs and brings them back, and
// closes them (Ctrl+W closes the last window in stacking order, hidden or not). On a phone-size layout
// (below 850 logical pixels) opening pushes a page instead.
//
// Registered once in the service container at start-up; the window layer and the tab bar observe it.
// Window numbers are never reused while a controller lives. Everything runs on the UI thread.
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/kernel/service_container.h"
#include "core/navigation/detail_window_stack.h"
#include "ui/shared/hot_keys/in_app_hot_keys.h"

class QWidget;

namespace kestrun {

// Content that takes the full workspace height when it opens in a window (the assistant's chat declares
// itself so).
class FullHeightWindowContent {
 public:
  virtual ~FullHeightWindowContent() = default;
};

// One window: the record of the window list plus the view it shows.
struct KestrunDetailViewWindow : DetailWindowRecord {
  QPointer<QWidget> content;
};

struct WindowTab : WindowTabInfo {
  std::function<void()> onRestore;
  std::function<void()> onFocus;
  bool operator==(const WindowTab& other) const { return id == other.id; }
};

class KestrunWindowManagerController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  // Null `hotKeys`: the controller works without Ctrl+W.
  explicit KestrunWindowManagerController(std::shared_ptr<HotKeyManager> hotKeys = inAppHotKeys());
  ~KestrunWindowManagerController() override;

  // The registered controller; registers a new one first when none is (views that open windows call this
  // so that a window manager exists wherever windows can be opened).
  static std::shared_ptr<KestrunWindowManagerController> ensureRegistered();

  // Start hook: registers Ctrl+W; close hook: removes it. Failures are ignored.
  void onInit() override;
  void onClose() override;

  // Takes `content`. Opens it in a new window on top, or pushes it as a page on a phone-size layout.
  void openInDetailView(QWidget* content, const QString& title);
  void focusWindow(const QString& id);
  void hideDetailViewWindowById(const QString& id);
  void hideDetailViewWindow(int index);
  void restoreDetailViewWindow(const QString& id);
  void removeDetailViewWindowById(const QString& id);
  void removeDetailViewWindow(int index);
  // Closes the last window in stacking order, even a hidden one; nothing is re-tiled.
  void closeTopDetailView();
  void updateDetailViewPositionById(const QString& id, const QRectF& position, bool animate = false);
  void updateDetailViewPosition(int index, const QRectF& position, bool animate);
  std::optional<QRectF> getDetailViewPositionById(const QString& id) const;

  // In stacking order: the first is drawn lowest.
  std::vector<KestrunDetailViewWindow> windows() const;
  int windowCount() const { return stack_.size(); }
  bool isWindowActive(int index) const { return stack_.isWindowActive(index); }
  QString getUniqueWindowTitle(int index) const { return stack_.uniqueTitle(index); }
  std::vector<WindowTab> tabs() const;
  bool hasTabs() const { return stack_.size() > 0; }
  void restoreTab(const QString& id);
  void setActiveTab(const QString& id);
  const std::optional<QString>& activeTabId() const { return stack_.activeTabId(); }

  // The size windows are placed in: the navigation context's, else the app window's, else 1280 × 900.
  static QSizeF screenSize();

 signals:
  // Every add, removal and replacement in the window list, position updates included (the window layer).
  void windowsChanged();
  // Opening, focusing, hiding, restoring, removing and marking a tab (the tab bar).
  void changed();

 private:
  void afterListChange(bool notify);
  void dropContent(const std::optional<QString>& removedId);

  DetailWindowStack stack_;
  std::map<QString, QPointer<QWidget>> contents_;
  std::shared_ptr<HotKeyManager> hotKeys_;
  std::optional<HotKeyManager::Id> closeHotKey_;
};

}  // namespace kestrun
