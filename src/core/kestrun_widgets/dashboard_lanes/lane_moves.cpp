#include "core/kestrun_widgets/dashboard_lanes/lane_moves.h"

#include <algorithm>
#include <set>

namespace kestrun {

namespace {
KestrunWidgetSpecV2 withZ(const KestrunWidgetSpecV2& w, int64_t z) { return w.copyWithLayout({.z = z}); }
}  // namespace

LaneMoves::LaneMoves(const KestrunWidgetSpecV2& widget, LaneWidgetSize size,
                     const std::vector<KestrunWidgetSpecV2>& widgets, int laneIndex, int sectionIndex)
    : widget_(widget), size_(size), widgets_(widgets), lane_(laneIndex), section_(sectionIndex) {}

std::vector<int> LaneMoves::laneIndices() const {
  std::set<int> lanes;
  for (const auto& w : widgets_) lanes.insert(static_cast<int>(w.layout().x));
  return {lanes.begin(), lanes.end()};
}

int LaneMoves::previousLane(int lane) const {
  const auto lanes = laneIndices();
  const auto it = std::find(lanes.begin(), lanes.end(), lane);
  if (it == lanes.end()) return lane;
  return it == lanes.begin() ? lanes.back() : *(it - 1);
}

int LaneMoves::nextLane(int lane) const {
  const auto lanes = laneIndices();
  const auto it = std::find(lanes.begin(), lanes.end(), lane);
  if (it == lanes.end()) return lane;
  return it + 1 == lanes.end() ? lanes.front() : *(it + 1);
}

std::vector<int> LaneMoves::sectionIndices(int lane) const {
  std::set<int> sections;
  for (const auto& w : widgets_)
    if (w.layout().x == lane) sections.insert(static_cast<int>(w.layout().y));
  return {sections.begin(), sections.end()};
}

std::vector<const KestrunWidgetSpecV2*> LaneMoves::inSection(int lane, int section) const {
  std::vector<const KestrunWidgetSpecV2*> out;
  for (const auto& w : widgets_)
    if (w.layout().x == lane && w.layout().y == section) out.push_back(&w);
  return out;
}

int64_t LaneMoves::maxZInSection(int lane, int section) const {
  int64_t z = -1;
  for (const auto* w : inSection(lane, section)) z = std::max(z, w->layout().z);
  return z;
}

bool LaneMoves::isHalfAt(int lane, int section, int64_t z) const {
  for (const auto* w : inSection(lane, section))
    if (w->layout().z == z && w->layout().width <= 2) return true;
  return false;
}

KestrunWidgetSpecV2 LaneMoves::self(std::optional<int> x, std::optional<int> y, int64_t z) const {
  WidgetLayout::Changes c;
  if (x) c.x = *x;
  if (y) c.y = *y;
  c.z = z;
  return widget_.copyWithLayout(c);
}

std::vector<KestrunWidgetSpecV2> LaneMoves::shifted(int lane, int section, int64_t fromOrder) const {
  std::vector<KestrunWidgetSpecV2> out;
  for (const auto* w : inSection(lane, section))
    if (w->id() != widget_.id() && w->layout().z >= fromOrder) out.push_back(withZ(*w, w->layout().z + 1));
  return out;
}

std::vector<KestrunWidgetSpecV2> LaneMoves::compacted(int lane, int section) const {
  std::vector<const KestrunWidgetSpecV2*> rest;
  for (const auto* w : inSection(lane, section))
    if (w->id() != widget_.id()) rest.push_back(w);
  std::stable_sort(rest.begin(), rest.end(), [](const auto* a, const auto* b) { return a->layout().z < b->layout().z; });
  std::vector<KestrunWidgetSpecV2> out;
  for (size_t i = 0; i < rest.size(); ++i)
    if (rest[i]->layout().z != static_cast<int64_t>(i)) out.push_back(withZ(*rest[i], static_cast<int64_t>(i)));
  return out;
}

bool LaneMoves::canMoveUp() const {
  return !(laneIndices().size() < 2 && widget_.layout().z < 1 && widget_.layout().y < 1);
}

bool LaneMoves::canMoveDown() const {
  if (laneIndices().size() >= 2) return true;
  const auto sections = sectionIndices(lane_);
  const int64_t lastSection = sections.empty() ? -1 : sections.back();
  return !(widget_.layout().z >= maxZInSection(lane_, section_) && widget_.layout().y >= lastSection);
}

LaneMovePlan LaneMoves::moveUp() const {
  LaneMovePlan plan;
  if (!canMoveUp()) return plan;
  const int64_t z = widget_.layout().z, y = widget_.layout().y;
  if (z >= 1) {
    const KestrunWidgetSpecV2* above = nullptr;
    for (const auto* w : inSection(lane_, section_))
      if (w->id() != widget_.id() && w->layout().z < z && (!above || w->layout().z > above->layout().z)) above = w;
    if (above) plan.updates = {self({}, {}, above->layout().z), withZ(*above, z)};
    return plan;
  }
  if (y >= 1) {
    const int target = static_cast<int>(y - 1);
    plan.updates = {self({}, target, maxZInSection(lane_, target) + 1)};
    return plan;
  }
  const int targetLane = previousLane(lane_);
  const auto sections = sectionIndices(targetLane);
  if (sections.empty()) return plan;
  const int targetSection = sections.back();
  const int64_t order = maxZInSection(targetLane, targetSection) + 1;
  plan.updates = shifted(targetLane, targetSection, order);
  for (auto& w : compacted(lane_, section_)) plan.updates.push_back(std::move(w));
  plan.updates.push_back(self(targetLane, targetSection, order));
  return plan;
}

LaneMovePlan LaneMoves::moveDown() const {
  LaneMovePlan plan;
  if (!canMoveDown()) return plan;
  const int64_t z = widget_.layout().z, y = widget_.layout().y;
  if (z < maxZInSection(lane_, section_)) {
    const KestrunWidgetSpecV2* below = nullptr;
    for (const auto* w : inSection(lane_, section_))
      if (w->id() != widget_.id() && w->layout().z > z && (!below || w->layout().z < below->layout().z)) below = w;
    if (below) plan.updates = {self({}, {}, below->layout().z), withZ(*below, z)};
    return plan;
  }
  const auto sections = sectionIndices(lane_);
  if (!sections.empty() && y < sections.back()) {
    const int target = static_cast<int>(y + 1);
    plan.updates = shifted(lane_, target, 0);
    plan.updates.push_back(self({}, target, 0));
    return plan;
  }
  const int targetLane = nextLane(lane_);
  const auto targetSections = sectionIndices(targetLane);
  if (targetSections.empty()) return plan;
  const int targetSection = targetSections.front();
  plan.updates = shifted(targetLane, targetSection, 0);
  for (auto& w : compacted(lane_, section_)) plan.updates.push_back(std::move(w));
  plan.updates.push_back(self(targetLane, targetSection, 0));
  return plan;
}

int64_t LaneMoves::bestZForHalfWidth(int lane, int section, bool preferLeft) const {
  auto list = inSection(lane, section);
  if (list.empty()) return 0;
  std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) { return a->layout().z < b->layout().z; });
  const auto hasZ = [&](int64_t z) {
    return std::any_of(list.begin(), list.end(), [z](const auto* w) { return w->layout().z == z; });
  };
  const auto firstAtZero = std::find_if(list.begin(), list.end(), [](const auto* w) { return w->layout().z == 0; });
  const bool zeroIsHalf = firstAtZero != list.end() && (*firstAtZero)->layout().width <= 2;
  const int64_t last = list.back()->layout().z;
  if (preferLeft) {
    if (!hasZ(0)) return 0;
    if (zeroIsHalf && hasZ(1)) return 2;
    return 1;
  }
  if (hasZ(1)) return last + 1;
  if (zeroIsHalf) return 1;
  return last + 1;
}

