#pragma once
// What the route maps float over their tiles: the dark translucent control frame with its buttons (zoom pair,
// full screen), the no-position notice, the hover and selected-route cards and the banner of highlighted
// similar routes. Stateless views: content and callbacks come from the map that shows them.
#include <QWidget>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"
#include "core/kestrun_widgets/session_map/session_route.h"

class QHBoxLayout;

namespace kestrun {

// Rounded corners of a control: which of the four are rounded.
struct MapCorners {
  bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;
  static MapCorners left() { return {true, false, true, false}; }
  static MapCorners right() { return {false, true, false, true}; }
  static MapCorners all() { return {}; }
};

// Black at 0.6 with a 1-pixel border of white at 0.12 and corners rounded by 8; the child is clipped to them.
class MapControlContainer : public QWidget {
  Q_OBJECT
 public:
  explicit MapControlContainer(QWidget* child, QWidget* parent = nullptr);
  explicit MapControlContainer(const std::vector<QWidget*>& row, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

// 32 × 32 with an 18-pixel icon: white at 0.9 with a tap callback, at 0.4 (disabled) without; a tooltip.
class MapControlButton : public QWidget {
  Q_OBJECT
 public:
  MapControlButton(char32_t icon, std::function<void()> onTap, const QString& tooltip, MapCorners corners = {},
                   QWidget* parent = nullptr);
  void setIconColor(QColor color, double size);  // for use outside the dark frame
  QSize sizeHint() const override { return {32, 32}; }
  double iconOpacity() const { return onTap_ ? 0.9 : 0.4; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  char32_t icon_;
  std::function<void()> onTap_;
  MapCorners corners_;
  QColor iconColor_ = Qt::white;
  double iconSize_ = 18;
  bool pressed_ = false;
};

// 1 wide, 32 high, white at 0.2.
class MapControlDivider : public QWidget {
  Q_OBJECT
 public:
  explicit MapControlDivider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
};

namespace session_map {
// The session map's pair: zoom out, a divider, zoom in; each calls its callback with the step. No tooltips.
class MapZoomControls : public MapControlContainer {
  Q_OBJECT
 public:
  MapZoomControls(std::function<void(double)> onZoomIn, std::function<void(double)> onZoomOut, double zoomStep = 1,
                  QWidget* parent = nullptr);
};
}  // namespace session_map

namespace map_controls {
// The control kit's pair, with the tooltips "Zoom out" and "Zoom in".
class MapZoomControls : public MapControlContainer {
  Q_OBJECT
 public:
  MapZoomControls(std::function<void()> onZoomIn, std::function<void()> onZoomOut, QWidget* parent = nullptr);
};
}  // namespace map_controls

class MapFullScreenButton : public MapControlContainer {
  Q_OBJECT
 public:
  explicit MapFullScreenButton(std::function<void()> onPress, QWidget* parent = nullptr);
};

// Centred on the map: the dark frame around the icon (48, white at 0.7), a gap of 16 and the message.
class NoPositionDataOverlay : public QWidget {
  Q_OBJECT
 public:
  NoPositionDataOverlay(const QString& message, char32_t icon, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QString message() const { return message_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString message_;
  char32_t icon_;
};

// What a card body is built from: "similarCount", "isSecondaryHover" (hover card only) and the route groups.
struct MapOverlayInfo {
  Json values = Json::object();
  std::shared_ptr<const RouteGroups> routeGroups;
};
using MapCardBodyBuilder = std::function<QWidget*(const SessionRoute& route, const MapOverlayInfo& info)>;

// A card in the theme's card colour (0.9 opacity for the hover card, 0.95 for the selected one) around a body.
class MapInfoCard : public QWidget {
  Q_OBJECT
 public:
  MapInfoCard(QWidget* body, double opacity, QWidget* parent = nullptr);
  QWidget* body() const { return body_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* body_;
  double opacity_;
};

// Where the cards stand on a map of the given size (their widths follow their contents).
QRect hoverInfoOverlayGeometry(QSize map, QSize card, bool isSecondaryHover, bool similarHighlighted);
QRect sessionInfoOverlayGeometry(QSize map, QSize card, bool similarHighlighted);

// The pill "<n> similar routes highlighted" with its clear button; null when there are none.
class SimilarSessionsHighlightBanner : public QWidget {
  Q_OBJECT
 public:
  SimilarSessionsHighlightBanner(int count, std::function<void()> onClear, QWidget* parent = nullptr);
  QString text() const;
  QWidget* clearButton() const { return clear_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int count_;
  QWidget* clear_;
};

}  // namespace kestrun
