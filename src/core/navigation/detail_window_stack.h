#pragma once
// The state of the in-app detail windows without their views: the records in stacking order (first drawn
// lowest, last on top), the marked tab, numbering, display titles, tabs and re-tiling. The window manager
// controller wraps it with the views, notifications and the navigation context.
//
// Operations that re-tile take the size of the navigation context; none means there is no context and the
// windows keep their rectangles. Operations by id or index that find no window do nothing and answer false.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace kestrun {

struct DetailWindowRecord {
  QString id;              // "window_" and the window number
  QString title;           // as the opener gave it
  int openOrder = 0;       // orders display titles and tabs
  QRectF position;         // in the app content's coordinates
  bool animate = true;     // glide to `position` (open, re-tile, snap) or jump (drag, resize step)
  bool isVisible = true;   // false while hidden to a tab
  bool isFullHeight = false;

  bool operator==(const DetailWindowRecord&) const = default;
};

enum class WindowTabType { active, hidden };

// The tab bar's view of one window.
struct WindowTabInfo {
  QString id;
  QString title;  // numbered like the display title
  WindowTabType type = WindowTabType::active;
  bool isTop = false;  // visible and the top visible window
};

// How one tab looks: the top window's tab joins the page below it, other visible windows read normally,
// hidden ones are dimmed unless their tab is the marked one.
enum class WindowTabLook { top, visible, hiddenMarked, hidden };
WindowTabLook windowTabLook(const WindowTabInfo& tab, const std::optional<QString>& activeTabId);
const char* windowTabTooltip(WindowTabLook look);

// The display title of each window: its title, then " 2", " 3", ... for later windows of the same title in
// opening order (hidden windows count too).
std::vector<QString> uniqueWindowTitles(const std::vector<DetailWindowRecord>& windows);

class DetailWindowStack {
 public:
  const std::vector<DetailWindowRecord>& windows() const { return windows_; }
  int size() const { return static_cast<int>(windows_.size()); }
  const std::optional<QString>& activeTabId() const { return activeTabId_; }
  int indexOf(const QString& id) const;  // -1 when unknown

  // Appends a window on top at its default rectangle (cascaded once 3 or more are visible), re-tiles,
  // marks its tab and answers its id. `screen` measures the workspace; `context` is the navigation
  // context's size, if there is one.
  QString open(const QString& title, bool fullHeight, const QSizeF& screen, const std::optional<QSizeF>& context);

  bool focus(const QString& id);
  bool hide(int index, const std::optional<QSizeF>& context);
  bool restore(const QString& id, const std::optional<QSizeF>& context);
  // Answers the removed window's id.
  std::optional<QString> remove(int index);
  // The last window in stacking order, visible or not.
  std::optional<QString> closeTop();
  bool updatePosition(int index, const QRectF& position, bool animate);
  // Restores a hidden window or focuses a visible one, then marks its tab.
  bool restoreTab(const QString& id, const std::optional<QSizeF>& context);
  bool setActiveTab(const QString& id);

  // -1 when no window is visible.
  int topVisibleIndex() const;
  bool isWindowActive(int index) const;
  // "Detail View" for an index out of range.
  QString uniqueTitle(int index) const;
  std::vector<WindowTabInfo> tabs() const;

  // Places the visible windows again (columns or a cascade); nothing without a context.
  void retile(const std::optional<QSizeF>& context);

 private:
  std::vector<DetailWindowRecord> windows_;
  std::optional<QString> activeTabId_;
  int nextWindowNumber_ = 0;  // never reused while the stack lives
  int nextOpenOrder_ = 0;
};

}  // namespace kestrun
