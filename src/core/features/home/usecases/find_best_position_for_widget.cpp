#include "core/features/home/usecases/find_best_position_for_widget.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

constexpr int64_t kRowsScanned = 100;
using Occupancy = std::unordered_map<int64_t, std::unordered_set<int64_t>>;

bool canPlaceWidget(const WidgetLayout& widget, int64_t x, int64_t y, const Occupancy& occupied, int64_t columnCount) {
  if (x + widget.width > columnCount) return false;
  for (int64_t row = y; row < y + widget.height; ++row) {
    auto it = occupied.find(row);
    if (it == occupied.end()) continue;
    for (int64_t col = x; col < x + widget.width; ++col)
      if (it->second.contains(col)) return false;
  }
  return true;
}

}  // namespace

WidgetGridPosition findOptimalPositionForWidget(const KestrunWidgetSpecV2& widget,
                                                const std::vector<KestrunWidgetSpecV2>& existing, int64_t columnCount) {
  Occupancy occupied;
  for (const auto& w : existing) {
    const auto& l = w.layout();
    for (int64_t row = l.y; row < l.y + l.height; ++row)
      for (int64_t col = l.x; col < l.x + l.width; ++col) occupied[row].insert(col);
  }
  const auto& layout = widget.layout();
  for (int64_t y = 0; y < kRowsScanned; ++y)
    for (int64_t x = 0; x <= columnCount - layout.width; ++x)
      if (canPlaceWidget(layout, x, y, occupied, columnCount)) return {x, y};
  return findBestPositionForWidget(existing);
}

WidgetGridPosition findBestPositionForWidget(const std::vector<KestrunWidgetSpecV2>& existing) {
  int64_t bottom = 0;
  for (const auto& w : existing) bottom = std::max(bottom, w.layout().y + w.layout().height);
  return {0, bottom};
}

}  // namespace kestrun
