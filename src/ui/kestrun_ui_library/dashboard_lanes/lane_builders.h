#pragma once
// The builders and callbacks through which every part of the lane view talks to its host: the lanes,
// sections, tiles and move buttons call them and change nothing themselves.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/features/home/dashboard_lanes/lane_tile_menu.h"
#include "ui/kestrun_ui_library/common/components/dashboard/dashboard_widget_action_overlay.h"
#include "ui/kestrun_ui_library/dashboard_grid/dashboard_widget_with_action_buttons.h"

namespace kestrun {

struct LaneDashboardBuilders {
  DashboardWidgetWithActionButtons::WidgetBuilder widgetBuilder;
  DashboardIconButtonBuilder iconButtonBuilder;
  DashboardContextMenuBuilder contextMenuBuilder;
  DashboardMenuItemBuilder menuItemBuilder;
  std::function<void(int laneIndex, int sectionIndex, bool addAtTop)> onAddWidget;
  std::function<void(int laneIndex)> onAddSection;
  std::function<void(std::optional<int> atIndex)> onAddLane;
  std::function<void(const KestrunWidgetSpecV2&)> onUpdateWidget;
  std::function<void(const std::string& widgetId)> onRemoveWidget;
  std::function<void(int laneIndex)> onRemoveEmptyLane;
  std::function<void(int laneIndex, int sectionIndex)> onRemoveEmptySection;
  // Optional (no AI widget generation available): no "Describe new widget" and a plain empty state.
  // With showInDialog it opens the creator as an overlay and returns null.
  std::function<QWidget*(int laneIndex, int sectionIndex, bool showInDialog)> aiWidgetCreatorBuilder;

  // The kit's icon button when no builder is given.
  QWidget* iconButton(QWidget* context, char32_t icon, std::function<void()> onPressed, const QString& tooltip,
                      double size = 16) const;
};

// Line-icon code points of the lane view.
namespace lane_glyph {
inline constexpr char32_t deleteLane = 0xE18E;
inline constexpr char32_t add = 0xE13D;
inline constexpr char32_t describe = 0xE4F0;
inline constexpr char32_t alert = 0xE077;
inline constexpr char32_t moveLeft = 0xE048;
inline constexpr char32_t moveUp = 0xE04A;
inline constexpr char32_t moveDown = 0xE042;
inline constexpr char32_t moveRight = 0xE049;
inline constexpr char32_t makeHalf = lane_menu_glyph::makeHalf;
inline constexpr char32_t makeFull = lane_menu_glyph::makeFull;
}  // namespace lane_glyph

// The dashed outlines of lanes (left and right edges) and sections (top and bottom edges) in edit mode:
// 2 wide, dashes of 4 every 8.
class DottedSideBorderPainter {
 public:
  explicit DottedSideBorderPainter(QColor color) : color_(color) {}
  void paint(QPainter& painter, const QSize& size) const;
  bool shouldRepaint(const DottedSideBorderPainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

class DottedHorizontalBorderPainter {
 public:
  explicit DottedHorizontalBorderPainter(QColor color) : color_(color) {}
  void paint(QPainter& painter, const QSize& size) const;
  bool shouldRepaint(const DottedHorizontalBorderPainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

// The outline colour at 30 %.
QColor laneOutlineColor();

}  // namespace kestrun
