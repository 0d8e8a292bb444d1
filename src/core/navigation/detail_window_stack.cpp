#include "core/navigation/detail_window_stack.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "core/navigation/window_geometry.h"

namespace kestrun {

WindowTabLook windowTabLook(const WindowTabInfo& tab, const std::optional<QString>& activeTabId) {
  if (tab.type == WindowTabType::active) return tab.isTop ? WindowTabLook::top : WindowTabLook::visible;
  return activeTabId == tab.id ? WindowTabLook::hiddenMarked : WindowTabLook::hidden;
}

const char* windowTabTooltip(WindowTabLook look) {
  switch (look) {
    case WindowTabLook::top: return "Visible (active)";
    case WindowTabLook::visible: return "Visible";
    case WindowTabLook::hiddenMarked:
    case WindowTabLook::hidden: return "Hidden";
  }
  return "Hidden";
}

namespace {

// Indexes of the windows in the order they were opened.
std::vector<size_t> openingOrder(const std::vector<DetailWindowRecord>& windows) {
  std::vector<size_t> order(windows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return windows[a].openOrder < windows[b].openOrder; });
  return order;
}

}  // namespace

std::vector<QString> uniqueWindowTitles(const std::vector<DetailWindowRecord>& windows) {
  std::map<QString, int> seen;
  std::vector<QString> titles(windows.size());
  for (size_t index : openingOrder(windows)) {
    const QString& title = windows[index].title;
    const int k = ++seen[title];
    titles[index] = k == 1 ? title : title + QLatin1Char(' ') + QString::number(k);
  }
  return titles;
}

int DetailWindowStack::indexOf(const QString& id) const {
  for (size_t i = 0; i < windows_.size(); ++i)
    if (windows_[i].id == id) return static_cast<int>(i);
  return -1;
}

int DetailWindowStack::topVisibleIndex() const {
  for (int i = size() - 1; i >= 0; --i)
    if (windows_[static_cast<size_t>(i)].isVisible) return i;
  return -1;
}

QString DetailWindowStack::open(const QString& title, bool fullHeight, const QSizeF& screen,
                                const std::optional<QSizeF>& context) {
  const QRectF workspace = windowWorkspace(screen);
  const int visible = static_cast<int>(
      std::count_if(windows_.begin(), windows_.end(), [](const DetailWindowRecord& w) { return w.isVisible; }));
  DetailWindowRecord record;
  record.id = QStringLiteral("window_") + QString::number(nextWindowNumber_++);
  record.title = title;
  record.openOrder = nextOpenOrder_++;
  record.position = visible >= 3 ? cascadeWindowRect(workspace, fullHeight, visible)
                                 : defaultWindowRect(workspace, fullHeight);
  record.isFullHeight = fullHeight;
  windows_.push_back(record);
  retile(context);
  activeTabId_ = record.id;
  return record.id;
}

bool DetailWindowStack::focus(const QString& id) {
  const int index = indexOf(id);
  if (index < 0) return false;
  DetailWindowRecord record = windows_[static_cast<size_t>(index)];
  windows_.erase(windows_.begin() + index);
  windows_.push_back(std::move(record));
  activeTabId_ = id;
  return true;
}

bool DetailWindowStack::hide(int index, const std::optional<QSizeF>& context) {
  if (index < 0 || index >= size()) return false;
  DetailWindowRecord& record = windows_[static_cast<size_t>(index)];
  record.isVisible = false;
  const int top = topVisibleIndex();
  // With no window left visible the hidden window's own tab stays marked.
  activeTabId_ = top >= 0 ? windows_[static_cast<size_t>(top)].id : record.id;
  if (top >= 0) retile(context);
  return true;
}

bool DetailWindowStack::restore(const QString& id, const std::optional<QSizeF>& context) {
  const int index = indexOf(id);
  if (index < 0) return false;
  windows_[static_cast<size_t>(index)].isVisible = true;  // keeps its place in the stacking order
  activeTabId_ = id;
  retile(context);
  return true;
}

std::optional<QString> DetailWindowStack::remove(int index) {
  if (index < 0 || index >= size()) return std::nullopt;
  QString id = windows_[static_cast<size_t>(index)].id;
  windows_.erase(windows_.begin() + index);
  return id;
}

std::optional<QString> DetailWindowStack::closeTop() { return remove(size() - 1); }

bool DetailWindowStack::updatePosition(int index, const QRectF& position, bool animate) {
  if (index < 0 || index >= size()) return false;
  DetailWindowRecord& record = windows_[static_cast<size_t>(index)];
  record.position = position;
  record.animate = animate;
  return true;
}

bool DetailWindowStack::restoreTab(const QString& id, const std::optional<QSizeF>& context) {
  const int index = indexOf(id);
  if (index < 0) return false;
  if (windows_[static_cast<size_t>(index)].isVisible)
    focus(id);
  else
    restore(id, context);
  return setActiveTab(id);
}

bool DetailWindowStack::setActiveTab(const QString& id) {
  if (indexOf(id) < 0) return false;
  activeTabId_ = id;
  return true;
}

bool DetailWindowStack::isWindowActive(int index) const {
  return index >= 0 && index < size() && index == topVisibleIndex();
}

QString DetailWindowStack::uniqueTitle(int index) const {
  if (index < 0 || index >= size()) return QStringLiteral("Detail View");
  return uniqueWindowTitles(windows_)[static_cast<size_t>(index)];
}

std::vector<WindowTabInfo> DetailWindowStack::tabs() const {
  const std::vector<QString> titles = uniqueWindowTitles(windows_);
  const int top = topVisibleIndex();
  std::vector<WindowTabInfo> tabs;
  tabs.reserve(windows_.size());
  for (size_t i : openingOrder(windows_)) {
    const DetailWindowRecord& w = windows_[i];
    tabs.push_back({w.id, titles[i], w.isVisible ? WindowTabType::active : WindowTabType::hidden,
                    w.isVisible && static_cast<int>(i) == top});
  }
  return tabs;
}

void DetailWindowStack::retile(const std::optional<QSizeF>& context) {
  if (!context) return;
  std::vector<size_t> visible;
  std::vector<bool> fullHeight;
  for (size_t i = 0; i < windows_.size(); ++i) {
    if (!windows_[i].isVisible) continue;
    visible.push_back(i);
    fullHeight.push_back(windows_[i].isFullHeight);
  }
  if (visible.empty()) return;
  const std::vector<QRectF> rects = tiledWindowRects(windowWorkspace(*context), fullHeight);
  for (size_t k = 0; k < visible.size(); ++k) updatePosition(static_cast<int>(visible[k]), rects[k], true);
}

}  // namespace kestrun
