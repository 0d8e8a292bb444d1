#include "core/kestrun_widgets/dashboard_grid/dashboard_grid_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrun {

int calculateGridColumns(double width) {
  if (!std::isfinite(width) || width < 0) width = 0;
  if (width >= 850) return std::max(8, static_cast<int>(std::floor(width / 110)));
  return std::max(6, static_cast<int>(std::floor(width / 100)));
}

double calculateSlotHeight(double width, const std::vector<KestrunWidgetSpecV2>& widgets) {
  const bool wide = std::isfinite(width) && width > 500;
  const auto any = [&](std::initializer_list<WidgetView> views) {
    return std::any_of(widgets.begin(), widgets.end(), [&](const KestrunWidgetSpecV2& w) {
      return std::find(views.begin(), views.end(), w.view()) != views.end();
    });
  };
  double h = wide ? 75 : 120;
  if (any({WidgetView::chart, WidgetView::performanceManagement}))
    h = wide ? 110 : 220;
  else if (any({WidgetView::clockGraph, WidgetView::sessionMap, WidgetView::progressCalendar}))
    h = wide ? 90 : 170;
  if (!wide && widgets.size() > 4) h *= 0.95;
  return wide ? std::clamp(h, 60.0, 125.0) : std::clamp(h, 140.0, 300.0);
}

int GridColumnHysteresis::update(double width) {
  if (!columns_ || !lastWidth_ || std::abs(width - *lastWidth_) > 20) {
    lastWidth_ = width;
    columns_ = calculateGridColumns(width);
  }
  return *columns_;
}

GridRect validateGridPosition(const GridRect& p, int columns) {
  const int cols = std::max(1, columns);
  GridRect r = p;
  r.width = std::clamp(r.width, 1, cols);
  r.x = std::clamp(r.x, 0, cols - r.width);
  r.y = std::max(0, r.y);
  return r;
}

void DashboardGridPositions::prune(const std::vector<KestrunWidgetSpecV2>& widgets) {
  std::set<std::string> ids;
  for (const auto& w : widgets) ids.insert(w.id());
  std::erase_if(remembered_, [&](const auto& entry) { return !ids.count(entry.first); });
}

std::vector<GridLayoutItem> DashboardGridPositions::buildItems(const std::vector<KestrunWidgetSpecV2>& widgets,
                                                               int columns) {
  const auto current = remembered_;
  std::vector<GridLayoutItem> items;
  items.reserve(widgets.size());
  for (const auto& w : widgets) {
    const auto& l = w.layout();
    GridRect r{static_cast<int>(l.x), static_cast<int>(l.y),
               static_cast<int>(std::clamp<int64_t>(l.width, 1, std::max(1, columns))), static_cast<int>(l.height)};
    if (auto it = current.find(w.id()); it != current.end()) r = it->second;
    items.push_back({w.id(), validateGridPosition(r, columns), 1, 1});
  }
  prune(widgets);
  return items;
}

std::optional<KestrunWidgetSpecV2> DashboardGridPositions::onPositionChanged(
    const GridLayoutItem& item, const std::vector<KestrunWidgetSpecV2>& widgets, bool isEditing) {
  prune(widgets);
  const auto it = std::find_if(widgets.begin(), widgets.end(), [&](const auto& w) { return w.id() == item.id; });
  if (it == widgets.end()) {
    remembered_.erase(item.id);
    return std::nullopt;
  }
  remembered_[item.id] = item.rect;
  if (!isEditing) return std::nullopt;
  return it->copyWithLayout({.x = item.rect.x, .y = item.rect.y, .width = item.rect.width, .height = item.rect.height});
}

bool gridWidgetsEqual(const std::vector<KestrunWidgetSpecV2>& a, const std::vector<KestrunWidgetSpecV2>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

double safeClampScrollOffset(double current, double wanted, double minExtent, double maxExtent) {
  if (!std::isfinite(minExtent) || !std::isfinite(maxExtent) || !std::isfinite(wanted) || maxExtent < minExtent)
    return std::isfinite(current) ? current : 0;
  return std::clamp(wanted, minExtent, maxExtent);
}

}  // namespace kestrun
