#pragma once
// Where in-app detail windows go, in logical pixels of the app window's content ("screen"): the workspace
// they open in, their default, cascaded and tiled rectangles, the limits of a drag or a resize step, and the
// snap table. Pure functions; the window manager and the window layer apply them.
//
// Limits that can cross (a tiny screen, a window pushed against an edge) are tested explicitly instead of
// clamped: a drag or resize step without room leaves the window where it is (the functions answer nothing),
// and a workspace smaller than the 200-pixel minimum gives windows the workspace's own size.
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>
#include <vector>

namespace kestrun {

enum class SnapPosition { fullScreen, leftHalf, rightHalf, topLeft, topRight, bottomLeft, bottomRight };
inline constexpr std::array<SnapPosition, 7> kSnapPositions = {
    SnapPosition::fullScreen, SnapPosition::leftHalf,   SnapPosition::rightHalf,  SnapPosition::topLeft,
    SnapPosition::topRight,   SnapPosition::bottomLeft, SnapPosition::bottomRight};
// The position's own name ("fullScreen", "leftHalf", ...), which the snap menu shows.
const char* snapPositionName(SnapPosition position);

enum class ResizeDirection { left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight };

inline constexpr double kMinWindowSide = 200;
inline constexpr double kWindowGap = 8;
inline constexpr double kCascadeOffset = 30;
inline constexpr double kMinTileColumnWidth = 360;
// The screen assumed when there is neither a navigation context nor an app window to measure.
inline constexpr QSizeF kFallbackScreenSize{1280, 900};

// The area windows open in: 4 from the left, 34 from the top, leaving room for the top bar and the edges.
QRectF windowWorkspace(const QSizeF& screen);
// A window of the desired size (held to at least 200 and at most the workspace) centred in the workspace.
QRectF centeredWindowRect(const QRectF& workspace, double desiredWidth, double desiredHeight);
// 72 % of the workspace wide and 88 % high (the full height for full-height content), centred.
QRectF defaultWindowRect(const QRectF& workspace, bool fullHeight);
// The same size, moved inside the workspace; a window wider or higher than the workspace keeps its
// left or top edge at the workspace's.
QRectF clampedIntoWorkspace(const QRectF& rect, const QRectF& workspace);
// The default rectangle moved 30·step right and down, kept inside the workspace.
QRectF cascadeWindowRect(const QRectF& workspace, bool fullHeight, int step);

// Columns for `visibleCount` tiled windows: 2 or 3 while each column stays at least 360 wide, else 0
// (the windows cascade). One window is never tiled in a column: it takes its default rectangle.
int tileColumnCount(double workspaceWidth, int visibleCount);
// The rectangles of the visible windows in stacking order; `fullHeight[i]` is that window's own rule.
std::vector<QRectF> tiledWindowRects(const QRectF& workspace, const std::vector<bool>& fullHeight);

// A title-bar drag by (dx, dy): at least 100 pixels stay on screen sideways, the top stays between 30
// and 60 above the bottom. None when the screen is too small for these limits.
std::optional<QRectF> movedWindowRect(const QRectF& rect, double dx, double dy, const QSizeF& screen);
// One resize step: the dragged edges follow the pointer, the opposite edges stay; at least 200 × 200,
// 8 from the left, right and bottom of the screen and 28 from its top. None (the window stays as it is)
// when a moved edge has no room left between its limits.
std::optional<QRectF> resizedWindowRect(const QRectF& rect, double dx, double dy, ResizeDirection direction,
                                        const QSizeF& screen);
// The snap table; neither clamped to the workspace nor held to the 200-pixel minimum.
QRectF snappedWindowRect(SnapPosition position, const QSizeF& screen);

}  // namespace kestrun