LaneMovePlan LaneMoves::moveSideways(int direction) const {
  LaneMovePlan plan;
  const auto lanes = laneIndices();
  const int y = static_cast<int>(widget_.layout().y);
  int target;
  if (lanes.size() == 1) {
    target = lane_ + direction;
    plan.addLaneAt = target;
  } else {
    target = direction < 0 ? previousLane(lane_) : nextLane(lane_);
    if (inSection(target, y).empty()) return plan;
  }
  int64_t order;
  if (size_ == LaneWidgetSize::half) {
    const int64_t z = widget_.layout().z;
    const bool half = widget_.layout().width <= 2;
    const bool leftInPair = half && z == 0 && isHalfAt(lane_, section_, 1);
    const bool rightInPair = half && z == 1 && isHalfAt(lane_, section_, 0);
    order = bestZForHalfWidth(target, y, !(rightInPair && !leftInPair));
  } else {
    order = std::min(widget_.layout().z, maxZInSection(target, y) + 1);
  }
  for (auto& w : shifted(target, y, order)) plan.updates.push_back(std::move(w));
  for (auto& w : compacted(lane_, section_)) plan.updates.push_back(std::move(w));
  plan.updates.push_back(self(target, {}, order));
  return plan;
}

LaneMovePlan LaneMoves::toggleWidth() const {
  return {std::nullopt, {widget_.copyWithLayout({.width = widget_.layout().width > 2 ? 2 : 4})}};
}

}  // namespace kestrun
