#include "core/kestrun_widgets/dashboard_grid/grid_layout_engine.h"

#include <algorithm>

namespace kestrun {

GridLayoutEngine::GridLayoutEngine(std::vector<GridLayoutItem> items, int columns)
    : items_(std::move(items)), columns_(std::max(1, columns)) {
  for (size_t i = 0; i < items_.size(); ++i) index_[items_[i].id] = i;
  placeStored();
}

const GridLayoutItem* GridLayoutEngine::item(const std::string& id) const {
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : &items_[it->second];
}

int GridLayoutEngine::rowCount() const {
  int rows = 0;
  for (const auto& i : items_) rows = std::max(rows, i.rect.bottom());
  return rows;
}

GridRect GridLayoutEngine::fitToColumns(const GridRect& target, const GridLayoutItem& item) const {
  GridRect r = target;
  r.width = std::clamp(r.width, std::min(item.minWidth, columns_), columns_);
  r.height = std::max(r.height, item.minHeight);
  r.x = std::max(0, r.x);
  r.y = std::max(0, r.y);
  // Shrink first, then slide left only as far as the minimum width still needs.
  if (r.right() > columns_) r.width = std::max(std::min(item.minWidth, columns_), columns_ - r.x);
  if (r.right() > columns_) r.x = columns_ - r.width;
  return r;
}

bool GridLayoutEngine::fits(const GridRect& r, const std::vector<size_t>& placed) const {
  return std::none_of(placed.begin(), placed.end(), [&](size_t i) { return items_[i].rect.overlaps(r); });
}

void GridLayoutEngine::placeStored() {
  std::vector<size_t> placed;
  placed.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    auto& it = items_[i];
    it.rect = fitToColumns(it.rect, it);
    if (!fits(it.rect, placed)) {
      GridRect r = it.rect;
      for (r.y = 0;; ++r.y) {
        bool found = false;
        for (r.x = 0; r.x + r.width <= columns_; ++r.x)
          if (fits(r, placed)) {
            found = true;
            break;
          }
        if (found) break;
      }
      it.rect = r;
    }
    placed.push_back(i);
  }
}

bool GridLayoutEngine::beginGesture(const std::string& id) {
  const auto it = index_.find(id);
  if (it == index_.end() || gestureIndex_) return false;
  gestureIndex_ = it->second;
  gestureStart_ = items_;
  startOrder_.clear();
  for (size_t i = 0; i < items_.size(); ++i)
    if (i != it->second) startOrder_.push_back(i);
  std::stable_sort(startOrder_.begin(), startOrder_.end(), [this](size_t a, size_t b) {
    const auto &ra = items_[a].rect, &rb = items_[b].rect;
    return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
  });
  return true;
}

const std::string* GridLayoutEngine::gestureItemId() const {
  return gestureIndex_ ? &items_[*gestureIndex_].id : nullptr;
}

GridRect GridLayoutEngine::updateGesture(const GridRect& target) {
  if (!gestureIndex_) return {};
  items_ = gestureStart_;
  auto& moving = items_[*gestureIndex_];
  moving.rect = fitToColumns(target, moving);
  pushDownFrom(*gestureIndex_);
  return moving.rect;
}

void GridLayoutEngine::pushDownFrom(size_t fixedIndex) {
  // Each item keeps its start row unless something placed before it (the gesture's item first, then the
  // others in start order) takes its slots; then it goes just below the lowest of those.
  std::vector<size_t> placed{fixedIndex};
  placed.reserve(items_.size());
  for (size_t i : startOrder_) {
    auto& r = items_[i].rect;
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t p : placed)
        if (items_[p].rect.overlaps(r)) {
          r.y = items_[p].rect.bottom();
          moved = true;
        }
    }
    placed.push_back(i);
  }
}

std::vector<GridLayoutItem> GridLayoutEngine::endGesture() {
  std::vector<GridLayoutItem> changed;
  if (!gestureIndex_) return changed;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].rect != gestureStart_[i].rect) changed.push_back(items_[i]);
  gestureIndex_.reset();
  gestureStart_.clear();
  return changed;
}

void GridLayoutEngine::cancelGesture() {
  if (!gestureIndex_) return;
  items_ = gestureStart_;
  gestureIndex_.reset();
  gestureStart_.clear();
}

}  // namespace kestrun
