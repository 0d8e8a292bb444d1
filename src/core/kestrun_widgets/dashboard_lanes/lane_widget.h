#pragma once
// The lane structure of a lane dashboard, derived from the widgets' layouts (x = lane, y = section,
// z = order, width > 2 = full) and the host's markers of empty lanes and sections. Never stored: it is
// rebuilt on every layout pass.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/widget_spec/widget_view.h"

namespace kestrun {

class KestrunWidgetSpecV2;

enum class LaneWidgetSize { half, full };
std::string toString(LaneWidgetSize size);  // "LaneWidgetSize.half"

// Full width for a layout width above 2; lane edits write 2 for half and 4 for full.
constexpr LaneWidgetSize laneWidgetSizeOfWidth(int64_t width) {
  return width > 2 ? LaneWidgetSize::full : LaneWidgetSize::half;
}

struct DashboardSectionWidget {
  std::string id;  // fresh per build, only for equality
  std::string widgetId;
  LaneWidgetSize size = LaneWidgetSize::half;
  int64_t order = 0;

  bool operator==(const DashboardSectionWidget&) const = default;
  size_t hash() const;
  struct Changes {
    std::optional<std::string> id{}, widgetId{};
    std::optional<LaneWidgetSize> size{};
    std::optional<int64_t> order{};
  };
  DashboardSectionWidget copyWith(const Changes& changes) const;
  std::string toString() const;
};

struct DashboardSection {
  int laneIndex = 0;
  int index = 0;
  std::string title;  // always empty
  std::vector<DashboardSectionWidget> widgets;  // ascending order

  bool operator==(const DashboardSection&) const = default;
  size_t hash() const;
  std::string toString() const;
};

struct DashboardLaneRenderable {
  int laneIndex = 0;
  std::vector<DashboardSection> sections;  // ascending index
};

using EmptySectionMarkers = std::map<int, std::set<int>>;

struct LanesFromWidgets {
  static std::vector<DashboardLaneRenderable> buildLanes(const std::vector<KestrunWidgetSpecV2>& widgets,
                                                         const std::set<int>& emptyLanes,
                                                         const EmptySectionMarkers& emptySections);
};

// A tile's height in a lane by its view.
double laneTileHeight(WidgetView view);

// One drawn row of a section: a lone widget (right empty) or a half pair.
struct LaneRow {
  DashboardSectionWidget left;
  std::optional<DashboardSectionWidget> right;
};
// The row rule: walking in ascending order, a half widget followed by a half widget whose order is exactly
// one greater shares its row with it; every other widget has a row of its own.
std::vector<LaneRow> groupLaneRows(std::vector<DashboardSectionWidget> widgets);

// The widget of that id among `widgets`, or null.
const KestrunWidgetSpecV2* findLaneWidget(const std::vector<KestrunWidgetSpecV2>& widgets, const std::string& id);

// Outside edit mode a half widget whose half slot is narrower than 220 is drawn at full width when its
// view needs room (charts, tables, maps, calendars, samples, performance management).
bool laneWidgetNeedsFullWidth(double laneWidth, WidgetView view);
DashboardSectionWidget fitLaneWidgetToSlot(const DashboardSectionWidget& widget, const KestrunWidgetSpecV2* spec,
                                           double laneWidth, bool isEditing);

}  // namespace kestrun
