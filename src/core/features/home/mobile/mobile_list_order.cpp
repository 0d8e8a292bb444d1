#include "core/features/home/mobile/mobile_list_order.h"

#include <algorithm>
#include <tuple>

namespace kestrun {

namespace {
// Positions into `widgets` in list order (equal keys keep dashboard order).
std::vector<size_t> listOrder(const std::vector<KestrunWidgetSpecV2>& widgets) {
  std::vector<size_t> order(widgets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](size_t i) {
    const auto& l = widgets[i].layout();
    return std::tuple(l.smallScreenY.value_or(l.y), l.smallScreenX.value_or(l.x), l.z);
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  return order;
}
}  // namespace

std::vector<KestrunWidgetSpecV2> mobileListOrderedWidgets(const std::vector<KestrunWidgetSpecV2>& widgets) {
  std::vector<KestrunWidgetSpecV2> out;
  out.reserve(widgets.size());
  for (size_t i : listOrder(widgets)) out.push_back(widgets[i]);
  return out;
}

std::vector<KestrunWidgetSpecV2> reorderMobileListWidgets(const std::vector<KestrunWidgetSpecV2>& widgets, int oldIndex,
                                                          int newIndex) {
  auto order = listOrder(widgets);
  const int n = static_cast<int>(order.size());
  if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n) return widgets;
  const size_t moving = order[static_cast<size_t>(oldIndex)];
  order.erase(order.begin() + oldIndex);
  order.insert(order.begin() + (newIndex > oldIndex ? newIndex - 1 : newIndex), moving);
  auto out = widgets;
  for (size_t position = 0; position < order.size(); ++position) {
    const auto& w = widgets[order[position]];
    out[order[position]] = w.copyWithLayout(
        {.smallScreenX = 0,
         .smallScreenY = static_cast<int64_t>(position),
         .smallScreenWidth = 2,
         .smallScreenHeight = w.layout().smallScreenHeight.value_or(getDefaultDimensions(w.view()).smallScreenHeight)});
  }
  return out;
}

}  // namespace kestrun
