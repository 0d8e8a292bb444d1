#include "core/navigation/window_geometry.h"

#include <algorithm>

namespace kestrun {
namespace {

// Within [low, high]; none when the bounds cross.
std::optional<double> boundedTo(double value, double low, double high) {
  if (low > high) return std::nullopt;
  return value < low ? low : value > high ? high : value;
}

// A size held to [kMinWindowSide, room]; a room below the minimum wins, so the window still fits.
double sideWithin(double desired, double room) {
  if (room < kMinWindowSide) return room;
  return desired < kMinWindowSide ? kMinWindowSide : desired > room ? room : desired;
}

// An edge position held to [low, high]; when the window is larger than the room, the low edge wins.
double edgeWithin(double value, double low, double high) { return boundedTo(value, low, high).value_or(low); }

bool movesLeftEdge(ResizeDirection d) {
  return d == ResizeDirection::left || d == ResizeDirection::topLeft || d == ResizeDirection::bottomLeft;
}
bool movesRightEdge(ResizeDirection d) {
  return d == ResizeDirection::right || d == ResizeDirection::topRight || d == ResizeDirection::bottomRight;
}
bool movesTopEdge(ResizeDirection d) {
  return d == ResizeDirection::top || d == ResizeDirection::topLeft || d == ResizeDirection::topRight;
}
bool movesBottomEdge(ResizeDirection d) {
  return d == ResizeDirection::bottom || d == ResizeDirection::bottomLeft || d == ResizeDirection::bottomRight;
}

}  // namespace

const char* snapPositionName(SnapPosition position) {
  switch (position) {
    case SnapPosition::fullScreen: return "fullScreen";
    case SnapPosition::leftHalf: return "leftHalf";
    case SnapPosition::rightHalf: return "rightHalf";
    case SnapPosition::topLeft: return "topLeft";
    case SnapPosition::topRight: return "topRight";
    case SnapPosition::bottomLeft: return "bottomLeft";
    case SnapPosition::bottomRight: return "bottomRight";
  }
  return "fullScreen";
}

QRectF windowWorkspace(const QSizeF& screen) {
  const double w = std::max(screen.width(), 1.0);
  const double h = std::max(screen.height(), 1.0);
  return {4, 34, std::max(w - 44 - 8 - 1, 1.0), std::max(h - 80 - 30 - 8, 1.0)};
}

QRectF centeredWindowRect(const QRectF& workspace, double desiredWidth, double desiredHeight) {
  const double width = sideWithin(desiredWidth, workspace.width());
  const double height = sideWithin(desiredHeight, workspace.height());
  return {workspace.left() + (workspace.width() - width) / 2, workspace.top() + (workspace.height() - height) / 2,
          width, height};
}

QRectF defaultWindowRect(const QRectF& workspace, bool fullHeight) {
  return centeredWindowRect(workspace, 0.72 * workspace.width(),
                            fullHeight ? workspace.height() : 0.88 * workspace.height());
}

QRectF clampedIntoWorkspace(const QRectF& rect, const QRectF& workspace) {
  const double left = edgeWithin(rect.left(), workspace.left(), workspace.right() - rect.width());
  const double top = edgeWithin(rect.top(), workspace.top(), workspace.bottom() - rect.height());
  return {left, top, rect.width(), rect.height()};
}

QRectF cascadeWindowRect(const QRectF& workspace, bool fullHeight, int step) {
  const double offset = kCascadeOffset * step;
  return clampedIntoWorkspace(defaultWindowRect(workspace, fullHeight).translated(offset, offset), workspace);
}

int tileColumnCount(double workspaceWidth, int visibleCount) {
  const auto fits = [workspaceWidth](int columns) {
    return (workspaceWidth - (columns - 1) * kWindowGap) / columns >= kMinTileColumnWidth;
  };
  if (visibleCount == 2) return fits(2) ? 2 : 0;
  if (visibleCount == 3) return fits(3) ? 3 : fits(2) ? 2 : 0;
  return 0;
}

std::vector<QRectF> tiledWindowRects(const QRectF& workspace, const std::vector<bool>& fullHeight) {
  const int n = static_cast<int>(fullHeight.size());
  std::vector<QRectF> rects;
  rects.reserve(fullHeight.size());
  if (n == 1) {
    rects.push_back(defaultWindowRect(workspace, fullHeight[0]));
    return rects;
  }
  const int columns = tileColumnCount(workspace.width(), n);
  for (int i = 0; i < n; ++i) {
    if (columns > 0) {
      const double columnWidth = (workspace.width() - (columns - 1) * kWindowGap) / columns;
      rects.emplace_back(workspace.left() + (i % columns) * (columnWidth + kWindowGap), workspace.top(), columnWidth,
                         workspace.height());
    } else {
      rects.push_back(cascadeWindowRect(workspace, fullHeight[static_cast<size_t>(i)], i));
    }
  }
  return rects;
}

std::optional<QRectF> movedWindowRect(const QRectF& rect, double dx, double dy, const QSizeF& screen) {
  const auto left = boundedTo(rect.left() + dx, 100 - rect.width(), screen.width() - 100);
  const auto top = boundedTo(rect.top() + dy, 30, screen.height() - 60);
  if (!left || !top) return std::nullopt;
  return QRectF(*left, *top, rect.width(), rect.height());
}

std::optional<QRectF> resizedWindowRect(const QRectF& rect, double dx, double dy, ResizeDirection direction,
                                        const QSizeF& screen) {
  double left = rect.left(), top = rect.top(), width = rect.width(), height = rect.height();
  if (movesLeftEdge(direction)) {
    const auto moved = boundedTo(rect.left() + dx, 8, rect.right() - kMinWindowSide);
    if (!moved) return std::nullopt;
    left = *moved;
    width = rect.right() - left;
  }
  if (movesRightEdge(direction)) {
    const auto sized = boundedTo(rect.width() + dx, kMinWindowSide, screen.width() - rect.left() - 8);
    if (!sized) return std::nullopt;
    width = *sized;
  }
  if (movesTopEdge(direction)) {
    const auto moved = boundedTo(rect.top() + dy, 28, rect.bottom() - kMinWindowSide);
    if (!moved) return std::nullopt;
    top = *moved;
    height = rect.bottom() - top;
  }
  if (movesBottomEdge(direction)) {
    const auto sized = boundedTo(rect.height() + dy, kMinWindowSide, screen.height() - rect.top() - 8);
    if (!sized) return std::nullopt;
    height = *sized;
  }
  return QRectF(left, top, width, height);
}

QRectF snappedWindowRect(SnapPosition position, const QSizeF& screen) {
  const double w = screen.width(), h = screen.height();
  const double hw = (w - 12) / 2, hh = (h - 12) / 2;
  const double right = w - hw - 5;  // left edge of the right column
  switch (position) {
    case SnapPosition::fullScreen: return {4, 34, w - 48, h - 114};
    case SnapPosition::leftHalf: return {4, 34, hw, h - 38};
    case SnapPosition::rightHalf: return {right, 34, hw, h - 38};
    case SnapPosition::topLeft: return {4, 34, hw, hh - 30};
    case SnapPosition::topRight: return {right, 34, hw, hh - 30};
    case SnapPosition::bottomLeft: return {4, h - hh, hw, hh - 30};
    case SnapPosition::bottomRight: return {right, h - hh, hw, hh - 30};
  }
  return {4, 34, w - 48, h - 114};
}

}  // namespace kestrun
