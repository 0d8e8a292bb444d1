#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"

#include <algorithm>
#include <functional>

#include "core/common/json_text.h"
#include "core/common/uuid.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

std::string toString(LaneWidgetSize size) {
  return size == LaneWidgetSize::full ? "LaneWidgetSize.full" : "LaneWidgetSize.half";
}

size_t DashboardSectionWidget::hash() const {
  size_t h = std::hash<std::string>{}(id);
  h = hashCombine(h, std::hash<std::string>{}(widgetId));
  h = hashCombine(h, static_cast<size_t>(size));
  return hashCombine(h, std::hash<int64_t>{}(order));
}

DashboardSectionWidget DashboardSectionWidget::copyWith(const Changes& c) const {
  return {c.id.value_or(id), c.widgetId.value_or(widgetId), c.size.value_or(size), c.order.value_or(order)};
}

std::string DashboardSectionWidget::toString() const {
  return "DashboardSectionWidget(id: " + id + ", widgetId: " + widgetId + ", size: " + kestrun::toString(size) +
         ", order: " + std::to_string(order) + ")";
}

size_t DashboardSection::hash() const {
  size_t h = std::hash<int>{}(laneIndex);
  h = hashCombine(h, std::hash<int>{}(index));
  h = hashCombine(h, std::hash<std::string>{}(title));
  for (const auto& w : widgets) h = hashCombine(h, w.hash());
  return h;
}

std::string DashboardSection::toString() const {
  std::string list;
  for (const auto& w : widgets) list += (list.empty() ? "" : ", ") + w.toString();
  return "DashboardSection(laneIndex: " + std::to_string(laneIndex) + ", index: " + std::to_string(index) +
         ", title: " + title + ", widgets: [" + list + "])";
}

std::vector<DashboardLaneRenderable> LanesFromWidgets::buildLanes(const std::vector<KestrunWidgetSpecV2>& widgets,
                                                                  const std::set<int>& emptyLanes,
                                                                  const EmptySectionMarkers& emptySections) {
  std::vector<DashboardLaneRenderable> lanes;
  if (widgets.empty() && emptyLanes.empty()) return lanes;
  std::map<int, std::vector<const KestrunWidgetSpecV2*>> byLane;
  for (const auto& w : widgets) byLane[static_cast<int>(w.layout().x)].push_back(&w);
  std::set<int> laneIndices = emptyLanes;
  for (const auto& [lane, _] : byLane) laneIndices.insert(lane);
  for (int lane : laneIndices) {
    std::map<int, std::vector<const KestrunWidgetSpecV2*>> bySection;
    if (auto it = byLane.find(lane); it != byLane.end())
      for (const auto* w : it->second) bySection[static_cast<int>(w->layout().y)].push_back(w);
    std::set<int> sectionIndices;
    for (const auto& [section, _] : bySection) sectionIndices.insert(section);
    if (auto it = emptySections.find(lane); it != emptySections.end())
      sectionIndices.insert(it->second.begin(), it->second.end());
    DashboardLaneRenderable renderable{lane, {}};
    for (int section : sectionIndices) {
      DashboardSection s{lane, section, "", {}};
      if (auto it = bySection.find(section); it != bySection.end()) {
        auto list = it->second;
        std::stable_sort(list.begin(), list.end(),
                         [](const auto* a, const auto* b) { return a->layout().z < b->layout().z; });
        for (const auto* w : list)
          s.widgets.push_back({generateRandomUuid(), w->id(), laneWidgetSizeOfWidth(w->layout().width), w->layout().z});
      }
      renderable.sections.push_back(std::move(s));
    }
    lanes.push_back(std::move(renderable));
  }
  return lanes;
}

double laneTileHeight(WidgetView view) {
  switch (view) {
    case WidgetView::chart:
    case WidgetView::progressCalendar:
    case WidgetView::sessionMap:
    case WidgetView::trainingSessionSamples:
    case WidgetView::performanceManagement:
      return 400;
    case WidgetView::table:
      return 350;
    case WidgetView::basicCalendar:
      return 500;
    case WidgetView::clockGraph:
    case WidgetView::trainingSessionTemplate:
    case WidgetView::readiness:
      return 300;
    default:
      return 200;
  }
}

std::vector<LaneRow> groupLaneRows(std::vector<DashboardSectionWidget> widgets) {
  std::stable_sort(widgets.begin(), widgets.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  std::vector<LaneRow> rows;
  for (size_t i = 0; i < widgets.size(); ++i) {
    const auto& w = widgets[i];
    if (w.size == LaneWidgetSize::half && i + 1 < widgets.size() && widgets[i + 1].size == LaneWidgetSize::half &&
        widgets[i + 1].order == w.order + 1) {
      rows.push_back({w, widgets[i + 1]});
      ++i;
    } else {
      rows.push_back({w, std::nullopt});
    }
  }
  return rows;
}

const KestrunWidgetSpecV2* findLaneWidget(const std::vector<KestrunWidgetSpecV2>& widgets, const std::string& id) {
  for (const auto& w : widgets)
    if (w.id() == id) return &w;
  return nullptr;
}

bool laneWidgetNeedsFullWidth(double laneWidth, WidgetView view) {
  const double halfSlot = (laneWidth - 16 - 8) / 2;
  if (halfSlot >= 220) return false;
  switch (view) {
    case WidgetView::chart:
    case WidgetView::trainingSessionSamples:
    case WidgetView::table:
    case WidgetView::sessionMap:
    case WidgetView::basicCalendar:
    case WidgetView::progressCalendar:
    case WidgetView::performanceManagement:
      return true;
    default:
      return false;
  }
}

DashboardSectionWidget fitLaneWidgetToSlot(const DashboardSectionWidget& widget, const KestrunWidgetSpecV2* spec,
                                           double laneWidth, bool isEditing) {
  if (isEditing || widget.size != LaneWidgetSize::half || !spec || !laneWidgetNeedsFullWidth(laneWidth, spec->view()))
    return widget;
  return widget.copyWith({.size = LaneWidgetSize::full});
}

}  // namespace kestrun
